#pragma once
// A text-layer header that reaches up into the analyses: the check must refuse it.
#include "engine/analysis/summary.h"
