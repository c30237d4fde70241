#pragma once

#include <QColor>
#include <QString>

class QWidget;
class QPushButton;
class QLabel;
class QLineEdit;
class QCheckBox;

namespace site {

// Controls carry their names as objectName; buttons are named for assistive technology by
// their caption, boxes by the text of their label.
// A button whose caption is a symbol ("<<", "▶") passes spokenName, which screen readers say
// instead and which setCaption keeps.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption,
                        const QString &spokenName = {});
// A label that shows its text as plain text, whatever it holds.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text);
// A text box with the label beside it as its buddy and accessible name.
QLineEdit *makeTextBox(QWidget *parent, const QString &name, const QString &text, QLabel *label);
QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption);

// Sets a button's caption and keeps its accessible name in step.
void setCaption(QPushButton *button, const QString &caption);
// The back colour of a graphical button; an invalid colour gives the system's button face.
void setBackColour(QWidget *widget, const QColor &colour);
QColor backColour(const QWidget *widget);

// Moves a top-level window to the centre of its screen.
void centreOnScreen(QWidget *window);

// Converts twips (1/1440 inch) to pixels at 96 dots per inch.
int twips(int value);

inline const QColor kLightRed = QColor(0xFF, 0xC0, 0xC0);
inline const QColor kGreen = QColor(0x00, 0xFF, 0x00);

} // namespace site
