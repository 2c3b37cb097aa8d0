#pragma once
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QMimeData;

// The local files and folders that a drag carries, in the order given; empty when it carries none.
QStringList dropped_paths(const QMimeData* data);

// Lets files and folders be dropped onto `view`: a drag that carries local paths is accepted and,
// when dropped, hands them to `open`; any other drag is refused.
void accept_path_drops(QAbstractItemView* view, std::function<void(const QStringList&)> open);
