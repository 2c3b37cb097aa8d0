/*
 * Keeps a category number for lines of texts, plus a name per category, as a value that is edited
 * by copying. Each text id maps to a shared, constant list of entries sorted by span. An edit
 * copies the object, which copies only pointers to those lists, and then builds new lists for the
 * texts it touches. Lookups search a list by halves, so every list must stay sorted with one entry
 * per span, and size_ must stay the sum of the list lengths.
 */
#include "engine/records/line_categories.h"

#include <algorithm>
#include <cassert>

namespace tess {
namespace {

// given_name returns a reference, so the answer for an invalid category needs a string that
// outlives the call.
const std::string NO_NAME;

bool valid(int category) { return category >= 1 && category <= LineCategories::COUNT; }

// `old` with each of `spans` (sorted, unique) put into `category`, or taken out of every category
// for 0: one walk over both.
LineCategories::TextLines merged(const LineCategories::TextLines* old, const std::vector<uint64_t>& spans,
                                 uint8_t category) {
    // With old entries 3:1 and 7:2 and spans 3 and 5, category 4 gives 3:4, 5:4, 7:2, while
    // category 0 gives just 7:2.
    LineCategories::TextLines out;
    out.reserve((old ? old->size() : 0) + (category ? spans.size() : 0));
    size_t i = 0;
    const size_t n = old ? old->size() : 0;
    for (const uint64_t span : spans) {
        while (i < n && (*old)[i].span < span) out.push_back((*old)[i++]);
        if (i < n && (*old)[i].span == span) ++i;  // replaced or cleared
        if (category) out.push_back({span, category});
    }
    while (i < n) out.push_back((*old)[i++]);
    return out;
}

}  // namespace

const LineCategories::TextLines* LineCategories::lines_of(uint64_t text) const {
    const auto found = texts_.find(text);
    return found == texts_.end() ? nullptr : found->second.get();
}

// Returns 0 both for a text without a list and for a span not in it. Only an exact span matches;
// an overlapping one does not count.
int LineCategories::category_in(const TextLines* lines, uint32_t start, uint32_t end) {
    if (!lines) return 0;
    const uint64_t span = span_of(start, end);
    const auto at =
        std::lower_bound(lines->begin(), lines->end(), span, [](const Entry& e, uint64_t s) { return e.span < s; });
    return at != lines->end() && at->span == span ? at->category : 0;
}

int LineCategories::category(const LineKey& line) const {
    return category_in(lines_of(line.text), line.start, line.end);
}

// A name given to a category that has no lines still makes the object not blank.
bool LineCategories::blank() const {
    return empty() && std::all_of(names_.begin(), names_.end(), [](const std::string& n) { return n.empty(); });
}

std::array<size_t, LineCategories::COUNT + 1> LineCategories::counts() const {
    std::array<size_t, COUNT + 1> out{};
    for (const auto& [text, lines] : texts_)
        for (const Entry& e : *lines) ++out[e.category];
    return out;
}

std::string LineCategories::name(int category) const {
    if (!valid(category)) return {};
    const std::string& given = names_[static_cast<size_t>(category - 1)];
    return given.empty() ? std::to_string(category) : given;
}

const std::string& LineCategories::given_name(int category) const {
    return valid(category) ? names_[static_cast<size_t>(category - 1)] : NO_NAME;
}

LineCategories LineCategories::with_lines(std::vector<LineKey> lines, int category) const {
    assert(category == 0 || valid(category));
    LineCategories out = *this;
    // Sorting brings the lines of one text together for the loop below, and merged needs its spans
    // ascending and without duplicates.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::vector<uint64_t> spans;
    for (size_t from = 0; from < lines.size();) {
        const uint64_t text = lines[from].text;
        spans.clear();
        size_t to = from;
        for (; to < lines.size() && lines[to].text == text; ++to)
            spans.push_back(span_of(lines[to].start, lines[to].end));
        from = to;
        const TextLines* old = lines_of(text);
        TextLines changed = merged(old, spans, static_cast<uint8_t>(category));
        // Taking the old length off first keeps the unsigned total from wrapping: with 10 lines in
        // all, a text going from 3 to 5 gives 7, then 12.
        out.size_ -= old ? old->size() : 0;
        out.size_ += changed.size();
        // A text left without lines loses its key, because operator== compares the number of
        // texts.
        if (changed.empty())
            out.texts_.erase(text);
        else
            out.texts_[text] = std::make_shared<const TextLines>(std::move(changed));
    }
    return out;
}

LineCategories LineCategories::with_name(int category, std::string name) const {
    assert(valid(category));
    LineCategories out = *this;
    out.names_[static_cast<size_t>(category - 1)] = std::move(name);
    return out;
}

// Takes the lists over as they are, without sorting, so the caller must supply them in span order
// without duplicates.
LineCategories LineCategories::of(std::map<uint64_t, TextLines>&& texts, std::array<std::string, COUNT> names) {
    LineCategories out;
    out.names_ = std::move(names);
    for (auto& [text, lines] : texts) {
        if (lines.empty()) continue;
        out.size_ += lines.size();
        out.texts_.emplace(text, std::make_shared<const TextLines>(std::move(lines)));
    }
    return out;
}

bool LineCategories::operator==(const LineCategories& other) const {
    if (size_ != other.size_ || names_ != other.names_ || texts_.size() != other.texts_.size()) return false;
    return std::equal(texts_.begin(), texts_.end(), other.texts_.begin(), [](const auto& a, const auto& b) {
        // Copies share unchanged lists, so equal pointers spare comparing the entries.
        return a.first == b.first && (a.second == b.second || *a.second == *b.second);
    });
}

std::string category_name(std::string_view typed) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::string out;
    bool gap = false;
    for (const char c : typed) {
        if (space(c)) {
            // The gap is written only when another character follows, which drops blanks at both
            // ends and folds inner runs: " a \t b " becomes "a b".
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

std::optional<std::string> name_refusal(const LineCategories& categories, int category, const std::string& name) {
    // Compares names as shown, so an unnamed category holds its number: while category 2 is
    // unnamed, category 1 cannot be called "2". An empty name is tested as the category's own
    // number.
    for (int other = 1; other <= LineCategories::COUNT; ++other)
        if (other != category && categories.name(other) == (name.empty() ? std::to_string(category) : name))
            return "Category " + std::to_string(other) + " is called \u201c" + categories.name(other) +
                   "\u201d already: give each category a name of its own.";
    return std::nullopt;
}

}  // namespace tess
