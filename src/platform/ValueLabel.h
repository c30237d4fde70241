#pragma once

#include <QLabel>

namespace site {

// A label for values that may come from outside. Its text is plain text whatever it holds (an
// <img> never opens a file); its wish for space is bounded, so a title of a million characters
// neither stretches its window nor makes its layout ask for more; and a text of more than
// kLongText characters is measured and painted by its start only, because laying out a million
// characters takes seconds on every size request and paint.
class ValueLabel : public QLabel
{
public:
    explicit ValueLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    static constexpr int kLongText = 4096;

    void paintEvent(QPaintEvent *event) override;
    // The part of the text that is measured and painted.
    QString measuredText() const { return text().left(kLongText); }
    // Where the text is painted.
    QRect textRect() const;

private:
    bool isLong() const { return text().size() > kLongText; }
    QSize measured() const;
};

} // namespace site
