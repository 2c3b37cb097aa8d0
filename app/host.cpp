/*
 * Message boxes go through `dialogs` and button clicks through `guard`, so both must be set before
 * use.
 */
#include "app/host.h"

#include <QPushButton>

#include "app/shell_constants.h"

void Host::info(const QString& text) const { dialogs->message(QMessageBox::Information, app::PRODUCT_NAME, text); }

void Host::error(const QString& text) const {
    dialogs->message(QMessageBox::Warning, "Unable to Complete Action", text);
}

QPushButton* Host::button(const QString& text, std::function<void()> command) const {
    auto* b = new QPushButton(text);
    // `window` is the context object, so the connection ends with it.
    QObject::connect(b, &QPushButton::clicked, window, guarded([command = std::move(command)] { command(); }));
    return b;
}
