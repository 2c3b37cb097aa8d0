#pragma once
// Allowed on its own: the analyses may use the text layer.
#include "engine/text/reader.h"
