#pragma once
#include <QString>

// How the window names and recognises corpus project files.
namespace app {

// The file name extension of corpus projects, without its dot.
extern const QString PROJECT_SUFFIX;
// The filters of the project dialogs.
extern const QString PROJECT_FILTER;
// The name proposed for a project saved for the first time.
extern const QString UNTITLED_PROJECT;

// Whether the file at `path` is a corpus project rather than a text: a regular file whose name
// ends in the project extension (in any case), or whose first bytes are those of a saved project
// (as projects saved by tessarow-cli under another name are).
bool is_project_file(const QString& path);

// `path`, with the project extension added when its file name has no extension at all.
QString with_project_suffix(const QString& path);

}  // namespace app
