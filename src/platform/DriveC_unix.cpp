/*
 * Answers for systems other than Windows: a folder in the user's generic data location stands for
 * drive C.
 */
#include "platform/DriveC.h"

#include <QStandardPaths>

namespace site {

bool DriveC::isWindows()
{
    return false;
}

QString DriveC::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/siteclient/drive_c");
}

} // namespace site
