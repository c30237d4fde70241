// The catalogue fixture's helpers: a statement that fails stops the test that ran it, naming the
// statement, so a typo in a fixture cannot pass unseen.
#include "support/Fixtures.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace site::test;

class TestFixtures : public QObject
{
    Q_OBJECT

    void helpers_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::newRow("exec") << QStringLiteral("exec");
        QTest::newRow("scalar") << QStringLiteral("scalar");
    }

private slots:
    // Runs only in the child started below.
    void typoInAStatement_data() { helpers_data(); }
    void typoInAStatement()
    {
        if (qEnvironmentVariableIsEmpty("SITE_FIXTURE_CHILD"))
            QSKIP("run as a child of failingStatementStopsTheTest");
        QFETCH(QString, helper);
        CatalogueFixture cat;
        if (helper == QLatin1String("exec"))
            cat.exec(QStringLiteral("update nosuchtable_marker set x = 1"));
        else
            cat.scalar(QStringLiteral("select count(*) from nosuchtable_marker"));
    }

    void failingStatementStopsTheTest_data() { helpers_data(); }
    void failingStatementStopsTheTest()
    {
        QFETCH(QString, helper);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SITE_FIXTURE_CHILD"), QStringLiteral("1"));
        // Without a console (Windows) Qt's messages and the test's report would go to the
        // debugger; both are asked for on the output.
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-nocrashhandler"), QStringLiteral("-o"),
                     QStringLiteral("-,txt"), QStringLiteral("typoInAStatement:") + helper});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0,
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("nosuchtable_marker")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("no such table")), qPrintable(output));
    }

    void aStatementWithoutRowsGivesNothing()
    {
        CatalogueFixture cat;
        QVERIFY(
            cat.scalar(QStringLiteral("select Classid from Class where Classid = -1")).isNull());
        QCOMPARE(
            cat.scalar(QStringLiteral("select LinkUrl from Class where Classid = 1382")).toString(),
            QStringLiteral("127.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestFixtures)
#include "tst_fixtures.moc"
