#include <algorithm>

#include "engine/analysis/explain.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// The width of a cell in code points, which is what a monospaced font shows.
size_t width(const std::string& text) { return static_cast<size_t>(utf8::count(text)); }

// The widest cell of each column of a grid.
std::vector<size_t> column_widths(const std::vector<std::vector<std::string>>& grid) {
    std::vector<size_t> widths;
    for (const auto& line : grid)
        for (size_t c = 0; c < line.size(); ++c) {
            if (c >= widths.size()) widths.push_back(0);
            widths[c] = std::max(widths[c], width(line[c]));
        }
    return widths;
}

// One line of a grid, each cell but the last padded to its column's width.
std::string aligned(const std::vector<std::string>& line, const std::vector<size_t>& widths) {
    std::string text;
    for (size_t c = 0; c < line.size(); ++c) {
        if (c) text += "  ";
        text += line[c];
        if (c + 1 < line.size()) text.append(widths[c] - width(line[c]), ' ');
    }
    return text;
}

}  // namespace

std::string explanation_text(const Explanation& explanation) {
    std::string out;
    for (const ExplanationPart& part : explanation) {
        if (!out.empty()) out += '\n';
        out += part.heading + '\n';
        const std::vector<size_t> widths = column_widths(part.grid);
        for (const auto& line : part.grid) out += aligned(line, widths) + '\n';
        for (const auto& line : part.lines) out += line + '\n';
    }
    return out;
}

}  // namespace tess
