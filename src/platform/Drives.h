#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace site {

// A drive as my music's drive box offers it: where its folder tree starts, and what the box
// shows for it.
struct Drive
{
    QString root; // "C:/", "/", "/media/ann/USB STICK"
    QString text; // "c: [系统]", or the root itself

    bool operator==(const Drive &o) const { return root == o.root && text == o.text; }
};

// The drives of this system, as a drive list box has them: on Windows every drive letter that
// Windows reports with its label (removable and network drives too); elsewhere the root, the
// home folder and the media mounted for the user (see userDrives).
QList<Drive> systemDrives();

// A mounted volume as the drive list judges it.
struct Volume
{
    QString root;
    QByteArray device;
    QByteArray fileSystem;
};

// What a user calls a drive on Unix: the root, the home folder, and media mounted for the user
// (removable or network media under /media, /run/media or /mnt). Bind mounts of system folders
// and the kernel's own file systems are no drives.
QStringList userDrives(const QList<Volume> &volumes, const QString &home);

// The text a drive list box shows for a drive letter: "c: [label]", or "c:" without a label.
QString driveLetterText(QChar letter, const QString &label);

} // namespace site
