// How the window reads and looks: the hint for a missing reference corpus, the query box's hint
// for each tool, headers that fit their columns, a Run button that looks disabled when it is,
// spin boxes with arrows, and controls that keep apart at the window's smallest size.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include "app/shell_constants.h"
#include "app_harness.h"

using harness::Harness;

namespace {

// How far apart two colours are, summed over their channels.
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The rectangle of `widget` in the coordinates of its window.
QRect in_window(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

}  // namespace

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The look the program starts with.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        qApp->setStyleSheet(app::style_for_platform(false));
    }

    void keyword_without_a_reference_corpus_asks_for_one() {
        Harness h;
        harness::load(h.w, harness::small_corpus());
        h.run("Keyword");
        QVERIFY(!h.w.parts().jobs.busy());
        QCOMPARE(h.messages.size(), size_t{1});
        QCOMPARE(h.messages[0].icon, QMessageBox::Information);
        QCOMPARE(h.messages[0].title, app::PRODUCT_NAME);
        QVERIFY2(
            h.messages[0].text.contains(QString::fromUtf8("\u201c") + h.w.parts().corpus.references_button()->text() +
                                        QString::fromUtf8("\u201d")),
            qPrintable(h.messages[0].text));
        QVERIFY(h.messages[0].text.endsWith('.'));
        QVERIFY(h.w.parts().history.empty());  // nothing ran, so there is nothing to go back from
        QVERIFY(!h.w.parts().results.output().table);
    }

    void the_query_box_hints_at_what_to_type_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("hint");  // a word the hint holds; empty: no hint
        QTest::newRow("concordance") << "Search"
                                     << "phrase to find";
        QTest::newRow("collocation") << "Collocation"
                                     << "node word";
        QTest::newRow("list") << "List"
                              << "";
        QTest::newRow("keyword") << "Keyword"
                                 << "";
    }
    void the_query_box_hints_at_what_to_type() {
        QFETCH(QString, action);
        QFETCH(QString, hint);
        Window w;
        w.select_action("Collocation");  // a tool with another hint first
        w.select_action(action);
        if (hint.isEmpty())
            QCOMPARE(w.parts().settings.text("query")->placeholderText(), QString());
        else
            QVERIFY2(w.parts().settings.text("query")->placeholderText().contains(hint),
                     qPrintable(w.parts().settings.text("query")->placeholderText()));
    }

    void every_column_is_as_wide_as_its_header() {
        Window w;
        w.show();
        auto t = std::make_shared<tess::ResultTable>();
        t->headers = {
            "Rank",      "Term",        "Per Million Frequency", "Reference Frequency", "Co-occurrence Frequency",
            "Frequency", "Left Context"};
        t->rows.push_back(tess::Row(t->headers.size(), tess::Cell{int64_t{1}}));
        w.parts().results.show_output({t});
        QHeaderView* header = w.parts().results.view()->horizontalHeader();
        QFont bold = header->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (int c = 0; c < int(t->headers.size()); ++c) {
            const QString text = QString::fromStdString(t->headers[size_t(c)]);
            QVERIFY2(w.parts().results.view()->columnWidth(c) >= metrics.horizontalAdvance(text), qPrintable(text));
            QVERIFY2(w.parts().results.view()->columnWidth(c) >= header->sectionSizeHint(c), qPrintable(text));
        }
    }

    void a_disabled_run_button_looks_disabled() {
        Window w;
        w.show();
        const QPoint inside(6, w.parts().frame.run->height() / 2);
        const QColor enabled = w.parts().frame.run->grab().toImage().pixelColor(inside);
        w.parts().frame.run->setEnabled(false);
        const QColor disabled = w.parts().frame.run->grab().toImage().pixelColor(inside);
        QVERIFY2(distance(enabled, disabled) > 60, qPrintable(enabled.name() + " " + disabled.name()));
    }

    // A drop-down list opens with every choice in full, none cut off by the edge of its popup,
    // whether or not the box has the focus (which draws its frame thicker).
    void a_drop_down_shows_every_choice_whole() {
        Harness h;
        h.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.w));
        h.w.select_action("List");
        QComboBox* mode = h.w.parts().tools.mode();
        QVERIFY(mode->count() >= 2);
        for (const bool focused : {false, true}) {
            if (focused) mode->setFocus(Qt::TabFocusReason);
            mode->showPopup();
            QAbstractItemView* view = mode->view();
            QTRY_VERIFY(view->isVisible());
            for (int i = 0; i < mode->count(); ++i) {
                const QRect item = view->visualRect(view->model()->index(i, 0));
                QVERIFY2(view->viewport()->rect().contains(item), qPrintable(mode->itemText(i)));
            }
            mode->hidePopup();
        }
    }

    void spin_boxes_show_their_arrows() {
        Window w;
        w.show();
        w.toggle_options();
        QApplication::processEvents();
        for (QSpinBox* box : {w.parts().settings.number("n"), w.parts().settings.number("span")}) {
            QVERIFY(box->isVisible());
            const QImage image = box->grab().toImage();
            // In the right half (the buttons; the number sits at the left), an arrow is a small dark
            // mark over more than one row. Dark pixels of long straight runs are the lines of a frame
            // drawn without arrows, and do not count.
            const auto dark = [&](int x, int y) {
                return image.rect().contains(x, y) && image.pixelColor(x, y).lightness() < 170;
            };
            const auto run = [&](int x, int y, int dx, int dy) {
                int length = 1;
                for (int i = 1; dark(x + i * dx, y + i * dy); ++i) ++length;
                for (int i = 1; dark(x - i * dx, y - i * dy); ++i) ++length;
                return length;
            };
            QSet<int> rows;
            for (int y = 0; y < image.height(); ++y)
                for (int x = image.width() / 2; x < image.width(); ++x)
                    if (dark(x, y) && run(x, y, 1, 0) < 9 && run(x, y, 0, 1) < 9) rows.insert(y);
            QVERIFY2(rows.size() >= 2, qPrintable(QString("%1 rows with an arrow's mark").arg(rows.size())));
        }
    }

    void at_its_smallest_the_window_keeps_run_apart_from_the_tools_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("quiet") << QString();
        // A long line at the bottom wraps, and the lines it takes must not come out of the tools.
        QTest::newRow("long status")
            << QString("Subcorpora set for 1,234 texts; 5,678 mapping names not found. ").repeated(4);
    }
    void at_its_smallest_the_window_keeps_run_apart_from_the_tools() {
        QFETCH(QString, status);
        Window w;
        w.parts().frame.status->setText(status);
        w.show();
        w.resize(1, 1);  // clamped to the smallest size the window allows
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.size().width() < 1440);
        const QRect run = in_window(w.parts().frame.run);
        const QRect tools = in_window(w.parts().tools.tree());
        QVERIFY2(!run.intersects(tools), qPrintable(QString("run %1,%2 %3x%4; tools %5,%6 %7x%8")
                                                        .arg(run.x())
                                                        .arg(run.y())
                                                        .arg(run.width())
                                                        .arg(run.height())
                                                        .arg(tools.x())
                                                        .arg(tools.y())
                                                        .arg(tools.width())
                                                        .arg(tools.height())));
        QVERIFY(run.top() >= tools.bottom());
        // Every control of the side column keeps at least its smallest height.
        QVERIFY(w.parts().frame.run->height() >= w.parts().frame.run->minimumSizeHint().height());
        QVERIFY(w.parts().tools.tree()->height() >= 100);
    }
};

QTEST_MAIN(LooksTest)
#include "app_looks_test.moc"
