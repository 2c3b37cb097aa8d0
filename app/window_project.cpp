// Corpus projects: both corpora with their subcorpora saved in one file and opened again, as jobs;
// the title that names the open project; the question before unsaved changes to it are lost.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <utility>

#include "app/project_files.h"
#include "app/shell_constants.h"
#include "app/window.h"
#include "engine/records/format.h"

namespace {

const QString BUSY = "Wait for the current task to finish or cancel it first.";

QString file_name(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

void Window::open_project() {
    if (job) {
        info(BUSY);
        return;
    }
    const QString folder = project.folder.isEmpty() ? QDir::homePath() : project.folder;
    const QString path = dialogs.open_file("Open Project", folder, app::PROJECT_FILTER);
    if (!path.isEmpty()) open_project_file(path);
}

void Window::save_project() {
    if (job) {
        info(BUSY);
        return;
    }
    if (docs.empty() && refs.empty()) {
        info("Open texts first: a project without texts would hold nothing.");
        return;
    }
    const QString path = ask_project_path();
    if (!path.isEmpty()) save_project_to(path, {});
}

QString Window::ask_project_path() {
    const QString proposed =
        !project.file.path.isEmpty()
            ? project.file.path
            : QDir(project.folder.isEmpty() ? QDir::homePath() : project.folder).filePath(app::UNTITLED_PROJECT);
    const QString chosen = dialogs.save_file("Save Project", proposed, app::PROJECT_FILTER);
    if (chosen.isEmpty()) return {};
    const QString path = app::with_project_suffix(chosen);
    // The dialog asked about replacing the name as typed; the name with the extension is another.
    if (path != chosen && QFileInfo::exists(path) &&
        dialogs.ask_buttons(app::PRODUCT_NAME, QString("%1 already exists. Replace it?").arg(file_name(path)),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return {};
    return path;
}

void Window::save_project_to(const QString& path, std::function<void()> then) {
    auto task = std::make_shared<ProjectTask>();
    task->save = true;
    task->path = QFileInfo(path).absoluteFilePath();
    task->docs = docs;
    task->refs = refs;
    task->mark = mark_of(docs, refs);
    project.task = task;
    project.then = std::move(then);
    start("project", std::move(task), "save");
}

bool Window::open_project_among(const QStringList& paths, const QString& encoding) {
    QStringList projects, texts;
    for (const QString& path : paths) (app::is_project_file(path) ? projects : texts) << path;
    if (projects.isEmpty()) return false;
    if (projects.size() > 1) {
        QStringList names;
        for (const QString& path : projects) names << file_name(path);
        info(QString("Open one corpus project at a time; these are all projects: %1.").arg(names.join(", ")));
        return true;
    }
    open_project_file(projects.front(), texts, encoding);
    return true;
}

void Window::open_project_file(const QString& path, const QStringList& then_texts, const QString& encoding) {
    if (job) {
        info(BUSY);
        return;
    }
    const auto open = [this, path = QFileInfo(path).absoluteFilePath(), then_texts, encoding] {
        remember();
        // Back undoes the opening, and with it which file the corpora belong to.
        history.back().project = std::make_shared<const ProjectFile>(project.file);
        auto task = std::make_shared<ProjectTask>();
        task->path = path;
        project.task = task;
        project.then = nullptr;
        if (!then_texts.isEmpty())
            project.then = [this, then_texts, encoding] { import_into(then_texts, encoding, "target"); };
        start("project", std::move(task), "project");
    };
    if (!unsaved_project()) {
        open();
        return;
    }
    const auto answer =
        dialogs.ask_buttons(app::PRODUCT_NAME,
                            QString("The project %1 has unsaved changes to its texts or subcorpora. Save them before "
                                    "opening %2?")
                                .arg(file_name(project.file.path), file_name(path)),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) open();
    if (answer == QMessageBox::Save) save_project_to(project.file.path, open);
}

bool Window::may_close() {
    if (unsaved_corpus()) return may_close_unsaved_corpus();
    if (!unsaved_project()) return true;
    const auto answer = dialogs.ask_buttons(
        app::PRODUCT_NAME,
        QString("The project %1 has unsaved changes to its texts or subcorpora. Save them before closing?")
            .arg(file_name(project.file.path)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) return true;
    if (answer == QMessageBox::Save) {
        if (job) cancel();  // the window was about to end it anyway
        save_project_to(project.file.path, [this] { close(); });
    }
    return false;
}

// Texts opened but never saved as a project are work the user would otherwise prepare again.
bool Window::may_close_unsaved_corpus() {
    const auto answer = dialogs.ask_buttons(
        app::PRODUCT_NAME,
        "The texts, subcorpora and reference corpus you prepared are not saved. Save them as a corpus project "
        "before closing?",
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) return true;
    if (answer != QMessageBox::Save) return false;
    const QString path = ask_project_path();
    if (path.isEmpty()) return false;
    if (job) cancel();  // the window was about to end it anyway
    save_project_to(path, [this] { close(); });
    return false;
}

bool Window::unsaved_corpus() const {
    return project.file.path.isEmpty() && project.ask_about_new_corpora && (!docs.empty() || !refs.empty());
}

bool Window::unsaved_project() const {
    return !project.file.path.isEmpty() && mark_of(docs, refs) != project.file.saved;
}

void Window::show_project() {
    if (project.file.path.isEmpty()) {
        setWindowModified(false);
        setWindowTitle(app::PRODUCT_NAME);
        return;
    }
    setWindowTitle(file_name(project.file.path) + QString::fromUtf8("[*] \u2014 ") + app::PRODUCT_NAME);
    setWindowModified(unsaved_project());
}

void Window::take_project(tess::worker::Reply reply, const QString& purpose) {
    const std::shared_ptr<ProjectTask> task = std::exchange(project.task, nullptr);
    const std::function<void()> then = std::exchange(project.then, nullptr);
    if (reply.state != "ok" || !task) {
        stop_worker();
        error(QString::fromStdString(reply.state != "ok" ? reply.message() : "The project task lost its file."));
        status->setText(purpose == "save" ? "The project was not saved."
                                          : "The project was not opened; the texts are as they were.");
        return;
    }
    project.folder = QFileInfo(task->path).absolutePath();
    const QString name = file_name(task->path);
    if (purpose == "save") {
        project.file = {task->path, task->mark};
        show_project();
        status->setText("Project saved as " + name);
    } else {
        // The worker and the list cache hold texts the window no longer has.
        stop_worker();
        list_cache.clear();
        docs = std::move(task->docs);
        refs = std::move(task->refs);
        project.file = {task->path, mark_of(docs, refs)};
        drop_output();
        pattern_auto = true;
        refresh_corpus();
        status->setText(QString::fromStdString(
            "Project " + name.toStdString() + " opened: " + tess::with_thousands(static_cast<int64_t>(docs.size())) +
            " texts, " + tess::with_thousands(static_cast<int64_t>(refs.size())) + " reference texts"));
    }
    if (then) then();
}
