/*
 * Checks that the tunnel client's ini file comes back from FrpcIni as it was written, and that
 * values which would spoil it are refused. Most tests start from edited(), render or write it,
 * change one line or value, and compare what parse(), check() or the disk then gives. The _data
 * slots supply the rows for the test of the same name. The last test has Python read the file, so
 * that the format is not judged by FrpcIni alone.
 */
#include "platform/Failure.h"
#include "platform/Text.h"
#include "tunnel/FrpcIni.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace site;
using namespace Qt::Literals::StringLiterals;

// Lets FrpcRefusal be a column type for addColumn() and QFETCH. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(site::FrpcRefusal)

namespace {

// A plausible edited configuration, every value distinct so a shift shows.
FrpcValues edited()
{
    FrpcValues v;
    const QStringList all = {
        u"203.0.113.7"_s,  u"7001"_s, u"s3cret-Tok"_s, u"192.168.1.10"_s, u"22"_s,   u"6022"_s,
        u"192.168.1.11"_s, u"80"_s,   u"6080"_s,       u"192.168.1.12"_s, u"1433"_s, u"6433"_s,
        u"192.168.1.13"_s, u"8080"_s, u"6081"_s,       u"192.168.1.14"_s, u"3389"_s, u"6389"_s,
        u"192.168.1.15"_s, u"5900"_s, u"6900"_s};
    // Three [common] values come first, then six groups of local address, local port and remote
    // port: 3 + 6 * 3 = 21. A new value in FrpcValues needs an entry in the list too, as at() must
    // stay in range.
    for (int i = 0; i < FrpcValues::kCount; ++i)
        v[i] = all.at(i);
    return v;
}

// Swaps the CRLF line ends of a rendered text for others. The text is taken by value, so the
// caller's copy keeps its own.
QString crlf(QString text, const QString &lineEnd)
{
    return text.replace(QStringLiteral("\r\n"), lineEnd);
}

} // namespace

class TestFrpcIni : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The temporary folder is shared by them all, so the
    // "drive" folder in it is removed; a missing one counts as success. write() therefore starts
    // without a parent folder.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.filePath(QStringLiteral("drive"))).removeRecursively());
    }

    void readsBack_data();
    void readsBack();
    void shortOrForeignFile_data();
    void shortOrForeignFile();
    void refusals_data();
    void refusals();
    void refusedValueWritesNothing();
    void ownerOnly_data();
    void ownerOnly();
    void unwritablePlace();
    void removeWhenPresentOrAbsent();
    void independentIniReader();

private:
    QString path() const { return m_dir.filePath(QStringLiteral("drive/frpc.ini")); }
    QTemporaryDir m_dir;
};

// A file text (made from the edited values) and the one value it reads back differently.
void TestFrpcIni::readsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");

    const QString saved = FrpcIni::render(edited());
    auto with = [&saved](const QString &from, const QString &to) {
        return QString(saved).replace(from, to);
    };
    // Index -1 means that every value must read back as it was written.
    QTest::newRow("as saved") << saved << -1 << QString();
    QTest::newRow("LF line ends") << crlf(saved, u"\n"_s) << -1 << QString();
    QTest::newRow("lone CR line ends") << crlf(saved, u"\r"_s) << -1 << QString();
    // Each line end becomes five characters, so chopping five takes off the whole end of the last
    // line and leaves its value intact.
    QTest::newRow("blank lines and no last line end")
        << crlf(saved, u"\r\n\r\n\n"_s).chopped(5) << -1 << QString();
    // Only the blank after "=" is added, and it has to come back as part of the value.
    QTest::newRow("space after = kept") << with(u"server_addr =203"_s, u"server_addr = 203"_s)
                                        << FrpcValues::kServerAddr << u" 203.0.113.7"_s;
    QTest::newRow("empty token") << with(u"token =s3cret-Tok"_s, u"token ="_s) << FrpcValues::kToken
                                 << "";
    // Offset 7 is 2 * 3 + 1: two whole groups are passed, then the local address of the third.
    QTest::newRow("empty local port of group 3") << with(u"local_port  =1433"_s, u"local_port  ="_s)
                                                 << FrpcValues::kFirstGroupValue + 7 << "";
}

void TestFrpcIni::readsBack()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, value);

    FrpcValues expected = edited();
    if (index >= 0) expected[index] = value;
    const FrpcReadBack back = FrpcIni::parse(text);
    QVERIFY(back.isComplete());
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        // An empty value and a missing one differ: "token =" must give an empty string, not an
        // unset optional.
        QVERIFY2(back.values[i].has_value(), qPrintable(QString::number(i)));
        QCOMPARE(*back.values[i], expected[i]);
    }
}

// A line missing anywhere shifts nothing: every value found is its own, the gap is named.
void TestFrpcIni::shortOrForeignFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("unknownLines");

    const QString saved = FrpcIni::render(edited());
    // Cuts out the first match and the CRLF after it, hence size() + 2. If nothing matches the
    // text stays whole, and the row then fails because its missing line is found.
    const auto without = [&saved](const QString &line) {
        QString t = saved;
        const qsizetype at = t.indexOf(line);
        return at < 0 ? t : t.remove(at, line.size() + 2);
    };
    QTest::newRow("full file") << saved << QStringList{} << 0;
    QTest::newRow("[common] missing") << without(u"[common]"_s) << QStringList{u"[common]"_s} << 0;
    QTest::newRow("address line missing")
        << without(u"server_addr =203.0.113.7"_s) << QStringList{u"server_addr ="_s} << 0;
    QTest::newRow("token line missing")
        << without(u"token =s3cret-Tok"_s) << QStringList{u"token ="_s} << 0;
    QTest::newRow("group 3 header missing") // its lines repeat those of group 2
        << without(u"[ssh6]"_s)
        << QStringList{u"[ssh6]"_s, u"[ssh6] type = tcp"_s, u"[ssh6] local_ip  ="_s,
                       u"[ssh6] local_port  ="_s, u"[ssh6] remote_port  ="_s}
        << 4;
    QTest::newRow("group 3 local port missing")
        << without(u"local_port  =1433"_s) << QStringList{u"[ssh6] local_port  ="_s} << 0;
    QTest::newRow("last line missing")
        << without(u"remote_port  =6900"_s) << QStringList{u"[ssh15] remote_port  ="_s} << 0;
    // The same type line stands in every group, so without() would cut the first one. Replacing it
    // together with its header picks the group.
    QTest::newRow("a type line missing")
        << QString(saved).replace(u"[ssh9]\r\ntype = tcp\r\n"_s, u"[ssh9]\r\n"_s)
        << QStringList{u"[ssh9] type = tcp"_s} << 0;
    // "server_port = 7000" has one blank before "=" where the rendered key has two, so it counts
    // as the one unknown line.
    QTest::newRow("another program's ini")
        << u"[common]\nserver_addr = x.example\nserver_port = 7000\n"_s << QStringList{} << 1;
    QTest::newRow("empty") << QString() << QStringList{} << 0;
}

void TestFrpcIni::shortOrForeignFile()
{
    QFETCH(QString, text);
    QFETCH(QStringList, missing);
    QFETCH(int, unknownLines);

    const FrpcReadBack back = FrpcIni::parse(text);
    QCOMPARE(back.unknownLines, unknownLines);
    const FrpcValues e = edited();
    int found = 0;
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        if (!back.values[i]) continue;
        ++found;
        // Hand-edited text keeps its blank after "=": the foreign file's address.
        if (*back.values[i] != u" x.example"_s) QCOMPARE(*back.values[i], e[i]);
    }
    // For these two rows the "missing" column is left empty and only counts are compared.
    // Comparing with a QByteArray compares the text of the tag, not the pointers.
    if (QTest::currentDataTag() == QByteArrayLiteral("another program's ini") ||
        QTest::currentDataTag() == QByteArrayLiteral("empty")) {
        QCOMPARE(found, text.isEmpty() ? 0 : 1);
        // The 34 lines are [common] with its 3 keys, and 6 groups of 5 lines each. The foreign
        // file supplies two of them, the header and the address, which leaves 32.
        QCOMPARE(back.missing.size(), text.isEmpty() ? 34 : 32); // of 34 lines
        return;
    }
    QCOMPARE(back.missing, missing);
    QCOMPARE(back.isComplete(), missing.isEmpty() && unknownLines == 0);
}

void TestFrpcIni::refusals_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<FrpcRefusal>("refusal");

    const int localIp = FrpcValues::kFirstGroupValue;       // Text5(0)
    const int localPort = FrpcValues::kFirstGroupValue + 7; // Text5(7)
    // Offset 17 is 5 * 3 + 2, the remote port of the last group.
    const int remotePort = FrpcValues::kFirstGroupValue + 17;
    const auto none = FrpcRefusal::None, breaks = FrpcRefusal::BreaksReading,
               port = FrpcRefusal::BadPort;

    QTest::newRow("plain token") << int(FrpcValues::kToken) << "ab=cd:ef" << none;
    QTest::newRow("line break") << int(FrpcValues::kToken) << "ab\ncd" << breaks;
    // parse() takes a lone CR as a line end, so one inside a value would split it just as LF does.
    QTest::newRow("carriage return") << int(FrpcValues::kServerAddr) << "ab\rcd" << breaks;
    QTest::newRow("bar") << int(FrpcValues::kToken) << "ab|cd" << none;
    // Text that looks like a type line or a section name is harmless here, because in the file it
    // follows its key on the same line.
    QTest::newRow("ends with type line") << localIp << "x type = tcp  " << none;
    QTest::newRow("is the type line") << localIp << "type = tcp" << none;
    QTest::newRow("is a section name") << localIp << "[ssh3]" << none;
    // Half of a surrogate pair has no UTF-8 form. The refusal is about writing, not reading, so
    // refusals() leaves out the read-back for this row.
    QTest::newRow("lone surrogate")
        << int(FrpcValues::kToken) << QString(QChar(0xDC00)) << FrpcRefusal::NotWritable;
    QTest::newRow("type line inside") << localIp << "type = tcp x" << none;
    QTest::newRow("ends with a section name") << int(FrpcValues::kServerAddr) << "h[ssh9]" << none;
    QTest::newRow("other section name") << int(FrpcValues::kServerAddr) << "h[ssh1]" << none;
    // The keys of the groups break the reading even inside the token. A [common] key does so in
    // its own field, while "server_addr =t" passes as a token.
    QTest::newRow("local_ip key") << int(FrpcValues::kToken) << "alocal_ip  =b" << breaks;
    QTest::newRow("local_port key") << localIp << "local_port  =" << breaks;
    QTest::newRow("remote_port key") << int(FrpcValues::kToken) << "remote_port  =1" << breaks;
    QTest::newRow("own key, address") << int(FrpcValues::kServerAddr) << "server_addr =h" << breaks;
    // This is no port number either, but the expected answer is BreaksReading, so check() must
    // test for that before it tests the port.
    QTest::newRow("own key, port") << int(FrpcValues::kServerPort) << "server_port  =" << breaks;
    QTest::newRow("own key, token") << int(FrpcValues::kToken) << "token =t" << breaks;
    QTest::newRow("other key, token") << int(FrpcValues::kToken) << "server_addr =t" << none;
    QTest::newRow("port 1") << int(FrpcValues::kServerPort) << "1" << none;
    QTest::newRow("port 65535, spaces") << remotePort << " 65535 " << none;
    // A port may be left empty, and blanks alone count as empty. Otherwise it is digits from 1 to
    // 65535, with blanks around them allowed and a sign not.
    QTest::newRow("port empty") << localPort << "" << none;
    QTest::newRow("port spaces only") << localPort << "   " << none;
    QTest::newRow("port 0") << localPort << "0" << port;
    QTest::newRow("port 65536") << remotePort << "65536" << port;
    QTest::newRow("port 99999999") << remotePort << "99999999" << port;
    QTest::newRow("port with sign") << int(FrpcValues::kServerPort) << "+80" << port;
    QTest::newRow("port with letters") << int(FrpcValues::kServerPort) << "80a" << port;
    QTest::newRow("address is no port") << localIp << "0" << none;
}

void TestFrpcIni::refusals()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(FrpcRefusal, refusal);

    QCOMPARE(FrpcIni::check(index, value), refusal);
    FrpcValues v = edited();
    // Just this one value differs from the valid set, so refusedIndex() must name it, or give -1
    // when it is accepted.
    v[index] = value;
    QCOMPARE(FrpcIni::refusedIndex(v), refusal == FrpcRefusal::None ? -1 : index);
    // A value is refused for the reading exactly when it would not read back as written.
    if (refusal == FrpcRefusal::None || refusal == FrpcRefusal::BreaksReading) {
        const FrpcReadBack back = FrpcIni::parse(FrpcIni::render(v));
        // Values are written without their outer blanks: " 65535 " reads back as "65535". A value
        // that is not found at all is an unset optional, which equals no string and so counts as
        // not read back.
        const bool readsBack = back.values[index] == trimSpaces(value);
        QCOMPARE(readsBack, refusal == FrpcRefusal::None);
    }
}

void TestFrpcIni::refusedValueWritesNothing()
{
    const FrpcIni ini(path());
    ini.write(edited());
    // QVERIFY cannot be used in a lambda that returns a value. A failed open gives empty bytes
    // instead, which the comparison at the end would show.
    const QByteArray before = [this] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    FrpcValues v = edited();
    // The local port of the second group (3 + 1), above the limit of 65535. The exception must
    // come before the file is touched.
    v[FrpcValues::kFirstGroupValue + 4] = QStringLiteral("70000");
    QVERIFY_THROWS_EXCEPTION(Failure, ini.write(v));
    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestFrpcIni::ownerOnly_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("replaces a world-readable file") << true;
}

void TestFrpcIni::ownerOnly()
{
#ifdef Q_OS_WIN
    QSKIP("file modes are not used on Windows");
#endif
    QFETCH(bool, existing);
    const FrpcIni ini(path());
    if (existing) {
        // Makes a file and opens its mode to group and others, so the next write() must narrow the
        // mode and not merely keep it.
        ini.write(edited());
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    ini.write(edited());
    // The file holds the token, so beyond reading and writing by the owner no bit may be set. A
    // mask is used because permissions() can also report the flags of the current user.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther |
                                            QFileDevice::ExeOwner;
    const QFileDevice::Permissions mode = QFile::permissions(path());
    QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(mode & others, QFileDevice::Permissions());
}

void TestFrpcIni::unwritablePlace()
{
    // A folder where the file should be: nothing is written and the folder stays.
    QVERIFY(QDir().mkpath(path()));
    QVERIFY_THROWS_EXCEPTION(Failure, FrpcIni(path()).write(edited()));
    QVERIFY(QFileInfo(path()).isDir());
    // exists() asks for a file; a folder of the same name does not count.
    QVERIFY(!FrpcIni(path()).exists());
}

void TestFrpcIni::removeWhenPresentOrAbsent()
{
    // init() has removed the folder as well, so the first remove() meets neither file nor folder
    // and must not throw.
    const FrpcIni ini(path());
    ini.remove(); // no file: nothing to do
    ini.write(edited());
    QVERIFY(ini.exists());
    ini.remove();
    QVERIFY(!QFileInfo::exists(path()));
}

void TestFrpcIni::independentIniReader()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) QSKIP("python3 is not installed");
    FrpcValues v = edited();
    // An empty token must still be written as a key, which the other reader then reports as "".
    v[FrpcValues::kToken].clear();
    FrpcIni(path()).write(v);

    // Interpolation is off so that a "%" in a value would stay plain text. configparser strips the
    // blanks around a key, so "local_ip  " arrives as "local_ip".
    const QString script =
        QStringLiteral("import configparser, json, sys\n"
                       "p = configparser.ConfigParser(interpolation=None)\n"
                       "p.read(sys.argv[1], encoding='utf-8')\n"
                       "print(json.dumps({s: dict(p[s]) for s in p.sections()}))\n");
    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), script, path()});
    QVERIFY(proc.waitForFinished(30000));
    QCOMPARE(proc.exitCode(), 0);
    const QJsonObject read = QJsonDocument::fromJson(proc.readAllStandardOutput()).object();

    QJsonObject expected;
    expected.insert(
        QStringLiteral("common"),
        QJsonObject{{u"server_addr"_s, v[0]}, {u"server_port"_s, v[1]}, {u"token"_s, u""_s}});
    for (int k = 0; k < 18; k += 3) {
        const int f = FrpcValues::kFirstGroupValue + k;
        expected.insert(QStringLiteral("ssh%1").arg(k), QJsonObject{{u"type"_s, u"tcp"_s},
                                                                    {u"local_ip"_s, v[f]},
                                                                    {u"local_port"_s, v[f + 1]},
                                                                    {u"remote_port"_s, v[f + 2]}});
    }
    // Whole objects are compared, so an extra section or key fails as surely as a wrong value;
    // their order does not matter.
    QCOMPARE(read, expected);
}

QTEST_GUILESS_MAIN(TestFrpcIni)
#include "tst_frpcini.moc"
