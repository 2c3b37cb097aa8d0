#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/folder_memory.h"
#include "engine/text/annotation_formats.h"

class QDialog;
class QWidget;

// Texts to open: the chosen files (or the one chosen folder), the encoding to read them with, one
// of the engine's offered encodings ("Auto" unless the user picked another), and how they are
// annotated (none unless the user picked a form). No paths when the dialog was cancelled.
struct TextChoice {
    QStringList paths;
    QString encoding = "Auto";
    tess::AnnotationChoice annotation{};
};

// A file to save a table in: its name, and the filter it was chosen under, which names the form.
// An empty path when the dialog was cancelled.
struct SaveChoice {
    QString path;
    QString filter;
};

// The annotation forms the open dialogs offer, in their order, with their labels; the first is
// none.
struct AnnotationForm {
    QString label;
    tess::AnnotationKind kind;
};
const std::vector<AnnotationForm>& annotation_forms();

// Every question the window asks the user goes through one of these members, so that tests and
// the verification runs can answer them without a person and without a screen.
struct Dialogs {
    // Chosen files; empty when the dialog was cancelled. `many` allows several files.
    std::function<QStringList(const QString& title, const QString& filter, bool many)> open_files;
    // The chosen folder; empty when cancelled.
    std::function<QString(const QString& title)> open_folder;
    // Texts to open, with the encoding chosen beside the list of files: several files, or one
    // folder when `folder` is true (then `filter` is not used).
    std::function<TextChoice(const QString& title, const QString& filter, bool folder)> open_texts;
    // One existing file, the dialog starting in `folder`; empty when cancelled.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> open_file;
    // The chosen file name; empty when cancelled. Owned by the modal dialog open at the time (the
    // chart's "Save PNG"), else by the window.
    std::function<QString(const QString& title, const QString& proposed, const QString& filter)> save_file;
    // Where to save something that can be saved in several forms: `filters` name the forms, in
    // the order offered; the dialog opens on the one chosen last time (the first before that) and
    // gives a name without an extension the one of the form chosen.
    std::function<SaveChoice(const QString& title, const QString& proposed, const QStringList& filters)> save_as;
    // Typed text; none when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& label)> ask_text;
    // One of `items` (the first preselected, no free text); none when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& label, const QStringList& items)>
        ask_item;
    // A question answered with one of the standard `buttons`; Cancel when the box is closed
    // without an answer.
    std::function<QMessageBox::StandardButton(const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        ask_buttons;
    // A modal message box with one OK button.
    std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)> message;
    // Runs a dialog the window built (a text view, a chart) modally until it is closed. Tests get
    // the dialog itself and can look inside it and press its buttons.
    std::function<void(QDialog& dialog)> run_dialog;
};

// The text a message box shows for `text`: its lines kept apart, and within each the control
// characters of the names it quotes as visible stand-ins (tess::shown_text), so that a file name
// cannot break a message into lines of its own or hide what it says. Boxes show it as plain text,
// never as markup a name could bring.
QString shown_in_box(const QString& text);

// The extension a filter names first, without its dot ("tsv" of "Tab-separated text (*.tsv
// *.txt)"); empty when it names none.
QString filter_suffix(const QString& filter);

// The file name `name` with the extension of `filter` in place of its own: "List.tsv" for
// "List.csv" and a filter of TSV files. A filter without an extension leaves it as it is.
QString with_suffix_of(const QString& name, const QString& filter);

// The platform's own dialogs, owned by `parent`. File dialogs open where they last chose from, as
// `folders` remembers (none: where the platform opens them).
Dialogs native_dialogs(QWidget* parent, FolderMemory* folders = nullptr);
