/*
 * On Windows the root is the real drive C.
 */
#include "platform/DriveC.h"

namespace site {

bool DriveC::isWindows()
{
    return true;
}

QString DriveC::defaultRoot()
{
    return QStringLiteral("C:/");
}

} // namespace site
