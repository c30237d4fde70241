/*
 * Lists a folder through readdir and makes symbolic links, keeping each name's raw bytes beside
 * its decoded text.
 */
#include "platform/FolderFiles.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {

QList<FolderFile> listedFolderFiles(const QString &folder)
{
    QList<FolderFile> files;
    const QByteArray dirBytes = QFile::encodeName(folder);
    if (DIR *dir = ::opendir(dirBytes.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray bytes(entry->d_name);
            // This also drops the "." and ".." entries.
            if (bytes.startsWith('.')) continue;
            struct stat st;
            const QByteArray full = dirBytes + '/' + bytes;
            // stat follows links, so a link to a regular file is listed while a dangling one is
            // skipped.
            if (::stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            files.append({QFile::decodeName(bytes), bytes});
        }
        ::closedir(dir);
    }
    // A folder that cannot be opened gives an empty list.
    return files;
}

bool makeLink(const QByteArray &target, const QString &link)
{
    return ::symlink(target.constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace site
