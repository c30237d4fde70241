// The system's own credential store, not a double: the Windows Credential Manager through
// CredWriteW, CredReadW and CredDeleteW (Wine has them too), or the Secret Service where a
// session has one. Each check reads through a store object of its own, so that nothing comes
// from the store's memory of the session.

#include "app/CommandLine.h"
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace site;

namespace {

// A service name of the test's own: no secret of the client's is ever touched.
QString service()
{
    return u"siteclient-test-%1"_s.arg(QCoreApplication::applicationPid());
}

std::optional<QString> storedValue(const QString &name)
{
    KeychainStore fresh(service());
    return fresh.read(name);
}

} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KeychainStore store(service());
        const bool kept = store.write(u"probe"_s, u"probe"_s);
        if (!kept || storedValue(u"probe"_s) != u"probe"_s)
            QSKIP("no credential store answers here (no Credential Manager, no Secret Service "
                  "on a session bus)");
        QVERIFY(store.remove(u"probe"_s));
    }

    void cleanup()
    {
        KeychainStore store(service());
        store.remove(kDatabasePassword);
        store.remove(kVideoAccessCode);
    }

    void writeReadReplaceDelete_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("plain") << u"pa55word"_s << u"another one"_s;
        QTest::newRow("chinese") << u"数据库密码：节目云"_s << u"访问码 一二三"_s;
        QTest::newRow("connection-string characters") << u"a;b{c}=d"_s << u" spaced "_s;
        QTest::newRow("outside the plane") << u"😀 emoji"_s << u"x"_s;
        // The Credential Manager holds at most 2,560 bytes: 800 characters of Chinese fit.
        QTest::newRow("long") << QString(800, u'长') << QString(2, u'短');
    }
    void writeReadReplaceDelete()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        KeychainStore store(service());
        QVERIFY(store.write(kDatabasePassword, first));
        QCOMPARE(storedValue(kDatabasePassword), std::optional<QString>(first));
        // Replaced, not added beside it; the other secret is its own.
        QVERIFY(store.write(kDatabasePassword, second));
        QVERIFY(store.write(kVideoAccessCode, first));
        QCOMPARE(storedValue(kDatabasePassword), std::optional<QString>(second));
        QCOMPARE(storedValue(kVideoAccessCode), std::optional<QString>(first));
        QVERIFY(store.remove(kDatabasePassword));
        QCOMPARE(storedValue(kDatabasePassword), std::nullopt);
        QCOMPARE(storedValue(kVideoAccessCode), std::optional<QString>(first));
        // Forgetting what is not there is no failure.
        QVERIFY(store.remove(kDatabasePassword));
    }

    void setSecretStoresIntoTheSystemsStore()
    {
        // As `siteclient --set-secret` does: a line from standard input, in the system's code
        // page (936 on a Chinese Windows, run so under Wine).
        const QString value = u"节目 密码"_s;
        std::FILE *in = std::tmpfile();
        std::FILE *out = std::tmpfile();
        const QByteArray line = value.toLocal8Bit() + "\r\n";
        std::fwrite(line.constData(), 1, size_t(line.size()), in);
        std::rewind(in);
        KeychainStore store(service());
        QCOMPARE(storeSecretFromInput(kVideoAccessCode, store, in, out), 0);
        std::fclose(in);
        std::fclose(out);
        QCOMPARE(storedValue(kVideoAccessCode), std::optional<QString>(value));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
