// The window's extra statistics: the two settings in the panel of the tools that use them, the
// columns they add through the list thread and the worker, rows left out below the minimum, and a
// row's details that work its figures out with the row's own numbers.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTextBrowser>
#include <QtTest>

#include "app/chart_data.h"
#include "app_harness.h"

using harness::Harness;

namespace {

QString browser_text(QDialog& dialog) {
    auto* browser = dialog.findChild<QTextBrowser*>();
    return browser ? browser->document()->toPlainText() : QString("(no browser)");
}

// Working texts and a reference small enough to work out by hand: T1 = 3, T2 = 4.
void keyword_texts(Window& w) {
    harness::load(w, {tess::make_document("w.txt", "", "a b a", "/memory/w.txt")});
    w.parts().corpus.set_references({tess::make_document("r.txt", "", "a b b b", "/memory/r.txt")});
}

// The details of the shown row `row`, as the dialog's text.
QString details_of(Harness& h, int row) {
    QString text;
    h.inside = [&](QDialog& dialog) { text = browser_text(dialog); };
    h.w.context(h.w.parts().results.model().index(row, 1));
    return text;
}

// The shown row whose second cell (Term, Collocate) is `term`; -1 when none is.
int row_of(Harness& h, const QString& term) {
    for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
        if (h.cell(r, h.headers().value(1)) == term) return r;
    return -1;
}

}  // namespace

class StatisticsTest : public QObject {
    Q_OBJECT

private slots:
    void the_settings_belong_to_list_keyword_and_collocation() {
        Harness h;
        auto& panel = h.w.parts().settings;
        QCheckBox* extra = panel.box("extra_stats");
        QSpinBox* min_freq = panel.number("min_freq");
        QVERIFY(extra && min_freq);
        QCOMPARE(extra->text(), QString("Extra statistics"));
        QVERIFY(!extra->isChecked());
        QCOMPARE(min_freq->minimum(), 0);
        QCOMPARE(min_freq->maximum(), 1'000'000);
        QCOMPARE(min_freq->value(), 0);
        for (const QString tool : {"List", "Keyword", "Collocation", "Search", "Vocabulary Levels"}) {
            h.w.select_action(tool);
            const bool used = tool == "List" || tool == "Keyword" || tool == "Collocation";
            QCOMPARE(extra->isEnabled(), used);
            QCOMPARE(min_freq->isEnabled(), used);
        }
        // Untouched, the record says off and 0, which the engine reads as absent.
        QCOMPARE(h.w.cfg().extra_stats, std::optional<bool>(false));
        QCOMPARE(h.w.cfg().min_freq, std::optional<int64_t>(0));
        extra->setChecked(true);
        min_freq->setValue(7);
        QCOMPARE(h.w.cfg().extra_stats, std::optional<bool>(true));
        QCOMPARE(h.w.cfg().min_freq, std::optional<int64_t>(7));

        // They change what a table holds, so the next session starts them at their defaults; Back
        // restores them.
        QTemporaryDir dir;
        {
            QSettings stored(dir.filePath("kept.ini"), QSettings::IniFormat);
            panel.store(stored);
        }
        Harness next;
        next.w.parts().settings.load(QSettings(dir.filePath("kept.ini"), QSettings::IniFormat));
        QVERIFY(!next.w.parts().settings.box("extra_stats")->isChecked());
        QCOMPARE(next.w.parts().settings.number("min_freq")->value(), 0);
        h.w.remember();
        extra->setChecked(false);
        min_freq->setValue(0);
        h.w.back();
        QVERIFY(extra->isChecked());
        QCOMPARE(min_freq->value(), 7);
    }

    // Through the worker: the four columns after "Log ratio", and a row's details that name its
    // a, b, c and d and give each of its four measures with its value.
    void a_keyword_rows_details_name_its_counts_and_measures() {
        Harness h;
        keyword_texts(h.w);
        h.w.parts().settings.box("extra_stats")->setChecked(true);
        h.run("Keyword");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(h.headers().mid(6), (QStringList{"Log ratio", "p", "Bonferroni p", "%DIFF", "BIC"}));
        // Sorted by the term the other way round, the row of "a" is the last: its details are its own.
        h.w.parts().results.view()->sortByColumn(1, Qt::DescendingOrder);
        const int a = row_of(h, "a");
        QCOMPARE(a, 1);
        const QString text = details_of(h, a);
        QCOMPARE(h.titles().last(), QString("Result Details"));
        for (const char* part :
             {"a = 2", "b = 1", "c = 1", "d = 3", "T1 = 3", "T2 = 4", "E(a) = 3 × 3 / 7", "p = erfc(√(|G²| / 2))",
              "= 0.264904", "Bonferroni p = min(1, p × m)", "= 0.529808", "%DIFF = (a / T1 − c / T2) × 100 / (c / T2)",
              "= 166.6667", "BIC = |G²| − ln(T1 + T2)", "= -0.702963", "Signed G²", "= 1.242947"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(QString::fromUtf8(part) + "\n" + text));
        // The cells come first, as without the extra statistics.
        QVERIFY(text.startsWith("Rank"));
        QCOMPARE(h.cell(a, "p"), QString("0.264904"));
        QCOMPARE(h.cell(a, "%DIFF"), QString("166.6667"));
    }

    void a_collocation_rows_details_come_with_its_window_counts() {
        Harness h;
        harness::load(h.w, {tess::make_document("t.txt", "", "a b a b", "/memory/t.txt")});
        auto& panel = h.w.parts().settings;
        panel.box("extra_stats")->setChecked(true);
        panel.number("left")->setValue(1);
        panel.number("right")->setValue(1);
        h.run("Collocation", "a");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(h.headers().mid(7, 3), (QStringList{"Z-score", "logDice", "Log Ratio"}));
        const QString text = details_of(h, 0);
        for (const char* part : {"o = 3", "E = S × f / T = 3 × 2 / 4 = 1.5", "a = 2", "b = 0", "c = 0", "d = 2",
                                 "= 14.58496", "= 2.32193"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(QString::fromUtf8(part) + "\n" + text));
    }

    // On the list thread: the dispersion columns, charted and filtered like any other, rows below
    // the minimum left out, and a row's details that give its counts per text.
    void a_list_shows_dispersion_and_leaves_rare_rows_out() {
        Harness h;
        harness::load(h.w, {tess::make_document("t0.txt", "", "a a b", "/memory/t0.txt"),
                            tess::make_document("t1.txt", "", "a c", "/memory/t1.txt"),
                            tess::make_document("t2.txt", "", "...", "/memory/t2.txt"),
                            tess::make_document("t3.txt", "", "b c c b c", "/memory/t3.txt")});
        auto& panel = h.w.parts().settings;
        panel.box("extra_stats")->setChecked(true);
        panel.number("min_freq")->setValue(4);
        h.run("List");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(h.headers().mid(h.headers().size() - 3), (QStringList{"DP", "DPnorm", "Juilland D"}));
        QCOMPARE(h.w.parts().results.model().rowCount(), 1);  // c 4; a and b, counted 3 times, are left out
        QCOMPARE(h.cell(0, "DP"), QString("0.3"));
        QVERIFY(h.w.parts().results.note_line()->text().endsWith(" Rows below frequency 4 are left out."));
        const auto& model = h.w.parts().results.model();
        const std::vector<size_t> numeric = app::numeric_columns(model.headers(), model.rows());
        QVERIFY(std::find(numeric.begin(), numeric.end(), size_t(h.column("Juilland D"))) != numeric.end());

        const QString text = details_of(h, 0);
        for (const char* part :
             {"Counts per text", "t3.txt", "t1.txt", "The other 2 texts", "= 0.5 × 0.6 = 0.3", "= 0.375", "= 0.4938"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(QString::fromUtf8(part) + "\n" + text));

        // Without the extra statistics a list row's details are its cells alone.
        panel.box("extra_stats")->setChecked(false);
        panel.number("min_freq")->setValue(0);
        h.run("List");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 3);
        QVERIFY(!details_of(h, 0).contains("Counts per text"));
    }
};

QTEST_MAIN(StatisticsTest)
#include "app_statistics_test.moc"
