#include "support/Capabilities.h"

#include "players/MediaPlayer.h"
#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#ifdef Q_OS_WIN
#include <objbase.h>
#endif

namespace site::test {

namespace {

QString playOnce(const QString &name)
{
    const QString path = qEnvironmentVariable("SITE_TESTDATA") + QLatin1Char('/') + name;
    QtMediaPlayer player;
    try {
        player.setUrl(path);
    } catch (const Failure &f) {
        return f.message();
    }
    // Bounded only so that a player that never answers cannot hold the test; a title that plays
    // shows it within a second or two.
    const bool answered = QTest::qWaitFor(
        [&] { return player.titlePlayed() || !player.errorText().isEmpty(); }, 60000);
    if (player.titlePlayed()) return {};
    if (!answered) return QStringLiteral("the player did not answer within a minute");
    return player.errorText().isEmpty() ? QStringLiteral("it never started") : player.errorText();
}

} // namespace

QString whyNoTitlePlays()
{
    static const QString why = [] {
        // A song: a player without a window to draw in plays no video under X11 (its surface
        // waits for the interface thread), and a system without sound output plays nothing.
        const QString failure = playOnce(QStringLiteral("short.mp3"));
        return failure.isEmpty()
                   ? QString()
                   : QStringLiteral("no title plays here (short.mp3: %1)").arg(failure);
    }();
    return why;
}

QString whyNoPageEngine()
{
#ifdef Q_OS_WIN
    // The WebBrowser control draws and runs scripts through MSHTML's document: without an HTML
    // engine (Wine without Wine Gecko, or mshtml switched off) none can be made.
    static const QString why = [] {
        const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const CLSID htmlDocument = {0x25336920, 0x03F9, 0x11CF,
                                    {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
        IUnknown *document = nullptr;
        const HRESULT made = CoCreateInstance(htmlDocument, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IUnknown, reinterpret_cast<void **>(&document));
        if (document) document->Release();
        if (SUCCEEDED(init)) CoUninitialize();
        return SUCCEEDED(made)
                   ? QString()
                   : QStringLiteral("no HTML engine here: MSHTML makes no document (0x%1)")
                         .arg(quint32(made), 8, 16, QLatin1Char('0'));
    }();
    return why;
#else
    // Qt WebEngine is built with the client here.
    return {};
#endif
}

QString whyNoMemoryMap()
{
    // Under Wine a Windows program reads the Linux map of Wine's own process, where its files
    // stand under other names: only a map that lists this program's own file is this process's.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) &&
                   maps.readAll().contains(QCoreApplication::applicationFilePath().toUtf8())
               ? QString()
               : QStringLiteral("no /proc/self/maps of this process here to see which libraries "
                                "are loaded");
}

QString whyNoUnixFileNames()
{
    static const QString why = [] {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("probe ")));
        const bool kept = f.open(QIODevice::WriteOnly) &&
                          QDir(dir.path()).entryList(QDir::Files) ==
                              QStringList{QStringLiteral("probe ")};
        return kept ? QString()
                    : QStringLiteral("file names here lose a trailing blank and cannot hold "
                                     "bytes that are not text");
    }();
    return why;
}

QString whyNoShellScripts()
{
    static const QString why = [] {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("probe"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("no folder to write a script in");
        f.write("#!/bin/sh\nexit 7\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess p;
        p.start(script, {});
        const bool ran = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
                         p.exitCode() == 7;
        return ran ? QString() : QStringLiteral("no shell here runs the stand-in programs");
    }();
    return why;
}

} // namespace site::test
