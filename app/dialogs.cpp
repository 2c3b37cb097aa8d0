#include "app/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

Dialogs native_dialogs(QWidget* parent) {
    Dialogs d;
    d.open_files = [parent](const QString& title, const QString& filter, bool many) {
        if (many) return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
        const QString one = QFileDialog::getOpenFileName(parent, title, QString(), filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    };
    d.open_folder = [parent](const QString& title) { return QFileDialog::getExistingDirectory(parent, title); };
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
    d.run_dialog = [](QDialog& dialog) { dialog.exec(); };
    return d;
}
