/*
 * Supplies the questions the window puts to its user as a set of callbacks backed by Qt's modal
 * dialogs. The callbacks hold the parent and the folder memory as plain pointers, so both must
 * outlive the returned value. File and folder questions share one path: the title looks up a start
 * folder, the dialog runs, and the result is noted under the same title. Texts are opened in a
 * widget-based file dialog with encoding and annotation controls added to its grid. The list of
 * annotation forms fills the form box and also turns its index back into a kind, so its order
 * matters to both.
 */
#include "app/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

#include "engine/text/decode.h"
#include "engine/text/shown_text.h"

namespace {

// Keeps the engine's order, because the combo box and the follow-up question both start on the
// first entry. The length goes along with the pointer, so the conversion does not look for a
// terminating zero.
QStringList encoding_names() {
    QStringList names;
    for (const auto name : tess::ENCODING_CHOICES)
        names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return names;
}

// The controls of the annotation under the encoding: the form, and beside it the separator of
// tagged words or the tag column of CoNLL-U, whichever the form reads.
struct AnnotationControls {
    // The dialog is the parent of these widgets and deletes them; the pointers are good only while
    // it lives.
    QComboBox* form;
    QLineEdit* separator;
    QComboBox* column;

    AnnotationControls(QDialog& dialog)
        : form(new QComboBox(&dialog)), separator(new QLineEdit("_", &dialog)), column(new QComboBox(&dialog)) {
        // An entry's index in the box is its index in annotation_forms(), which choice() relies
        // on; sorting the box or adding an entry here alone would select the wrong kind.
        for (const auto& f : annotation_forms()) form->addItem(f.label);
        form->setToolTip(
            "How the texts carry their tags and lemmas: None reads plain texts; tagged words are word_TAG "
            "tokens; vertical texts give a token a line (word, tag, lemma, separated by tabs); CoNLL-U gives "
            "treebank lines. With an annotation, folders and archives also yield .vrt and .conllu texts.");
        separator->setMaxLength(1);
        separator->setToolTip("The character between a word and its tag; the last one in a token splits it.");
        // The order counts: choice() takes index 1 as XPOS and anything else as UPOS.
        column->addItems({"UPOS", "XPOS"});
        column->setToolTip("The CoNLL-U column that gives the tag.");
        // Captures this, so the struct has to stay where it was built while the form can still
        // change. A box without a selection reports -1, which is raised to 0, the entry for no
        // annotation.
        const auto show = [this] {
            const auto kind = annotation_forms()[static_cast<size_t>(std::max(0, form->currentIndex()))].kind;
            separator->setEnabled(kind == tess::AnnotationKind::inline_tags);
            column->setEnabled(kind == tess::AnnotationKind::conllu);
        };
        QObject::connect(form, &QComboBox::currentIndexChanged, &dialog, show);
        // The first item was selected before the signal was connected, so the initial state of
        // both fields has to be set by hand.
        show();
    }

    // Reads the widgets as they stand, whether enabled or not: a separator or column is carried
    // along even when the chosen kind does not use it. An emptied separator field leaves the
    // default of AnnotationChoice in place.
    tess::AnnotationChoice choice() const {
        tess::AnnotationChoice out;
        out.kind = annotation_forms()[static_cast<size_t>(std::max(0, form->currentIndex()))].kind;
        if (!separator->text().isEmpty()) out.tag_separator = separator->text().toStdString();
        out.tag_column = column->currentIndex() == 1 ? tess::TagColumn::xpos : tess::TagColumn::upos;
        return out;
    }
};

// A file dialog with the encoding and annotation lists under the file list, so opening texts
// stays one step. The dialog is Qt's own, since a desktop's native dialog takes no widgets of ours.
TextChoice choose_texts(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        bool folder) {
    QFileDialog dialog(parent, title, start, folder ? QString() : filter);
    // Set before the other properties, as Qt asks for this option; the layout extended below
    // belongs to the widget-based dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    }
    auto* encoding = new QComboBox(&dialog);
    encoding->addItems(encoding_names());
    encoding->setToolTip(
        "How the bytes of the texts are read. Auto recognises UTF-8 and UTF-16 with a byte-order mark, "
        "and reads other texts as Windows-1252.");
    auto* label = new QLabel("&Encoding:", &dialog);
    label->setBuddy(encoding);
    // Declared after the dialog and therefore destroyed before it. That is harmless to the
    // widgets, since the struct only points at them.
    const AnnotationControls annotation(dialog);
    auto* annotation_label = new QLabel("&Annotation:", &dialog);
    annotation_label->setBuddy(annotation.form);
    auto* details = new QWidget(&dialog);
    auto* details_row = new QHBoxLayout(details);
    details_row->setContentsMargins(0, 0, 0, 0);
    details_row->addWidget(annotation.form, 1);
    details_row->addWidget(new QLabel("Tag separator:", details));
    details_row->addWidget(annotation.separator);
    details_row->addWidget(new QLabel("Tag column:", details));
    details_row->addWidget(annotation.column);
    annotation.separator->setMaximumWidth(annotation.separator->fontMetrics().horizontalAdvance("MMM") + 12);
    // The cast gives null when the dialog's layout is not a grid; the controls are then not
    // placed, and the questions after exec() take over.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid) {
        // The row count is read once, before anything is added, because it grows with each new
        // row. With 4 rows and 3 columns, the encoding goes to row 4 and the annotation to row 5,
        // their controls spanning columns 1 and 2.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(encoding, row, 1, 1, grid->columnCount() - 1);
        grid->addWidget(annotation_label, row + 1, 0);
        grid->addWidget(details, row + 1, 1, 1, grid->columnCount() - 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The controls are read here, while the dialog that owns them still exists. A folder choice is
    // cut to its first entry, so paths never holds more than one folder.
    TextChoice choice{folder ? dialog.selectedFiles().mid(0, 1) : dialog.selectedFiles(), encoding->currentText(),
                      annotation.choice()};
    if (!grid) {
        // Should a later dialog be laid out otherwise, the question comes right after it.
        bool ok = false;
        // Cancelling either follow-up question drops the whole choice, including the files already
        // picked, so the caller sees an ordinary cancel.
        choice.encoding = QInputDialog::getItem(parent, title, "Encoding:", encoding_names(), 0, false, &ok);
        if (!ok) return {};
        QStringList forms;
        for (const auto& f : annotation_forms()) forms << f.label;
        const QString form = QInputDialog::getItem(parent, title, "Annotation:", forms, 0, false, &ok);
        if (!ok) return {};
        // Only the kind is replaced; separator and column stay as annotation.choice() gave them. A
        // label that is not found has index -1 and falls back to the first form.
        choice.annotation.kind =
            annotation_forms()[static_cast<size_t>(std::max<qsizetype>(0, forms.indexOf(form)))].kind;
    }
    return choice;
}

}  // namespace

// The capture ends at white space, a semicolon or a closing bracket, so "(*.tsv *.txt)" gives
// "tsv". Without a match the captured text is empty, which with_suffix_of takes as "leave the name
// alone".
QString filter_suffix(const QString& filter) {
    static const QRegularExpression first(QStringLiteral("\\*\\.([^\\s;)]+)"));
    return first.match(filter).captured(1);
}

// Cuts the old extension together with its dot: "List.csv" has 8 characters and a suffix of 3, so
// left(4) keeps "List" and ".tsv" is added. Only the part after the last dot is replaced:
// "a.b.csv" becomes "a.b.tsv". A name without an extension just gains one.
QString with_suffix_of(const QString& name, const QString& filter) {
    const QString suffix = filter_suffix(filter);
    if (suffix.isEmpty()) return name;
    const QFileInfo info(name);
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + "." + suffix;
}

// Built once on first use and kept until the program ends, so the reference stays valid. The entry
// for no annotation must stay first, since a missing selection is read as index 0.
const std::vector<AnnotationForm>& annotation_forms() {
    static const std::vector<AnnotationForm> forms = {
        {"None", tess::AnnotationKind::none},
        {"Tagged words (word_TAG)", tess::AnnotationKind::inline_tags},
        {"Vertical (a token a line: word, tag, lemma)", tess::AnnotationKind::vertical},
        {"CoNLL-U", tess::AnnotationKind::conllu},
    };
    return forms;
}

// Each line goes through shown_text on its own and the lines are joined again, so the line breaks
// of the message itself never reach it.
QString shown_in_box(const QString& text) {
    QStringList lines = text.split('\n');
    for (QString& line : lines) line = QString::fromStdString(tess::shown_text(line.toStdString()));
    return lines.join('\n');
}

// The two helpers below are captured by value in the file callbacks, which therefore do not depend
// on this call's locals. Without a folder memory, start gives an empty string and note does
// nothing.
Dialogs native_dialogs(QWidget* parent, FolderMemory* folders) {
    Dialogs d;
    // Each file dialog opens where it last chose from and notes where it chose this time.
    const auto start = [folders](const QString& title) { return folders ? folders->start(title) : QString(); };
    const auto note = [folders](const QString& title, const QString& path) {
        if (folders) folders->note(title, path);
    };
    d.open_files = [parent, start, note](const QString& title, const QString& filter, bool many) {
        QStringList chosen;
        if (many) {
            chosen = QFileDialog::getOpenFileNames(parent, title, start(title), filter);
        } else {
            const QString one = QFileDialog::getOpenFileName(parent, title, start(title), filter);
            if (!one.isEmpty()) chosen << one;
        }
        // One note covers all the chosen files, by the folder of the first. After a cancel
        // value(0) is an empty string, which FolderMemory::note ignores, so no callback has to
        // check before noting.
        note(title, chosen.value(0));
        return chosen;
    };
    d.open_folder = [parent, start, note](const QString& title) {
        const QString chosen = QFileDialog::getExistingDirectory(parent, title, start(title));
        note(title, chosen);
        return chosen;
    };
    // The start folder is the caller's if given, else the remembered one, else the home folder.
    d.open_file = [parent, start, note](const QString& title, const QString& folder, const QString& filter) {
        QString from = folder.isEmpty() ? start(title) : folder;
        if (from.isEmpty()) from = QDir::homePath();
        const QString chosen = QFileDialog::getOpenFileName(parent, title, from, filter);
        note(title, chosen);
        return chosen;
    };
    d.open_texts = [parent, start, note](const QString& title, const QString& filter, bool folder) {
        TextChoice chosen = choose_texts(parent, title, start(title), filter, folder);
        note(title, chosen.paths.value(0));
        return chosen;
    };
    d.save_file = [parent, start, note](const QString& title, const QString& proposed, const QString& filter) {
        QWidget* modal = QApplication::activeModalWidget();
        const QString folder = start(title);
        // A proposal with a folder of its own (a project's file) keeps it.
        const bool placed = folder.isEmpty() || QFileInfo(proposed).isAbsolute();
        // A bare name is joined to the remembered folder: "List.csv" with "/data" opens on
        // "/data/List.csv". With nothing remembered the proposal is passed as it is, since an
        // empty QDir would stand for the current directory.
        const QString chosen = QFileDialog::getSaveFileName(
            modal ? modal : parent, title, placed ? proposed : QDir(folder).filePath(proposed), filter);
        note(title, chosen);
        return chosen;
    };
    d.save_as = [parent, start, note, folders](const QString& title, const QString& proposed,
                                               const QStringList& filters) {
        QWidget* modal = QApplication::activeModalWidget();
        // Serves both ways: it preselects the filter when the dialog opens and holds the user's
        // filter when it closes. The proposed name is fitted to it beforehand, so name and filter
        // agree from the start.
        QString form = folders ? folders->form(title, filters) : filters.value(0);
        const QString folder = start(title);
        const QString name = with_suffix_of(proposed, form);
        const bool placed = folder.isEmpty() || QFileInfo(name).isAbsolute();
        QString chosen = QFileDialog::getSaveFileName(
            modal ? modal : parent, title, placed ? name : QDir(folder).filePath(name), filters.join(";;"), &form);
        // Leaves before the notes below, so a cancelled save changes neither the remembered folder
        // nor the remembered form.
        if (chosen.isEmpty()) return SaveChoice{};
        // A name typed without an extension takes the form's, so that the file opens as what it is.
        if (QFileInfo(chosen).suffix().isEmpty()) chosen = with_suffix_of(chosen, form);
        note(title, chosen);
        if (folders) folders->note_form(title, form);
        return SaveChoice{chosen, form};
    };
    // The flag tells a cancel from an empty text that was confirmed: the first gives no value, the
    // second an empty string.
    d.ask_text = [parent](const QString& title, const QString& label) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
        if (!ok) return std::nullopt;
        return text;
    };
    d.ask_item = [parent](const QString& title, const QString& label,
                          const QStringList& items) -> std::optional<QString> {
        bool ok = false;
        const QString item = QInputDialog::getItem(parent, title, label, items, 0, false, &ok);
        if (!ok) return std::nullopt;
        return item;
    };
    d.message = [parent](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, shown_in_box(text), QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    d.ask_buttons = [parent](const QString& title, const QString& text, QMessageBox::StandardButtons buttons) {
        QMessageBox box(QMessageBox::Question, title, shown_in_box(text), buttons, parent);
        box.setTextFormat(Qt::PlainText);
        const int answer = box.exec();
        // exec() returns a plain number, which counts as an answer only if it is among the buttons
        // offered. Anything else becomes Cancel, so callers must handle Cancel even when they did
        // not offer it.
        return buttons.testFlag(static_cast<QMessageBox::StandardButton>(answer))
                   ? static_cast<QMessageBox::StandardButton>(answer)
                   : QMessageBox::Cancel;
    };
    // The result of exec() is dropped; a caller that needs an outcome has to read it from its own
    // dialog.
    d.run_dialog = [](QDialog& dialog) { dialog.exec(); };
    return d;
}
