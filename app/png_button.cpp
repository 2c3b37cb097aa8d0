/*
 * Adds a row of save and close buttons to a dialog that the caller builds and runs. The save
 * button asks for a path, renders the drawing into an image and writes it, warning through the
 * host on failure.
 */
#include "app/png_button.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPushButton>

#include "app/host.h"

namespace app {

void add_png_button(const Host& host, QDialog& dialog, QLayout* layout, QWidget* drawing, const QString& title,
                    const QString& proposed, const QString& what) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* save = buttons->addButton("Save PNG", QDialogButtonBox::ActionRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The handler keeps a reference to `host` and a bare pointer to `drawing`, so both must last
    // as long as the dialog can be clicked; the three texts are copied.
    QObject::connect(save, &QPushButton::clicked, &dialog, host.guarded([&host, drawing, title, proposed, what](bool) {
        const QString path = host.dialogs->save_file(title, proposed, "PNG (*.png)");
        if (path.isEmpty()) return;
        QImage image(drawing->size().expandedTo(drawing->minimumSize()), QImage::Format_ARGB32);
        image.fill(Qt::white);  // what the drawing leaves unpainted
        drawing->render(&image);
        // The extension names the format; a name without one is saved as the PNG
        // the dialog offered.
        const QByteArray format = QFileInfo(path).suffix().isEmpty() ? QByteArray("PNG") : QByteArray();
        // A null format lets Qt choose by the extension; one it cannot write makes the save fail.
        if (!image.save(path, format.isEmpty() ? nullptr : format.constData()))
            host.error("The " + what + " could not be saved as " + path + ".");
    }));
}

}  // namespace app
