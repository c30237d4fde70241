#include "platform/StateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>

namespace site {

StateStore::StateStore() = default;

StateStore::~StateStore() = default;

QString StateStore::fileNameIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("siteclient-state.ini"));
}

namespace {

QString asideName(const QString &path)
{
    return path + QStringLiteral(".broken");
}

// QSettings replaces its file through a temporary "<name>.XXXXXX" (six letters) beside it, under
// the lock "<name>.lock". A write that was killed leaves both.
QStringList temporariesOf(const QString &path)
{
    const QFileInfo file(path);
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(file.fileName()) + QStringLiteral("\\.[A-Za-z]{6}")));
    const QString aside = QFileInfo(asideName(path)).fileName();
    QStringList found = file.absoluteDir().entryList({file.fileName() + QStringLiteral(".??????")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    found.removeIf(
        [&](const QString &name) { return name == aside || !temporary.match(name).hasMatch(); });
    return found;
}

void clearStaleTemporaries(const QString &path)
{
    // Taking the lock syncs its file to disk, which on a busy disk costs start-up tens of
    // milliseconds: look first, and lock only when there is something to clear (a killed
    // writer's lock file is cleared by taking it over).
    const QString lockName = path + QStringLiteral(".lock");
    if (temporariesOf(path).isEmpty() && !QFileInfo::exists(lockName)) return;
    QLockFile lock(lockName);
    // A lock whose writer is gone is taken over at once; one killed before it named its writer
    // (an empty file) only by its age. A living writer names itself within microseconds.
    lock.setStaleLockTime(1000);
    if (!lock.tryLock(2000)) return;
    // While we hold the lock no writer is at work, so every temporary is stale.
    QDir dir = QFileInfo(path).absoluteDir();
    for (const QString &name : temporariesOf(path))
        dir.remove(name);
}

} // namespace

void StateStore::open(const QString &path)
{
    m_settings.reset();
    if (path.isEmpty()) return;
    clearStaleTemporaries(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError) {
        // A broken file would keep every value at its default and refuse new ones: set it aside
        // and start afresh.
        settings.reset();
        putAside(path);
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    m_settings = std::move(settings);
}

void StateStore::putAside(const QString &path)
{
    const QString aside = asideName(path);
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) QFile::remove(path);
}

void StateStore::setAside()
{
    if (!m_settings) return;
    const QString path = m_settings->fileName();
    m_settings.reset(); // writes what is pending, so the file set aside is whole
    putAside(path);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString StateStore::path() const
{
    return m_settings ? m_settings->fileName() : QString();
}

QVariant StateStore::value(const QString &key) const
{
    return m_settings ? m_settings->value(key) : QVariant();
}

int StateStore::number(const QString &key, int fallback, int min, int max) const
{
    bool ok = false;
    const int n = value(key).toString().toInt(&ok);
    return ok && n >= min && n <= max ? n : fallback;
}

bool StateStore::flag(const QString &key, bool fallback) const
{
    const QString v = value(key).toString();
    if (v == QLatin1String("true")) return true;
    if (v == QLatin1String("false")) return false;
    return fallback;
}

void StateStore::setValue(const QString &key, const QVariant &value)
{
    if (m_settings) m_settings->setValue(key, value);
}

void StateStore::remove(const QString &key)
{
    if (m_settings) m_settings->remove(key);
}

void StateStore::sync()
{
    if (m_settings) m_settings->sync();
}

} // namespace site
