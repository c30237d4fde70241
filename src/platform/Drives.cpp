#include "platform/Drives.h"

#include <QStringList>

namespace site {

QStringList userDrives(const QList<Volume> &volumes, const QString &home)
{
    // A Unix mount table's root, whatever system reads it.
    QStringList drives{QStringLiteral("/")};
    if (!home.isEmpty() && !drives.contains(home)) drives << home;
    QStringList media;
    for (const Volume &v : volumes) {
        const bool userPlace = v.root.startsWith(QLatin1String("/media/")) ||
                               v.root.startsWith(QLatin1String("/run/media/")) ||
                               v.root.startsWith(QLatin1String("/mnt/"));
        // A disk, or a share from another machine; never memory or the kernel's own.
        const QByteArray fs = v.fileSystem.toLower();
        const bool medium = v.device.startsWith("/dev/") || fs.startsWith("nfs") || fs == "cifs" ||
                            fs.startsWith("smb") || fs == "fuse.sshfs";
        if (userPlace && medium && !drives.contains(v.root) && !media.contains(v.root))
            media << v.root;
    }
    media.sort(Qt::CaseInsensitive);
    return drives + media;
}

QString driveLetterText(QChar letter, const QString &label)
{
    const QString drive = QString(letter.toLower()) + QLatin1Char(':');
    return label.isEmpty() ? drive : drive + QStringLiteral(" [") + label + QLatin1Char(']');
}

} // namespace site
