#pragma once
// A files-layer header that reaches across into the analyses, its sibling: the check must refuse it.
#include "engine/analysis/summary.h"
