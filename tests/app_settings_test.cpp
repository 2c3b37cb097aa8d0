// What the window keeps between sessions: written by one window and read back by the next, a
// damaged settings file ignored, and windows that do not keep settings (verification runs, tests)
// neither reading nor writing them. Every settings file here lives in a temporary folder.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QtTest>
#include <random>

#include "app/export_forms.h"
#include "app/shell_constants.h"
#include "app_harness.h"
#include "engine/text/tokenize.h"

namespace {

// The values of the settings kept between sessions, "key: value" in the table's order, and whether
// the token pattern follows the corpus.
QStringList panel(Window& w) {
    const SettingsPanel& settings = w.parts().settings;
    QStringList out;
    for (const app::Setting& s : settings.table())
        if (app::kept_between_sessions(s))
            out << QString::fromUtf8(s.key.data(), qsizetype(s.key.size())) + ": " + settings.shown(s.key);
    out << "pattern auto: " + QString::number(settings.pattern_follows_corpus());
    return out;
}

// The panel of a fresh window with the lines of `changed` ("key: value") in place of its own.
QStringList default_panel(const QStringList& changed = {}) {
    Window fresh;
    QStringList out = panel(fresh);
    for (const QString& line : changed)
        for (QString& own : out)
            if (own.section(": ", 0, 0) == line.section(": ", 0, 0)) own = line;
    return out;
}

QString settings_file() { return QSettings(app::SETTINGS_ORGANIZATION, app::SETTINGS_APPLICATION).fileName(); }

// Creates the folder first, because QFile does not create missing folders and no window may have
// stored anything yet. A failing QVERIFY here returns from this helper only: the test is marked as
// failed, but its caller goes on.
void write_settings_file(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(settings_file()).path());
    QFile out(settings_file());
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// The standard fixes the sequence of mt19937, so one seed gives the same bytes on every run and a
// failure can be repeated. Only the low eight bits of each number are used.
QByteArray random_bytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    QByteArray out;
    for (size_t i = 0; i < size; ++i) out.append(static_cast<char>(generator() & 0xFF));
    return out;
}

// What a settings panel on its own is given: commands run at once, nothing is asked or remembered.
struct LoneHost {
    QWidget owner;
    Dialogs dialogs;
    Host host{&owner,
              &dialogs,
              [](const std::function<void()>& command) { command(); },
              [] {},
              [] { return false; },
              [](const QString&) {},
              [] {}};
};

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        QStandardPaths::setTestModeEnabled(true);
        // The redirection has to precede the first QSettings object, as setPath does not affect
        // objects that already exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("config"));
        // Guards the user's own settings: init deletes whatever settings_file names. If the
        // redirection did not take effect, this check fails, and Qt Test then runs none of the
        // test functions.
        QVERIFY(settings_file().startsWith(home.path()));
    }

    // Qt Test calls this before each test function and before each data row, so every one starts
    // with nothing stored.
    void init() { QFile::remove(settings_file()); }

    void settings_come_back_in_the_next_window() {
        const QString texts = home.filePath("corpora/texts");
        int side = 0;  // the side column's width as the first window left it
        {
            Window first;
            QVERIFY(!first.keep_settings());  // nothing stored yet: the window opens maximized
            QCOMPARE(panel(first), default_panel());
            first.show();
            first.resize(1000, 700);
            first.parts().frame.splitter->setSizes({290, 690});
            first.parts().settings.number("span")->setValue(40);
            first.parts().folders.note("Open Files", texts + "/one.txt");
            first.parts().folders.note("Export All Filtered Results", home.filePath("out/List.csv"));
            first.parts().folders.note_form("Export All Filtered Results", app::export_filters()[2]);
            side = first.parts().frame.splitter->sizes().value(0);
            QVERIFY(first.close());
        }
        QVERIFY(QFile::exists(settings_file()));
        QVERIFY(side != Window().parts().frame.splitter->sizes().value(0));

        Window next;
        QVERIFY(next.keep_settings());
        QCOMPARE(panel(next), default_panel({"span: 40"}));
        QCOMPARE(next.parts().folders.start("Open Files"), texts);
        QCOMPARE(next.parts().folders.start("Export All Filtered Results"), home.filePath("out"));
        QCOMPARE(next.parts().folders.start("Open Folder (recursive TXT / TSV)"), QString());
        QCOMPARE(next.parts().folders.form("Export All Filtered Results", app::export_filters()),
                 app::export_filters()[2]);
        next.show();
        QCOMPARE(next.size(), QSize(1000, 700));
        QCOMPARE(next.parts().frame.splitter->sizes().value(0), side);
        // Restoring is no step of the user's, and no output comes back.
        QVERIFY(next.parts().history.empty());
        QVERIFY(!next.parts().frame.back->isEnabled());
        QVERIFY(!next.parts().results.output().table);
    }

    // Every setting that changes what a table counts starts the next session at its default,
    // whatever the last one left, and a value an earlier version kept of one is neither read nor
    // kept. The table says which settings these are; each is changed here the way its control
    // takes a value.
    void settings_that_change_results_start_at_their_defaults() {
        QStringList changed;  // the key of every entry set away from its start
        {
            Window first;
            first.keep_settings();
            SettingsPanel& settings = first.parts().settings;
            for (const app::Setting& s : settings.table()) {
                if (!s.changes_results) continue;
                if (auto* box = settings.box(s.key)) box->setChecked(!s.start);
                if (auto* number = settings.number(s.key))
                    number->setValue(static_cast<int>(s.range.start == s.range.high ? s.range.low : s.range.high));
                if (s.control == app::Control::pattern) settings.choose_token_pattern("[\\p{L}]+");
                if (auto* choice = settings.choice(s.key)) choice->setCurrentIndex(choice->count() - 1);
                changed << QString::fromUtf8(s.key.data(), qsizetype(s.key.size()));
            }
            QVERIFY(first.close());
        }
        // Among them those that decide what a table counts, and not the span a user reads lines by.
        for (const char* key : {"regex", "token_query", "case", "mode", "token_pattern", "segment", "n", "left",
                                "right", "extra_stats", "min_freq", "user_exclude"})
            QVERIFY2(changed.contains(key), key);
        QVERIFY(!changed.contains("span"));
        const QByteArray file = harness::read_file(settings_file());
        for (const QString& key : changed) QVERIFY2(!file.contains(("\n" + key + "=").toUtf8()), qPrintable(key));

        Window next;
        next.keep_settings();
        Window fresh;
        for (const QString& key : changed)
            QCOMPARE(key + ": " + next.parts().settings.shown(key.toStdString()),
                     key + ": " + fresh.parts().settings.shown(key.toStdString()));
        QVERIFY(next.parts().settings.pattern_follows_corpus());

        // A file an earlier version wrote, which kept them: read as if they were not there, and
        // rid of them once this version has kept its own.
        write_settings_file("[settings]\ncase=true\nn=3\nregex=true\nspan=30\ntoken_pattern=x\n");
        {
            Window old;
            old.keep_settings();
            QCOMPARE(panel(old), default_panel({"span: 30"}));
            QCOMPARE(old.parts().settings.shown("case"), QString("0"));
            QCOMPARE(old.parts().settings.shown("n"), QString("1"));
            QVERIFY(old.parts().settings.pattern_follows_corpus());
            QVERIFY(old.close());
        }
        const QByteArray rewritten = harness::read_file(settings_file());
        QVERIFY(rewritten.contains("span=30"));
        for (const char* gone : {"case=", "\nn=", "regex=", "token_pattern="})
            QVERIFY2(!rewritten.contains(gone), gone);
    }

    // The guide says exactly what is kept: every setting kept between sessions in its list of
    // what is kept, and every one that changes results in its list of what starts at its default.
    void the_guide_says_what_is_kept() {
        const QString guide = QString::fromUtf8(harness::read_file(QString(TESSAROW_SOURCE) + "/resources/HELP.html"));
        const auto paragraph = [&guide](const QString& id) {
            const qsizetype at = guide.indexOf("id=\"" + id + "\"");
            return at < 0 ? QString() : guide.mid(at, guide.indexOf("</p>", at) - at).simplified();
        };
        const QString kept = paragraph("kept"), reset = paragraph("not-kept");
        QVERIFY(!kept.isEmpty() && !reset.isEmpty());
        for (const app::Setting& s : app::settings_table()) {
            if (s.label.size() < 2) continue;  // no label, or one letter ("R") that rides with its pair
            const QString named = "<b>" + s.label + "</b>";
            if (app::kept_between_sessions(s))
                QVERIFY2(kept.contains(named) && !reset.contains(named), qPrintable(s.label));
            else if (s.changes_results)
                QVERIFY2(reset.contains(named) && !kept.contains(named), qPrintable(s.label));
        }
        for (const char* also : {"window", "folder", "form"}) QVERIFY2(kept.contains(also), also);
        // Nowhere else does the guide say otherwise.
        QVERIFY(!guide.contains("keeps no settings"));
        QVERIFY(!guide.contains("the values under <b>Show Settings</b>"));
    }

    // A token pattern entry that a table keeps between sessions (the window's own does not, as it
    // changes what a token is) comes back as the user's choice: opening texts does not take it
    // away, as it takes away a pattern typed for the texts open before.
    void a_kept_token_pattern_survives_opening_texts() {
        std::vector<app::Setting> table = {*app::setting_named(app::settings_table(), "token_pattern")};
        table[0].changes_results = false;
        LoneHost lone;
        Host& host = lone.host;
        QSettings stored(home.filePath("pattern.ini"), QSettings::IniFormat);
        {
            SettingsPanel first(host, table);
            first.choose_token_pattern("[\\p{L}]+");
            first.store(stored);
        }
        SettingsPanel panel(host, table);
        panel.load(stored);
        QCOMPARE(panel.text("token_pattern")->text(), QString("[\\p{L}]+"));
        const tess::Docs english = {tess::make_document("a.txt", "", "some plain words")};
        panel.follow_corpus_again();  // texts were opened
        panel.follow_corpus(english);
        QCOMPARE(panel.text("token_pattern")->text(), QString("[\\p{L}]+"));
        QVERIFY(!panel.pattern_follows_corpus());
        QCOMPARE(panel.record().token_pattern, std::optional<std::string>("[\\p{L}]+"));
        // A pattern chosen in this session follows the corpus again once texts are opened.
        panel.choose_token_pattern("\\S+");
        panel.follow_corpus_again();
        panel.follow_corpus(english);
        QVERIFY(panel.pattern_follows_corpus());
        QCOMPARE(panel.text("token_pattern")->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
    }

    // The window's own pattern is not brought back: the next session follows the corpus.
    void a_token_pattern_chosen_last_session_is_not_brought_back() {
        {
            Window first;
            first.keep_settings();
            first.parts().settings.choose_token_pattern("[\\p{L}]+");
            QVERIFY(first.close());
        }
        Window next;
        next.keep_settings();
        QVERIFY(next.parts().settings.pattern_follows_corpus());
        QCOMPARE(next.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
    }

    // A setting of a kind no entry of the window's own table uses yet, a choice, goes the same way
    // as the others: its control, the record, the tools that show it, Back and the stored value.
    void a_choice_in_a_table_of_settings_is_read_kept_and_restored() {
        const std::vector<app::Setting> table = {{.key = "count_by",
                                                  .control = app::Control::choice,
                                                  .label = "Count by",
                                                  .field = &tess::AnalysisSettings::filter,
                                                  .place = app::Place::numbers,
                                                  .choices = {"Tokens", "Types", "Texts"},
                                                  .tools = app::LIST,
                                                  .hidden_elsewhere = true}};
        LoneHost lone;
        Host& host = lone.host;
        SettingsPanel panel(host, table);
        QComboBox* choice = panel.choice("count_by");
        QVERIFY(choice);
        const std::vector<QWidget*> placed = panel.widgets_at(app::Place::numbers);
        QCOMPARE(placed.size(), size_t{2});  // its label, then the box
        QCOMPARE(qobject_cast<QLabel*>(placed[0])->text(), QString("Count by"));
        QCOMPARE(panel.shown("count_by"), QString("Tokens"));
        QCOMPARE(panel.record().filter, std::optional<std::string>("Tokens"));

        panel.show_tool("Search");
        QVERIFY(choice->isHidden() && placed[0]->isHidden());
        panel.show_tool("List");
        QVERIFY(!choice->isHidden() && choice->isEnabled());

        choice->setCurrentText("Texts");
        const SettingsPanel::State texts = panel.capture();
        choice->setCurrentText("Types");
        QCOMPARE(panel.record().filter, std::optional<std::string>("Types"));
        panel.restore(texts);
        QCOMPARE(panel.shown("count_by"), QString("Texts"));

        QSettings stored(home.filePath("choice.ini"), QSettings::IniFormat);
        panel.store(stored);
        QCOMPARE(stored.value("settings/count_by").toString(), QString("Texts"));
        SettingsPanel next(host, table);
        next.load(stored);
        QCOMPARE(next.shown("count_by"), QString("Texts"));
        stored.setValue("settings/count_by", "Lemmas");  // no choice of the entry: left alone
        SettingsPanel other(host, table);
        other.load(stored);
        QCOMPARE(other.shown("count_by"), QString("Tokens"));
    }

    void a_pattern_that_follows_the_corpus_is_not_stored_as_a_choice() {
        {
            Window first;
            first.keep_settings();
            first.parts().settings.choose_token_pattern("\\S+");
            first.parts().settings.choose_token_pattern({});  // back to following the corpus
            QVERIFY(first.close());
        }
        Window next;
        next.keep_settings();
        QVERIFY(next.parts().settings.pattern_follows_corpus());
        QCOMPARE(next.parts().settings.text("token_pattern")->text(), QString::fromStdString(tess::ENGLISH_PATTERN));
    }

    void a_window_that_does_not_keep_settings_leaves_them_alone() {
        {
            Window keeper;
            keeper.keep_settings();
            keeper.parts().settings.number("span")->setValue(40);
            QVERIFY(keeper.close());
        }
        const QByteArray stored = harness::read_file(settings_file());
        QVERIFY(stored.contains("span=40"));
        Window other;
        QCOMPARE(other.parts().settings.number("span")->value(), 15);  // not read
        other.parts().settings.number("span")->setValue(50);
        QVERIFY(other.close());
        QCOMPARE(harness::read_file(settings_file()), stored);  // not written
    }

    void a_damaged_settings_file_is_ignored_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("span");  // what a readable line before the damage still gives
        QTest::newRow("random bytes") << random_bytes(4096, 7) << 15;
        QTest::newRow("random bytes after a good start")
            << QByteArray("[settings]\nspan=30\n") + random_bytes(2048, 11) << 30;
        QTest::newRow("values of the wrong kind")
            << QByteArray(
                   "[window]\ngeometry=@ByteArray(\x01\x02garbage)\nsplitter=not a state\n"
                   "[settings]\nregex=maybe\ncase=2\nn=abc\nspan=1000\nleft=-3\nright=9999999999999\ntoken_pattern=@"
                   "ByteArray(x)\n"
                   "[folders]\nsize=3\n1\\dialog=Open Files\n")
            << 15;
        QTest::newRow("empty") << QByteArray() << 15;
    }
    void a_damaged_settings_file_is_ignored() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, span);
        write_settings_file(bytes);
        Window w;
        QVERIFY(!w.keep_settings());
        // Random bytes may carry a readable line by chance, but never one of these values.
        QCOMPARE(panel(w), default_panel({"span: " + QString::number(span)}));
        QVERIFY(w.parts().folders.last.isEmpty());
        QVERIFY(w.parts().history.empty());
        w.show();  // and the window still works
        harness::load(w, harness::small_corpus());
        QCOMPARE(w.parts().corpus.list()->count(), 2);
    }

    void verification_runs_neither_read_nor_write_settings_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("side_files");
        QTest::newRow("window picture") << "--gui-smoke" << QStringList{"png"};
        QTest::newRow("end to end") << "--integration-smoke" << QStringList{"png", "csv"};
    }
    void verification_runs_neither_read_nor_write_settings() {
        QFETCH(QString, mode);
        QFETCH(QStringList, side_files);
        // Runs the program with its settings under `config`; the report and its side files.
        const auto run = [&](const QString& config, const QString& name) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("XDG_CONFIG_HOME", config);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(TESSAROW_EXE), {mode, home.filePath(name + ".json")});
            const bool finished = p.waitForFinished(300000);
            QStringList out{finished ? QString::number(p.exitCode()) : "unfinished"};
            out << QString::fromUtf8(harness::read_file(home.filePath(name + ".json")));
            for (const auto& side : side_files)
                out << QString::fromLatin1(harness::read_file(home.filePath(name + "." + side)).toBase64());
            return out;
        };
        // Settings that would change what the runs see, were they read.
        const QString stored_home = home.filePath("stored");
        const QString stored =
            stored_home + "/" + app::SETTINGS_ORGANIZATION + "/" + app::SETTINGS_APPLICATION + ".conf";
        QDir().mkpath(QFileInfo(stored).path());
        {
            QFile out(stored);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(
                "[settings]\nregex=true\ncase=true\nn=5\nspan=2\nleft=0\nright=0\ntoken_pattern=x\n"
                "[window]\nsplitter=@ByteArray()\n");
        }
        const QByteArray before = harness::read_file(stored);
        const QString empty_home = home.filePath("empty");
        QDir().mkpath(empty_home);

        const QStringList plain = run(empty_home, "plain");
        const QStringList with_settings = run(stored_home, "with");
        QCOMPARE(plain.value(0), QString("0"));
        QVERIFY(plain.value(1).contains("rows"));
        QCOMPARE(with_settings, plain);
        QCOMPARE(harness::read_file(stored), before);
        QCOMPARE(QDir(empty_home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

QTEST_MAIN(SettingsTest)
#include "app_settings_test.moc"
