/*
 * Turns drags of local files over an item view into a call with their paths. An event filter on
 * the view's viewport answers the enter, move and drop events itself, judging each by the paths it
 * can read from the drag's data, and runs the callback only for a drop that yields at least one.
 */
#include "app/path_drop.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

class PathDrop : public QObject {
public:
    PathDrop(QObject* parent, std::function<void(const QStringList&)> open) : QObject(parent), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (dropped_paths(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                // Reporting a copy keeps a source that proposed a move from removing its files
                // afterwards.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            // True ends the event here, so the viewport never handles a drag itself, refused ones
            // included.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = dropped_paths(drop->mimeData());
            if (paths.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            open_(paths);
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void(const QStringList&)> open_;
};

}  // namespace

QStringList dropped_paths(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) out << url.toLocalFile();
    return out;
}

void accept_path_drops(QAbstractItemView* view, std::function<void(const QStringList&)> open) {
    // Drops reach the view's viewport; the view's own drag and drop stays off.
    view->viewport()->setAcceptDrops(true);
    // The view is the filter's parent and deletes it, so whatever `open` captures must live as
    // long as the view.
    view->viewport()->installEventFilter(new PathDrop(view, std::move(open)));
}
