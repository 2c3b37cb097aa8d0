#include "app/text_dialog.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "app/detail_markup.h"
#include "app/host.h"

namespace {

// Moves the view so that the first text drawn on the hit's highlight colour sits in its middle.
void show_highlight(QTextBrowser& browser) {
    const QColor highlight(app::HIT_BACKGROUND);
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().background().color() != highlight) continue;
            QTextCursor at(browser.document());
            at.setPosition(fragment.position());
            browser.setTextCursor(at);
            QScrollBar* bar = browser.verticalScrollBar();
            bar->setValue(bar->value() + browser.cursorRect().center().y() - browser.viewport()->height() / 2);
            return;
        }
    }
}

}  // namespace

void run_text_dialog(const Host& host, const QString& title, const QString& markup) {
    QDialog dialog(host.window);
    dialog.setWindowTitle(title);
    dialog.resize(850, 620);
    auto* layout = new QVBoxLayout(&dialog);
    auto* browser = new QTextBrowser;
    // Links within the text move the view; every other link opens with the system's handler (the
    // browser would otherwise show a linked local file itself).
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& url) {
        if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
            browser->scrollToAnchor(url.fragment());
        else
            QDesktopServices::openUrl(url);
    });
    browser->setHtml(markup);
    // An extended context opens at its highlighted hit rather than 1,500 characters above it.
    QTimer::singleShot(0, browser, [browser] { show_highlight(*browser); });
    layout->addWidget(browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    host.dialogs->run_dialog(dialog);
}
