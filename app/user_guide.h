#pragma once
#include <QString>

namespace app {

// The user guide "HELP.html" of the resource folder, read afresh, with its links to the notices
// turned into file URIs (below). Throws tess::Error with a sentence that names where the guide
// was looked for when it is missing, unreadable or not UTF-8.
QString read_guide(const QString& resource_folder);

// Every attribute href="THIRD_PARTY_NOTICES/NAME" naming a regular file directly inside
// `notices_folder` becomes href="URI", the file's absolute file URI with its path percent-encoded,
// so that the link opens the file with the system's handler. Subfolders are not visited; a
// missing folder changes nothing.
QString link_notices(QString guide, const QString& notices_folder);

}  // namespace app
