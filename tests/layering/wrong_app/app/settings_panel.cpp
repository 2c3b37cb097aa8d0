// A part that reaches into another part: the check must refuse it.
#include "app/corpus_panel.h"
#include "app/host.h"
