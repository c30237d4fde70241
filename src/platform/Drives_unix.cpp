/*
 * Gathers the mounted volumes that are valid and ready, lets userDrives choose among them, and
 * uses each chosen root as both path and text.
 */
#include "platform/Drives.h"

#include <QDir>
#include <QStorageInfo>

namespace site {

QList<Drive> systemDrives()
{
    QList<Volume> volumes;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && v.isReady())
            volumes.append({v.rootPath(), v.device(), v.fileSystemType()});
    }
    QList<Drive> drives;
    for (const QString &root : userDrives(volumes, QDir::homePath()))
        drives.append({root, root});
    return drives;
}

} // namespace site
