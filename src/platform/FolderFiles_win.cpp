#include "platform/FolderFiles.h"

#include <QDir>
#include <QFile>

namespace site {

QList<FolderFile> listedFolderFiles(const QString &folder)
{
    // Windows names are UTF-16: Qt lists every one.
    QList<FolderFile> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        files.append({name, QFile::encodeName(name)});
    return files;
}

bool makeLink(const QByteArray &, const QString &)
{
    // Never needed: every Windows name is text, so no file is reached through a link.
    return false;
}

} // namespace site
