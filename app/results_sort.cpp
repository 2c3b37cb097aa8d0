#include "app/results_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/utf8.h"

namespace app {
namespace {

// Every group below is sorted with the row's old position as the last key, which makes the fast
// unstable sort give the stable order the table promises, in both directions.

struct Number {
    bool is_real;
    int64_t integer;
    double real;
    uint32_t at;
};

// -1, 0 or 1 for an integer against a real, without the rounding that converting either to the
// other's type would bring for magnitudes beyond 2^53.
int compare_exact(int64_t a, double b) {
    if (b >= 9223372036854775808.0) return -1;
    if (b < -9223372036854775808.0) return 1;
    const double whole = std::floor(b);
    const auto bi = static_cast<int64_t>(whole);
    if (a != bi) return a < bi ? -1 : 1;
    return whole < b ? -1 : 0;
}

int compare_numbers(const Number& a, const Number& b) {
    if (!a.is_real && !b.is_real) return a.integer < b.integer ? -1 : a.integer > b.integer;
    if (a.is_real && b.is_real) return a.real < b.real ? -1 : a.real > b.real;
    if (!a.is_real) return compare_exact(a.integer, b.real);
    return -compare_exact(b.integer, a.real);
}

// Bytes of each key a text sort keeps: a context of a concordance shares its first words with
// many others, and a row compared past its prefix has its key made again.
constexpr size_t PREFIX_WORDS = 3;
constexpr size_t PREFIX_BYTES = 8 * PREFIX_WORDS;

struct Text {
    // The first PREFIX_BYTES of the key, in big-endian words, zero-padded: most comparisons end
    // here, in cache, without reaching the row; the rows whose prefixes agree are then ordered by
    // their whole keys, made again for them alone. A key is not kept whole: a table of millions
    // of lines would hold its contexts once more.
    uint64_t prefix[PREFIX_WORDS];
    uint32_t size;
    uint32_t at;
    bool same_prefix(const Text& o) const { return std::equal(prefix, prefix + PREFIX_WORDS, o.prefix); }
    bool prefix_below(const Text& o) const {
        return std::lexicographical_compare(prefix, prefix + PREFIX_WORDS, o.prefix, o.prefix + PREFIX_WORDS);
    }
};

uint64_t eight_bytes(std::string_view s, size_t from) {
    uint64_t p = 0;
    for (size_t i = from; i < from + 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return p;
}

// The full case folding of a text into `out`. ASCII texts are by far the most common; their
// folding is plain lower-casing, and a text already in lower case is used as it is, without a copy.
std::string_view folded(const std::string& s, std::string& out) {
    bool ascii = true, upper = false;
    for (char c : s) {
        ascii &= static_cast<unsigned char>(c) < 0x80;
        upper |= c >= 'A' && c <= 'Z';
    }
    if (ascii && !upper) return s;
    if (!ascii) return out = tess::fold_case(s);
    out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The words of a folded text in the order they are compared, each followed by a NUL byte, into
// `key`. NUL is below every other byte, so comparing two keys as byte strings compares their word
// lists word by word, and a list that is the start of another comes first. `words` is a buffer
// reused from row to row.
std::string_view word_key(std::string_view text, TextKey order, std::vector<std::string_view>& words,
                          std::string& key) {
    words.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    const char* word = nullptr;
    while (p < end) {
        const char* at = p;
        if (!tess::utf8::is_whitespace(tess::utf8::next(p, end))) {
            if (!word) word = at;
        } else if (word) {
            words.emplace_back(word, static_cast<size_t>(at - word));
            word = nullptr;
        }
    }
    if (word) words.emplace_back(word, static_cast<size_t>(end - word));
    if (order == TextKey::words_from_end) std::reverse(words.begin(), words.end());
    key.clear();
    key.reserve(text.size() + 1);
    for (const auto w : words) {
        key.append(w);
        key.push_back('\0');
    }
    return key;
}

// Makes the key of a row's text cell, in buffers of its own that the next key reuses: a row is
// cut (when it is cut from its text), its cell folded and, for the contexts, put in word order.
class KeyMaker {
public:
    KeyMaker(const std::vector<tess::RowRef>& rows, size_t column, TextKey order)
        : rows_(rows), column_(column), order_(order) {}
    std::string_view key(uint32_t at) {
        static const std::string EMPTY;
        const tess::Cell* cell = rows_[at].cell(column_, scratch_);
        const auto* text = cell ? std::get_if<std::string>(cell) : nullptr;
        const std::string_view plain = folded(text ? *text : EMPTY, folded_);
        if (order_ == TextKey::whole) return plain;
        return word_key(plain, order_, words_, key_);
    }

private:
    const std::vector<tess::RowRef>& rows_;
    size_t column_;
    TextKey order_;
    tess::Row scratch_;
    std::string folded_, key_;
    std::vector<std::string_view> words_;
};

// How often a sort asks whether to stop: a count, not a clock, costs next to nothing per step.
constexpr uint32_t ASK_EVERY = 1u << 14;

// Throws tess::Cancelled when `stop` is set; asked once in ASK_EVERY calls.
struct StopCheck {
    const std::atomic<bool>* stop;
    uint32_t count = 0;
    void operator()() {
        if (stop && ++count % ASK_EVERY == 0 && stop->load(std::memory_order_relaxed)) throw tess::Cancelled();
    }
};

template <class T, class Less>
void sort_group(std::vector<T>& group, bool descending, Less less, StopCheck& check) {
    // A comparator that throws leaves the group a permutation of itself, which is dropped.
    if (descending)
        std::sort(group.begin(), group.end(), [&](const T& a, const T& b) {
            check();
            if (less(b, a)) return true;
            if (less(a, b)) return false;
            return a.at < b.at;
        });
    else
        std::sort(group.begin(), group.end(), [&](const T& a, const T& b) {
            check();
            if (less(a, b)) return true;
            if (less(b, a)) return false;
            return a.at < b.at;
        });
}

}  // namespace

TextKey text_key_of(const std::string& header) {
    if (header == "Left Context") return TextKey::words_from_end;
    if (header == "Right Context") return TextKey::words_from_start;
    return TextKey::whole;
}

std::vector<uint32_t> sorted_order(const std::vector<tess::RowRef>& rows, int column, bool descending, TextKey text_key,
                                   const std::atomic<bool>* stop) {
    StopCheck check{stop};
    const auto col = static_cast<size_t>(std::max(column, 0));
    std::vector<Number> numbers;
    std::vector<uint32_t> not_numbers;  // NaN: after every number, before every text
    std::vector<Text> texts;
    KeyMaker keys(rows, col, text_key);
    // Reserving touches no memory yet; growing by steps would copy and fault in fresh pages.
    numbers.reserve(rows.size());
    texts.reserve(rows.size());
    tess::Row scratch;  // rows cut from their texts are cut into this one, one after another
    for (uint32_t i = 0; i < rows.size(); ++i) {
        check();
        // The rows lie scattered over the heap, and after one sort they are visited out of memory
        // order: fetching a few rows ahead keeps several memory reads in flight at once.
        if (i + 16 < rows.size()) __builtin_prefetch(rows[i + 16].held_row());
        if (const tess::Row* ahead = i + 8 < rows.size() ? rows[i + 8].held_row() : nullptr;
            ahead && col < ahead->size())
            __builtin_prefetch(ahead->data() + col);
        const tess::Cell* cell = rows[i].cell(col, scratch);
        if (cell && std::holds_alternative<int64_t>(*cell)) {
            numbers.push_back({false, std::get<int64_t>(*cell), 0, i});
        } else if (cell && std::holds_alternative<double>(*cell)) {
            const double r = std::get<double>(*cell);
            if (std::isnan(r))
                not_numbers.push_back(i);
            else
                numbers.push_back({true, 0, r, i});
        } else {
            const std::string_view key = keys.key(i);
            Text& t = texts.emplace_back();
            for (size_t w = 0; w < PREFIX_WORDS; ++w) t.prefix[w] = eight_bytes(key, 8 * w);
            t.size = static_cast<uint32_t>(key.size());
            t.at = i;
        }
    }
    const bool integers_only = std::none_of(numbers.begin(), numbers.end(), [](const Number& n) { return n.is_real; });
    if (integers_only)  // the common case of count columns: no mixed comparison needed
        sort_group(
            numbers, descending, [](const Number& a, const Number& b) { return a.integer < b.integer; }, check);
    else
        sort_group(
            numbers, descending, [](const Number& a, const Number& b) { return compare_numbers(a, b) < 0; }, check);
    // By the prefixes first; then each run of rows whose prefixes agree, and whose keys may still
    // differ, by its whole keys, made once for that run alone. Prefixes order keys as the keys
    // themselves do (a shorter key is padded with the lowest byte), so the runs stay where the
    // prefixes put them.
    sort_group(
        texts, descending, [](const Text& a, const Text& b) { return a.prefix_below(b); }, check);
    std::vector<std::pair<std::string, uint32_t>> run;  // (whole key, row) of one run
    for (size_t first = 0; first < texts.size();) {
        size_t last = first + 1;
        bool whole = texts[first].size > PREFIX_BYTES;
        while (last < texts.size() && texts[last].same_prefix(texts[first])) {
            whole |= texts[last].size > PREFIX_BYTES || texts[last].size != texts[first].size;
            ++last;
        }
        if (whole) {
            run.clear();
            for (size_t i = first; i < last; ++i) {
                check();
                run.emplace_back(std::string(keys.key(texts[i].at)), texts[i].at);
            }
            // Rows are already in their old order within the run, so a stable sort keeps it for equals.
            std::stable_sort(run.begin(), run.end(), [&](const auto& a, const auto& b) {
                check();
                return descending ? b.first < a.first : a.first < b.first;
            });
            for (size_t i = first; i < last; ++i) texts[i].at = run[i - first].second;
        }
        first = last;
    }

    std::vector<uint32_t> order;
    order.reserve(rows.size());
    auto add_numbers = [&] {
        for (const auto& n : numbers) order.push_back(n.at);
    };
    auto add_texts = [&] {
        for (const auto& t : texts) order.push_back(t.at);
    };
    if (descending) {
        add_texts();
        order.insert(order.end(), not_numbers.begin(), not_numbers.end());
        add_numbers();
    } else {
        add_numbers();
        order.insert(order.end(), not_numbers.begin(), not_numbers.end());
        add_texts();
    }
    return order;
}

int compare_number_cells(const tess::Cell& a, const tess::Cell& b) {
    auto number = [](const tess::Cell& c) {
        if (const auto* r = std::get_if<double>(&c)) return Number{true, 0, *r, 0};
        return Number{false, std::get<int64_t>(c), 0, 0};
    };
    return compare_numbers(number(a), number(b));
}

void sort_rows(std::vector<tess::RowRef>& rows, int column, bool descending, TextKey key) {
    if (column < 0) return;
    const auto order = sorted_order(rows, column, descending, key);
    std::vector<tess::RowRef> sorted(rows.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}

}  // namespace app
