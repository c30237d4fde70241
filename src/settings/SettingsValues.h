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

// The message that refuses the first value holding "|" or a line break, naming its box by its
// label; empty when every value can go into the settings file.
QString unsafeValueMessage(const QList<LabelledValue> &values);

} // namespace site
