#include "settings/SettingsValues.h"

#include "startup/SettingsFile.h"

namespace site {

QString unsafeValueMessage(const QList<LabelledValue> &values)
{
    for (const LabelledValue &v : values) {
        if (SettingsFile::isUnsafeValue(v.value))
            return QStringLiteral("“%1”里不能有“|”或换行（它们会打乱设置文件），什么也没有保存。")
                .arg(v.label.trimmed());
    }
    return {};
}

} // namespace site
