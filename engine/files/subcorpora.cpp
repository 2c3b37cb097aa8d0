/*
 * Assigns loaded documents to subcorpora from a two-column table. The table is decoded, cut into
 * lines and fields and gathered into a Mapping; each document's name is then looked up there in up
 * to four spellings, from the fullest to the shortest. Table names and document names both go
 * through normalize_name, so a change to it must serve both sides. Matches are collected first and
 * the groups are written in a separate last step, after the checks that can refuse the table.
 */
#include "engine/files/subcorpora.h"

#include <unordered_map>
#include <vector>

#include "engine/files/file_io.h"
#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/decode.h"
#include "engine/text/text_trim.h"
#include "engine/text/utf8.h"

namespace tess {
namespace {

// The three members move together: entries[i] and written[i] come from the same table line, and
// index maps the normalized name to that i.
struct Mapping {
    std::vector<std::pair<std::string, std::string>> entries;  // normalized name -> subcorpus, table order
    std::vector<std::string> written;                          // each entry's name as the table writes it
    std::unordered_map<std::string, size_t> index;
};

// Lines split at every Unicode line boundary (CR LF counts once); a final break starts no new line.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The views point into `text`, so the caller keeps that string alive while it uses them.
    std::vector<std::string_view> lines;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* line_start = begin;
    const char* p = begin;
    while (p < end) {
        // Taken before next() moves p on, so that the line ends before its break and not after it.
        const char* here = p;
        const char32_t c = utf8::next(p, end);
        const bool boundary =
            (c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!boundary) continue;
        lines.emplace_back(line_start, static_cast<size_t>(here - line_start));
        // Without this step "a\r\nb" would give an empty line between the two, and the line
        // numbers in read_mapping's messages would run ahead.
        if (c == '\r' && p < end && *p == '\n') ++p;
        line_start = p;
    }
    if (line_start < end) lines.emplace_back(line_start, static_cast<size_t>(end - line_start));
    return lines;
}

// Splits a table line into its fields: at tabs when it holds one, else at the first whitespace run.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    // A tab anywhere rules out splitting at spaces, so "my text.txt", tab, "news" keeps the space
    // in its name. Two tabs give three fields, which read_mapping refuses.
    if (line.find('\t') != std::string_view::npos) {
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(trim_whitespace(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        return fields;
    }
    // Trimmed first, so that a leading space does not yield an empty name. "a.txt  late news"
    // gives "a.txt" and "late news": later spaces stay in the subcorpus.
    const std::string_view rest = trim_whitespace(line);
    const char* const end = rest.data() + rest.size();
    const char* p = rest.data();
    while (p < end) {
        const char* here = p;
        if (utf8::is_whitespace(utf8::next(p, end))) {
            fields.emplace_back(rest.data(), static_cast<size_t>(here - rest.data()));
            fields.push_back(trim_whitespace(std::string_view(p, static_cast<size_t>(end - p))));
            return fields;
        }
    }
    fields.push_back(rest);
    return fields;
}

// Makes the key that both sides are compared by: "Texts\A.TXT" becomes "texts/a.txt". Replacing
// single bytes cannot damage UTF-8, where a backslash byte is never part of a longer character.
std::string normalize_name(std::string_view name) {
    std::string slashed(name);
    for (char& c : slashed)
        if (c == '\\') c = '/';
    return fold_case(slashed);
}

// The name without the last extension of its final component; a full stop that is the first or the
// last character of that component starts no extension.
std::string_view without_extension(std::string_view name) {
    // Only "/" is sought, so the name must be normalized already. "x/b.tar.gz" gives "x/b.tar",
    // while "v1.2/notes" and ".notes" come back unchanged because their last dot is not inside the
    // final component.
    const size_t slash = name.rfind('/');
    const size_t component = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= component || dot + 1 == name.size()) return name;
    return name.substr(0, dot);
}

Mapping read_mapping(const std::string& path, std::string_view encoding) {
    const std::string text = decode(read_file_bytes(path, FileKinds::PipesToo), path, encoding);
    Mapping mapping;
    int64_t number = 0;
    for (const auto line : split_lines(text)) {
        // Blank lines are counted before they are skipped, so the number in a message is the
        // line's place in the file.
        ++number;
        if (trim_whitespace(line).empty()) continue;
        const auto fields = split_fields(line);
        if (fields.size() != 2 || fields[0].empty() || fields[1].empty())
            throw Error("Line " + std::to_string(number) + ": expected filename and subcorpus separated by a tab.");
        std::string name = normalize_name(fields[0]);
        // The name is copied into the index and not moved, since the new entry and the conflict
        // message still need it. A repeated name with the same subcorpus is accepted and keeps its
        // first spelling; the subcorpora are compared exactly, with case.
        auto [it, inserted] = mapping.index.try_emplace(name, mapping.entries.size());
        if (inserted) {
            mapping.entries.emplace_back(std::move(name), std::string(fields[1]));
            mapping.written.emplace_back(fields[0]);
        } else if (mapping.entries[it->second].second != fields[1])
            throw Error("Line " + std::to_string(number) + ": conflicting subcorpora for " + name + ".");
    }
    if (mapping.entries.empty()) throw Error("The mapping table is empty.");
    return mapping;
}

}  // namespace

std::pair<int64_t, int64_t> apply_subcorpora(const Docs& docs, const std::string& path, std::string_view encoding) {
    const SubcorpusMapping done = map_subcorpora(docs, path, encoding);
    return {done.matched, static_cast<int64_t>(done.unmatched.size())};
}

SubcorpusMapping map_subcorpora(const Docs& docs, const std::string& path, std::string_view encoding) {
    const Mapping mapping = read_mapping(path, encoding);
    std::vector<bool> used(mapping.entries.size(), false);
    // Holds pointers into `docs` and `mapping.entries`; neither may change before the groups are
    // written.
    std::vector<std::pair<Document*, const std::string*>> matched;
    for (const auto& d : docs) {
        const std::string name = normalize_name(d->name);
        const size_t slash = name.rfind('/');
        const std::string_view whole(name);
        const std::string_view base = slash == std::string::npos ? whole : whole.substr(slash + 1);
        // For "x/a.txt" the order is "x/a.txt", "a.txt", "x/a", "a", and the first hit wins, so a
        // fuller name in the table beats a shorter one. Only the document's name is shortened.
        // Several documents may match the same entry.
        for (const std::string_view candidate : {whole, base, without_extension(whole), without_extension(base)}) {
            const auto it = mapping.index.find(std::string(candidate));
            if (it == mapping.index.end()) continue;
            matched.emplace_back(d.get(), &mapping.entries[it->second].second);
            used[it->second] = true;
            break;
        }
    }
    if (matched.empty()) throw Error("No mapping filenames match the loaded corpus.");
    for (const auto& [doc, subcorpus] : matched) doc->group = *subcorpus;
    SubcorpusMapping out;
    out.matched = static_cast<int64_t>(matched.size());
    for (size_t i = 0; i < used.size(); ++i)
        if (!used[i]) out.unmatched.push_back(mapping.written[i]);
    return out;
}

}  // namespace tess
