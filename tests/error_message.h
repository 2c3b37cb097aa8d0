#pragma once
#include <functional>
#include <string>

#include "engine/records/errors.h"

namespace testing_support {

// The sentence of the tess::Error that f throws; empty when it throws none.
inline std::string error_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const tess::Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace testing_support
