/*
 * Draws a path bar cell one segment at a time from bundle pictures. segmentFrames lays out
 * overlapping frames from each segment's width. drawSegment then paints each frame with a left
 * piece, a stretched middle and a right piece, and then its label or the home picture. A segment's
 * place picks its pieces: caps at the two ends, arrows between. A selected or highlighted segment
 * uses the pictures whose names end in "1". Each picture set is loaded once and shared by every
 * cell.
 */
#include "kitbrowser/SGPathCell.h"

#include "kitbrowser/SGCorbeilController.h"
#include "platform/drawing/Bundle.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// Loads a named picture from the controller's bundle at the application's device pixel ratio, or
// at 1 when no application object exists yet.
QPixmap piece(const QString& name)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return platform::Bundle(SGCorbeilController::bundleName()).pixmapNamed(name, ratio);
}

} // namespace

SGPathCell::PieceNames SGPathCell::pieceNamesForSegment(int segment, int segmentCount, bool hilited)
{
    // Names the pieces the same way drawSegment picks them. For example, segment 0 of 3,
    // highlighted, gives PathCapLeft1, PathArrowRight1 and PathMiddle1, and a lone segment gets
    // both caps.
    const QString suffix = hilited ? QStringLiteral("1") : QString();
    PieceNames names;
    names.left =
        (segment == 0 ? QStringLiteral("PathCapLeft") : QStringLiteral("PathArrowLeft")) + suffix;
    names.right = (segment == segmentCount - 1 ? QStringLiteral("PathCapRight")
                                               : QStringLiteral("PathArrowRight"))
                  + suffix;
    names.middle = QStringLiteral("PathMiddle") + suffix;
    return names;
}

SGPathCell::Pieces SGPathCell::getCellImage(bool hilited)
{
    // Each set is loaded on the first call only, at the pixel ratio of that moment, and is
    // returned as is after that.
    static const Pieces normal = {
        piece(QStringLiteral("PathCapLeft")), piece(QStringLiteral("PathCapRight")),
        piece(QStringLiteral("PathArrowLeft")), piece(QStringLiteral("PathArrowRight")),
        piece(QStringLiteral("PathMiddle"))};
    static const Pieces highlighted = {
        piece(QStringLiteral("PathCapLeft1")), piece(QStringLiteral("PathCapRight1")),
        piece(QStringLiteral("PathArrowLeft1")), piece(QStringLiteral("PathArrowRight1")),
        piece(QStringLiteral("PathMiddle1"))};
    return hilited ? highlighted : normal;
}

QPixmap SGPathCell::homeImage()
{
    static const QPixmap home = piece(QStringLiteral("PathHome"));
    return home;
}

QList<QRectF> SGPathCell::segmentFrames(const QList<qreal>& widths, const QRectF& frame)
{
    QList<QRectF> frames;
    // A single segment takes the whole frame unchanged, and an empty list gives no frames.
    if (widths.size() == 1) {
        frames.append(frame);
        return frames;
    }
    // Each inner edge grows by 4, so neighbours overlap by 8. Widths 50, 60, 70 at x 0 give frames
    // at 0 width 54, at 46 width 68 and at 106 width 74.
    qreal before = 0;
    for (int i = 0; i < widths.size(); ++i) {
        const bool end = i == 0 || i == widths.size() - 1;
        const qreal x = i == 0 ? 0 : before - 4;
        frames.append(QRectF(frame.x() + x, frame.y(), widths[i] + (end ? 4 : 8), frame.height()));
        before += widths[i];
    }
    return frames;
}

void SGPathCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* view)
{
    QList<qreal> widths;
    for (int i = 0; i < segmentCount(); ++i)
        widths.append(effectiveWidth(i, view));
    const QList<QRectF> frames = segmentFrames(widths, frame);
    for (int i = 0; i < frames.size(); ++i)
        drawSegment(painter, i, frames[i], view);
}

void SGPathCell::drawSegment(QPainter& painter, int segment, const QRectF& frame, QWidget* view)
{
    // A segment is drawn lit when it is either the selected or the highlighted one.
    const bool hilited = segment == selectedSegment() || segment == highlightedSegment();
    const Pieces pieces = getCellImage(hilited);
    const QPixmap& left = segment == 0 ? pieces.capLeft : pieces.arrowLeft;
    const QPixmap& right = segment == segmentCount() - 1 ? pieces.capRight : pieces.arrowRight;
    const QSizeF leftSize = left.deviceIndependentSize();
    const QSizeF rightSize = right.deviceIndependentSize();
    const QSizeF middleSize = pieces.middle.deviceIndependentSize();
    const qreal x = frame.x();
    const qreal y = frame.y();
    // The end pieces stand on the frame's last row: their lower-left corner there.
    const qreal baseline = y + frame.height() - 1;
    painter.save();
    painter.drawPixmap(QRectF(QPointF(x, baseline - leftSize.height()), leftSize), left,
                       QRectF(left.rect()));
    // The middle piece fills what the two ends leave, drawn from the frame's top at its own
    // height; a frame no wider than both ends together gets no middle.
    const qreal stretch = frame.width() - leftSize.width() - rightSize.width();
    if (stretch > 0)
        painter.drawPixmap(QRectF(x + leftSize.width(), y, stretch, middleSize.height()),
                           pieces.middle, QRectF(pieces.middle.rect()));
    painter.drawPixmap(
        QRectF(QPointF(x + frame.width() - rightSize.width(), baseline - rightSize.height()),
               rightSize),
        right, QRectF(right.rect()));

    const QString label = labelForSegment(segment);
    // A segment labelled "W" shows the home picture instead of text, placed 9 points in with its
    // bottom 15 points below the frame's top.
    if (label == QLatin1String("W")) {
        const QPixmap home = homeImage();
        const QSizeF size = home.deviceIndependentSize();
        painter.drawPixmap(QRectF(QPointF(x + 9, y + 15 - size.height()), size), home,
                           QRectF(home.rect()));
    } else {
        const QFont font = view ? view->font() : QFont();
        painter.setFont(font);
        painter.setPen(hilited ? QColor(Qt::white) : QColor(40, 40, 40));
        // Text starts 10 points in, plus 3 after the first segment, whose left end is an arrow
        // overlapping the previous segment by 4.
        const qreal textX = x + 10 + (segment > 0 ? 3 : 0);
        const QFontMetricsF metrics(font);
        // A segment made narrower than its label (the bar shrinks to the panel) shows the
        // label cut short with an ellipsis, inside its own arrow: not running on under the
        // next segment's label.
        const qreal room = frame.right() - rightSize.width() - textX;
        // For example, with 40 points of room, a label 55 wide is drawn elided to 40; a negative
        // room is passed as 0.
        const QString shown = metrics.horizontalAdvance(label) <= room
                                  ? label
                                  : metrics.elidedText(label, Qt::ElideRight, std::max(room, 0.0));
        painter.drawText(QPointF(textX, y + 2 + metrics.ascent()), shown);
    }
    // Restoring undoes the font and pen set here, so the caller's painter is left as it came.
    painter.restore();
}
