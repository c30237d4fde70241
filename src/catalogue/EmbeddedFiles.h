#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace site {

// Every embedded database file this process holds open, on every thread (the shared connection,
// netconntv, the lists' and the counts' workers). SQLite finds a database's -wal and -shm by
// path: while any connection still holds the file that used to be at a path, they belong to that
// file, and a connection to a new file put at the path (a backup restored, a copy renamed over
// it) would read the old pages and checkpoint them into the new file. So a new file is opened
// only once every connection to the old one is closed; they are asked to close first.
class EmbeddedFiles
{
public:
    // One connection holding one file.
    struct Holder;
    using HolderPtr = std::shared_ptr<Holder>;

    // Called before a connection opens the file at path. When connections of this process still
    // hold another file that was at the path, each is asked to close (closeRequest, from any
    // thread; a holder on the calling thread is closed here) and the call waits until they
    // have, for at most waitMs. Throws Failure when they have not. The connection holds the
    // file until leave(); identity is the file it opens.
    static HolderPtr enter(const QString &path, std::function<void()> closeRequest,
                           QByteArray *identity, int waitMs = kCloseWaitMs);
    // The connection has opened its file and, in WAL mode, its -wal and -shm beside it.
    static void opened(const HolderPtr &holder);
    // The connection has closed its file (or never opened it). When the last one of this
    // process leaves a file that is no longer at its path, SQLite leaves that file's -wal and
    // -shm behind (it neither checkpoints nor deletes a log whose database has moved): they are
    // removed here, so that the file now at the path is not read through them.
    static void leave(const HolderPtr &holder);

    // The holder has not left yet.
    static bool holds(const HolderPtr &holder);

    // How many connections of this process hold a file at the path (tests).
    static int holders(const QString &path);

    // A worker asked to close stops its statement at once (or between two batches of rows).
    static constexpr int kCloseWaitMs = 10000;
};

} // namespace site
