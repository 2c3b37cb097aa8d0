/*
 * Turns the line categories of a corpus project into JSON text and back. Reading has two stages,
 * since "categories" may stand before "documents" in the file: read_categories gathers names and
 * lines while the parser runs, and resolved_categories checks them once the documents exist and
 * moves each line from a place in the list to a document id. Both work on one CategoriesRead,
 * which carries the first fault from the first stage to the second. A fault at either stage yields
 * no categories at all, not a part of them.
 */
#include "engine/files/project_categories.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/files/json_text.h"

namespace tess {
namespace {

using Line = CategoriesRead::Line;

// A whole number from 0 to `most` at the reader, or nothing (the value passed over) for anything
// else.
std::optional<double> whole_number(JsonReader& reader, double most) {
    // The first character decides whether read_number may be called. Either way the value is used
    // up, so the caller can go straight on to the next element.
    const char c = reader.peek();
    if (c != '-' && (c < '0' || c > '9')) {
        reader.skip_value();
        return std::nullopt;
    }
    const double value = reader.read_number();
    // For a limit of 9, 10 and -1 fail the range and 2.5 fails the comparison with its floor.
    if (!(value >= 0 && value <= most) || std::floor(value) != value) return std::nullopt;
    return value;
}

// Entries count from 1, so entry 1 fills names[0]. Each call must use up exactly one value: a text
// is read and returns early, and both faults fall through to skip_value. A list of fewer than nine
// leaves the remaining names empty.
void read_names(JsonReader& reader, CategoriesRead& read) {
    read_checked_list(reader, read.fault, "\"names\" of \"categories\" is not a list", [&](size_t entry) {
        if (entry > read.names.size()) {
            read.fault = "\"names\" of \"categories\" holds more than nine names";
        } else if (reader.peek() != '"') {
            read.fault = "entry " + std::to_string(entry) + " of \"names\" is not a text";
        } else {
            reader.read_text(read.names[entry - 1]);
            return;
        }
        reader.skip_value();
    });
}

// One line, [text, start, end, category]; false (the rest passed over) when it is no such list.
bool read_line(JsonReader& reader, Line& line) {
    if (reader.peek() != '[') {
        reader.skip_value();
        return false;
    }
    // The largest 32-bit unsigned value, which a double holds exactly, so the casts at the end
    // lose nothing.
    constexpr double MOST_TEXT = 4294967295.0;
    const double most[] = {MOST_TEXT, MOST_TEXT, MOST_TEXT, LineCategories::COUNT};
    double values[4] = {};
    size_t count = 0;
    bool fits = true;
    reader.open_list();
    for (bool first = true; reader.next_element(first); first = false) {
        // A fifth element, or anything after a misfit, is skipped so that the reader still reaches
        // the closing bracket. [0, 5, 9, 3] fits; [0, 5, 9, 3, 1] fails at its fifth element and
        // [0, 5.5, 9, 3] at its second.
        if (count >= 4 || !fits) {
            reader.skip_value();
            fits = false;
            continue;
        }
        const std::optional<double> value = whole_number(reader, most[count]);
        fits = value.has_value();
        values[count++] = value.value_or(0);
    }
    // The count catches lists that are too short. Category 0 needs its own test because
    // whole_number accepts 0.
    if (!fits || count != 4 || values[3] < 1) return false;
    line = {static_cast<uint64_t>(values[0]), static_cast<uint32_t>(values[1]), static_cast<uint32_t>(values[2]),
            static_cast<uint8_t>(values[3])};
    return true;
}

void read_lines(JsonReader& reader, CategoriesRead& read) {
    // read_line uses up the entry whether it fits or not, so nothing is skipped here.
    read_checked_list(reader, read.fault, "\"lines\" of \"categories\" is not a list", [&](size_t entry) {
        Line line{};
        if (read_line(reader, line))
            read.lines.push_back(line);
        else
            read.fault = "entry " + std::to_string(entry) +
                         " of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9";
    });
}

std::string line_place(size_t entry) { return "entry " + std::to_string(entry) + " of \"lines\""; }

}  // namespace

// Walks the documents in saved order and writes the index `i` instead of the id, because reading
// makes new documents with ids of their own. A value returned here makes project_json write
// version 2.
std::optional<std::string> categories_json(const LineCategories& categories, const Docs& docs) {
    std::string lines;
    for (size_t i = 0; i < docs.size(); ++i) {
        const LineCategories::TextLines* of = categories.lines_of(docs[i]->id());
        if (!of) continue;
        for (const auto& e : *of) {
            if (!lines.empty()) lines += ", ";
            // The span packs the start in the upper 32 bits and the end in the lower 32:
            // 21474836489 is 5 * 2^32 + 9 and is written as 5, 9.
            lines += '[' + std::to_string(i) + ", " + std::to_string(e.span >> 32) + ", " +
                     std::to_string(e.span & 0xFFFFFFFFu) + ", " + std::to_string(e.category) + ']';
        }
    }
    const auto& names = categories.given_names();
    const bool named = std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
    if (lines.empty() && !named) return std::nullopt;
    std::string out = "{\"names\": [";
    for (size_t c = 0; c < names.size(); ++c) {
        if (c) out += ", ";
        append_json_string(out, names[c]);
    }
    out += "], \"lines\": [";
    out += lines;
    out += "]}";
    return out;
}

void read_categories(JsonReader& reader, CategoriesRead& read) {
    // Clears what an earlier member of the same name left, its fault included, so that the last
    // one counts.
    read = CategoriesRead{};
    read.present = true;
    if (reader.peek() != '{') {
        read.fault = "\"categories\" is not an object";
        reader.skip_value();
        return;
    }
    reader.open_object();
    std::string key;
    for (bool first = true; reader.next_member(first, key); first = false) {
        // After a fault the other members are still passed over one by one, so a syntax error
        // further on is still found and thrown.
        if (read.fault) {
            reader.skip_value();
        } else if (key == "names") {
            read_names(reader, read);
        } else if (key == "lines") {
            read_lines(reader, read);
        } else {
            read.fault = "\"categories\" holds an unknown member \"" + key + "\"";
            reader.skip_value();
        }
    }
}

LineCategories resolved_categories(const CategoriesRead& read, const Docs& docs, std::string& fault) {
    fault.clear();
    if (!read.present) return {};
    if (read.fault) {
        fault = *read.fault;
        return {};
    }
    LineCategories named;
    // Names are added one at a time, so each is tested against those of the lower-numbered
    // categories, and a clash is reported for the higher number.
    for (int c = 1; c <= LineCategories::COUNT; ++c) {
        const std::string given = category_name(read.names[static_cast<size_t>(c - 1)]);
        if (name_refusal(named, c, given)) {
            fault = "category " + std::to_string(c) + " of \"names\" has the name of another category";
            return {};
        }
        named = named.with_name(c, given);
    }
    // Lines are written in order, but a file from elsewhere may list them otherwise: only a line
    // given twice is a fault.
    struct Listed {
        uint64_t span;
        uint8_t category;
        size_t entry;
    };
    std::map<uint64_t, std::vector<Listed>> listed;
    for (size_t i = 0; i < read.lines.size(); ++i) {
        const Line& line = read.lines[i];
        // Must come before the index into `docs` below, as the number is straight from the file.
        if (line.text >= docs.size()) {
            fault = line_place(i + 1) + " names no text of \"documents\"";
            return {};
        }
        const Document& d = *docs[line.text];
        // The end may equal the text's length, and the start may equal the end.
        if (line.start > line.end || static_cast<int64_t>(line.end) > d.length()) {
            fault = line_place(i + 1) + " lies outside its text";
            return {};
        }
        listed[d.id()].push_back({LineCategories::span_of(line.start, line.end), line.category, i + 1});
    }
    std::map<uint64_t, LineCategories::TextLines> texts;
    for (auto& [text, lines] : listed) {
        // Equal spans become neighbours, the earlier entry first, so one comparison with the
        // predecessor finds each repeat. If entries 2 and 7 give the same span, the fault says
        // that entry 7 gives the line of entry 2 again, even when their categories differ.
        std::sort(lines.begin(), lines.end(), [](const Listed& a, const Listed& b) {
            return a.span != b.span ? a.span < b.span : a.entry < b.entry;
        });
        // Filled in rising order of span, with no span twice.
        LineCategories::TextLines& out = texts[text];
        for (size_t k = 0; k < lines.size(); ++k) {
            if (k > 0 && lines[k].span == lines[k - 1].span) {
                fault = line_place(lines[k].entry) + " gives the line of entry " + std::to_string(lines[k - 1].entry) +
                        " again";
                return {};
            }
            out.push_back({lines[k].span, lines[k].category});
        }
    }
    return LineCategories::of(std::move(texts), named.given_names());
}

}  // namespace tess
