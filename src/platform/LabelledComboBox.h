#pragma once

#include <QComboBox>

namespace site {

// A combo box that assistive technology knows by its label. Qt's own accessible combo box on
// Linux reports its current text as its name, so a screen reader would announce "Combo1"
// instead of what the box is for; this one reports its accessible name and keeps the text as
// its value.
class LabelledComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LabelledComboBox(QWidget *parent = nullptr);
};

} // namespace site
