#include "app/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>

#include "engine/text/decode.h"

namespace {

QStringList encoding_names() {
    QStringList names;
    for (const auto name : tess::ENCODING_CHOICES) names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return names;
}

// A file dialog with the encoding list under the file list, so opening texts stays one step. The
// dialog is Qt's own, since a desktop's native dialog takes no widgets of ours.
TextChoice choose_texts(QWidget* parent, const QString& title, const QString& filter, bool folder) {
    QFileDialog dialog(parent, title, QString(), folder ? QString() : filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    }
    auto* encoding = new QComboBox(&dialog);
    encoding->addItems(encoding_names());
    encoding->setToolTip("How the bytes of the texts are read. Auto recognises UTF-8 and UTF-16 with a byte-order mark, "
                         "and reads other texts as Windows-1252.");
    auto* label = new QLabel("&Encoding:", &dialog);
    label->setBuddy(encoding);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(encoding, row, 1, 1, grid->columnCount() - 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    TextChoice choice{folder ? dialog.selectedFiles().mid(0, 1) : dialog.selectedFiles(), encoding->currentText()};
    if (!grid) {
        // Should a later dialog be laid out otherwise, the question comes right after it.
        bool ok = false;
        choice.encoding = QInputDialog::getItem(parent, title, "Encoding:", encoding_names(), 0, false, &ok);
        if (!ok) return {};
    }
    return choice;
}

}  // namespace

Dialogs native_dialogs(QWidget* parent) {
    Dialogs d;
    d.open_files = [parent](const QString& title, const QString& filter, bool many) {
        if (many) return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
        const QString one = QFileDialog::getOpenFileName(parent, title, QString(), filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    };
    d.open_folder = [parent](const QString& title) { return QFileDialog::getExistingDirectory(parent, title); };
    d.open_file = [parent](const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
    d.open_texts = [parent](const QString& title, const QString& filter, bool folder) {
        return choose_texts(parent, title, filter, folder);
    };
    d.save_file = [parent](const QString& title, const QString& proposed, const QString& filter) {
        QWidget* modal = QApplication::activeModalWidget();
        return QFileDialog::getSaveFileName(modal ? modal : parent, title, proposed, filter);
    };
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
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        box.exec();
    };
    d.ask_buttons = [parent](const QString& title, const QString& text, QMessageBox::StandardButtons buttons) {
        QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
        const int answer = box.exec();
        return buttons.testFlag(static_cast<QMessageBox::StandardButton>(answer))
                   ? static_cast<QMessageBox::StandardButton>(answer)
                   : QMessageBox::Cancel;
    };
    d.run_dialog = [](QDialog& dialog) { dialog.exec(); };
    return d;
}
