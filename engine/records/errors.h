#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/records/shown_text.h"

namespace tess {

// Every failure the engine reports carries one complete English sentence meant for the user.
struct Error : std::runtime_error {
    explicit Error(const std::string& sentence) : std::runtime_error(shown(sentence)) {}
    explicit Error(const char* sentence) : Error(std::string(sentence)) {}

private:
    // Sentences quote names and bytes from outside, which reach terminals and message boxes: their
    // control characters show as visible stand-ins (what() would also end at a NUL, cutting the
    // sentence short), and bytes that are no UTF-8 as U+FFFD.
    static std::string shown(const std::string& sentence) { return shown_text(sentence); }
};

// Thrown when a caller asked a long computation to stop; the message is the one the window shows.
struct Cancelled : Error {
    Cancelled() : Error("Returned to previous step") {}
};

// Asked between steps of a long computation; true means stop.
using CancelTest = std::function<bool()>;

}  // namespace tess
