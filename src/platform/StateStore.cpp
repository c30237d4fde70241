#include "platform/StateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace site {

StateStore::StateStore() = default;

StateStore::~StateStore() = default;

QString StateStore::fileNameIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("siteclient-state.ini"));
}

void StateStore::open(const QString &path)
{
    m_settings.reset();
    if (path.isEmpty()) return;
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError) {
        // A broken file would keep every value at its default and refuse new ones: set it aside
        // and start afresh.
        settings.reset();
        const QString aside = path + QStringLiteral(".broken");
        QFile::remove(aside);
        if (!QFile::rename(path, aside)) QFile::remove(path);
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    m_settings = std::move(settings);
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
