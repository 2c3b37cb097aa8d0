#include "app/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace app {

QRect fitted_frame(const QRect& frame, const QRect& available) {
    if (!available.isValid()) return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    // Moved back inside from whichever side it sticks out of; the top left wins when both do.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

void fit_to_screen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // The frame (title bar and borders) is the window manager's; before the first show it is not
    // known, so the inner size is kept within the area and the frame's own few pixels are left to it.
    const QRect fitted = fitted_frame(window.geometry(), available);
    // A layout's minimum would keep the window larger than the screen: the screen wins.
    window.setMinimumSize(window.minimumSize().boundedTo(fitted.size()));
    window.setGeometry(fitted);
}

}  // namespace app
