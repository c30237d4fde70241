#include "settings/SettingsValues.h"

#include "core/SettingsFile.h"

namespace site {

QString unsafeValueMessage(const QList<LabelledValue> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const LabelledValue &v = values.at(i);
        if (SettingsFile::isUnsafeValue(v.value, i))
            return QStringLiteral("“%1”里有“|”、换行或不能原样写入设置文件的字符，什么也没有保存。")
                .arg(v.label.trimmed());
    }
    return {};
}

} // namespace site
