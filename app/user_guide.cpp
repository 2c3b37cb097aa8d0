/*
 * Loads the HTML user guide and makes its links to the notices open from wherever the resource
 * folder lies. read_guide checks that the file exists, was read whole and is UTF-8 before it
 * passes the text through link_notices, which works on the string alone and leaves the file
 * unchanged.
 */
#include "app/user_guide.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <string>

#include "engine/records/errors.h"
#include "engine/text/utf8_check.h"

namespace app {

QString read_guide(const QString& resource_folder) {
    const QString path = QDir(resource_folder).absoluteFilePath("HELP.html");
    QFile file(path);
    if (!file.exists()) throw tess::Error("The user guide was not found at " + path.toStdString() + ".");
    if (!file.open(QIODevice::ReadOnly))
        throw tess::Error("The user guide at " + path.toStdString() + " could not be read (" +
                          file.errorString().toStdString() + ").");
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a cut-off
    // guide from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw tess::Error("The user guide at " + path.toStdString() + " could not be read (" +
                          file.errorString().toStdString() + ").");
    // Checked on the raw bytes, because fromUtf8 silently puts replacement characters in place of
    // faulty ones.
    if (tess::find_utf8_fault(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        throw tess::Error("The user guide at " + path.toStdString() + " is not UTF-8 text.");
    return link_notices(QString::fromUtf8(bytes), QDir(resource_folder).filePath("THIRD_PARTY_NOTICES"));
}

QString link_notices(QString guide, const QString& notices_folder) {
    const QDir folder(notices_folder);
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // The System filter also lists entries such as sockets and broken links; those are dropped
        // here.
        if (!file.isFile()) continue;
        const QString uri = QString::fromLatin1(QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded());
        guide.replace("href=\"THIRD_PARTY_NOTICES/" + file.fileName() + "\"", "href=\"" + uri + "\"");
    }
    return guide;
}

}  // namespace app
