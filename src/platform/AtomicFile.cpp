#include "platform/AtomicFile.h"

#include "platform/Failure.h"
#include "platform/SystemFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <optional>

namespace site {

namespace {

const QString kSuffix = QStringLiteral(".sitetmp");
const QByteArray kKeptHeader = QByteArrayLiteral("siteclient kept copy 1\n");

QMutex g_settingsLock;
QString g_keptFolder;
QString g_refusedFolder;

QString temporaryFor(const QString &path)
{
    return path + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) + kSuffix;
}

// Whether the writer that owns a temporary may still be at work on it.
bool ownerMayBeRunning(const QFileInfo &temporary)
{
    const QString name = temporary.fileName();
    const QString middle = name.chopped(kSuffix.size());
    bool ok = false;
    const qint64 pid = middle.mid(middle.lastIndexOf(QLatin1Char('.')) + 1).toLongLong(&ok);
    if (!ok || pid <= 0) return false;
    if (pid == QCoreApplication::applicationPid()) return false; // ours, from an earlier failure
    return writerMayBeRunning(pid, temporary);
}

bool newFilesRefusedIn(const QString &folder)
{
    const QMutexLocker lock(&g_settingsLock);
    return !g_refusedFolder.isEmpty() &&
           QDir(g_refusedFolder).absolutePath() == QDir(folder).absolutePath();
}

// One kept copy per file, named after its full path (any case on Windows, where names are).
QString keptCopyFor(const QString &path)
{
    QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QDir::separator() == QLatin1Char('\\')) key = key.toLower();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return QDir(keptCopiesFolder()).filePath(QString::fromLatin1(hash.toHex()) +
                                             QStringLiteral(".kept"));
}

// Writes a new file through a temporary beside it; false with *why when it cannot.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *why)
{
    const QString temporary = temporaryFor(path);
    QFile::remove(temporary);
    SystemFile file;
    bool ok = file.createNew(temporary) && file.writeAt(0, bytes) && file.flushToDisk();
    *why = file.errorString();
    const bool created = file.isOpen();
    file.close();
    ok = ok && replaceByTemporary(temporary, path, why) == ReplaceResult::Done;
    if (!ok && created) QFile::remove(temporary);
    return ok;
}

// Writes bytes over the open file's contents and makes it end after them.
bool overwrite(SystemFile &file, const QByteArray &bytes)
{
    return file.writeAt(0, bytes) && file.setEnd(bytes.size()) && file.flushToDisk();
}

struct KeptCopy
{
    QString path;
    QByteArray bytes;
};

std::optional<KeptCopy> readKeptCopy(const QString &kept)
{
    QFile file(kept);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = file.readAll();
    if (!all.startsWith(kKeptHeader)) return std::nullopt;
    const qsizetype end = all.indexOf('\n', kKeptHeader.size());
    if (end < 0) return std::nullopt;
    return KeptCopy{QString::fromUtf8(all.mid(kKeptHeader.size(), end - kKeptHeader.size())),
                    all.mid(end + 1)};
}

// Puts the kept bytes back into the file at path; true when there was a copy and it is back.
bool restoreOne(const QString &path)
{
    const QString kept = keptCopyFor(path);
    if (!QFileInfo::exists(kept)) return false;
    const std::optional<KeptCopy> copy = readKeptCopy(kept);
    if (!copy || QFileInfo(copy->path) != QFileInfo(path)) {
        qWarning("siteclient: the kept copy %s is not one of %s; left alone",
                 qPrintable(QDir::toNativeSeparators(kept)),
                 qPrintable(QDir::toNativeSeparators(path)));
        return false;
    }
    SystemFile file;
    QString why;
    bool back = false;
    if (file.openExisting(path))
        back = overwrite(file, copy->bytes);
    else if (!QFileInfo::exists(path))
        back = writeWhole(path, copy->bytes, &why);
    why = why.isEmpty() ? file.errorString() : why;
    file.close();
    if (!back) {
        qWarning("siteclient: %s could not be put back from %s: %s",
                 qPrintable(QDir::toNativeSeparators(path)),
                 qPrintable(QDir::toNativeSeparators(kept)), qPrintable(why));
        return false;
    }
    QFile::remove(kept);
    return true;
}

// Keeps the file's old bytes in its kept copy, whole on the disk before anything is overwritten.
void keepCopy(const QString &path, const QByteArray &old)
{
    const QString folder = keptCopiesFolder();
    QDir().mkpath(folder);
    // Holds what the file held, a token included: the user's own folder, the user's own copy.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    const QString kept = keptCopyFor(path);
    removeStaleTemporaries(kept);
    QString why;
    const QByteArray record =
        kKeptHeader + QFileInfo(path).absoluteFilePath().toUtf8() + '\n' + old;
    bool keptWhole = writeWhole(kept, record, &why);
    // Its name too must be on the disk before the file is overwritten.
    if (keptWhole && !flushFolderOf(kept)) {
        keptWhole = false;
        why = QStringLiteral("它的文件夹没能写到磁盘上");
    }
    if (!keptWhole)
        throw Failure(QStringLiteral("无法写入 %1：它的旧内容无法先保存到 %2（%3），什么也没有写。")
                          .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept),
                               why));
}

// A standard user's save: the folder refuses a new file, the file itself may be written.
void rewriteInPlace(const QString &path, const QByteArray &bytes, FileMode mode)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        throw Failure(QStringLiteral("无法创建 %1：没有在那个文件夹里新建文件的权限。%2")
                          .arg(shown, cannotCreateAdvice()));
    // An earlier rewrite cut short left a copy: its bytes are the file's, not what is there now.
    if (!restoreOne(path) && QFileInfo::exists(keptCopyFor(path)))
        throw Failure(QStringLiteral("无法写入 %1：上次没有写完时保存的旧内容 %2 还没能放回去，"
                                     "什么也没有写。")
                          .arg(shown, QDir::toNativeSeparators(keptCopyFor(path))));
    SystemFile file;
    if (!file.openExisting(path))
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown, file.errorString()));
    const qint64 size = file.size();
    const QByteArray old = size < 0 ? QByteArray() : file.readAt(0, size);
    if (size < 0 || old.size() != size)
        throw Failure(QStringLiteral("无法写入 %1：旧内容读不出来（%2）")
                          .arg(shown, file.errorString()));
    keepCopy(path, old);
    if (mode == FileMode::OwnerOnly) file.restrictToOwner();
    if (!overwrite(file, bytes)) {
        const QString why = file.errorString();
        // Put back at once what can be; what cannot is put back at the next start.
        if (overwrite(file, old)) QFile::remove(keptCopyFor(path));
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown, why));
    }
    file.close();
    QFile::remove(keptCopyFor(path));
}

} // namespace

QString keptCopiesFolder()
{
    {
        const QMutexLocker lock(&g_settingsLock);
        if (!g_keptFolder.isEmpty()) return g_keptFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/siteclient/kept");
}

void setKeptCopiesFolder(const QString &folder)
{
    const QMutexLocker lock(&g_settingsLock);
    g_keptFolder = folder;
}

void refuseNewFilesIn(const QString &folder)
{
    const QMutexLocker lock(&g_settingsLock);
    g_refusedFolder = folder;
}

QStringList restoreInterruptedWrites(const QStringList &paths)
{
    QStringList restored;
    for (const QString &path : paths)
        if (restoreOne(path)) restored << path;
    return restored;
}

QString temporaryNameFilter(const QString &path)
{
    return QFileInfo(path).fileName() + QStringLiteral(".*") + kSuffix;
}

int removeStaleTemporaries(const QString &path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    int removed = 0;
    const QFileInfoList found =
        dir.entryInfoList({temporaryNameFilter(path)}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &t : found) {
        if (!ownerMayBeRunning(t) && QFile::remove(t.absoluteFilePath())) ++removed;
    }
    return removed;
}

void replaceFile(const QString &path, const QByteArray &bytes, FileMode mode)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    removeStaleTemporaries(path);
    if (QFileInfo(path).isDir())
        throw Failure(QStringLiteral("无法写入 %1：那里是一个文件夹。").arg(shown));

    const QString temporary = temporaryFor(path);
    QFile::remove(temporary);
    SystemFile file;
    // Created owner-only from the start: the tunnel file holds its token in the clear.
    const bool refused = newFilesRefusedIn(folder);
    if (refused || !file.createNew(temporary)) {
        if (refused || file.denied()) return rewriteInPlace(path, bytes, mode);
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown, file.errorString()));
    }
    bool ok = file.writeAt(0, bytes);
    // Asked to, the new file takes the old one's mode and owner: the save changes the contents
    // only.
    if (ok && mode == FileMode::KeepExisting) ok = file.adoptModeAndOwner(path);
    // The contents reach the disk before the name points at them: a power cut after the rename
    // must not leave an empty file where the old one was.
    ok = ok && file.flushToDisk();
    QString why = file.errorString();
    file.close();
    if (!ok) {
        QFile::remove(temporary);
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown, why));
    }
    switch (replaceByTemporary(temporary, path, &why)) {
    case ReplaceResult::Done:
        return;
    case ReplaceResult::Denied:
        // A new file was allowed, taking the old one's place is not (a sticky folder, an old
        // file another user owns): what remains is to write the file itself.
        QFile::remove(temporary);
        return rewriteInPlace(path, bytes, mode);
    case ReplaceResult::Failed:
        break;
    }
    QFile::remove(temporary);
    throw Failure(QStringLiteral("无法写入 %1：不能替换旧文件（%2）").arg(shown, why));
}

} // namespace site
