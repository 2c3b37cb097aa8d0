#pragma once
// A leaf that reaches up into the window: the check must refuse it.
#include "app/window.h"
