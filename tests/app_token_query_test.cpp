// Token queries in the window: the "Token query" box beside "Regex" (the two exclusive), a search,
// a collocation and a batch of items read as token queries, Back restoring the box, a faulty query
// refused as one sentence before any step, and the drill-down from a list counted by lemma or tag
// showing the token query of its row.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>
#include <algorithm>

#include "app_harness.h"

using harness::Harness;

namespace {

void open_cats(Harness& h, const QTemporaryDir& dir) {
    harness::open_folder(h, dir, {{"a.vrt", harness::CATS}}, harness::vertical());
}

QString hits(Harness& h) {
    QStringList out;
    for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r) out << h.cell(r, "Search Term");
    return out.join("|");
}

}  // namespace

class TokenQueryTest : public QObject {
    Q_OBJECT

private slots:
    void the_box_sits_beside_regex_and_the_two_exclude_each_other() {
        Harness h;
        QCheckBox* tokens = h.w.parts().settings.box("token_query");
        QCheckBox* regex = h.w.parts().settings.box("regex");
        QVERIFY(tokens && regex);
        QCOMPARE(tokens->text(), QString("Token query"));
        QVERIFY(!tokens->isChecked());
        const auto row = h.w.parts().settings.widgets_at(app::Place::matching);
        const auto at = [&](QWidget* w) { return std::find(row.begin(), row.end(), w) - row.begin(); };
        QCOMPARE(at(tokens), at(regex) + 1);
        regex->setChecked(true);
        tokens->setChecked(true);
        QVERIFY(!regex->isChecked());
        regex->setChecked(true);
        QVERIFY(!tokens->isChecked());
        regex->setChecked(false);
        QVERIFY(!tokens->isChecked());
        for (const char* tool : {"Search", "Collocation"}) {
            h.w.select_action(tool);
            QVERIFY2(tokens->isEnabled(), tool);
        }
        for (const char* tool : {"List", "Keyword", "Vocabulary Levels"}) {
            h.w.select_action(tool);
            QVERIFY2(!tokens->isEnabled(), tool);
        }
    }

    void a_token_query_searches_and_back_restores_the_box() {
        QTemporaryDir dir;
        Harness h;
        open_cats(h, dir);
        WAIT_JOB(h);
        QCheckBox* tokens = h.w.parts().settings.box("token_query");
        tokens->setChecked(true);
        h.run("Search", "[lemma=\"cat\"] [pos=\"V.*\"]");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(hits(h), QString("Cats ran|cat runs"));
        QVERIFY(h.w.parts().results.output().settings->get_token_query());
        // The same words as a plain query find nothing: no text holds them as characters.
        tokens->setChecked(false);
        h.run("Search", "[lemma=\"cat\"]");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 0);
        // Back: first to the token query's table (the box as it was when the plain query ran),
        // then to the step before it, the box ticked as it was then.
        h.w.back();
        QCOMPARE(hits(h), QString("Cats ran|cat runs"));
        QVERIFY(!tokens->isChecked());
        h.w.back();
        QVERIFY(tokens->isChecked());
        QCOMPARE(h.w.parts().settings.text("query")->text(), QString("[lemma=\"cat\"] [pos=\"V.*\"]"));
        h.w.run();
        WAIT_JOB(h);
        QCOMPARE(hits(h), QString("Cats ran|cat runs"));
        // A collocation's node, and the items of a list, are token queries too.
        h.run("Collocation", "[pos=\"NN.\"]");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QVERIFY(h.w.parts().results.output().table->note.starts_with("Node hits: 2;"));
        h.w.parts().corpus.set_user_items({"[lemma=\"run\"]", "\"the\" []"});
        h.run("Search");
        WAIT_JOB(h);
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        QCOMPARE(hits(h), QString("ran|runs|the cat|The Cats"));  // sorted by the hits, folded
    }

    void a_faulty_token_query_is_one_sentence_and_no_step() {
        QTemporaryDir dir;
        Harness h;
        open_cats(h, dir);
        WAIT_JOB(h);
        h.w.parts().settings.box("token_query")->setChecked(true);
        const size_t steps = h.w.parts().history.size();
        h.run("Search", "[lemma=\"cat\" [pos=\"V.*\"]");
        QVERIFY(!h.w.parts().jobs.busy());  // refused before any job
        QCOMPARE(h.warnings(),
                 QStringList{"The token query expects \"&\", \"|\" or \"]\" at character 14, where it has \"[\"."});
        QCOMPARE(h.w.parts().history.size(), steps);
        QVERIFY(!h.w.parts().results.has_output());
        // The cursor stands where the query went wrong, counted in characters ("é" is one).
        h.run("Search", QString::fromUtf8("\"é\" [lemma=\"cat\""));
        QCOMPARE(h.warnings().size(), 2);
        QCOMPARE(h.w.parts().settings.text("query")->cursorPosition(), 16);
    }

    void a_search_of_characters_that_reads_as_a_token_query_says_so() {
        QTemporaryDir dir;
        Harness h;
        open_cats(h, dir);
        WAIT_JOB(h);
        h.run("Search", "[lemma=\"cat\"]");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 0);
        QCOMPARE(h.w.parts().frame.status->text(),
                 QString("Complete; no line found. The query reads as a token query: tick Token query in the "
                         "settings to search tokens by word, lemma and tag."));
        // A search that finds lines, or a query no token query reads, says nothing more.
        for (const char* query : {"cat", "[lemma=\"cat\"", "dog"}) {
            h.run("Search", query);
            WAIT_JOB(h);
            QCOMPARE(h.w.parts().frame.status->text(), QString("Complete"));
        }
    }

    void a_drill_down_from_a_list_by_lemma_or_tag_shows_the_token_query_of_its_row() {
        QTemporaryDir dir;
        Harness h;
        open_cats(h, dir);
        WAIT_JOB(h);
        QComboBox* count_by = h.w.parts().settings.choice("mode");
        const struct {
            QString mode;
            int n;
            QString term;
            QString query;
        } cases[] = {
            {"Lemma", 1, "cat", "[lemma=\"cat\"]"},
            {"POS", 1, "AT0", "[pos=\"AT0\"]"},
            {"Word+POS", 1, "the_AT0", "[word=\"the\" & pos=\"AT0\"]"},
            {"Lemma", 2, "the cat", "[lemma=\"the\"] [lemma=\"cat\"] within <s/>"},
        };
        for (const auto& c : cases) {
            count_by->setCurrentText(c.mode);
            h.w.parts().settings.number("n")->setValue(c.n);
            h.run("List");
            WAIT_JOB(h);
            int row = -1;
            for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
                if (h.cell(r, "Term") == c.term) row = r;
            QVERIFY2(row >= 0, qPrintable(c.term));
            const int frequency = h.cell(row, "Frequency").toInt();
            h.w.search_from_list(h.w.parts().results.model().index(row, 0));
            WAIT_JOB(h);
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            QCOMPARE(h.w.parts().settings.text("query")->text(), c.query);
            QVERIFY(h.w.parts().settings.box("token_query")->isChecked());
            QVERIFY(!h.w.parts().settings.box("regex")->isChecked());
            QCOMPARE(h.w.parts().results.model().rowCount(), frequency);
            // Run again as shown, the token query finds the same lines.
            h.w.parts().settings.forget_term();
            h.w.run();
            WAIT_JOB(h);
            QCOMPARE(h.w.parts().results.model().rowCount(), frequency);
            h.w.back();
            h.w.back();
            QVERIFY(!h.w.parts().settings.box("token_query")->isChecked());
        }
        // By word the drill-down is the plain term, as it always was.
        count_by->setCurrentText("Word");
        h.w.parts().settings.number("n")->setValue(1);
        h.run("List");
        WAIT_JOB(h);
        h.w.search_from_list(h.w.parts().results.model().index(0, 0));
        WAIT_JOB(h);
        QVERIFY(!h.w.parts().settings.box("token_query")->isChecked());
        QCOMPARE(h.w.parts().settings.text("query")->text(), h.w.parts().settings.term_tokens()->front().c_str());
    }
};

QTEST_MAIN(TokenQueryTest)
#include "app_token_query_test.moc"
