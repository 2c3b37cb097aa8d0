#pragma once
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/records/result.h"

// One bar as it is painted: the label and where its baseline starts, the bar and its colour, and
// the value's text with its baseline start.
struct BarShape {
    QString label;
    QPoint label_at;
    QRect bar;
    QColor colour;
    QString value;
    QPoint value_at;
};

// What a chart says of itself, so that its picture is read without the window around it: the
// title, and what the labels and the values are (the headers of their columns).
struct BarCaption {
    QString title;
    QString labels;
    QString values;
};

// The rows every bar chart of the window is drawn in (Chart's bars, the coverage bars), so that
// charts shown one after another line up: the label at the left, the bar from BAR_X, one row every
// BAR_ROW_PITCH pixels, the label's and the value's baseline BAR_BASELINE below the row's top.
inline constexpr int BAR_X = 220;
inline constexpr int BAR_ROW_PITCH = 34;
inline constexpr int BAR_HEIGHT = 23;
inline constexpr int BAR_BASELINE = 17;

// The room a caption takes above the bars: the title and, under it, the two axis names.
inline constexpr int CAPTION_HEIGHT = 52;

// Where everything of the chart goes in a widget `width` pixels wide, the first bar `top` pixels
// down (25 without a caption). Bars are scaled against the largest magnitude, but never against
// less than 1, so small values stay small.
std::vector<BarShape> bar_shapes(const std::vector<tess::Cell>& labels, const std::vector<tess::Cell>& values,
                                 int width, int top = 25);

// A label cut to its first 30 characters (code points, so no character is split).
QString bar_label(const tess::Cell& label);

// The value with three decimals and comma thousands separators, then without trailing zeros and
// without a bare decimal point: 1,234.5 and 12 and 0.25.
QString bar_value_text(const tess::Cell& value);

// The chart of the "Chart" command: one horizontal bar per value, top to bottom, with its label
// on the left and its value after the bar; with a caption, its title and the names of its two
// axes above them, which a saved picture then carries too.
class Bars : public QWidget {
    Q_OBJECT
public:
    // `values` hold integers or reals; `labels` any cells, one per value.
    Bars(std::vector<tess::Cell> labels, std::vector<tess::Cell> values, QWidget* parent = nullptr);
    Bars(std::vector<tess::Cell> labels, std::vector<tess::Cell> values, BarCaption caption, QWidget* parent = nullptr);

    const std::vector<tess::Cell> labels;
    const std::vector<tess::Cell> values;
    const std::optional<BarCaption> caption;
    // How far down the first bar starts.
    int top() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
