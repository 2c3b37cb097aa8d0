/*
 * Turns label and value cells into a horizontal bar chart in two stages: a layout step works out
 * the geometry, colour and texts of the bars, and the paint step draws what it returns. Layout
 * runs again at every paint with the widget's current width, so a resize needs no stored geometry.
 * Integers and reals are measured by magnitude; another kind of cell gets a bar of length zero but
 * still shows its text. The widget's labels, values and caption are const, so a chart's content is
 * fixed once it is built.
 */
#include "app/bars.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/records/format.h"

namespace {

constexpr int LABEL_CHARACTERS = 30;
// The same 25 as the default `top` of bar_shapes in the header; the two are written separately and
// have to change together.
constexpr int TOP = 25;
// Bars start at BAR_X (220), so the longest one leaves 120 pixels to its right: the 10-pixel gap
// and 110 for the value's text.
constexpr int SPARE_WIDTH = 340;  // label column, gaps and room for the value text

// Integers become doubles before the sign is dropped, so the lowest int64_t does not overflow.
// Very large integers lose their last digits, which no pixel length can show.
double magnitude(const tess::Cell& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return std::fabs(static_cast<double>(*i));
    if (const auto* r = std::get_if<double>(&value)) return std::fabs(*r);
    return 0;
}

bool negative(const tess::Cell& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i < 0;
    if (const auto* r = std::get_if<double>(&value)) return *r < 0;
    return false;
}

// "-1234567" -> "-1,234,567"; the sign, if any, stays in front.
std::string grouped(std::string_view digits) {
    std::string out;
    if (!digits.empty() && digits.front() == '-') {
        out += '-';
        digits.remove_prefix(1);
    }
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 that is before the 2 (six left) and the 5 (three left). The test on i
        // keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

QString bar_label(const tess::Cell& label) {
    const QString text = QString::fromStdString(tess::cell_text(label));
    // `end` counts UTF-16 units while `taken` counts characters: a surrogate pair moves `end` by
    // two, a lone surrogate by one.
    qsizetype end = 0;
    for (int taken = 0; taken < LABEL_CHARACTERS && end < text.size(); ++taken)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

QString bar_value_text(const tess::Cell& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return QString::fromStdString(tess::with_thousands(*i));
    const auto* r = std::get_if<double>(&value);
    if (!r) return QString::fromStdString(tess::cell_text(value));
    // Infinity and NaN have no decimal point to split at, so they leave before the steps below,
    // which rely on one.
    if (!std::isfinite(*r)) return QString::fromStdString(tess::format_real(*r));
    // With the sign, the point and three decimals that makes 314 characters at most, so to_chars
    // always has room and `ec` needs no check.
    char buf[400];  // a double has at most 309 integer digits
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *r, std::chars_format::fixed, 3);
    std::string_view fixed(buf, static_cast<size_t>(end - buf));
    const size_t point = fixed.find('.');
    // 1234.5 is written as 1234.500; the fraction 500 is trimmed to 5, giving 1,234.5. For 12 the
    // fraction 000 is trimmed away whole, and the point is left out with it.
    std::string_view fraction = fixed.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    std::string out = grouped(fixed.substr(0, point));
    if (!fraction.empty()) out.append(".").append(fraction);
    return QString::fromStdString(out);
}

std::vector<BarShape> bar_shapes(const std::vector<tess::Cell>& labels, const std::vector<tess::Cell>& values,
                                 int width, int top) {
    // Starting at 1 also rules out a division by zero when all values are zero. Infinite values
    // are kept out of the scale, since dividing by one would shrink every finite bar to nothing.
    double scale = 1;
    for (const auto& v : values)
        if (std::isfinite(magnitude(v))) scale = std::max(scale, magnitude(v));
    const int room = std::max(0, width - SPARE_WIDTH);
    std::vector<BarShape> out;
    out.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const int y = top + BAR_ROW_PITCH * static_cast<int>(i);
        // At a width of 700 the room is 360 pixels; if the largest magnitude is 50, a value of 25
        // gets 180 of them.
        const double m = magnitude(values[i]);
        // An infinite value fills the room; one that is no number gets no bar.
        const int length = std::isnan(m) ? 0 : std::isinf(m) ? room : static_cast<int>(m / scale * room);
        BarShape s;
        s.label = i < labels.size() ? bar_label(labels[i]) : QString();
        s.label_at = QPoint(10, y + BAR_BASELINE);
        s.bar = QRect(BAR_X, y, length, BAR_HEIGHT);
        s.colour = QColor(negative(values[i]) ? "#c45d48" : "#d8792d");
        s.value = bar_value_text(values[i]);
        s.value_at = QPoint(BAR_X + 10 + length, y + BAR_BASELINE);
        out.push_back(std::move(s));
    }
    return out;
}

Bars::Bars(std::vector<tess::Cell> labels_, std::vector<tess::Cell> values_, QWidget* parent)
    : QWidget(parent), labels(std::move(labels_)), values(std::move(values_)) {
    // Allows 36 pixels a bar, more than BAR_ROW_PITCH, so the last row fits: ten bars ask for 410
    // pixels and end by 365.
    setMinimumSize(700, std::max(300, 36 * static_cast<int>(values.size()) + 50));
}

Bars::Bars(std::vector<tess::Cell> labels_, std::vector<tess::Cell> values_, BarCaption caption_, QWidget* parent)
    : QWidget(parent), labels(std::move(labels_)), values(std::move(values_)), caption(std::move(caption_)) {
    // The caption's height is added outside the maximum because it pushes the bars down in a short
    // chart too.
    setMinimumSize(700, std::max(300, 36 * static_cast<int>(values.size()) + 50) + CAPTION_HEIGHT);
}

int Bars::top() const { return TOP + (caption ? CAPTION_HEIGHT : 0); }

void Bars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The application's font, not the one the style sheet gives widgets.
    painter.setFont(QApplication::font());
    painter.setPen(QColor("#49362b"));
    if (caption) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.3);
        painter.setFont(bold);
        painter.drawText(QPoint(10, 22), caption->title);
        // The axis names stay bold but go back to the normal size; only the title is enlarged.
        bold.setPointSizeF(QApplication::font().pointSizeF());
        painter.setFont(bold);
        painter.drawText(QPoint(10, CAPTION_HEIGHT + 12), caption->labels);
        painter.drawText(QPoint(BAR_X, CAPTION_HEIGHT + 12), caption->values);
        painter.setFont(QApplication::font());
    }
    for (const BarShape& s : bar_shapes(labels, values, width(), top())) {
        painter.setPen(QColor("#49362b"));
        painter.drawText(s.label_at, s.label);
        painter.fillRect(s.bar, s.colour);
        painter.drawText(s.value_at, s.value);
    }
}
