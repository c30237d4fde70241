/*
 * Tests the settings window, whose boxes are filled from the settings file and the catalogue and
 * saved back to both. A Setup builds a catalogue and a context, a test prepares the file, the rows
 * or a fault, and open() then loads the window. Command1 saves: it asks for confirmation, checks
 * the boxes, stores to the database and the file, and reports in dialogs. Dialogs are scripted, so
 * an answer has to be queued before the click. The database part may fail while the file is still
 * written, and many tests check the two apart.
 */
#include "catalogue/ConnectionString.h"
#include "platform/SiteWindow.h"
#include "platform/Ui.h"
#include "app/Startup.h"
#include "app/Windows.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

// Says when the catalogue breaks: LockedAtLoad holds during open() and is released before the
// save, LockedAtSave starts after open(), RowGone deletes a link row between the two, and the last
// two replace the file's contents before the context connects. The data table carries the value as
// an int.
enum Fault { LockedAtLoad, LockedAtSave, RowGone, EmptyFile, GarbageFile };

// Reads a catalogue file through a connection of its own (the fixture's may hold an old file).
struct CatalogueReader
{
    // The connection goes by the fixed name "reader", so just one reader may exist at a time; a
    // second one would replace the first one's connection.
    explicit CatalogueReader(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reader"_s);
        db.setDatabaseName(path);
        db.open();
    }
    ~CatalogueReader() { QSqlDatabase::removeDatabase(u"reader"_s); }
    QString scalar(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(u"reader"_s));
        // A failed query, an empty result and a null value all come back as a null string, so a
        // test that compares with real text fails in each of these cases.
        return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
    }
};

// Whether another connection finds the catalogue file locked for writing, without waiting.
bool catalogueLocked(const QString &path)
{
    // The inner block ends the lives of the query and the database handle before removeDatabase(),
    // which must not be called while either still uses the connection.
    bool locked = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"lock-probe"_s);
        db.setDatabaseName(path);
        // With the driver's own time-out the probe would wait for the lock instead of reporting
        // it.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
        if (!db.open()) qFatal("lock probe: %s", qPrintable(db.lastError().text()));
        // A writer of its own: readers may go on beside a plain writer.
        QSqlQuery q(db);
        // "begin immediate" asks for the write lock at once, where a plain begin would put it off
        // until the first write. Only the busy error counts as locked; another failure reads as
        // not locked.
        locked = !q.exec(u"begin immediate"_s) &&
                 q.lastError().nativeErrorCode() == u"5"_s; // SQLITE_BUSY
        // The probe now holds the write lock itself and has to give it back, or it would block the
        // code under test.
        if (!locked) q.exec(u"rollback"_s);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"lock-probe"_s);
    return locked;
}

// Field by field: fwq, a value that Load shows in no box, the play source (Text3, and Text1 after
// loading), Text13, Text2, Text9 and fwq again. The host and link values differ from the
// database's, so a box tells which source it was filled from.
const QByteArray kSettings =
    "file.host|http://media.file|src.file:81|me|data.file|link.file|file.host\r\n";

// A catalogue with play sources, a context on it and sys registered as start-up has it; the
// windows sys opens are stand-ins, so a test sees which one was asked for.
struct Setup
{
    explicit Setup(bool connect = true)
    {
        cat.setClassLink(5001, {}, 1387, u"a.example:8080"_s);
        cat.setClassLink(5002, {}, 1387, u"b.example"_s);
        cat.setClassLink(5003, {}, 7, u"not a source"_s);
        registerWindows(*t.ctx);
        for (const QString &name : {WindowName::TunnelLauncher, WindowName::StatusPage,
                                    WindowName::Columns, WindowName::V318Video})
            t.ctx->windows.add(name, [] { return new SiteWindow; });
        if (connect)
            t.ctx->catalogue.open(catalogueConnectionString(u"127.0.0.1"_s, QString()),
                                  t.ctx->backend());
    }
    SiteWindow *open() { return t.ctx->windows.show(WindowName::Settings); }

    // Declared before the context because members are initialised in this order and the context
    // needs the folder. In destruction the context goes first, while the catalogue still exists.
    CatalogueFixture cat;
    TestContext t{cat.folder()};
};

// Gives null when no line edit has that name, and the callers use the result unchecked, so a
// misspelt name crashes the test. Text3 is a combo box and needs text3() instead.
QLineEdit *box(QWidget *w, const QString &name)
{
    return w->findChild<QLineEdit *>(name);
}
QComboBox *text3(QWidget *w)
{
    return w->findChild<QComboBox *>(u"Text3"_s);
}
// QPushButton::click() returns after the handler has finished, so the dialogs it opens need their
// answers queued before this call and its messages can be read right after it.
void click(QWidget *w, const QString &name)
{
    w->findChild<QPushButton *>(name)->click();
}
QStringList items(QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}
// Puts what was shown on one line each as "kind: text [title]", so a single comparison checks
// order, wording and number.
QString shownLog(const ScriptedDialogs &d)
{
    QStringList l;
    for (const ScriptedDialogs::Shown &s : d.shown)
        l << s.kind + u": "_s + s.text + u" ["_s + s.title + u"]"_s;
    return l.join(u'\n');
}

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void frame()
    {
        Setup s;
        SiteWindow *w = s.open();
        QCOMPARE(w->windowTitle(), u"系统设置"_s);
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The form's size, grown only where the fonts need more room; with this system's fonts
        // the form's size holds everything.
        const QSize form(6495 / 15, 4230 / 15);
        QCOMPARE(w->size(), form.expandedTo(w->minimumSizeHint()));
#ifndef Q_OS_WIN
        QCOMPARE(w->size(), form);
#endif
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint off = w->frameGeometry().center() - screen.center();
        // Allows 3 pixels for rounding and for the window frame.
        QVERIFY2(qAbs(off.x()) <= 3 && qAbs(off.y()) <= 3,
                 qPrintable(u"%1,%2"_s.arg(off.x()).arg(off.y())));
        QVERIFY(text3(w)->isEditable());
        QCOMPARE(backColour(w->findChild<QPushButton *>(u"Command5"_s)), kLightRed);
        for (const QString &name :
             {u"Command1"_s, u"Command4"_s, u"Command2(2)"_s, u"Command2(4)"_s, u"Command3(2)"_s,
              u"Command3(4)"_s, u"Command6"_s, u"Command7"_s, u"Command8"_s, u"Command9"_s})
            QVERIFY2(w->findChild<QPushButton *>(name), qPrintable(name));
        QVERIFY(w->findChild<QLabel *>(u"Label8"_s));
        QLineEdit *password = box(w, u"DatabasePassword"_s);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The box opens empty even if a password is stored; an empty box later means that the
        // stored one is kept.
        QVERIFY(password->text().isEmpty());
        QVERIFY(!w->findChild<QLabel *>(u"StatusLabel"_s)->isVisible());
    }

    // No settings row: Load creates one from the text of Text3; the list never changes that text.
    // The two stored links are read all the same, so every box a save writes into the database
    // shows the database's value.
    void loadCreatesTheSettingsRow_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("boxes"); // fwq, Text1, Text5, Text13, Text2, Text9
        // Text1 shows field 2 of the file, the same source as Text3. Text2 and Text9 hold the
        // database links, not the file's data.file and link.file, and Text5 keeps its design text
        // because the new row has no title5.
        QTest::newRow("settings file")
            << true << u"src.file:81"_s
            << QStringList{u"file.host"_s, u"src.file:81"_s, u"127.0.0.1"_s,
                           u"me"_s,        u"127.0.0.1"_s,   u"http://127.0.0.1:6818"_s};
        // Without a file Text3 keeps its design text, Combo1, and this is what goes into the new
        // row's title.
        QTest::newRow("no settings file")
            << false << u"Combo1"_s
            << QStringList{u"cloud.tessavane.com"_s, u"Combo1"_s,
                           u"127.0.0.1"_s,           QString(),
                           u"127.0.0.1"_s,           u"http://127.0.0.1:6818"_s};
    }
    void loadCreatesTheSettingsRow()
    {
        QFETCH(bool, withFile);
        QFETCH(QString, title);
        QFETCH(QStringList, boxes);
        Setup s;
        if (withFile) s.t.writeSettings(kSettings);
        SiteWindow *w = s.open();
        QCOMPARE(items(text3(w)), (QStringList{u"a.example:8080"_s, u"b.example"_s}));
        QCOMPARE(text3(w)->currentText(), title);
        QCOMPARE(s.cat.scalar(u"select count(*) from Performance where ptype='tvip'"_s).toInt(), 1);
        QCOMPARE(s.cat.scalar(u"select title from Performance where ptype='tvip'"_s).toString(),
                 title);
        const QStringList names{u"fwq"_s,    u"Text1"_s, u"Text5"_s,
                                u"Text13"_s, u"Text2"_s, u"Text9"_s};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(box(w, names.at(i))->text(), boxes.at(i));
    }

    // A save after Load created the settings row writes into the stored links what Load read
    // from them, never the file's fields 4 and 5: a first run fills those with the home id and
    // the office page.
    void saveAfterCreatingTheSettingsRowKeepsTheLinks()
    {
        // The file's fields 4 and 5 are given values that are no links, user7 and office.page, so
        // either one turning up in the Class rows would show that Load had filled the boxes from
        // the file.
        Setup s;
        s.t.writeSettings("file.host|play|wechat|qq|user7|office.page|file.host\r\n");
        SiteWindow *w = s.open();
        s.t.dialogs.clear();
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QCOMPARE(s.t.dialogs.messages().last(), u"系统设置成功!!!!!"_s);
        QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1382"_s).toString(),
                 u"127.0.0.1"_s);
        QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1381"_s).toString(),
                 u"http://127.0.0.1:6818"_s);
        QCOMPARE(s.t.ctx->state.dataServerHost, u"127.0.0.1"_s);
        // Text1 was loaded from field 2, so field 1 changes from "play" to "wechat". Fields 4 and
        // 5 now hold the links read from the database.
        QCOMPARE(readFile(s.t.settingsPath()),
                 "file.host|wechat|wechat|qq|127.0.0.1|http://127.0.0.1:6818|file.host\r\n"_ba);
    }

    // With a settings row the database wins over the file; a null title5 keeps the design text.
    void loadReadsTheSettingsRow_data()
    {
        QTest::addColumn<QVariant>("title5");
        QTest::addColumn<QString>("text5");
        QTest::newRow("null") << QVariant() << u"127.0.0.1"_s;
        QTest::newRow("empty") << QVariant(QString(u""_s)) << QString();
        QTest::newRow("value") << QVariant(u"10.0.0.9:88"_s) << u"10.0.0.9:88"_s;
    }
    void loadReadsTheSettingsRow()
    {
        QFETCH(QVariant, title5);
        QFETCH(QString, text5);
        Setup s;
        s.t.writeSettings(kSettings);
        s.cat.setTvIp(u"tv.db:82"_s);
        // For the null case the row is left as setTvIp() made it.
        if (!title5.isNull())
            s.cat.exec(u"update Performance set title5=? where ptype='tvip'"_s, {title5});
        SiteWindow *w = s.open();
        QCOMPARE(text3(w)->currentText(), u"tv.db:82"_s);
        QCOMPARE(box(w, u"Text1"_s)->text(), u"tv.db:82"_s);
        QCOMPARE(box(w, u"Text5"_s)->text(), text5);
        QCOMPARE(box(w, u"Text2"_s)->text(), u"127.0.0.1"_s);             // Class 1382
        QCOMPARE(box(w, u"Text9"_s)->text(), u"http://127.0.0.1:6818"_s); // Class 1381
        // The database holds no value for fwq and Text13, so these two still come from the file.
        QCOMPARE(box(w, u"fwq"_s)->text(), u"file.host"_s);
        QCOMPARE(box(w, u"Text13"_s)->text(), u"me"_s);
        QCOMPARE(s.cat.scalar(u"select count(*) from Performance where ptype='tvip'"_s).toInt(), 1);
    }

    void save_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("fwqAfter");
        QTest::addColumn<QString>("label8");
        // The fwq box keeps the host as typed without its spaces, and Label8 shows the address it
        // resolves to. For localhost these differ; for a host that does not resolve the box shows
        // kUnresolvedHost and the label is emptied.
        QTest::newRow("dotted") << u"  127.0.0.1 "_s << u"127.0.0.1"_s << u"127.0.0.1"_s;
        QTest::newRow("name") << u"localhost"_s << u"localhost"_s << u"127.0.0.1"_s;
        QTest::newRow("unresolvable")
            << u" nohost.example "_s << QString(kUnresolvedHost) << QString();
    }
    void save()
    {
        QFETCH(QString, host);
        QFETCH(QString, fwqAfter);
        QFETCH(QString, label8);
        Setup s;
        s.t.writeSettings("old|1\r\n\r\nold|2|3\r\n");
        s.cat.setTvIp(u"tv.db:82"_s);
        SiteWindow *w = s.open();
        // A leftover value, so the unresolvable case proves that the label is cleared and did not
        // merely start empty.
        w->findChild<QLabel *>(u"Label8"_s)->setText(u"stale"_s);
        box(w, u"fwq"_s)->setText(host);
        // Differs from Text3 on purpose: "chosen" goes into field 1 of the file, but after the
        // save the box shows the new play source, as it does after a load.
        box(w, u"Text1"_s)->setText(u"chosen"_s);
        text3(w)->setEditText(u" new.src:81 "_s);
        box(w, u"Text5"_s)->setText(u" up:2 "_s);
        box(w, u"Text13"_s)->setText(u" me "_s);
        box(w, u"Text2"_s)->setText(u" data.host "_s);
        box(w, u"Text9"_s)->setText(u"http://media.example"_s);
        // Drops whatever opening the window showed, because the whole log is compared below.
        s.t.dialogs.clear();
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);

        // The full exchange in order: one question, the media address three times, and success
        // last. A handler that reports twice or in another order fails here.
        QCOMPARE(shownLog(s.t.dialogs),
                 QStringList(
                     {u"question: 是确认保存？ [请选择]"_s, u"message: http://media.example []"_s,
                      u"message: http://media.example []"_s, u"message: http://media.example []"_s,
                      u"message: 系统设置成功!!!!! []"_s})
                     .join(u'\n'));
        // Database: the settings row trimmed, the links as typed.
        QCOMPARE(s.cat.scalar(u"select title from Performance where ptype='tvip'"_s).toString(),
                 u"new.src:81"_s);
        QCOMPARE(s.cat.scalar(u"select title5 from Performance where ptype='tvip'"_s).toString(),
                 u"up:2"_s);
        // The link goes into the database with its spaces, while the file and the box get it
        // trimmed. The shared state further down takes the untrimmed form as well.
        QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1382"_s).toString(),
                 u" data.host "_s);
        QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1381"_s).toString(),
                 u"http://media.example"_s);
        // File: exactly one line, trimmed, field 6 = field 0; the typed host even when it does not
        // resolve.
        const QByteArray h = host.trimmed().toUtf8();
        QCOMPARE(readFile(s.t.settingsPath()),
                 h + "|chosen|new.src:81|me|data.host|http://media.example|" + h + "\r\n");
        // The boxes show what was stored.
        QCOMPARE(box(w, u"fwq"_s)->text(), fwqAfter);
        QCOMPARE(w->findChild<QLabel *>(u"Label8"_s)->text(), label8);
        QCOMPARE(box(w, u"Text1"_s)->text(), u"new.src:81"_s);
        QCOMPARE(text3(w)->currentText(), u"new.src:81"_s);
        QCOMPARE(box(w, u"Text2"_s)->text(), u"data.host"_s);
        QCOMPARE(box(w, u"Text9"_s)->text(), u"http://media.example"_s);
        QCOMPARE(s.t.ctx->state.mediaBaseUrl, u"http://media.example"_s);
        QCOMPARE(s.t.ctx->state.dataServerHost, u" data.host "_s);
        QCOMPARE(s.t.ctx->state.homeUserId, u"me"_s);
    }

    // An empty title5 is stored as empty and the next opening shows an empty box.
    void emptyUploadAddressSurvives()
    {
        Setup s;
        s.cat.setTvIp(u"tv.db:82"_s);
        SiteWindow *w = s.open();
        box(w, u"Text5"_s)->clear();
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QVERIFY(s.t.dialogs.messages().contains(u"系统设置成功!!!!!"_s));
        w->close();
        // Closing puts off the deletion through a deferred-delete event, and no event loop is
        // running here to handle it. Sent by hand, it removes the old window, so the next open()
        // builds a new one and loads from the database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = s.open();
        QCOMPARE(box(w, u"Text5"_s)->text(), QString());
    }

    // Nothing reaches the database or the file unless every check passes.
    void saveRefused_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: no message at all
        QTest::newRow("cancel") << false << u"fwq"_s << u"h"_s << QString();
        // Three spaces count as empty, because the host is trimmed before the check.
        QTest::newRow("blank host")
            << true << u"fwq"_s << u"   "_s << u"服务器 ip 内容不能为空!!"_s;
        // A bar would split the value into two fields in the file. The message has to quote the
        // label of the box at fault.
        QTest::newRow("bar") << true << u"Text13"_s << u"a|b"_s << u"“登录名”"_s;
        QTest::newRow("line break in combo")
            << true << u"Text3"_s << u"a\nb"_s << u"“播放源http:// /url”"_s;
    }
    void saveRefused()
    {
        QFETCH(bool, confirm);
        // This local hides the helper of the same name, which is why the calls below are written
        // ::box.
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Setup s;
        s.t.writeSettings(kSettings);
        s.cat.setTvIp(u"tv.db:82"_s);
        SiteWindow *w = s.open();
        if (box == u"Text3"_s)
            text3(w)->setEditText(text);
        else
            ::box(w, box)->setText(text);
        ::box(w, u"Text9"_s)->setText(u"changed"_s);
        ::box(w, u"DatabasePassword"_s)->setText(u"pw"_s);
        // Text9 and the password were changed as well, so a save that stored some values before
        // the check failed would leave a trace in the database or the credential store.
        s.t.dialogs.clear();
        s.t.dialogs.questionAnswers.enqueue(confirm ? Dialogs::Answer::Ok
                                                    : Dialogs::Answer::Cancel);
        click(w, u"Command1"_s);

        const QStringList messages = s.t.dialogs.messages();
        // Cancelling is the user's own choice and gives no message; a failed check gives exactly
        // one.
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(messages.first().contains(message), qPrintable(messages.first()));
        QCOMPARE(readFile(s.t.settingsPath()), kSettings);
        QCOMPARE(s.cat.scalar(u"select title from Performance where ptype='tvip'"_s).toString(),
                 u"tv.db:82"_s);
        QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1381"_s).toString(),
                 u"http://127.0.0.1:6818"_s);
        // The password goes to a store of its own, so it needs its own check that nothing was
        // saved before the refusal.
        QVERIFY(s.t.secrets.values.isEmpty());
    }

    // When the database part cannot be saved, the settings file still is, the database keeps
    // its rows, the message says which part failed, and no handler waits long on a lock.
    void saveWhenTheDatabaseFails_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason"); // part of the message
        // The database is free again by the time of the save, yet it is still left out: the boxes
        // were not filled from it, and writing them would put the file's values over the stored
        // ones.
        QTest::newRow("locked while opening, released before saving")
            << int(LockedAtLoad) << u"没有写数据库"_s;
        QTest::newRow("locked at saving") << int(LockedAtSave) << u"数据库忙"_s;
        // The save finds one link row missing after it has begun, so what it had already changed
        // must be undone.
        QTest::newRow("row gone midway") << int(RowGone) << u"查询没有返回任何行"_s;
        QTest::newRow("empty catalogue file") << int(EmptyFile) << u"没有写数据库"_s;
        QTest::newRow("garbage catalogue file") << int(GarbageFile) << u"没有写数据库"_s;
    }
    void saveWhenTheDatabaseFails()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        const bool broken = fault == EmptyFile || fault == GarbageFile;
        // For the two damaged files the context connects later, after the contents are replaced;
        // otherwise it would already have an open handle on a good catalogue.
        Setup s(!broken);
        s.t.writeSettings(kSettings);
        s.cat.setTvIp(u"tv.db:82"_s);
        if (broken) {
            QFile f(s.cat.path());
            // Truncating leaves zero bytes, which SQLite opens as a database without tables. The
            // garbage case adds 4096 bytes that lack SQLite's file header, so the two fail in
            // different ways.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (fault == GarbageFile) f.write(QByteArray(4096, '\x5a'));
            f.close();
            s.t.ctx->catalogue.open(catalogueConnectionString(u"127.0.0.1"_s, QString()),
                                    s.t.ctx->backend());
        }
        // Readers of the embedded catalogue are not held off by a plain writer: this one keeps
        // the whole file to itself.
        if (fault == LockedAtLoad) {
            // Exclusive locking mode keeps the file lock beyond a single transaction, and "begin
            // exclusive" then takes it, so Load cannot even read.
            s.cat.exec(u"pragma locking_mode=exclusive"_s);
            s.cat.exec(u"begin exclusive"_s);
        }
        // The lock is this thread's and goes only after the handler returns: a handler that
        // waited for it would hang the run, one that gives up comes back while it still stands.
        SiteWindow *w = s.open();
        QVERIFY(w && w->isVisible());
        if (fault == LockedAtLoad) {
            // Proves that the lock was still there when open() came back, so the window gave up by
            // itself and did not wait for the release.
            QVERIFY(catalogueLocked(s.cat.path()));
            s.cat.exec(u"commit"_s);
            s.cat.exec(u"pragma locking_mode=normal"_s);
            // After a return to normal mode SQLite lets go of the file lock at the next access to
            // the database, and this query is that access.
            s.cat.scalar(u"select count(*) from Class"_s); // gives the file back
        }
        // Taken after open(), so the boxes hold the database's values and it is the write alone
        // that fails.
        if (fault == LockedAtSave) s.cat.exec(u"begin exclusive"_s);
        if (fault == RowGone) s.cat.exec(u"delete from Class where Classid=1381"_s);
        // A new host, so the file check below can tell this save from the line written at the
        // start.
        box(w, u"fwq"_s)->setText(u"127.0.0.3"_s);
        s.t.dialogs.clear();
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        if (fault == LockedAtSave) {
            // Answered while the lock still stands.
            QVERIFY(catalogueLocked(s.cat.path()));
            QCOMPARE(s.t.dialogs.messages().size(), 1);
            // Frees the database for the second save at the end of the test.
            s.cat.exec(u"commit"_s);
        }

        const QStringList messages = s.t.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(u"设置文件已保存"_s) &&
                     messages.first().contains(reason),
                 qPrintable(messages.first()));
        const QByteArray file = readFile(s.t.settingsPath());
        QVERIFY2(file.startsWith("127.0.0.3|") && file.endsWith("|127.0.0.3\r\n"),
                 file.constData());
        // A damaged file has no tables left to check, and no later save could succeed on it.
        if (broken) return;
        // Never the settings file's fields 4 and 5 in the stored links, nor a half save.
        QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1382"_s).toString(),
                 u"127.0.0.1"_s);
        // In the RowGone case the test itself deleted this row, so there is nothing to compare.
        if (fault != RowGone)
            QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1381"_s).toString(),
                     u"http://127.0.0.1:6818"_s);
        // The title is unchanged even when the save failed midway, so the database part is all or
        // nothing.
        QCOMPARE(s.cat.scalar(u"select title from Performance where ptype='tvip'"_s).toString(),
                 u"tv.db:82"_s);
        if (fault == LockedAtLoad) return; // the boxes hold the file's values: never saved
        // The window stays usable: once the database is back the same save goes through.
        if (fault == RowGone) s.cat.setClassLink(1381, u"http://m"_s);
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QCOMPARE(s.t.dialogs.messages().last(), u"系统设置成功!!!!!"_s);
    }

    // A catalogue file deleted and put back: the handle on the old file fails once, the next
    // save reaches the new one.
    void catalogueComesBack()
    {
        Setup s;
        s.t.writeSettings(kSettings);
        s.cat.setTvIp(u"tv.db:82"_s);
        SiteWindow *w = s.open();
        // Has to be read before the file is removed, since these bytes become the new catalogue.
        const QByteArray bytes = readFile(s.cat.path());
#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        QVERIFY(QFile::remove(s.cat.path()));
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QVERIFY(!s.t.dialogs.messages().contains(u"系统设置成功!!!!!"_s));

        // Creates a new file under the old path. Handles opened earlier still point at the removed
        // one, so a save through them would not change this file.
        QFile back(s.cat.path());
        QVERIFY(back.open(QIODevice::WriteOnly));
        back.write(bytes);
        back.close();
        // A value found nowhere in the saved bytes, so reading it back proves that the save
        // reached the new file.
        text3(w)->setEditText(u"after.return"_s);
        s.t.dialogs.clear();
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QCOMPARE(s.t.dialogs.messages().last(), u"系统设置成功!!!!!"_s);
        // The fixture's own connection was opened on the removed file, so its answer would say
        // nothing about the new one.
        CatalogueReader fresh(s.cat.path());
        QCOMPARE(fresh.scalar(u"select title from Performance where ptype='tvip'"_s),
                 u"after.return"_s);
    }

    // Start-up could not open the catalogue: the window says so, and saving still writes the file.
    void catalogueNotConnected()
    {
        Setup s(false);
        s.t.writeSettings(kSettings);
        SiteWindow *w = s.open();
        auto *status = w->findChild<QLabel *>(u"StatusLabel"_s);
        QVERIFY(status->isVisible());
        QVERIFY(status->text().contains(u"数据库没有连接"_s));
        // The list of play sources comes from the catalogue alone, so it is empty here, while the
        // text beside it comes from field 2 of the file.
        QCOMPARE(text3(w)->count(), 0);
        QCOMPARE(text3(w)->currentText(), u"src.file:81"_s);
        QCOMPARE(box(w, u"Text1"_s)->text(), u"src.file:81"_s);
        QCOMPARE(box(w, u"Text9"_s)->text(), u"link.file"_s);

        box(w, u"fwq"_s)->setText(u" 127.0.0.2 "_s);
        box(w, u"Text13"_s)->setText(u"you"_s);
        s.t.dialogs.clear();
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QCOMPARE(readFile(s.t.settingsPath()),
                 "127.0.0.2|src.file:81|src.file:81|you|data.file|link.file|127.0.0.2\r\n"_ba);
        const QStringList messages = s.t.dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains(u"没有存进数据库"_s));
        QVERIFY(messages.first().contains(u"请重新启动系统"_s));
        QCOMPARE(w->findChild<QLabel *>(u"Label8"_s)->text(), u"127.0.0.2"_s);
        QCOMPARE(box(w, u"Text9"_s)->text(), u"link.file"_s);
        QCOMPARE(s.t.ctx->state.homeUserId, u"you"_s);
        // A save that reaches the database sets this value, so it stays empty here although the
        // login name above was taken over.
        QVERIFY(s.t.ctx->state.mediaBaseUrl.isEmpty());
    }

    // A database step that fails while opening is shown in the window, which still opens.
    void loadFailureKeepsTheWindow()
    {
        Setup s;
        s.t.writeSettings(kSettings);
        s.cat.setTvIp(u"tv.db:82"_s);
        // Takes away one of the two stored links. The boxes filled before that read, fwq and
        // Text1, keep their values, and the failure goes to the status label.
        s.cat.exec(u"delete from Class where Classid=1382"_s);
        SiteWindow *w = s.open();
        QVERIFY(w && w->isVisible());
        auto *status = w->findChild<QLabel *>(u"StatusLabel"_s);
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().contains(u"读取数据库里的设置失败"_s), qPrintable(status->text()));
        QCOMPARE(box(w, u"fwq"_s)->text(), u"file.host"_s);
        QCOMPARE(box(w, u"Text1"_s)->text(), u"tv.db:82"_s);
    }

    // The whole path: a host that does not resolve, the failure message, then sys.
    void startupFailureOpensSys()
    {
        Setup s(false);
        s.t.writeSettings("nohost.example|a|b|c|d|e|nohost.example\r\n");
        // runMain() reports which window it opened first; the settings window must already be
        // visible and filled from the file when it returns.
        QCOMPARE(runMain(*s.t.ctx), FirstWindow::Settings);
        SiteWindow *w = s.t.ctx->windows.find(WindowName::Settings);
        QVERIFY(w && w->isVisible());
        QCOMPARE(box(w, u"fwq"_s)->text(), u"nohost.example"_s);
        QVERIFY(w->findChild<QLabel *>(u"StatusLabel"_s)->isVisible());
    }

    void databasePassword_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("storeFails");
        // The password can be stored without a database connection, as a wrong or missing one may
        // be the reason for having none.
        QTest::newRow("connected") << true << false;
        QTest::newRow("not connected") << false << false;
        QTest::newRow("store fails") << true << true;
    }
    void databasePassword()
    {
        QFETCH(bool, connected);
        QFETCH(bool, storeFails);
        Setup s(connected);
        s.t.secrets.failing = storeFails;
        SiteWindow *w = s.open();
        // The bar is deliberate: other boxes refuse it, but the password does not go into the
        // settings file, so it is allowed here.
        box(w, u"DatabasePassword"_s)->setText(u"Pa55|word"_s);
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QCOMPARE(s.t.secrets.values.value(kDatabasePassword),
                 storeFails ? QString() : u"Pa55|word"_s);
        // The box is emptied even when the store failed, so the password does not stay in the
        // window.
        QVERIFY(box(w, u"DatabasePassword"_s)->text().isEmpty());
        QVERIFY(!readFile(s.t.settingsPath()).contains("Pa55"));
        QVERIFY(!shownLog(s.t.dialogs).contains(u"Pa55"_s));
        QCOMPARE(s.t.dialogs.messages().contains(u"系统的凭据库没有保存数据库密码。"_s),
                 storeFails);
        // An empty box leaves the stored password alone.
        s.t.secrets.failing = false;
        // The store works again and holds another value, so an empty box written through would be
        // seen as an overwrite of "kept".
        s.t.secrets.values.insert(kDatabasePassword, u"kept"_s);
        s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        click(w, u"Command1"_s);
        QCOMPARE(s.t.secrets.values.value(kDatabasePassword), u"kept"_s);
    }

    void accessCode_data()
    {
        // QVariant keeps a missing value apart from an empty one: no code stored differs from an
        // empty code, and Cancel differs from an empty answer.
        QTest::addColumn<QVariant>("stored"); // null: no code stored
        QTest::addColumn<QVariant>("answer"); // null: Cancel
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << QVariant(u"Code-7"_s) << QVariant(u"Code-7"_s) << true << true;
        QTest::newRow("wrong case")
            << QVariant(u"Code-7"_s) << QVariant(u"code-7"_s) << true << false;
        QTest::newRow("prefix") << QVariant(u"Code-7"_s) << QVariant(u"Code-"_s) << true << false;
        QTest::newRow("empty answer")
            << QVariant(u"Code-7"_s) << QVariant(QString(u""_s)) << true << false;
        QTest::newRow("cancel") << QVariant(u"Code-7"_s) << QVariant() << true << false;
        QTest::newRow("unset, cancel") << QVariant() << QVariant() << false << false;
        QTest::newRow("unset, empty") << QVariant() << QVariant(QString(u""_s)) << false << false;
        // An empty stored code counts as not set. If it were compared, an empty answer would match
        // it and open the window.
        QTest::newRow("stored empty")
            << QVariant(QString(u""_s)) << QVariant(QString(u""_s)) << false << false;
    }
    void accessCode()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opens);
        Setup s;
        if (!stored.isNull()) s.t.secrets.values.insert(kVideoAccessCode, stored.toString());
        SiteWindow *w = s.open();
        s.t.dialogs.clear();
        s.t.dialogs.inputAnswers.enqueue(
            answer.isNull() ? std::nullopt : std::optional<QString>(answer.toString()));
        click(w, u"Command8"_s);
        QCOMPARE(s.t.ctx->windows.find(WindowName::V318Video) != nullptr, opens);
        // An answer still in the queue means that no question was put. With no code set the user
        // is told so instead of being asked.
        QCOMPARE(s.t.dialogs.inputAnswers.isEmpty(), asked);
        if (asked) {
            const ScriptedDialogs::Shown &in = s.t.dialogs.shown.first();
            QCOMPARE(in.kind, u"input"_s);
            QCOMPARE(in.text, u"请输入要pwd:"_s);
            QCOMPARE(in.title, u"pwd"_s);
            QVERIFY(in.masked);
            QCOMPARE(s.t.dialogs.shown.size(), 1);
        } else {
            QCOMPARE(s.t.dialogs.messages().size(), 1);
            QVERIFY(s.t.dialogs.messages().first().contains(u"没有设置"_s));
        }
        // The dialogs must not show the stored code, whether the answer was right or wrong.
        QVERIFY(!shownLog(s.t.dialogs).contains(u"Code-7"_s));
    }

    // The clear buttons only empty their box; nothing is saved and nothing is asked.
    void clearButtons()
    {
        Setup s;
        s.t.writeSettings(kSettings);
        s.cat.setTvIp(u"tv.db:82"_s);
        SiteWindow *w = s.open();
        const QList<QPair<QString, QString>> pairs{{u"Command4"_s, u"fwq"_s},
                                                   {u"Command2(2)"_s, u"Text5"_s},
                                                   {u"Command2(3)"_s, u"Text13"_s},
                                                   {u"Command2(4)"_s, u"Text2"_s}};
        for (const auto &[button, name] : pairs) {
            // The box must hold something first, or the check after the click would pass with a
            // button that does nothing.
            QVERIFY(!box(w, name)->text().isEmpty());
            // Text9 and Text3 stand for the boxes a clear button has to leave alone.
            const QString others = box(w, u"Text9"_s)->text() + text3(w)->currentText();
            click(w, button);
            QVERIFY2(box(w, name)->text().isEmpty(), qPrintable(button));
            QCOMPARE(box(w, u"Text9"_s)->text() + text3(w)->currentText(), others);
        }
        QCOMPARE(readFile(s.t.settingsPath()), kSettings);
        QCOMPARE(s.cat.scalar(u"select LinkUrl from Class where Classid=1382"_s).toString(),
                 u"127.0.0.1"_s);
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    void launchers()
    {
        Setup s;
        s.cat.setTvIp(u"tv.db:82"_s);
        SiteWindow *w = s.open();
        // Command3(2), (3) and (4) start the same page, whose host is the title of the settings
        // row, tv.db:82. With mstsc from Command7 that makes four launches.
        for (int i = 2; i <= 4; ++i)
            click(w, u"Command3(%1)"_s.arg(i));
        click(w, u"Command7"_s);
        QCOMPARE(s.t.starter.started.size(), 4);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(s.t.starter.started.at(i).commandLine,
                     u"explorer.exe http://tv.db:82/tv_tessavane_com/jiaoben4918/index.html"_s);
            QCOMPARE(s.t.starter.started.at(i).windowStyle, 2);
        }
        QCOMPARE(s.t.starter.started.at(3).commandLine, u"mstsc.exe"_s);
        QCOMPARE(s.t.starter.started.at(3).windowStyle, 3);

        const QList<QPair<QString, QString>> opens{{u"Command5"_s, WindowName::TunnelLauncher},
                                                   {u"Command6"_s, WindowName::StatusPage},
                                                   {u"Command9"_s, WindowName::Columns}};
        for (const auto &[button, window] : opens) {
            // Checked before the click, so the window found afterwards is known to come from this
            // button and not from an earlier one.
            QVERIFY(!s.t.ctx->windows.find(window));
            click(w, button);
            QVERIFY2(s.t.ctx->windows.find(window), qPrintable(window));
        }
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
