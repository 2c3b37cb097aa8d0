#include "engine/files/project.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <string_view>
#include <vector>

#include "engine/files/file_io.h"
#include "engine/files/json_text.h"
#include "engine/records/errors.h"

namespace tess {
namespace {

const char* const FORMAT = "Mirelda Tessarow 2";
const char* const UNSUPPORTED = "Unsupported Tessarow 2 corpus project.";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";


void append_documents(std::string& out, const Docs& docs) {
    out += '[';
    bool first = true;
    for (const auto& d : docs) {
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
        out += '}';
    }
    out += ']';
}

[[noreturn]] void damaged(const std::string& path, const std::string& fault) {
    throw Error("The corpus project " + path + " is damaged: " + fault + ".");
}

std::string member_text(const QJsonObject& object, const char* key, bool required, const std::string& where,
                        const std::string& path) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined()) {
        if (required) damaged(path, where + " lacks \"" + key + "\"");
        return {};
    }
    if (!value.isString()) damaged(path, "\"" + std::string(key) + "\" of " + where + " is not a text");
    return value.toString().toStdString();
}

Docs read_documents(const QJsonObject& top, const char* key, const std::string& path) {
    const QJsonValue list = top.value(QLatin1StringView(key));
    if (list.isUndefined()) damaged(path, std::string("it lacks \"") + key + "\"");
    if (!list.isArray()) damaged(path, std::string("\"") + key + "\" is not a list");
    Docs docs;
    const QJsonArray array = list.toArray();
    docs.reserve(static_cast<size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        const std::string where = "entry " + std::to_string(i + 1) + " of \"" + key + "\"";
        if (!array.at(i).isObject()) damaged(path, where + " is not an object");
        const QJsonObject object = array.at(i).toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString k = it.key();
            if (k != QLatin1StringView("name") && k != QLatin1StringView("group") && k != QLatin1StringView("text") &&
                k != QLatin1StringView("source"))
                damaged(path, where + " holds an unknown member \"" + k.toStdString() + "\"");
        }
        std::string name = member_text(object, "name", true, where, path);
        std::string group = member_text(object, "group", true, where, path);
        std::string text = member_text(object, "text", true, where, path);
        std::string source = member_text(object, "source", false, where, path);
        docs.push_back(make_document(std::move(name), std::move(group), std::move(text), std::move(source)));
    }
    return docs;
}

}  // namespace

std::string project_json(const Docs& docs, const Docs& refs) {
    std::string out = "{\"format\": ";
    append_json_string(out, FORMAT);
    out += ", \"version\": 1, \"documents\": ";
    append_documents(out, docs);
    out += ", \"reference\": ";
    append_documents(out, refs);
    out += '}';
    return out;
}

void save_project(const std::string& path, const Docs& docs, const Docs& refs) {
    replace_file(path, project_json(docs, refs));
}

namespace {

// The JSON reader drops a U+FEFF that begins a string value, as if it were the mark of a file; written
// as an escape, the character stays. Outside strings the bytes cannot stand in valid JSON, so the
// rewrite changes no meaning. Gives the rewritten text and where each rewrite happened.
std::string escape_byte_order_marks(std::string_view json, std::vector<size_t>& rewritten_at) {
    std::string out;
    size_t from = 0;
    for (size_t at = json.find(BYTE_ORDER_MARK); at != std::string_view::npos; at = json.find(BYTE_ORDER_MARK, from)) {
        out.append(json.substr(from, at - from));
        rewritten_at.push_back(out.size());
        out += "\\ufeff";
        from = at + BYTE_ORDER_MARK.size();
    }
    out.append(json.substr(from));
    return out;
}

}  // namespace

std::pair<Docs, Docs> open_project(const std::string& path) {
    const std::string bytes = read_file_bytes(path);
    const size_t skip = bytes.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
    std::vector<size_t> rewritten_at;
    const std::string json = escape_byte_order_marks(std::string_view(bytes).substr(skip), rewritten_at);
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        // Back to an offset in the file as the user has it.
        size_t offset = static_cast<size_t>(error.offset);
        size_t before = 0;
        while (before < rewritten_at.size() && rewritten_at[before] < offset) ++before;
        offset = offset - before * (6 - BYTE_ORDER_MARK.size()) + skip;
        throw Error(path + " is not a corpus project: " + error.errorString().toStdString() + " at byte " +
                    std::to_string(offset) + ".");
    }
    const QJsonDocument& json_document = document;
    if (!json_document.isObject()) throw Error(UNSUPPORTED);
    const QJsonObject top = json_document.object();
    const QJsonValue format = top.value(QLatin1StringView("format"));
    const QJsonValue version = top.value(QLatin1StringView("version"));
    if (!format.isString() || format.toString() != QLatin1StringView(FORMAT) || !version.isDouble() ||
        version.toDouble() != 1.0)
        throw Error(UNSUPPORTED);
    Docs docs = read_documents(top, "documents", path);
    Docs refs = read_documents(top, "reference", path);
    return {std::move(docs), std::move(refs)};
}

}  // namespace tess
