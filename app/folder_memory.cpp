#include "app/folder_memory.h"

#include <QFileInfo>

QString FolderMemory::start(const QString& title) const { return last.value(title); }

void FolderMemory::note(const QString& title, const QString& path) {
    if (path.isEmpty()) return;  // a cancelled dialog keeps what it had
    last.insert(title, QFileInfo(path).absolutePath());
}
