// The client warms the media engine once its first window has painted: the module and the media
// framework's plugins are loaded while the user looks at the list, and the first title played
// afterwards still plays.
#include "app/Startup.h"
#include "app/Windows.h"
#include "platform/MediaEngine.h"
#include "players/PlayerWindow.h"
#include "support/Fixtures.h"
#include "support/MediaServer.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace site;
using namespace site::test;

namespace {

#ifdef Q_OS_WIN
bool multimediaLoaded()
{
    return GetModuleHandleW(L"Qt6Multimedia.dll") != nullptr;
}
#else
// True when a library whose file name holds the fragment is mapped into this process.
bool mapped(const QByteArray &fragment)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fragment);
}

bool multimediaLoaded()
{
    return mapped("libQt6Multimedia");
}
#endif

} // namespace

class TestMediaWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void theEngineIsWarmedAfterTheFirstPaintAndTheFirstTitlePlays()
    {
        MediaServer server;
        server.files.insert(
            QStringLiteral("/tv_iis_tessavane_com/first.mp4"),
            readFile(qEnvironmentVariable("SITE_TESTDATA") + QStringLiteral("/short.mp4")));
        CatalogueFixture catalogue;
        catalogue.setTvIp(server.base().mid(7));
        catalogue.addArticle(QStringLiteral("第一"), QStringLiteral("first.mp4"), server.base(),
                             QStringLiteral("2026-02-02 00:00:00"));
        TestContext t(catalogue.folder());
        registerWindows(*t.ctx);
        t.writeSettings("localhost|http://media.example|" + server.base().mid(7).toUtf8() +
                        "|user7|/opt/wechat|/opt/qq|localhost\r\n");

        QCOMPARE(runMain(*t.ctx), FirstWindow::TvPlayer);
        auto *music = qobject_cast<PlayerWindow *>(t.ctx->windows.find(WindowName::TvPlayer));
        QVERIFY(music);
        // Nothing of it before the window has painted.
        QVERIFY(!mediaModuleLoaded());
        QVERIFY(!multimediaLoaded());

        // Then, with no title played, the module and the framework's container and decoder
        // plugins come in (on Windows the framework is the system's Media Foundation).
        QTRY_VERIFY_WITH_TIMEOUT(mediaModuleLoaded(), 10000);
        QVERIFY(multimediaLoaded());
#ifndef Q_OS_WIN
        QTRY_VERIFY_WITH_TIMEOUT(mapped("libgstisomp4") && mapped("libgstlibav"), 20000);
#endif
        QVERIFY(server.requests.isEmpty());
        QVERIFY(music->findChild<QWidget *>(QStringLiteral("screen")));
        QVERIFY(t.dialogs.shown.isEmpty());

        // The first title plays.
        music->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(music->player().playState(), PlayState::Playing, 10000);
        QVERIFY(music->player().errorText().isEmpty());
        QVERIFY(server.requests.contains(QStringLiteral("/tv_iis_tessavane_com/first.mp4")));
    }
};

QTEST_MAIN(TestMediaWarmUp)
#include "tst_mediawarmup.moc"
