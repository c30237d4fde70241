#include "core/SettingsFile.h"

#include "platform/AtomicFile.h"
#include "platform/Failure.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace site {

namespace {

constexpr QChar kByteOrderMark(0xFEFF);

} // namespace

bool SettingsFile::exists() const
{
    const QFileInfo info(m_path);
    return info.exists() && info.isFile() && !info.isHidden();
}

QStringList SettingsFile::fieldsOf(const QByteArray &bytes)
{
    // The decoder drops a byte-order mark that an editor put at the start.
    QStringDecoder decode(QStringConverter::System);
    const QString text = decode(bytes);
    // Lines are joined with nothing in between; an exactly empty line is skipped.
    const QString joined = nonEmptyLines(text).join(QString());
    if (!joined.contains(QLatin1Char('|'))) return {};
    return joined.split(QLatin1Char('|'));
}

QStringList SettingsFile::readFields() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("无法读取设置文件 %1：%2").arg(m_path, file.errorString()));
    return fieldsOf(file.readAll());
}

SettingsReading SettingsFile::read() const
{
    return named(readFields());
}

QStringList SettingsFile::inPlaces(const SettingsRecord &record)
{
    QStringList values;
    for (int i = 0; i < SettingsRecord::kCount; ++i)
        values << record.at(i);
    return values;
}

SettingsReading SettingsFile::named(const QStringList &fields)
{
    SettingsReading reading;
    // Field 6 and any beyond it are read by nobody.
    for (int i = 0; i < SettingsReading::kCount && i < fields.size(); ++i)
        reading.at(i) = fields.at(i);
    return reading;
}

bool SettingsFile::isUnsafeValue(const QString &value, int index)
{
    if (value.contains(QLatin1Char('|')) || value.contains(QLatin1Char('\n')) ||
        value.contains(QLatin1Char('\r')))
        return true;
    const QString trimmed = trimSpaces(value);
    // Field 0 opens the file, where a reader takes a byte-order mark for the encoding's.
    if (index == 0 && trimmed.startsWith(kByteOrderMark)) return true;
    // A lone surrogate, or a character the code page lacks, would be written as another one.
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(trimmed);
    if (encode.hasError()) return true;
    QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::Stateless |
                                                        QStringConverter::Flag::ConvertInitialBom);
    const QString back = decode(bytes);
    return decode.hasError() || back != trimmed;
}

int SettingsFile::unsafeValueIndex(const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (isUnsafeValue(values.at(i), i)) return i;
    }
    return -1;
}

QByteArray SettingsFile::lineFor(const QStringList &values)
{
    QStringList fields;
    for (const QString &v : values)
        fields << trimSpaces(v);
    fields << fields.first();
    QStringEncoder encode(QStringConverter::System);
    return encode(fields.join(QLatin1Char('|')) + QStringLiteral("\r\n"));
}

void SettingsFile::writeLine(const QStringList &values) const
{
    if (values.size() != 6) throw Failure(QStringLiteral("设置文件需要 6 个值。"));
    const int bad = unsafeValueIndex(values);
    if (bad >= 0)
        throw Failure(
            QStringLiteral("第 %1 项含有“|”、换行或不能原样写入的字符，未写入。").arg(bad));
    // The file holds no secret: a save keeps whatever mode and owner it was given.
    replaceFile(m_path, lineFor(values), FileMode::KeepExisting);
}

} // namespace site
