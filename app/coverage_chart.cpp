/*
 * Turns the rows of a coverage table into stacked bars in three steps: coverage_bars groups the
 * rows, coverage_layout gives each bar and segment its place, and CoverageChart paints the result.
 * Painting and hover both ask layout() afresh, so the segment found under the pointer is the one
 * drawn there. One index convention joins the steps: 0 to levels.size() - 1 is a listed level, and
 * levels.size() itself is "Not in the lists". The same `levels` must therefore reach every step,
 * or names and colours would shift.
 */
#include "app/coverage_chart.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/bars.h"
#include "app/level_styles.h"
#include "engine/records/format.h"

namespace app {
namespace {

constexpr int MARGIN = 10;
constexpr int VALUE_ROOM = 170;  // after the bar: the share the lists cover
constexpr int SWATCH = 14;
constexpr int MINIMUM_WIDTH = 700;
const QColor TEXT_COLOUR("#49362b");
const QColor FRAME_COLOUR("#d9cfc6");

int column_of(const std::vector<std::string>& headers, const char* header) {
    const auto it = std::find(headers.begin(), headers.end(), header);
    return it == headers.end() ? -1 : static_cast<int>(it - headers.begin());
}

QString level_name(size_t level, const QStringList& levels) {
    return level < static_cast<size_t>(levels.size()) ? levels[static_cast<qsizetype>(level)]
                                                      : QStringLiteral("Not in the lists");
}

QString share_text(double share) { return QString::fromStdString(tess::format_real(share)) + " %"; }

// The share of a bar that the lists cover: every segment but "Not in the lists".
double listed_share(const CoverageBar& bar, const QStringList& levels) {
    double listed = 0;
    for (const auto& s : bar.segments)
        if (s.level < static_cast<size_t>(levels.size())) listed += s.share;
    // Summing doubles can leave a binary tail (0.1 + 0.2 gives 0.30000000000000004), so the total
    // is rounded before it is shown.
    return tess::round_half_even(listed, 4);
}

void fill_styled(QPainter& p, const QRect& rect, const LevelStyle& style) {
    p.fillRect(rect, style.fill);
    if (style.hatch != Qt::NoBrush) p.fillRect(rect, QBrush(style.ink, style.hatch));
}

}  // namespace

// "Tokens" and "Subcorpus" are not required, since coverage_bars copes without them; "Cumulative
// %" is, though no bar is built from it.
bool is_coverage_table(const std::vector<std::string>& headers) {
    return column_of(headers, "Cumulative %") >= 0 && column_of(headers, "Tokens %") >= 0 &&
           column_of(headers, "Level") >= 0 && column_of(headers, "File") >= 0;
}

std::vector<CoverageBar> coverage_bars(const std::vector<std::string>& headers, const std::vector<tess::RowRef>& rows,
                                       const QStringList& levels) {
    const int group = column_of(headers, "Subcorpus"), file = column_of(headers, "File");
    const int level = column_of(headers, "Level"), tokens = column_of(headers, "Tokens");
    const int share = column_of(headers, "Tokens %");
    std::vector<CoverageBar> bars;
    if (file < 0 || level < 0 || share < 0) return bars;
    // Keyed by subcorpus and file, so a file name found in two subcorpora gives two bars. Without
    // a "Subcorpus" column the first part is empty and the file alone decides.
    std::map<std::pair<std::string, std::string>, size_t> bar_of;
    tess::Row scratch;
    for (const tess::RowRef& ref : rows) {
        const tess::Row& row = ref.cells(scratch);
        const auto text = [&](int c) { return c >= 0 && c < int(row.size()) ? tess::cell_text(row[size_t(c)]) : ""; };
        const QString name = QString::fromStdString(text(level));
        // indexOf gives -1 for an unknown name, which as size_t is the largest value and so fails
        // the check below. With three levels, 0 to 2 are listed, 3 is "Not in the lists", and
        // anything above is dropped.
        size_t index =
            name == "Not in the lists" ? static_cast<size_t>(levels.size()) : static_cast<size_t>(levels.indexOf(name));
        if (index > static_cast<size_t>(levels.size())) continue;  // a level the lists do not name
        const auto* percent = std::get_if<double>(&row[static_cast<size_t>(share)]);
        const auto* count = tokens >= 0 ? std::get_if<int64_t>(&row[static_cast<size_t>(tokens)]) : nullptr;
        if (!percent) continue;
        const auto key = std::make_pair(text(group), text(file));
        // bars.size() is the index a new bar would get; a key already present keeps its old one.
        // Rows for A, B, A thus give bar 0 for A and 1 for B, and the third row adds to bar 0. A
        // file whose rows were all skipped above gets no bar.
        const auto [at, added] = bar_of.try_emplace(key, bars.size());
        if (added) bars.push_back({QString::fromStdString(key.second), {}});
        bars[at->second].segments.push_back({index, *percent, count ? *count : 0});
    }
    return bars;
}

CoverageLayout coverage_layout(const std::vector<CoverageBar>& bars, const QStringList& levels, int width,
                               const QFontMetrics& metrics) {
    CoverageLayout out;
    width = std::max(width, MINIMUM_WIDTH);
    const int line = std::max(SWATCH + 6, metrics.height() + 4);
    int x = MARGIN, y = MARGIN;
    for (size_t i = 0; i <= static_cast<size_t>(levels.size()); ++i) {
        const QString text = level_name(i, levels);
        const int room = SWATCH + 6 + metrics.horizontalAdvance(text) + 18;
        // An entry that would cross the right margin starts a new line, unless it is already the
        // first on its line: one wider than the chart would otherwise leave an empty line above
        // it.
        if (x > MARGIN && x + room > width - MARGIN) {
            x = MARGIN;
            y += line;
        }
        const QRect swatch(x, y + (line - SWATCH) / 2, SWATCH, SWATCH);
        // The baseline centres the text in its line: with a line of 20, ascent 12 and descent 4 it
        // lies 14 below y, leaving 2 pixels above and below.
        out.legend.push_back(
            {i, swatch, QPoint(x + SWATCH + 6, y + (line + metrics.ascent() - metrics.descent()) / 2), text});
        x += room;
    }
    const int top = y + line + 16;
    const int length = width - BAR_X - VALUE_ROOM;
    for (size_t b = 0; b < bars.size(); ++b) {
        const int bar_y = top + BAR_ROW_PITCH * static_cast<int>(b);
        out.labels_at.emplace_back(MARGIN, bar_y + BAR_BASELINE);
        out.bars.emplace_back(BAR_X, bar_y, length, BAR_HEIGHT);
        double before = 0;
        for (size_t s = 0; s < bars[b].segments.size(); ++s) {
            // Negative shares count as 0 and the running total stops at 100, so no segment leaves
            // its bar: shares of 70 and 40 draw as 70 and 30.
            const double after = std::min(100.0, before + std::max(0.0, bars[b].segments[s].share));
            // Both edges are rounded from running totals, not the width from the share, so each
            // segment starts exactly where the last one ended. In a bar of 500 pixels, two shares
            // of 12.5 end at 63 and 125, giving widths of 63 and 62 without a gap.
            const int x0 = BAR_X + static_cast<int>(std::lround(before / 100.0 * length));
            const int x1 = BAR_X + static_cast<int>(std::lround(after / 100.0 * length));
            out.segments.push_back({b, s, QRect(x0, bar_y, x1 - x0, BAR_HEIGHT)});
            before = after;
        }
    }
    out.height = top + BAR_ROW_PITCH * static_cast<int>(bars.size()) + 20;
    return out;
}

QString segment_tip(const CoverageBar& bar, const CoverageSegment& segment, const QStringList& levels) {
    return bar.label + "\n" + level_name(segment.level, levels) + ": " + share_text(segment.share) +
           " of the tokens (" + QString::fromStdString(tess::with_thousands(segment.tokens)) + ")";
}

CoverageChart::CoverageChart(std::vector<CoverageBar> bars_, QStringList levels_, QWidget* parent)
    : QWidget(parent), bars(std::move(bars_)), levels(std::move(levels_)) {
    // The narrowest width wraps the legend most, so the height measured there also suffices when
    // the widget is wider.
    setMinimumSize(MINIMUM_WIDTH, coverage_layout(bars, levels, MINIMUM_WIDTH, fontMetrics()).height);
    setMouseTracking(true);
}

// Hides QWidget::layout(), which returns the widget's QLayout.
CoverageLayout CoverageChart::layout() const { return coverage_layout(bars, levels, width(), fontMetrics()); }

void CoverageChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const CoverageLayout shapes = layout();
    const size_t count = static_cast<size_t>(levels.size());
    p.setPen(TEXT_COLOUR);
    for (const LegendShape& entry : shapes.legend) {
        fill_styled(p, entry.swatch, level_style(entry.level, count));
        // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom; the
        // adjustment keeps it inside the swatch.
        p.drawRect(entry.swatch.adjusted(0, 0, -1, -1));
        p.drawText(entry.text_at, entry.text);
    }
    for (size_t b = 0; b < bars.size(); ++b) {
        p.setPen(TEXT_COLOUR);
        p.drawText(shapes.labels_at[b], bar_label(tess::Cell{bars[b].label.toStdString()}));
        p.setPen(FRAME_COLOUR);
        p.drawRect(shapes.bars[b].adjusted(0, 0, -1, -1));
        const QRect& whole = shapes.bars[b];
        p.setPen(TEXT_COLOUR);
        p.drawText(QPoint(whole.right() + 10, whole.top() + BAR_BASELINE),
                   share_text(listed_share(bars[b], levels)) + " in the lists");
    }
    // Drawn after the frames, so a frame stays visible only where no segment covers it.
    for (const SegmentShape& s : shapes.segments) {
        if (s.rect.width() <= 0) continue;
        fill_styled(p, s.rect, level_style(bars[s.bar].segments[s.segment].level, count));
        p.setPen(Qt::white);  // a thin gap between neighbouring segments
        p.drawLine(s.rect.topRight(), s.rect.bottomRight());
    }
}

bool CoverageChart::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    const auto* help = static_cast<QHelpEvent*>(e);
    // The temporary layout lives until the loop ends because the range is directly its member;
    // reached through a function returning a reference, it could be gone before the first step.
    for (const SegmentShape& s : layout().segments)
        if (s.rect.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), segment_tip(bars[s.bar], bars[s.bar].segments[s.segment], levels),
                               this);
            return true;
        }
    QToolTip::hideText();
    // Ignored though handled, so that Qt can offer the tooltip event to the parent widget.
    e->ignore();
    return true;
}

}  // namespace app
