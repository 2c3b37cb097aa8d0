#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

#include "app/dialogs.h"

class QPushButton;
class QWidget;

// What a part of the window asks of the window around it: where its questions go, the boundary
// its commands fail at, and the few things that belong to no part (the Back history's next step,
// whether a job runs, the status line). The window fills it in once, before it makes the parts,
// and outlives them all.
struct Host {
    QWidget* window = nullptr;  // owns the parts' dialogs and widgets
    Dialogs* dialogs = nullptr;
    // Runs a command so that a failure ends at the command: the user sees its sentence.
    std::function<void(const std::function<void()>&)> guard;
    // Records the window's state for Back, just before a step changes it.
    std::function<void()> remember;
    // Whether a job runs.
    std::function<bool()> busy;
    std::function<void(const QString&)> status;
    // Forgets the step just recorded: the command failed before it changed anything, and Back
    // must not stop at a step that undoes nothing.
    std::function<void()> forget_step;

    // The two message boxes: refusals and hints, and failures.
    void info(const QString& text) const;
    void error(const QString& text) const;

    // A push button whose click runs `command` under guard.
    QPushButton* button(const QString& text, std::function<void()> command) const;

    // A slot for connect() that runs `command` under guard, with the signal's arguments when it
    // takes them and with none when it takes none (a private signal's tag, a flag it needs not).
    template <class F>
    auto guarded(F command) const {
        return [this, command](auto&&... args) {
            guard([&] { call_with_or_without(command, std::forward<decltype(args)>(args)...); });
        };
    }

private:
    // Decided in a function of its own rather than inside the guarded lambda, where Clang does not
    // discard the branch that does not apply.
    template <class F, class... A>
    static void call_with_or_without(const F& f, A&&... a) {
        if constexpr (std::is_invocable_v<const F&, A...>)
            f(std::forward<A>(a)...);
        else
            f();
    }
};
