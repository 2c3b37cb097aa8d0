#include "app/results_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/casefold.h"

namespace app {
namespace {

enum class Kind : uint8_t { integer, real, not_a_number, text };

struct Key {
    Kind kind;
    int64_t integer = 0;
    double real = 0;
    uint32_t text = 0;  // index into the folded texts
};

// -1, 0 or 1 for an integer against a finite or infinite real, without the rounding that
// converting either to the other's type would bring for magnitudes beyond 2^53.
int compare_exact(int64_t a, double b) {
    if (b >= 9223372036854775808.0) return -1;
    if (b < -9223372036854775808.0) return 1;
    const double whole = std::floor(b);
    const auto bi = static_cast<int64_t>(whole);
    if (a != bi) return a < bi ? -1 : 1;
    return whole < b ? -1 : 0;
}

int compare_numbers(const Key& a, const Key& b) {
    if (a.kind == Kind::integer && b.kind == Kind::integer) return a.integer < b.integer ? -1 : a.integer > b.integer;
    if (a.kind == Kind::real && b.kind == Kind::real) return a.real < b.real ? -1 : a.real > b.real;
    if (a.kind == Kind::integer) return compare_exact(a.integer, b.real);
    return -compare_exact(b.integer, a.real);
}

bool is_ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII texts are by far the most common; their full case folding is plain lower-casing, which
// spares a round trip through the Unicode library for each of a million cells.
std::string folded(const std::string& s) {
    if (!is_ascii(s)) return tess::fold_case(s);
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::vector<uint32_t> sorted_order(const std::vector<const tess::Row*>& rows, int column, bool descending) {
    const auto col = static_cast<size_t>(std::max(column, 0));
    std::vector<Key> keys(rows.size());
    std::vector<std::string> texts;
    for (size_t i = 0; i < rows.size(); ++i) {
        Key& k = keys[i];
        const tess::Row& row = *rows[i];
        if (col >= row.size()) {
            k.kind = Kind::text;
            k.text = static_cast<uint32_t>(texts.size());
            texts.emplace_back();
        } else if (const auto* n = std::get_if<int64_t>(&row[col])) {
            k.kind = Kind::integer;
            k.integer = *n;
        } else if (const auto* r = std::get_if<double>(&row[col])) {
            k.kind = std::isnan(*r) ? Kind::not_a_number : Kind::real;
            k.real = *r;
        } else {
            k.kind = Kind::text;
            k.text = static_cast<uint32_t>(texts.size());
            texts.push_back(folded(std::get<std::string>(row[col])));
        }
    }
    auto rank = [](Kind k) { return k == Kind::text ? 2 : k == Kind::not_a_number ? 1 : 0; };
    auto less = [&](const Key& a, const Key& b) {
        const int ra = rank(a.kind), rb = rank(b.kind);
        if (ra != rb) return ra < rb;
        if (ra == 0) return compare_numbers(a, b) < 0;
        if (ra == 2) return texts[a.text] < texts[b.text];
        return false;
    };
    std::vector<uint32_t> order(rows.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(keys[b], keys[a]); });
    else
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(keys[a], keys[b]); });
    return order;
}

void sort_rows(std::vector<const tess::Row*>& rows, int column, bool descending) {
    if (column < 0) return;
    const auto order = sorted_order(rows, column, descending);
    std::vector<const tess::Row*> sorted(rows.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}

}  // namespace app
