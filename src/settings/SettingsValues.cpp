/*
 * Turns a window's boxes into a settings record and words the refusal of a text the file cannot
 * hold.
 */
#include "settings/SettingsValues.h"

#include <QComboBox>
#include <QLineEdit>

namespace site {

SettingsRecord textsOf(const SettingsBoxes &boxes)
{
    SettingsRecord record;
    for (int i = 0; i < SettingsBoxes::kCount; ++i) {
        // A null box, or one that is neither kind, fails both casts and leaves its field as the
        // new record has it.
        const QWidget *box = boxes.at(i);
        if (const auto *combo = qobject_cast<const QComboBox *>(box))
            record.at(i) = combo->currentText();
        else if (const auto *line = qobject_cast<const QLineEdit *>(box))
            record.at(i) = line->text();
    }
    return record;
}

QString refusalOf(const SettingsBoxes &boxes)
{
    const int refused = SettingsFile::unsafeValueIndex(SettingsFile::inPlaces(textsOf(boxes)));
    if (refused < 0) return {};
    return QStringLiteral("“%1”里有“|”、换行或不能原样写入设置文件的字符，什么也没有保存。")
        .arg(boxes.at(refused)->accessibleName().trimmed());
}

} // namespace site
