#pragma once

#include "platform/ValueLabel.h"

namespace site {

// A status line of a player window. The form writes the row's text; the player core's reason
// (why titles cannot be played) is shown over it until the reason goes. A text wider than the
// line shows its beginning and ends in "…", whatever the alignment, so that a message keeps what
// it is about; the whole text is then the line's tool tip. The line never asks its window for
// more width than a few characters.
class StatusLine : public ValueLabel
{
public:
    StatusLine(const QString &name, const QString &text, QWidget *parent);

    // What the form shows for the row; kept under a reason.
    void setRowText(const QString &text);
    QString rowText() const { return m_row; }
    // Shown over the row's text; empty gives the row's text back.
    void setReason(const QString &reason);

    // The text as painted on one line: all of it when it fits, otherwise its beginning and "…".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLine(const QString &text);
    void updateTip();
    QString oneLine() const;
    int lineHeight() const;

    QString m_row;
    QString m_reason;
};

} // namespace site
