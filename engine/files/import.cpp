#include "engine/files/import.h"

#include <climits>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <system_error>

#include "engine/files/archive_import.h"
#include "engine/files/file_read.h"
#include "engine/files/folder_scan.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/records/parallel.h"
#include "engine/text/decode.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace fs = std::filesystem;

namespace {

// One file to import: from a given folder, or a path given on its own.
struct Entry {
    fs::path file;
    std::string display;  // names the file in error lines and, for texts, in decode's message
    std::string name;     // the document's name
    std::string subcorpus;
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

// The files a given path stands for; nothing when cancelled while listing a folder.
std::optional<std::vector<Entry>> entries_of(const std::string& given, const std::vector<std::string>& extensions,
                                             const CancelTest& cancelled) {
    const fs::path path(given);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        const std::string folder_name = own_name(path);
        auto found_files = list_text_files(path, cancelled, extensions);
        if (!found_files) return std::nullopt;
        std::vector<Entry> entries;
        for (auto& found : *found_files) {
            std::string name = valid_utf8(found.file.filename().string());
            std::string subcorpus = found.folder == "." ? folder_name : found.folder;
            entries.push_back({std::move(found.file), std::move(found.display), std::move(name), std::move(subcorpus)});
        }
        return entries;
    }
    std::string name = own_name(path);
    return std::vector<Entry>{{path, name, name, own_name(absolute_form(path).parent_path())}};
}

bool is_archive_name(const fs::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".zip";
}

// Reads and decodes one text file; a failure becomes its error line, naming the file once.
void import_text_file(const Entry& entry, const std::string& resolved, const TextReading& reading, ImportResult& out) {
#ifdef PATH_MAX
    if (entry.file.native().size() >= PATH_MAX) {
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
    std::string text;
    try {
        text = decode_owned(std::move(bytes), entry.display, reading.encoding);
    } catch (const UnknownEncoding&) {
        throw;
    } catch (const MalformedText& e) {
        out.errors.push_back(entry.display + ": " + e.what());
        return;
    } catch (const Error& e) {
        out.errors.push_back(e.what());  // decode's own message begins with the display name
        return;
    } catch (const std::bad_alloc&) {
        out.errors.push_back(entry.display + ": The file is too large to be held in memory.");
        return;
    }
    try {
        out.documents.push_back(read_document(std::move(text), reading.annotation, entry.display, entry.name,
                                              entry.subcorpus, valid_utf8(resolved)));
    } catch (const Error& e) {
        out.errors.push_back(e.what());  // a malformed line or a text too large to hold; it names the file
    } catch (const std::bad_alloc&) {
        out.errors.push_back(entry.display + ": The file is too large to be held in memory.");
    }
}

// Reads and decodes the text files on every core, each into its own slot, then appends their
// documents and error lines in the given order: the result is that of a plain loop.
bool import_text_files(const std::vector<std::pair<const Entry*, const std::string*>>& files,
                       const TextReading& reading, const CancelTest& cancelled, ProgressCount& count,
                       ImportResult& out) {
    std::vector<ImportResult> slots(files.size());
    if (!parallel_for(
            files.size(),
            [&](size_t i) {
                import_text_file(*files[i].first, *files[i].second, reading, slots[i]);
                count.step();
            },
            cancelled))
        return false;
    for (auto& slot : slots) {
        for (auto& line : slot.errors) out.errors.push_back(std::move(line));
        for (auto& doc : slot.documents) out.documents.push_back(std::move(doc));
    }
    return true;
}

// Imports the files given paths stand for, each counted as one step once read (a file met twice, or
// one that fails, too); false when cancelled.
bool import_entries(const std::vector<Entry>& entries, const TextReading& reading, const CancelTest& cancelled,
                    InflateBudget& budget, std::set<std::string>& seen, ProgressCount& count, ImportResult& out) {
    std::vector<std::string> resolved(entries.size());
    if (!parallel_for(
            entries.size(), [&](size_t i) { resolved[i] = resolved_path(entries[i].file); }, cancelled))
        return false;
    std::vector<std::pair<const Entry*, const std::string*>> texts;  // waiting to be read together
    for (size_t i = 0; i < entries.size(); ++i) {
        if (cancelled && cancelled()) return false;
        // Marked before reading, so a file that fails is neither tried nor reported twice.
        if (!seen.insert(resolved[i]).second) {
            count.step();
            continue;
        }
        if (!is_archive_name(entries[i].file)) {
            texts.emplace_back(&entries[i], &resolved[i]);
            continue;
        }
        if (!import_text_files(texts, reading, cancelled, count, out)) return false;
        texts.clear();
        if (!import_archive(entries[i].file.string(), entries[i].display, valid_utf8(resolved[i]), reading, cancelled,
                            budget, out))
            return false;
        count.step();
    }
    return import_text_files(texts, reading, cancelled, count, out);
}

}  // namespace

ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding, const CancelTest& cancelled,
                          uint64_t inflate_budget, const ProgressReport& progress) {
    return import_paths(paths, encoding, AnnotationChoice{}, cancelled, inflate_budget, progress);
}

ImportResult import_paths(const std::vector<std::string>& paths, std::string_view encoding,
                          const AnnotationChoice& annotation, const CancelTest& cancelled, uint64_t inflate_budget,
                          const ProgressReport& progress) {
    // A separator that cannot split is refused before any file is read, as an unknown encoding is.
    if (annotation.kind == AnnotationKind::inline_tags) check_tag_separator(annotation.tag_separator);
    const TextReading reading{encoding, annotation};
    const auto stop = [&] { return cancelled && cancelled(); };
    ImportResult out;
    if (inflate_budget == 0) inflate_budget = default_inflate_budget();
    InflateBudget budget{inflate_budget, inflate_budget};
    // Everything is listed first, so that the number of files is known before the first is read.
    // An empty path splits the files into runs and gets its error line between them, so error
    // lines stay in the order given; each run is read on every core.
    std::vector<std::vector<Entry>> runs(1);
    uint64_t total = 0;
    for (const auto& given : paths) {
        if (stop()) return {};
        if (given.empty()) {
            runs.emplace_back();
            continue;
        }
        auto entries = entries_of(given, text_extensions(annotation), cancelled);
        if (!entries) return {};
        total += entries->size();
        runs.back().insert(runs.back().end(), std::make_move_iterator(entries->begin()),
                           std::make_move_iterator(entries->end()));
    }
    ProgressCount count(progress, total);
    std::set<std::string> seen;
    for (size_t r = 0; r < runs.size(); ++r) {
        // It would otherwise resolve to the working folder, which the user never chose.
        if (r > 0) out.errors.push_back("An empty path names no file.");
        if (!import_entries(runs[r], reading, cancelled, budget, seen, count, out)) return {};
    }
    // Each document classified its language when it was made; a late cancel still discards all.
    if (stop()) return {};
    return out;
}

}  // namespace tess
