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

std::string csv_text(const std::vector<std::string>& headers, const std::vector<Row>& rows) {
    std::string out;
    append_csv_record(out, headers);
    std::vector<std::string> fields;
    for (const auto& row : rows) {
        fields.clear();
        for (const auto& cell : row) fields.push_back(cell_text(cell));
        append_csv_record(out, fields);
    }
    return out;
}

void export_csv(const std::string& path, const std::vector<std::string>& headers, const std::vector<Row>& rows) {
    replace_file(path, "\xEF\xBB\xBF" + csv_text(headers, rows));
}

}  // namespace tess
