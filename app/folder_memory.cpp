/*
 * Remembers, by dialog title, the last folder and the last filter; dialogs with the same title
 * share them.
 */
#include "app/folder_memory.h"

#include <QFileInfo>

QString FolderMemory::start(const QString& title) const { return last.value(title); }

void FolderMemory::note(const QString& title, const QString& path) {
    if (path.isEmpty()) return;  // a cancelled dialog keeps what it had
    // Keeps the containing folder: "/data/a.txt" gives "/data", and a chosen folder "/data/texts"
    // gives "/data" too.
    last.insert(title, QFileInfo(path).absolutePath());
}

QString FolderMemory::form(const QString& title, const QStringList& offered) const {
    const QString chosen = forms.value(title);
    return offered.contains(chosen) ? chosen : offered.value(0);
}

void FolderMemory::note_form(const QString& title, const QString& filter) {
    if (!title.isEmpty() && !filter.isEmpty()) forms.insert(title, filter);
}
