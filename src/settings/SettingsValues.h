#pragma once

#include "core/SettingsFile.h"

#include <QString>

class QWidget;

namespace site {

// The boxes a window saves into the settings file, each at the field it fills.
using SettingsBoxes = SettingsFields<QWidget *>;

// The boxes' texts (a combo box gives its current text).
SettingsRecord textsOf(const SettingsBoxes &boxes);

// The message that refuses the first box whose text would not read back from the settings file
// as written, naming the box by its label. Empty when every text can go in.
QString refusalOf(const SettingsBoxes &boxes);

} // namespace site
