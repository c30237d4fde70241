// Kills the three file writers at random moments and checks what is left: always the old file or
// the new one, never a part; a temporary left by a kill is owner-only, and the next save or start
// clears it. The writers: the settings file, the tunnel file and the remembered-state store.
// The child says "<" before each write and ">" after it, so the test knows where each kill
// landed; a temporary left behind shows the kill came in the middle of the file's write. Fewer
// than a tenth of the kills there is a failure: the run tested little.
// Half the kills come at a random moment; the other half are aimed: the test watches the folder
// and kills the writer the moment its temporary shows, that is inside the replacing write. On a
// busy machine the writer may still finish before the kill lands, so while fewer than a tenth
// have landed in the middle of a write the test goes on with aimed kills, as many again at most.
//
//   killtest [KILLS]              KILLS per writer (default 150)
//   killtest --writer KIND PATH   (the child) writes two contents in turn until killed
//
// The run prints its seed; KILLTEST_SEED=N replays the kill timings of that run.

#include "core/SettingsFile.h"
#include "platform/AtomicFile.h"
#include "platform/StateStore.h"
#include "tunnel/FrpcIni.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace site;

namespace {

// Two contents per writer; the long one makes a write take long enough to be hit.
QStringList settingsValues(bool longOne)
{
    const QString big = longOne ? QString(200000, QLatin1Char('m')) : QStringLiteral("m");
    return {QStringLiteral("host"),   big,
            QStringLiteral("src:81"), QStringLiteral("me"),
            QStringLiteral("wx.exe"), QStringLiteral("qq.exe")};
}

FrpcValues frpcValues(bool longOne)
{
    FrpcValues v;
    v[FrpcValues::kServerAddr] = QStringLiteral("203.0.113.7");
    v[FrpcValues::kServerPort] = QStringLiteral("7000");
    v[FrpcValues::kToken] = longOne ? QString(200000, QLatin1Char('t')) : QStringLiteral("tok");
    for (int i = FrpcValues::kFirstGroupValue; i < FrpcValues::kCount; ++i)
        v[i] = QStringLiteral("80");
    return v;
}

const QString kStateKey = QStringLiteral("players/music/lastPlayed");

QString stateValue(bool longOne)
{
    return longOne ? QString(200000, QLatin1Char('s')) : QStringLiteral("s");
}

void write(const QString &kind, const QString &path, bool longOne)
{
    if (kind == QLatin1String("state")) {
        StateStore store;
        store.open(path);
        store.setValue(kStateKey, stateValue(longOne));
        store.sync();
    } else if (kind == QLatin1String("settings"))
        SettingsFile(path).writeLine(settingsValues(longOne));
    else
        FrpcIni(path).write(frpcValues(longOne));
}

QByteArray bytesOf(const QString &kind, bool longOne)
{
    return kind == QLatin1String("settings")
               ? SettingsFile::lineFor(settingsValues(longOne))
               : FrpcIni::encode(FrpcIni::render(frpcValues(longOne)));
}

// Unbuffered: a mark must be out before the write it announces starts.
void mark(char c)
{
    std::fputc(c, stdout);
    std::fflush(stdout);
}

int runWriter(const QString &kind, const QString &path)
{
    for (bool longOne = true;; longOne = !longOne) {
        mark('<');
        write(kind, path, longOne);
        mark('>');
    }
}

QStringList temporaries(const QString &kind, const QString &path)
{
    const QFileInfo file(path);
    if (kind != QLatin1String("state"))
        return file.absoluteDir().entryList({temporaryNameFilter(path)}, QDir::Files);
    // The store's own: "<name>.XXXXXX" (six letters) and its lock.
    QStringList left;
    const QStringList found = file.absoluteDir().entryList(
        {file.fileName() + QStringLiteral(".??????"), file.fileName() + QStringLiteral(".lock")},
        QDir::Files | QDir::Hidden);
    for (const QString &name : found)
        if (!name.endsWith(QLatin1String(".broken"))) left << name;
    return left;
}

// The temporary the writer replaces the file through, while it is there; for the state store
// not its lock, which is taken before the temporary is made. The file writers' temporary has a
// known name (the file's, the writer's id): one look at it is quicker than reading the folder.
bool temporaryShows(const QString &kind, const QString &path, qint64 writerId)
{
    if (kind != QLatin1String("state"))
        return QFileInfo::exists(path + QLatin1Char('.') + QString::number(writerId) +
                                 QStringLiteral(".sitetmp"));
    for (const QString &name : temporaries(kind, path)) {
        if (!name.endsWith(QLatin1String(".lock"))) return true;
    }
    return false;
}

// Kills the writer the moment its temporary shows. False when none showed within a while (the
// writer is killed all the same).
bool killInsideWrite(QProcess &writer, const QString &kind, const QString &path)
{
    QElapsedTimer waited;
    waited.start();
    bool seen = false;
    // The writer makes a temporary every few milliseconds: five seconds without one seen means
    // the looks missed them (a slow build), and the kill lands where it lands.
    while (!seen && waited.elapsed() < 5000)
        seen = temporaryShows(kind, path, writer.processId());
    writer.kill();
    return seen;
}

// Whether the file is the old one or the new one, whole.
bool isOldOrNew(const QString &kind, const QString &path, const QByteArray (&oldOrNew)[2])
{
    if (kind == QLatin1String("state")) {
        QSettings store(path, QSettings::IniFormat);
        const QString v = store.value(kStateKey).toString();
        return store.status() == QSettings::NoError &&
               (v == stateValue(false) || v == stateValue(true));
    }
    QFile file(path);
    const QByteArray now = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return now == oldOrNew[0] || now == oldOrNew[1];
}

// What the next save or start does first.
void clearStale(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("state"))
        StateStore().open(path);
    else
        removeStaleTemporaries(path);
}

// Returns the number of faults seen.
int killWriter(const QString &kind, int kills, const QString &program, QRandomGenerator &random)
{
    QTemporaryDir dir;
    const QString path = kind == QLatin1String("state") ? StateStore::fileNameIn(dir.path())
                         : kind == QLatin1String("settings")
                             ? dir.filePath(QStringLiteral("servertemptv.txt"))
                             : dir.filePath(QStringLiteral("frpc.ini"));
    write(kind, path, false);
    const QByteArray oldOrNew[2] = {bytesOf(kind, false), bytesOf(kind, true)};
    // Inside a write by the writer's marks; in the middle of one when its temporary was left.
    int faults = 0, temporariesLeft = 0, insideWrites = 0, midWrites = 0, aimed = 0;
    // Past the given kills, aimed ones only while too few have landed in the middle of a write.
    int i = 0;
    for (; i < kills || (midWrites * 10 < kills && i < 2 * kills); ++i) {
        QProcess writer;
        writer.start(program, {QStringLiteral("--writer"), kind, path});
        // Its first write has begun: from there on the kill lands anywhere in the loop.
        if (!writer.waitForStarted() || !writer.waitForReadyRead(30000)) {
            std::fprintf(stderr, "killtest: the writer does not start writing\n");
            return 1;
        }
        if (i < kills && random.bounded(2) == 0) {
            QThread::usleep(random.bounded(0, 20000));
            writer.kill();
        } else if (killInsideWrite(writer, kind, path)) {
            ++aimed;
        } else {
            std::fprintf(stderr, "killtest: %s kill %d: no temporary showed\n", qPrintable(kind),
                         i);
        }
        writer.waitForFinished();
        if (writer.readAllStandardOutput().endsWith('<')) ++insideWrites;

        if (!isOldOrNew(kind, path, oldOrNew)) {
            ++faults;
            std::fprintf(stderr, "killtest: %s kill %d left a partial file (%lld bytes)\n",
                         qPrintable(kind), i, QFileInfo(path).size());
        }
        const QStringList left = temporaries(kind, path);
        temporariesLeft += left.size();
        if (!left.isEmpty()) ++midWrites;
#ifdef Q_OS_WIN
        // Windows files have no mode bits; Windows is not asked whether a writer lives, so a
        // killed writer's temporary counts as stale once a minute old: make these that old.
        for (const QString &t : left) {
            QFile old(dir.filePath(t));
            if (!old.open(QIODevice::Append) ||
                !old.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                                 QFileDevice::FileModificationTime)) {
                ++faults;
                std::fprintf(stderr, "killtest: cannot age %s\n", qPrintable(t));
            }
        }
#else
        // The settings and tunnel files may hold secrets; the state store holds none.
        for (const QString &t : kind == QLatin1String("state") ? QStringList() : left) {
            const auto mode = QFile::permissions(dir.filePath(t));
            if (mode & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
                ++faults;
                std::fprintf(stderr, "killtest: temporary %s is readable by others\n",
                             qPrintable(t));
            }
        }
#endif
        clearStale(kind, path);
        if (const QStringList stays = temporaries(kind, path); !stays.isEmpty()) {
            ++faults;
            std::fprintf(stderr, "killtest: a stale temporary stays after clean-up: %s\n",
                         qPrintable(stays.join(QLatin1Char(' '))));
        }
    }
    std::printf("killtest: %s: %d kills (%d aimed at a temporary seen, %d past the %d given), %d "
                "inside a write, %d in the middle of one (%d temporaries left, cleared), %d "
                "faults\n",
                qPrintable(kind), i, aimed, i - kills, kills, insideWrites, midWrites,
                temporariesLeft, faults);
    std::fflush(stdout);
    if (midWrites * 10 < kills) {
        ++faults;
        std::fprintf(stderr,
                     "killtest: %s: only %d of %d kills landed in the middle of a write (a "
                     "tenth of %d wanted)\n",
                     qPrintable(kind), midWrites, i, kills);
    }
    return faults;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--writer"))
        return runWriter(args.at(2), args.at(3));
    const int kills = args.size() > 1 ? args.at(1).toInt() : 150;
    bool given = false;
    quint32 seed = qEnvironmentVariable("KILLTEST_SEED").toUInt(&given);
    if (!given) seed = QRandomGenerator::system()->generate();
    std::printf("killtest: seed %u (KILLTEST_SEED=%u replays these timings)\n", seed, seed);
    std::fflush(stdout);
    QRandomGenerator random(seed);
    int faults = 0;
    for (const QString &kind :
         {QStringLiteral("settings"), QStringLiteral("frpc"), QStringLiteral("state")})
        faults += killWriter(kind, kills, app.applicationFilePath(), random);
    return faults == 0 ? 0 : 1;
}
