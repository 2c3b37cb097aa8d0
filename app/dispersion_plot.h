#pragma once
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/records/result.h"
#include "engine/text/document.h"

namespace app {

// One concordance line as the plot marks it: its number and its hit's span in code points.
struct PlotMark {
    int64_t line = 0;
    int64_t start = 0;
    int64_t end = 0;
};

// One text with at least one shown line: its length in code points, its tokens and its marks.
struct PlotText {
    QString name;
    int64_t length = 0;
    int64_t tokens = 0;
    std::vector<PlotMark> marks;  // by position in the text
};

// The texts of the shown concordance `rows`, in the order of `docs` (the documents the lines'
// positions refer to), each with the lines it holds; texts without a shown line are left out.
// `tokens_of` counts a text's tokens as the analysis did.
std::vector<PlotText> plot_texts(const tess::ResultTable& output, const std::vector<tess::RowRef>& rows,
                                 const tess::Docs& docs, const std::function<int64_t(const tess::DocPtr&)>& tokens_of);

// Hits per 1,000 tokens; 0 for a text without tokens.
double hits_per_thousand(const PlotText& text);

// The place of a code-point position along a text of `length` code points, from 0 to 1: a hit
// covers [start, end) of the strip, so the same tenth holds it here as in the distribution table.
double relative_position(int64_t position, int64_t length);

// Where everything of the plot goes in a widget `width` pixels wide.
struct PlotRow {
    QRectF strip;               // the whole text
    std::vector<QRectF> marks;  // one per mark of the text, in its order
    QString label;              // the text's name, cut
    QString rate;               // hits and hits per 1,000 tokens
    double label_baseline = 0;
};
std::vector<PlotRow> plot_rows(const std::vector<PlotText>& texts, int width);
QSize plot_minimum_size(size_t texts);

// The line of the mark under `point`, or none; a mark a few pixels wide is still easy to hit.
std::optional<int64_t> line_at(const std::vector<PlotText>& texts, const std::vector<PlotRow>& rows, QPointF point);

}  // namespace app

// The "Plot" view of a concordance: for each text with hits a strip of the text's length with a
// mark at each hit, and its hits per 1,000 tokens. A click on a mark tells `open_line` its line.
class DispersionPlot : public QWidget {
    Q_OBJECT
public:
    explicit DispersionPlot(std::vector<app::PlotText> texts, QWidget* parent = nullptr);

    const std::vector<app::PlotText> texts;
    std::function<void(int64_t line)> open_line;

    std::vector<app::PlotRow> rows() const { return app::plot_rows(texts, width()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
