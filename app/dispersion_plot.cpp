/*
 * Turns concordance lines into a plot with one strip for each text, and finds the line behind a
 * click. plot_texts groups the lines by document, plot_rows works out where strips, marks and
 * captions go for a given width, and line_at searches that same geometry. Texts and rows, and the
 * marks within them, run in parallel: an index in one is the index in the other. The widget keeps
 * no geometry but computes it from its current width for each paint and each click, so both agree
 * after a resize.
 */
#include "app/dispersion_plot.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <map>

#include "app/bars.h"
#include "engine/records/format.h"

namespace app {

namespace {

// Plot measures are in pixels.
constexpr int TOP = 25;
constexpr int ROW_PITCH = 34;
constexpr double STRIP_X = 220;
constexpr double STRIP_HEIGHT = 20;
constexpr int RATE_WIDTH = 230;    // room after the strip for the hits and the rate
constexpr double MARK_WIDTH = 2;   // the least a mark is drawn, however short its hit
constexpr double CLICK_SLACK = 3;  // pixels beside a mark that still count as a click on it
constexpr int BASELINE = 15;

}  // namespace

// A row without a rank, without a context or with a document number outside docs is passed over.
// tokens_of runs once for each text that has marks, not once for each line.
std::vector<PlotText> plot_texts(const tess::ResultTable& output, const std::vector<tess::RowRef>& rows,
                                 const tess::Docs& docs, const std::function<int64_t(const tess::DocPtr&)>& tokens_of) {
    // The ordered map brings the texts out by document number, which is their order in docs.
    std::map<int64_t, std::vector<PlotMark>> by_doc;
    for (const tess::RowRef& row : rows) {
        const std::optional<int64_t> number = row.rank();
        if (!number) continue;
        const int64_t line = *number;
        const std::optional<tess::ContextRef> found = tess::context_of(output, line);
        if (!found) continue;
        const tess::ContextRef& at = *found;
        if (at.doc < 0 || at.doc >= static_cast<int64_t>(docs.size())) continue;
        by_doc[at.doc].push_back({line, at.start, at.end});
    }
    std::vector<PlotText> texts;
    texts.reserve(by_doc.size());
    for (auto& [doc, marks] : by_doc) {
        const tess::DocPtr& d = docs[static_cast<size_t>(doc)];
        // Hits with the same start are ordered by line number, so the order of marks does not
        // depend on how the table is sorted.
        std::sort(marks.begin(), marks.end(), [](const PlotMark& a, const PlotMark& b) {
            return a.start != b.start ? a.start < b.start : a.line < b.line;
        });
        texts.push_back({QString::fromStdString(d->name), d->length(), tokens_of(d), std::move(marks)});
    }
    return texts;
}

// 5 marks in 2,000 tokens give 5 * 1000 / 2000 = 2.5.
double hits_per_thousand(const PlotText& text) {
    if (text.tokens <= 0) return 0;
    return static_cast<double>(text.marks.size()) * 1000.0 / static_cast<double>(text.tokens);
}

// Position 300 of 1,200 gives 0.25. An empty text counts as length 1 to avoid a division by zero,
// and positions outside the text are held at its ends.
double relative_position(int64_t position, int64_t length) {
    const double at = static_cast<double>(position) / static_cast<double>(std::max<int64_t>(1, length));
    return std::clamp(at, 0.0, 1.0);
}

std::vector<PlotRow> plot_rows(const std::vector<PlotText>& texts, int width) {
    // A width of 1,000 leaves 1000 - 220 - 230 = 550 for the strip; a narrow widget still gets 50,
    // even if the rate then runs past its edge.
    const double strip_width = std::max(50.0, static_cast<double>(width) - STRIP_X - RATE_WIDTH);
    std::vector<PlotRow> rows;
    rows.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const PlotText& text = texts[i];
        const double y = TOP + static_cast<double>(ROW_PITCH * static_cast<int>(i));
        PlotRow row;
        row.strip = QRectF(STRIP_X, y, strip_width, STRIP_HEIGHT);
        row.label_baseline = y + BASELINE;
        row.label = bar_label(tess::Cell{text.name.toStdString()});
        const auto hits = static_cast<int64_t>(text.marks.size());
        row.rate =
            QString::fromUtf8(hits == 1 ? "%1 hit \u00B7 %2 per 1,000 tokens" : "%1 hits \u00B7 %2 per 1,000 tokens")
                .arg(QString::fromStdString(tess::with_thousands(hits)),
                     bar_value_text(tess::Cell{hits_per_thousand(text)}));
        row.marks.reserve(text.marks.size());
        for (const PlotMark& m : text.marks) {
            const double left = STRIP_X + relative_position(m.start, text.length) * strip_width;
            const double right = STRIP_X + relative_position(m.end, text.length) * strip_width;
            // A short hit is drawn wider around its start, but never past the strip's ends.
            double x = left;
            double w = std::max(MARK_WIDTH, right - left);
            // With a strip from 220 to 770, a hit starting at 769.5 is widened to 2 and moved back
            // to 768.
            x = std::min(x, STRIP_X + strip_width - w);
            row.marks.push_back(QRectF(x, y, w, STRIP_HEIGHT));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QSize plot_minimum_size(size_t texts) {
    // The cap on the count keeps the product within int: a million rows of 34 make 34,000,000. Ten
    // texts need 390 pixels, while three would need 152 and get the minimum of 200.
    return QSize(700, std::max(200, ROW_PITCH * static_cast<int>(std::min<size_t>(texts, 1'000'000)) + 50));
}

// The nearest mark wins, and among equally near ones the first, as when marks overlap. A mark
// exactly CLICK_SLACK away still counts, because equality is accepted until a first mark is found.
// Vertically there is no slack: the point must lie on the strip itself.
std::optional<int64_t> line_at(const std::vector<PlotText>& texts, const std::vector<PlotRow>& rows, QPointF point) {
    std::optional<int64_t> best;
    double nearest = CLICK_SLACK;
    for (size_t i = 0; i < rows.size() && i < texts.size(); ++i) {
        const QRectF& strip = rows[i].strip;
        if (point.y() < strip.top() || point.y() > strip.bottom()) continue;
        for (size_t k = 0; k < rows[i].marks.size(); ++k) {
            const QRectF& mark = rows[i].marks[k];
            const double off = point.x() < mark.left()    ? mark.left() - point.x()
                               : point.x() > mark.right() ? point.x() - mark.right()
                                                          : 0.0;
            if (off <= nearest && (!best || off < nearest)) {
                nearest = off;
                best = texts[i].marks[k].line;
            }
        }
    }
    return best;
}

}  // namespace app

using app::ROW_PITCH;

DispersionPlot::DispersionPlot(std::vector<app::PlotText> texts_, QWidget* parent)
    : QWidget(parent), texts(std::move(texts_)) {
    setMinimumSize(app::plot_minimum_size(texts.size()));
}

void DispersionPlot::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A scroll area asks for the strips in view only; a corpus of many texts is not drawn whole.
    const QRectF asked = QRectF(event->rect()).adjusted(0, -ROW_PITCH, 0, ROW_PITCH);
    const QColor ink("#49362b");
    const QColor strip_fill("#f3e6d8");
    const QColor mark_fill("#c45d48");
    for (const app::PlotRow& row : rows()) {
        if (row.strip.bottom() < asked.top() || row.strip.top() > asked.bottom()) continue;
        painter.setPen(ink);
        painter.drawText(QPointF(10, row.label_baseline), row.label);
        painter.fillRect(row.strip, strip_fill);
        painter.drawRect(row.strip);
        // Marks are filled after the strip and its frame, which would otherwise cover them.
        for (const QRectF& mark : row.marks) painter.fillRect(mark, mark_fill);
        painter.drawText(QPointF(row.strip.right() + 10, row.label_baseline), row.rate);
    }
}

void DispersionPlot::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and clicks while no open_line is set, get QWidget's default handling. A left
    // click that meets no mark does nothing.
    if (event->button() != Qt::LeftButton || !open_line) return QWidget::mousePressEvent(event);
    if (const auto line = app::line_at(texts, rows(), event->position())) open_line(*line);
}
