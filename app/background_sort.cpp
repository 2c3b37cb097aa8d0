#include "app/background_sort.h"

#include <QMetaObject>
#include <exception>
#include <new>
#include <utility>

#include "engine/records/errors.h"

BackgroundSort::~BackgroundSort() { stop(); }

void BackgroundSort::stop() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
    ++serial_;  // whatever the ended thread queued is no longer wanted
    running_ = false;
}

void BackgroundSort::start(Request request, std::function<void(std::vector<uint32_t>)> done,
                           std::function<void(QString)> failed) {
    stop();
    stop_.store(false, std::memory_order_relaxed);
    running_ = true;
    const uint64_t serial = ++serial_;
    // The result comes back through this object's event queue; a delivery of an earlier serial is
    // dropped there, so only the last sort asked for is ever taken.
    const auto deliver = [this, serial](std::function<void()> take) {
        QMetaObject::invokeMethod(
            this,
            [this, serial, take = std::move(take)] {
                if (serial != serial_) return;
                if (thread_.joinable()) thread_.join();
                running_ = false;
                take();
            },
            Qt::QueuedConnection);
    };
    const std::function<void()> before = before_sorting;
    thread_ = std::thread(
        [this, request = std::move(request), done = std::move(done), failed = std::move(failed), deliver, before] {
            try {
                if (before) before();
                std::vector<uint32_t> order =
                    app::sorted_order(*request.rows, request.column, request.descending, request.key, &stop_);
                deliver([done, order = std::move(order)]() mutable { done(std::move(order)); });
            } catch (const tess::Cancelled&) {
                // Stopped: nobody waits for this order any more.
            } catch (const std::bad_alloc&) {
                deliver([failed] { failed("There was not enough memory to sort the table."); });
            } catch (const std::exception& e) {
                deliver([failed, what = QString::fromLocal8Bit(e.what())] {
                    failed(QString("The table could not be sorted: %1.").arg(what));
                });
            }
        });
}
