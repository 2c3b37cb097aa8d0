#include "engine/files/project.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <string_view>

#include "engine/files/file_io.h"
#include "engine/files/json_text.h"
#include "engine/records/errors.h"

namespace tess {
namespace {

const char* const FORMAT = "Mirelda Tessarow 2";
const char* const UNSUPPORTED = "Unsupported Tessarow 2 corpus project.";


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

std::pair<Docs, Docs> open_project(const std::string& path) {
    std::string bytes = read_file_bytes(path);
    const size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data() + skip, static_cast<qsizetype>(bytes.size() - skip)), &error);
    if (error.error != QJsonParseError::NoError)
        throw Error(path + " is not a corpus project: " + error.errorString().toStdString() + " at byte " +
                    std::to_string(error.offset + static_cast<int>(skip)) + ".");
    if (!json.isObject()) throw Error(UNSUPPORTED);
    const QJsonObject top = json.object();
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
