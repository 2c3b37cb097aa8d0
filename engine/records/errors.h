#pragma once
#include <functional>
#include <stdexcept>
#include <string>

namespace tess {

// Every failure the engine reports carries one complete English sentence meant for the user.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown when a caller asked a long computation to stop; the message is the one the window shows.
struct Cancelled : Error {
    Cancelled() : Error("Returned to previous step") {}
};

// Asked between steps of a long computation; true means stop.
using CancelTest = std::function<bool()>;

}  // namespace tess
