#include "platform/FileIdentity.h"

#include <QDir>

#include <windows.h>

namespace site {

QByteArray fileIdentity(const QString &path)
{
    // Opened for its attributes only, sharing everything: a file another program holds open
    // (SQLite its database) is still asked.
    const HANDLE h = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return QByteArrayLiteral("gone");
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known) return QByteArray();
    return QByteArray::number(quint64(info.dwVolumeSerialNumber)) + ':' +
           QByteArray::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

} // namespace site
