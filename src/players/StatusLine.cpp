#include "players/StatusLine.h"

namespace site {

StatusLine::StatusLine(const QString &name, const QString &text, QWidget *parent)
    : ValueLabel(parent), m_row(text)
{
    setObjectName(name);
    setText(text);
}

void StatusLine::setRowText(const QString &text)
{
    m_row = text;
    if (m_reason.isEmpty()) setText(text);
}

void StatusLine::setReason(const QString &reason)
{
    m_reason = reason;
    setText(reason.isEmpty() ? m_row : reason);
}

} // namespace site
