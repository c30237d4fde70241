// Values from the catalogue, files and the network are shown as the text they are: a label or a
// message box never reads them as markup, so a tag shows as typed and an image tag never makes
// the interface open a file (a FIFO would hold it for good).

#include "platform/BrowserControl.h"
#include "platform/Dialogs.h"
#include "players/Mp3Window.h"
#include "players/ServerDataWindow.h"
#include "players/TvPlayerWindow.h"
#include "players/VideoWindow.h"
#include "support/Fixtures.h"
#include "support/MusicSite.h"
#include "support/ServerDataSite.h"
#include "support/TvSite.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

// The hostile values; %1 is a folder of the test's own, %2 a path that holds whoever reads it.
QStringList hostileValues(const QString &folder, const QString &blocking)
{
    return {
        u"<b>粗</b><i>斜</i><font color=red>红</font>"_s,
        u"<img src=\"%1/picture.png\">"_s.arg(folder),
        u"<img src=\"%1\">"_s.arg(blocking),
        u"&lt;&amp;&#x4e2d;&nbsp;&copy;"_s,
        u"<a href=\"file:///etc/hostname\">$(touch %1/marker)</a>"_s.arg(folder),
    };
}

const char *const kValueNames[] = {"tags", "image file", "image FIFO", "entities", "marker link"};
const QString kPlayerWindows[] = {WindowName::TvPlayer, WindowName::ServerData,
                                  WindowName::V318Video, WindowName::Av2Video, WindowName::MyMusic};

// Every label that shows the value shows it as plain text, and at least one shows it.
void checkLabels(QWidget *window, const QString &value)
{
    int showing = 0;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().contains(value)) continue;
        ++showing;
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
    QVERIFY2(showing > 0, qPrintable(value));
    // Laying out and painting reads nothing the value names.
    QVERIFY(!window->grab().isNull());
}

// Opens the player window on a catalogue whose first row holds the value, plays that row and
// hands the window to check.
void playIn(const QString &window, const QString &value,
            const std::function<void(QWidget *)> &check)
{

    if (window == WindowName::MyMusic) {
        MusicSite m;
        m.song(value, u"music_tessavane_com/h.mp3"_s, u"2025-01-01 08:00:00"_s);
        m.open();
        m.window->onPlayClicked();
        QCOMPARE(m.scripted->played.size(), 1);
        check(m.window);
        return;
    }

    if (window == WindowName::TvPlayer) {
        TvSite tv;
        tv.row(value, u"h.mp4"_s, u"2026-01-03 08:00:00"_s, value, 3);
        TvPlayerWindow *w = tv.open();
        w->onPlayClicked();
        QCOMPARE(tv.player->played.size(), 1);
        check(w);
        QVERIFY(tv.t.dialogs.shown.isEmpty());
        return;
    }

    ServerDataSite site;
    CatalogueFixture &db = site.db;
    TestContext &t = site.t;
    db.exec(u"insert into usermusic (t, musicname, musicurl, addtime, do1, UserId, lb) "
            "values ('music', ?, 'h.mp3', '2026-01-05 08:00:00', '加入收藏夹', ?, ?)"_s,
            {value, value, value});
    db.exec(u"insert into Performance (pid, pname, pics, state, addtime, title9, title19, "
            "id_key) values (0, ?, 'p/h.mp4', ?, '2026-01-05 08:00:00', '加入收藏夹', '置顶', ?)"_s,
            {value, value, t.ctx->text(ConfigText::AvTag)});
    auto p = std::make_unique<ScriptedPlayer>();
    ScriptedPlayer *player = p.get();
    std::unique_ptr<PlayerWindow> w;
    if (window == WindowName::ServerData)
        w = std::make_unique<ServerDataWindow>(*t.ctx, std::move(p));
    else if (window == WindowName::V318Video)
        w = std::make_unique<VideoWindow>(*t.ctx, VideoKind::v318(), std::move(p));
    else
        w = std::make_unique<VideoWindow>(*t.ctx, VideoKind::av2(), std::move(p));
    w->load();
    w->show();
    // The server-data window lists music at Load; the video windows list videos.
    if (window == WindowName::ServerData)
        t.ctx->musicCaption.setMusicMode(t.ctx->text(ConfigText::MusicModeBanner));
    else
        t.ctx->musicCaption.set(u"正在播放MP4..."_s);
    w->onPlayClicked();
    QVERIFY(!player->played.isEmpty());
    check(w.get());
}

} // namespace

class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playerWindowsShowValuesAsText_data();
    void playerWindowsShowValuesAsText();
    void longValuesLeaveTheWindowItsSize_data();
    void longValuesLeaveTheWindowItsSize();
    void messageBoxesShowValuesAsText_data();
    void messageBoxesShowValuesAsText();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QString m_blocking;
#ifdef Q_OS_WIN
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
#endif
};

void TestPlainText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_dir.filePath(u"picture.png"_s)));
#ifdef Q_OS_WIN
    // Windows has no FIFO in a folder; a named pipe that never writes holds a reader the same way.
    m_blocking = u"\\\\.\\pipe\\siteclient-plaintext-%1"_s.arg(GetCurrentProcessId());
    m_pipe =
        CreateNamedPipeW(reinterpret_cast<const wchar_t *>(m_blocking.utf16()),
                         PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 0, 0, 0, nullptr);
    QVERIFY(m_pipe != INVALID_HANDLE_VALUE);
#else
    m_blocking = m_dir.filePath(u"fifo"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(m_blocking).constData(), 0600), 0);
#endif
}

void TestPlainText::cleanupTestCase()
{
    QVERIFY(!QFile::exists(m_dir.filePath(u"marker"_s)));
#ifdef Q_OS_WIN
    CloseHandle(m_pipe);
#endif
}

void TestPlainText::playerWindowsShowValuesAsText_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("value");
    const QStringList values = hostileValues(m_dir.path(), m_blocking);
    for (const QString &window : kPlayerWindows)
        for (int i = 0; i < values.size(); ++i)
            QTest::addRow("%s %s", qPrintable(window), kValueNames[i]) << window << values[i];
}

void TestPlainText::playerWindowsShowValuesAsText()
{
    QFETCH(QString, window);
    QFETCH(QString, value);
    playIn(window, value, [&value](QWidget *w) { checkLabels(w, value); });
}

void TestPlainText::longValuesLeaveTheWindowItsSize_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("value");
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << u"第%1行"_s.arg(i);
    for (const QString &window : kPlayerWindows) {
        QTest::addRow("%s long line", qPrintable(window))
            << window << QString(200000, QChar(0x957F));
        QTest::addRow("%s many lines", qPrintable(window)) << window << lines.join(u'\n');
    }
}

void TestPlainText::longValuesLeaveTheWindowItsSize()
{
    QFETCH(QString, window);
    QFETCH(QString, value);
    playIn(window, value, [&value](QWidget *w) {
        QApplication::processEvents();
        // The window keeps about its form's size (these forms are under 1200x700), which a
        // screen can show and paint.
        const QSize largest(2000, 1500);
        QVERIFY2(w->width() <= largest.width() && w->height() <= largest.height(),
                 qPrintable(u"%1x%2"_s.arg(w->width()).arg(w->height())));
        const QSize minimum = w->minimumSizeHint();
        QVERIFY2(minimum.width() <= largest.width() && minimum.height() <= largest.height(),
                 qPrintable(u"%1x%2"_s.arg(minimum.width()).arg(minimum.height())));
        bool shown = false;
        for (QLabel *label : w->findChildren<QLabel *>())
            shown = shown || label->text().contains(value);
        QVERIFY(shown);
        QVERIFY(!w->grab().isNull());
    });
}

void TestPlainText::messageBoxesShowValuesAsText_data()
{
    QTest::addColumn<QString>("value");
    const QStringList values = hostileValues(m_dir.path(), m_blocking);
    for (int i = 0; i < values.size(); ++i)
        QTest::newRow(kValueNames[i]) << values[i];
}

void TestPlainText::messageBoxesShowValuesAsText()
{
    QFETCH(QString, value);
    QtDialogs dialogs(u"程序"_s);
    // Each box is read and answered from inside its own event loop.
    QStringList seen;
    auto answerNextBox = [&seen] {
        QTimer::singleShot(0, [&seen] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box) return;
            for (QLabel *label : box->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    seen << (label->textFormat() == Qt::PlainText ? u"plain:"_s : u"rich:"_s) +
                                label->text();
            box->reject();
        });
    };
    answerNextBox();
    dialogs.message(u"读到：%1"_s.arg(value), value);
    answerNextBox();
    QCOMPARE(dialogs.question(value, value), Dialogs::Answer::Cancel);
    answerNextBox();
    QCOMPARE(dialogs.input(value, value, false), std::nullopt);
    answerNextBox();
    ScriptBox box{ScriptBox::Kind::Prompt, value, value, value, true};
    QVERIFY(!dialogs.scriptBox(box, value).accepted);
    QVERIFY(seen.contains(u"plain:读到："_s + value));
    QCOMPARE(seen.count(u"plain:"_s + value), 3);
    QVERIFY(seen.contains(u"plain:"_s + value + u" 上的网页显示："_s));
    for (const QString &text : seen)
        QVERIFY2(text.startsWith(u"plain:"_s), qPrintable(text));
}

SITE_BROWSER_TEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
