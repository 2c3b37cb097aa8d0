/*
 * Builds the HTML fragments that show a hit in detail: its passage, the words of its line, the
 * cells of its row and the explanation of a figure. The builders are independent of each other and
 * keep no state, but share html_escaped, through which all text from documents and tables passes
 * before tags are put around it. The passage and the word table mark the hit with the same
 * background.
 */
#include "app/detail_markup.h"

#include <QStringList>
#include <algorithm>

#include "engine/records/format.h"
#include "engine/text/direction.h"

namespace app {

QString html_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is sound for UTF-8, as these five ASCII characters never occur inside a
    // longer sequence. A single pass also keeps the ampersands it writes from being escaped again.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#x27;"; break;
        default: out += c;
        }
    }
    return QString::fromStdString(out);
}

// Expects 0 <= start <= end <= the document's length. The passage is cut at start and end into
// three adjoining parts, each escaped on its own so that the highlight's tags stay markup. A hit
// at position 0 simply has an empty first part.
QString context_markup(const tess::Document& document, int64_t start, int64_t end, bool tagged) {
    const int64_t from = std::max<int64_t>(0, start - CONTEXT_REACH);
    const int64_t to = std::min(document.length(), end + CONTEXT_REACH);
    const auto part = [&](int64_t a, int64_t b) {
        // Asking for tags has no effect on a document without annotation: the plain text is shown.
        // Otherwise the positions become byte offsets, which append_tagged takes.
        if (!tagged || !document.annotation) return html_escaped(document.slice(a, b));
        std::string shown;
        tess::append_tagged(shown, document, static_cast<size_t>(document.byte_offset(a)),
                            static_cast<size_t>(document.byte_offset(b)));
        return html_escaped(shown);
    };
    // A passage of Arabic or Hebrew is laid out from the right, so that what precedes the hit
    // stands to its right and the punctuation at the ends of its lines where it belongs.
    const QString direction = tess::reads_right_to_left(document.slice(from, to)) ? " dir=\"rtl\"" : "";
    return "<pre" + direction + " style=\"white-space:pre-wrap;font-size:16px\">" + part(from, start) +
           "<span style=\"background:" + QString(HIT_BACKGROUND) + "\">" + part(start, end) + "</span>" +
           part(end, to) + "</pre>";
}

QString words_markup(const std::vector<tess::AnnotatedWord>& words) {
    // No words give an empty string, so no heading stands above an empty table.
    if (words.empty()) return {};
    QString out =
        "<h3>Tokens of the line</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">"
        "<tr><th>Word</th><th>Tag</th><th>Lemma</th></tr>";
    for (const tess::AnnotatedWord& w : words) {
        out += w.in_hit ? QString("<tr style=\"background:%1\">").arg(HIT_BACKGROUND) : QString("<tr>");
        for (const std::string_view cell : {w.word, w.tag, w.lemma}) out += "<td>" + html_escaped(cell) + "</td>";
        out += "</tr>";
    }
    return out + "</table>";
}

QString details_markup(const std::vector<std::string>& headers, const tess::Row& row) {
    QStringList lines;
    // Stops at the shorter of the two, so a header without a cell, or a cell without a header, is
    // left out.
    for (size_t c = 0; c < headers.size() && c < row.size(); ++c)
        lines << "<b>" + html_escaped(headers[c]) + "</b>" + QChar(0x3000) + html_escaped(tess::cell_text(row[c]));
    return lines.join("<br>");
}

QString explanation_markup(const tess::Explanation& explanation) {
    QString out;
    for (const tess::ExplanationPart& part : explanation) {
        out += "<h3>" + html_escaped(part.heading) + "</h3>";
        if (!part.grid.empty()) {
            out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">";
            for (size_t r = 0; r < part.grid.size(); ++r) {
                out += "<tr>";
                for (size_t c = 0; c < part.grid[r].size(); ++c) {
                    // The first row and the first column are headings: a grid of 3 by 3 has five
                    // heading cells and four plain ones.
                    const char* tag = r == 0 || c == 0 ? "th" : "td";
                    out += QString("<%1>").arg(tag) + html_escaped(part.grid[r][c]) + QString("</%1>").arg(tag);
                }
                out += "</tr>";
            }
            out += "</table>";
        }
        for (const std::string& line : part.lines) out += "<p>" + html_escaped(line) + "</p>";
    }
    return out;
}

}  // namespace app
