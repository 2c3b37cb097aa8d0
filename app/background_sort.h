#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/results_sort.h"
#include "engine/records/result.h"

// Sorts the rows of a table on a thread of its own, so that the window goes on (Back, Escape,
// closing) while a table of millions of rows is sorted. One sort at a time: a new one, or stop(),
// ends the one before it, promptly, and its order never arrives. The rows and the table they come
// from are held until the sort has ended.
class BackgroundSort : public QObject {
public:
    BackgroundSort() = default;
    ~BackgroundSort() override;
    BackgroundSort(const BackgroundSort&) = delete;
    BackgroundSort& operator=(const BackgroundSort&) = delete;

    struct Request {
        std::shared_ptr<const tess::ResultTable> table;  // keeps the rows' source alive
        std::shared_ptr<const std::vector<tess::RowRef>> rows;
        int column = 0;
        bool descending = false;
        app::TextKey key = app::TextKey::whole;
    };
    // Sorts on another thread; `done` gets the order (as sorted_order gives it) on this object's
    // thread, or `failed` the sentence of a failure (memory ran out).
    void start(Request request, std::function<void(std::vector<uint32_t>)> done, std::function<void(QString)> failed);
    // Ends the running sort, if any, and waits for its thread; nothing of it arrives afterwards.
    void stop();
    bool running() const { return running_; }

    // Runs on the sort's thread before it sorts (tests hold a sort there to see the window go on).
    std::function<void()> before_sorting;

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    uint64_t serial_ = 0;  // which start a delivery belongs to
    bool running_ = false;
};
