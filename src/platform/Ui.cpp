#include "platform/Ui.h"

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

// A label for values: a text of more than kLongText characters is measured and painted by its
// start only, because laying out a million characters takes seconds on every size request and
// paint, and the label could show only its start anyway.
class ValueLabel : public Bounded<QLabel>
{
public:
    using Bounded<QLabel>::Bounded;
    QSize sizeHint() const override
    {
        return isLong() ? measured().boundedTo(kLargestHint) : Bounded<QLabel>::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return isLong() ? measured().boundedTo(kLargestMinimumHint)
                        : Bounded<QLabel>::minimumSizeHint();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!isLong()) return QLabel::paintEvent(event);
        QPainter painter(this);
        style()->drawItemText(
            &painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
            int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
    }

private:
    static constexpr int kLongText = 4096;
    bool isLong() const { return text().size() > kLongText; }
    QString shownText() const { return text().left(kLongText); }
    QSize measured() const
    {
        const QRect r =
            fontMetrics().boundingRect(QRect(0, 0, 4096, 4096), int(alignment()), shownText());
        const QMargins m = contentsMargins();
        return r.size() +
               QSize(m.left() + m.right() + 2 * margin(), m.top() + m.bottom() + 2 * margin());
    }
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
    auto *l = new ValueLabel(parent);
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
