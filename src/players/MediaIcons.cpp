/*
 * Draws the player's control glyphs as vector shapes through a custom icon engine. A QIcon either
 * has the engine paint into a rectangle or asks it for a pixmap, and both ways end in paint, which
 * scales its shapes from fractions of one centred square. The colour is read from the application
 * palette at each paint, so the kind is the engine's whole state.
 */
#include "players/MediaIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace site {

namespace {

class DrawnIcon : public QIconEngine
{
public:
    explicit DrawnIcon(MediaIcon kind) : m_kind(kind) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QColor colour = mode == QIcon::Disabled
                                  ? palette.color(QPalette::Disabled, QPalette::ButtonText)
                                  : palette.color(QPalette::Active, QPalette::ButtonText);
        // A square of the smaller side, centred, with a margin of an eighth.
        const qreal side = qMin(rect.width(), rect.height());
        // In a 24 by 16 rectangle the side is 16, so the box starts 4 + 2 = 6 from the left and 2
        // from the top and measures 12 by 12.
        const QRectF box(rect.x() + (rect.width() - side) / 2 + side / 8,
                         rect.y() + (rect.height() - side) / 2 + side / 8, side * 3 / 4,
                         side * 3 / 4);
        // The painter can belong to the caller: the pen, brush and hint set below are undone by
        // the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        const qreal x = box.x(), y = box.y(), w = box.width(), h = box.height();
        switch (m_kind) {
        case MediaIcon::Play: {
            QPainterPath p;
            p.moveTo(x + w * 0.15, y);
            p.lineTo(x + w * 0.95, y + h / 2);
            p.lineTo(x + w * 0.15, y + h);
            p.closeSubpath();
            painter->drawPath(p);
            break;
        }
        case MediaIcon::Pause:
            painter->drawRect(QRectF(x + w * 0.12, y, w * 0.28, h));
            painter->drawRect(QRectF(x + w * 0.60, y, w * 0.28, h));
            break;
        case MediaIcon::Stop:
            painter->drawRect(QRectF(x + w * 0.08, y + h * 0.08, w * 0.84, h * 0.84));
            break;
        case MediaIcon::Volume: {
            QPainterPath p;
            p.moveTo(x, y + h * 0.35);
            p.lineTo(x + w * 0.22, y + h * 0.35);
            p.lineTo(x + w * 0.5, y + h * 0.08);
            p.lineTo(x + w * 0.5, y + h * 0.92);
            p.lineTo(x + w * 0.22, y + h * 0.65);
            p.lineTo(x, y + h * 0.65);
            p.closeSubpath();
            painter->drawPath(p);
            // The waves are stroked while the speaker was filled. The pen never gets thinner than
            // 1: a box 12 wide gives exactly 1, smaller ones are held there.
            QPen wave(colour, qMax<qreal>(1, w / 12));
            painter->setPen(wave);
            painter->setBrush(Qt::NoBrush);
            // Angles count in sixteenths of a degree, anticlockwise from three o'clock: from -50
            // degrees over a span of 100 to +50, so the arc bulges to the right.
            painter->drawArc(QRectF(x + w * 0.35, y + h * 0.3, w * 0.35, h * 0.4), -50 * 16,
                             100 * 16);
            painter->drawArc(QRectF(x + w * 0.3, y + h * 0.1, w * 0.65, h * 0.8), -50 * 16,
                             100 * 16);
            break;
        }
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The base class paints on an uninitialised pixmap.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon clones the engine when a shared icon is detached; the copy needs the kind alone.
    QIconEngine *clone() const override { return new DrawnIcon(m_kind); }

private:
    MediaIcon m_kind;
};

} // namespace

QIcon mediaIcon(MediaIcon kind)
{
    // The icon takes ownership of the engine and deletes it.
    return QIcon(new DrawnIcon(kind));
}

} // namespace site
