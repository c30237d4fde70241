// Titles that cannot be played: the reason in the second status line, the advance moving on,
// stopping after five in a row, and a play of the user's starting the count afresh. Real media
// files are served on loopback by a small HTTP server in the test.
#include "players/DataControl.h"
#include "players/DeadEntryGuard.h"
#include "players/TvPlayerWindow.h"
#include "support/Fixtures.h"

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

// Serves the files it is given by path on 127.0.0.1; every other path is 404.
class LoopbackHttp : public QTcpServer
{
public:
    LoopbackHttp()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        QVERIFY(listen(QHostAddress::LocalHost));
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QHash<QString, QByteArray> files;

private:
    void answer(QTcpSocket *s)
    {
        QByteArray &in = m_pending[s];
        in += s->readAll();
        if (!in.contains("\r\n\r\n")) return;
        const QList<QByteArray> request = in.left(in.indexOf("\r\n")).split(' ');
        in.clear();
        const QString path = request.size() > 1 ? QString::fromUtf8(request.at(1)) : QString();
        const bool found = files.contains(path);
        const QByteArray body = found ? files.value(path) : QByteArray("not found");
        QByteArray head = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        head += "Content-Type: application/octet-stream\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        s->write(head + (request.value(0) == "HEAD" ? QByteArray() : body));
        s->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// A TV player whose list lies on the loopback server. Rows are named by their file; the first
// row is the newest.
struct Site
{
    LoopbackHttp http;
    CatalogueFixture catalogue;
    TestContext t{catalogue.folder()};
    std::unique_ptr<TvPlayerWindow> window;

    explicit Site(const QStringList &pics)
    {
        const QString server = http.base();
        catalogue.setTvIp(server.mid(7));
        for (int i = 0; i < pics.size(); ++i)
            catalogue.addArticle(
                pics.at(i), pics.at(i), server,
                QStringLiteral("2026-03-01 00:00:%1").arg(59 - i, 2, 10, QLatin1Char('0')));
        http.files.insert(QStringLiteral("/tv_iis_tessavane_com/notmedia.mp4"),
                          QByteArray("<html><body>这不是视频</body></html>\n").repeated(40));
        t.openCatalogue();
        window = std::make_unique<TvPlayerWindow>(*t.ctx);
        window->load();
        window->timer()->stop(); // the test ticks by itself
        window->show();
    }
    QString detail() const { return window->findChild<QLabel *>(QStringLiteral("Label2"))->text(); }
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

} // namespace

class TestDeadEntries : public QObject
{
    Q_OBJECT
private slots:
    void aMissingFileAndAFileThatIsNoMediaSayWhyAndTheAdvanceMovesOn()
    {
        Site s({QStringLiteral("missing.mp4"), QStringLiteral("notmedia.mp4")});
        s.window->onPlayClicked();
        QCOMPARE(s.playing(), QStringLiteral("missing.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(s.detail().startsWith(QStringLiteral("无法播放：")), 10000);
        const QString missingReason = s.detail();
        QVERIFY2(missingReason.size() > 6, qPrintable(missingReason));

        s.window->onTimer();
        QCOMPARE(s.playing(), QStringLiteral("notmedia.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(s.detail().startsWith(QStringLiteral("无法播放：")), 10000);
        QVERIFY2(s.detail() != missingReason, qPrintable(s.detail()));
        QCOMPARE(s.window->deadEntries().deadInARow(), 1);
        QVERIFY(s.t.dialogs.shown.isEmpty()); // no box, only the status line
    }

    void fiveInARowStopTheAdvanceUntilTheUserPlays()
    {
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
        QVERIFY2(s.detail().startsWith(QStringLiteral("已停止自动播放：连续 5 个标题无法播放")),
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
        Site s({QStringLiteral("gone0.mp4"), QStringLiteral("notmedia.mp4"),
                QStringLiteral("good.mp3"), QStringLiteral("gone3.mp4")});
        s.http.files.insert(QStringLiteral("/tv_iis_tessavane_com/good.mp3"),
                            readFile(testData(QStringLiteral("short.mp3"))));
        s.window->onPlayClicked();
        QVERIFY(s.failThenTick());
        QVERIFY(s.failThenTick());
        QCOMPARE(s.window->deadEntries().deadInARow(), 2);
        QCOMPARE(s.playing(), QStringLiteral("good.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(s.window->player().playState() == PlayStatePlaying ||
                                     s.window->player().playState() == PlayStateEnded,
                                 10000);
        s.window->onTimer();
        QCOMPARE(s.window->deadEntries().deadInARow(), 0);
        QVERIFY(s.window->player().errorText().isEmpty());
    }
};

QTEST_MAIN(TestDeadEntries)
#include "tst_deadentries.moc"
