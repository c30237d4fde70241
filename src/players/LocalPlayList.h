#pragma once

#include "platform/Drives.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QTemporaryDir;
class QToolButton;
class QTreeView;

namespace site {

class Dialogs;
class MediaPlayer;

// The full path of a file in a folder, with the platform's separator. A folder at a drive or
// file-system root already ends in a separator and gets no second one.
QString localFilePath(const QString &folder, const QString &name);

// The "本地歌曲" tab of the my-music window: a drive list, a folder tree and the folder's files
// to pick from, and the local play list of names (`List1`) with their paths kept beside them
// (`List2`, hidden). The first file added plays at once; later ones are only appended.
class LocalPlayList : public QWidget
{
    Q_OBJECT
public:
    LocalPlayList(MediaPlayer &player, Dialogs &dialogs, QWidget *parent = nullptr);
    ~LocalPlayList() override;

    // Drive1: the folder tree shows that drive or mount point.
    void setDrive(const QString &root);
    // Dir1: the file list shows every file of that folder.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }

    // File1 click: appends the file; into an empty list it also plays at once. The path is the
    // file's in the folder shown; a name the file system holds in bytes that are not text
    // gives its path as a file address.
    void addFile(const QString &name, const QByteArray &fileName = {});
    // Play local entry: the selected entry's name is shown and its file plays.
    void playSelected();
    // Image3: removes the selected entry and plays the one that takes its place, or the first
    // when the last was removed; with nothing left, stops the player and says so.
    void removeSelected();

    QStringList names() const;
    QStringList paths() const;
    int selectedIndex() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The name of the local entry that has just been put into the player.
    void playing(const QString &name);

private:
    void select(int index);
    void listFiles();
    QString openablePath(const QString &path);

    MediaPlayer &m_player;
    Dialogs &m_dialogs;
    QString m_folder;
    QComboBox *m_drives;
    QFileSystemModel *m_folderModel;
    QTreeView *m_folders;
    QListWidget *m_files;
    QListWidget *m_names;
    QListWidget *m_paths;
    QToolButton *m_removeButton;
    // The current row of List1 when a mouse button went down on it: a click that leaves the
    // row as it was plays it again, as a click that changes it does.
    int m_rowAtPress = -1;
    std::unique_ptr<QTemporaryDir> m_links;
    int m_linkCount = 0;
};

} // namespace site
