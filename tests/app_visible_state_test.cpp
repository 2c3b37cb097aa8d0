// What the window shows of its own state, so that a table never looks wrong for a reason out of
// sight: the ticks and subcorpora of the texts, the mapping names that matched nothing, the
// states that narrow a search with their controls that clear them, the first steps of an empty
// window, what a running job is doing, Back steps that are never empty, and messages that group
// what failed alike.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "app/text_list_delegate.h"
#include "app_harness.h"

using harness::Harness;

namespace {

QStringList ticks(Window& w) {
    QStringList out;
    QListWidget* list = w.parts().corpus.list();
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? " +" : " -");
    return out;
}

}  // namespace

class VisibleStateTest : public QObject {
    Q_OBJECT
private slots:
    // Opening more texts keeps the ticks of the texts listed; the new ones come in ticked, and a
    // reference corpus leaves the ticks alone too.
    void opening_more_texts_keeps_the_ticks() {
        QTemporaryDir dir;
        Harness h;
        h.open({harness::write_file(dir, "a.txt", "one"), harness::write_file(dir, "b.txt", "two"),
                harness::write_file(dir, "c.txt", "three")});
        WAIT_JOB(h);
        h.w.parts().corpus.list()->item(1)->setCheckState(Qt::Unchecked);
        h.open({harness::write_file(dir, "d.txt", "four"), harness::write_file(dir, "a.txt", "one")});
        WAIT_JOB(h);
        QCOMPARE(ticks(h.w), (QStringList{"a.txt +", "b.txt -", "c.txt +", "d.txt +"}));
        h.w.parts().corpus.list()->item(0)->setCheckState(Qt::Unchecked);
        h.files = {harness::write_file(dir, "ref.txt", "reference words")};
        h.w.add_reference();
        WAIT_JOB(h);
        QCOMPARE(ticks(h.w), (QStringList{"a.txt -", "b.txt -", "c.txt +", "d.txt +"}));
        // Back still brings back the ticks of its step, here those before the reference corpus.
        h.w.back();
        QCOMPARE(ticks(h.w), (QStringList{"a.txt -", "b.txt -", "c.txt +", "d.txt +"}));
        h.w.back();
        QCOMPARE(ticks(h.w), (QStringList{"a.txt +", "b.txt -", "c.txt +"}));
        QVERIFY2(h.messages.empty(), qPrintable(h.texts().join(" | ")));
        h.w.parts().project.ask_about_new_corpora = false;
    }

    // Each row shows its text's subcorpus beside its name, drawn in a column of its own, and names
    // it in its tooltip; Set Subcorpora changes what the rows show and names the table's rows that
    // matched no text.
    void the_texts_list_shows_each_subcorpus() {
        QTemporaryDir dir;
        Harness h;
        h.w.show();
        harness::load(h.w, {tess::make_document("a.txt", "early", "one", "/texts/a.txt"),
                            tess::make_document("b.txt", "", "two", "/texts/b.txt")});
        QListWidget* list = h.w.parts().corpus.list();
        QCOMPARE(list->item(0)->data(TextListDelegate::SUBCORPUS_ROLE).toString(), QString("early"));
        QCOMPARE(list->item(0)->toolTip(), QString("/texts/a.txt\nSubcorpus: early"));
        QCOMPARE(list->item(1)->toolTip(), QString("/texts/b.txt"));

        // The subcorpus is drawn right-aligned, apart from the name.
        list->resize(260, 120);
        QImage image(list->viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        const QRect row = list->visualItemRect(list->item(0));
        list->viewport()->render(&image);
        bool right_ink = false;
        for (int x = row.right() - 40; x < row.right() - 2 && !right_ink; ++x)
            for (int y = row.top() + 2; y < row.bottom() - 2 && !right_ink; ++y)
                right_ink = QColor(image.pixel(x, y)).lightness() < 200;
        QVERIFY(right_ink);

        h.files = {harness::write_file(dir, "groups.txt", "a.txt\tcats\nb.txt\tdogs\n")};
        for (int i = 0; i < 23; ++i)
            h.files = {harness::write_file(
                dir, "groups.txt",
                harness::read_file(h.files[0]) + QByteArray("Missing ") + QByteArray::number(i) + ".txt\tnone\n")};
        h.w.set_group();
        QCOMPARE(list->item(0)->data(TextListDelegate::SUBCORPUS_ROLE).toString(), QString("cats"));
        QCOMPARE(list->item(1)->toolTip(), QString("/texts/b.txt\nSubcorpus: dogs"));
        QCOMPARE(h.w.parts().frame.status->text(), QString("Subcorpora set for 2 texts; 23 mapping names not found."));
        QCOMPARE(h.messages.size(), size_t{1});
        QCOMPARE(h.messages[0].icon, QMessageBox::Information);
        const QStringList lines = h.messages[0].text.split('\n');
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines[0], QString("These 23 names of the mapping table match no text:"));
        QCOMPARE(lines[1], QString("Missing 0.txt"));
        QCOMPARE(lines[20], QString("Missing 19.txt"));
        QCOMPARE(lines[21], QString::fromUtf8("\u2026 and 3 more."));

        h.files = {harness::write_file(dir, "one.txt", "a.txt\tx\nz.txt\ty\n")};
        h.w.set_group();
        QCOMPARE(h.messages.back().text, QString("This name of the mapping table matches no text:\nz.txt"));
        h.files = {harness::write_file(dir, "all.txt", "a.txt\tx\nb.txt\ty\n")};
        const size_t before = h.messages.size();
        h.w.set_group();
        QCOMPARE(h.messages.size(), before);  // everything matched: nothing to say beyond the status
    }
};

QTEST_MAIN(VisibleStateTest)
#include "app_visible_state_test.moc"
