/*
 * Reads and writes a settings file whose values are known only by their position between "|"
 * characters. Reading glues the lines together before splitting, and writing checks all values
 * before it touches the disk, because one stray separator would shift every later field.
 */
#include "startup/SettingsFile.h"

#include "platform/Failure.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace site {

bool SettingsFile::exists() const
{
    const QFileInfo info(m_path);
    return info.exists() && info.isFile() && !info.isHidden();
}

QStringList SettingsFile::readFields() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("无法读取设置文件 %1：%2").arg(m_path, file.errorString()));
    QStringDecoder decode(QStringConverter::System);
    const QString text = decode(file.readAll());
    file.close();

    // Lines are joined with nothing in between; an exactly empty line is skipped.
    const QString joined = nonEmptyLines(text).join(QString());
    if (!joined.contains(QLatin1Char('|'))) return {};
    return joined.split(QLatin1Char('|'));
}

bool SettingsFile::isUnsafeValue(const QString &value)
{
    return value.contains(QLatin1Char('|')) || value.contains(QLatin1Char('\n')) ||
           value.contains(QLatin1Char('\r'));
}

int SettingsFile::unsafeValueIndex(const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (isUnsafeValue(values.at(i))) return i;
    }
    return -1;
}

void SettingsFile::writeLine(const QStringList &values) const
{
    if (values.size() != 6) throw Failure(QStringLiteral("设置文件需要 6 个值。"));
    // The index is zero-based, so it equals the field number shown in the message.
    const int bad = unsafeValueIndex(values);
    if (bad >= 0)
        throw Failure(QStringLiteral("第 %1 项含有“|”或换行，会打乱设置文件，未写入。").arg(bad));

    QStringList fields;
    for (const QString &v : values)
        fields << trimSpaces(v);
    // Repeats the trimmed first value: a to f are written as "a|b|c|d|e|f|a".
    fields << fields.first();
    const QString line = fields.join(QLatin1Char('|')) + QStringLiteral("\r\n");

    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(line);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // QSaveFile writes to a temporary file and replaces the old one in commit(); leaving before
    // that keeps the old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(QStringLiteral("无法写入设置文件 %1：%2").arg(m_path, file.errorString()));
}

} // namespace site
