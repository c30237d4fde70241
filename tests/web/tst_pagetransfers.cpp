// Files between the page windows and the site: downloads are saved where the user says and
// whole, uploads reach the server byte for byte. The music upload window `mp3sc` stands for every
// page window; the dialogs double answers the file boxes.
#include "platform/BrowserControl.h"
#include "platform/PageHost.h"
#include "support/PageSite.h"
#include "web/PageWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUploadPage = u"/music_tessavane_com/AsaiUp/temp.html"_s;

const char *const kReport = "function report(what) { var r = new XMLHttpRequest(); "
                            "r.open('GET', '/report?' + what); r.send(); }";

QByteArray someBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

// A page that starts the download at address as soon as it has loaded.
QByteArray downloadingPage(const QString &address)
{
    return "<html><body><a id=\"l\" href=\"" + address.toUtf8() +
           "\">文件</a><script>document.getElementById('l').click();</script></body></html>";
}

// What a folder holds, hidden entries included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The texts of the window's download bar, one per download.
QStringList barTexts(QWidget *window)
{
    QStringList texts;
    if (QWidget *bar = window->findChild<QWidget *>(u"downloadBar"_s)) {
        for (QLabel *label : bar->findChildren<QLabel *>(u"downloadText"_s))
            texts << label->text();
    }
    return texts;
}

PageWindow *openUploadWindow(PageSite &s)
{
    return qobject_cast<PageWindow *>(s.t.ctx->windows.show(u"mp3sc"_s));
}

} // namespace

class TestPageTransfers : public QObject
{
    Q_OBJECT
private slots:
    // A home of the test's own, with a download folder, so that the save box's first offer is
    // seen and nothing lands in the real one.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir(m_home.path()).mkpath(u"Downloads"_s));
        QCOMPARE(downloadFolder(), m_home.filePath(u"Downloads"_s));
    }

    // A link to a file and an answer marked as an attachment: the user is asked where, with the
    // page's name in the download folder, and the file is what the server sent.
    void downloadsAreSavedWhole_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<bool>("replacing"); // a file is at the chosen path already
        QTest::newRow("link to a file")
            << u"/files/data.bin"_s << QByteArray("application/octet-stream") << QByteArray()
            << u"data.bin"_s << false;
        QTest::newRow("attachment with a Chinese name")
            << u"/office/export.asp?id=3"_s << QByteArray("text/html; charset=utf-8")
            << QByteArray("attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A%202024.xls")
            << u"报告 2024.xls"_s << false;
        QTest::newRow("replacing the file chosen")
            << u"/files/data.bin"_s << QByteArray("application/octet-stream") << QByteArray()
            << u"data.bin"_s << true;
    }
    void downloadsAreSavedWhole()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, disposition);
        QFETCH(QString, suggested);
        QFETCH(bool, replacing);
        PageSite s;
        QTemporaryDir folder;
        const QByteArray bytes = someBytes(300 * 1024 + 7, 1);
        PageServer::Answer file{bytes, contentType};
        if (!disposition.isEmpty()) file.headers = {{"Content-Disposition", disposition}};
        s.server.setAnswer(address.section(u'?', 0, 0), file);
        s.server.setPage(kUploadPage, downloadingPage(address));
        const QString path = folder.filePath(u"保存的 "_s + suggested);
        if (replacing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        s.t.dialogs.saveAnswers.enqueue(path);
        PageWindow *w = openUploadWindow(s);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(barTexts(w).value(0).startsWith(u"已保存"_s), 20000);
        const QList<ScriptedDialogs::Shown> asked = s.t.dialogs.shownOf(u"save"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QDir(downloadFolder()).filePath(suggested));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == bytes);
        // Nothing else is left in the folder: the temporary went.
        QCOMPARE(entries(folder.path()), QStringList{QFileInfo(path).fileName()});
        QVERIFY2(barTexts(w)[0].contains(QDir::toNativeSeparators(path)),
                 qPrintable(barTexts(w)[0]));
        QVERIFY(s.t.dialogs.messages().isEmpty());
    }

    // Cancel in the save box: nothing is saved and nothing is shown.
    void aCancelledSaveBoxSavesNothing()
    {
        PageSite s;
        s.server.setAnswer(u"/files/data.bin"_s,
                           {someBytes(4096, 2), QByteArray("application/octet-stream")});
        s.server.setPage(kUploadPage, downloadingPage(u"/files/data.bin"_s));
        PageWindow *w = openUploadWindow(s);
        QTRY_COMPARE_WITH_TIMEOUT(s.t.dialogs.shownOf(u"save"_s).size(), 1, 20000);
        // The window goes on to another page; the dropped download has left nothing.
        w->browser()->navigate(s.server.base() + u"/after.html"_s);
        QVERIFY(s.waitForRequest(u"/after.html"_s));
        QVERIFY(barTexts(w).isEmpty());
        QCOMPARE(entries(downloadFolder()), QStringList());
    }

    // A download in progress is written under a temporary name; a server that stops halfway, the
    // user's cancel or closing the window leave no file, and the bar says why.
    void anUnfinishedDownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("said");
        QTest::newRow("server stops halfway") << u"cut"_s << u"下载“data.bin”失败：网络中断"_s;
        QTest::newRow("cancelled") << u"cancel"_s << u"已取消下载“data.bin”，没有保存文件。"_s;
        QTest::newRow("window closed") << u"close"_s << QString();
    }
    void anUnfinishedDownloadLeavesNothing()
    {
        QFETCH(QString, end);
        QFETCH(QString, said);
        PageSite s;
        QTemporaryDir folder;
        PageServer::Answer file{someBytes(2 * 1024 * 1024, 3), "application/octet-stream"};
        file.sendFirst = 1024 * 1024;
        file.hold = true;
        s.server.setAnswer(u"/files/data.bin"_s, file);
        s.server.setPage(kUploadPage, downloadingPage(u"/files/data.bin"_s));
        const QString path = folder.filePath(u"data.bin"_s);
        s.t.dialogs.saveAnswers.enqueue(path);
        PageWindow *w = openUploadWindow(s);
        QTRY_VERIFY_WITH_TIMEOUT(barTexts(w).value(0).startsWith(u"正在下载“data.bin”：1.0 MB"_s),
                                 20000);
        // Under way: the target does not exist yet, a temporary holds what came.
        QVERIFY(!QFileInfo::exists(path));
        const QStringList during = entries(folder.path());
        QCOMPARE(during.size(), 1);
        QVERIFY2(during[0].startsWith(u".download-"_s), qPrintable(during[0]));

        if (end == u"cut"_s) {
            // Should the engine ask again, the server stops halfway again.
            file.hold = false;
            s.server.setAnswer(u"/files/data.bin"_s, file);
            s.server.cutHeld();
        } else if (end == u"cancel"_s) {
            w->findChild<QPushButton *>(u"downloadCancel"_s)->click();
        } else {
            w->close();
        }
        if (!said.isEmpty()) {

            QTRY_VERIFY2_WITH_TIMEOUT(barTexts(w).value(0).startsWith(said),
                                      qPrintable(barTexts(w).join(u'\n')), 20000);
            QVERIFY2(barTexts(w)[0].endsWith(u"没有保存文件。"_s), qPrintable(barTexts(w)[0]));
        }
        QTRY_COMPARE_WITH_TIMEOUT(entries(folder.path()), QStringList(), 20000);
        s.server.finishHeld();
    }

    // A page's file box gets the file the user picks, and the form sends it whole: any name,
    // any size.
    void uploadsReachTheServer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("small file") << u"a.bin"_s << qsizetype(100 * 1024 + 3);
        QTest::newRow("Chinese name") << u"歌曲 一（现场）.mp3"_s << qsizetype(64 * 1024);
        QTest::newRow("50 MB") << u"big.mp4"_s << qsizetype(50 * 1024 * 1024);
    }
    void uploadsReachTheServer()
    {
        QFETCH(QString, name);
        QFETCH(qsizetype, size);
        PageSite s;
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        const QByteArray bytes = someBytes(size, 4);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        s.server.setPage(kUploadPage, uploadPage());
        s.t.dialogs.openAnswers.enqueue(QStringList{path});
        PageWindow *w = openUploadWindow(s);
        QVERIFY(viewTakesClicks(s, w));
        QTest::mouseClick(pageInput(w->browser()->widget()), Qt::LeftButton, {}, QPoint(50, 40));
        QVERIFY(s.waitForRequest(u"/report?chosen=1"_s));
        QTest::mouseClick(pageInput(w->browser()->widget()), Qt::LeftButton, {}, QPoint(50, 240));
        QTRY_VERIFY_WITH_TIMEOUT(upload(s), 60000);

        const QList<PageServer::FormPart> parts = PageServer::formParts(*upload(s));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, QByteArray("title"));
        QCOMPARE(parts[0].content, u"新歌"_s.toUtf8());
        QCOMPARE(parts[1].name, QByteArray("file1"));
        QVERIFY(parts[1].isFile);
        QCOMPARE(parts[1].fileName, name.toUtf8());
        QCOMPARE(parts[1].content.size(), bytes.size());
        QVERIFY(parts[1].content == bytes);

        const QList<ScriptedDialogs::Shown> asked = s.t.dialogs.shownOf(u"open"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].choice.mode, FileChoice::Mode::One);
        QVERIFY2(asked[0].choice.accepted.contains(u".mp3"_s),
                 qPrintable(asked[0].choice.accepted.join(u", "_s)));
    }

    // Cancel in the open box: the form goes without a file.
    void aCancelledFileBoxSendsNoFile()
    {
        PageSite s;
        s.server.setPage(kUploadPage, uploadPage());
        PageWindow *w = openUploadWindow(s);
        QVERIFY(viewTakesClicks(s, w));
        QTest::mouseClick(pageInput(w->browser()->widget()), Qt::LeftButton, {}, QPoint(50, 40));
        QTRY_COMPARE_WITH_TIMEOUT(s.t.dialogs.shownOf(u"open"_s).size(), 1, 20000);
        QTest::mouseClick(pageInput(w->browser()->widget()), Qt::LeftButton, {}, QPoint(50, 240));
        QTRY_VERIFY_WITH_TIMEOUT(upload(s), 20000);
        QVERIFY(!s.requests().contains(u"/report?chosen=1"_s));
        const QList<PageServer::FormPart> parts = PageServer::formParts(*upload(s));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[1].name, QByteArray("file1"));
        QVERIFY(parts[1].fileName.isEmpty());
        QVERIFY(parts[1].content.isEmpty());
    }

private:
    QTemporaryDir m_home;

    // A form with a text field and a file box over the page's top, its send button below.
    static QByteArray uploadPage()
    {
        return "<html><body style=\"margin:0\">"
               "<form id=\"f\" method=\"post\" action=\"/upload.asp\" "
               "enctype=\"multipart/form-data\">"
               "<input type=\"hidden\" name=\"title\" value=\"新歌\">"
               "<input type=\"file\" id=\"file1\" name=\"file1\" accept=\".mp3,.mp4,audio/*\" "
               "style=\"position:absolute;left:0;top:0;width:400px;height:150px\">"
               "<input type=\"submit\" value=\"上传\" "
               "style=\"position:absolute;left:0;top:200px;width:400px;height:100px\">"
               "</form><div id=\"free\" style=\"position:absolute;left:0;top:350px;"
               "width:400px;height:150px\">空白</div><script>" +
               QByteArray(kReport) +
               "document.getElementById('file1').onchange = function() {"
               "  report('chosen=' + this.files.length); };"
               "document.getElementById('free').onmousedown = function() { report('free'); };"
               "</script></body></html>";
    }

    // Once the page has loaded, clicks on its free part until the view takes them.
    static bool viewTakesClicks(PageSite &s, PageWindow *w)
    {
        return s.waitForRequest(kUploadPage) &&
               clickUntil(w->browser()->widget(), QPoint(50, 400),
                          [&s] { return s.requests().contains(u"/report?free"_s); });
    }

    static const PageServer::Received *upload(const PageSite &s)
    {
        for (const PageServer::Received &r : s.server.received) {
            if (r.method == "POST" && r.target == u"/upload.asp"_s) return &r;
        }
        return nullptr;
    }
};

SITE_BROWSER_TEST_MAIN(TestPageTransfers)
#include "tst_pagetransfers.moc"
