// What the package installs besides the programs: the desktop entry and the AppStream metainfo
// validate, the icon exists at every size, and the metainfo carries the project's version.
// (scripts/package.sh --check builds the package itself, runs lintian and installs it.)

#include "support/Fixtures.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Names both the desktop entry and the metainfo file, and must equal the id inside the metainfo.
const QString kAppId = u"com.tessavane.siteclient"_s;

// A file kept in the source tree, found from the test data folder; the variable must be set for
// the run.
QString source(const QString &path)
{
    return qEnvironmentVariable("SITE_TESTDATA") + u"/../../packaging/"_s + path;
}
// A file generated by the build, under the build folder.
QString built(const QString &path)
{
    return qEnvironmentVariable("SITE_BUILD") + u"/packaging/"_s + path;
}

// Runs a validator; an absent tool skips the check.
void validate(const QString &tool, const QStringList &arguments)
{
    // The skip leaves only this function, not the calling test, so callers validate last, after
    // their own checks.
    if (QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(tool + u" is not installed (scripts/setup.sh installs it)"_s));
    QProcess p;
    // Merged, so the failure text below holds the tool's errors as well as its normal output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, arguments);
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void desktopEntry()
    {
        const QString path = source(kAppId + u".desktop"_s);
        QSettings entry(path, QSettings::IniFormat);
        entry.beginGroup(u"Desktop Entry"_s);
        QCOMPARE(entry.value(u"Exec"_s).toString(), u"siteclient"_s);
        QCOMPARE(entry.value(u"Icon"_s).toString(), u"siteclient"_s);
        // Compared as raw bytes: the line breaks at both ends make each text match a whole line.
        const QByteArray bytes = site::test::readFile(path);
        QVERIFY(bytes.contains("\nName=tessavane Cloud Client\n"));
        QVERIFY(bytes.contains("\nName[zh_CN]=tessavane 云客户端\n"));
        QVERIFY(bytes.contains("\nCategories=AudioVideo;Player;Network;\n"));
        validate(u"desktop-file-validate"_s, {path});
    }

    void metainfo()
    {
        const QString path = built(kAppId + u".metainfo.xml"_s);
        const QByteArray bytes = site::test::readFile(path);
        QVERIFY(bytes.contains("<id>" + kAppId.toUtf8() + "</id>"));
        // The version macro must be a string literal, as it is joined to its neighbours at compile
        // time.
        QVERIFY(bytes.contains("<release version=\"" SITE_PROJECT_VERSION "\""));
        // Without network access the result does not depend on outside links.
        validate(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, path});
    }

    void iconAtEverySize()
    {
        // Checked before the possible skip, as it needs no rendered icons.
        QVERIFY(
            site::test::readFile(source(u"siteclient.svg"_s)).contains("viewBox=\"0 0 256 256\""));
        if (!QDir(built(u"icons"_s)).exists()) QSKIP("rsvg-convert is not installed");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // Both places take the size, as in icons/48x48/siteclient.png. A missing or unreadable
            // file gives a null image of size 0 by 0, which fails the comparison.
            const QImage icon(built(u"icons/%1x%1/siteclient.png"_s.arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }
};

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
