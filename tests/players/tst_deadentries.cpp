// Titles that cannot be played, in a window: the reason in the second status line over the row's
// line, the advance moving on, five in a row holding it until the user plays. Real media files
// are served on loopback by a small HTTP server in the test. The timer logic with its waits is
// tested on the player core alone (tst_playercore).
#include "players/DataControl.h"
#include "players/DeadEntryGuard.h"
#include "players/TvPlayerWindow.h"
#include "support/Capabilities.h"
#include "support/MediaServer.h"
#include "support/TvSite.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace site;
using namespace site::test;

namespace {

QString testData(const QString &name)
{
    return qEnvironmentVariable("SITE_TESTDATA") + QLatin1Char('/') + name;
}

// A TV player whose list lies on the loopback server. Rows are named by their file; the first
// row is the newest.
struct Site : TvSite
{
    // The rows name the loopback server unless another server is given.
    explicit Site(const QStringList &pics, const QString &otherServer = {})
    {
        if (!otherServer.isEmpty()) setTvServer(otherServer);
        for (int i = 0; i < pics.size(); ++i)
            row(pics.at(i), pics.at(i),
                QStringLiteral("2026-03-01 00:00:%1").arg(59 - i, 2, 10, QLatin1Char('0')));
        server.files.insert(QStringLiteral("/tv_iis_tessavane_com/notmedia.mp4"),
                            QByteArray("<html><body>这不是视频</body></html>\n").repeated(40));
        open(false);
        window->timer()->stop(); // the test ticks by itself
    }
    QString playing() const { return window->player().url().section(QLatin1Char('/'), -1); }
    // Waits until the title in the player has failed, then ticks once.
    bool failThenTick()
    {
        if (!QTest::qWaitFor([this] { return !window->player().errorText().isEmpty(); }, 10000))
            return false;
        window->onTimer();
        return true;
    }
};

// A TV player on a scripted player whose clock the test moves, for the timer logic.
struct ScriptedSite : TvSite
{
    qint64 now = 1000000;

    // The TV server's rows are those whose server names it: the site's own unless given.
    explicit ScriptedSite(int count, const QString &otherServer = {})
    {
        if (!otherServer.isEmpty()) setTvServer(otherServer);
        for (int i = 0; i < count; ++i)
            row(QStringLiteral("第%1").arg(i), QStringLiteral("%1.mp4").arg(i),
                QStringLiteral("2026-01-0%1 08:00:00").arg(9 - i));
        open(true, [this](TvPlayerWindow &w) { w.deadEntries().setClock([this] { return now; }); });
        window->timer()->stop(); // the test ticks by itself
    }
    // One second of the window's timer.
    void second()
    {
        now += 1000;
        window->onTimer();
    }
};

// A port on loopback where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestDeadEntries : public QObject
{
    Q_OBJECT
private slots:
    void aMissingFileAndAFileThatIsNoMediaSayWhyAndTheAdvanceMovesOn()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        Site s({QStringLiteral("missing.mp4"), QStringLiteral("notmedia.mp4")});
        s.window->onPlayClicked();
        QCOMPARE(s.playing(), QStringLiteral("missing.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(s.detail().startsWith(QStringLiteral("无法播放：")), 10000);
        const QString missingReason = s.detail();
        QVERIFY2(missingReason.size() > 6, qPrintable(missingReason));

        s.window->onTimer();
        QCOMPARE(s.playing(), QStringLiteral("notmedia.mp4"));
        // The first reason stays until the next title plays or fails in its turn.
        QTRY_VERIFY_WITH_TIMEOUT(s.detail() != missingReason, 10000);
        QVERIFY2(s.detail().startsWith(QStringLiteral("无法播放：")), qPrintable(s.detail()));
        // Each counted when its failure came.
        QCOMPARE(s.window->deadEntries().deadInARow(), 2);
        QVERIFY(s.t.dialogs.shown.isEmpty()); // no box, only the status line
    }

    void fiveInARowHoldTheAdvanceUntilTheUserPlays()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        QStringList pics;
        for (int i = 0; i < 7; ++i)
            pics << (i % 2 ? QStringLiteral("notmedia.mp4") : QStringLiteral("gone%1.mp4").arg(i));
        Site s(pics);
        s.window->onPlayClicked();
        for (int i = 1; i <= DeadEntryGuard::kLimit; ++i) {
            QVERIFY(s.failThenTick());
            QCOMPARE(s.window->deadEntries().deadInARow(), i);
        }
        // The fifth dead title stopped the list on itself.
        QCOMPARE(s.window->dataControl().currentRow(), 4);
        QVERIFY(s.window->deadEntries().stopped());
        QVERIFY2(s.detail().startsWith(QStringLiteral("已暂停自动播放：连续 5 个标题无法播放")),
                 qPrintable(s.detail()));
        const QString stoppedOn = s.window->player().url();
        for (int i = 0; i < 3; ++i)
            s.window->onTimer();
        QCOMPARE(s.window->player().url(), stoppedOn);

        // The user's play counts afresh: the advance goes on past the title that failed again.
        s.window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QVERIFY(!s.window->deadEntries().stopped());
        QCOMPARE(s.window->deadEntries().deadInARow(), 0);
        QVERIFY(s.failThenTick());
        QCOMPARE(s.window->deadEntries().deadInARow(), 1);
        QCOMPARE(s.window->dataControl().currentRow(), 5);
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    void aTitleThatPlaysBreaksTheRun()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        Site s({QStringLiteral("gone0.mp4"), QStringLiteral("notmedia.mp4"),
                QStringLiteral("good.mp3"), QStringLiteral("gone3.mp4")});
        s.server.files.insert(QStringLiteral("/tv_iis_tessavane_com/good.mp3"),
                              readFile(testData(QStringLiteral("short.mp3"))));
        s.window->onPlayClicked();
        QVERIFY(s.failThenTick());
        QVERIFY(s.failThenTick());
        QCOMPARE(s.window->deadEntries().deadInARow(), 2);
        QCOMPARE(s.playing(), QStringLiteral("good.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(s.window->player().playState() == PlayState::Playing ||
                                     s.window->player().playState() == PlayState::Ended,
                                 10000);
        // "Playing" alone is not enough: the title counts once it really played.
        QTRY_VERIFY_WITH_TIMEOUT(s.window->player().titlePlayed(), 10000);
        s.window->onTimer();
        QCOMPARE(s.window->deadEntries().deadInARow(), 0);
        QVERIFY(s.window->player().errorText().isEmpty());
    }

    // The reason in the user's words, from the HTTP status and the kind of failure.
    void theReasonSaysWhatWentWrong_data()
    {
        QTest::addColumn<QString>("pic");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not on the server")
            << QStringLiteral("missing.mp4") << false
            << QStringLiteral("无法播放：服务器上没有这个文件（404）");
        QTest::newRow("server down")
            << QStringLiteral("a.mp4") << true << QStringLiteral("无法播放：连不上服务器");
        QTest::newRow("not a media file")
            << QStringLiteral("notmedia.mp4") << false << QStringLiteral("无法播放：不是媒体文件");
    }
    void theReasonSaysWhatWentWrong()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        QFETCH(QString, pic);
        QFETCH(bool, serverDown);
        QFETCH(QString, reason);
        const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        Site s({pic}, serverDown ? down : QString());
        s.window->onPlayClicked();
        QTRY_VERIFY_WITH_TIMEOUT(s.detail().startsWith(QStringLiteral("无法播放：")), 10000);
        QCOMPARE(s.detail(), reason);
        QCOMPARE(s.window->deadEntries().deadInARow(), 1);
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // The reason stays in the status line until the next title really plays.
    void theReasonStaysUntilTheNextTitlePlays()
    {
        ScriptedSite s(3);
        s.window->onPlayClicked();
        const QString rowLine = s.detail();
        s.player->fail(QStringLiteral("连不上服务器"));
        QCOMPARE(s.detail(), QStringLiteral("无法播放：连不上服务器"));
        s.second();
        QCOMPARE(s.player->played.size(), 2);
        QCOMPARE(s.detail(), QStringLiteral("无法播放：连不上服务器"));
        s.second();
        QCOMPARE(s.detail(), QStringLiteral("无法播放：连不上服务器"));
        s.player->progress();
        s.second();
        QCOMPARE(s.detail(), QStringLiteral("    上传时间：2026-01-08 08:00:00   大小：10MB"));
        QVERIFY(s.detail() != rowLine);
    }
};

QTEST_MAIN(TestDeadEntries)
#include "tst_deadentries.moc"
