// The database password on every failure path: start-up that cannot connect, the settings
// window that opens after it, its save and a new password typed there. Nothing the client shows
// or writes (messages, window texts, files on drive C, standard output and error) holds any part
// of it.

#include "platform/CredentialStore.h"
#include "platform/SiteWindow.h"
#include "app/Startup.h"
#include "app/Windows.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

// Standard output and error sent to files while a test runs.
class CapturedOutput
{
public:
    CapturedOutput()
    {
        m_file.open();
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = ::dup(1);
        m_err = ::dup(2);
        ::dup2(m_file.handle(), 1);
        ::dup2(m_file.handle(), 2);
    }
    QByteArray end()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_out, 1);
        ::dup2(m_err, 2);
        ::close(m_out);
        ::close(m_err);
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_out = -1;
    int m_err = -1;
};

// The parts of a password worth searching for: every run of two or more characters between
// the quoting characters, and the whole.
QStringList partsOf(const QString &password)
{
    QStringList parts{password.trimmed()};
    for (const QString &p : password.split(QRegularExpression(u"[;{} ]"_s), Qt::SkipEmptyParts)) {
        if (p.size() >= 2) parts << p;
    }
    return parts;
}

} // namespace

class TestSecrets : public QObject
{
    Q_OBJECT

private slots:
    void nothingShowsThePassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("semicolon") << u"pw1;SECRETTAIL"_s;
        QTest::newRow("braces") << u"{Br4ce}}0pen{x"_s;
        QTest::newRow("blanks") << u"  Sp4ced Pa55  "_s;
        QTest::newRow("one letter") << u"q"_s;
    }
    void nothingShowsThePassword()
    {
        QFETCH(QString, password);
        TestContext t;
        t.ctx->config.backend = ClientConfig::Backend::Odbc;
        t.secrets.values.insert(kDatabasePassword, password);
        registerWindows(*t.ctx);
        t.writeSettings("127.0.0.1|http://127.0.0.1|src|me|wx.exe|qq.exe|127.0.0.1\r\n");

        CapturedOutput output;
        QCOMPARE(runMain(*t.ctx), FirstWindow::Settings);
        SiteWindow *sys = t.ctx->windows.find(WindowName::Settings);
        QVERIFY(sys);
        sys->findChild<QLineEdit *>(u"DatabasePassword"_s)->setText(password + u"2"_s);
        t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        sys->findChild<QPushButton *>(u"Command1"_s)->click();
        const QByteArray printed = output.end();

        // The failure path really ran and the new password went to the store only.
        QVERIFY(!t.dialogs.messages().isEmpty());
        QVERIFY2(t.dialogs.messages().first().contains(u"pwd=******;"_s),
                 qPrintable(t.dialogs.messages().first()));
        QCOMPARE(t.secrets.values.value(kDatabasePassword), password + u"2"_s);

        QStringList seen;
        for (const ScriptedDialogs::Shown &s : t.dialogs.shown)
            seen << s.text << s.title;
        for (QWidget *w : QApplication::allWidgets()) {
            seen << w->windowTitle();
            if (auto *l = qobject_cast<QLabel *>(w)) seen << l->text();
            if (auto *e = qobject_cast<QLineEdit *>(w)) seen << e->text();
        }
        QDirIterator files(t.driveC(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            seen << QString::fromUtf8(readFile(files.next()));
        seen << QString::fromLocal8Bit(printed);
        const QString everything = seen.join(u'\n');

        if (password.size() == 1) {
            // A one-letter password cannot be searched for; its mask must not blank letters.
            QCOMPARE(t.dialogs.messages().first().count(u"******"_s), 1);
            return;
        }
        for (const QString &part : partsOf(password))
            QVERIFY2(!everything.contains(part), qPrintable(part));
    }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
