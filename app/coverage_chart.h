#pragma once
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/records/result.h"

// The chart of a coverage table: one stacked bar per text, each level a segment as long as its
// share of the text's tokens, in the level's colour and hatch, with a legend and each segment's
// figures on hover. Plain records and free functions give the bars and where everything goes, so
// tests check the geometry without painting.
namespace app {

// Whether `headers` are those of a coverage table.
bool is_coverage_table(const std::vector<std::string>& headers);

struct CoverageSegment {
    size_t level = 0;  // in load order; the number of levels for "Not in the lists"
    double share = 0;  // "Tokens %"
    int64_t tokens = 0;
};

struct CoverageBar {
    QString label;                          // the file, or "All texts"
    std::vector<CoverageSegment> segments;  // in the rows' order
};

// The bars of the coverage rows `rows` (as shown): one per subcorpus and file, in the order the
// rows first name them, a segment per row; `levels` are the level names in load order, which
// give each row's level its place. Rows of a level of another name are left out.
std::vector<CoverageBar> coverage_bars(const std::vector<std::string>& headers, const std::vector<tess::RowRef>& rows,
                                       const QStringList& levels);

// Where the chart draws, in a widget `width` pixels wide: each legend entry's swatch and text
// baseline, and each segment's rectangle with its bar and segment.
struct LegendShape {
    size_t level = 0;
    QRect swatch;
    QPoint text_at;
    QString text;
};
struct SegmentShape {
    size_t bar = 0;
    size_t segment = 0;
    QRect rect;
};
struct CoverageLayout {
    std::vector<LegendShape> legend;
    std::vector<QPoint> labels_at;  // each bar's label baseline
    std::vector<QRect> bars;        // each bar's whole extent (100 %)
    std::vector<SegmentShape> segments;
    int height = 0;  // the height the chart needs
};
CoverageLayout coverage_layout(const std::vector<CoverageBar>& bars, const QStringList& levels, int width,
                               const QFontMetrics& metrics);

// The text shown on hover over segment `segment` of `bar`.
QString segment_tip(const CoverageBar& bar, const CoverageSegment& segment, const QStringList& levels);

class CoverageChart : public QWidget {
    Q_OBJECT
public:
    CoverageChart(std::vector<CoverageBar> bars, QStringList levels, QWidget* parent = nullptr);

    const std::vector<CoverageBar> bars;
    const QStringList levels;
    CoverageLayout layout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace app
