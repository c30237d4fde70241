#pragma once

#include <QString>

namespace site {

// Maps the fixed "c:\..." paths of the system to the host. On Windows they stand as they are;
// elsewhere a folder stands for drive C.
class DriveC
{
public:
    explicit DriveC(QString root = defaultRoot());

    static QString defaultRoot();
    static bool isWindows();

    QString root() const { return m_root; }
    // "c:\servertemptv.txt" -> the host path of that file.
    QString path(const QString &windowsPath) const;
    // True when text names a path on drive C ("c:\..." or "c:/...").
    static bool isDriveCPath(const QString &text);

private:
    QString m_root;
};

} // namespace site
