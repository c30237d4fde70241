/*
 * Sorts the system's own listing by name, ignoring case.
 */
#include "platform/FolderFiles.h"

#include <algorithm>

namespace site {

QList<FolderFile> folderFiles(const QString &folder)
{
    QList<FolderFile> files = listedFolderFiles(folder);
    std::sort(files.begin(), files.end(), [](const FolderFile &a, const FolderFile &b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        // Names that differ only in case, such as "A.mp3" and "a.mp3", fall back to byte order.
        return byName != 0 ? byName < 0 : a.bytes < b.bytes;
    });
    return files;
}

} // namespace site
