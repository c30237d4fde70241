#include "platform/Failure.h"
#include "startup/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace site;

class TestSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("servertemptv.txt")); }
    void put(const QByteArray &bytes)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void cleanup() { QFile::remove(path()); }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("lines joined, empty line skipped")
            << QByteArray("a|b|c\r\n\r\n|d|e|f|g\r\n")
            << QStringList{"a", "b", "c", "d", "e", "f", "g"};
        QTest::newRow("as the writers write it")
            << QByteArray("h|m|p|u|w|q|h\r\n") << QStringList{"h", "m", "p", "u", "w", "q", "h"};
        QTest::newRow("empty pieces count")
            << QByteArray("h||||||h\r\n") << QStringList{"h", "", "", "", "", "", "h"};
        QTest::newRow("blanks kept") << QByteArray(" h |x\r\n") << QStringList{" h ", "x"};
        QTest::newRow("a line of blanks is appended")
            << QByteArray("a|\r\n  \r\nb") << QStringList{"a", "  b"};
        QTest::newRow("no bar, however long") << QByteArray(500, 'x') + "\r\n" << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("unix line ends")
            << QByteArray("a|b\n\nc|d\n") << QStringList{"a", "bc", "d"};
        QTest::newRow("chinese") << QByteArray("主机|b\r\n") << QStringList{"主机", "b"};
        QTest::newRow("field 6 differs, hand edited")
            << QByteArray("a|1|2|3|4|5|z\r\n") << QStringList{"a", "1", "2", "3", "4", "5", "z"};
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, fields);
        put(bytes);
        const SettingsFile file(path());
        QVERIFY(file.exists());
        QCOMPARE(file.readFields(), fields);
    }

    void existsOnlyForNormalFiles()
    {
        QVERIFY(!SettingsFile(path()).exists());
        QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
        QVERIFY(!SettingsFile(m_dir.filePath(QStringLiteral("folder"))).exists());
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsFile(path()).readFields());
    }

    void writing_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("trimmed, field 6 = field 0")
            << QStringList{"  host.example ", " http://m ", "p", " u s ", "w", "q"}
            << QByteArray("host.example|http://m|p|u s|w|q|host.example\r\n");
        QTest::newRow("only the host")
            << QStringList{"h", "", "", "", "", ""} << QByteArray("h||||||h\r\n");
        QTest::newRow("chinese") << QStringList{"主机", "", "", "", "", ""}
                                 << QByteArray("主机||||||主机\r\n");
    }
    void writing()
    {
        QFETCH(QStringList, values);
        QFETCH(QByteArray, bytes);
        put("old|line\r\nsecond|line\r\n");
        SettingsFile(path()).writeLine(values);
        QCOMPARE(contents(), bytes);
        QCOMPARE(SettingsFile(path()).readFields().size(), 7);
    }

    void refusesValuesThatWouldShiftFields_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("index");
        QTest::newRow("bar") << QStringList{"h", "a|b", "", "", "", ""} << 1;
        QTest::newRow("line feed") << QStringList{"h", "", "", "", "x\ny", ""} << 4;
        QTest::newRow("carriage return") << QStringList{"h\r", "", "", "", "", ""} << 0;
    }
    void refusesValuesThatWouldShiftFields()
    {
        QFETCH(QStringList, values);
        QFETCH(int, index);
        put("keep|me\r\n");
        QCOMPARE(SettingsFile::unsafeValueIndex(values), index);
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsFile(path()).writeLine(values));
        QCOMPARE(contents(), QByteArray("keep|me\r\n"));
    }

    void createsTheFolderOfANewFile()
    {
        const QString nested = m_dir.filePath(QStringLiteral("new/drive_c/servertemptv.txt"));
        SettingsFile(nested).writeLine({"h", "", "", "", "", ""});
        QVERIFY(SettingsFile(nested).exists());
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
