/*
 * Keeps the working corpus and the resources an analysis draws on (reference texts, vocabulary
 * levels, user items) and shows them in a checkable list and status lines. List rows and `texts_`
 * are matched by index, so a change to the texts has to be followed by rebuild_list before the
 * rows can be trusted to match. Commands that change something call the host's remember() before
 * the change, and drop that step again if nothing came of it. capture and restore turn the whole
 * panel into a state and back, sharing unchanged parts between states.
 */
#include "app/corpus_panel.h"

#include <QDialog>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <new>
#include <optional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app/builtin_lists.h"
#include "app/text_list_delegate.h"
#include "engine/files/levels.h"
#include "engine/files/subcorpora.h"
#include "engine/files/user_items.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"

namespace {

std::string native_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The last component of a document name; names from archives and folders use "/".
QString short_name(const std::string& name) {
#if defined(Q_OS_WIN)
    // A backslash separates folders only on Windows; elsewhere it may be part of a file's name, so
    // it must not cut there.
    const auto cut = name.find_last_of("/\\");
#else
    const auto cut = name.find_last_of('/');
#endif
    return QString::fromStdString(cut == std::string::npos ? name : name.substr(cut + 1));
}

// A row of the corpus list: its name, its subcorpus and its tooltip (the text's source and
// subcorpus) are made from the document when the list asks for them, so a corpus of 200,000 texts holds no second copy of
// every name and path, and its list is built in a fraction of the time. The row shares its
// document, so it can answer whenever it is drawn, also after the texts have changed and before
// the list is rebuilt.
class TextItem : public QListWidgetItem {
public:
    explicit TextItem(tess::DocPtr document) : doc_(std::move(document)) {}
    QVariant data(int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) return short_name(doc_->name);
        if (role == Qt::ToolTipRole)
            return QString::fromStdString(doc_->source + (doc_->group.empty() ? "" : "\nSubcorpus: " + doc_->group));
        if (role == TextListDelegate::SUBCORPUS_ROLE) return QString::fromStdString(doc_->group);
        // The check state lives in the base item; the panel reads it from there to know which
        // texts are chosen.
        return QListWidgetItem::data(role);
    }
    QListWidgetItem* clone() const override { return new TextItem(*this); }

private:
    tess::DocPtr doc_;
};

// Runs a command step that reads the user's files; a failure reaches the user as its sentence.
template <class Body>
bool reported(const Host& host, Body body) {
    // Returns true only if the body ran to its end. What the body changed before it threw stays
    // changed, so a caller that must be all-or-nothing has to do its reading first and its
    // assignments last.
    try {
        body();
        return true;
    } catch (const tess::Error& e) {
        host.error(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and give
        // the general sentence.
        host.error("There was not enough memory to read the file.");
    } catch (const std::exception& e) {
        host.error(QString("The file could not be read: %1.").arg(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

// The names of a mapping table that matched no text: the first 20, then how many more.
QString unmatched_names(const std::vector<std::string>& names) {
    // With 23 names, 20 are listed and the last line says that there are 3 more.
    constexpr size_t SHOWN = 20;
    QStringList lines;
    for (size_t i = 0; i < names.size() && i < SHOWN; ++i) lines << QString::fromStdString(names[i]);
    if (names.size() > SHOWN)
        lines << QString::fromStdString("\u2026 and " +
                                        tess::with_thousands(static_cast<int64_t>(names.size() - SHOWN)) + " more.");
    return QString::fromStdString(names.size() == 1
                                      ? std::string("This name of the mapping table matches no text:")
                                      : "These " + tess::with_thousands(static_cast<int64_t>(names.size())) +
                                            " names of the mapping table match no text:") +
           "\n" + lines.join('\n');
}

// `now` shared with the earlier state when it holds the same, else a new shared copy.
template <class T>
std::shared_ptr<const T> shared_or_copied(const std::shared_ptr<const T>* earlier, const T& now) {
    // For the texts this compares document pointers, not contents. A subcorpus label changed in
    // place therefore goes unnoticed here, which is why a state keeps the labels in a list of
    // their own.
    if (earlier && *earlier && **earlier == now) return *earlier;
    return std::make_shared<const T>(now);
}

}  // namespace

CorpusPanel::CorpusPanel(Host& host)
    : host_(host),
      list_(new QListWidget),
      count_line_(new QLabel("No corpus loaded")),
      resources_line_(new QLabel),
      items_line_(new QLabel),
      select_all_(host.button("Select All", [this] { select_all(true); })),
      deselect_all_(host.button("Deselect All", [this] { select_all(false); })),
      subcorpora_(host.button("Set Subcorpora", [this] { set_subcorpora(); })),
      references_button_(host.button(QString::fromUtf8("Load Reference Corpus\u2026"),
                                     [this] {
                                         // Looked up at the click, so the callback may be set
                                         // after the panel is built; until then the button does
                                         // nothing.
                                         if (open_references) open_references();
                                     })),
      levels_button_(host.button("Load Vocabulary Lists", [this] { add_levels(); })),
      builtin_levels_(host.button(QString::fromUtf8("Load Built-in Lists\u2026"), [this] { add_builtin_levels(); })),
      clear_levels_(host.button("Clear Vocabulary Lists", [this] { clear_levels(); })),
      items_button_(host.button("Load User Defined List(s)", [this] { add_user_lists(); })),
      page_items_button_(host.button("Load User Defined List(s)", [this] { add_user_lists(); })),
      clear_items_(host.button("Clear", [this] { clear_user_lists(); })) {
    // Selection is only the highlight of rows; which texts are analysed or removed depends on the
    // check marks.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setItemDelegate(new TextListDelegate(list_));
    count_line_->setWordWrap(true);
    levels_button_->setToolTip(
        "Load your own graded lists, one level per file (TXT, TSV, CSV or XLSX, no header): each row is one word "
        "family, its first cell the head and the other cells its members. Load the easiest level first.");
    builtin_levels_->setToolTip(
        "Load public-domain lists that come with the program: the Dolch sight words by part "
        "of speech and the 850 words of Basic English.");
}

// The result follows the order of `texts_` and shares the documents rather than copying them.
tess::Docs CorpusPanel::checked_texts() const {
    tess::Docs out;
    // After merge the texts may outnumber the rows until the list is rebuilt; the smaller count
    // keeps both indexes in range.
    const int rows = std::min(list_->count(), static_cast<int>(texts_.size()));
    for (int i = 0; i < rows; ++i)
        if (list_->item(i)->checkState() == Qt::Checked) out.push_back(texts_[static_cast<size_t>(i)]);
    return out;
}

int CorpusPanel::checked_count() const {
    int checked = 0;
    const int rows = std::min(list_->count(), static_cast<int>(texts_.size()));
    for (int i = 0; i < rows; ++i) checked += list_->item(i)->checkState() == Qt::Checked;
    return checked;
}

// Adds opened texts without touching the list, so the caller has to rebuild it afterwards. A text
// is recognised by its source; one with an empty source is always added as new.
void CorpusPanel::merge(tess::Docs opened) {
    std::map<std::string, size_t> known;  // source, and where its text stands
    for (size_t i = 0; i < texts_.size(); ++i)
        if (!texts_[i]->source.empty()) known.emplace(texts_[i]->source, i);
    for (auto& d : opened) {
        const auto it = d->source.empty() ? known.end() : known.find(d->source);
        if (it == known.end()) {
            // The size before push_back is the index the text is about to get. Recording it lets a
            // second text of the same source in this batch find the first.
            if (!d->source.empty()) known.emplace(d->source, texts_.size());
            texts_.push_back(std::move(d));
            continue;
        }
        // The same file read again, in another encoding (as a notice of the import asks) or
        // after it changed: the new reading takes the old one's place and keeps its subcorpus.
        tess::DocPtr& old = texts_[it->second];
        // The same content keeps the old document, so its pointer, and with it the sharing between
        // captured states, is undisturbed.
        if (old->text == d->text) continue;
        // The label has to be copied before the next line lets go of the old document.
        d->group = old->group;
        old = std::move(d);
    }
}

// Pointers serve as identities here, to carry the unticked rows across a rebuild. Called after
// merge, it finds the new reading of a replaced text at the old row's index, so that text stays
// unticked; added texts have no row yet and are left out.
CorpusPanel::TextSet CorpusPanel::unchecked_texts() const {
    TextSet out;
    const int rows = std::min(list_->count(), static_cast<int>(texts_.size()));
    for (int i = 0; i < rows; ++i)
        if (list_->item(i)->checkState() != Qt::Checked) out.insert(texts_[static_cast<size_t>(i)].get());
    return out;
}

// Makes one row per text in the order of `texts_`, which is what lets the other methods go from
// row to text by index. Texts not named in `unchecked` come out ticked, so newly added ones take
// part at once.
void CorpusPanel::rebuild_list(const TextSet& unchecked) {
    {
        // Without this, listeners of the list would be called for changes while it is only half
        // filled. The block ends before the lines below run.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const auto& d : texts_) {
            auto* item = new TextItem(d);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(unchecked.count(d.get()) ? Qt::Unchecked : Qt::Checked);
            // The list takes ownership of the item and deletes it at the next clear().
            list_->addItem(item);
        }
    }
    count_line_->setText(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(texts_.size())) + " files"));
    refresh_resources();
    // Called last, when the list, the count and the resource line already agree with the texts.
    if (listed) listed();
}

void CorpusPanel::show_tool(const QString& action) {
    // Stored first because refresh_resources, called at the end, picks its text by it.
    action_ = action;
    const bool list = action == "List", search = action == "Search", keyword = action == "Keyword";
    const bool colloc = action == "Collocation", vocab = action == "Vocabulary Levels";
    references_button_->setVisible(keyword);
    levels_button_->setVisible(vocab);
    builtin_levels_->setVisible(vocab);
    clear_levels_->setVisible(vocab);
    resources_line_->setVisible(keyword || vocab);
    for (QWidget* w : {static_cast<QWidget*>(items_button_), static_cast<QWidget*>(clear_items_),
                       static_cast<QWidget*>(items_line_)})
        w->setVisible(list || search || colloc);
    // The second button for the same command shows for Search alone, while the first also serves
    // List and Collocation.
    page_items_button_->setVisible(search);
    refresh_resources();
}

// One label serves two tools: the number of reference texts for Keyword, otherwise the level names
// in loading order, joined by arrows. It has to run after every change to the references or
// levels.
void CorpusPanel::refresh_resources() {
    if (action_ == "Keyword") {
        resources_line_->setText(QString("Reference: %1 files").arg(references_.size()));
        return;
    }
    QStringList names;
    for (const auto& level : levels_) names << QString::fromStdString(level.name);
    resources_line_->setText("Vocabulary lists: " + (names.isEmpty() ? QStringLiteral("Not loaded")
                                                                     : names.join(QString::fromUtf8(" \u2192 "))));
}

// Copies both resources whatever the tool, so the settings do not change if lists are loaded or
// cleared later.
void CorpusPanel::add_resources(tess::AnalysisSettings& settings) const {
    settings.levels = levels_;
    settings.user_items = items_;
}

void CorpusPanel::select_all(bool on) {
    {
        // Covers the check marks only; the selection changes after the block ends, so its signal
        // still goes out.
        const QSignalBlocker quiet(list_);
        for (int i = 0; i < list_->count(); ++i) list_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    if (on)
        list_->selectAll();
    else
        list_->clearSelection();
}

// Shortens `texts_` but leaves the list as it was, so rows and texts no longer match until the
// caller rebuilds. The list has to match the texts beforehand as well, since only texts with an
// unticked row are kept.
int CorpusPanel::remove_checked() {
    tess::Docs kept;
    int removed = 0;
    const int rows = std::min(list_->count(), static_cast<int>(texts_.size()));
    for (int i = 0; i < rows; ++i) {
        if (list_->item(i)->checkState() == Qt::Checked)
            ++removed;
        else
            kept.push_back(texts_[static_cast<size_t>(i)]);
    }
    texts_ = std::move(kept);
    return removed;
}

void CorpusPanel::set_subcorpora() {
    // The mapping writes labels into documents that others may share, so it waits until no task is
    // running.
    if (host_.busy()) {
        host_.info("Wait for the current task to finish or cancel it first.");
        return;
    }
    if (texts_.empty()) {
        host_.info("Load a working corpus first.");
        return;
    }
    const QStringList chosen =
        host_.dialogs->open_files("Set Subcorpora", "Mapping table (*.txt *.tsv);;All Files (*)", false);
    if (chosen.isEmpty()) return;
    // The step has to be taken before the mapping, which overwrites the old labels.
    host_.remember();
    // A table that fails changes nothing, so it leaves no step behind either.
    std::optional<tess::SubcorpusMapping> done;
    // `done` stays empty if the reading throws, and that is how the failure is recognised below.
    reported(host_, [&] { done = tess::map_subcorpora(texts_, native_path(chosen.front()), "Auto"); });
    if (!done) {
        host_.forget_step();  // the table checks before it changes a text: nothing changed
        return;
    }
    // The unticked texts are read from the old rows before rebuild_list clears them, so the user's
    // choice survives.
    rebuild_list(unchecked_texts());
    const auto unmatched = static_cast<int64_t>(done->unmatched.size());
    host_.status(QString::fromStdString("Subcorpora set for " + tess::with_thousands(done->matched) + " texts; " +
                                        tess::with_thousands(unmatched) + " mapping names not found."));
    // A name that matched nothing is most often a typing slip in the table: the user sees which.
    if (unmatched > 0) host_.info(unmatched_names(done->unmatched));
}

void CorpusPanel::add_levels() {
    const QStringList chosen = host_.dialogs->open_files("Load Vocabulary Lists (one level per file, no header)",
                                                         "List (*.txt *.tsv *.csv *.xlsx)", true);
    if (chosen.isEmpty()) return;
    // One step covers the whole batch, however many files it holds.
    host_.remember();
    // Levels read before a failing file stay loaded, and the line shows them at once; a batch
    // whose first file fails loaded nothing, and leaves no step.
    const size_t before = levels_.size();
    reported(host_, [&] {
        for (const QString& path : chosen) {
            // Read into a local first, so a file that fails or repeats a name adds nothing. The
            // comparison also covers levels added earlier in this batch, so two chosen files of
            // the same name collide too.
            tess::VocabularyLevel level = tess::load_level(native_path(path));
            for (const auto& loaded : levels_)
                if (loaded.name == level.name) throw tess::Error("Duplicate level name: " + level.name);
            levels_.push_back(std::move(level));
        }
    });
    if (levels_.size() == before) host_.forget_step();
    refresh_resources();
}

namespace {

// A built-in list as the chooser offers it: read already, so that its size shows and a list that
// cannot be read says so before anything is chosen.
struct Offered {
    // Points into the table of builtin_lists(), which outlives the dialog.
    const app::BuiltinList* list;
    std::optional<tess::VocabularyLevel> level;
    bool loaded = false;  // a level of its name is loaded already
};

// The chooser of the built-in lists; the names of those chosen, in their order, or none when it
// was cancelled.
std::optional<std::vector<size_t>> choose_builtin(const Host& host, const std::vector<Offered>& offered) {
    QDialog dialog(host.window);
    dialog.setWindowTitle("Load Built-in Lists");
    auto* layout = new QVBoxLayout(&dialog);
    auto* explained = new QLabel(
        "Public-domain word lists that come with the program, one level each. The ticked lists load after the "
        "lists already loaded, in this order; a word in several lists belongs to the first one loaded.");
    explained->setWordWrap(true);
    layout->addWidget(explained);
    auto* choices = new QListWidget;
    choices->setObjectName("builtin_lists");
    for (const Offered& o : offered) {
        QString text = o.list->name;
        if (o.level) text += QString::fromUtf8(" \u00B7 %1 words").arg(static_cast<qsizetype>(o.level->mapping.size()));
        if (o.loaded) text += " (loaded)";
        if (!o.level) text += " (cannot be read)";
        // Given the list as its parent, the item is added to it at once. Every offered list gets a
        // row, readable or not, so a row number is also an index into `offered`.
        auto* item = new QListWidgetItem(text, choices);
        item->setToolTip(o.list->about);
        const bool open = o.level && !o.loaded;
        // Without flags the row is greyed and cannot be ticked; this keeps a loaded level from
        // being added twice and an unreadable one from being chosen.
        item->setFlags(open ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable) : Qt::ItemFlags{});
        item->setCheckState(open ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(choices);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("Load");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 380);
    host.dialogs->run_dialog(dialog);
    if (dialog.result() != QDialog::Accepted) return std::nullopt;
    std::vector<size_t> chosen;
    // The returned indexes rise with the rows, so levels load in the order shown.
    for (int i = 0; i < choices->count(); ++i)
        if (choices->item(i)->checkState() == Qt::Checked && (choices->item(i)->flags() & Qt::ItemIsEnabled))
            chosen.push_back(static_cast<size_t>(i));
    return chosen;
}

}  // namespace

// Reads all the built-in lists before asking, so the chooser can show their sizes. One unreadable
// list only disables its row; the command gives up when none can be read.
void CorpusPanel::add_builtin_levels() {
    const QString folder = resource_folder ? resource_folder() : QString();
    std::vector<Offered> offered;
    bool any = false;
    for (const app::BuiltinList& list : app::builtin_lists()) {
        Offered o{&list, std::nullopt};
        try {
            o.level = app::load_builtin_list(folder, list);
        } catch (const tess::Error&) {
            // Shown as a list that cannot be read.
        }
        for (const auto& loaded : levels_) o.loaded |= loaded.name == list.name.toStdString();
        any |= o.level.has_value();
        offered.push_back(std::move(o));
    }
    if (!any) {
        host_.error("The built-in lists are missing from " + QDir::toNativeSeparators(QDir(folder).filePath("levels")) +
                    "; install the program again, or load lists of your own with \u201cLoad Vocabulary Lists\u201d.");
        return;
    }
    const auto chosen = choose_builtin(host_, offered);
    // Cancelling or unticking everything ends here, before remember(), so it leaves no step.
    if (!chosen || chosen->empty()) return;
    host_.remember();
    // Every chosen index has a level, since only rows with one can be ticked. Each index occurs
    // once, so moving the level out is enough.
    for (size_t i : *chosen) levels_.push_back(std::move(*offered[i].level));
    refresh_resources();
}

void CorpusPanel::clear_levels() {
    host_.remember();
    levels_.clear();
    refresh_resources();
}

// Replaces the present items with those of the chosen files, unlike the vocabulary lists, which
// add up. Returns false both when the user cancels and when a file fails.
bool CorpusPanel::add_user_lists() {
    const QStringList chosen = host_.dialogs->open_files(
        QString::fromUtf8("Load User Defined List(s) \u2014 one item per line"), "Text lists (*.txt)", true);
    if (chosen.isEmpty()) return false;
    const bool loaded = reported(host_, [&] {
        std::vector<std::string> paths;
        QStringList names;
        for (const QString& path : chosen) {
            paths.push_back(native_path(path));
            names << QFileInfo(path).fileName();
        }
        // All files are read before anything is remembered or replaced, so a failure leaves the
        // old items in place and no step to forget.
        std::vector<std::string> items = tess::load_user_items(paths);
        const auto count = static_cast<int64_t>(items.size());
        host_.remember();
        items_ = std::move(items);
        item_files_ = names;
        aside_ = {};  // the new items replace those set aside too
        items_line_->setText(QString::fromStdString(tess::with_thousands(count)) + QString::fromUtf8(" items \u00B7 ") +
                             names.join(", "));
    });
    // Called outside reported(), so a failure in the callback is not told as a file that could not
    // be read.
    if (loaded && items_loaded) items_loaded();
    return loaded;
}

void CorpusPanel::clear_user_lists() {
    host_.remember();
    items_.clear();
    item_files_.clear();
    items_line_->clear();
    aside_ = {};
}

// Clears the user items for a drill-down but keeps them, with their file names and status line,
// for take_items_back. It records no step itself.
void CorpusPanel::set_items_aside() {
    if (items_.empty()) return;  // a drill-down from a drill-down keeps what the first set aside
    // The status line's text has to be read before the label is cleared below.
    aside_ = {std::exchange(items_, {}), std::exchange(item_files_, {}), items_line_->text()};
    items_line_->clear();
}

void CorpusPanel::take_items_back() {
    // Empty items mean that nothing was set aside, so a call without a drill-down changes nothing
    // and records no step.
    if (aside_.items.empty()) return;
    host_.remember();
    // Emptying `aside_` here makes a second call do nothing, and lets the next drill-down set
    // items aside afresh.
    Aside back = std::exchange(aside_, {});
    items_ = std::move(back.items);
    item_files_ = std::move(back.files);
    items_line_->setText(back.line);
}

// Builds a state that shares with `earlier` each part that is equal. If only one check mark
// changed since then, the texts, levels, labels and items are shared and just the vector of marks
// is new. With a null `earlier`, every part is copied.
CorpusPanel::State CorpusPanel::capture(const State* earlier) const {
    State s;
    s.texts = shared_or_copied(earlier ? &earlier->texts : nullptr, texts_);
    s.references = shared_or_copied(earlier ? &earlier->references : nullptr, references_);
    s.levels = shared_or_copied(earlier ? &earlier->levels : nullptr, levels_);
    std::vector<std::string> groups;
    groups.reserve(texts_.size());
    for (const auto& d : texts_) groups.push_back(d->group);
    s.groups = shared_or_copied(earlier ? &earlier->groups : nullptr, groups);
    std::vector<bool> checked;
    // Marks are stored by row number, so they belong to the right texts only if the list has been
    // rebuilt since the texts last changed.
    for (int i = 0; i < list_->count(); ++i) checked.push_back(list_->item(i)->checkState() == Qt::Checked);
    s.checked = shared_or_copied(earlier ? &earlier->checked : nullptr, checked);
    s.user_items = shared_or_copied(earlier ? &earlier->user_items : nullptr, items_);
    s.items_line = items_line_->text();
    s.item_files = item_files_;
    s.items_aside = shared_or_copied(earlier ? &earlier->items_aside : nullptr, aside_.items);
    s.items_line_aside = aside_.line;
    s.item_files_aside = aside_.files;
    return s;
}

// Puts back all parts before the list is rebuilt, because rebuild_list also refreshes the resource
// line, which reads the references and levels.
void CorpusPanel::restore(const State& state) {
    items_ = *state.user_items;
    items_line_->setText(state.items_line);
    item_files_ = state.item_files;
    aside_ = {*state.items_aside, state.item_files_aside, state.items_line_aside};
    texts_ = *state.texts;
    references_ = *state.references;
    levels_ = *state.levels;
    // Labels change in place on the shared documents, so they come back from the state's copy.
    for (size_t i = 0; i < texts_.size() && i < state.groups->size(); ++i) texts_[i]->group = (*state.groups)[i];
    // Sets check marks of its own, so the captured ones are applied afterwards, row by row. The
    // `listed` callback runs inside this call and thus before those marks are back.
    rebuild_list();
    for (int i = 0; i < list_->count() && i < static_cast<int>(state.checked->size()); ++i)
        list_->item(i)->setCheckState((*state.checked)[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}
