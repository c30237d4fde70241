#include "settings/SettingsValues.h"

#include "startup/SettingsFile.h"

namespace site {

QString trimSpaces(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

QString unsafeValueMessage(const QList<LabelledValue> &values)
{
    for (const LabelledValue &v : values) {
        if (SettingsFile::isUnsafeValue(v.value))
            return QStringLiteral("“%1”里不能有“|”或换行（它们会打乱设置文件），什么也没有保存。")
                .arg(v.label.trimmed());
    }
    return {};
}

QString boxText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace site
