// The command line reaching into the window: the check must refuse it.
#include "app/shell_paths.h"
#include "engine/files/import.h"
