// Commands that are wired to their controls but whose behaviour arrives with job control, the
// corpus panel, row operations and the history. Each is a slot so those pieces slot in here.
#include <QModelIndex>

#include "app/window.h"

void Window::help() {}
void Window::export_results() {}
void Window::chart() {}
void Window::apply_filter() {}
void Window::reset_filter() {}
void Window::resample() {}
void Window::search_from_list(const QModelIndex&) {}
void Window::context(const QModelIndex&) {}
