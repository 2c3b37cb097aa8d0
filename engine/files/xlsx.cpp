/*
 * Reads the texts of a workbook's first worksheet out of its ZIP archive. The package's
 * relationships lead to the workbook, and the workbook's own lead to the sheet and the shared
 * strings. Each part is inflated whole, within a size limit, and then parsed as a stream. The
 * shared strings must be parsed before the sheet, because cells refer to them by position.
 * Failures are thrown as Error with the workbook's name in the sentence.
 */
#include "engine/files/xlsx.h"

#include <zip.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/utf8.h"

namespace tess {
namespace {

// Transitional and Strict Open XML name the same elements in namespaces of their own.
const QString MAIN_NAMESPACE = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString STRICT_MAIN_NAMESPACE = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");
// The namespace of the id attribute by which a sheet element points to its relationship; the
// elements of the relationship parts themselves live in PACKAGE_RELATIONSHIPS.
const QString RELATIONSHIP_ID_NAMESPACE =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString STRICT_RELATIONSHIP_ID_NAMESPACE =
    QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");
const QString PACKAGE_RELATIONSHIPS = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// Where a workbook that lists no parts of its own keeps them.
constexpr const char* SHARED_STRINGS = "xl/sharedStrings.xml";
constexpr const char* FIRST_SHEET = "xl/worksheets/sheet1.xml";

// Discarding closes the archive without trying to write anything back, which suits one opened for
// reading.
struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct MemberCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Returns an open archive or throws; the result is never null.
Archive open_archive(const std::string& path, const std::string& name) {
    // The archive reader would wait forever for a writer on a pipe.
    std::error_code ec;
    // The error-code form does not throw. A missing file, or one whose status cannot be read,
    // passes the test below and is left to zip_open, which supplies the reason.
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw Error("Cannot open " + name + ": It is not a regular file.");
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (z) return Archive(z);
    // These two codes mean that the file was reached but is no usable archive, so they get a
    // sentence of their own in place of the library's.
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
        throw Error(name + " is not an XLSX workbook: it is not a readable ZIP archive.");
    // The message belongs to `error`, so it is copied into `reason` before zip_error_fini releases
    // it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Error("Cannot open " + name + ": " + reason + ".");
}

// The bytes of one member, or nothing when the archive lacks it. The recorded size is checked first
// and the bytes actually inflated again, since a damaged or hostile archive may state any size.
std::optional<std::string> read_member(zip_t* z, const std::string& member, const std::string& name, int64_t limit) {
    const zip_int64_t index = zip_name_locate(z, member.c_str(), 0);
    // An absent member is not a failure here: each caller decides whether it can do without. A
    // member that is present but too large or unreadable throws.
    if (index < 0) return std::nullopt;
    auto too_large = [&] {
        return Error("The part " + member + " of " + name + " is larger than " + with_thousands(limit) + " bytes.");
    };
    // The size counts only when the library marks it valid. A failed stat is passed over, since
    // the loop below enforces the limit anyway.
    zip_stat_t st;
    if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > static_cast<zip_uint64_t>(limit))
        throw too_large();
    // Declared after the archive was opened and closed on leaving this function, so the member
    // never outlives its archive.
    std::unique_ptr<zip_file_t, MemberCloser> file(zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0));
    const auto unreadable = [&](const char* reason) {
        return Error("Cannot read the part " + member + " of " + name + ": " + reason + ".");
    };
    if (!file) throw unreadable(zip_error_strerror(zip_get_error(z)));
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
        if (n < 0) throw unreadable(zip_file_strerror(file.get()));
        if (n == 0) break;
        // Tested before the append, so `bytes` never grows past the limit; a member of exactly
        // `limit` bytes is accepted.
        if (static_cast<int64_t>(bytes.size()) + n > limit) throw too_large();
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

// Compares the namespace and the local name, not the prefix, so a workbook that writes its
// elements with a prefix is read like one that does not.
bool is_main(const QXmlStreamReader& xml, QLatin1StringView local) {
    return (xml.namespaceUri() == MAIN_NAMESPACE || xml.namespaceUri() == STRICT_MAIN_NAMESPACE) && xml.name() == local;
}

// To be called after a read loop: atEnd() is true after a syntax error as well as at the end of
// the document, so without this check a damaged part would pass for a short one.
void check_parsed(const QXmlStreamReader& xml, const std::string& member, const std::string& name) {
    if (!xml.hasError()) return;
    std::string reason = xml.errorString().toStdString();
    // The reason is followed by the position in brackets, so its own full stop would stand in
    // mid-sentence.
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    throw Error("The part " + member + " of " + name + " is not well-formed XML: " + reason + " (line " +
                std::to_string(xml.lineNumber()) + ", column " + std::to_string(xml.columnNumber()) + ").");
}

// Qt reports an entity that it cannot resolve as a token of its own, apart from ordinary
// characters.
bool is_text(const QXmlStreamReader& xml) { return xml.isCharacters() || xml.isEntityReference(); }

// Gives one string for each item, empty ones included: cells name strings by position, so leaving
// one out would shift all that follow.
std::vector<std::string> parse_shared_strings(const std::string& bytes, const std::string& member,
                                              const std::string& name) {
    std::vector<std::string> strings;
    // fromRawData does not copy, so `bytes` must stay alive and unchanged as long as the reader is
    // in use.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    int depth = 0;
    int item_depth = 0;  // depth of the open si element, 0 outside one
    int open_texts = 0;  // open t elements inside it
    int phonetic = 0;    // open rPh elements: a reading of the text, not part of it
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            // Depth 2 means directly under the root element; an si deeper down starts no item.
            if (depth == 2 && is_main(xml, QLatin1StringView("si"))) {
                item_depth = depth;
                text.clear();
            } else if (item_depth && is_main(xml, QLatin1StringView("rPh"))) {
                ++phonetic;
            } else if (item_depth && is_main(xml, QLatin1StringView("t"))) {
                // A t may lie inside a formatted run, so it counts at any depth within the item.
                // Two runs that hold "ab" and "c" give the single string "abc".
                ++open_texts;
            }
        } else if (xml.isEndElement()) {
            // `depth` still includes the element that is closing, so equality means the item
            // itself ends. The counters are reset with it, so that each item starts from zero.
            if (item_depth && depth == item_depth) {
                strings.push_back(text.toStdString());
                item_depth = 0;
                open_texts = 0;
                phonetic = 0;
            } else if (item_depth && is_main(xml, QLatin1StringView("rPh"))) {
                --phonetic;
            } else if (item_depth && is_main(xml, QLatin1StringView("t"))) {
                --open_texts;
            }
            --depth;
        } else if (open_texts > 0 && phonetic == 0 && is_text(xml)) {
            // Characters outside a t, such as the indentation between elements, do not get here.
            text += xml.text();
        }
    }
    check_parsed(xml, member, name);
    return strings;
}

std::string shared_string(const std::string& index_text, const std::vector<std::string>& shared,
                          const std::string& name) {
    size_t index = 0;
    const char* end = index_text.data() + index_text.size();
    // For an unsigned type from_chars takes neither a sign nor leading spaces and reports
    // overflow, and `p != end` refuses trailing characters. With three shared strings "2" is
    // accepted, while "3", "-1" and "2x" are refused.
    auto [p, ec] = std::from_chars(index_text.data(), end, index);
    if (ec != std::errc() || p != end || index >= shared.size()) {
        // Cut between characters: a cut inside one would leave the message with broken text.
        size_t cut = std::min<size_t>(index_text.size(), 24);
        while (cut > 0 && cut < index_text.size() && utf8::is_continuation(index_text[cut])) --cut;
        // A three-byte character at offsets 22 to 24 moves the cut from 24 back to 22, so it is
        // left out whole.
        const std::string shown = cut < index_text.size() ? index_text.substr(0, cut) + "..." : index_text;
        throw Error(name + " has a cell that names shared string \"" + shown + "\", which the workbook does not hold.");
    }
    return shared[index];
}

// A cell whose end has not been reached. `row` is an index into parse_sheet's rows and not a
// pointer, since that vector grows. At most one of the three type flags is set; with none, the
// stored text is kept as it stands.
struct OpenCell {
    size_t row;
    bool inline_string;
    bool shared;
    bool boolean;
    bool value_seen = false;
    QString text;
};

// What an element meant when it opened. The end branch of parse_sheet undoes exactly that, without
// testing names again; Other has nothing to undo.
enum class Kind { Other, Row, Cell, Captured, Phonetic };

// Kept whole: one pass of the sheet's stream reader, element by element.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::vector<Record> parse_sheet(const std::string& bytes, const std::vector<std::string>& shared,
                                const std::string& member, const std::string& name) {
    // The flag separates a row with cells, even empty ones, from a row element that holds none;
    // the latter is dropped at the end.
    std::vector<std::pair<bool, Record>> rows;  // (holds a cell, texts), in the order rows open
    std::vector<Kind> open;                     // one entry per open element
    std::vector<size_t> open_rows;
    std::vector<OpenCell> open_cells;
    int captured = 0;
    int phonetic = 0;
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            Kind kind = Kind::Other;
            const bool parent_is_row = !open.empty() && open.back() == Kind::Row;
            const bool parent_is_cell = !open.empty() && open.back() == Kind::Cell;
            if (is_main(xml, QLatin1StringView("row"))) {
                rows.emplace_back(false, Record{});
                open_rows.push_back(rows.size() - 1);
                kind = Kind::Row;
            } else if (parent_is_row && is_main(xml, QLatin1StringView("c"))) {
                // Number formats are not looked up, so a number comes out as the file stores it,
                // and a date as its serial number.
                const auto type = xml.attributes().value(QLatin1StringView("t"));
                open_cells.push_back({open_rows.back(), type == QLatin1StringView("inlineStr"),
                                      type == QLatin1StringView("s"), type == QLatin1StringView("b"), false,
                                      QString()});
                kind = Kind::Cell;
            } else if (parent_is_cell && is_main(xml, QLatin1StringView("v")) && !open_cells.back().inline_string &&
                       !open_cells.back().value_seen) {
                // Only the first v directly inside a cell is captured, and none in an inline
                // string. A formula's text lies in another element and is ignored, so its stored
                // result is what is read.
                open_cells.back().value_seen = true;
                kind = Kind::Captured;
            } else if (!open_cells.empty() && open_cells.back().inline_string &&
                       is_main(xml, QLatin1StringView("rPh"))) {
                // Inline strings may nest their text in runs, so the test here is for an open cell
                // and not for the direct parent. Readings of the text are left out, as in
                // parse_shared_strings.
                kind = Kind::Phonetic;
            } else if (!open_cells.empty() && open_cells.back().inline_string && is_main(xml, QLatin1StringView("t"))) {
                kind = Kind::Captured;
            }
            if (kind == Kind::Captured) ++captured;
            if (kind == Kind::Phonetic) ++phonetic;
            open.push_back(kind);
        } else if (xml.isEndElement()) {
            // The stack cannot be empty here: the reader reports an end only for an element whose
            // start it has reported, and each start pushed one entry.
            const Kind kind = open.back();
            open.pop_back();
            if (kind == Kind::Captured) {
                --captured;
            } else if (kind == Kind::Phonetic) {
                --phonetic;
            } else if (kind == Kind::Cell) {
                OpenCell cell = std::move(open_cells.back());
                open_cells.pop_back();
                std::string text = cell.text.toStdString();
                // A cell marked as shared but without a value stays empty and does not fail as a
                // bad index.
                if (cell.shared && !text.empty()) text = shared_string(text, shared, name);
                // As a spreadsheet program shows them.
                if (cell.boolean && (text == "1" || text == "0")) text = text == "1" ? "TRUE" : "FALSE";
                rows[cell.row].first = true;
                // Texts are appended in the order the cells close, and the cell's own reference is
                // not read: a row that stores only A and C gives two texts, with no gap for B.
                rows[cell.row].second.push_back(std::move(text));
            } else if (kind == Kind::Row) {
                open_rows.pop_back();
            }
        } else if (captured > 0 && phonetic == 0 && is_text(xml)) {
            // Text is captured only inside an open cell, so back() has an element to give.
            open_cells.back().text += xml.text();
        }
    }
    // Checked before any row is handed over, so a sheet that breaks off midway fails as a whole.
    check_parsed(xml, member, name);
    std::vector<Record> records;
    for (auto& [has_cell, record] : rows)
        if (has_cell) records.push_back(std::move(record));
    return records;
}

// One relationship of a package part: its type's last name ("worksheet", "sharedStrings",
// "officeDocument") and the part it points to, as a member name of the archive.
struct Relationship {
    QString id;
    QString type;
    std::string target;
};

// "xl/worksheets/../x.xml" to "xl/x.xml"; a target that leaves the archive gives the empty name.
std::string part_name(const std::string& base_folder, const QString& target) {
    std::string path = target.toStdString();
    // A leading slash counts from the root of the archive; any other target counts from the folder
    // of the part that names it. `base_folder` must be empty or end in a slash, as folder_of
    // returns it.
    path = path.starts_with('/') ? path.substr(1) : base_folder + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        // With the folder "xl/", "../a.xml" gives "a.xml", but "../../a.xml" finds nothing left to
        // remove and gives the empty name. Empty components and "." are dropped, so the result has
        // no doubled slashes.
        if (part == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : "/") + part;
    return out;
}

// Keeps the final slash, so that callers can append a name directly: "xl/workbook.xml" gives
// "xl/", and "workbook.xml" gives the empty string.
std::string folder_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships of `part` ("" for the package itself), from its ".rels" part; none when it has none.
std::vector<Relationship> relationships(zip_t* z, const std::string& part, const std::string& name, int64_t limit) {
    const std::string folder = folder_of(part);
    // "xl/workbook.xml" leads to "xl/_rels/workbook.xml.rels", and the empty part to
    // "_rels/.rels", the package's own list.
    const std::string rels = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    const auto bytes = read_member(z, rels, name, limit);
    std::vector<Relationship> out;
    if (!bytes) return out;
    QXmlStreamReader xml(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.namespaceUri() != PACKAGE_RELATIONSHIPS ||
            xml.name() != QLatin1StringView("Relationship"))
            continue;
        const auto attributes = xml.attributes();
        // An external target is an address outside the archive, so it must not be turned into a
        // member name.
        if (attributes.value(QLatin1StringView("TargetMode")) == QLatin1StringView("External")) continue;
        const QString type = attributes.value(QLatin1StringView("Type")).toString();
        // The types of Transitional and Strict files differ in what precedes the last slash, so
        // keeping the last name lets one comparison serve both. A type without a slash is kept
        // whole, as lastIndexOf then gives -1.
        out.push_back({attributes.value(QLatin1StringView("Id")).toString(), type.mid(type.lastIndexOf('/') + 1),
                       part_name(folder, attributes.value(QLatin1StringView("Target")).toString())});
    }
    check_parsed(xml, rels, name);
    return out;
}

// Member names for read_xlsx_rows. `sheet` is not empty once workbook_parts returns, but the
// archive may still lack the part it names.
struct Parts {
    std::string sheet;
    std::string shared_strings;  // empty when the workbook has none
};

// The worksheet that comes first in the workbook's tab order and the shared strings, found the way a
// spreadsheet program finds them: the package names the workbook, the workbook lists its sheets in
// tab order, and its relationships name their parts. A workbook without that structure (written
// by hand) keeps the conventional names.
// Kept whole: the package, the workbook and its relationships, each with its fallback.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Parts workbook_parts(zip_t* z, const std::string& name, int64_t limit) {
    std::string workbook;
    for (const auto& r : relationships(z, "", name, limit))
        if (r.type == QLatin1StringView("officeDocument")) workbook = r.target;
    std::optional<std::string> bytes;
    if (!workbook.empty()) bytes = read_member(z, workbook, name, limit);
    // Reached when the package names no workbook and also when it names one that the archive
    // lacks; both fall back to the conventional names.
    if (!bytes) {
        const bool has_strings = zip_name_locate(z, SHARED_STRINGS, 0) >= 0;
        return {FIRST_SHEET, has_strings ? SHARED_STRINGS : ""};
    }
    const auto rels = relationships(z, workbook, name, limit);
    Parts parts;
    for (const auto& r : rels)
        if (r.type == QLatin1StringView("sharedStrings")) parts.shared_strings = r.target;
    QXmlStreamReader xml(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
    // Stops at the first sheet that leads to a worksheet part, so what follows it in the workbook
    // is not parsed.
    while (!xml.atEnd() && parts.sheet.empty()) {
        xml.readNext();
        if (!xml.isStartElement() || !is_main(xml, QLatin1StringView("sheet"))) continue;
        QString id;
        // The id is recognized by its namespace, since the prefix is the file's own choice and
        // other attributes of the element are not the relationship's id. Without such an attribute
        // `id` stays empty.
        for (const auto& attribute : xml.attributes())
            if ((attribute.namespaceUri() == RELATIONSHIP_ID_NAMESPACE ||
                 attribute.namespaceUri() == STRICT_RELATIONSHIP_ID_NAMESPACE) &&
                attribute.name() == QLatin1StringView("id"))
                id = attribute.value().toString();
        // A chart sheet has no cells; the first sheet with cells is the list.
        for (const auto& r : rels)
            if (r.id == id && r.type == QLatin1StringView("worksheet") && !r.target.empty()) parts.sheet = r.target;
    }
    // A syntax error also ends the loop, so it is reported first; otherwise a damaged workbook
    // would be described as one without a worksheet.
    if (parts.sheet.empty()) {
        check_parsed(xml, workbook, name);
        throw Error(name + " has no worksheet.");
    }
    return parts;
}

}  // namespace

// `member_limit` holds for each part on its own, not for their sum. `name` is used in messages,
// `path` to open the file.
std::vector<Record> read_xlsx_rows(const std::string& path, const std::string& name, int64_t member_limit) {
    Archive archive = open_archive(path, name);
    const Parts parts = workbook_parts(archive.get(), name, member_limit);
    std::vector<std::string> shared;
    // A shared strings part that is named but absent is tolerated: `shared` stays empty, and
    // shared_string throws only if a cell refers to it. The part's bytes are freed before the
    // sheet is inflated.
    if (!parts.shared_strings.empty())
        if (auto bytes = read_member(archive.get(), parts.shared_strings, name, member_limit))
            shared = parse_shared_strings(*bytes, parts.shared_strings, name);
    auto sheet = read_member(archive.get(), parts.sheet, name, member_limit);
    if (!sheet) {
        // The conventional name may be only the fallback of workbook_parts, so this message does
        // not claim that the workbook named the part.
        if (parts.sheet == FIRST_SHEET) throw Error(name + " has no first worksheet (" + FIRST_SHEET + ").");
        throw Error(name + " names a first worksheet (" + parts.sheet + ") that it does not hold.");
    }
    return parse_sheet(*sheet, shared, parts.sheet, name);
}

}  // namespace tess
