/*
 * Tests the first-run set-up window, which collects addresses in seven boxes and writes them to
 * the settings file as one line with fields divided by bars. The tests go through openWith(),
 * which opens the window by its registered name and fills the boxes, then press Command1 and
 * compare the file and the messages. A refused input must leave the file untouched or absent. The
 * window also has to end the program when it is closed alone, so one test runs the event loop
 * itself.
 */
#include "platform/SiteWindow.h"
#include "app/Windows.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

} // namespace

class TestInitialisationWindow : public QObject
{
    Q_OBJECT

private:
    // Opens csh through the registry as start-up does and fills its boxes.
    SiteWindow *openWith(TestContext &t, const QStringList &texts)
    {
        registerWindows(*t.ctx);
        SiteWindow *w = t.ctx->windows.show(WindowName::Initialisation);
        // The order matches the texts column of the data tables. A shorter list fills just the
        // first boxes and leaves the rest as the window set them, and an empty list changes
        // nothing.
        const QStringList names{u"fwq"_s,    u"Text1"_s, u"Text3"_s, u"Text5"_s,
                                u"Text13"_s, u"Text2"_s, u"Text9"_s};
        for (int i = 0; i < texts.size(); ++i)
            w->findChild<QLineEdit *>(names.at(i))->setText(texts.at(i));
        return w;
    }

private slots:
    void frame()
    {
        TestContext t;
        SiteWindow *w = openWith(t, {});
        QCOMPARE(w->objectName(), u"csh"_s);
        QCOMPARE(w->windowTitle(), u"系统初始化"_s);
        QVERIFY(w->isWindow());
        const Qt::WindowFlags f = w->windowFlags();
        QCOMPARE(w->windowType(), Qt::Tool); // kept out of the task bar
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        // 4710 / 15 by 3585 / 15 is 314 by 239 pixels. Equal minimum and maximum sizes below mean
        // the user cannot resize it.
        QCOMPARE(w->size(), QSize(4710 / 15, 3585 / 15));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->findChild<QLineEdit *>(u"fwq"_s)->text(), t.ctx->text(ConfigText::DefaultServerHost));
        QCOMPARE(w->findChild<QLineEdit *>(u"Text5"_s)->accessibleName(), u"微信EXE地址"_s);
        QCOMPARE(w->findChild<QPushButton *>(u"Command1"_s)->text(), u"确认"_s);
    }

    // While it is the only window, closing it ends the program.
    void closingAloneEndsTheProgram()
    {
        TestContext t;
        SiteWindow *w = openWith(t, {});
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // The zero timer fires once exec() is running. Closing the window before that would happen
        // outside the loop, and exec() would then have no last window to end it.
        QTimer::singleShot(0, w, [w] { w->close(); });
        // Returns only once the program ends; a program that stayed would meet the run's
        // time-out.
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(lastClosed.size(), 1);
    }

    void writesTheFile_data()
    {
        QTest::addColumn<QStringList>("texts"); // fwq, Text1, Text3, Text5, Text13, Text2, Text9
        QTest::addColumn<QByteArray>("line");
        // The line holds fwq, Text1, Text5, Text13, Text2, Text9 and fwq again. Spaces at the ends
        // go, so " 12 34 " becomes "12 34", and the Text3 value "hz" is dropped.
        QTest::newRow("trimmed, inner spaces kept")
            << QStringList{u"  cloud.example  "_s,
                           u" http://m:80 "_s,
                           u"hz"_s,
                           u" c:\\wx\\WeChat.exe"_s,
                           u"qq exe "_s,
                           u" 12 34 "_s,
                           u"office"_s}
            << "cloud.example|http://m:80|c:\\wx\\WeChat.exe|qq exe|12 34|office|cloud.example\r\n"_ba;
        QTest::newRow("only the host") << QStringList{u"cloud.example"_s, {}, {}, {}, {}, {}, {}}
                                       << "cloud.example||||||cloud.example\r\n"_ba;
        // The box beside "衡舟exe地址" is not saved, so what it holds does not matter.
        QTest::newRow("Text3 not saved")
            << QStringList{u"h"_s, {}, u"a|b\nc"_s, {}, {}, {}, {}} << "h||||||h\r\n"_ba;
    }
    void writesTheFile()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, line);
        TestContext t;
        // Several old lines, blank ones included, show that saving replaces the whole file and
        // does not append to it or edit its first line.
        t.writeSettings("old|a\r\n\r\nold|b\r\n");
        SiteWindow *w = openWith(t, texts);
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        QCOMPARE(readFile(t.settingsPath()), line);
        QCOMPARE(t.dialogs.messages(), QStringList{u"系统设置成功!!! 请重新启动系统!!!"_s});
        // Confirming again rewrites the file with the current texts.
        w->findChild<QLineEdit *>(u"fwq"_s)->setText(u"again"_s);
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        QVERIFY(readFile(t.settingsPath()).startsWith("again|"));
        QVERIFY(w->isVisible());
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty host") << QStringList{QString()} << u"内容不能为空!!"_s;
        QTest::newRow("host of spaces") << QStringList{u"   "_s, u"x"_s} << u"内容不能为空!!"_s;
        // A bar divides the fields and a line break ends the record, so either one inside a value
        // would shift the fields when the file is read back. The message must name the box at
        // fault.
        QTest::newRow("bar") << QStringList{u"h"_s, {}, {}, {}, u"a|b"_s} << u"QQ EXE地址"_s;
        QTest::newRow("line break") << QStringList{u"h"_s, u"a\nb"_s} << u"播放ip：端口 /url"_s;
        QTest::newRow("bar in host") << QStringList{u"h|x"_s} << u"服务器IP/域名"_s;
    }
    void refuses()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        TestContext t;
        SiteWindow *w = openWith(t, texts);
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        // Refusal comes before the file is opened for writing; otherwise an empty file would be
        // left behind.
        QVERIFY(!QFile::exists(t.settingsPath()));
        QCOMPARE(t.dialogs.messages().size(), 1);
        QVERIFY2(t.dialogs.messages().first().contains(message),
                 qPrintable(t.dialogs.messages().first()));

        // An existing file stays as it was.
        t.writeSettings("kept|file\r\n");
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        QCOMPARE(readFile(t.settingsPath()), "kept|file\r\n"_ba);
    }
};

QTEST_MAIN(TestInitialisationWindow)
#include "tst_initialisation_window.moc"
