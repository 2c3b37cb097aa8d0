// What the window tests share: a window whose every dialog answers from members and records what
// it was asked, with its worker started from the real program; the shared corpora; and texts
// built in memory.
#pragma once
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <optional>
#include <vector>

#include "app/results.h"
#include "app/window.h"
#include "engine/files/import.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/document.h"

namespace harness {

constexpr int WAIT_MS = 60000;  // generous: the suite shares a small machine

inline QString corpus_path(const char* file) { return QString(TESSAROW_CORPORA) + "/" + file; }

#define REQUIRE_CORPUS(file) \
    if (!QFile::exists(harness::corpus_path(file))) QSKIP("the shared corpus " file " is not present")

struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// A question the window asked: its title, label or filter, and what it offered or proposed.
struct Asked {
    QString title;
    QString label;
    QStringList offered;
};

struct Harness {
    Window w;
    QStringList files;          // what the next open-files dialog returns
    QString folder;             // ... the folder dialog
    QString encoding = "Auto";  // ... chosen beside the files when texts are opened
    QString save_as;            // ... the save dialog
    QString save_form;          // ... the form chosen in a save dialog that offers several (empty: the first)
    QString open_as;            // ... the dialog that opens one file
    // ... a question with buttons; `answers` are given in turn, then `answer` to every other
    std::vector<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    std::optional<QString> typed;  // ... the text dialog (none: cancelled)
    std::optional<QString> pick;   // ... the item dialog (none: the preselected first item)
    bool cancel_pick = false;
    std::function<void(QDialog&)> inside;  // what the user does in a dialog the window runs
    std::vector<Asked> asked;              // every dialog, in order
    std::vector<Message> messages;

    Harness() {
        w.parts().jobs.use_worker(std::make_unique<tess::worker::WorkerHandle>(TESSAROW_EXE));
        w.dialogs.open_files = [this](const QString& title, const QString& filter, bool) {
            asked.push_back({title, filter, {}});
            return files;
        };
        w.dialogs.open_folder = [this](const QString& title) {
            asked.push_back({title, {}, {}});
            return folder;
        };
        w.dialogs.open_texts = [this](const QString& title, const QString& filter, bool want_folder) {
            asked.push_back({title, filter, {}});
            TextChoice choice;
            choice.paths = want_folder ? (folder.isEmpty() ? QStringList() : QStringList{folder}) : files;
            choice.encoding = encoding;
            return choice;
        };
        w.dialogs.open_file = [this](const QString& title, const QString& start_folder, const QString& filter) {
            asked.push_back({title, filter, {start_folder}});
            return open_as;
        };
        w.dialogs.ask_buttons = [this](const QString& title, const QString& text, QMessageBox::StandardButtons) {
            asked.push_back({title, text, {}});
            if (answers.empty()) return answer;
            const auto next = answers.front();
            answers.erase(answers.begin());
            return next;
        };
        w.dialogs.save_file = [this](const QString& title, const QString& proposed, const QString& filter) {
            asked.push_back({title, filter, {proposed}});
            return save_as;
        };
        w.dialogs.save_as = [this](const QString& title, const QString& proposed, const QStringList& filters) {
            asked.push_back({title, filters.join(";;"), {proposed}});
            if (save_as.isEmpty()) return SaveChoice{};
            return SaveChoice{save_as, save_form.isEmpty() ? filters.value(0) : save_form};
        };
        w.dialogs.ask_text = [this](const QString& title, const QString& label) {
            asked.push_back({title, label, {}});
            return typed;
        };
        w.dialogs.ask_item = [this](const QString& title, const QString& label,
                                    const QStringList& items) -> std::optional<QString> {
            asked.push_back({title, label, items});
            if (cancel_pick) return std::nullopt;
            return pick ? *pick : items.value(0);
        };
        w.dialogs.message = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            messages.push_back({icon, title, text});
        };
        w.dialogs.run_dialog = [this](QDialog& dialog) {
            asked.push_back({dialog.windowTitle(), {}, {}});
            if (inside) inside(dialog);
        };
    }

    QStringList texts() const {
        QStringList out;
        for (const auto& m : messages) out << m.text;
        return out;
    }
    QStringList warnings() const {
        QStringList out;
        for (const auto& m : messages)
            if (m.icon == QMessageBox::Warning && m.title == "Unable to Complete Action") out << m.text;
        return out;
    }
    QStringList titles() const {
        QStringList out;
        for (const auto& a : asked) out << a.title;
        return out;
    }
    void open(const QStringList& paths) {
        files = paths;
        w.add_files();
    }
    void run(const QString& action, const QString& query = {}) {
        w.select_action(action);
        w.parts().settings.text("query")->setText(query);
        w.run();
    }
    QStringList headers() {
        QStringList out;
        for (const auto& h : w.parts().results.model().headers()) out << QString::fromStdString(h);
        return out;
    }
    int column(const QString& header) { return int(headers().indexOf(header)); }
    // The text form of the shown cell.
    QString cell(int row, const QString& header) {
        return w.parts().results.model().data(w.parts().results.model().index(row, column(header))).toString();
    }
    // The first shown row whose cell under `header` reads `text`; -1 when none does.
    int row_with(const QString& header, const QString& text) {
        for (int r = 0; r < w.parts().results.model().rowCount(); ++r)
            if (cell(r, header) == text) return r;
        return -1;
    }
};

// Waits, processing events, until the window has taken up its job.
#define WAIT_JOB(h) QTRY_VERIFY_WITH_TIMEOUT(!(h).w.parts().jobs.busy(), harness::WAIT_MS)

inline void load(Window& w, tess::Docs docs) {
    w.parts().corpus.set_texts(std::move(docs));
    w.refresh_corpus();
}

// The inaugural addresses as separate files in a folder of their own.
inline QString extract_inaugural(const QTemporaryDir& dir) {
    const auto imported = tess::import_paths({corpus_path("inaugural.zip").toStdString()});
    for (const auto& d : imported.documents) {
        QFile out(dir.filePath("inaugural/" + QFileInfo(QString::fromStdString(d->name)).fileName()));
        QDir().mkpath(QFileInfo(out).path());
        if (!out.open(QIODevice::WriteOnly)) return {};
        out.write(d->text.data(), static_cast<qint64>(d->text.size()));
    }
    return dir.filePath("inaugural");
}

inline QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile out(dir.filePath(name));
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(bytes);
    return out.fileName();
}

inline QByteArray read_file(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A corpus big enough that counting or analysing it takes a good while: many texts of many
// distinct words, built in memory.
inline tess::Docs large_corpus() {
    tess::Docs out;
    for (int d = 0; d < 24; ++d) {
        std::string text;
        text.reserve(1 << 20);
        unsigned x = 12345u + static_cast<unsigned>(d);
        while (text.size() < (1u << 20)) {
            x = x * 1103515245u + 12345u;
            text += (x >> 16) % 7 == 0 ? "the " : "w" + std::to_string((x >> 8) % 50000) + " ";
        }
        out.push_back(tess::make_document("big/" + std::to_string(d) + ".txt", "", std::move(text),
                                          "/memory/big/" + std::to_string(d) + ".txt"));
    }
    return out;
}

inline tess::Docs small_corpus() {
    return {tess::make_document("a.txt", "", "the cat sat on the mat with the dog", "/memory/a.txt"),
            tess::make_document("b.txt", "", "a dog and a cat and the bird", "/memory/b.txt")};
}

// The texts of a dialog's push buttons, in alphabetical order (the platform orders a button box).
inline QStringList button_texts(const QDialog& dialog) {
    QStringList out;
    for (const auto* button : dialog.findChildren<QPushButton*>()) out << button->text();
    out.sort();
    return out;
}

// Three sentences in the vertical form: "The Cats ran ." / "the cat runs" / "Cat".
inline const QByteArray CATS =
    "<s>\nThe\tAT0\tthe\nCats\tNN2\tcat\nran\tVVD\trun\n.\tPUN\t.\n</s>\n<s>\nthe\tAT0\tthe\ncat\tNN1\tcat\n"
    "runs\tVVZ\trun\n</s>\nCat\tNP0\n";

inline tess::AnnotationChoice vertical() {
    tess::AnnotationChoice how;
    how.kind = tess::AnnotationKind::vertical;
    return how;
}

// Opens the folder of `files` (name, bytes) with the annotation `how`, as Open Folder does.
inline void open_folder(Harness& h, const QTemporaryDir& dir, const std::vector<std::pair<QString, QByteArray>>& files,
                        const tess::AnnotationChoice& how) {
    QDir().mkpath(dir.filePath("c"));
    for (const auto& [name, bytes] : files) write_file(dir, "c/" + name, bytes);
    h.folder = dir.filePath("c");
    h.w.dialogs.open_texts = [&h, how](const QString& title, const QString&, bool) {
        h.asked.push_back({title, {}, {}});
        TextChoice choice;
        choice.paths = {h.folder};
        choice.annotation = how;
        return choice;
    };
    h.w.add_folder();
}

inline QStringList names(const tess::Docs& docs) {
    QStringList out;
    for (const auto& d : docs) out << QString::fromStdString(d->name);
    return out;
}

}  // namespace harness
