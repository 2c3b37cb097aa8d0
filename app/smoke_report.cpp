/*
 * Writes the verification reports as JSON text by hand, so that spacing, line breaks and member
 * order are fixed here. Values are turned into text first, then paired with their keys, and level
 * and array set the finished pieces into indented lines from the inside out. The line break is
 * handed down through these helpers, so one report uses the same one throughout.
 */
#include "app/smoke_report.h"

#include <QFile>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/files/file_io.h"
#include "engine/files/json_text.h"

namespace app {

QString side_file(const QString& report, const QString& extension) {
    const qsizetype component = report.lastIndexOf('/') + 1;
    // The extension's dot must lie beyond the component's leading dots: "out/run.tar.gz" with
    // ".png" becomes "out/run.tar.png", but "out/.report" becomes "out/.report.png". A dot in a
    // folder name, as in "a.b/report", lies too early to count.
    qsizetype name = component;
    while (name < report.size() && report[name] == '.') ++name;  // a hidden file's own dot
    const qsizetype dot = report.lastIndexOf('.');
    if (dot > name) return report.left(dot) + extension;
    return report + extension;
}

namespace {

std::string json_text(const std::string& text) {
    std::string out;
    tess::append_json_string(out, text);
    return out;
}

std::string json_value(const ReportValue& value) {
    if (const auto* truth = std::get_if<bool>(&value)) return *truth ? "true" : "false";
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    // Text is what remains after the two tests above. A further type in ReportValue needs its own
    // test before this line, or std::get throws.
    return json_text(std::get<std::string>(value));
}

std::string member(const std::string& key, const std::string& value) { return json_text(key) + ": " + value; }

// The parts one after the other. Appended rather than concatenated: GCC 12's -Wrestrict misreads
// a literal + string chain once Debian's hardening flags inline it.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out += part;
    return out;
}

// The lines of one level: each but the last closed by a comma.
std::string level(const std::vector<std::string>& lines, const std::string& indent, const std::string& newline) {
    // The break comes before each line, not after it, so the caller adds the one ahead of the
    // closing bracket. Lines a and b with two spaces of indent give "\n  a,\n  b".
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += newline + indent + lines[i];
        if (i + 1 < lines.size()) out += ",";
    }
    return out;
}

// An array of already written elements, opened on the member's line.
std::string array(const std::vector<std::string>& elements, const std::string& indent, const std::string& newline) {
    if (elements.empty()) return "[]";
    return joined({"[", level(elements, indent + "  ", newline), newline, indent, "]"});
}

}  // namespace

std::string screenshot_report(const std::string& title, int64_t rows, const std::string& engine) {
    return joined({"{", member("title", json_text(title)), ", ", member("rows", std::to_string(rows)), ", ",
                   member("qt", "true"), ", ", member("engine", json_text(engine)), "}"});
}

std::string end_to_end_report(const EndToEndReport& report, const std::string& newline) {
    const std::string one = "  ", two = "    ", three = "      ";
    std::vector<std::string> checks;
    for (const ReportCheck& check : report.checks) {
        std::vector<std::string> members;
        for (const auto& [key, value] : check) members.push_back(member(key, json_value(value)));
        // The closing brace's four spaces must match the depth at which array places the elements
        // below: its indent of two plus two more. The opening brace gets its indent there.
        checks.push_back(members.empty() ? "{}" : joined({"{", level(members, three, newline), newline, two, "}"}));
    }
    std::vector<std::string> errors;
    for (const std::string& e : report.errors) errors.push_back(json_text(e));
    const std::vector<std::string> members = {
        member("version", json_text(report.version)),  member("frozen", report.frozen ? "true" : "false"),
        member("checks", array(checks, one, newline)), member("errors", array(errors, one, newline)),
        member("pcre2", json_text(report.pcre2)),      member("executable", json_text(report.executable)),
    };
    return joined({"{", level(members, one, newline), newline, "}"});
}

std::string text_file_newline() {
#if defined(Q_OS_WIN)
    return "\r\n";
#else
    return "\n";
#endif
}

void write_side_file(const QString& path, const std::string& bytes) {
    // The engine takes the path as a byte string, hence Qt's file-name encoding.
    tess::replace_file(QFile::encodeName(path).toStdString(), bytes);
}

}  // namespace app
