// The demo's web server (demo/serve.py) on the site the generator writes: it answers byte
// ranges as the site's web server does, on a connection kept open, and the real player plays
// the demo clip whose index (moov) lies after its media data, reading the index by a range.
#include "players/MediaPlayer.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

using namespace site;
using namespace site::test;

namespace {

// Generates the demo site into a temporary directory, serves it with a Python process on a free
// local port, and checks the answers first through hand-written HTTP requests and then through
// QtMediaPlayer. initTestCase fills m_clip with the clip's bytes from disk and m_base with the
// server's address, and later tests depend on them. The server's standard output gives the
// address, while its standard error is gathered in m_log. ask() accepts an answer only when its
// body has the announced length, which lets many requests share one socket.
const QString kClip = QStringLiteral("/tv_iis_tessavane_com/demo-index-at-end.mp4");

// One answer read off the connection.
struct Answer
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Sends one request on the open connection and reads its answer whole.
bool ask(QTcpSocket &socket, const QByteArray &path, const QList<QByteArray> &headers,
         Answer &answer)
{
    QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &h : headers)
        request += h + "\r\n";
    socket.write(request + "\r\n");
    QByteArray in;
    while (!in.contains("\r\n\r\n")) {
        if (!socket.waitForReadyRead(15000)) return false;
        in += socket.readAll();
    }
    const qsizetype end = in.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = in.left(end).split('\n');
    answer = {};
    // value() gives an empty item when one is missing, so a malformed status line ends as status 0
    // instead of an index out of range. From "HTTP/1.1 206 Partial Content" the second item is
    // 206.
    answer.status = lines.value(0).split(' ').value(1).toInt();
    // Splitting at the line feed leaves a carriage return on the line, which trimmed() removes.
    // The first colon divides name from value, and a repeated name keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            answer.headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
    }
    answer.body = in.mid(end + 4);
    // Without a Content-Length this is 0, the loop is skipped, and the answer counts as whole only
    // if no body bytes came with the headers.
    const qsizetype length = answer.headers.value("content-length").toLongLong();
    while (answer.body.size() < length) {
        if (!socket.waitForReadyRead(15000)) return false;
        answer.body += socket.readAll();
    }
    return answer.body.size() == length;
}

// The top-level boxes of an MP4 file, in order.
QList<QByteArray> boxes(const QByteArray &file)
{
    QList<QByteArray> found;
    qsizetype at = 0;
    // A box starts with 8 bytes: a big-endian size that counts these 8 too, then a four-letter
    // type. A box of size 32 at 0 puts the next one at 32.
    while (at + 8 <= file.size()) {
        const quint32 size = qFromBigEndian<quint32>(file.constData() + at);
        found << file.mid(at + 4, 4);
        // In MP4, size 0 means "to the end of the file" and 1 means that a 64-bit size follows.
        // The walk stops there with the type already listed; adding 0 would loop without end.
        if (size < 8) break;
        at += size;
    }
    return found;
}

} // namespace

class TestDemoServer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_site;
    QProcess m_server;
    QByteArray m_log;
    QString m_base;
    QByteArray m_clip;

    void readLog() { m_log += m_server.readAllStandardError(); }

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QSKIP("the demo server runs with the demo, on Linux");
#endif
        QProcess gen;
        gen.start(qEnvironmentVariable("SITE_BUILD") + QStringLiteral("/demo/siteclient-demo-gen"),
                  {m_site.path()});
        QVERIFY(gen.waitForFinished(60000));
        QCOMPARE(gen.exitCode(), 0);
        const QString www = m_site.filePath(QStringLiteral("www"));
        m_clip = readFile(www + kClip);
        QVERIFY(!m_clip.isEmpty());

        // The port is the system's choice; the server names it once it listens.
        const QString serve = QDir(qEnvironmentVariable("SITE_TESTDATA"))
                                  .absoluteFilePath(QStringLiteral("../../demo/serve.py"));
        connect(&m_server, &QProcess::readyReadStandardError, this, &TestDemoServer::readLog);
        m_server.start(QStringLiteral("python3"),
                       {serve, www, QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(m_server.waitForStarted());
        const QRegularExpression listening(QStringLiteral("on (http://127\\.0\\.0\\.1:\\d+)/"));
        QRegularExpressionMatch match;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // peek() looks at standard output, the default read channel, and leaves the bytes
                // buffered, so a line that arrives in two pieces matches on a later pass. readLog
                // takes standard error only and does not disturb it.
                m_server.waitForReadyRead(100);
                match = listening.match(QString::fromUtf8(m_server.peek(4096)));
                return match.hasMatch();
            },
            30000));
        m_base = match.captured(1);
    }

    void cleanupTestCase()
    {
        // The wait keeps QProcess from being destroyed while its process still runs. After a
        // skipped initTestCase no process exists, and both calls do nothing.
        m_server.kill();
        m_server.waitForFinished();
    }

    void theDemoClipHasItsIndexAtTheEnd()
    {
        const QList<QByteArray> found = boxes(m_clip);
        // Checked first because indexOf() gives -1 for a missing box, and a file without mdat
        // would then pass the order check.
        QVERIFY(found.contains("mdat") && found.contains("moov"));
        QVERIFY(found.indexOf("moov") > found.indexOf("mdat"));
    }

    void rangesAreAnsweredOnAConnectionKeptOpen()
    {
        const qsizetype size = m_clip.size();
        const QByteArray n = QByteArray::number(size);
        struct Case
        {
            const char *name;
            QList<QByteArray> headers;
            int status;
            QByteArray contentRange; // empty: none
            QByteArray body;         // empty: not compared
        };
        // The requests of this test share this one socket and nothing reconnects it, so a server
        // that closed it after an answer would fail the next ask().
        QTcpSocket socket;
        socket.connectToHost(QUrl(m_base).host(), QUrl(m_base).port());
        QVERIFY(socket.waitForConnected(15000));

        // The validator the server gives, for the If-Range cases.
        Answer whole;
        QVERIFY(ask(socket, kClip.toUtf8(), {}, whole));
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, m_clip);
        QCOMPARE(whole.headers.value("accept-ranges"), QByteArray("bytes"));
        const QByteArray etag = whole.headers.value("etag");
        QVERIFY(!etag.isEmpty());
        QVERIFY(!whole.headers.value("last-modified").isEmpty());

        // Positions count from 0 and the end is included. For a clip of 1000 bytes, -100 gives
        // 900-999/1000, an open range from 990 gives 990-999/1000, and an end of 2000 is cut to
        // 999. A range from 1000 starts past the last byte and gets 416.
        const QList<Case> cases = {
            {"the first bytes", {"Range: bytes=0-99"}, 206, "bytes 0-99/" + n, m_clip.left(100)},
            {"the last bytes",
             {"Range: bytes=-100"},
             206,
             "bytes " + QByteArray::number(size - 100) + '-' + QByteArray::number(size - 1) + '/' +
                 n,
             m_clip.right(100)},
            {"from an offset to the end",
             {"Range: bytes=" + QByteArray::number(size - 10) + '-'},
             206,
             "bytes " + QByteArray::number(size - 10) + '-' + QByteArray::number(size - 1) + '/' +
                 n,
             m_clip.right(10)},
            {"an end past the file",
             {"Range: bytes=0-" + QByteArray::number(size + 1000)},
             206,
             "bytes 0-" + QByteArray::number(size - 1) + '/' + n,
             m_clip},
            {"nothing that can be served", {"Range: bytes=" + n + '-'}, 416, "bytes */" + n, {}},
            {"another unit", {"Range: items=0-1"}, 200, {}, m_clip},
            {"a range of this version",
             {"Range: bytes=4-7", "If-Range: " + etag},
             206,
             "bytes 4-7/" + n,
             m_clip.mid(4, 4)},
            {"a range of another version",
             {"Range: bytes=4-7", "If-Range: \"another\""},
             200,
             {},
             m_clip},
        };
        for (const Case &c : cases) {
            Answer a;
            QVERIFY2(ask(socket, kClip.toUtf8(), c.headers, a), c.name);
            QVERIFY2(a.status == c.status,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name)).arg(a.status)));
            // A missing header reads as an empty array, so the cases answered with 200 also check
            // that no Content-Range is sent.
            QVERIFY2(a.headers.value("content-range") == c.contentRange, c.name);
            if (!c.body.isEmpty()) QVERIFY2(a.body == c.body, c.name);
            if (a.status == 206) {
                QVERIFY2(a.headers.value("etag") == etag, c.name);
                QVERIFY2(!a.headers.value("last-modified").isEmpty(), c.name);
            }
        }

        // Two ranges in one answer, each part with its own place in the file.
        Answer parts;
        QVERIFY(ask(socket, kClip.toUtf8(), {"Range: bytes=0-3,8-11"}, parts));
        QCOMPARE(parts.status, 206);
        const QByteArray type = parts.headers.value("content-type");
        QVERIFY(type.startsWith("multipart/byteranges; boundary="));
        const QByteArray boundary = "--" + type.mid(type.indexOf('=') + 1);
        // The delimiter occurs once before each of the two parts and once at the end, where two
        // more hyphens follow it, which makes 3.
        QCOMPARE(parts.body.count(boundary), 3);
        QVERIFY(parts.body.contains("Content-Range: bytes 0-3/" + n + "\r\n\r\n" + m_clip.left(4) +
                                    "\r\n"));
        QVERIFY(parts.body.contains("Content-Range: bytes 8-11/" + n + "\r\n\r\n" +
                                    m_clip.mid(8, 4) + "\r\n"));
        QVERIFY(parts.body.endsWith(boundary + "--\r\n"));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }

    void theClipWithItsIndexAtTheEndPlaysOverHttp()
    {
        m_log.clear();
        QtMediaPlayer player;
        QStringList failures;
        // Failures are collected so that the wait below ends at once with the player's reason
        // instead of running out its 30 seconds.
        player.setErrorHandler([&](const QString &reason) { failures << reason; });
        player.setUrl(m_base + kClip);
        QTRY_VERIFY_WITH_TIMEOUT(player.titlePlayed() || !failures.isEmpty(), 30000);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char(' '))));
        QCOMPARE(player.playState(), PlayState::Playing);
        // The player read the index at the end by a range before it could play.
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("GET " + kClip.toUtf8() + " HTTP/1.1\" 206"),
                                 10000);
    }
};

QTEST_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
