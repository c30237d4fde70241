#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace site {

struct FolderFile
{
    QString name;     // as shown
    QByteArray bytes; // as the file system holds it
};

// Every plain file of the folder, also those whose names are not valid text (Qt's own listing
// leaves them out on Unix); hidden files stay out, as in a file list box. Sorted by name.
QList<FolderFile> folderFiles(const QString &folder);
// The same, unsorted: each system's own listing.
QList<FolderFile> listedFolderFiles(const QString &folder);

// Makes link a symbolic link to the file system's name target; false where it cannot.
bool makeLink(const QByteArray &target, const QString &link);

} // namespace site
