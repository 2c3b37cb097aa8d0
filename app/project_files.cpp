#include "app/project_files.h"

#include <QFile>
#include <QFileInfo>

#include "engine/files/project.h"

namespace app {

// The extension is the build's, so that the file type the package registers has the same.
const QString PROJECT_SUFFIX = QStringLiteral(TESSAROW_PROJECT_SUFFIX);
const QString PROJECT_FILTER = QStringLiteral("Corpus projects (*." TESSAROW_PROJECT_SUFFIX ");;All Files (*)");
const QString UNTITLED_PROJECT = QStringLiteral("corpus." TESSAROW_PROJECT_SUFFIX);

bool is_project_file(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;  // folders, pipes and devices are never projects
    if (info.suffix().compare(PROJECT_SUFFIX, Qt::CaseInsensitive) == 0) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;  // opening it as a text reports why
    // Enough for the mark, the brace, the format member and generous white space between them.
    const QByteArray head = file.read(256);
    return tess::begins_like_project(std::string_view(head.constData(), static_cast<size_t>(head.size())));
}

QString with_project_suffix(const QString& path) {
    const QFileInfo info(path);
    if (!info.fileName().isEmpty() && info.suffix().isEmpty() && !info.fileName().endsWith('.'))
        return path + "." + PROJECT_SUFFIX;
    return path;
}

}  // namespace app
