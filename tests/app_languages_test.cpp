// Every language read right in the window: the letters pattern shown while the token pattern
// follows the corpus, "Segment into words" with its dictionary, the import's notices beside its
// failures, and right-to-left concordances laid out from the right in the table and the detail
// view, with the Universal Declaration's Arabic and Hebrew texts.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "app_harness.h"
#include "encoded.h"
#include "engine/text/direction.h"
#include "engine/text/token_pattern.h"

using harness::Harness;
using harness::load;

namespace {

QString from(const std::string& s) { return QString::fromStdString(s); }

tess::DocPtr declaration(const char* member) {
    const auto imported = tess::import_paths({harness::corpus_path("udhr2.zip").toStdString()});
    for (const auto& d : imported.documents)
        if (d->name == member) return d;
    return nullptr;
}

QStringList terms(Harness& h) {
    QStringList out;
    for (int r = 0; r < h.w.parts().results.model().rowCount(); ++r)
        out << h.w.parts().results.model().index(r, 1).data().toString();
    return out;
}

}  // namespace

class LanguagesTest : public QObject {
    Q_OBJECT

private slots:
    void the_letters_pattern_follows_a_corpus_of_other_scripts() {
        REQUIRE_CORPUS("udhr2.zip");
        Harness h;
        auto& settings = h.w.parts().settings;
        QVERIFY(settings.pattern_follows_corpus());
        load(h.w, {declaration("swe.txt"), declaration("rus.txt")});
        QCOMPARE(settings.text("token_pattern")->text(), from(tess::LETTERS_PATTERN));
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(terms(h).contains(QString::fromUtf8("rättigheter")));
        QVERIFY(terms(h).contains(QString::fromUtf8("человек")));
        QVERIFY(!terms(h).contains("ttigheter"));
        QVERIFY(!h.w.parts().results.note_line()->text().contains("English pattern"));
        // An English corpus shows the English pattern, a Chinese one the Chinese pattern.
        const auto english = tess::make_document("en.txt", "", "Plain English words only.");
        load(h.w, {english});
        QCOMPARE(settings.text("token_pattern")->text(), from(tess::ENGLISH_PATTERN));
        load(h.w, {english, declaration("cmn_hans.txt"), declaration("rus.txt")});
        QCOMPARE(settings.text("token_pattern")->text(), from(tess::CHINESE_PATTERN));
        QVERIFY(settings.text("token_pattern")->toolTip().contains("letters, marks and digits of every script"));
    }

    void segment_into_words_cuts_thai_and_japanese_and_takes_the_dictionary() {
        REQUIRE_CORPUS("udhr2.zip");
        Harness h;
        auto& settings = h.w.parts().settings;
        QCOMPARE(settings.box("segment")->text(), QString("Segment into words"));
        load(h.w, {declaration("tha.txt"), declaration("jpn.txt")});
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(!terms(h).contains(QString::fromUtf8("สิทธิ")));
        QVERIFY(h.w.parts().results.note_line()->text().contains(
            "2 texts are written in scripts without spaces between words"));

        settings.box("segment")->setChecked(true);
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(terms(h).contains(QString::fromUtf8("สิทธิ")));
        QVERIFY(terms(h).contains(QString::fromUtf8("人権")));
        QVERIFY(terms(h).contains(QString::fromUtf8("すべて")));
        QVERIFY(!terms(h).contains(QString::fromUtf8("สิทธิมนุษยชน")));
        QVERIFY(!h.w.parts().results.note_line()->text().contains("without spaces"));

        // The dictionary: refused when malformed, with its sentence and no change.
        QTemporaryDir dir;
        settings.box("segment")->setChecked(false);
        h.files = {harness::write_file(dir, "bad.txt", QByteArray("สิทธิ มนุษยชน\n"))};
        h.w.guard([&] { settings.dictionary_button()->click(); });
        QVERIFY(h.warnings().value(0).startsWith("Line 1 of the segmentation dictionary"));
        QVERIFY(!settings.dictionary());
        QVERIFY(!settings.box("segment")->isChecked());
        QVERIFY(settings.dictionary_line()->isHidden());

        // A good one is shown, turns segmentation on, keeps its words whole, and Back takes it away.
        h.files = {harness::write_file(dir, "terms.txt", QByteArray("สิทธิมนุษยชน\n人権宣言\n"))};
        settings.dictionary_button()->click();
        QVERIFY(settings.dictionary());
        QVERIFY(settings.box("segment")->isChecked());
        QCOMPARE(settings.dictionary_line()->text(), QString::fromUtf8("2 words \u00B7 terms.txt"));
        QVERIFY(!settings.dictionary_line()->isHidden());
        QVERIFY(!settings.clear_dictionary_button()->isHidden());
        QCOMPARE(h.w.cfg().segment_dictionary, settings.dictionary());
        h.run("List");
        WAIT_JOB(h);
        QVERIFY(terms(h).contains(QString::fromUtf8("สิทธิมนุษยชน")));
        QVERIFY(terms(h).contains(QString::fromUtf8("人権宣言")));
        // Through the worker as well: a search drills down from the list's word.
        h.run("Search", QString::fromUtf8("สิทธิมนุษยชน"));
        WAIT_JOB(h);
        QVERIFY2(h.w.parts().results.model().rowCount() > 0, qPrintable(h.texts().join(" | ")));

        h.w.back();  // the search
        h.w.back();  // the list
        h.w.back();  // the dictionary
        QVERIFY(!settings.dictionary());
        QVERIFY(settings.dictionary_line()->isHidden());
        QVERIFY(!h.w.cfg().segment_dictionary);
    }

    void the_import_names_texts_that_look_like_another_encoding_beside_its_failures() {
        REQUIRE_CORPUS("udhr2.zip");
        QTemporaryDir dir;
        const auto bytes = [](const char* member, const char* encoding) {
            const std::string b = testing_support::encoded(declaration(member)->text, encoding);
            return QByteArray(b.data(), qsizetype(b.size()));
        };
        const QString russian = harness::write_file(dir, "rus.txt", bytes("rus.txt", "KOI8-R"));
        const QString japanese = harness::write_file(dir, "jpn.txt", bytes("jpn.txt", "Shift_JIS"));
        {
            Harness h;
            h.open({russian});
            WAIT_JOB(h);
            QVERIFY(h.warnings().empty());
            QCOMPARE(h.texts(),
                     QStringList{"These texts were read, but perhaps in the wrong encoding: \nrus.txt: read as "
                                 "Windows-1252, but it looks like KOI8-R text; open it again with that encoding."});
            QCOMPARE(int(h.w.parts().corpus.texts().size()), 1);
        }
        Harness h;
        h.open({russian, japanese});
        WAIT_JOB(h);
        QCOMPARE(h.warnings(),
                 QStringList{"These files could not be imported: \njpn.txt: cannot decode this text as UTF-8 or "
                             "Windows-1252, but it looks like Shift_JIS text: choose Shift_JIS under Encoding when you "
                             "open it again.\n\nThese texts were read, but perhaps in the wrong encoding: \nrus.txt: "
                             "read as Windows-1252, but it looks like KOI8-R text; open it again with that encoding."});
        // Chosen as the lines say, each text reads as itself; the one read wrongly is replaced in its
        // place, keeping the subcorpus it was given meanwhile.
        h.messages.clear();
        h.encoding = "Shift_JIS";
        h.open({japanese});
        WAIT_JOB(h);
        QVERIFY(h.messages.empty());
        QCOMPARE(h.w.parts().corpus.texts().back()->text, declaration("jpn.txt")->text);
        h.w.parts().corpus.texts().front()->group = "Russian";
        h.encoding = "KOI8-R";
        h.open({russian});
        WAIT_JOB(h);
        QVERIFY(h.messages.empty());
        QCOMPARE(int(h.w.parts().corpus.texts().size()), 2);
        QCOMPARE(h.w.parts().corpus.texts().front()->text, declaration("rus.txt")->text);
        QCOMPARE(h.w.parts().corpus.texts().front()->group, std::string("Russian"));
        // Opened again as it is, it adds nothing and changes nothing.
        const tess::DocPtr kept = h.w.parts().corpus.texts().front();
        h.open({russian});
        WAIT_JOB(h);
        QCOMPARE(int(h.w.parts().corpus.texts().size()), 2);
        QCOMPARE(h.w.parts().corpus.texts().front(), kept);
    }

    void right_to_left_lines_read_from_the_right_in_the_table_and_the_detail_view() {
        REQUIRE_CORPUS("udhr2.zip");
        const auto arabic = declaration("arb.txt"), hebrew = declaration("heb.txt");
        QVERIFY(tess::reads_right_to_left(arabic->text));
        QVERIFY(tess::reads_right_to_left(hebrew->text));
        QVERIFY(!tess::reads_right_to_left(declaration("eng.txt")->text));
        Harness h;
        load(h.w, {arabic, hebrew});
        h.w.parts().settings.number("span")->setValue(3);
        h.run("Search", QString::fromUtf8("الحق"));  // "the right"
        WAIT_JOB(h);
        QTableView* view = h.w.parts().results.view();
        QVERIFY(h.w.parts().results.model().rowCount() > 3);
        QCOMPARE(view->layoutDirection(), Qt::RightToLeft);
        // The left context is the text before the hit, and it stands to the hit's right.
        const int left = h.column("Left Context"), hit = h.column("Search Term"), right = h.column("Right Context");
        QVERIFY(view->columnViewportPosition(left) > view->columnViewportPosition(hit));
        QVERIFY(view->columnViewportPosition(hit) > view->columnViewportPosition(right));
        const auto line = h.w.parts().results.model().rows().at(0).rank();
        QVERIFY(line);
        const auto first = tess::context_of(*h.w.parts().results.output().table, *line);
        QVERIFY(first);
        // Cells show a line break as a space.
        std::string before(arabic->slice(0, first->start));
        for (char& c : before)
            if (c == '\n' || c == '\r') c = ' ';
        const tess::Row cells = h.w.parts().results.model().rows().at(0).cells();
        QVERIFY(before.ends_with(std::get<std::string>(cells.at(static_cast<size_t>(left)))));
        QCOMPARE(h.cell(0, "Search Term"), QString::fromUtf8("الحق"));

        // The extended context is laid out from the right.
        QString markup;
        Qt::LayoutDirection laid_out = Qt::LayoutDirectionAuto;
        h.inside = [&](QDialog& dialog) {
            auto* browser = dialog.findChild<QTextBrowser*>();
            QVERIFY(browser);
            markup = browser->toHtml();
            laid_out = browser->document()->begin().blockFormat().layoutDirection();
        };
        h.w.parts().results.context(h.w.parts().results.model().index(0, 0));
        QCOMPARE(laid_out, Qt::RightToLeft);
        QVERIFY(markup.contains(QString::fromUtf8("الحق")));

        // Hebrew alone as well; an English concordance, or one over both scripts, goes from the left.
        load(h.w, {hebrew});
        h.run("Search", QString::fromUtf8("זכאי"));
        WAIT_JOB(h);
        QVERIFY(h.w.parts().results.model().rowCount() > 0);
        QCOMPARE(view->layoutDirection(), Qt::RightToLeft);
        load(h.w, {declaration("eng.txt"), arabic});
        h.run("Search", "right");
        WAIT_JOB(h);
        QCOMPARE(view->layoutDirection(), Qt::LeftToRight);
        h.inside = [&](QDialog& dialog) {
            laid_out = dialog.findChild<QTextBrowser*>()->document()->begin().blockFormat().layoutDirection();
        };
        h.w.parts().results.context(h.w.parts().results.model().index(0, 0));
        QVERIFY(laid_out != Qt::RightToLeft);
        // A list of Arabic words is no concordance: its table stays as it is.
        load(h.w, {arabic});
        h.run("List");
        WAIT_JOB(h);
        QCOMPARE(view->layoutDirection(), Qt::LeftToRight);
    }
};

QTEST_MAIN(LanguagesTest)
#include "app_languages_test.moc"
