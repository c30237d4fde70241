/*
 * Exercises SettingsFile on real files in a temporary folder: a record is one line of fields
 * separated by bars, with the first field repeated at the end. Some tests put raw bytes on disk
 * and read them back as a list or by name; others write values and compare the raw bytes, which
 * keeps reading and writing from hiding each other's mistakes. The rest cover refused values,
 * leftover temporaries, file mode and owner, and missing folders. The tests share one path, which
 * cleanup() empties after each data row, so a row starts without the file unless it puts one
 * there.
 */
#include "core/SettingsFile.h"
#include "platform/Failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace site;

namespace {

// "主机" as the system's code page writes it: UTF-8 here, code page 936 (as on a Chinese
// Windows) under Windows.
#ifdef Q_OS_WIN
const QByteArray kHost("\xD6\xF7\xBB\xFA");
#else
const QByteArray kHost("主机");
#endif

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("servertemptv.txt")); }
    void put(const QByteArray &bytes)
    {
        // WriteOnly truncates what was there, and the destructor closes the file on return, so the
        // bytes are on disk before SettingsFile opens it.
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Reads the bytes without going through SettingsFile. A missing file and an empty one both
    // give an empty array.
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
#ifdef Q_OS_WIN
    // The file is in the system's ANSI code page; this test runs with a Chinese one.
    void initTestCase()
    {
        // kHost holds code page 936 bytes, so another page would make the Chinese rows
        // meaningless; a failure here stops the remaining tests from running.
        QCOMPARE(GetACP(), 936u);
    }
#endif
    void cleanup()
    {
        // Runs after every data row; when the row left no file, the failed removal does no harm.
        QFile::remove(path());
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");
        // Lines are joined with nothing between them: "a|b|c" and "|d|e|f|g" become
        // "a|b|c|d|e|f|g". The bar that opens the second line is what keeps c and d apart.
        QTest::newRow("lines joined, empty line skipped")
            << QByteArray("a|b|c\r\n\r\n|d|e|f|g\r\n")
            << QStringList{"a", "b", "c", "d", "e", "f", "g"};
        QTest::newRow("as the writers write it")
            << QByteArray("h|m|p|u|w|q|h\r\n") << QStringList{"h", "m", "p", "u", "w", "q", "h"};
        // Six bars make seven pieces, five of them empty.
        QTest::newRow("empty pieces count")
            << QByteArray("h||||||h\r\n") << QStringList{"h", "", "", "", "", "", "h"};
        QTest::newRow("blanks kept") << QByteArray(" h |x\r\n") << QStringList{" h ", "x"};
        // A line of two blanks is not an empty line, so it joins in: "a|" + "  " + "b" splits into
        // "a" and "  b".
        QTest::newRow("a line of blanks is appended")
            << QByteArray("a|\r\n  \r\nb") << QStringList{"a", "  b"};
        // Text without a bar gives no fields at all, not one field holding the whole line.
        QTest::newRow("no bar, however long") << QByteArray(500, 'x') + "\r\n" << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // The second line has no opening bar, so its first piece runs on from the last one before
        // it: "a|b" + "c|d" reads as a, bc, d.
        QTest::newRow("unix line ends")
            << QByteArray("a|b\n\nc|d\n") << QStringList{"a", "bc", "d"};
        QTest::newRow("chinese") << kHost + "|b\r\n" << QStringList{"主机", "b"};
#ifndef Q_OS_WIN
        // A byte-order mark belongs to UTF-8; an ANSI code page has none.
        QTest::newRow("an editor's byte-order mark")
            << QByteArray("\xEF\xBB\xBFh|b\r\n") << QStringList{"h", "b"};
#endif
        // A list reading returns the last field as it stands, even where it does not repeat the
        // first.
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

    // Each name stands at its place: a record is written in file order, and a reading names the
    // fields the file holds; one the file does not reach is missing.
    void fieldsByName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("named"); // in place order; "-" where missing
        QTest::newRow("all six, field 6 ignored")
            << QByteArray("h|m|p|u|w|q|z\r\n") << QStringList{"h", "m", "p", "u", "w", "q"};
        QTest::newRow("short") << QByteArray("h|m\r\n")
                               << QStringList{"h", "m", "-", "-", "-", "-"};
        // No bar means no fields, so even the host is missing although the file holds an "h".
        QTest::newRow("no bar") << QByteArray("h\r\n") << QStringList{"-", "-", "-", "-", "-", "-"};
    }
    void fieldsByName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, named);
        put(bytes);
        const SettingsReading reading = SettingsFile(path()).read();
        // Pointers to members in file order: names[i] is compared with named.at(i), so a change of
        // order here must match the order of the fields in the file.
        const std::optional<QString> SettingsReading::*const names[] = {
            &SettingsReading::serverHost,    &SettingsReading::mediaBaseUrl,
            &SettingsReading::playSource,    &SettingsReading::homeUserId,
            &SettingsReading::weChatCommand, &SettingsReading::qqCommand};
        for (int i = 0; i < 6; ++i) {
            const std::optional<QString> &field = reading.*names[i];
            // The "-" stands for a missing field; a field that is present but empty would give an
            // empty string and differ from it.
            QCOMPARE(field.value_or(QStringLiteral("-")), named.at(i));
        }

        // The values differ from one another, so two members written in each other's place would
        // show in the bytes. The host's blanks are trimmed before it is written at both ends.
        SettingsRecord record;
        record.serverHost = QStringLiteral(" h ");
        record.mediaBaseUrl = QStringLiteral("m");
        record.playSource = QStringLiteral("p");
        record.homeUserId = QStringLiteral("u");
        record.weChatCommand = QStringLiteral("w");
        record.qqCommand = QStringLiteral("q");
        SettingsFile(path()).write(record);
        QCOMPARE(contents(), QByteArray("h|m|p|u|w|q|h\r\n"));
    }

    void existsOnlyForNormalFiles()
    {
        QVERIFY(!SettingsFile(path()).exists());
        QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
        // A folder at the path does not count as a settings file.
        QVERIFY(!SettingsFile(m_dir.filePath(QStringLiteral("folder"))).exists());
        // Reading a missing file throws, whereas an empty file reads as an empty list.
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsFile(path()).readFields());
    }

    void writing_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("bytes");
        // Blanks around a value go and those inside it stay: " u s " becomes "u s". Six values go
        // in and seven fields come out, the last a copy of the trimmed host.
        QTest::newRow("trimmed, field 6 = field 0")
            << QStringList{"  host.example ", " http://m ", "p", " u s ", "w", "q"}
            << QByteArray("host.example|http://m|p|u s|w|q|host.example\r\n");
        QTest::newRow("only the host")
            << QStringList{"h", "", "", "", "", ""} << QByteArray("h||||||h\r\n");
        QTest::newRow("chinese") << QStringList{"主机", "", "", "", "", ""}
                                 << kHost + "||||||" + kHost + "\r\n";
    }
    void writing()
    {
        QFETCH(QStringList, values);
        QFETCH(QByteArray, bytes);
        // Two longer lines of old content would leave a remainder if the save appended or
        // overwrote in place.
        put("old|line\r\nsecond|line\r\n");
        SettingsFile(path()).writeLine(values);
        QCOMPARE(contents(), bytes);
        QCOMPARE(SettingsFile(path()).readFields().size(), 7);
    }

    // A value is written only when it reads back exactly as written; otherwise nothing is.
    void refusesValuesThatWouldNotReadBack_data()
    {
        // Half of a surrogate pair stands for no character, so no encoding can bring it back
        // unchanged.
        const QString loneSurrogate(QChar(0xD800));
        const QString mark(QChar(0xFEFF));
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("index");
        // The bar would split the value into two fields on reading and shift those after it.
        QTest::newRow("bar") << QStringList{"h", "a|b", "", "", "", ""} << 1;
        QTest::newRow("line feed") << QStringList{"h", "", "", "", "x\ny", ""} << 4;
        // Refused even though the carriage return is at the end, where trimming would have removed
        // it.
        QTest::newRow("carriage return") << QStringList{"h\r", "", "", "", "", ""} << 0;
        QTest::newRow("lone surrogate")
            << QStringList{"h", "", "a" + loneSurrogate, "", "", ""} << 2;
        // Trimming takes the two blanks and leaves the mark as the first character of the file,
        // where a UTF-8 reading drops it.
        QTest::newRow("byte-order mark opening the file")
            << QStringList{"  " + mark + "h", "", "", "", "", ""} << 0;
#ifdef Q_OS_WIN
        // Code page 936 holds neither a byte-order mark nor an emoji.
        QTest::newRow("byte-order mark elsewhere, emoji, nul")
            << QStringList{"h" + mark, mark + "m", u8"😀", QString(QChar(0)), "", ""} << 0;
        QTest::newRow("emoji") << QStringList{"h", "", u8"😀", "", "", ""} << 2;
#else
        // The same mark is harmless after the "h" or in the second field, because neither place
        // opens the file. The -1 says that no value is refused.
        QTest::newRow("byte-order mark elsewhere, emoji, nul")
            << QStringList{"h" + mark, mark + "m", u8"😀", QString(QChar(0)), "", ""} << -1;
#endif
    }
    void refusesValuesThatWouldNotReadBack()
    {
        QFETCH(QStringList, values);
        QFETCH(int, index);
        put("keep|me\r\n");
        // With several unsafe values the lowest index is returned.
        QCOMPARE(SettingsFile::unsafeValueIndex(values), index);
        if (index >= 0) {
            QVERIFY_THROWS_EXCEPTION(Failure, SettingsFile(path()).writeLine(values));
            // The refusal must come before the file is touched, so the old line is still whole.
            QCOMPARE(contents(), QByteArray("keep|me\r\n"));
            return;
        }
        SettingsFile(path()).writeLine(values);
        QStringList expected;
        for (const QString &v : values)
            expected << v.trimmed();
        // The host comes back a second time as the seventh field.
        expected << expected.first();
        QCOMPARE(SettingsFile(path()).readFields(), expected);
    }

    // A killed writer's temporary goes at the next save; a running writer's stays.
    void staleTemporaries_data()
    {
        QTest::addColumn<QString>("owner"); // "dead", "running" or "foreign" (not our name)
        QTest::addColumn<bool>("removed");
        QTest::newRow("writer killed") << "dead" << true;
        QTest::newRow("writer running") << "running" << false;
        QTest::newRow("another program's file") << "foreign" << false;
    }
    void staleTemporaries()
    {
        QFETCH(QString, owner);
        QFETCH(bool, removed);
        qint64 pid = 0;
#ifdef Q_OS_WIN
        // Windows gives no parent to ask for: a command interpreter waiting for its input runs.
        QProcess waiting;
        // The guard also runs when a failed check returns early, so the interpreter is not left
        // waiting for input.
        const auto stopWaiting = qScopeGuard([&waiting] {
            waiting.kill();
            waiting.waitForFinished();
        });
#endif
        if (owner == "dead") {
            QProcess gone;
#ifdef Q_OS_WIN
            gone.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
#else
            gone.start(QStringLiteral("sleep"), {QStringLiteral("0")});
#endif
            QVERIFY(gone.waitForStarted());
            // Taken while the process is still known to QProcess, which reports 0 once it has
            // finished. The wait that follows also reaps the child on Unix; until then its pid
            // would still count as existing.
            pid = gone.processId();
            QVERIFY(gone.waitForFinished());
        } else if (owner == "running") {
#ifdef Q_OS_WIN
            waiting.start(QStringLiteral("cmd.exe"), {QStringLiteral("/q")});
            QVERIFY(waiting.waitForStarted());
            pid = waiting.processId();
#else
            // The parent that started this test program serves as a process that is still running.
            pid = qint64(::getppid());
#endif
        }
        // With pid 4242 the temporary is servertemptv.txt.4242.sitetmp; the ".bak" name does not
        // have that form and must survive the save.
        const QString name = owner == "foreign" ? path() + QStringLiteral(".bak")
                                                : path() + QStringLiteral(".%1.sitetmp").arg(pid);
        QFile t(name);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("token=secret");
#ifdef Q_OS_WIN
        // Windows is not asked whether the writer lives: a killed writer's temporary is one
        // that has not changed for a minute.
        QVERIFY(t.flush());
        // Set back 120 seconds, well past that minute, while the running writer's file keeps its
        // fresh time.
        if (owner == "dead")
            QVERIFY(t.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                                  QFileDevice::FileModificationTime));
#endif
        // Closed before the save, since Windows does not delete a file that is held open like
        // this.
        t.close();
        SettingsFile(path()).writeLine({"h", "", "", "", "", ""});
        QCOMPARE(!QFileInfo::exists(name), removed);
        // Clears a temporary that was rightly kept, so that the listing below shows what the save
        // itself left.
        QFile::remove(name);
        // Only the file itself and no temporary of ours is left after a save.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"servertemptv.txt"});
#ifndef Q_OS_WIN
        // There was no earlier file to take a mode from, so the new one is 0600. Qt reports the
        // owner's two bits again as those of the current user, hence four flags.
        QCOMPARE(QFile::permissions(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
#endif
    }

    // A save replaces the contents, not the file's mode or owner.
    void aSaveKeepsTheModeAndOwner_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner"); // owned by another user (needs root to arrange)
        QTest::newRow("readable by all") << 0644 << false;
        QTest::newRow("group may read") << 0640 << false;
        QTest::newRow("owner only") << 0600 << false;
        // A usual umask of 022 would cut 0664 down to 0644 on a newly created file, so this row
        // fails if the mode is merely asked for at creation.
        QTest::newRow("group may write") << 0664 << false;
        QTest::newRow("another user's file") << 0644 << true;
    }
    void aSaveKeepsTheModeAndOwner()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows files have no mode bits");
#else
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        put("old|||||\r\n");
        // Set explicitly, because the mode put() leaves depends on the umask.
        QCOMPARE(::chmod(QFile::encodeName(path()).constData(), mode_t(mode)), 0);
        const uid_t uid = otherOwner ? 65534 : ::getuid();
        const gid_t gid = otherOwner ? 65534 : ::getgid();
        // Without the right to change owners the row is skipped before anything is saved.
        if (otherOwner && ::chown(QFile::encodeName(path()).constData(), uid, gid) != 0)
            QSKIP("only root can give a file to another user");
        SettingsFile(path()).writeLine({"new", "", "", "", "", ""});
        QCOMPARE(SettingsFile(path()).readFields().value(0), QStringLiteral("new"));
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
        // The mask drops the file type bits: 0100644 & 07777 is 0644.
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(st.st_uid, uid);
        QCOMPARE(st.st_gid, gid);
#endif
    }

    void createsTheFolderOfANewFile()
    {
        // Two folder levels are missing here, "new" and "drive_c". They lie outside what cleanup()
        // removes and go with the temporary folder.
        const QString nested = m_dir.filePath(QStringLiteral("new/drive_c/servertemptv.txt"));
        SettingsFile(nested).writeLine({"h", "", "", "", "", ""});
        QVERIFY(SettingsFile(nested).exists());
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
