#include "platform/Ui.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace site {

namespace {
const char kSpokenName[] = "spokenName";

// A control whose text may come from outside: its wish for space is bounded, so a title of a
// million characters or thousands of lines neither stretches its window beyond what can be
// painted nor makes its layout ask for more. Such text is clipped.
template <typename Control> class Bounded : public Control
{
public:
    using Control::Control;
    QSize sizeHint() const override { return Control::sizeHint().boundedTo(kLargest); }
    QSize minimumSizeHint() const override
    {
        return Control::minimumSizeHint().boundedTo(kLargestMinimum);
    }

private:
    static constexpr QSize kLargest{960, 240};
    static constexpr QSize kLargestMinimum{320, 120};
};
} // namespace

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption,
                        const QString &spokenName)
{
    auto *b = new Bounded<QPushButton>(caption, parent);
    b->setObjectName(name);
    if (!spokenName.isEmpty()) b->setProperty(kSpokenName, spokenName);
    b->setAccessibleName(spokenName.isEmpty() ? caption : spokenName);
    return b;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new Bounded<QLabel>(parent);
    // Labels show values from the catalogue and the network: never read them as markup, which
    // would load any file an <img> names (a FIFO would hold the interface for good).
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setObjectName(name);
    return l;
}

QLineEdit *makeTextBox(QWidget *parent, const QString &name, const QString &text, QLabel *label)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    if (label) {
        label->setBuddy(e);
        e->setAccessibleName(label->text().trimmed());
    }
    return e;
}

QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setAccessibleName(caption);
    return c;
}

void setCaption(QPushButton *button, const QString &caption)
{
    button->setText(caption);
    const QString spoken = button->property(kSpokenName).toString();
    button->setAccessibleName(spoken.isEmpty() ? caption : spoken);
}

void setBackColour(QWidget *widget, const QColor &colour)
{
    widget->setProperty("backColour", colour);
    widget->setStyleSheet(
        colour.isValid() ? QStringLiteral("background-color: %1;").arg(colour.name()) : QString());
}

QColor backColour(const QWidget *widget)
{
    return widget->property("backColour").value<QColor>();
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->move(s->availableGeometry().center() - window->rect().center());
}

int twips(int value)
{
    return value / 15;
}

} // namespace site
