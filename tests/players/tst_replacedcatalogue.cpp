// A catalogue file replaced while the client reads it (a backup restored, a copy renamed over
// it) is read as it is: the old file's write-ahead log never reaches the new one.
#include "catalogue/Connection.h"
#include "catalogue/ConnectionString.h"
#include "catalogue/EmbeddedFiles.h"
#include "catalogue/EmbeddedSchema.h"
#include "platform/Failure.h"
#include "players/DataControl.h"
#include "players/TvPlayerWindow.h"
#include "support/Fixtures.h"
#include "support/Lists.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QWaitCondition>
#include <cstdio>

using namespace site;
using namespace site::test;

namespace {

// A gate for the first count statement started after it is armed, on any connection of this
// process, reached through the SQLite library itself: while shut, the count steps on slowly (it
// answers an interrupt within a step), and the test knows when the count is inside it.
using TraceCallback = int (*)(unsigned, void *, void *, void *);
using TraceV2 = int (*)(void *, unsigned, TraceCallback, void *);
using ProgressHandler = void (*)(void *, int, int (*)(void *), void *);
using AutoExtension = int (*)(void (*)());
constexpr unsigned kTraceStatement = 0x01;

struct Gate
{
    QMutex lock;
    QWaitCondition changed;
    bool armed = false;
    void *db = nullptr; // the gated connection
    bool entered = false;
    bool open = false;
};

Gate g_gate;
TraceV2 g_trace = nullptr;
ProgressHandler g_progress = nullptr;

int atGate(void *db)
{
    QMutexLocker hold(&g_gate.lock);
    if (db != g_gate.db || g_gate.open) return 0;
    if (!g_gate.entered) {
        g_gate.entered = true;
        g_gate.changed.wakeAll();
    }
    // One step at a time: an interrupt of the statement is seen when the step returns.
    g_gate.changed.wait(&g_gate.lock, 20);
    return 0;
}

int onTrace(unsigned, void *context, void *, void *sql)
{
    void *db = context;
    const QByteArray text(static_cast<const char *>(sql));
    QMutexLocker hold(&g_gate.lock);
    if (g_gate.armed && !g_gate.db && text.contains("count(")) {
        g_gate.db = db;
        g_gate.armed = false;
    }
    return 0;
}

int onConnectionOpened(void *db, const char **, const void *)
{
    g_trace(db, kTraceStatement, onTrace, db);
    g_progress(db, 1, atGate, db);
    return 0;
}

bool installGate()
{
    static QLibrary library(QStringLiteral("sqlite3"), 0);
    if (!library.load()) return false;
    auto autoExtension = reinterpret_cast<AutoExtension>(library.resolve("sqlite3_auto_extension"));
    g_trace = reinterpret_cast<TraceV2>(library.resolve("sqlite3_trace_v2"));
    g_progress = reinterpret_cast<ProgressHandler>(library.resolve("sqlite3_progress_handler"));
    return autoExtension && g_trace && g_progress &&
           autoExtension(reinterpret_cast<void (*)()>(onConnectionOpened)) == 0;
}

// A statement on a database file through a connection of its own, closed at once.
QString execOnFile(const QString &path, const QStringList &statements)
{
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
        db.setDatabaseName(path);
        if (!db.open()) return db.lastError().text();
        QSqlQuery q(db);
        for (const QString &sql : statements) {
            if (!q.exec(sql)) {
                error = q.lastError().text() + QStringLiteral(": ") + sql;
                break;
            }
        }
    }
    QSqlDatabase::removeDatabase(path);
    return error;
}

// Everything a database holds, table by table, row by row; and what its own check says.
QStringList contentOf(const QString &path, QString *integrity = nullptr)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
        db.setDatabaseName(path);
        if (!db.open()) return {db.lastError().text()};
        QSqlQuery q(db);
        if (integrity) {
            *integrity = q.exec(QStringLiteral("pragma integrity_check")) && q.next()
                             ? q.value(0).toString()
                             : q.lastError().text();
        }
        for (const char *table : {"Class", "Performance", "article"}) {
            q.exec(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
            while (q.next()) {
                QStringList values;
                for (int c = 0; c < q.record().count(); ++c)
                    values << q.value(c).toString();
                rows << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(path);
    return rows;
}

// A catalogue with its key rows, one featured directory and videos titled prefix + number.
QString makeCatalogue(const QString &path, const QString &prefix, int videos)
{
    createEmbeddedDatabase(path);
    QStringList statements{
        QStringLiteral("insert into Class (Classid, ParentID, ClassName, LinkUrl) values "
                       "(1381, 0, '', 'http://127.0.0.1:6818'), (1382, 0, '', '127.0.0.1')"),
        QStringLiteral("insert into Performance (title, ptype) values ('127.0.0.1:6818', 'tvip')"),
        QStringLiteral("insert into Performance (pid, title, title15) values "
                       "(3, '%1目录', 'tvzhongk开放目录')")
            .arg(prefix),
        QStringLiteral("begin")};
    for (int i = 0; i < videos; ++i)
        statements << QStringLiteral("insert into article (classid, title, DefaultPic, server_ip, "
                                     "UpdateTime) values (3, '%1%2', '%2.mp4', "
                                     "'http://127.0.0.1:6818', '2026-01-01 %3')")
                          .arg(prefix)
                          .arg(i)
                          .arg(QTime(0, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss")));
    statements << QStringLiteral("commit");
    return execOnFile(path, statements);
}

} // namespace

class TestReplacedCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows refuses to replace a database file while it is open");
#endif
        QVERIFY(installGate());
    }

    // A list shown (its rows still being read) and a count running on the old file; the file
    // replaced by a rename; the next click reads the new one. When the client has gone, the
    // new file holds exactly what was put there, and its own check finds nothing wrong.
    void replacedFileIsReadAsItIs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("127.0.0.1/cloud_tessavane_com.sqlite"));
        const QString restored = dir.filePath(QStringLiteral("restored.sqlite"));
        QCOMPARE(makeCatalogue(path, QStringLiteral("旧"), 700), QString());
        QCOMPARE(makeCatalogue(restored, QStringLiteral("新"), 3), QString());
        const QStringList put = contentOf(restored);
        QVERIFY(put.size() > 3);

        auto t = std::make_unique<TestContext>(dir.path());
        t->openCatalogue();
        auto *w = new TvPlayerWindow(*t->ctx, std::make_unique<ScriptedPlayer>());
        w->load();
        w->show();
        QVERIFY(waitForLists(w));
        QVERIFY(t->ctx->counts.waitForDone(kListWaitMs));
        // All videos: more rows than are read at first, so the list still holds the old file;
        // its count, gated, holds it too.
        {
            QMutexLocker hold(&g_gate.lock);
            g_gate.armed = true;
        }
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command5")), Qt::LeftButton);
        QVERIFY(waitForLists(w));
        QVERIFY(w->dataControl().model()->canFetchMore());
        {
            QMutexLocker hold(&g_gate.lock);
            const QDeadlineTimer deadline(kListWaitMs);
            while (!g_gate.entered && g_gate.changed.wait(&g_gate.lock, deadline)) {
            }
            QVERIFY(g_gate.entered);
        }
        QVERIFY(EmbeddedFiles::holders(path) >= 3); // the shared connection, the list, the count
        // The old file's log holds a page its file has not got yet.
        QCOMPARE(execOnFile(path, {QStringLiteral("update Class set LinkUrl='旧日志' where "
                                                  "Classid=1381")}),
                 QString());
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

        // Renamed over it, as a restore does: the old file lives on under the open connections.
        QCOMPARE(std::rename(QFile::encodeName(restored).constData(),
                             QFile::encodeName(path).constData()),
                 0);
        // The next list reads the new file: its directory's videos, not the old ones.
        QTest::mouseClick(w->featuredButton(0), Qt::LeftButton);
        QVERIFY(waitForLists(w));
        QStringList titles;
        for (int r = 0; r < w->dataControl().model()->rowCount(); ++r)
            titles << w->dataControl().model()->record(r).value(QStringLiteral("title")).toString();
        QCOMPARE(titles, (QStringList{QStringLiteral("新2"), QStringLiteral("新1"),
                                      QStringLiteral("新0")}));
        {
            QMutexLocker hold(&g_gate.lock);
            g_gate.open = true;
            g_gate.changed.wakeAll();
        }
        QVERIFY(t->ctx->counts.waitForDone(kListWaitMs));
        QVERIFY2(t->dialogs.shown.isEmpty(), qPrintable(t->dialogs.messages().join('\n')));

        // The client goes.
        delete w;
        t.reset();
        QCOMPARE(EmbeddedFiles::holders(path), 0);
        QString integrity;
        const QStringList now = contentOf(path, &integrity);
        QCOMPARE(integrity, QStringLiteral("ok"));
        QCOMPARE(now, put);
    }

    // A file moved away and back is still read with its log, which holds rows the file has not
    // got yet; a different file put at the path is read without that log.
    void fileMovedAwayKeepsItsLogUntilAnotherTakesItsPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("127.0.0.1/cloud_tessavane_com.sqlite"));
        const QString away = dir.filePath(QStringLiteral("away.sqlite"));
        const QString other = dir.filePath(QStringLiteral("other.sqlite"));
        QCOMPARE(makeCatalogue(path, QStringLiteral("旧"), 2), QString());
        QCOMPARE(makeCatalogue(other, QStringLiteral("新"), 1), QString());
        const QStringList put = contentOf(other);
        const auto move = [](const QString &from, const QString &to) {
            return std::rename(QFile::encodeName(from).constData(),
                               QFile::encodeName(to).constData()) == 0;
        };
        const QString link = QStringLiteral("select LinkUrl from Class where Classid=1381");

        Connection c;
        {
            // Another reader of the file, as a list is: the log is there when the client
            // opens it.
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), away);
            reader.setDatabaseName(path);
            QVERIFY(reader.open());
            QSqlQuery q(reader);
            QVERIFY(q.exec(QStringLiteral("pragma journal_mode=wal")));
            QVERIFY(q.exec(QStringLiteral("select count(*) from Class")) && q.next());
            QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
            c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
                   CatalogueBackend{true, dir.path()});
            // Held open by the client, the change stays in the log beside the file.
            c.exec(QStringLiteral("update Class set LinkUrl='日志里' where Classid=1381"));
            q.finish();
            reader.close();
        }
        QSqlDatabase::removeDatabase(away);
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

        QVERIFY(move(path, away));
        bool refused = false;
        try {
            c.scalar(link);
        } catch (const Failure &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(EmbeddedFiles::holders(path), 0);
        QVERIFY(move(away, path));
        QCOMPARE(c.scalar(link).toString(), QStringLiteral("日志里"));

        QVERIFY(move(path, away));
        refused = false;
        try {
            c.scalar(link);
        } catch (const Failure &) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(move(other, path));
        QCOMPARE(c.scalar(link).toString(), QStringLiteral("http://127.0.0.1:6818"));
        QCOMPARE(c.scalar(QStringLiteral("select group_concat(title) from article")).toString(),
                 QStringLiteral("新0"));
        c.close();
        QString integrity;
        QCOMPARE(contentOf(path, &integrity), put);
        QCOMPARE(integrity, QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestReplacedCatalogue)
#include "tst_replacedcatalogue.moc"
