#include "engine/files/project.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/files/file_io.h"
#include "engine/files/json_reader.h"
#include "engine/files/json_text.h"
#include "engine/files/project_categories.h"
#include "engine/records/errors.h"
#include "engine/text/utf8_check.h"

namespace tess {
namespace {

const char* const FORMAT = "Mirelda Tessarow 2";
const char* const UNSUPPORTED = "Unsupported Tessarow 2 corpus project.";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

void stop_if(const CancelTest& cancelled) {
    if (cancelled && cancelled()) throw Cancelled();
}

void append_documents(std::string& out, const Docs& docs, const CancelTest& cancelled) {
    out += '[';
    bool first = true;
    for (const auto& d : docs) {
        stop_if(cancelled);
        if (!first) out += ", ";
        first = false;
        out += "{\"name\": ";
        append_json_string(out, d->name);
        out += ", \"group\": ";
        append_json_string(out, d->group);
        out += ", \"text\": ";
        append_json_string(out, d->text);
        out += ", \"source\": ";
        append_json_string(out, d->source);
        if (d->annotation) {
            // The tokens with their tags and lemmas, as lines of word, tag and lemma.
            std::string lines;
            append_annotation_lines(lines, d->text, *d->annotation);
            out += ", \"annotation\": ";
            append_json_string(out, lines);
        }
        out += '}';
    }
    out += ']';
}

bool any_annotated(const Docs& docs) {
    return std::any_of(docs.begin(), docs.end(), [](const DocPtr& d) { return d->annotation != nullptr; });
}

std::string project_json(const Docs& docs, const Docs& refs, const LineCategories& categories,
                         const CancelTest& cancelled) {
    const std::optional<std::string> categorised = categories_json(categories, docs);
    std::string out = "{\"format\": ";
    append_json_string(out, FORMAT);
    // A project of plain texts without line categories stays in the first version, byte for byte,
    // which every release reads; one that holds annotated texts or line categories needs the version
    // that added them.
    out += categorised || any_annotated(docs) || any_annotated(refs) ? ", \"version\": 2" : ", \"version\": 1";
    out += ", \"documents\": ";
    append_documents(out, docs, cancelled);
    out += ", \"reference\": ";
    append_documents(out, refs, cancelled);
    if (categorised) {
        out += ", \"categories\": ";
        out += *categorised;
    }
    out += '}';
    return out;
}

// One of the two lists of a project as read: its documents, or the first fault that makes the
// project damaged. A fault is kept rather than thrown so that the whole file is read first: a file
// that is no JSON, or a project of another format, says so before any fault of its contents.
// One entry as read: a document is made of it once the whole file is read, so that the annotated
// texts of the project share one vocabulary.
struct EntryRead {
    std::string name, group, text, source;
    std::shared_ptr<Annotation> annotation;  // null for a plain text
};

struct ListRead {
    bool present = false;
    std::vector<EntryRead> docs;
    std::optional<std::string> fault;
    // The first entry with an annotation: the first version knows no such member, and the version
    // may come after the lists in the file.
    std::optional<std::string> first_annotated;
};

struct ProjectRead {
    bool top_is_object = false;
    bool format_matches = false;
    bool version_matches = false;
    double version = 0;
    ListRead documents;
    ListRead reference;
    CategoriesRead categories;
};

// The four texts of one entry; a member that is there but holds no text is remembered as such.
struct EntryField {
    const char* key;
    bool required;
    bool present = false;
    bool is_text = false;
    std::string value;
};

// The entry of fields read and checked (name, group, text, source, annotation), or the fault of an
// annotation that is damaged or does not give the entry's text.
void take_entry(EntryField (&fields)[5], const std::string& where, ListRead& list) {
    if (!fields[4].present) {
        list.docs.push_back({std::move(fields[0].value), std::move(fields[1].value), std::move(fields[2].value),
                             std::move(fields[3].value), nullptr});
        return;
    }
    if (!list.first_annotated) list.first_annotated = where;
    AnnotatedText annotated;
    try {
        annotated = annotation_from_lines(fields[4].value);
    } catch (const Error& e) {
        list.fault = "the annotation of " + where + " is damaged (" + e.what() + ")";
        return;
    }
    if (annotated.text != fields[2].value) {
        list.fault = "the annotation of " + where + " does not give its text";
        return;
    }
    list.docs.push_back({std::move(fields[0].value), std::move(fields[1].value), std::move(annotated.text),
                         std::move(fields[3].value), std::move(annotated.annotation)});
}

void read_entry(JsonReader& reader, const std::string& where, ListRead& list) {
    EntryField fields[] = {{"name", true, false, false, {}},
                           {"group", true, false, false, {}},
                           {"text", true, false, false, {}},
                           {"source", false, false, false, {}},
                           {"annotation", false, false, false, {}}};
    std::optional<std::string> unknown;
    std::string key;
    reader.open_object();
    for (bool first = true; reader.next_member(first, key); first = false) {
        EntryField* field = nullptr;
        for (auto& f : fields)
            if (key == f.key) field = &f;
        if (!field) {
            if (!unknown) unknown = key;
            reader.skip_value();
            continue;
        }
        field->present = true;
        field->is_text = reader.peek() == '"';
        if (field->is_text)
            reader.read_text(field->value);
        else
            reader.skip_value();
    }
    if (unknown) {
        list.fault = where + " holds an unknown member \"" + *unknown + "\"";
        return;
    }
    for (const auto& f : fields) {
        if (!f.present && f.required) {
            list.fault = where + " lacks \"" + f.key + "\"";
            return;
        }
        if (f.present && !f.is_text) {
            // Appended rather than concatenated: GCC 12's -Wrestrict misreads a literal + string
            // chain once Debian's hardening flags inline it.
            std::string fault = "\"";
            fault += f.key;
            fault += "\" of ";
            fault += where;
            fault += " is not a text";
            list.fault = std::move(fault);
            return;
        }
    }
    take_entry(fields, where, list);
}

void read_list(JsonReader& reader, const std::string& key, ListRead& list) {
    list = ListRead{};
    list.present = true;
    // Once the project is damaged, the rest is only checked as JSON.
    read_checked_list(reader, list.fault, "\"" + key + "\" is not a list", [&](size_t entry) {
        const std::string where = "entry " + std::to_string(entry) + " of \"" + key + "\"";
        if (reader.peek() != '{') {
            list.fault = where + " is not an object";
            reader.skip_value();
            return;
        }
        read_entry(reader, where, list);
    });
    if (list.fault) list.docs.clear();
}

ProjectRead read_project(std::string_view json, const CancelTest& cancelled) {
    JsonReader reader(json, cancelled);
    ProjectRead read;
    if (reader.peek() != '{') {
        reader.skip_value();
        reader.expect_end();
        return read;
    }
    read.top_is_object = true;
    reader.open_object();
    std::string key, format;
    // A member named twice counts with its last value, as with most JSON readers.
    for (bool first = true; reader.next_member(first, key); first = false) {
        if (key == "format") {
            read.format_matches = reader.peek() == '"';
            if (read.format_matches) {
                reader.read_text(format);
                read.format_matches = format == FORMAT;
            } else {
                reader.skip_value();
            }
        } else if (key == "version") {
            const char c = reader.peek();
            if (c == '-' || (c >= '0' && c <= '9')) {
                read.version = reader.read_number();
                read.version_matches = read.version == 1.0 || read.version == 2.0;
            } else {
                read.version_matches = false;
                reader.skip_value();
            }
        } else if (key == "documents" || key == "reference") {
            read_list(reader, key, key == "documents" ? read.documents : read.reference);
        } else if (key == "categories") {
            read_categories(reader, read.categories);
        } else {
            reader.skip_value();
        }
    }
    reader.expect_end();
    return read;
}

[[noreturn]] void damaged(const std::string& path, const std::string& fault) {
    throw Error("The corpus project " + path + " is damaged: " + fault + ".");
}

void check(const ListRead& list, const char* key, double version, const std::string& path) {
    if (!list.present) damaged(path, std::string("it lacks \"") + key + "\"");
    if (list.fault) damaged(path, *list.fault);
    if (version < 2 && list.first_annotated)
        damaged(path, *list.first_annotated + " holds an unknown member \"annotation\"");
}

Docs documents_of(std::vector<EntryRead>& entries) {
    Docs docs;
    docs.reserve(entries.size());
    for (auto& e : entries)
        docs.push_back(std::make_shared<Document>(std::move(e.name), std::move(e.group), std::move(e.text),
                                                  std::move(e.source), std::move(e.annotation)));
    return docs;
}

// Two upper-case digits, high half first: 195 gives 12 and 3, hence 0xC3.
std::string hex_byte(unsigned char byte) {
    static const char HEX[] = "0123456789ABCDEF";
    return std::string("0x") + HEX[byte >> 4] + HEX[byte & 0xF];
}

}  // namespace

std::string project_json(const Docs& docs, const Docs& refs, const LineCategories& categories) {
    return project_json(docs, refs, categories, {});
}

void save_project(const std::string& path, const Docs& docs, const Docs& refs, const CancelTest& cancelled) {
    save_project(path, docs, refs, LineCategories(), cancelled);
}

void save_project(const std::string& path, const Docs& docs, const Docs& refs, const LineCategories& categories,
                  const CancelTest& cancelled) {
    const std::string json = project_json(docs, refs, categories, cancelled);
    stop_if(cancelled);
    replace_file(path, json);
}

bool begins_like_project(std::string_view head) {
    if (head.starts_with(BYTE_ORDER_MARK)) head.remove_prefix(BYTE_ORDER_MARK.size());
    // Passes white space and then one exact part, moving head behind it, so the calls below must
    // come in the order of the text. A head that ends too early fails: as saved, the beginning
    // takes 31 bytes up to the closing quote of the format.
    const auto expect = [&head](std::string_view part) {
        const size_t text = head.find_first_not_of(" \t\r\n");
        if (text == std::string_view::npos || head.substr(text, part.size()) != part) return false;
        head.remove_prefix(text + part.size());
        return true;
    };
    // The last part repeats FORMAT in quotes, so the two must change together.
    return expect("{") && expect("\"format\"") && expect(":") && expect("\"Mirelda Tessarow 2\"");
}

std::pair<Docs, Docs> open_project(const std::string& path, const CancelTest& cancelled) {
    ProjectContents read = read_project_file(path, cancelled);
    return {std::move(read.docs), std::move(read.refs)};
}

ProjectContents read_project_file(const std::string& path, const CancelTest& cancelled) {
    const std::string bytes = read_file_bytes(path);
    stop_if(cancelled);
    const size_t skip = bytes.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
    const std::string_view json = std::string_view(bytes).substr(skip);
    // Offsets in messages count from the start of the file, byte-order mark included, as a byte
    // viewer shows them.
    if (const auto fault = find_utf8_fault(json))
        throw Error(path + " is not a corpus project: it is not UTF-8, since the byte " + hex_byte(fault->byte) +
                    " at byte " + std::to_string(fault->offset + skip) + " " + fault->problem + ".");
    ProjectRead read;
    try {
        read = read_project(json, cancelled);
    } catch (const JsonSyntaxError& e) {
        throw Error(path + " is not a corpus project: " + e.problem + " at byte " + std::to_string(e.offset + skip) +
                    ".");
    }
    if (!read.top_is_object || !read.format_matches || !read.version_matches) throw Error(UNSUPPORTED);
    check(read.documents, "documents", read.version, path);
    check(read.reference, "reference", read.version, path);
    std::vector<Annotation*> annotations;
    for (auto* list : {&read.documents, &read.reference})
        for (auto& e : list->docs)
            if (e.annotation) annotations.push_back(e.annotation.get());
    share_vocabulary(annotations);
    ProjectContents contents;
    contents.docs = documents_of(read.documents.docs);
    contents.refs = documents_of(read.reference.docs);
    // The first version knows no categories: a member of that name is passed over, as every member
    // a version does not know.
    if (read.version >= 2.0) {
        std::string fault;
        contents.categories = resolved_categories(read.categories, contents.docs, fault);
        if (!fault.empty())
            contents.categories_fault =
                "The line categories of the corpus project " + path + " are damaged and were left out: " + fault + ".";
    }
    return contents;
}

}  // namespace tess
