// Commands that are wired to their controls but whose behaviour arrives with job control, the
// corpus panel, row operations and the history. Each is a slot so those pieces slot in here.
#include <QModelIndex>

#include "app/window.h"

void Window::add_files() {}
void Window::add_folder() {}
void Window::add_reference() {}
void Window::run() {}
void Window::cancel() {}
void Window::poll() {}
void Window::select_docs(bool) {}
void Window::remove_docs() {}
void Window::set_group() {}
void Window::add_levels() {}
void Window::clear_levels() {}
void Window::add_user_lists() {}
void Window::clear_user_lists() {}
void Window::help() {}
void Window::back() {}
void Window::export_results() {}
void Window::chart() {}
void Window::apply_filter() {}
void Window::reset_filter() {}
void Window::resample() {}
void Window::search_from_list(const QModelIndex&) {}
void Window::context(const QModelIndex&) {}
