#include <algorithm>

#include "engine/analysis/explain.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// The width of a cell in code points, which is what a monospaced font shows.
size_t width(const std::string& text) { return static_cast<size_t>(utf8::count(text)); }

}  // namespace

std::string explanation_text(const Explanation& explanation) {
    std::string out;
    for (const ExplanationPart& part : explanation) {
        if (!out.empty()) out += '\n';
        out += part.heading + '\n';
        std::vector<size_t> widths;
        for (const auto& line : part.grid)
            for (size_t c = 0; c < line.size(); ++c) {
                if (c >= widths.size()) widths.push_back(0);
                widths[c] = std::max(widths[c], width(line[c]));
            }
        for (const auto& line : part.grid) {
            std::string text;
            for (size_t c = 0; c < line.size(); ++c) {
                if (c) text += "  ";
                text += line[c];
                if (c + 1 < line.size()) text.append(widths[c] - width(line[c]), ' ');
            }
            out += text + '\n';
        }
        for (const auto& line : part.lines) out += line + '\n';
    }
    return out;
}

}  // namespace tess
