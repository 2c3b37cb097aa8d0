#include "app/resample.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

#include "engine/records/format.h"

namespace app {

namespace {

// The number the text holds, read the same way whatever the process's locale is; none when the
// text is no number. A magnitude beyond what a double holds reads as infinity, one too small as 0.
std::optional<double> read_number(const QString& text) {
    std::string s = text.trimmed().toStdString();
    // from_chars takes a minus sign but not a plus sign.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        const bool tiny = s.find("e-") != std::string::npos || s.find("E-") != std::string::npos;
        const bool below_zero = s[0] == '-';
        if (tiny) return below_zero ? -0.0 : 0.0;
        return below_zero ? -HUGE_VAL : HUGE_VAL;
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

SampleSize sample_size(const QString& text, int64_t total) {
    const std::optional<double> value = read_number(text);
    if (!value)
        return {0, QString("\"%1\" is not a number; enter a row count such as 50 or a fraction such as 0.2.")
                       .arg(text.trimmed())};
    const double v = *value;
    if (!std::isfinite(v) || v <= 0) return {0, "Enter a positive row count or fraction."};
    int64_t count = 0;
    if (v < 1) {
        count = std::max<int64_t>(1, static_cast<int64_t>(std::floor(static_cast<double>(total) * v + 0.5)));
    } else {
        if (v != std::floor(v)) return {0, "A row count must be an integer; fractions must be below 1."};
        if (v > static_cast<double>(total))
            count = total + 1;  // beyond every table; never converted
        else
            count = static_cast<int64_t>(v);
    }
    if (count > total)
        return {0, QString::fromStdString("Only " + tess::with_thousands(total) + " rows are available.")};
    return {count, {}};
}

std::vector<tess::RowRef> draw_rows(std::vector<tess::RowRef> rows, int64_t count, std::mt19937_64& random) {
    const auto n = rows.size();
    const auto k = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(n)));
    // The first k steps of a Fisher-Yates shuffle: position i receives the i-th draw.
    for (size_t i = 0; i < k; ++i) {
        std::uniform_int_distribution<size_t> pick(i, n - 1);
        std::swap(rows[i], rows[pick(random)]);
    }
    rows.resize(k);
    return rows;
}

}  // namespace app
