/*
 * Builds a dialog around a ready-made drawing, runs it to its end and, on request, paints the
 * drawing into an image file. Closing and saving are wired before the dialog runs; a save leaves
 * it open, so the same drawing can be saved again under another name.
 */
#include "app/picture_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "app/host.h"

namespace app {

void run_picture_dialog(const Host& host, const Picture& picture) {
    // The dialog is a local, and the widgets it takes are deleted with it, so a caller must not
    // touch the drawing or `below` after this returns.
    QDialog dialog(host.window);
    dialog.setWindowTitle(picture.title);
    dialog.resize(900, 750);
    auto* layout = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(picture.drawing);
    layout->addWidget(scroll);
    if (picture.below) layout->addWidget(picture.below);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* save = buttons->addButton("Save PNG", QDialogButtonBox::ActionRole);
    // Close has the reject role, so pressing it arrives as `rejected`.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    QWidget* drawing = picture.drawing;
    const QString what = picture.what;
    const QString proposed = picture.proposed;
    // "Save Chart", "Save Plot": the save dialog's title names what it saves.
    const QString save_title = "Save " + what.left(1).toUpper() + what.mid(1);
    QObject::connect(
        save, &QPushButton::clicked, &dialog, host.guarded([&host, drawing, what, proposed, save_title](bool) {
            const QString path = host.dialogs->save_file(save_title, proposed, "PNG (*.png)");
            if (path.isEmpty()) return;
            // Width and height are each raised to the minimum separately: a drawing of 700 by 400
            // with a minimum of 800 by 300 gives an image of 800 by 400.
            QImage image(drawing->size().expandedTo(drawing->minimumSize()), QImage::Format_ARGB32);
            image.fill(Qt::white);  // what the drawing leaves unpainted
            drawing->render(&image);
            // The extension names the format; a name without one is saved as the PNG
            // the dialog offered.
            const QByteArray format = QFileInfo(path).suffix().isEmpty() ? QByteArray("PNG") : QByteArray();
            if (!image.save(path, format.isEmpty() ? nullptr : format.constData()))
                host.error("The " + what + " could not be saved as " + path + ".");
        }));
    host.dialogs->run_dialog(dialog);
}

}  // namespace app
