// The dispersion plot of a concordance: where its marks lie (computed without painting, checked
// against the engine's own distribution table), hits per 1,000 tokens, a click on a mark opening
// that line's extended context, the PNG it saves, and when the window offers it.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>
#include <cmath>

#include "app/dispersion_plot.h"
#include "app_harness.h"
#include "engine/analysis/analyze.h"
#include "engine/text/token_cache.h"

using harness::Harness;

namespace {

// One hit on the first token, one on the middle token and one on the last; a text without a hit;
// a text with one hit in its second half.
tess::Docs plot_corpus() {
    // The offsets matter to the tests below. In the first text "cat" starts at characters 0, 10
    // and 20 of 23, among 9 tokens. In the last it starts at 21 of 28, among 7 tokens. The text
    // without a hit sits between them, so a row index among the plotted texts differs from the
    // index in the corpus.
    return {tess::make_document("three.txt", "", "cat a b c cat d e f cat", "/memory/three.txt"),
            tess::make_document("none.txt", "", "no such animal here", "/memory/none.txt"),
            tess::make_document("one.txt", "", "the dog and then the cat sat", "/memory/one.txt")};
}

// Search, distribution and token count are given the same settings object in these tests, so their
// numbers can be compared with each other.
tess::AnalysisSettings search_for(const std::string& query) {
    tess::AnalysisSettings cfg;
    cfg.query = query;
    cfg.regex = false;
    return cfg;
}

// Each reference is made from the address of a row in the table, so the table has to outlive its
// use. A temporary passed to texts_of() lives until that full expression ends, which covers the
// call.
std::vector<tess::RowRef> all_rows(const tess::ResultTable& t) {
    std::vector<tess::RowRef> out;
    for (const auto& row : t.rows) out.push_back(&row);
    return out;
}

std::vector<app::PlotText> texts_of(const tess::ResultTable& t, const tess::Docs& docs,
                                    const tess::AnalysisSettings& cfg) {
    // The callback counts one document at a time. token_counts() takes a list, so the document is
    // wrapped in one and the single count is taken from the front.
    return app::plot_texts(t, all_rows(t), docs,
                           [&](const tess::DocPtr& d) { return tess::token_counts({d}, cfg).front(); });
}

QPointF centre(const QRectF& r) { return r.center(); }

}  // namespace

// Qt Test runs each private slot as a test of its own, apart from the slot ending in _data, which
// supplies the rows for the slot of the same name without that ending.
class PlotTest : public QObject {
    Q_OBJECT
private slots:
    // Runs the concordance and the distribution over the same texts and settings, then checks the
    // plot against both: the mark offsets against the concordance's contexts, the mark positions
    // against the tenths of the distribution.
    void marks_lie_where_the_distribution_counts_the_hits() {
        const tess::Docs docs = plot_corpus();
        const auto cfg = search_for("cat");
        const tess::ResultTable lines = tess::analyze("Search", docs, {}, cfg);
        const tess::ResultTable spread = tess::analyze("Distribution", docs, {}, cfg);
        const auto texts = texts_of(lines, docs, cfg);

        // Only texts with hits, in corpus order, each mark on its own line's hit.
        QCOMPARE(texts.size(), size_t{2});
        QCOMPARE(texts[0].name, QString("three.txt"));
        QCOMPARE(texts[1].name, QString("one.txt"));
        QCOMPARE(texts[0].marks.size(), size_t{3});
        for (const auto& text : texts)
            for (const auto& m : text.marks) {
                // A mark's line is an index into the contexts of the whole result table. at()
                // throws on an index out of range instead of reading past the end.
                const tess::ContextRef& at = lines.contexts.at(m.line);
                QCOMPARE(m.start, at.start);
                QCOMPARE(m.end, at.end);
            }

        // Positions are computed from the texts and a width alone, with no widget shown, and the
        // same relations have to hold at each width.
        for (int width : {700, 913, 2400}) {
            const auto rows = app::plot_rows(texts, width);
            QCOMPARE(rows.size(), texts.size());
            const QRectF strip = rows[0].strip;
            const auto& marks = rows[0].marks;
            // The first token's mark starts the strip, the last token's mark ends it, the middle
            // token's mark lies in the middle, and the marks go left to right.
            QCOMPARE(marks.front().left(), strip.left());
            QCOMPARE(marks.back().right(), strip.right());
            // The middle "cat" starts at character 10 of 23, about 43.5 % along the strip. Half a
            // pixel is allowed for rounding.
            QVERIFY(std::abs(marks[1].left() - (strip.left() + strip.width() * 10.0 / 23.0)) < 0.5);
            QVERIFY(marks[0].right() < marks[1].left() && marks[1].right() < marks[2].left());
            for (const auto& row : rows)
                for (const auto& mark : row.marks) QVERIFY(row.strip.contains(mark.center()));

            // Each mark's tenth of the strip is the tenth the distribution table counts its hit in.
            const size_t first_tenth = std::find(spread.headers.begin(), spread.headers.end(), "Per Million Tokens") -
                                       spread.headers.begin() + 1;
            for (size_t t = 0; t < texts.size(); ++t) {
                std::vector<int64_t> tenths(10, 0);
                for (const auto& mark : rows[t].marks) {
                    const double at = (mark.left() - rows[t].strip.left()) / rows[t].strip.width();
                    // The left edge decides the tenth. For the first text 0/23 gives 0, 10/23
                    // gives 4 and 20/23 gives 8; for the other, 21/28 gives 7. The cap at 9 keeps
                    // a mark at the very right edge inside the array.
                    ++tenths[std::min<size_t>(9, static_cast<size_t>(at * 10))];
                }
                // The distribution table also has a row for the text without hits, which the plot
                // leaves out. Plotted text 1 is therefore row 2 of the table.
                const tess::Row& counted = spread.rows[t == 0 ? 0 : 2];
                QCOMPARE(std::get<std::string>(counted[2]), texts[t].name.toStdString());
                for (size_t k = 0; k < 10; ++k) QCOMPARE(tenths[k], std::get<int64_t>(counted[first_tenth + k]));
            }
        }
    }

    // The expected rate is hits × 1000 / tokens, so 3 hits in 9 tokens make 333.333. The last row
    // fixes the result for zero tokens at 0, where a plain division would give infinity.
    void hits_per_thousand_tokens_data() {
        QTest::addColumn<int>("hits");
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<double>("rate");
        QTest::newRow("three hits in nine tokens") << 3 << qint64(9) << 3000.0 / 9.0;
        QTest::newRow("one hit in seven tokens") << 1 << qint64(7) << 1000.0 / 7.0;
        QTest::newRow("one hit in a million tokens") << 1 << qint64(1'000'000) << 0.001;
        QTest::newRow("hits in a text without tokens") << 2 << qint64(0) << 0.0;
    }
    void hits_per_thousand_tokens() {
        QFETCH(int, hits);
        QFETCH(qint64, tokens);
        QFETCH(double, rate);
        // The marks are default ones, since the rate is expected to depend on their number and on
        // the tokens, not on where they lie.
        app::PlotText text{"t", 100, tokens, std::vector<app::PlotMark>(static_cast<size_t>(hits))};
        QCOMPARE(app::hits_per_thousand(text), rate);
    }

    // Cell 3 of a distribution row is compared as the token count and cell 5 as the rate per
    // million, hence the factor 1000: 333.333 per 1,000 tokens stands against 333,333.333 per
    // million.
    void the_rate_agrees_with_the_distribution_table() {
        const tess::Docs docs = plot_corpus();
        const auto cfg = search_for("cat");
        const auto texts = texts_of(tess::analyze("Search", docs, {}, cfg), docs, cfg);
        const tess::ResultTable spread = tess::analyze("Distribution", docs, {}, cfg);
        QCOMPARE(texts[0].tokens, std::get<int64_t>(spread.rows[0][3]));
        QVERIFY(std::abs(app::hits_per_thousand(texts[0]) * 1000 - std::get<double>(spread.rows[0][5])) < 0.001);
        QVERIFY(std::abs(app::hits_per_thousand(texts[1]) * 1000 - std::get<double>(spread.rows[2][5])) < 0.001);
        const auto rows = app::plot_rows(texts, 900);
        QCOMPARE(rows[0].rate, QString::fromUtf8("3 hits \u00B7 333.333 per 1,000 tokens"));
        // One hit is counted in the singular.
        QCOMPARE(rows[1].rate, QString::fromUtf8("1 hit \u00B7 142.857 per 1,000 tokens"));
    }

    // Goes back from a point to a concordance line. The centre of each mark has to give the line
    // stored in that mark, and points outside the marks have to give nothing.
    void a_point_finds_the_mark_under_it() {
        const tess::Docs docs = plot_corpus();
        const auto cfg = search_for("cat");
        const auto texts = texts_of(tess::analyze("Search", docs, {}, cfg), docs, cfg);
        const auto rows = app::plot_rows(texts, 900);
        for (size_t t = 0; t < texts.size(); ++t)
            for (size_t k = 0; k < texts[t].marks.size(); ++k)
                QCOMPARE(app::line_at(texts, rows, centre(rows[t].marks[k])),
                         std::optional<int64_t>(texts[t].marks[k].line));
        // Between two marks of the strip, beside the strips and below the last there is nothing.
        const QRectF gap((rows[0].marks[0].right() + rows[0].marks[1].left()) / 2, rows[0].strip.top(), 1, 1);
        // This point lies on the strip's top edge, halfway between the right side of the first
        // mark and the left side of the second.
        QCOMPARE(app::line_at(texts, rows, gap.topLeft()), std::nullopt);
        QCOMPARE(app::line_at(texts, rows, QPointF(5, rows[0].strip.center().y())), std::nullopt);
        QCOMPARE(app::line_at(texts, rows, QPointF(rows[0].strip.center().x(), rows.back().strip.bottom() + 40)),
                 std::nullopt);
    }

    void a_click_on_a_mark_opens_its_lines_context_and_the_plot_saves_as_png() {
        Harness h;
        harness::load(h.w, plot_corpus());
        QVERIFY(!h.w.parts().results.plot_button()->isEnabled());
        h.run("Search", "cat");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QVERIFY(h.w.parts().results.plot_button()->isEnabled());

        const auto docs = plot_corpus();
        // Text and mark are indexes into the plot's rows; name and start are what the opened
        // context has to show.
        struct Click {
            size_t text, mark;
            QString name;
            int64_t start;
        };
        // "cat" at 0, 10 and 20 in three.txt; at 21 in one.txt.
        const std::vector<Click> clicks = {
            {0, 0, "three.txt", 0}, {0, 1, "three.txt", 10}, {0, 2, "three.txt", 20}, {1, 0, "one.txt", 21}};
        QTemporaryDir dir;
        for (const auto& c : clicks) {
            QString context_title, highlighted;
            int at = -1;
            QSize plot_size;
            QColor mark_pixel;
            QStringList buttons;
            h.save_as = dir.filePath("plot.png");
            // This callback serves two dialogs. Clicking a mark in the plot opens the context
            // dialog, for which the callback is entered again, and the window title tells the two
            // apart. The results land in the variables above, to be checked after plot() returns.
            h.inside = [&](QDialog& dialog) {
                if (dialog.windowTitle().endsWith("Extended Context")) {
                    dialog.show();
                    QApplication::processEvents();
                    auto* browser = dialog.findChild<QTextBrowser*>();
                    context_title = dialog.windowTitle();
                    // The cursor stands at the start of the hit. Extending a copy of it by three
                    // characters selects "cat" without moving the browser's own cursor.
                    at = browser->textCursor().position();
                    QTextCursor hit = browser->textCursor();
                    hit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 3);
                    highlighted = hit.selectedText();
                    return;
                }
                dialog.show();
                QApplication::processEvents();
                auto* plot = dialog.findChild<DispersionPlot*>();
                QVERIFY(plot);
                const auto rows = plot->rows();
                // The rows are read after the dialog is shown and its events are processed, so
                // they match the size the widget has when it is clicked.
                QTest::mouseClick(plot, Qt::LeftButton, {}, centre(rows[c.text].marks[c.mark]).toPoint());
                plot_size = plot->size();
                buttons = harness::button_texts(dialog);
                for (auto* b : dialog.findChildren<QPushButton*>())
                    if (b->text() == "Save PNG") b->click();
                const QRectF mark = rows[c.text].marks[c.mark];
                // The saved picture has the size of the plot widget, as checked below, so a
                // position in the widget is also the pixel position in the file.
                mark_pixel = QImage(h.save_as).pixelColor(mark.center().toPoint());
            };
            // With the list emptied, its front is the plot dialog of this round and its back is
            // the save dialog, which is asked for last.
            h.asked.clear();
            h.w.plot();
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            QCOMPARE(h.asked.front().title, QString::fromUtf8("Dispersion Plot \u00B7 2 texts"));
            QCOMPARE(context_title, c.name + QString::fromUtf8(" \u00B7 Extended Context"));
            QCOMPARE(at, int(c.start));  // the small texts are shown from their beginning
            QCOMPARE(highlighted, QString("cat"));
            QCOMPARE(h.asked.back().title, QString("Save Plot"));
            QCOMPARE(h.asked.back().label, QString("PNG (*.png)"));
            QCOMPARE(h.asked.back().offered, QStringList{"Plot.png"});
            QCOMPARE(harness::read_file(h.save_as).left(4), QByteArray("\x89PNG"));
            QCOMPARE(QImage(h.save_as).size(), plot_size);
            QCOMPARE(mark_pixel, QColor("#c45d48"));
            QCOMPARE(buttons, (QStringList{"Close", "Save PNG"}));
        }

        // The plot follows the shown lines: filtered to one text, it shows that text alone.
        h.w.parts().results.filter_box()->setText("one\\.txt");
        h.w.apply_filter();
        std::vector<QString> shown;
        h.inside = [&](QDialog& dialog) {
            for (const auto& text : dialog.findChild<DispersionPlot*>()->texts) shown.push_back(text.name);
        };
        h.asked.clear();
        h.w.plot();
        QCOMPARE(shown, std::vector<QString>{"one.txt"});
        QCOMPARE(h.asked.front().title, QString::fromUtf8("Dispersion Plot \u00B7 1 text"));

        // Only a concordance has a plot.
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(!h.w.parts().results.plot_button()->isEnabled());
        // The button follows the output on show: the word list disables it, Back brings the
        // concordance and the button with it, and dropping the output disables it again.
        h.w.back();
        QVERIFY(h.w.parts().results.plot_button()->isEnabled());
        h.w.parts().results.drop_output();
        QVERIFY(!h.w.parts().results.plot_button()->isEnabled());
        h.messages.clear();
        // The command is called directly here, past the disabled button, and has to answer with a
        // message instead of a plot.
        h.w.plot();
        QCOMPARE(h.texts(), QStringList{"Run an analysis first."});
    }
};

// The macro supplies main() with a QApplication, which the widgets need. The moc include after it
// is required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(PlotTest)
#include "app_plot_test.moc"
