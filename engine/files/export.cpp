#include "engine/files/export.h"

#include "engine/files/file_io.h"
#include "engine/records/format.h"

namespace tess {

void append_csv_record(std::string& out, const std::vector<std::string>& fields) {
    bool first = true;
    for (const auto& field : fields) {
        if (!first) out += ',';
        first = false;
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

namespace {

template <class Rows, class Deref>
std::string csv_of(const std::vector<std::string>& headers, const Rows& rows, Deref row_of) {
    std::string out;
    append_csv_record(out, headers);
    std::vector<std::string> fields;
    for (const auto& entry : rows) {
        fields.clear();
        for (const auto& cell : row_of(entry)) fields.push_back(cell_text(cell));
        append_csv_record(out, fields);
    }
    return out;
}

}  // namespace

std::string csv_text(const std::vector<std::string>& headers, const std::vector<Row>& rows) {
    return csv_of(headers, rows, [](const Row& row) -> const Row& { return row; });
}

std::string csv_text_of(const std::vector<std::string>& headers, const std::vector<const Row*>& rows) {
    return csv_of(headers, rows, [](const Row* row) -> const Row& { return *row; });
}

void export_csv(const std::string& path, const std::vector<std::string>& headers, const std::vector<Row>& rows) {
    replace_file(path, "\xEF\xBB\xBF" + csv_text(headers, rows));
}

void export_csv_of(const std::string& path, const std::vector<std::string>& headers, const std::vector<const Row*>& rows) {
    replace_file(path, "\xEF\xBB\xBF" + csv_text_of(headers, rows));
}

}  // namespace tess
