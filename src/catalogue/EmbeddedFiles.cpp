#include "catalogue/EmbeddedFiles.h"

#include "catalogue/Connection.h"
#include "platform/Failure.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <utility>

namespace site {

struct EmbeddedFiles::Holder
{
    QString key;
    QThread *thread = nullptr;
    std::function<void()> closeRequest;
    bool asked = false;
    bool left = false;
};

namespace {

struct OpenFile
{
    QByteArray identity;
    QList<EmbeddedFiles::HolderPtr> holders;
    // The file's -wal and -shm, as its connections had them open.
    QByteArray wal;
    QByteArray shm;
};

QMutex g_lock;
QWaitCondition g_closed;
QHash<QString, OpenFile> g_files;
// Files left by their last connection while nothing was at their path (moved away, perhaps to
// come back): their log stays until another file is opened at the path.
QHash<QString, OpenFile> g_movedAway;

QString keyOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

const QByteArray kGone = QByteArrayLiteral("gone");

// The old file is no longer at its path: its log and shared memory, if still there, go.
void removeStaleLog(const QString &key, const OpenFile &file)
{
    if (fileIdentity(key) == file.identity) return;
    for (const auto &[suffix, identity] : {std::pair{QStringLiteral("-wal"), file.wal},
                                           std::pair{QStringLiteral("-shm"), file.shm}}) {
        const QString beside = key + suffix;
        if (!identity.isEmpty() && identity != kGone && fileIdentity(beside) == identity)
            QFile::remove(beside);
    }
}

} // namespace

EmbeddedFiles::HolderPtr EmbeddedFiles::enter(const QString &path,
                                              std::function<void()> closeRequest,
                                              QByteArray *identity, int waitMs)
{
    auto holder = std::make_shared<Holder>();
    holder->key = keyOf(path);
    holder->thread = QThread::currentThread();
    holder->closeRequest = std::move(closeRequest);

    const QDeadlineTimer deadline(waitMs);
    QMutexLocker lock(&g_lock);
    for (;;) {
        const QByteArray now = fileIdentity(path);
        const auto away = g_movedAway.find(holder->key);
        if (away != g_movedAway.end() && now != kGone) {
            // The same file back keeps its log; another file must not be read through it.
            if (now != away->identity) removeStaleLog(holder->key, *away);
            g_movedAway.erase(away);
        }
        OpenFile &file = g_files[holder->key];
        if (file.holders.isEmpty() || file.identity == now) {
            file.identity = now;
            file.holders << holder;
            if (identity) *identity = now;
            return holder;
        }
        // Another file is at the path: the connections to the old one go first. Those of this
        // thread are closed here (they cannot answer while it waits), the others are asked.
        QList<HolderPtr> ask;
        for (const HolderPtr &h : std::as_const(file.holders)) {
            if (h->asked) continue;
            h->asked = true;
            ask << h;
        }
        if (!ask.isEmpty()) {
            lock.unlock();
            for (const HolderPtr &h : std::as_const(ask)) {
                if (h->closeRequest) h->closeRequest();
            }
            lock.relock();
            continue;
        }
        if (!g_closed.wait(&g_lock, deadline)) {
            throw Failure(QStringLiteral("数据库文件“%1”已换成另一个文件，可是旧文件的连接没有"
                                         "及时关闭，请稍后再试。")
                              .arg(QDir::toNativeSeparators(path)));
        }
    }
}

void EmbeddedFiles::opened(const HolderPtr &holder)
{
    if (!holder) return;
    QMutexLocker lock(&g_lock);
    const auto it = g_files.find(holder->key);
    if (it == g_files.end() || holder->left) return;
    const QByteArray wal = fileIdentity(holder->key + QStringLiteral("-wal"));
    const QByteArray shm = fileIdentity(holder->key + QStringLiteral("-shm"));
    // Only while the file is still the one at the path: then the log there is its own.
    if (fileIdentity(holder->key) != it->identity) return;
    if (wal != kGone) it->wal = wal;
    if (shm != kGone) it->shm = shm;
}

void EmbeddedFiles::leave(const HolderPtr &holder)
{
    if (!holder) return;
    QMutexLocker lock(&g_lock);
    if (holder->left) return;
    holder->left = true;
    const auto it = g_files.find(holder->key);
    if (it == g_files.end()) return;
    it->holders.removeOne(holder);
    if (it->holders.isEmpty()) {
        // A file moved away may come back: SQLite then needs its log, which holds rows the
        // file has not got yet.
        if (fileIdentity(it.key()) == kGone)
            g_movedAway.insert(it.key(), *it);
        else
            removeStaleLog(it.key(), *it);
        g_files.erase(it);
    }
    g_closed.wakeAll();
}

bool EmbeddedFiles::holds(const HolderPtr &holder)
{
    QMutexLocker lock(&g_lock);
    return holder && !holder->left;
}

int EmbeddedFiles::holders(const QString &path)
{
    QMutexLocker lock(&g_lock);
    return int(g_files.value(keyOf(path)).holders.size());
}

} // namespace site
