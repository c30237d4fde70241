#include "catalogue/BackgroundCount.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace site;
using namespace site::test;

namespace {

const QString kCountSql =
    QStringLiteral("select count(articleid) from article where DefaultPic like ?");

ConnectionSource sourceOf(const CatalogueFixture &fixture,
                          const QString &database = QStringLiteral("cloud_tessavane_com"))
{
    return {QStringLiteral("Driver={sql server};server=127.0.0.1;uid=sa;pwd=secret;database=") +
                database,
            CatalogueBackend{true, fixture.folder()}};
}

// Holds the catalogue's write lock, so that a count waits until it is released.
class CatalogueLock
{
public:
    explicit CatalogueLock(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("begin exclusive")));
    }
    ~CatalogueLock() { release(); }
    void release()
    {
        if (!QSqlDatabase::contains(m_name)) return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name);
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

private:
    QString m_name = QStringLiteral("test-lock");
};

// How many descriptors of this process have the file open: a count's worker opens the catalogue
// before its statement waits on a lock.
int openHandles(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    const QFileInfoList fds =
        QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System);
    for (const QFileInfo &fd : fds)
        if (fd.symLinkTarget() == target) ++n;
    return n;
}

} // namespace

class TestBackgroundCount : public QObject
{
    Q_OBJECT
private slots:
    void countReachesTheReceiver_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two rows") << "%mp4%"
                                  << "2";
        QTest::newRow("no rows") << "%flv%"
                                 << "0";
    }
    void countReachesTheReceiver()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        CatalogueFixture fixture;
        fixture.addArticle(QStringLiteral("一"), QStringLiteral("a.mp4"), QStringLiteral("h"),
                           QStringLiteral("2020-01-01"));
        fixture.addArticle(QStringLiteral("二"), QStringLiteral("b.mp4"), QStringLiteral("h"),
                           QStringLiteral("2020-01-02"));
        fixture.addArticle(QStringLiteral("三"), QStringLiteral("c.mp3"), QStringLiteral("h"),
                           QStringLiteral("2020-01-03"));
        ScriptedDialogs dialogs;
        BackgroundCounts counts;
        QObject receiver;
        QStringList shown;
        QThread *shownOn = nullptr;
        counts.start(sourceOf(fixture), kCountSql, {pattern}, &receiver, dialogs,
                     QStringLiteral("计数"), [&](const QString &count) {
                         shown << count;
                         shownOn = QThread::currentThread();
                     });
        QTRY_COMPARE(shown, QStringList{expected});
        QCOMPARE(shownOn, QCoreApplication::instance()->thread());
        QVERIFY(dialogs.messages().isEmpty());
    }

    void failingCountIsReportedThroughTheGuard_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("why");
        QTest::newRow("bad statement") << "cloud_tessavane_com"
                                       << "select count(*) from nosuchtable"
                                       << "nosuchtable";
        QTest::newRow("database missing") << "kqserver_data"
                                          << "select count(*) from article"
                                          << "kqserver_data";
    }
    void failingCountIsReportedThroughTheGuard()
    {
        QFETCH(QString, database);
        QFETCH(QString, sql);
        QFETCH(QString, why);
        CatalogueFixture fixture;
        ScriptedDialogs dialogs;
        BackgroundCounts counts;
        QObject receiver;
        bool shown = false;
        counts.start(sourceOf(fixture, database), sql, {}, &receiver, dialogs,
                     QStringLiteral("全部视频"), [&](const QString &) { shown = true; });
        QTRY_COMPARE(dialogs.messages().size(), 1);
        const QString message = dialogs.messages().constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("无法完成“全部视频”：")), qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("secret")), qPrintable(message));
        QVERIFY(!shown);
    }

    // The window goes while its count waits on a locked catalogue: nothing is written, nothing
    // is reported, nothing crashes.
    void receiverGoneBeforeTheCountArrives()
    {
#ifdef Q_OS_WIN
        QSKIP("a file's open handles are counted in /proc, which Windows has not");
#endif
        CatalogueFixture fixture;
        fixture.addArticle(QStringLiteral("一"), QStringLiteral("a.mp4"), QStringLiteral("h"),
                           QStringLiteral("2020-01-01"));
        ScriptedDialogs dialogs;
        BackgroundCounts counts;
        CatalogueLock lock(fixture.path());
        auto *button = new QPushButton(QStringLiteral("MP4"));
        QPointer<QPushButton> alive(button);
        int shown = 0;
        const int handles = openHandles(fixture.path());
        QVERIFY(handles > 0);
        counts.start(sourceOf(fixture), kCountSql, {QStringLiteral("%mp4%")}, button, dialogs,
                     QStringLiteral("计数"), [&, button](const QString &count) {
                         ++shown;
                         button->setText(count);
                     });
        // The count runs: its worker has the catalogue open and waits on the lock.
        QTRY_VERIFY(openHandles(fixture.path()) > handles);
        QCOMPARE(shown, 0);
        delete button;
        lock.release();
        QVERIFY(counts.waitForDone(10000));
        // Whatever the finished count posted is delivered now.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!alive);
        QCOMPARE(shown, 0);
        QVERIFY(dialogs.messages().isEmpty());
    }

    // A list that failed takes its pending count with it: neither its result nor its failure
    // arrives, and the next count for the same receiver works.
    void cancelDropsThePendingCount()
    {
        CatalogueFixture fixture;
        ScriptedDialogs dialogs;
        BackgroundCounts counts;
        QObject receiver;
        QStringList shown;
        counts.start(sourceOf(fixture, QStringLiteral("kqserver_data")),
                     QStringLiteral("select count(*) from article"), {}, &receiver, dialogs,
                     QStringLiteral("计数"), [&](const QString &count) { shown << count; });
        counts.cancel(&receiver);
        QVERIFY(counts.waitForDone(10000));
        QCoreApplication::processEvents();
        QVERIFY(dialogs.messages().isEmpty());
        QVERIFY(shown.isEmpty());

        counts.start(sourceOf(fixture), QStringLiteral("select count(*) from article"), {},
                     &receiver, dialogs, QStringLiteral("计数"),
                     [&](const QString &count) { shown << count; });
        QTRY_COMPARE(shown, QStringList{QStringLiteral("0")});
        QVERIFY(dialogs.messages().isEmpty());
    }

    // A second count for the same caption replaces the first one still running.
    void newerCountReplacesOneStillRunning()
    {
#ifdef Q_OS_WIN
        QSKIP("a file's open handles are counted in /proc, which Windows has not");
#endif
        CatalogueFixture fixture;
        fixture.addArticle(QStringLiteral("一"), QStringLiteral("a.mp4"), QStringLiteral("h"),
                           QStringLiteral("2020-01-01"));
        fixture.addArticle(QStringLiteral("二"), QStringLiteral("b.mov"), QStringLiteral("h"),
                           QStringLiteral("2020-01-02"));
        ScriptedDialogs dialogs;
        BackgroundCounts counts;
        QObject receiver;
        QStringList shown;
        {
            CatalogueLock lock(fixture.path());
            const int handles = openHandles(fixture.path());
            counts.start(sourceOf(fixture), kCountSql, {QStringLiteral("%mp4%")}, &receiver,
                         dialogs, QStringLiteral("计数"),
                         [&](const QString &count) { shown << QStringLiteral("old ") + count; });
            // The older count runs, waiting on the lock, when the newer one comes.
            QTRY_VERIFY(openHandles(fixture.path()) > handles);
            counts.start(sourceOf(fixture),
                         QStringLiteral("select count(*) from article where DefaultPic like ? or "
                                        "DefaultPic like ?"),
                         {QStringLiteral("%mp4%"), QStringLiteral("%mov%")}, &receiver, dialogs,
                         QStringLiteral("计数"),
                         [&](const QString &count) { shown << QStringLiteral("new ") + count; });
        }
        QVERIFY(counts.waitForDone(10000));
        // One worker: the older count finished first, so its result would come first.
        QTRY_VERIFY(!shown.isEmpty());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown, QStringList{QStringLiteral("new 2")});
    }

    // Statements on the user-interface thread wait only briefly on a locked catalogue; a
    // worker may wait as long as a count needs.
    void busyWaitIsShortOnlyOnTheInterfaceThread()
    {
        QVERIFY(sqliteConnectOptions().endsWith(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Connection::kLockWaitMs)));
        QString workerOptions;
        QThread *worker = QThread::create([&] { workerOptions = sqliteConnectOptions(); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(workerOptions.contains(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")));
    }
};

QTEST_MAIN(TestBackgroundCount)
#include "tst_backgroundcount.moc"
