/*
 * Builds "device:inode" from stat, which follows symbolic links; any stat failure, not just a
 * missing file, gives "gone".
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace site {

QByteArray fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QByteArrayLiteral("gone");
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

} // namespace site
