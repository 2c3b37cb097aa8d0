#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// The folder each file dialog last chose from, by the dialog's title, so that the dialog opens
// there the next time (and, kept in the settings, in the next session); and, for a dialog that
// saves in one of several forms, the form chosen last.
class FolderMemory {
public:
    // Where the dialog should open: the folder it last chose from, or empty (the platform's choice).
    QString start(const QString& title) const;
    // A dialog chose `path` (a file or a folder): next time it opens in the folder holding it.
    void note(const QString& title, const QString& path);
    QHash<QString, QString> last;

    // The form (a filter of `offered`) the dialog should open on: the one chosen last, or the
    // first offered when that is none of them.
    QString form(const QString& title, const QStringList& offered) const;
    void note_form(const QString& title, const QString& filter);
    QHash<QString, QString> forms;
};
