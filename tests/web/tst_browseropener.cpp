// Addresses from the catalogue reach the browser opener only when they are web addresses.
#include "catalogue/ConnectionString.h"
#include "players/TvPlayerWindow.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

// Runs one download click per data row and checks both outcomes: an accepted address yields one
// recorded process start and no message, a refused one yields no start and one message. Each row
// supplies the server part, which is stored in a fresh catalogue, and the test appends the clip's
// path itself when it works out what to expect. The starter and dialogs of the test context record
// what the window did, so they are read only after the click.
class TestBrowserOpener : public QObject
{
    Q_OBJECT
private slots:
    // The TV player's download hands the entry's address to the browser as it was checked:
    // with its scheme, encoded.
    void downloadHandsOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("handed"); // the server part as handed on; empty: refused
        QTest::newRow("http") << u"http://127.0.0.1:6818"_s << u"http://127.0.0.1:6818"_s;
        QTest::newRow("https") << u"https://127.0.0.1"_s << u"https://127.0.0.1"_s;
        QTest::newRow("host without scheme") << u"127.0.0.1:6818"_s << u"http://127.0.0.1:6818"_s;
        QTest::newRow("blank in the path") << u"http://127.0.0.1:6818/a b"_s
                                           << u"http://127.0.0.1:6818/a%20b"_s;
        // The trailing # turns the clip path appended later into a fragment, so the address still
        // names the local file.
        QTest::newRow("local file") << u"file:///etc/passwd#"_s << QString();
        // The closing // makes the appended clip path a script comment, leaving the script valid.
        QTest::newRow("script") << u"javascript:alert(1)//"_s << QString();
        QTest::newRow("script read as host and port") << u"javascript:0/alert(1)//"_s << QString();
        QTest::newRow("browser page") << u"chrome://settings"_s << QString();
        QTest::newRow("relative") << u"/videos"_s << QString();
        QTest::newRow("command") << u"$(touch MARKER)"_s << QString();
    }
    void downloadHandsOnlyWebAddresses()
    {
        QFETCH(QString, server);
        QFETCH(QString, handed);
        CatalogueFixture catalogue;
        const QString marker = catalogue.folder() + u"/marker"_s;
        // Only the "command" row contains MARKER; the replacement must precede storing the server
        // and building the expected address.
        server.replace(u"MARKER"_s, marker);
        catalogue.setTvIp(server);
        catalogue.addArticle(u"新闻"_s, u"c.mp4"_s, server, u"2026-01-03 08:00:00"_s);
        TestContext t{catalogue.folder()};
        t.ctx->state.serverAddress = u"127.0.0.1"_s;
        t.ctx->state.catalogueConnectionString =
            catalogueConnectionString(u"127.0.0.1"_s, QString());
        t.ctx->catalogue.open(t.ctx->state.catalogueConnectionString, t.ctx->backend());
        // Goes before the context it uses, whatever check fails.
        const auto window =
            std::make_unique<TvPlayerWindow>(*t.ctx, std::make_unique<ScriptedPlayer>());
        window->load();
        window->show();
        QTest::mouseClick(window->findChild<QPushButton *>(u"Command8"_s), Qt::LeftButton);
        const QString address = server + u"/tv_iis_tessavane_com/c.mp4"_s;
        if (!handed.isEmpty()) {
            QCOMPARE(t.starter.started.size(), 1);
            QCOMPARE(t.starter.started[0].commandLine,
                     u"explorer.exe "_s + handed + u"/tv_iis_tessavane_com/c.mp4"_s);
            QCOMPARE(t.dialogs.messages(), QStringList());
        } else {
            QCOMPARE(t.starter.started.size(), 0);
            QCOMPARE(t.dialogs.messages().size(), 1);
            // The message must quote the address as stored, unencoded and with the clip path.
            QVERIFY2(t.dialogs.messages()[0].contains(u"“"_s + address + u"”"_s),
                     qPrintable(t.dialogs.messages()[0]));
        }
        // Checked for every row: the file would exist if a shell had expanded the "command" row's
        // text.
        QVERIFY(!QFile::exists(marker));
    }
};

QTEST_MAIN(TestBrowserOpener)
#include "tst_browseropener.moc"
