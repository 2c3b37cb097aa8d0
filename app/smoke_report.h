#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The files a verification run leaves behind: its JSON report, in a fixed layout that scripts
// compare byte for byte, and the picture and table written beside it.
namespace app {

// A value of a report member: a truth value, an integer or a text (UTF-8).
using ReportValue = std::variant<bool, int64_t, std::string>;
// One check of the end-to-end report: its members in the order they are written.
using ReportCheck = std::vector<std::pair<std::string, ReportValue>>;

// A side file of the report at `report`: its last extension replaced by `extension` (".png",
// ".csv"), or `extension` appended when the last path component has none. A leading dot of the
// component ("~/.report") starts no extension.
QString side_file(const QString& report, const QString& extension);

// The screenshot report: one line, members separated by ", ", no final line break.
std::string screenshot_report(const std::string& title, int64_t rows, const std::string& engine);

struct EndToEndReport {
    std::string version;
    bool frozen = false;
    std::vector<ReportCheck> checks;
    std::vector<std::string> errors;
    std::string pcre2;
    std::string executable;
};

// The end-to-end report: two spaces of indentation per level, every member and element on a line
// of its own, empty arrays as [], `newline` between lines and none at the end.
std::string end_to_end_report(const EndToEndReport& report, const std::string& newline = "\n");

// How this platform ends the lines of a text file.
std::string text_file_newline();

// Writes `bytes` to `path`, replacing any file there in one step; throws tess::Error with a
// sentence naming the path when it cannot.
void write_side_file(const QString& path, const std::string& bytes);

}  // namespace app
