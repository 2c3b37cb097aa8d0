#pragma once
#include <QRect>

class QWidget;

namespace app {

// Where a window of `frame` (its place and size) lies once fitted to `available`, the screen's area
// without its panels: no larger than that area, so that no button falls off a small screen (a
// laptop's, or the 1280 by 1024 of a virtual X server), and moved inside it when it sticks out.
// A frame that fits stays as it is.
QRect fitted_frame(const QRect& frame, const QRect& available);

// Fits the top-level `window` (not yet shown) to the available area of the screen it opens on, as
// fitted_frame does, however its size and place were set (its first size, or the one a former
// session left). Nothing changes where no screen is known.
void fit_to_screen(QWidget& window);

}  // namespace app
