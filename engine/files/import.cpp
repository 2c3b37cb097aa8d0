#include "engine/files/import.h"

#include <climits>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <unordered_set>
#include <system_error>

#include "engine/files/archive_import.h"
#include "engine/files/file_read.h"
#include "engine/files/folder_scan.h"
#include "engine/files/import_text.h"
#include "engine/files/text_reading.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/records/parallel.h"
#include "engine/text/shown_text.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace fs = std::filesystem;

namespace {

// A path the user gave, which the entries it stands for share.
struct Given {
    std::string path;  // as given
    // A folder: the name of the folder, the subcorpus of the files directly in it. A file: its name.
    std::string name;
    std::string parent_name;  // a file: the name of its folder, its subcorpus
};

// One file to import: from a given folder, or a path given on its own. Plain text, not paths: a
// folder may list hundreds of thousands of them, so an entry holds its path below the folder and
// the resolved path alone, and the names made from them wait for the thread that reads the file.
struct Entry {
    const Given* given = nullptr;
    std::string relative;  // below a given folder, components joined by "/"; empty for a given file
    std::string resolved;  // the resolved path: from the listing when it knows it, else found before reading
    uint64_t steps = 1;    // what it counts in the progress: 1, or an archive's members
};

// `relative` (components joined by "/") below the folder `folder`, as the path's own text.
std::string below(const std::string& folder, const std::string& relative) {
    std::string out;
    out.reserve(folder.size() + 1 + relative.size());
    out += folder;
    if (!out.empty() && out.back() != '/') out += '/';
    return out += relative;
}

// The path to open.
std::string file_of(const Entry& e) { return e.relative.empty() ? e.given->path : below(e.given->path, e.relative); }
// Names the file in error lines and, for texts, in decode's message.
std::string display_of(const Entry& e) { return e.relative.empty() ? e.given->name : valid_utf8(e.relative); }
// The document's name.
std::string name_of(const Entry& e) {
    return e.relative.empty() ? e.given->name
                              : valid_utf8(std::string_view(e.relative).substr(e.relative.rfind('/') + 1));
}
// The document's subcorpus: the folder below the given one, or the given folder's own name.
std::string subcorpus_of(const Entry& e) {
    if (e.relative.empty()) return e.given->parent_name;
    const size_t slash = e.relative.rfind('/');
    return slash == std::string::npos ? e.given->name : valid_utf8(std::string_view(e.relative).substr(0, slash));
}

// The path as the user meant it, absolute and without "." or ".." or a trailing separator.
fs::path absolute_form(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    absolute = absolute.lexically_normal();
    if (absolute.filename().empty() && absolute.has_parent_path() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    return absolute;
}

std::string own_name(const fs::path& path) { return valid_utf8(absolute_form(path).filename().string()); }

// Links followed, "." and ".." removed: one file has one resolved path, whichever way it was named.
std::string resolved_path(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) resolved = absolute_form(path);
    return resolved.string();
}

// The files a given path stands for (`given` kept by the caller for as long as they are);
// nothing when cancelled while listing a folder.
std::optional<std::vector<Entry>> entries_of(Given& given, const std::vector<std::string>& extensions,
                                             const CancelTest& cancelled) {
    const fs::path path(given.path);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        given.name = own_name(path);
        auto found_files = list_text_files(path, cancelled, extensions);
        if (!found_files) return std::nullopt;
        // The folders between the given one and its entries are real folders (the listing enters
        // no link), so the folder is resolved once and only a linked entry resolves on its own:
        // resolving every path would follow each of its components again, file after file.
        std::error_code failed;
        const std::string root = fs::weakly_canonical(path, failed).string();
        std::vector<Entry> entries;
        entries.reserve(found_files->size());
        for (auto& found : *found_files) {
            std::string resolved = found.link || failed ? std::string() : below(root, found.relative);
            entries.push_back({&given, std::move(found.relative), std::move(resolved)});
        }
        return entries;
    }
    given.name = own_name(path);
    given.parent_name = own_name(absolute_form(path).parent_path());
    return std::vector<Entry>{{&given, {}, {}}};
}

// Whether the file's name ends in ".zip", in any case, as its extension (a name ".zip" alone has none).
bool is_archive_name(std::string_view file) {
    const std::string_view name = file.substr(file.rfind('/') + 1);
    if (name.size() <= 4) return false;
    const std::string_view extension = name.substr(name.size() - 4);
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return extension[0] == '.' && lower(extension[1]) == 'z' && lower(extension[2]) == 'i' &&
           lower(extension[3]) == 'p';
}

// Reads and decodes one text file; a failure becomes its error line, naming the file once.
void import_text_file(const Entry& entry, const TextReading& reading, TextsRead& read) {
    ImportResult& out = read.result;
    // One path buffer a thread serves every file it reads.
    thread_local std::string file;
    file.assign(entry.given->path);
    if (!entry.relative.empty()) {
        if (!file.empty() && file.back() != '/') file += '/';
        file += entry.relative;
    }
    const std::string display = display_of(entry);
#ifdef PATH_MAX
    if (file.size() >= PATH_MAX) {
        out.errors.push_back(display + ": Its path is longer than the " + with_thousands(PATH_MAX) +
                             " bytes the system allows, so it cannot be opened; move it closer to the top folder.");
        return;
    }
#endif
    std::string bytes;
    try {
        bytes = read_whole_file(file.c_str());
    } catch (const Error& e) {
        out.errors.push_back(display + ": " + e.what());
        return;
    } catch (const std::bad_alloc&) {
        out.errors.push_back(display + ": The file is too large to be held in memory.");
        return;
    }
    std::optional<std::string> text = decode_imported(std::move(bytes), display, reading.encoding, out);
    if (!text) return;
    try {
        read_text(std::move(*text), reading.annotation, display, name_of(entry), subcorpus_of(entry),
                  valid_utf8(entry.resolved), read);
    } catch (const Error& e) {
        out.errors.push_back(e.what());  // a malformed line or a text too large to hold; it names the file
    } catch (const std::bad_alloc&) {
        out.errors.push_back(display + ": The file is too large to be held in memory.");
    }
}

// Texts read together: a block ends with the file that brings it to this many bytes, or with
// this many files, so that a caller taking the blocks one by one holds about one block of texts
// at a time, and a folder of huge files is not read whole before the first. The threads read at
// most a block ahead of the block being handed over.
constexpr size_t BLOCK_BYTES = size_t{8} << 20;
constexpr size_t BLOCK_FILES = 1024;

size_t bytes_held(const TextsRead& read) {
    size_t bytes = 0;
    for (const auto& d : read.result.documents) bytes += d->text.size();
    for (const auto& p : read.pending) bytes += p.annotated.text.size();
    return bytes;
}

// Reads and decodes the text files on every core, each into its own slot, and hands their
// documents and error lines over a block at a time in the given order: the result is that of a
// plain loop, and so are the blocks. While the calling thread hands a block over, the others read on.
bool import_text_files(const std::vector<const Entry*>& files, const TextReading& reading, const CancelTest& cancelled,
                       ProgressCount& count, const ImportTake& take, const DocumentReady& ready) {
    const OrderedAhead ahead{BLOCK_FILES, BLOCK_BYTES};
    std::vector<TextsRead> slots(std::min(files.size(), ahead.indexes));
    TextsRead block;
    size_t block_bytes = 0;
    size_t block_files = 0;
    const auto hand_over = [&] {
        // The block's annotated texts share one vocabulary.
        ImportResult taken = finished(std::move(block));
        block = {};
        block_bytes = block_files = 0;
        take(taken);
    };
    const bool done = parallel_ordered(
        files.size(),
        [&](size_t i) {
            TextsRead& slot = slots[i % ahead.indexes];
            import_text_file(*files[i], reading, slot);
            if (ready)
                for (const auto& d : slot.result.documents) ready(d);
            count.step();
            return bytes_held(slot);
        },
        [&](size_t i) {
            TextsRead& slot = slots[i % ahead.indexes];
            block_bytes += bytes_held(slot);
            ImportResult& from = slot.result;
            for (auto& line : from.errors) block.result.errors.push_back(std::move(line));
            for (auto& line : from.notices) block.result.notices.push_back(std::move(line));
            for (auto& doc : from.documents) block.result.documents.push_back(std::move(doc));
            for (auto& p : slot.pending) block.pending.push_back(std::move(p));
            slot = {};
            if (++block_files >= BLOCK_FILES || block_bytes >= BLOCK_BYTES) hand_over();
        },
        cancelled, ahead);
    if (!done) return false;
    if (block_files > 0) hand_over();
    return true;
}

// Imports the files given paths stand for, each counted as one step once read (a file met twice, or
// one that fails, too); false when cancelled.
// `seen` holds views of the resolved paths of the entries met so far, which stay for the whole import.
bool import_entries(std::vector<Entry>& entries, const TextReading& reading, const CancelTest& cancelled,
                    InflateBudget& budget, std::unordered_set<std::string_view>& seen, ProgressCount& count,
                    const ImportTake& take, const DocumentReady& ready) {
    if (!parallel_for(
            entries.size(),
            [&](size_t i) {
                if (entries[i].resolved.empty()) entries[i].resolved = resolved_path(file_of(entries[i]));
            },
            cancelled))
        return false;
    std::vector<const Entry*> texts;  // waiting to be read together
    for (size_t i = 0; i < entries.size(); ++i) {
        if (cancelled && cancelled()) return false;
        // Marked before reading, so a file that fails is neither tried nor reported twice.
        if (!seen.insert(entries[i].resolved).second) {
            count.step(entries[i].steps);
            continue;
        }
        if (!is_archive_name(entries[i].relative.empty() ? entries[i].given->path : entries[i].relative)) {
            texts.push_back(&entries[i]);
            continue;
        }
        if (!import_text_files(texts, reading, cancelled, count, take, ready)) return false;
        texts.clear();
        TextsRead read;
        // A step per member as it is done; an archive read otherwise than it was listed (changed
        // since) still counts exactly its own steps.
        uint64_t stepped = 0;
        const auto member_done = [&] {
            if (stepped == entries[i].steps) return;
            ++stepped;
            count.step();
        };
        if (!import_archive(file_of(entries[i]), display_of(entries[i]), valid_utf8(entries[i].resolved), reading,
                            cancelled, budget, read, member_done))
            return false;
        // The members' annotated texts share one vocabulary.
        ImportResult members = finished(std::move(read));
        take(members);
        count.step(entries[i].steps - stepped);
    }
    return import_text_files(texts, reading, cancelled, count, take, ready);
}

// Lists the files `paths` stand for (folders searched for `extensions`) into runs: an empty path
// splits the files into runs and gets its error line between them, so error lines stay in the order
// given; each run is read on every core. `givens` keeps what the entries of each path share.
// `total` gets the steps they count, an archive's members each, which its directory names before
// any is read. False when cancelled.
bool list_runs(const std::vector<std::string>& paths, const std::vector<std::string>& extensions,
               const CancelTest& cancelled, std::vector<std::vector<Entry>>& runs,
               std::vector<std::unique_ptr<Given>>& givens, uint64_t& total) {
    runs.assign(1, {});
    for (const auto& path : paths) {
        if (cancelled && cancelled()) return false;
        if (path.empty()) {
            runs.emplace_back();
            continue;
        }
        givens.push_back(std::make_unique<Given>(Given{path, {}, {}}));
        auto entries = entries_of(*givens.back(), extensions, cancelled);
        if (!entries) return false;
        for (Entry& entry : *entries) {
            if (is_archive_name(entry.relative.empty() ? entry.given->path : entry.relative))
                entry.steps = archive_steps(file_of(entry), extensions);
            total += entry.steps;
        }
        if (runs.back().empty())
            runs.back() = std::move(*entries);  // not a second array of a large folder's entries
        else
            runs.back().insert(runs.back().end(), std::make_move_iterator(entries->begin()),
                               std::make_move_iterator(entries->end()));
    }
    return true;
}

}  // namespace

bool import_paths_by_block(const std::vector<std::string>& paths, const TextEncoding& encoding,
                           const CancelTest& cancelled, uint64_t inflate_budget, const ProgressReport& progress,
                           const ImportTake& take, const DocumentReady& ready) {
    return import_paths_by_block(paths, encoding, AnnotationChoice{}, cancelled, inflate_budget, progress, take, ready);
}

bool import_paths_by_block(const std::vector<std::string>& paths, const TextEncoding& encoding,
                           const AnnotationChoice& annotation, const CancelTest& cancelled, uint64_t inflate_budget,
                           const ProgressReport& progress, const ImportTake& take_block, const DocumentReady& ready) {
    // A separator that cannot split is refused before any file is read, as an unknown encoding is.
    if (annotation.kind == AnnotationKind::inline_tags) check_tag_separator(annotation.tag_separator);
    const TextReading reading{encoding, annotation};
    const auto stop = [&] { return cancelled && cancelled(); };
    // Lines quote file and member names, which may hold escape sequences for a terminal.
    const ImportTake take = [&take_block](ImportResult& block) {
        for (auto& line : block.errors) line = shown_text(line);
        for (auto& line : block.notices) line = shown_text(line);
        take_block(block);
    };
    if (inflate_budget == 0) inflate_budget = default_inflate_budget();
    InflateBudget budget{inflate_budget, inflate_budget};
    // Everything is listed first, so that the number of files is known before the first is read.
    std::vector<std::vector<Entry>> runs;
    std::vector<std::unique_ptr<Given>> givens;  // what the entries of each path share
    uint64_t total = 0;
    if (!list_runs(paths, text_extensions(annotation), cancelled, runs, givens, total)) return false;
    ProgressCount count(progress, total);
    // Views of the entries' resolved paths: `runs` stays as it is until the end.
    std::unordered_set<std::string_view> seen;
    seen.reserve(total);
    for (size_t r = 0; r < runs.size(); ++r) {
        // It would otherwise resolve to the working folder, which the user never chose.
        if (r > 0) {
            ImportResult line;
            line.errors.push_back("An empty path names no file.");
            take(line);
        }
        if (!import_entries(runs[r], reading, cancelled, budget, seen, count, take, ready)) return false;
    }
    // Each document classified its language when it was made; a late cancel still discards all.
    return !stop();
}

ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding, const CancelTest& cancelled,
                          uint64_t inflate_budget, const ProgressReport& progress, EncodingChooser chooser) {
    return import_paths(paths, encoding, AnnotationChoice{}, cancelled, inflate_budget, progress, chooser);
}

ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding,
                          const AnnotationChoice& annotation, const CancelTest& cancelled, uint64_t inflate_budget,
                          const ProgressReport& progress, EncodingChooser chooser) {
    ImportResult out;
    const TextEncoding reading{encoding, chooser};
    const bool done = import_paths_by_block(paths, reading, annotation, cancelled, inflate_budget, progress,
                                            [&](ImportResult& block) {
                                                for (auto& line : block.errors) out.errors.push_back(std::move(line));
                                                for (auto& line : block.notices) out.notices.push_back(std::move(line));
                                                for (auto& doc : block.documents)
                                                    out.documents.push_back(std::move(doc));
                                            });
    return done ? out : ImportResult{};
}

}  // namespace tess
