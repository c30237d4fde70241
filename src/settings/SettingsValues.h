#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "platform/Text.h"

namespace site {

// A box's text together with the words of the label beside it.
struct LabelledValue
{
    QString label;
    QString value;
};

// The message that refuses the first value that would not read back from the settings file as
// written, naming its box by its label; values in field order. Empty when every value can go in.
QString unsafeValueMessage(const QList<LabelledValue> &values);

} // namespace site
