#pragma once
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

// The failures of one import as the user reads them. The engine gives one line per file or
// archive member that failed, "{file}: {reason}" or "{archive}: {member}: {reason}"; a damaged
// or hostile archive can fail thousands of members for one reason, which is said once here.
namespace app {

// One line of the message: a failure of its own, or a group of failures alike, and how many
// files or members it stands for.
struct FailureLine {
    QString text;
    size_t failures = 1;
};

// The failures grouped by kind: those of one archive (or of the files outside archives) that
// failed for the same reason become one line, "{n} entries of {archive} ({first names} and {m}
// more): {reason}" or "{n} files (...): {reason}", standing where the first of them stood; a
// failure alone keeps its line as it is.
std::vector<FailureLine> grouped_failures(const std::vector<std::string>& lines);

// The lines of the warning after an import: the grouped failures, at most `shown` lines, then
// "… and {n} more files could not be imported." for the failures of the lines left out.
QString failure_lines(const std::vector<std::string>& lines, size_t shown = 30);

}  // namespace app
