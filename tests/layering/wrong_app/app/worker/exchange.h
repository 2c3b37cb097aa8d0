#pragma once
// The worker reaching into the window: the check must refuse it.
#include "app/results.h"
#include "messages.h"
