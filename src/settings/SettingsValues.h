#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace site {

// Leading and trailing spaces removed, as the settings file keeps its fields.
QString trimSpaces(const QString &text);

// A box's text together with the words of the label beside it.
struct LabelledValue
{
    QString label;
    QString value;
};

// The message that refuses the first value holding "|" or a line break, naming its box by its
// label; empty when every value can go into the settings file.
QString unsafeValueMessage(const QList<LabelledValue> &values);

// A database value as a box shows it: a null value shows nothing.
QString boxText(const QVariant &value);

} // namespace site
