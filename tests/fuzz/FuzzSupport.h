#pragma once

// Shared by the fuzz harnesses: a work folder for files and a way to stop on a finding.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// FUZZ_WORKDIR (set by scripts/fuzz.sh), else the system's temporary folder.
inline QString workFile(const char *name)
{
    QString dir = qEnvironmentVariable("FUZZ_WORKDIR");
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QString::fromLatin1(name);
}

// A broken promise is a finding: libFuzzer saves the input when the process aborts.
[[noreturn]] inline void finding(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "finding: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// Raw bytes as UTF-16 values (lone surrogates included), cut at U+001F into at most `count`.
inline QStringList utf16Values(const QByteArray &bytes, int count)
{
    const QString all =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    QStringList values = all.split(QChar(0x1F));
    while (values.size() < count)
        values << QString();
    return values.mid(0, count);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fuzz
