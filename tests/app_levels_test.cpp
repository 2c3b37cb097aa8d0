// The vocabulary profile in the window: the Profile choice, the lists that come with the program,
// a row's text with every token marked by its level, the coverage chart and its picture, and a
// Words row's lines in its own text.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

#include "app/builtin_lists.h"
#include "app/coverage_chart.h"
#include "app/level_styles.h"
#include "app/level_text.h"
#include "app/settings_table.h"
#include "app_harness.h"

using harness::Harness;

namespace {

const QStringList COVERAGE_HEADERS = {"Rank",     "Subcorpus",    "File",  "Level",   "Tokens",
                                      "Tokens %", "Cumulative %", "Types", "Families"};
const QString COVERAGE_CHART = "Coverage by level (a stacked bar per text)";

bool shown(const QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }

// Two levels to check by hand: A1 holds "the" and the family "cat", A2 the family "sit" (whose
// head never occurs) and "mat"; "on" and "ran" are in neither.
std::vector<tess::VocabularyLevel> two_levels() {
    return {{"A1", {{"the", "the"}, {"cat", "cat"}, {"cats", "cat"}}},
            {"A2", {{"sit", "sit"}, {"sat", "sit"}, {"mat", "mat"}}}};
}

tess::Docs two_texts() {
    return {tess::make_document("a.txt", "early", "The cat sat on the mat. The CAT ran!", "/memory/a.txt"),
            tess::make_document("b.txt", "late", "cats on a mat", "/memory/b.txt")};
}

// Runs the profile of the window's texts in the view `view` through the worker.
void run_profile(Harness& h, const QString& view) {
    h.w.select_action("Vocabulary Levels");
    h.w.parts().settings.choice("profile_view")->setCurrentText(view);
    h.w.run();
}

int row_where(Harness& h, const QString& header, const QString& value, const QString& file) {
    for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
        if (h.cell(r, header) == value && h.cell(r, "File") == file) return r;
    return -1;
}

// The tokens of a marked text as the browser shows them: every run of text with a word's tooltip,
// in order, with its format.
struct Seen {
    QString text;
    QTextCharFormat format;
};
std::vector<Seen> marked_tokens(const QTextDocument& document) {
    std::vector<Seen> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().toolTip().isEmpty())
                out.push_back({it.fragment().text(), it.fragment().charFormat()});
    return out;
}

// Whether a word shown in `seen` has the look of `style`.
bool looks_like(const QTextCharFormat& seen, const app::LevelStyle& style) {
    const QTextCharFormat expected = app::level_format(style);
    return seen.foreground() == expected.foreground() && seen.background() == expected.background() &&
           seen.underlineStyle() == expected.underlineStyle() && seen.fontWeight() == expected.fontWeight() &&
           seen.fontItalic() == expected.fontItalic();
}

}  // namespace

class LevelsTest : public QObject {
    Q_OBJECT

private slots:
    void the_profile_choice_is_an_entry_of_the_settings_table() {
        const app::Setting* entry = app::setting_named(app::settings_table(), "profile_view");
        QVERIFY(entry);
        QCOMPARE(entry->label, QString("Profile"));
        QCOMPARE(entry->control, app::Control::choice);
        QCOMPARE(entry->choices, (QStringList{"Words", "Coverage"}));
        QCOMPARE(entry->tools, unsigned(app::VOCABULARY));
        QCOMPARE(entry->place, app::Place::resources);

        Window w;
        QComboBox* choice = w.parts().settings.choice("profile_view");
        QVERIFY(choice);
        QCOMPARE(choice->currentText(), QString("Words"));
        QCOMPARE(w.cfg().profile_view, std::optional<std::string>("Words"));
        // Only the vocabulary levels show it, in sight without the settings.
        QVERIFY(!shown(choice));
        w.select_action("Vocabulary Levels");
        QVERIFY(shown(choice) && !w.parts().settings.expanded());
        choice->setCurrentText("Coverage");
        QCOMPARE(w.cfg().profile_view, std::optional<std::string>("Coverage"));
        for (const QString tool : {"List", "Search", "Keyword", "Collocation"}) {
            w.select_action(tool);
            QVERIFY2(!shown(choice), qPrintable(tool));
            QCOMPARE(w.cfg().profile_view, std::optional<std::string>("Coverage"));  // carried all the same
        }

        // Back restores it; as it changes what the table holds, the next session starts at Words
        // again, also from a file that kept it.
        w.select_action("Vocabulary Levels");
        w.remember();
        choice->setCurrentText("Words");
        w.back();
        QCOMPARE(choice->currentText(), QString("Coverage"));
        QTemporaryDir dir;
        QSettings stored(dir.filePath("kept.ini"), QSettings::IniFormat);
        w.save_settings(stored);
        QVERIFY(!stored.contains("settings/profile_view"));
        stored.setValue("settings/profile_view", "Coverage");
        Window next;
        next.restore_settings(stored);
        QCOMPARE(next.parts().settings.choice("profile_view")->currentText(), QString("Words"));
    }

    // The coverage through the worker: each text's rows and the whole selection's, ending at 100.0;
    // the words are the table they always were.
    void a_coverage_profile_runs_through_the_worker() {
        Harness h;
        harness::load(h.w, two_texts());
        h.w.parts().corpus.set_levels(two_levels());
        run_profile(h, "Coverage");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(h.headers(), COVERAGE_HEADERS);
        QCOMPARE(h.w.parts().results.model().rowCount(), 9);
        // a.txt: 9 tokens, 5 of A1 (the ×3, cat ×2), 2 of A2 (sat, mat), 2 in none.
        QCOMPARE(h.cell(0, "Tokens"), QString("5"));
        QCOMPARE(h.cell(0, "Tokens %"), QString("55.5556"));
        QCOMPARE(h.cell(1, "Cumulative %"), QString("77.7778"));
        QCOMPARE(h.cell(1, "Families"), QString("2"));
        for (int last : {2, 5, 8}) QCOMPARE(h.cell(last, "Cumulative %"), QString("100.0"));
        QCOMPARE(h.cell(6, "File"), QString("All texts"));
        QCOMPARE(h.cell(6, "Subcorpus"), QString("All"));
        QVERIFY(h.w.parts().results.note_line()->text().startsWith(
            QString::fromUtf8("Levels in load order: A1 \u2192 A2.")));

        run_profile(h, "Words");
        WAIT_JOB(h);
        QCOMPARE(h.headers(),
                 (QStringList{"Rank", "Subcorpus", "File", "Term", "Level", "Family", "Frequency", "Within-file %"}));
    }

    void built_in_lists_load_in_their_order_with_their_sizes() {
        Harness h;
        h.w.parts().resource_folder = QString(TESSAROW_SOURCE) + "/resources";
        h.w.select_action("Vocabulary Levels");
        QVERIFY(shown(h.w.parts().corpus.builtin_levels_button()));
        QCOMPARE(h.w.parts().corpus.builtin_levels_button()->text(), QString::fromUtf8("Load Built-in Lists\u2026"));
        QStringList offered;
        std::vector<bool> open;
        QString action = "accept";
        QString untick = "Dolch nouns";
        h.inside = [&](QDialog& dialog) {
            offered.clear();
            open.clear();
            auto* lists = dialog.findChild<QListWidget*>("builtin_lists");
            QVERIFY(lists);
            for (int i = 0; i < lists->count(); ++i) {
                QListWidgetItem* item = lists->item(i);
                offered << item->text();
                open.push_back((item->flags() & Qt::ItemIsEnabled) && item->checkState() == Qt::Checked);
                if (item->text().startsWith(untick + QString::fromUtf8(" \u00B7"))) item->setCheckState(Qt::Unchecked);
            }
            if (action == "accept")
                dialog.accept();
            else
                dialog.reject();
        };
        h.w.add_builtin_levels();
        QCOMPARE(h.titles(), QStringList{"Load Built-in Lists"});
        const QString dot = QString::fromUtf8(" \u00B7 ");
        QCOMPARE(offered, (QStringList{"Dolch adjectives" + dot + "46 words", "Dolch adverbs" + dot + "34 words",
                                       "Dolch conjunctions" + dot + "6 words", "Dolch nouns" + dot + "95 words",
                                       "Dolch prepositions" + dot + "16 words", "Dolch pronouns" + dot + "26 words",
                                       "Dolch verbs" + dot + "92 words", "Basic English 850" + dot + "850 words"}));
        QCOMPARE(open, std::vector<bool>(8, true));
        QStringList loaded;
        for (const auto& level : h.w.parts().corpus.levels()) loaded << QString::fromStdString(level.name);
        QCOMPARE(loaded, (QStringList{"Dolch adjectives", "Dolch adverbs", "Dolch conjunctions", "Dolch prepositions",
                                      "Dolch pronouns", "Dolch verbs", "Basic English 850"}));
        QCOMPARE(h.w.parts().corpus.levels().back().mapping.size(), size_t{850});
        QCOMPARE(h.w.parts().corpus.levels().back().mapping.front(), (std::pair<std::string, std::string>{"i", "i"}));
        QVERIFY(h.w.parts().corpus.resources_line()->text().endsWith(
            QString::fromUtf8("Dolch verbs \u2192 Basic English 850")));
        QCOMPARE(h.w.parts().history.size(), size_t{1});

        // Loaded lists are offered no more; the one left out still is, and comes last.
        untick.clear();
        h.w.add_builtin_levels();
        QCOMPARE(offered.at(0), "Dolch adjectives" + dot + "46 words (loaded)");
        QCOMPARE(open, (std::vector<bool>{false, false, false, true, false, false, false, false}));
        QCOMPARE(h.w.parts().corpus.levels().back().name, std::string("Dolch nouns"));
        QCOMPARE(h.w.parts().history.size(), size_t{2});
        // Back takes the step away; a cancelled choice is none.
        h.w.back();
        QCOMPARE(h.w.parts().corpus.levels().size(), size_t{7});
        action = "reject";
        h.w.add_builtin_levels();
        QCOMPARE(h.w.parts().corpus.levels().size(), size_t{7});
        QCOMPARE(h.w.parts().history.size(), size_t{1});
    }

    // An installation without its lists says where they should be and loads nothing.
    void missing_built_in_lists_are_said() {
        Harness h;
        QTemporaryDir empty;
        h.w.parts().resource_folder = empty.path();
        h.w.add_builtin_levels();
        QVERIFY(h.titles().isEmpty());
        QCOMPARE(h.warnings().size(), qsizetype(1));
        QVERIFY2(h.warnings().front().startsWith("The built-in lists are missing from " +
                                                 QDir::toNativeSeparators(QDir(empty.path()).filePath("levels"))),
                 qPrintable(h.warnings().front()));
        QVERIFY(h.w.parts().corpus.levels().empty());
        QVERIFY(h.w.parts().history.empty());
    }

    // The shipped lists are their sources' words, one family each.
    void built_in_lists_hold_their_sources_words() {
        const QString resources = QString(TESSAROW_SOURCE) + "/resources";
        for (const app::BuiltinList& list : app::builtin_lists()) {
            const tess::VocabularyLevel level = app::load_builtin_list(resources, list);
            QCOMPARE(QString::fromStdString(level.name), list.name);
            for (const auto& [word, head] : level.mapping) QCOMPARE(head, word);
        }
    }

    // A double-click on a Words row opens its text with each token in its level's look, the row's
    // word selected, a legend of the levels and each word's level and family on hover.
    void a_double_click_marks_every_token_by_its_level() {
        Harness h;
        harness::load(h.w, two_texts());
        h.w.parts().corpus.set_levels(two_levels());
        run_profile(h, "Words");
        WAIT_JOB(h);
        const int sat = row_where(h, "Term", "sat", "a.txt");
        QVERIFY(sat >= 0);
        std::vector<Seen> tokens;
        QString legend, selected, title;
        h.inside = [&](QDialog& dialog) {
            title = dialog.windowTitle();
            auto* browser = dialog.findChild<QTextBrowser*>("level_text");
            QVERIFY(browser);
            tokens = marked_tokens(*browser->document());
            legend = browser->document()->begin().text();
            selected = browser->textCursor().selectedText();
        };
        h.w.context(h.w.parts().results.model().index(sat, 1));
        QCOMPARE(title, QString::fromUtf8("a.txt \u00B7 Vocabulary Levels"));
        struct Expected {
            const char* text;
            size_t level;  // 2: "Not in the lists"
            const char* family;
        };
        const Expected expected[] = {{"The", 0, "the"}, {"cat", 0, "cat"}, {"sat", 1, "sit"},
                                     {"on", 2, "on"},   {"the", 0, "the"}, {"mat", 1, "mat"},
                                     {"The", 0, "the"}, {"CAT", 0, "cat"}, {"ran", 2, "ran"}};
        QCOMPARE(tokens.size(), std::size(expected));
        const QStringList names = {"A1", "A2", "Not in the lists"};
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Expected& e = expected[i];
            QCOMPARE(tokens[i].text, QString(e.text));
            QVERIFY2(looks_like(tokens[i].format, app::level_style(e.level, 2)), e.text);
            QCOMPARE(tokens[i].format.toolTip(),
                     QString(e.text).toLower() + "\nLevel: " + names[qsizetype(e.level)] + "\nFamily: " + e.family);
        }
        const QString nbsp = QString::fromUtf8("\u00A0");
        QVERIFY2(legend.contains("A1" + nbsp + "55.56" + nbsp + "%") &&
                     legend.contains("A2" + nbsp + "22.22" + nbsp + "%") &&
                     legend.contains("Not" + nbsp + "in" + nbsp + "the" + nbsp + "lists" + nbsp + "22.22" + nbsp + "%"),
                 qPrintable(legend));
        QCOMPARE(selected, QString("sat"));

        // The words no list holds stand out most: bold, on no background, under a wavy line; and
        // every level differs from every other in more than its colour.
        const app::LevelStyle unlisted = app::level_style(2, 2);
        QVERIFY(unlisted.bold && !unlisted.tint.isValid() && unlisted.underline == QTextCharFormat::WaveUnderline);
        for (size_t a = 0; a <= app::LEVEL_LOOKS; ++a)
            for (size_t b = a + 1; b <= app::LEVEL_LOOKS; ++b) {
                const app::LevelStyle x = app::level_style(a, app::LEVEL_LOOKS),
                                      y = app::level_style(b, app::LEVEL_LOOKS);
                const bool apart_in_grey =
                    x.underline != y.underline || x.bold != y.bold || x.italic != y.italic || x.hatch != y.hatch;
                QVERIFY2(apart_in_grey, qPrintable(QString("levels %1 and %2").arg(a).arg(b)));
            }
    }

    void an_all_texts_row_opens_its_details() {
        Harness h;
        harness::load(h.w, two_texts());
        h.w.parts().corpus.set_levels(two_levels());
        run_profile(h, "Coverage");
        WAIT_JOB(h);
        const int all = row_where(h, "Level", "A1", "All texts");
        QVERIFY(all >= 0);
        h.w.context(h.w.parts().results.model().index(all, 1));
        QCOMPARE(h.titles(), QStringList{"Result Details"});
        h.asked.clear();
        h.w.context(h.w.parts().results.model().index(0, 1));
        QCOMPARE(h.titles(), QStringList{QString::fromUtf8("a.txt \u00B7 Vocabulary Levels")});
    }

    // A long text is shown from its start, cut after a whole token, and says so.
    void a_long_text_is_shown_from_its_start() {
        std::string long_text;
        for (int i = 0; i < 40; ++i) long_text += "the cat sat ";
        const auto d = tess::make_document("long.txt", "", long_text, "/memory/long.txt");
        tess::AnalysisSettings settings;
        settings.levels = two_levels();
        app::LevelText text = app::level_text(*d, settings, 50);
        QVERIFY(text.cut);
        // "th" reaches the cut and may go on beyond it.
        QCOMPARE(QString::fromStdString(text.shown), QString("the cat sat the cat sat the cat sat the cat sat"));
        QCOMPARE(text.shown_length, int64_t{47});
        QCOMPARE(text.tokens.size(), size_t{12});
        QCOMPARE(text.per_level, (std::vector<int64_t>{8, 4, 0}));
        QTextDocument document;
        app::fill_level_document(document, text);
        QVERIFY(document.toPlainText().contains("Showing the first 47 of 480 characters."));
        // The whole of a short text.
        const app::LevelText whole = app::level_text(*d, settings);
        QVERIFY(!whole.cut);
        QCOMPARE(whole.tokens.size(), size_t{120});
    }

    // The chart of a coverage table: a stacked bar per text and for all texts, each level's share a
    // segment in its colour, with a legend, the figures on hover, and a picture of it all.
    void the_coverage_chart_stacks_each_text_and_saves_as_png() {
        Harness h;
        harness::load(h.w, two_texts());
        h.w.parts().corpus.set_levels(two_levels());
        run_profile(h, "Coverage");
        WAIT_JOB(h);
        QTemporaryDir dir;
        h.save_as = dir.filePath("coverage.png");
        h.pick = COVERAGE_CHART;
        std::vector<app::CoverageBar> bars;
        app::CoverageLayout shapes;
        QString tip;
        QSize size;
        QStringList buttons;
        h.inside = [&](QDialog& dialog) {
            dialog.show();
            QApplication::processEvents();
            auto* chart = dialog.findChild<app::CoverageChart*>();
            QVERIFY(chart);
            bars = chart->bars;
            tip = app::segment_tip(bars[0], bars[0].segments[0], chart->levels);
            buttons = harness::button_texts(dialog);
            for (auto* b : dialog.findChildren<QPushButton*>())
                if (b->text() == "Save PNG") b->click();
            shapes = chart->layout();
            size = chart->size();
        };
        h.w.chart();
        QCOMPARE(h.asked.front().title, QString("Chart"));
        QCOMPARE(h.asked.front().offered.value(0), COVERAGE_CHART);
        QCOMPARE(h.asked.front().offered.mid(1),
                 (QStringList{"Tokens", "Tokens %", "Cumulative %", "Types", "Families"}));
        QCOMPARE(h.asked.at(1).title, QString::fromUtf8("Coverage by Level \u00B7 3 bars"));
        QCOMPARE(buttons, (QStringList{"Close", "Save PNG"}));
        QCOMPARE(bars.size(), size_t{3});
        QStringList labels;
        for (const auto& bar : bars) labels << bar.label;
        QCOMPARE(labels, (QStringList{"a.txt", "b.txt", "All texts"}));
        QCOMPARE(bars[0].segments.size(), size_t{3});
        QCOMPARE(bars[0].segments[1].level, size_t{1});
        QCOMPARE(bars[0].segments[1].share, 22.2222);
        QCOMPARE(bars[0].segments[1].tokens, int64_t{2});
        QCOMPARE(tip, QString("a.txt\nA1: 55.5556 % of the tokens (5)"));
        QCOMPARE(shapes.legend.size(), size_t{3});
        QCOMPARE(shapes.legend[2].text, QString("Not in the lists"));

        // The picture: each segment in its level's fill; the first level is unhatched, so its
        // middle is its fill, as is the middle of "Not in the lists".
        QCOMPARE(h.asked.back().title, QString("Save Chart"));
        QCOMPARE(h.asked.back().offered, QStringList{"Coverage.png"});
        const QImage picture(h.save_as);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), size);
        QCOMPARE(shapes.segments.size(), size_t{9});
        for (const app::SegmentShape& s : shapes.segments) {
            const size_t level = bars[s.bar].segments[s.segment].level;
            if (s.rect.width() < 4) continue;
            const QColor pixel = picture.pixelColor(s.rect.center());
            const app::LevelStyle style = app::level_style(level, 2);
            if (style.hatch == Qt::NoBrush)
                QCOMPARE(pixel, style.fill);
            else
                QVERIFY2(pixel == style.fill || pixel == style.ink,
                         qPrintable(pixel.name() + " " + style.fill.name() + " " + style.ink.name()));
        }
        // Segments lie side by side, as long as their shares.
        const QRect& whole = shapes.bars[0];
        QCOMPARE(shapes.segments[0].rect.left(), whole.left());
        QCOMPARE(shapes.segments[2].rect.right(), whole.right());
        QVERIFY(std::abs(shapes.segments[0].rect.width() - qRound(whole.width() * 0.555556)) <= 1);
    }

    // "Show in this text only" on a Words row: the row's word in its own text alone, one step for
    // Back; a coverage row, which names no word, offers it not.
    void a_words_row_shows_its_lines_in_its_text_only() {
        Harness h;
        harness::load(h.w, two_texts());
        h.w.parts().corpus.set_levels(two_levels());
        run_profile(h, "Words");
        WAIT_JOB(h);
        const int mat = row_where(h, "Term", "mat", "b.txt");
        QVERIFY(mat >= 0);
        const std::unique_ptr<QMenu> menu =
            h.w.parts().results.row_menu(h.w.parts().results.model().index(mat, h.column("Term")));
        QAction* only = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "Show in this text only") only = a;
        QVERIFY(only);
        const size_t steps = h.w.parts().history.size();
        only->trigger();
        WAIT_JOB(h);
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Search"));
        QCOMPARE(h.w.parts().results.model().rowCount(), 1);
        QCOMPARE(h.cell(0, "File"), QString("b.txt"));
        QCOMPARE(h.cell(0, "Search Term"), QString("mat"));
        QCOMPARE(h.w.parts().history.size(), steps + 1);
        QCOMPARE(h.w.parts().frame.status->text(),
                 QString("Complete: the lines of b.txt alone; Run reads every ticked text again."));
        // The checked texts are as they were: the next run reads both again.
        QCOMPARE(h.w.parts().corpus.checked_count(), 2);
        h.w.back();
        QCOMPARE(QString::fromStdString(h.w.parts().results.output().action), QString("Vocabulary Levels"));

        run_profile(h, "Coverage");
        WAIT_JOB(h);
        const std::unique_ptr<QMenu> coverage_menu =
            h.w.parts().results.row_menu(h.w.parts().results.model().index(0, 1));
        QStringList texts;
        for (QAction* a : coverage_menu->actions()) texts << a->text();
        QCOMPARE(texts, QStringList{"Copy"});
    }
};

QTEST_MAIN(LevelsTest)
#include "app_levels_test.moc"
