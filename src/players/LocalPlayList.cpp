/*
 * Lets the user pick a drive, a folder and a file, and plays the files gathered in a local list.
 * m_names shows the names and the hidden m_paths holds what the player opens; the same row in both
 * is one entry, so they are added to and removed from together. Changes made in code block the
 * lists' signals and then call playSelected() once, while the user's row changes and clicks reach
 * it through the connections.
 */
#include "players/LocalPlayList.h"

#include "platform/Dialogs.h"
#include "platform/FolderFiles.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "players/MediaPlayer.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>


namespace site {

QString localFilePath(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

namespace {

// The path the player opens: the path itself, or for a name that is not valid text, a file
// address whose percent escapes keep its bytes.
QString playablePath(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (bytes.isEmpty() || QFile::encodeName(name) == bytes) return localFilePath(folder, name);
    QByteArray address = QUrl::fromLocalFile(folder).toEncoded();
    if (!address.endsWith('/')) address += '/';
    address += bytes.toPercentEncoding();
    return QString::fromLatin1(address);
}

} // namespace

LocalPlayList::LocalPlayList(MediaPlayer &player, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_player(player), m_dialogs(dialogs)
{
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("Drive1"));
    m_drives->setAccessibleName(QStringLiteral("驱动器"));
    for (const Drive &drive : systemDrives())
        m_drives->addItem(drive.text, drive.root);

    m_folderModel = new QFileSystemModel(this);
    // Folders only: the files of the chosen folder are listed separately in m_files.
    m_folderModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_folders = new QTreeView(this);
    m_folders->setObjectName(QStringLiteral("Dir1"));
    m_folders->setAccessibleName(QStringLiteral("文件夹"));
    m_folders->setModel(m_folderModel);
    m_folders->setHeaderHidden(true);
    for (int c = 1; c < m_folderModel->columnCount(); ++c)
        m_folders->hideColumn(c);

    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("File1"));
    m_files->setAccessibleName(QStringLiteral("文件"));

    QLabel *arrow = makeLabel(this, QStringLiteral("Label5"), QStringLiteral("=>"));

    m_names = new QListWidget(this);
    m_names->setObjectName(QStringLiteral("List1"));
    m_names->setAccessibleName(QStringLiteral("本地歌曲"));
    m_paths = new QListWidget(this);
    m_paths->setObjectName(QStringLiteral("List2"));
    m_paths->setAccessibleName(QStringLiteral("本地歌曲路径"));
    m_paths->hide();

    m_removeButton = new QToolButton(this);
    m_removeButton->setObjectName(QStringLiteral("Image3"));
    m_removeButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_removeButton->setToolTip(QStringLiteral("删除选中的本地歌曲"));
    m_removeButton->setAccessibleName(QStringLiteral("删除"));
    m_removeButton->setAutoRaise(true);

    auto *pick = new QVBoxLayout;
    pick->addWidget(m_drives);
    pick->addWidget(m_folders, 3);
    pick->addWidget(m_files, 2);
    auto *list = new QVBoxLayout;
    list->addWidget(m_names, 1);
    list->addWidget(m_removeButton, 0, Qt::AlignLeft);
    auto *root = new QHBoxLayout(this);
    root->addLayout(pick, 3);
    root->addWidget(arrow);
    root->addLayout(list, 2);

    // activated comes only from the user's choice, not from setCurrentIndex() in setDrive().
    connect(m_drives, &QComboBox::activated, this, [this](int index) {
        guarded(m_dialogs, QStringLiteral("选择驱动器"),
                [&] { setDrive(m_drives->itemData(index).toString()); });
    });
    // Connected after setModel(), which gives the view the selection model used here.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                guarded(m_dialogs, QStringLiteral("选择文件夹"),
                        [&] { setFolder(m_folderModel->filePath(index)); });
            });
    connect(m_files, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        guarded(m_dialogs, QStringLiteral("添加本地歌曲"),
                [&] { addFile(item->text(), item->data(Qt::UserRole).toByteArray()); });
    });
    connect(m_names, &QListWidget::currentRowChanged, this, [this] {
        guarded(m_dialogs, QStringLiteral("播放本地歌曲"), [this] { playSelected(); });
    });
    // Mouse presses go to the list's viewport, so the filter has to sit there and not on the list
    // itself.
    m_names->viewport()->installEventFilter(this);
    // Clicking the row that is already current emits no currentRowChanged, so this connection is
    // what plays it again.
    connect(m_names, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A click that changed the row has played it already.
        if (m_names->row(item) != m_rowAtPress) return;
        guarded(m_dialogs, QStringLiteral("播放本地歌曲"), [this] { playSelected(); });
    });
    onEvent(m_removeButton, &QToolButton::clicked, this, m_dialogs, QStringLiteral("删除本地歌曲"),
            [this] { removeSelected(); });

    // The order matters: setDrive() ends by choosing the drive's root as the folder, and the home
    // folder then replaces it.
    setDrive(QDir::rootPath());
    setFolder(QDir::homePath());
}

bool LocalPlayList::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the list handles the press, so currentRow() is still the row from
    // before the click. The event is passed on, and itemClicked compares against this row.
    if (watched == m_names->viewport() && event->type() == QEvent::MouseButtonPress)
        m_rowAtPress = m_names->currentRow();
    return QWidget::eventFilter(watched, event);
}

// The lists are child widgets, deleted by the QWidget destructor after this body and the members
// are done.
LocalPlayList::~LocalPlayList()
{
    // Tearing the lists down must not start a play on a player that may be gone.
    disconnect(m_names, nullptr, this, nullptr);
}

void LocalPlayList::setDrive(const QString &root)
{
    {
        const QSignalBlocker block(m_drives);
        int at = m_drives->findData(root);
        // A root that is not among the listed drives gets an entry of its own, so the box can show
        // it.
        if (at < 0) {
            m_drives->addItem(root, root);
            at = m_drives->count() - 1;
        }
        m_drives->setCurrentIndex(at);
    }
    m_folderModel->setRootPath(root);
    // The drive's root stays in the tree, so that files at the root can be picked too.
    m_folders->setRootIndex(m_folderModel->index(root).parent());
    setFolder(root);
}

void LocalPlayList::setFolder(const QString &folder)
{
    // An invalid tree index has an empty path; the folder chosen before then stays.
    if (folder.isEmpty()) return;
    m_folder = folder;
    const QModelIndex index = m_folderModel->index(folder);
    if (index.isValid() && m_folders->currentIndex() != index) {
        // Blocked because currentChanged would call setFolder() again and list the files twice.
        const QSignalBlocker block(m_folders->selectionModel());
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
    listFiles();
}

void LocalPlayList::listFiles()
{
    m_files->clear();
    for (const FolderFile &file : folderFiles(m_folder)) {
        auto *item = new QListWidgetItem(file.name, m_files);
        // The name's raw bytes travel with the item, since the shown text may not encode back to
        // them; addFile() hands them to playablePath().
        item->setData(Qt::UserRole, file.bytes);
    }
}

void LocalPlayList::addFile(const QString &name, const QByteArray &fileName)
{
    // Read before the item goes in: the first file added starts playing, later ones only join the
    // list.
    const bool wasEmpty = m_names->count() == 0;
    {
        const QSignalBlocker block(m_names);
        m_names->addItem(name);
        m_paths->addItem(playablePath(m_folder, name, fileName));
    }
    if (wasEmpty) select(0);
}

void LocalPlayList::select(int index)
{
    {
        // With the signal blocked, a changed row does not play through currentRowChanged as well.
        // The direct call below also plays when the index was current already, as after a removal.
        const QSignalBlocker block(m_names);
        m_names->setCurrentRow(index);
        m_paths->setCurrentRow(index);
    }
    playSelected();
}

void LocalPlayList::playSelected()
{
    const int index = m_names->currentRow();
    if (m_names->count() == 0 || index < 0) return;
    emit playing(m_names->item(index)->text());
    // Brings m_paths to the row the user chose in m_names; removeSelected() and selectedIndex()
    // read the row from m_paths.
    m_paths->setCurrentRow(index);
    m_player.pause();
    m_player.setUrl(openablePath(m_paths->item(index)->text()));
    m_player.play();
}

QString LocalPlayList::openablePath(const QString &path)
{
    if (!path.startsWith(QLatin1String("file://"))) return path;
    // The player takes paths as text: a name that is not valid text is reached through a link
    // of the window's own with a plain name.
    const QByteArray target = QByteArray::fromPercentEncoding(path.mid(7).toLatin1());
    // Created at the first need; the directory and its links are removed when the QTemporaryDir is
    // destroyed.
    if (!m_links) m_links = std::make_unique<QTemporaryDir>();
    // The counter rises for each link, so a name is not used twice, and the file's suffix is kept.
    const QString link = m_links->filePath(QString::number(++m_linkCount) + QStringLiteral(".") +
                                           QFileInfo(QFile::decodeName(target)).suffix());
    // If the link cannot be made, the player gets the escaped address itself.
    return makeLink(target, link) ? link : path;
}

void LocalPlayList::removeSelected()
{
    const int index = m_paths->currentRow();
    if (index >= 0 && m_paths->count() > 0) {
        {
            // Taking an item out can move the current row, which would start a play while the two
            // lists differ in length.
            const QSignalBlocker blockNames(m_names);
            const QSignalBlocker blockPaths(m_paths);
            // takeItem() gives up ownership, so the item has to be deleted here.
            delete m_names->takeItem(index);
            delete m_paths->takeItem(index);
        }
        const int left = m_paths->count();
        // With three entries, removing row 1 leaves two and selects row 1 again, the former row 2;
        // removing row 2 makes index equal left and selects row 0.
        if (left > 0) {
            // The entry that moved into the removed place plays; after the last, the first.
            select(index == left ? 0 : index);
            return;
        }
    }
    // Reached when nothing was selected and also when the last entry has just been removed.
    m_player.stop();
    m_dialogs.message(QStringLiteral("没有选择项目或者没有歌曲了！！！"));
}

QStringList LocalPlayList::names() const
{
    QStringList out;
    for (int i = 0; i < m_names->count(); ++i)
        out << m_names->item(i)->text();
    return out;
}

QStringList LocalPlayList::paths() const
{
    QStringList out;
    for (int i = 0; i < m_paths->count(); ++i)
        out << m_paths->item(i)->text();
    return out;
}

int LocalPlayList::selectedIndex() const
{
    // It is -1 while no entry is selected.
    return m_paths->currentRow();
}

} // namespace site
