#include "engine/records/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <variant>

namespace tess {

namespace {

constexpr double EXPONENT_BELOW = 1e-4;
constexpr double EXPONENT_FROM = 1e16;
// A double has at most 1074 fractional binary digits, hence as many decimal ones: rounding at
// more places than that changes nothing.
constexpr int MAX_PLACES = 1100;
constexpr int MAX_INTEGER_DIGITS = 310;

}  // namespace

std::string format_real(double value) {
    std::string out;
    append_real(out, value);
    return out;
}

void append_real(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    const double magnitude = std::fabs(value);
    const bool exponent = magnitude != 0 && (magnitude < EXPONENT_BELOW || magnitude >= EXPONENT_FROM);
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value,
                                   exponent ? std::chars_format::scientific : std::chars_format::fixed);
    const std::string_view digits(buf, static_cast<size_t>(end - buf));
    out += digits;
    if (!exponent && digits.find('.') == std::string_view::npos) out += ".0";
}

double round_half_even(double value, int places) {
    if (!std::isfinite(value) || places >= MAX_PLACES) return value;
    if (places < 0) places = 0;
    // Fixed notation with a precision rounds the exact binary value, ties to even, in the "C"
    // locale whatever the process's locale is; reading it back gives the nearest double.
    std::string buf(static_cast<size_t>(MAX_INTEGER_DIGITS + places + 8), '\0');
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, places);
    if (ec != std::errc()) return value;
    double rounded = value;
    std::from_chars(buf.data(), end, rounded);
    return rounded;
}

double round_significant(double value, int digits) {
    if (!std::isfinite(value) || value == 0) return value;
    if (digits < 1) digits = 1;
    if (digits > 17) return value;  // 17 significant digits identify every double
    // Scientific notation with digits - 1 fractional digits rounds the exact binary value at that
    // many significant digits, as fixed notation does at a number of places.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    if (ec != std::errc()) return value;
    double rounded = value;
    std::from_chars(buf, end, rounded);
    return rounded;
}

std::string with_thousands(int64_t value) {
    // The magnitude as unsigned, so the most negative value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string cell_text(const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) return *text;
    if (const auto* integer = std::get_if<int64_t>(&cell)) return std::to_string(*integer);
    return format_real(std::get<double>(cell));
}

void append_cell_text(std::string& out, const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
        out += *text;
    } else if (const auto* integer = std::get_if<int64_t>(&cell)) {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *integer);
        out.append(buf, end);
    } else {
        append_real(out, std::get<double>(cell));
    }
}

void append_row_text(std::string& out, const Row& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out += '\t';
        append_cell_text(out, row[i]);
    }
}

}  // namespace tess
