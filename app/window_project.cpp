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

// Shown by open_project, save_project and open_project_file, which refuse to go on while a job
// runs. Closing differs: there a Save answer cancels the running job instead.
const QString BUSY = "Wait for the current task to finish or cancel it first.";

// The name without its folders, for titles and messages: "/home/a/b.txt" gives "b.txt".
QString file_name(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

// The busy check comes before the dialog, so nobody picks a file in vain. An empty path means the
// dialog was cancelled, and nothing changes.
void Window::open_project() {
    if (jobs_.busy()) {
        info(BUSY);
        return;
    }
    // The folder of the project last saved or opened, which take_project sets; the home folder
    // until then.
    const QString folder = project_.folder.isEmpty() ? QDir::homePath() : project_.folder;
    const QString path = dialogs.open_file("Open Project", folder, app::PROJECT_FILTER);
    if (!path.isEmpty()) open_project_file(path);
}

// Asks for a path each time, even when a project is open; its own path is then the one proposed.
void Window::save_project() {
    if (jobs_.busy()) {
        info(BUSY);
        return;
    }
    // Reference texts alone are enough to save; only when both corpora are empty is there nothing
    // to keep.
    if (corpus_.texts().empty() && corpus_.references().empty()) {
        info("Open texts first: a project without texts would hold nothing.");
        return;
    }
    const QString path = ask_project_path();
    if (!path.isEmpty()) save_project_to(path, {});
}

// Returns an empty string when the dialog is cancelled or a replacement is declined, and callers
// then save nothing.
QString Window::ask_project_path() {
    const QString proposed =
        !project_.file.path.isEmpty()
            ? project_.file.path
            : QDir(project_.folder.isEmpty() ? QDir::homePath() : project_.folder).filePath(app::UNTITLED_PROJECT);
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

// Starts the save and returns before it is done; take_project later runs "then", which may be
// empty. The mark is taken here from the corpora handed to the job, so a change made to them while
// the job runs can still be told from what was saved.
void Window::save_project_to(const QString& path, std::function<void()> then) {
    auto task = std::make_shared<ProjectTask>();
    task->save = true;
    task->path = QFileInfo(path).absoluteFilePath();
    task->docs = corpus_.texts();
    task->refs = corpus_.references();
    task->mark = mark_of(task->docs, task->refs);
    task->categories = results_.categories();
    project_.then = std::move(then);
    jobs_.start(ProjectJob{std::move(task)});
}

// Returns whether the paths were dealt with here, which includes turning them down. False means
// that none of them is a project. One project with two texts opens the project and then imports
// the two texts into it.
bool Window::open_project_among(const QStringList& paths, const QString& encoding,
                                const tess::AnnotationChoice& annotation) {
    QStringList projects, texts;
    for (const QString& path : paths) (app::is_project_file(path) ? projects : texts) << path;
    if (projects.isEmpty()) return false;
    // Nothing is opened in this case, the plain texts among the paths included.
    if (projects.size() > 1) {
        QStringList names;
        for (const QString& path : projects) names << file_name(path);
        info(QString("Open one corpus project at a time; these are all projects: %1.").arg(names.join(", ")));
        return true;
    }
    open_project_file(projects.front(), texts, encoding, annotation);
    return true;
}

void Window::open_project_file(const QString& path, const QStringList& then_texts, const QString& encoding,
                               const tess::AnnotationChoice& annotation) {
    if (jobs_.busy()) {
        info(BUSY);
        return;
    }
    // Holds its own copies of the arguments, since after a Save answer it runs only when the save
    // is done, long after this function has returned.
    const auto open = [this, path = QFileInfo(path).absoluteFilePath(), then_texts, encoding, annotation] {
        remember();
        // Back undoes the opening, and with it which file the corpora belong to.
        history_.last().project = std::make_shared<const ProjectFile>(project_.file);
        auto task = std::make_shared<ProjectTask>();
        task->path = path;
        // Emptied first, so that no follow-up set for an earlier job runs after this opening.
        project_.then = nullptr;
        if (!then_texts.isEmpty())
            project_.then = [this, then_texts, encoding, annotation] {
                import_into(then_texts, encoding, false, annotation);
            };
        start_step(ProjectJob{std::move(task)});
    };
    if (!unsaved_project()) {
        open();
        return;
    }
    const auto answer =
        dialogs.ask_buttons(app::PRODUCT_NAME,
                            QString("The project %1 has unsaved changes to %2. Save them before opening %3?")
                                .arg(file_name(project_.file.path), unsaved_what(), file_name(path)),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Cancel matches neither line, so the open project stays as it is. With Save, the opening
    // waits as the follow-up of the save job.
    if (answer == QMessageBox::Discard) open();
    if (answer == QMessageBox::Save) save_project_to(project_.file.path, open);
}

// True lets the window close now. After Save the answer is still false, because the save runs as a
// job: the window stays until the job is done and its follow-up calls close(). The two questions
// exclude each other, as one needs an empty project path and the other a path that is set.
bool Window::may_close() {
    if (unsaved_corpus()) return may_close_unsaved_corpus();
    if (!unsaved_project()) return true;
    const auto answer =
        dialogs.ask_buttons(app::PRODUCT_NAME,
                            QString("The project %1 has unsaved changes to %2. Save them before closing?")
                                .arg(file_name(project_.file.path), unsaved_what()),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) return true;
    if (answer == QMessageBox::Save) {
        if (jobs_.busy()) cancel();  // the window was about to end it anyway
        save_project_to(project_.file.path, [this] { close(); });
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
    // Giving up the choice of a file keeps the window open, rather than closing it and losing the
    // texts.
    if (path.isEmpty()) return false;
    if (jobs_.busy()) cancel();  // the window was about to end it anyway
    save_project_to(path, [this] { close(); });
    return false;
}

bool Window::unsaved_corpus() const {
    return project_.file.path.isEmpty() && project_.ask_about_new_corpora &&
           (!corpus_.texts().empty() || !corpus_.references().empty());
}

// Compares the present state with the one recorded at the last save or opening, instead of keeping
// a flag that every change would have to set. Without a project file it is false; unsaved_corpus
// covers that case.
bool Window::unsaved_project() const {
    return !project_.file.path.isEmpty() && (mark_of(corpus_.texts(), corpus_.references()) != project_.file.saved ||
                                             !same_categories(results_.categories(), project_.file.categories));
}

// Meant for when unsaved_project is true: the categories are named simply because the marks agree.
// If both have changed, only the texts or subcorpora are named.
QString Window::unsaved_what() const {
    return mark_of(corpus_.texts(), corpus_.references()) != project_.file.saved ? "its texts or subcorpora"
                                                                                 : "its line categories";
}

void Window::show_project() {
    if (project_.file.path.isEmpty()) {
        setWindowModified(false);
        setWindowTitle(app::PRODUCT_NAME);
        return;
    }
    // Qt puts its sign for unsaved changes where [*] stands, so the title has to hold it before
    // the window is marked as modified.
    setWindowTitle(file_name(project_.file.path) + QString::fromUtf8("[*] \u2014 ") + app::PRODUCT_NAME);
    setWindowModified(unsaved_project());
}

void Window::take_project(const ProjectDone& done) {
    // Taken out before anything else, because the follow-up may set project_.then itself: saving
    // and then opening a project with texts sets the import of those texts there. Emptying it
    // after the call would lose that import.
    const std::function<void()> then = std::exchange(project_.then, nullptr);
    ProjectTask& task = *done.task;
    project_.folder = QFileInfo(task.path).absolutePath();
    const QString name = file_name(task.path);
    if (task.save) {
        // Records the mark from the start of the save, not one taken now, so later changes still
        // count as unsaved.
        project_.file = {task.path, task.mark, task.categories};
        show_project();
        status("Project saved as " + name);
    } else {
        // The worker and the list cache hold texts the window no longer has.
        jobs_.stop_worker();
        jobs_.list_cache().clear();
        // The texts are moved out of the task, so its lists must not be read after this; the
        // counts below come from corpus_.
        corpus_.set_texts(std::move(task.docs));
        corpus_.set_references(std::move(task.refs));
        drop_output();
        results_.set_categories(task.categories);
        // Taken from the corpora and categories as the window now holds them, so it must follow
        // the setters above. A project just opened then compares as unchanged.
        project_.file = {task.path, mark_of(corpus_.texts(), corpus_.references()), results_.categories()};
        settings_.follow_corpus_again();
        refresh_corpus();
        status(QString::fromStdString(
            "Project " + name.toStdString() +
            " opened: " + tess::with_thousands(static_cast<int64_t>(corpus_.texts().size())) + " texts, " +
            tess::with_thousands(static_cast<int64_t>(corpus_.references().size())) + " reference texts"));
        // A fault in the categories is reported, but the texts stay open.
        if (!task.categories_fault.empty()) error(QString::fromStdString(task.categories_fault));
    }
    // Comes last, since it may close the window or start another job, and both rely on the project
    // state set above: close() must no longer find unsaved changes.
    if (then) then();
}
