#pragma once

#include "platform/ValueLabel.h"

namespace site {

// A status line of a player window. The form writes the row's text; the player core's reason
// (why titles cannot be played) is shown over it until the reason goes.
class StatusLine : public ValueLabel
{
public:
    StatusLine(const QString &name, const QString &text, QWidget *parent);

    // What the form shows for the row; kept under a reason.
    void setRowText(const QString &text);
    QString rowText() const { return m_row; }
    // Shown over the row's text; empty gives the row's text back.
    void setReason(const QString &reason);

private:
    QString m_row;
    QString m_reason;
};

} // namespace site
