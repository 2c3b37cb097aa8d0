#include "engine/files/removed_on_stop.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace tess {
namespace {

constexpr int SLOTS = 64;
constexpr size_t LONGEST = 4096;

enum State : int { FREE, FILLING, HELD };

struct Slot {
    std::atomic<int> state{FREE};
    char path[LONGEST];
};

Slot slots[SLOTS];

constexpr int STOPS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction before[std::size(STOPS)];

void on_stop(int signal) {
    const int saved = errno;
    for (Slot& slot : slots)
        if (slot.state.load() == HELD) ::unlink(slot.path);
    // The stop then does what it did before: the signal is blocked while this runs, so raising it
    // again delivers it, once this returns, to the handler it had (most often: the process ends).
    for (size_t i = 0; i < std::size(STOPS); ++i) {
        if (STOPS[i] != signal) continue;
        ::sigaction(signal, &before[i], nullptr);
        ::raise(signal);
    }
    errno = saved;
}

void install() {
    for (size_t i = 0; i < std::size(STOPS); ++i) {
        if (::sigaction(STOPS[i], nullptr, &before[i]) != 0) continue;
        // A signal the process ignores (a program started with nohup, or in the background) stays ignored.
        if (!(before[i].sa_flags & SA_SIGINFO) && before[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_stop;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int s : STOPS) sigaddset(&action.sa_mask, s);
        ::sigaction(STOPS[i], &action, nullptr);
    }
}

}  // namespace

RemovedOnStop::RemovedOnStop(const std::string& path) {
    static std::once_flag installed;
    std::call_once(installed, install);
    if (path.size() >= LONGEST) return;
    for (int i = 0; i < SLOTS; ++i) {
        int expected = FREE;
        if (!slots[i].state.compare_exchange_strong(expected, FILLING)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(HELD);
        slot_ = i;
        return;
    }
}

RemovedOnStop::~RemovedOnStop() {
    if (slot_ >= 0) slots[slot_].state.store(FREE);
}

}  // namespace tess
