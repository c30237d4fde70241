#include "platform/Ui.h"

#include "platform/ValueLabel.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace site {

namespace {
const char kSpokenName[] = "spokenName";

// The most space a control showing outside text asks for.
constexpr QSize kLargestHint{960, 240};
constexpr QSize kLargestMinimumHint{320, 120};

// A control whose text may come from outside: its wish for space is bounded, so a title of a
// million characters or thousands of lines neither stretches its window beyond what can be
// painted nor makes its layout ask for more. Such text is clipped.
template <typename Control> class Bounded : public Control
{
public:
    using Control::Control;
    QSize sizeHint() const override { return Control::sizeHint().boundedTo(kLargestHint); }
    QSize minimumSizeHint() const override
    {
        return Control::minimumSizeHint().boundedTo(kLargestMinimumHint);
    }
};

} // namespace

ValueLabel::ValueLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QSize ValueLabel::sizeHint() const
{
    return (isLong() ? measured() : QLabel::sizeHint()).boundedTo(kLargestHint);
}

QSize ValueLabel::minimumSizeHint() const
{
    return (isLong() ? measured() : QLabel::minimumSizeHint()).boundedTo(kLargestMinimumHint);
}

QRect ValueLabel::textRect() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void ValueLabel::paintEvent(QPaintEvent *event)
{
    if (!isLong()) return QLabel::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, textRect(), int(alignment()), palette(), isEnabled(),
                          measuredText(), foregroundRole());
}

QSize ValueLabel::measured() const
{
    const QRect r =
        fontMetrics().boundingRect(QRect(0, 0, 4096, 4096), int(alignment()), measuredText());
    const QMargins m = contentsMargins();
    return r.size() +
           QSize(m.left() + m.right() + 2 * margin(), m.top() + m.bottom() + 2 * margin());
}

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
    // Labels show values from the catalogue and the network: never read as markup, which would
    // load any file an <img> names (a FIFO would hold the interface for good).
    auto *l = new ValueLabel(parent);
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
