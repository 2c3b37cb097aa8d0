#include "engine/files/import.h"

#include <atomic>
#include <climits>
#include <cctype>
#include <filesystem>
#include <iterator>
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

// One file to import: from a given folder, or a path given on its own.
// Plain text, not paths: a folder may list hundreds of thousands of them.
struct Entry {
    std::string file;     // the path to open
    std::string display;  // names the file in error lines and, for texts, in decode's message
    std::string name;     // the document's name
    std::string subcorpus;
    std::string resolved;  // the resolved path: from the listing when it knows it, else found before reading
    uint64_t steps = 1;    // what it counts in the progress: 1, or an archive's members
};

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

// `relative` (components joined by "/") below the folder `folder`, as the path's own text.
std::string below(const std::string& folder, const std::string& relative) {
    std::string out = folder;
    if (!out.empty() && out.back() != '/') out += '/';
    return out += relative;
}

// The files a given path stands for; nothing when cancelled while listing a folder.
std::optional<std::vector<Entry>> entries_of(const std::string& given, const std::vector<std::string>& extensions,
                                             const CancelTest& cancelled) {
    const fs::path path(given);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        const std::string folder_name = own_name(path);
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
            std::string name = valid_utf8(found.relative.substr(found.relative.rfind('/') + 1));
            std::string subcorpus = found.folder == "." ? folder_name : found.folder;
            std::string resolved = found.link || failed ? std::string() : below(root, found.relative);
            entries.push_back({below(given, found.relative), std::move(found.display), std::move(name),
                               std::move(subcorpus), std::move(resolved)});
            found = {};  // its text is in the entry now
        }
        return entries;
    }
    std::string name = own_name(path);
    return std::vector<Entry>{{given, name, name, own_name(absolute_form(path).parent_path()), {}}};
}

bool is_archive_name(std::string_view file) {
    std::string extension = fs::path(file.substr(file.rfind('/') + 1)).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".zip";
}

// Reads and decodes one text file; a failure becomes its error line, naming the file once.
void import_text_file(const Entry& entry, const std::string& resolved, const TextReading& reading, TextsRead& read) {
    ImportResult& out = read.result;
#ifdef PATH_MAX
    if (entry.file.size() >= PATH_MAX) {
        out.errors.push_back(entry.display + ": Its path is longer than the " + with_thousands(PATH_MAX) +
                             " bytes the system allows, so it cannot be opened; move it closer to the top folder.");
        return;
    }
#endif
    std::string bytes;
    try {
        bytes = read_whole_file(entry.file);
    } catch (const Error& e) {
        out.errors.push_back(entry.display + ": " + e.what());
        return;
    } catch (const std::bad_alloc&) {
        out.errors.push_back(entry.display + ": The file is too large to be held in memory.");
        return;
    }
    std::optional<std::string> text = decode_imported(std::move(bytes), entry.display, reading.encoding, out);
    if (!text) return;
    try {
        read_text(std::move(*text), reading.annotation, entry.display, entry.name, entry.subcorpus,
                  valid_utf8(resolved), read);
    } catch (const Error& e) {
        out.errors.push_back(e.what());  // a malformed line or a text too large to hold; it names the file
    } catch (const std::bad_alloc&) {
        out.errors.push_back(entry.display + ": The file is too large to be held in memory.");
    }
}

// Texts read together: a block ends once it holds this many bytes (each thread finishing the
// file it took) or this many files, so that a caller taking the blocks one by one holds about one
// block of texts at a time, and a folder of huge files is not read whole before the first.
constexpr size_t BLOCK_BYTES = size_t{8} << 20;
constexpr size_t BLOCK_FILES = 1024;

// Reads and decodes the text files on every core, each into its own slot, and hands their
// documents and error lines over a block at a time in the given order: the result is that of a
// plain loop. Threads take files in increasing order; a thread that finds the block full leaves
// its file to the next block, and a file read ahead of such a gap waits in its slot.
// Kept whole: reading, decoding and the stop request of a block of files meet in one place.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool import_text_files(const std::vector<const Entry*>& files, const TextReading& reading, const CancelTest& cancelled,
                       ProgressCount& count, const ImportTake& take) {
    std::vector<TextsRead> slots(files.size());
    const auto held_by = [](const TextsRead& slot) {
        size_t bytes = 0;
        for (const auto& d : slot.result.documents) bytes += d->text.size();
        for (const auto& p : slot.pending) bytes += p.annotated.text.size();
        return bytes;
    };
    std::vector<uint8_t> done(files.size(), 0);
    for (size_t begin = 0; begin < files.size();) {
        const size_t n = std::min(files.size() - begin, BLOCK_FILES);
        size_t held = 0;  // texts read ahead by the last block
        for (size_t i = begin; i < begin + n; ++i) held += held_by(slots[i]);
        std::atomic<size_t> bytes{held};
        if (!parallel_for(
                n,
                [&](size_t k) {
                    const size_t i = begin + k;
                    if (done[i] || (k > 0 && bytes.load(std::memory_order_relaxed) >= BLOCK_BYTES)) return;
                    import_text_file(*files[i], files[i]->resolved, reading, slots[i]);
                    bytes += held_by(slots[i]);
                    done[i] = 1;
                    count.step();
                },
                cancelled))
            return false;
        size_t end = begin;
        while (end < files.size() && done[end]) ++end;
        TextsRead read;
        for (size_t i = begin; i < end; ++i) {
            ImportResult& slot = slots[i].result;
            for (auto& line : slot.errors) read.result.errors.push_back(std::move(line));
            for (auto& line : slot.notices) read.result.notices.push_back(std::move(line));
            for (auto& doc : slot.documents) read.result.documents.push_back(std::move(doc));
            for (auto& p : slots[i].pending) read.pending.push_back(std::move(p));
            slots[i] = {};
        }
        // The block's annotated texts share one vocabulary.
        ImportResult block = finished(std::move(read));
        take(block);
        begin = end;
    }
    return true;
}

// Imports the files given paths stand for, each counted as one step once read (a file met twice, or
// one that fails, too); false when cancelled.
// `seen` holds views of the resolved paths of the entries met so far, which stay for the whole import.
bool import_entries(std::vector<Entry>& entries, const TextReading& reading, const CancelTest& cancelled,
                    InflateBudget& budget, std::unordered_set<std::string_view>& seen, ProgressCount& count,
                    const ImportTake& take) {
    if (!parallel_for(
            entries.size(),
            [&](size_t i) {
                if (entries[i].resolved.empty()) entries[i].resolved = resolved_path(entries[i].file);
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
        if (!is_archive_name(entries[i].file)) {
            texts.push_back(&entries[i]);
            continue;
        }
        if (!import_text_files(texts, reading, cancelled, count, take)) return false;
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
        if (!import_archive(entries[i].file, entries[i].display, valid_utf8(entries[i].resolved), reading, cancelled,
                            budget, read, member_done))
            return false;
        // The members' annotated texts share one vocabulary.
        ImportResult members = finished(std::move(read));
        take(members);
        count.step(entries[i].steps - stepped);
    }
    return import_text_files(texts, reading, cancelled, count, take);
}

// Lists the files `paths` stand for (folders searched for `extensions`) into runs: an empty path splits the files into runs and gets
// its error line between them, so error lines stay in the order given; each run is read on every
// core. `total` gets the steps they count, an archive's members each, which its directory names
// before any is read. False when cancelled.
bool list_runs(const std::vector<std::string>& paths, const std::vector<std::string>& extensions,
               const CancelTest& cancelled, std::vector<std::vector<Entry>>& runs, uint64_t& total) {
    runs.assign(1, {});
    for (const auto& given : paths) {
        if (cancelled && cancelled()) return false;
        if (given.empty()) {
            runs.emplace_back();
            continue;
        }
        auto entries = entries_of(given, extensions, cancelled);
        if (!entries) return false;
        for (Entry& entry : *entries) {
            if (is_archive_name(entry.file)) entry.steps = archive_steps(entry.file, extensions);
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
                           const ImportTake& take) {
    return import_paths_by_block(paths, encoding, AnnotationChoice{}, cancelled, inflate_budget, progress, take);
}

bool import_paths_by_block(const std::vector<std::string>& paths, const TextEncoding& encoding,
                           const AnnotationChoice& annotation, const CancelTest& cancelled, uint64_t inflate_budget,
                           const ProgressReport& progress, const ImportTake& take_block) {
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
    uint64_t total = 0;
    if (!list_runs(paths, text_extensions(annotation), cancelled, runs, total)) return false;
    ProgressCount count(progress, total);
    // Views of the entries' resolved paths: `runs` stays as it is until the end.
    std::unordered_set<std::string_view> seen;
    for (size_t r = 0; r < runs.size(); ++r) {
        // It would otherwise resolve to the working folder, which the user never chose.
        if (r > 0) {
            ImportResult line;
            line.errors.push_back("An empty path names no file.");
            take(line);
        }
        if (!import_entries(runs[r], reading, cancelled, budget, seen, count, take)) return false;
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
