#pragma once
#include <functional>
#include <stdexcept>
#include <string>

namespace tess {

// Every failure the engine reports carries one complete English sentence meant for the user.
struct Error : std::runtime_error {
    explicit Error(const std::string& sentence) : std::runtime_error(shown(sentence)) {}
    explicit Error(const char* sentence) : Error(std::string(sentence)) {}

private:
    // what() ends at the first NUL, so one quoted from a file (a name, a damaged member) would cut
    // the sentence short; it shows as U+2400 SYMBOL FOR NULL instead.
    static std::string shown(std::string sentence) {
        for (size_t at; (at = sentence.find('\0')) != std::string::npos;) sentence.replace(at, 1, "\xE2\x90\x80");
        return sentence;
    }
};

// Thrown when a caller asked a long computation to stop; the message is the one the window shows.
struct Cancelled : Error {
    Cancelled() : Error("Returned to previous step") {}
};

// Asked between steps of a long computation; true means stop.
using CancelTest = std::function<bool()>;

}  // namespace tess
