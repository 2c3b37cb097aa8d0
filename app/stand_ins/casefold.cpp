// Stand-in used only while the engine does not yet define this operation; app/CMakeLists.txt
// leaves it out as soon as an engine source does.
#include <QString>

#include "engine/casefold.h"

namespace tess {

std::string fold_case(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toStdString();
}

}  // namespace tess
