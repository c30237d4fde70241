/*
 * Draws a label on a single line, cutting the end with an ellipsis when it does not fit and
 * offering the longer text as a tool tip. A reason, while not empty, hides the row text, which is
 * still kept up to date and returns when the reason is cleared. New text and a resize both refresh
 * the tip, since either can change what fits.
 */
#include "players/StatusLine.h"

#include <QPainter>
#include <QStyle>

namespace site {

StatusLine::StatusLine(const QString &name, const QString &text, QWidget *parent)
    : ValueLabel(parent), m_row(text)
{
    setObjectName(name);
    showLine(text);
}

void StatusLine::setRowText(const QString &text)
{
    m_row = text;
    if (m_reason.isEmpty()) showLine(text);
}

void StatusLine::setReason(const QString &reason)
{
    m_reason = reason;
    showLine(reason.isEmpty() ? m_row : reason);
}

void StatusLine::showLine(const QString &text)
{
    setText(text);
    updateTip();
}

QString StatusLine::oneLine() const
{
    QString line = measuredText();
    for (QChar &c : line) {
        // One space for each break keeps the length unchanged, which the size comparison in
        // shownText() relies on.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    }
    return line;
}

QString StatusLine::shownText() const
{
    const QString line = oneLine();
    const int width = textRect().width();
    QString shown = fontMetrics().elidedText(line, Qt::ElideRight, width);
    // Cut before it was measured: the end is missing even when the start fits.
    if (shown == line && line.size() < text().size())
        shown = fontMetrics().elidedText(line + QChar(0x2026), Qt::ElideRight, width);
    return shown;
}

int StatusLine::lineHeight() const
{
    const QMargins m = contentsMargins();
    return fontMetrics().height() + m.top() + m.bottom() + 2 * margin();
}

QSize StatusLine::sizeHint() const
{
    return QSize(ValueLabel::sizeHint().width(), lineHeight());
}

QSize StatusLine::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // Two ellipses wide whatever the text, so a long line does not raise the minimum width.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("……")) + m.left() + m.right() +
                     2 * margin(),
                 lineHeight());
}

void StatusLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    ValueLabel::resizeEvent(event);
    updateTip();
}

void StatusLine::updateTip()
{
    const QString shown = shownText();
    // Compared with the one-line form, so line breaks alone do not bring up a tip.
    setToolTip(shown == oneLine() ? QString() : measuredText());
}

} // namespace site
