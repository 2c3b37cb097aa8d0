// Annotated texts in the window: the annotation chosen beside the encoding in the open dialogs,
// "Count by" in the settings of List, Keyword and Collocation, drill-downs from lists by lemma and
// by tag, "Show tags" in the concordance, and the tokens of a line with their tags and lemmas.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "app_harness.h"

using harness::CATS;
using harness::Harness;
using harness::open_folder;
using harness::vertical;
using harness::write_file;

namespace {

// The Term and Frequency cells of the table shown, "term frequency" a row.
QStringList terms(Harness& h) {
    // The rows come in the order the table shows them, so comparing this list checks the ranking
    // as well as the counts; a row reads "cat 3".
    QStringList out;
    for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
        out << h.cell(r, "Term") + " " + h.cell(r, "Frequency");
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test of its own. The slots share no members: each builds the
// window or dialogs it needs, so none depends on what another left behind.
class AnnotationTest : public QObject {
    Q_OBJECT

private slots:
    void the_open_dialogs_offer_the_annotation_beside_the_encoding() {
        QTemporaryDir dir;
        write_file(dir, "a.vrt", CATS);
        QWidget parent;
        const Dialogs dialogs = native_dialogs(&parent);
        // The first three fields are what the test enters, the rest what must come back. An empty
        // separator or column leaves the dialog's own value alone, which is why the "None" row
        // still expects "_" and UPOS.
        struct Case {
            QString form;  // the annotation to pick
            QString separator;
            QString column;
            tess::AnnotationKind kind;
            std::string expected_separator;
            tess::TagColumn expected_column;
            bool separator_enabled;
            bool column_enabled;
        };
        const std::vector<Case> cases = {
            {"None", "", "", tess::AnnotationKind::none, "_", tess::TagColumn::upos, false, false},
            {"Tagged words (word_TAG)", "/", "", tess::AnnotationKind::inline_tags, "/", tess::TagColumn::upos, true,
             false},
            {"Vertical (a token a line: word, tag, lemma)", "", "", tess::AnnotationKind::vertical, "_",
             tess::TagColumn::upos, false, false},
            {"CoNLL-U", "", "XPOS", tess::AnnotationKind::conllu, "_", tess::TagColumn::xpos, false, true},
        };
        for (const auto& c : cases) {
            // Declared outside the callback because the checks read them after the dialog has
            // closed. If the callback finds no file dialog, the list stays empty and the first
            // comparison fails.
            QStringList offered;
            bool separator_enabled = false, column_enabled = false;
            // Queued before open_texts, which returns only once the dialog is closed: the timer
            // fires inside the dialog's own event loop, where the callback can fill it in and
            // accept it.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                for (auto* box : dialog->findChildren<QComboBox*>()) {
                    // The boxes are told apart by their entries, so a changed number of entries or
                    // a changed first entry makes the test miss them.
                    if (box->count() == 4 && box->itemText(0) == "None") {
                        for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
                        box->setCurrentText(c.form);
                    }
                    // The enabled state is read in the same pass that picks the form, so it
                    // reflects that form only when the annotation box is found before this one.
                    if (box->count() == 2 && box->itemText(0) == "UPOS") {
                        if (!c.column.isEmpty()) box->setCurrentText(c.column);
                        column_enabled = box->isEnabled();
                    }
                }
                // Runs after the boxes, so that the picked form has already settled whether the
                // separator can be edited. The field is known by its initial "_", which is why its
                // state is read before the text is replaced.
                for (auto* line : dialog->findChildren<QLineEdit*>()) {
                    if (line->text() != "_") continue;
                    separator_enabled = line->isEnabled();
                    if (!c.separator.isEmpty()) line->setText(c.separator);
                }
                dialog->setDirectory(dir.path());
                dialog->selectFile("a.vrt");
                // QFileDialog::accept is protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            });
            const TextChoice chosen = dialogs.open_texts("Open Files", "Texts (*.txt *.vrt)", false);
            QCOMPARE(offered, (QStringList{"None", "Tagged words (word_TAG)",
                                           "Vertical (a token a line: word, tag, lemma)", "CoNLL-U"}));
            QCOMPARE(chosen.paths, QStringList{dir.filePath("a.vrt")});
            QVERIFY2(chosen.annotation.kind == c.kind, qPrintable(c.form));
            QCOMPARE(chosen.annotation.tag_separator, c.expected_separator);
            QVERIFY2(chosen.annotation.tag_column == c.expected_column, qPrintable(c.form));
            QCOMPARE(separator_enabled, c.separator_enabled);
            QCOMPARE(column_enabled, c.column_enabled);
        }
    }

    void texts_opened_with_an_annotation_count_by_each_choice() {
        QTemporaryDir dir;
        Harness h;
        // Of the three tokens in b.txt only "Hello" has no tag; it is the one token the note on
        // the POS list reports at the end.
        open_folder(h, dir, {{"a.vrt", CATS}, {"b.txt", "big\tAJ0\tbig\nHello\nworld\tNN1\tworld\n"}}, vertical());
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().corpus.texts().size(), size_t{2});
        QVERIFY(h.w.parts().corpus.texts()[0]->annotation);
        QComboBox* count_by = h.w.parts().settings.choice("mode");
        QVERIFY(count_by);
        QCOMPARE(count_by->currentText(), QString("Word"));
        h.w.select_action("List");
        QVERIFY(count_by->isEnabled());
        h.w.select_action("Search");
        QVERIFY(!count_by->isEnabled());  // a concordance reads words
        for (const char* tool : {"Keyword", "Collocation", "List"}) {
            h.w.select_action(tool);
            QVERIFY2(count_by->isEnabled(), qPrintable(tool));
        }
        // Worked from the two texts: by word "cat" and "Cat" make 2, by lemma "Cats" joins them
        // for 3, and "ran" with "runs" makes run 2. By POS, "cat" and "world" make NN1 2.
        const struct {
            QString mode;
            QStringList top;
        } cases[] = {
            {"Word", {"the 2", "cat 2"}},
            {"Lemma", {"cat 3", "the 2", "run 2"}},
            {"POS", {"NN1 2", "AT0 2"}},  // b.txt comes first: folders list .txt before .vrt
            {"Word+POS", {"the_AT0 2", "big_AJ0 1"}},
        };
        for (const auto& c : cases) {
            count_by->setCurrentText(c.mode);
            h.run("List");
            WAIT_JOB(h);
            QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
            // Only the leading rows are compared, as many as the case names; the lists go on after
            // them.
            QCOMPARE(terms(h).mid(0, c.top.size()), c.top);
            // Each row drilled down finds as many lines as the list counted.
            for (int row : {0, 1}) {
                // Read before the drill-down, which replaces the list in the same model with
                // concordance lines.
                const int frequency = h.cell(row, "Frequency").toInt();
                h.w.search_from_list(h.w.parts().results.model().index(row, 0));
                WAIT_JOB(h);
                QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
                QCOMPARE(h.w.parts().results.model().rowCount(), frequency);
                // Returns to the list, so that the next row number again means a row of the list
                // and not of the concordance.
                h.w.back();
            }
        }
        count_by->setCurrentText("POS");
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.output().table->note.ends_with(" 1 token without a tag is left out."));
    }

    void counting_plain_texts_by_tag_says_what_to_do() {
        Harness h;
        harness::load(h.w, harness::small_corpus());
        h.w.parts().settings.choice("mode")->setCurrentText("POS");
        h.run("List");
        WAIT_JOB(h);
        QCOMPARE(h.warnings(),
                 QStringList{"Count by \"POS\" needs tagged texts, but \"a.txt\" was opened without an annotation; "
                             "open it again with an annotation, or count by Word."});
        // By lemma a plain text counts its words, as by word.
        Harness words, lemmas;
        // Two separate windows, so the first keeps the default "Word" while the second counts by
        // lemma; their lists must agree row by row.
        for (Harness* each : {&words, &lemmas}) {
            harness::load(each->w, harness::small_corpus());
            if (each == &lemmas) each->w.parts().settings.choice("mode")->setCurrentText("Lemma");
            each->run("List");
            WAIT_JOB(*each);
        }
        QCOMPARE(terms(lemmas), terms(words));
    }

    void show_tags_cuts_the_concordance_as_word_and_tag_and_a_line_lists_its_tokens() {
        QTemporaryDir dir;
        Harness h;
        open_folder(h, dir, {{"a.vrt", CATS}}, vertical());
        WAIT_JOB(h);
        QCheckBox* tags = h.w.parts().settings.box("show_tags");
        QVERIFY(tags);
        QVERIFY(!tags->isChecked());
        // Two tokens on each side, and punctuation counts as one: the left context of the first
        // line is ". the".
        h.w.parts().settings.number("span")->setValue(2);
        h.run("Search", "cat");
        WAIT_JOB(h);
        QCOMPARE(h.w.parts().results.model().rowCount(), 2);
        QCOMPARE(h.cell(0, "Left Context") + "|" + h.cell(0, "Search Term") + "|" + h.cell(0, "Right Context"),
                 QString(". the |cat| runs Cat"));
        tags->setChecked(true);
        // The query stays the bare word: tags change how the tokens are shown, not what has to be
        // typed to find them.
        h.run("Search", "cat");
        WAIT_JOB(h);
        QCOMPARE(h.cell(0, "Left Context") + "|" + h.cell(0, "Search Term") + "|" + h.cell(0, "Right Context"),
                 QString("._PUN the_AT0 |cat_NN1| runs_VVZ Cat_NP0"));
        // The line's details: its context, then each of its tokens with its tag and lemma.
        QString shown;
        // Set before the details are opened, so that the HTML is copied while the dialog exists.
        // Without a text browser the string stays empty and the checks below fail.
        h.inside = [&](QDialog& dialog) {
            if (auto* browser = dialog.findChild<QTextBrowser*>()) shown = browser->toHtml();
        };
        QVERIFY(h.w.parts().results.line_context(1));
        QVERIFY(shown.contains("Tokens of the line"));
        // The angle brackets make each match a whole table cell: ">run<" is not found inside
        // "runs", nor ">NN1<" inside "cat_NN1".
        for (const QString cell : {"runs", "VVZ", "run", "NN1", "PUN"})
            QVERIFY2(shown.contains(">" + cell + "<"), qPrintable(cell));
        QVERIFY(!shown.contains(">Cats<"));  // beyond the span of the line
        // The extended context shows the words as the concordance does.
        QVERIFY(shown.contains("The_AT0 Cats_NN2 ran_VVD"));
    }
};

// Supplies main with an application object and runs the slots. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AnnotationTest)
#include "app_annotation_test.moc"
