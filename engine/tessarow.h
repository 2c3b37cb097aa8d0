#pragma once
// The engine's public operations.
#include "analyze.h"
#include "casefold.h"
#include "concordance.h"
#include "decode.h"
#include "document.h"
#include "errors.h"
#include "format.h"
#include "import.h"
#include "expression.h"
#include "result.h"
#include "settings.h"
#include "tokenize.h"
