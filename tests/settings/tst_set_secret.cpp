/*
 * Checks how a secret is set from the command line: parseCommandLine() accepts --set-secret with a
 * known name, and storeSecretFromInput() reads the value from an input stream and puts it in the
 * credential store. The value is not a command-line argument; it arrives on the stream, and the
 * output may name the secret but not repeat it. The store() helper stands temporary files in for
 * the two streams and a MemoryStore for the system's store.
 */
#include "platform/CredentialStore.h"
#include "app/CommandLine.h"
#include "support/TestDoubles.h"

#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

// Runs the store step on input from a file and returns the exit code and what it printed.
int store(const QByteArray &input, MemoryStore &secrets, const QString &name, QString *printed)
{
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    std::fwrite(input.constData(), 1, static_cast<size_t>(input.size()), in);
    // Needed between writing and reading the same stream; without it the reading would start at
    // the end and find no input. The output file is rewound for the same reason.
    std::rewind(in);
    const int code = storeSecretFromInput(name, secrets, in, out);
    std::rewind(out);
    QByteArray text;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0)
        text.append(buf, static_cast<qsizetype>(n));
    std::fclose(in);
    std::fclose(out);
    *printed = QString::fromLocal8Bit(text);
    return code;
}

} // namespace

class TestSetSecret : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("secret");
        QTest::newRow("none") << QStringList{} << true << QString();
        QTest::newRow("password") << QStringList{u"--set-secret"_s, u"DatabasePassword"_s} << true
                                  << u"DatabasePassword"_s;
        QTest::newRow("access code with config")
            << QStringList{u"--config"_s, u"x.ini"_s, u"--set-secret"_s, u"VideoAccessCode"_s}
            << true << u"VideoAccessCode"_s;
        QTest::newRow("other name")
            << QStringList{u"--set-secret"_s, u"SiteName"_s} << false << QString();
        // Names are compared with case, so a near miss is an error and not a secret stored under a
        // name that is not looked up.
        QTest::newRow("name in another case")
            << QStringList{u"--set-secret"_s, u"videoaccesscode"_s} << false << QString();
        QTest::newRow("no name") << QStringList{u"--set-secret"_s} << false << QString();
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, valid);
        QFETCH(QString, secret);
        // The parser expects the full argument list, with the program's name in front.
        arguments.prepend(u"siteclient"_s);
        QString error;
        const auto options = parseCommandLine(arguments, &error);
        QCOMPARE(options.has_value(), valid);
        if (valid)
            QCOMPARE(options->setSecret, secret);
        else
            QVERIFY(error.contains(u"--set-secret"_s));
    }

    void storesFromInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stored");
        QTest::newRow("line") << "s3cret code\n"_ba << false << 0 << u"s3cret code"_s;
        // Just the first line counts, and its carriage return goes with the line feed, so
        // "abc\r\nnext\n" stores "abc".
        QTest::newRow("windows line end, rest ignored")
            << "abc\r\nnext\n"_ba << false << 0 << u"abc"_s;
        QTest::newRow("no line end") << "abc"_ba << false << 0 << u"abc"_s;
        // An empty value is refused with exit code 1 and nothing is stored, the same outcome as a
        // failing store.
        QTest::newRow("empty") << "\n"_ba << false << 1 << QString();
        QTest::newRow("store fails") << "abc\n"_ba << true << 1 << QString();
    }
    void storesFromInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, failing);
        QFETCH(int, exitCode);
        QFETCH(QString, stored);
        MemoryStore secrets;
        secrets.failing = failing;
        QString printed;
        QCOMPARE(store(input, secrets, kVideoAccessCode, &printed), exitCode);
        QCOMPARE(secrets.values.value(kVideoAccessCode), stored);
        QVERIFY(printed.contains(kVideoAccessCode));
        // Between them these two texts cover the non-empty inputs in the table, so an echoed value
        // is caught on success and on failure.
        QVERIFY(!printed.contains(u"abc"_s) && !printed.contains(u"s3cret"_s));
    }
};

QTEST_MAIN(TestSetSecret)
#include "tst_set_secret.moc"
