#pragma once
#include "options.h"

namespace bench {

// Runs the measured operation `o.repeat` times and reports every run; returns the exit status.
int run_operation(const Options& o);

}  // namespace bench
