#include "app/results_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"
#include "engine/records/parallel.h"
#include "engine/text/casefold.h"
#include "engine/text/utf8.h"

namespace app {
namespace {

// Every group below is sorted with the row's old position as the last key, which makes the fast
// unstable sort give the stable order the table promises, in both directions, and makes the order
// of a sort in parts, merged, the same as the order of one sort over all rows.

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
    out.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    return out;
}

// Which ASCII characters are white space, as the Unicode set counts them.
constexpr std::array<bool, 128> ASCII_SPACE = [] {
    std::array<bool, 128> out{};
    for (char32_t c = 0; c < 128; ++c) out[c] = tess::utf8::is_whitespace(c);
    return out;
}();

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
        const auto byte = static_cast<unsigned char>(*p);
        bool space = false;
        if (byte < 0x80) {
            space = ASCII_SPACE[byte];
            ++p;
        } else {
            space = tess::utf8::is_whitespace(tess::utf8::next(p, end));
        }
        if (!space) {
            if (!word) word = at;
        } else if (word) {
            words.emplace_back(word, static_cast<size_t>(at - word));
            word = nullptr;
        }
    }
    if (word) words.emplace_back(word, static_cast<size_t>(end - word));
    if (order == TextKey::words_from_end) std::reverse(words.begin(), words.end());
    key.clear();
    for (const auto w : words) {
        key.append(w);
        key.push_back('\0');
    }
    return key;
}

// Makes the key of a row's text cell, in buffers of its own that the next key reuses: its one
// cell is taken (cut alone when the row is cut from its text), folded and, for the contexts, put
// in word order.
class KeyMaker {
public:
    KeyMaker(const std::vector<tess::RowRef>& rows, size_t column, TextKey order)
        : rows_(rows), column_(column), order_(order) {}
    // The key of row `at`, valid until the next; none when the cell holds a number.
    std::optional<std::string_view> key(size_t at) {
        static const std::string EMPTY;
        const tess::Cell* cell = rows_[at].cell(column_, scratch_);
        if (cell && !std::holds_alternative<std::string>(*cell)) return std::nullopt;
        const std::string_view plain = folded(cell ? std::get<std::string>(*cell) : EMPTY, folded_);
        if (order_ == TextKey::whole) return plain;
        return word_key(plain, order_, words_, key_);
    }
    const tess::Cell* cell(size_t at) { return rows_[at].cell(column_, scratch_); }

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
auto full_order(bool descending, Less less) {
    return [descending, less](const T& a, const T& b) {
        if (descending ? less(b, a) : less(a, b)) return true;
        if (descending ? less(a, b) : less(b, a)) return false;
        return a.at < b.at;
    };
}

struct IntegerLess {
    bool operator()(const Number& a, const Number& b) const { return a.integer < b.integer; }
};
struct NumberLess {
    bool operator()(const Number& a, const Number& b) const { return compare_numbers(a, b) < 0; }
};
// By the prefixes alone: the rows whose prefixes agree are ordered afterwards (whole_keys_order).
struct TextLess {
    bool operator()(const Text& a, const Text& b) const {
        return std::lexicographical_compare(a.prefix, a.prefix + PREFIX_WORDS, b.prefix, b.prefix + PREFIX_WORDS);
    }
};

// The keys of one run of consecutive rows, each group sorted on its own; the runs are merged
// afterwards.
struct Part {
    std::vector<Number> numbers;
    std::vector<uint32_t> not_numbers;  // NaN: after every number, before every text
    std::vector<Text> texts;
};

// From this many rows up a sort runs in parts on every core, one part per core at most.
constexpr size_t ROWS_PER_PART = size_t{1} << 16;

void collect_keys(const std::vector<tess::RowRef>& rows, size_t from, size_t to, size_t col, TextKey text_key,
                  Part& part, StopCheck& check) {
    KeyMaker keys(rows, col, text_key);
    // Reserving touches no memory yet; growing by steps would copy and fault in fresh pages.
    part.numbers.reserve(to - from);
    part.texts.reserve(to - from);
    for (size_t at = from; at < to; ++at) {
        check();
        const auto i = static_cast<uint32_t>(at);
        // The rows lie scattered over the heap, and after one sort they are visited out of memory
        // order: fetching a few rows ahead keeps several memory reads in flight at once.
        if (at + 16 < to) __builtin_prefetch(rows[at + 16].held_row());
        if (const tess::Row* ahead = at + 8 < to ? rows[at + 8].held_row() : nullptr; ahead && col < ahead->size())
            __builtin_prefetch(ahead->data() + col);
        if (const auto key = keys.key(at)) {
            Text& t = part.texts.emplace_back();
            for (size_t w = 0; w < PREFIX_WORDS; ++w) t.prefix[w] = eight_bytes(*key, 8 * w);
            t.size = static_cast<uint32_t>(key->size());
            t.at = i;
            continue;
        }
        const tess::Cell& cell = *keys.cell(at);
        if (std::holds_alternative<int64_t>(cell)) {
            part.numbers.push_back({false, std::get<int64_t>(cell), 0, i});
        } else {
            const double r = std::get<double>(cell);
            if (std::isnan(r))
                part.not_numbers.push_back(i);
            else
                part.numbers.push_back({true, 0, r, i});
        }
    }
}

// Orders each run of texts whose prefixes agree (and whose keys may still differ) by their whole
// keys, made once for that run alone, on every core. The texts are in prefix order, and within a
// run in old order, so a stable sort of a run keeps the old order for equal keys; prefixes order
// keys as the keys themselves do (a shorter key is padded with the lowest byte), so the runs stay
// where the prefixes put them.
void whole_keys_order(std::vector<Text>& texts, const std::vector<tess::RowRef>& rows, size_t col, TextKey text_key,
                      bool descending, const std::atomic<bool>* stop) {
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t first = 0; first < texts.size();) {
        size_t last = first + 1;
        bool whole = texts[first].size > PREFIX_BYTES;
        while (last < texts.size() && texts[last].same_prefix(texts[first])) {
            whole |= texts[last].size > PREFIX_BYTES || texts[last].size != texts[first].size;
            ++last;
        }
        if (whole) runs.emplace_back(first, last);
        first = last;
    }
    tess::parallel_for(runs.size(), [&](size_t r) {
        StopCheck check{stop};
        thread_local std::vector<std::pair<std::string, uint32_t>> keyed;  // (whole key, row) of one run
        KeyMaker keys(rows, col, text_key);
        const auto [first, last] = runs[r];
        keyed.resize(last - first);
        for (size_t i = first; i < last; ++i) {
            check();
            keyed[i - first].first.assign(*keys.key(texts[i].at));
            keyed[i - first].second = texts[i].at;
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            check();
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (size_t i = first; i < last; ++i) texts[i].at = keyed[i - first].second;
    });
}

// Sorts a group with `before`, asking `check` between comparisons. A comparator that throws
// leaves the group a permutation of itself, which is dropped.
template <class T, class Before>
void sort_checked(std::vector<T>& group, const Before& before, StopCheck& check) {
    std::sort(group.begin(), group.end(), [&](const T& a, const T& b) {
        check();
        return before(a, b);
    });
}

// The parts' sorted runs of one group merged into one, on every core: the output is cut into
// pieces at keys taken from the longest run, each run is cut at the same keys, and each piece is
// merged from its cuts of the runs on its own. `before` orders every two entries, so the pieces
// meet exactly and the order is that of one sort over all entries.
template <class T, class Before>
std::vector<T> merged(std::vector<std::vector<T>> runs, const Before& before, const std::atomic<bool>* stop) {
    if (runs.size() == 1) return std::move(runs.front());
    size_t total = 0;
    for (const auto& run : runs) total += run.size();
    std::vector<T> out(total);
    if (total == 0) return out;
    const auto& longest =
        *std::max_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    const size_t pieces =
        std::min<size_t>({static_cast<size_t>(std::max(1, tess::thread_count())), total / ROWS_PER_PART + 1});
    std::vector<T> cuts;
    for (size_t p = 1; p < pieces; ++p) cuts.push_back(longest[longest.size() * p / pieces]);
    // bounds[r][p]: where piece p starts in run r.
    std::vector<std::vector<size_t>> bounds(runs.size());
    std::vector<size_t> starts(pieces + 1, 0);
    for (size_t r = 0; r < runs.size(); ++r) {
        bounds[r].push_back(0);
        for (const T& cut : cuts)
            bounds[r].push_back(
                static_cast<size_t>(std::lower_bound(runs[r].begin(), runs[r].end(), cut, before) - runs[r].begin()));
        bounds[r].push_back(runs[r].size());
        for (size_t p = 0; p < pieces; ++p) starts[p + 1] += bounds[r][p + 1] - bounds[r][p];
    }
    for (size_t p = 0; p < pieces; ++p) starts[p + 1] += starts[p];
    tess::parallel_for(pieces, [&](size_t p) {
        StopCheck check{stop};
        // The runs' heads in a heap, the next entry of the piece on top.
        std::vector<std::pair<const T*, const T*>> heads;  // next, end
        for (size_t r = 0; r < runs.size(); ++r)
            if (bounds[r][p] < bounds[r][p + 1])
                heads.emplace_back(runs[r].data() + bounds[r][p], runs[r].data() + bounds[r][p + 1]);
        const auto later = [&](const auto& a, const auto& b) { return before(*b.first, *a.first); };
        std::make_heap(heads.begin(), heads.end(), later);
        T* to = out.data() + starts[p];
        while (!heads.empty()) {
            check();
            std::pop_heap(heads.begin(), heads.end(), later);
            auto& head = heads.back();
            *to++ = *head.first++;
            if (head.first == head.second)
                heads.pop_back();
            else
                std::push_heap(heads.begin(), heads.end(), later);
        }
    });
    return out;
}

// One group of every part sorted, on every core, and merged into one.
template <class T, class Before>
std::vector<T> sorted_group(std::vector<Part>& parts, std::vector<T> Part::*group, const Before& before,
                            const std::atomic<bool>* stop) {
    tess::parallel_for(parts.size(), [&](size_t k) {
        StopCheck check{stop};
        sort_checked(parts[k].*group, before, check);
    });
    std::vector<std::vector<T>> runs;
    runs.reserve(parts.size());
    for (Part& p : parts) runs.push_back(std::move(p.*group));
    return merged(std::move(runs), before, stop);
}

}  // namespace

TextKey text_key_of(const std::string& header) {
    if (header == "Left Context") return TextKey::words_from_end;
    if (header == "Right Context") return TextKey::words_from_start;
    return TextKey::whole;
}

std::vector<uint32_t> sorted_order(const std::vector<tess::RowRef>& rows, int column, bool descending, TextKey text_key,
                                   const std::atomic<bool>* stop) {
    const auto col = static_cast<size_t>(std::max(column, 0));
    const size_t count =
        std::min<size_t>({static_cast<size_t>(std::max(1, tess::thread_count())), rows.size() / ROWS_PER_PART + 1});
    std::vector<Part> parts(count);
    const auto bound = [&](size_t k) { return rows.size() * k / count; };
    tess::parallel_for(count, [&](size_t k) {
        StopCheck check{stop};
        collect_keys(rows, bound(k), bound(k + 1), col, text_key, parts[k], check);
    });
    const bool integers_only = std::all_of(parts.begin(), parts.end(), [](const Part& p) {
        return std::none_of(p.numbers.begin(), p.numbers.end(), [](const Number& n) { return n.is_real; });
    });
    std::vector<uint32_t> not_numbers;
    for (const Part& p : parts) not_numbers.insert(not_numbers.end(), p.not_numbers.begin(), p.not_numbers.end());
    // The common case of count columns needs no mixed comparison.
    const std::vector<Number> numbers =
        integers_only ? sorted_group(parts, &Part::numbers, full_order<Number>(descending, IntegerLess{}), stop)
                      : sorted_group(parts, &Part::numbers, full_order<Number>(descending, NumberLess{}), stop);
    std::vector<Text> texts = sorted_group(parts, &Part::texts, full_order<Text>(descending, TextLess{}), stop);
    whole_keys_order(texts, rows, col, text_key, descending, stop);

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
