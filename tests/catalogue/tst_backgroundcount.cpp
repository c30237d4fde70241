/*
 * Checks that counts run in the background reach their receiver on the interface thread, and that
 * they stay silent once the receiver is gone, the count is cancelled or a newer one replaces it.
 * Each counting test makes its own catalogue file. Where a count must be caught in mid-run, a
 * CatalogueLock on a second connection holds it up. Outcomes arrive through the event loop, so the
 * tests turn it with the QTRY macros, or flush it by hand after waitForDone(), before they judge
 * what was shown.
 */
#include "catalogue/BackgroundCount.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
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

// The string is written for SQL Server, but the backend beside it directs the opening to the
// fixture's folder. Another database name leads to a file that isn't there. The password is a
// distinctive word, so that a test can search messages for it.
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
        // A named connection keeps the lock apart from the connections that the fixture and the
        // counts use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // In the rollback journal mode a new fixture has, an exclusive transaction shuts out
        // readers too, so even a select has to wait.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("begin exclusive")));
    }
    ~CatalogueLock() { release(); }
    void release()
    {
        // A test may release early; the destructor's second call then finds the name gone and does
        // nothing.
        if (!QSqlDatabase::contains(m_name)) return;
        {
            // The handle must go out of scope before removeDatabase(), which otherwise warns that
            // the connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(m_name);
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

private:
    QString m_name = QStringLiteral("test-lock");
};

} // namespace

class TestBackgroundCount : public QObject
{
    Q_OBJECT
private slots:
    void countReachesTheReceiver_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // Of a.mp4, b.mp4 and c.mp3 the pattern matches two. The other row shows that no match is
        // a successful count of "0", not a failure.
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
        BackgroundCounts counts;
        QObject receiver;
        QStringList shown;
        QThread *shownOn = nullptr;
        const QFuture<CountOutcome> future = counts.start(
            sourceOf(fixture), kCountSql, {pattern}, &receiver, [&](const CountOutcome &outcome) {
                QVERIFY(outcome.ok);
                shown << outcome.text;
                shownOn = QThread::currentThread();
            });
        // Turns the event loop until the outcome is delivered; a plain compare would run before it
        // could arrive.
        QTRY_COMPARE(shown, QStringList{expected});
        QCOMPARE(shownOn, QCoreApplication::instance()->thread());
        QVERIFY(future.isStarted());
        QVERIFY(future.isFinished());
        // The future carries the same outcome that the callback was given.
        QCOMPARE(future.result().text, expected);
    }

    // A count that fails says why to its caller, which decides how to show it; nothing here
    // shows a box.
    void failingCountGivesItsReason_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("why");
        // The two rows fail at different steps: the first opens the catalogue and fails in the
        // statement, the second fails in opening. Both reasons must name the culprit.
        QTest::newRow("bad statement") << "cloud_tessavane_com"
                                       << "select count(*) from nosuchtable"
                                       << "nosuchtable";
        QTest::newRow("database missing") << "kqserver_data"
                                          << "select count(*) from article"
                                          << "kqserver_data";
    }
    void failingCountGivesItsReason()
    {
        QFETCH(QString, database);
        QFETCH(QString, sql);
        QFETCH(QString, why);
        CatalogueFixture fixture;
        BackgroundCounts counts;
        QObject receiver;
        QList<CountOutcome> outcomes;
        counts.start(sourceOf(fixture, database), sql, {}, &receiver,
                     [&](const CountOutcome &outcome) { outcomes << outcome; });
        QTRY_COMPARE(outcomes.size(), 1);
        const CountOutcome outcome = outcomes.constFirst();
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.text.contains(why), qPrintable(outcome.text));
        // The connection string contains pwd=secret, so this shows that the reason doesn't pass
        // the password on.
        QVERIFY2(!outcome.text.contains(QStringLiteral("secret")), qPrintable(outcome.text));
    }

    // The window goes while its count waits on a locked catalogue: nothing is written, nothing
    // is reported, nothing crashes.
    void receiverGoneBeforeTheCountArrives()
    {
        CatalogueFixture fixture;
        fixture.addArticle(QStringLiteral("一"), QStringLiteral("a.mp4"), QStringLiteral("h"),
                           QStringLiteral("2020-01-01"));
        BackgroundCounts counts;
        // Declared after counts, so that a test ending early releases the lock before counts is
        // destroyed.
        CatalogueLock lock(fixture.path());
        auto *button = new QPushButton(QStringLiteral("MP4"));
        QPointer<QPushButton> alive(button);
        int shown = 0;
        const QFuture<CountOutcome> future =
            counts.start(sourceOf(fixture), kCountSql, {QStringLiteral("%mp4%")}, button,
                         [&, button](const CountOutcome &outcome) {
                             // A call after the deletion would be counted here before it touched
                             // the dead button.
                             ++shown;
                             button->setText(outcome.text);
                         });
        // The count runs: its statement waits on the lock.
        QTRY_VERIFY(future.isStarted());
        QCOMPARE(shown, 0);
        // The order matters: the button goes while the statement still waits, and only then may
        // the count finish.
        delete button;
        lock.release();
        QVERIFY(counts.waitForDone(10000));
        // Whatever the finished count posted is delivered now.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!alive);
        QCOMPARE(shown, 0);
        QVERIFY(future.isCanceled());
    }

    // A list that failed takes its pending count with it: its outcome does not arrive, and the
    // next count for the same receiver works.
    void cancelDropsThePendingCount()
    {
        CatalogueFixture fixture;
        BackgroundCounts counts;
        QObject receiver;
        QStringList shown;
        counts.start(sourceOf(fixture, QStringLiteral("kqserver_data")),
                     QStringLiteral("select count(*) from article"), {}, &receiver,
                     [&](const CountOutcome &outcome) { shown << outcome.text; });
        counts.cancel(&receiver);
        // The worker is given time to end and the events are processed, so an outcome that escaped
        // the cancel would show up before the check.
        QVERIFY(counts.waitForDone(10000));
        QCoreApplication::processEvents();
        QVERIFY(shown.isEmpty());

        // The fixture has no articles, so a working count gives "0".
        counts.start(sourceOf(fixture), QStringLiteral("select count(*) from article"), {},
                     &receiver, [&](const CountOutcome &outcome) { shown << outcome.text; });
        QTRY_COMPARE(shown, QStringList{QStringLiteral("0")});
    }

    // A second count for the same caption replaces the first one still running.
    void newerCountReplacesOneStillRunning()
    {
        CatalogueFixture fixture;
        fixture.addArticle(QStringLiteral("一"), QStringLiteral("a.mp4"), QStringLiteral("h"),
                           QStringLiteral("2020-01-01"));
        fixture.addArticle(QStringLiteral("二"), QStringLiteral("b.mov"), QStringLiteral("h"),
                           QStringLiteral("2020-01-02"));
        // The texts tell the counts apart: the older would report "old 1" for a.mp4 alone, the
        // newer "new 2" for a.mp4 and b.mov.
        BackgroundCounts counts;
        QObject receiver;
        QStringList shown;
        QFuture<CountOutcome> older;
        {
            CatalogueLock lock(fixture.path());
            older = counts.start(sourceOf(fixture), kCountSql, {QStringLiteral("%mp4%")}, &receiver,
                                 [&](const CountOutcome &outcome) {
                                     shown << QStringLiteral("old ") + outcome.text;
                                 });
            // The older count runs, waiting on the lock, when the newer one comes.
            QTRY_VERIFY(older.isStarted());
            // Started for the same receiver while the lock is still held; the end of this block
            // then lets the statements run.
            counts.start(sourceOf(fixture),
                         QStringLiteral("select count(*) from article where DefaultPic like ? or "
                                        "DefaultPic like ?"),
                         {QStringLiteral("%mp4%"), QStringLiteral("%mov%")}, &receiver,
                         [&](const CountOutcome &outcome) {
                             shown << QStringLiteral("new ") + outcome.text;
                         });
        }
        QVERIFY(counts.waitForDone(10000));
        QTRY_VERIFY(!shown.isEmpty());
        // Flushes whatever is still posted, so a late "old 1" would join the list and break the
        // next comparison.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown, QStringList{QStringLiteral("new 2")});
        QVERIFY(older.isCanceled());
    }

    // Statements on the user-interface thread wait only briefly on a lock; elsewhere nobody waits
    // for the answer: an embedded catalogue's worker waits longer, and a SQL Server connection
    // is told no lock wait of its own, so it waits as the server does.
    void lockWaitIsShortOnlyOnTheInterfaceThread()
    {
        // The test itself runs on the interface thread, so the short wait is expected here and the
        // worker's below.
        QVERIFY(sqliteConnectOptions().endsWith(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Connection::kLockWaitMs)));
        QCOMPARE(Connection::lockWaitStatements(QSqlDriver::MSSqlServer),
                 QStringList{QStringLiteral("SET LOCK_TIMEOUT 250")});
        QCOMPARE(Connection::lockWaitStatements(QSqlDriver::SQLite), QStringList());
        QString workerOptions;
        QStringList workerStatements;
        // The worker writes these variables and the test reads them only after wait() has
        // returned, so they need no lock.
        QThread *worker = QThread::create([&] {
            workerOptions = sqliteConnectOptions();
            workerStatements = Connection::lockWaitStatements(QSqlDriver::MSSqlServer);
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(workerOptions.endsWith(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Connection::kWorkerLockWaitMs)));
        QCOMPARE(workerStatements, QStringList());
    }
};

// With Qt Widgets in the build this makes a QApplication, which the test with a QPushButton needs.
QTEST_MAIN(TestBackgroundCount)
#include "tst_backgroundcount.moc"
