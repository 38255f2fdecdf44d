// The page decorations: a face's background colour, background picture and placeholder
// caption, the shaded label faces under the graphics and the overlay of outlines,
// guides, shading and postal regions over them. They keep no state: every call reads the
// document's face settings, its layout and the window's zoom and mode afresh.

#include "window/LBWindowController.h"

#include "canvas/LBGraphicView.h"
#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBGraphic.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"

#include <QDataStream>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

using platform::BezierPath;

// The platform's grey: half white.
const QColor Grey = QColor::fromRgbF(0.5, 0.5, 0.5);
// Grey at alpha 0.5 with white at alpha 0.5 over it, composited in advance: alpha
// 0.5 + 0.5 × 0.5 = 0.75, and 0.5 × 1 + 0.25 × 0.5 = 0.625 of white in that alpha.
const QColor Shading = QColor::fromRgbF(0.625f / 0.75f, 0.625f / 0.75f, 0.625f / 0.75f, 0.75f);

// How an outline or guide is stroked: colour, line width (0 the thinnest line the device
// draws) and dash lengths (none: solid).
struct StrokeStyle
{
    QColor color;
    double width = 0;
    QList<qreal> dash;
};

// Dotted black outline for printed sheets when the "Draw Label Outlines" default is on: 0.2 wide,
// 1 on and 5 off. Each static local is built once, on first use.
const StrokeStyle& printedOutlineStyle()
{
    static const StrokeStyle style{Qt::black, 0.2, {1, 5}};
    return style;
}
// Grey dashes of width 0 for fold guides, so they stay one device line thick at every zoom.
const StrokeStyle& guideStyle()
{
    static const StrokeStyle style{Grey, 0, {3, 3}};
    return style;
}
// Pale blue dashes marking a disc's safe area on screen only.
const StrokeStyle& safeCircleStyle()
{
    static const StrokeStyle style{QColor::fromRgbF(0.75, 0.75, 1.0, 1.0), 0, {3, 3}};
    return style;
}
// Solid grey edge drawn round the shaded region on screen.
const StrokeStyle& shadedEdgeStyle()
{
    static const StrokeStyle style{Grey, 0.2, {}};
    return style;
}

// The path comes by value, so the width and dash set here change only this copy. An empty path
// draws nothing, so builders that yield no lines, such as an unknown fold-guide description, need
// no test of their own.
void stroke(QPainter& painter, BezierPath path, const StrokeStyle& style)
{
    if (path.isEmpty())
        return;
    path.setLineWidth(style.width);
    path.setLineDash(style.dash);
    painter.strokePath(path.toPainterPath(), path.strokePen(style.color));
}

void fill(QPainter& painter, const BezierPath& path, const QColor& color)
{
    painter.fillPath(path.toPainterPath(), color);
}

// Changes and returns a copy; the colour passed in keeps its alpha.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Reversed winding lets a face appended to an enclosing path cut it out, which the shading in
// drawLabelsOverlay relies on.
BezierPath reversedOval(const QRectF& rect)
{
    return BezierPath::withOvalInRect(rect).bezierPathByReversingPath();
}

BezierPath reversedRect(const QRectF& rect)
{
    return BezierPath::withRect(rect).bezierPathByReversingPath();
}

// Saves the graphics state, clips to the rectangle and smooths edges; restores on leaving.
class ClippedDrawing
{
public:
    // IntersectClip narrows whatever clip the caller set rather than replacing it. The destructor
    // restores the saved state on every way out of a scope, including drawUnderlay's early return
    // for print.
    ClippedDrawing(platform::GraphicsContext& context, const QRectF& clip) : _context(context)
    {
        _context.saveGraphicsState();
        _context.painter()->setClipRect(clip, Qt::IntersectClip);
        _context.painter()->setRenderHint(QPainter::Antialiasing);
    }
    ~ClippedDrawing() { _context.restoreGraphicsState(); }
    ClippedDrawing(const ClippedDrawing&) = delete;
    ClippedDrawing& operator=(const ClippedDrawing&) = delete;

    QPainter& painter() { return *_context.painter(); }

private:
    platform::GraphicsContext& _context;
};

// Null both when nothing is being drawn and when the current context has no painter, so each
// drawing method bails out with one test.
platform::GraphicsContext* drawingContext()
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    return context && context->painter() ? context : nullptr;
}

// The quarter-turn form of a line across the entry rectangle: a horizontal line at
// distance `at` from the top becomes a vertical one at that distance from the left.
void addGuide(BezierPath& path, const QRectF& r, bool rotated, double at)
{
    // For a 300 × 200 frame at (10, 20) with at = 50: unrotated the line runs from (10, 70) to
    // (310, 70); rotated, from (60, 20) to (60, 220).
    if (rotated) {
        path.moveTo(QPointF(r.x() + at, r.y()));
        path.lineTo(QPointF(r.x() + at, r.y() + r.height()));
    } else {
        path.moveTo(QPointF(r.x(), r.y() + at));
        path.lineTo(QPointF(r.x() + r.width(), r.y() + at));
    }
}

// The fold guides that rectangular entries of known kinds show on screen; z moves the
// tray insert's guides onto whole pixels at 100 %.
BezierPath builtInFoldGuides(const QString& description, const QRectF& r, bool rotated, double z)
{
    BezierPath path;
    if (description == QLatin1String("CDTrayInsert")) {
        // Across the other way: the spine folds run along the insert's height.
        if (rotated) {
            path.moveTo(QPointF(r.x(), r.y() + 18 + z));
            path.lineTo(QPointF(r.x() + r.width(), r.y() + 18 + z));
            path.moveTo(QPointF(r.x(), r.y() + r.height() - 18 + z));
            path.lineTo(QPointF(r.x() + r.width(), r.y() + r.height() - 18 + z));
        } else {
            path.moveTo(QPointF(r.x() + 18 + z, r.y()));
            path.lineTo(QPointF(r.x() + 18 + z, r.y() + r.height()));
            path.moveTo(QPointF(r.x() + r.width() - 18 + z, r.y()));
            path.lineTo(QPointF(r.x() + r.width() - 18 + z, r.y() + r.height()));
        }
        return path;
    }
    // The middle of the frame along the direction the guides are measured in: its height
    // unrotated, its width rotated.
    const double half = rotated ? r.width() / 2 : r.height() / 2;
    if (description == QLatin1String("CDBooklet") || description == QLatin1String("DVDBooklet")
        || description == QLatin1String("SuperJewelBoxDVDBooklet")) {
        addGuide(path, r, rotated, half);
        return path;
    }
    // Kinds with two guides placed the table's distance either side of the middle.
    static const QHash<QString, double> spines = {
        {QStringLiteral("DVDCover"), 21.2184},     {QStringLiteral("DVDSlimCover"), 8.4564},
        {QStringLiteral("VHSWrap"), 39.6},         {QStringLiteral("PappaPartialMedium"), 9.9576},
        {QStringLiteral("PappaFullLong"), 9.9576},
    };
    // With a 540-high unrotated frame and 21.2184, half is 270 and the guides lie at 248.7816 and
    // 291.2184 from the top.
    if (const auto spine = spines.constFind(description); spine != spines.constEnd()) {
        addGuide(path, r, rotated, half - *spine);
        addGuide(path, r, rotated, half + *spine);
        return path;
    }
    if (description == QLatin1String("PappaPartialLong")) {
        // Three guides at fixed distances from the top, or the left when rotated: 396.6624,
        // 416.5776 and 812.016. Any description not matched above falls through to an empty path.
        for (double at : {396.6624, 396.6624 + 19.9152, 812.016})
            addGuide(path, r, rotated, at);
    }
    return path;
}

// The entry's own fold lines, relative to its rectangle (turned with the sheet).
BezierPath foldLines(const QVariantList& lines, const QRectF& r, bool rotated)
{
    BezierPath path;
    for (const QVariant& value : lines) {
        const QVariantMap line = value.toMap();
        // Each map gives one segment in the entry's own coordinates.
        const double x1 = DimensionInfo::real(line, QStringLiteral("x1"));
        const double y1 = DimensionInfo::real(line, QStringLiteral("y1"));
        const double x2 = DimensionInfo::real(line, QStringLiteral("x2"));
        const double y2 = DimensionInfo::real(line, QStringLiteral("y2"));
        // A quarter turn: (x, y) maps to (y, height − x), so in a 100-high frame the point (10,
        // 20) lands at (r.x + 20, r.y + 90).
        if (rotated) {
            path.moveTo(QPointF(r.x() + y1, r.y() + r.height() - x1));
            path.lineTo(QPointF(r.x() + y2, r.y() + r.height() - x2));
        } else {
            path.moveTo(QPointF(r.x() + x1, r.y() + y1));
            path.lineTo(QPointF(r.x() + x2, r.y() + y2));
        }
    }
    return path;
}

} // namespace

// ==== Background colour ===================================================================

QColor LBWindowController::faceColor(qint64 page, bool usePrintSettings) const
{
    // The printing flags pick the face's printed settings, the drawing flags its on-screen ones.
    // The background colour wins when its flag is set; otherwise the placeholder colour is used,
    // but only on a page that has a placeholder and whose placeholder flag is set.
    const LBDocument* doc = document();
    QColor color;
    if (usePrintSettings ? doc->printBackgroundColor(page) : doc->drawBackgroundColor(page)) {
        color = doc->backgroundColor(page);
    } else if (doc->hasBackgroundPlaceholder(page)
               && (usePrintSettings ? doc->printBackgroundPlaceholder(page)
                                    : doc->drawBackgroundPlaceholder(page))) {
        color = doc->placeholderColor(page);
    }
    // Neither source chosen, or a chosen colour that is invalid, gives white, so callers always
    // fill with a real colour.
    return color.isValid() ? color : QColor(Qt::white);
}

void LBWindowController::drawBackgroundColorForPage(qint64 page, const QRectF& inRect,
                                                    bool usePrintSettings)
{
    platform::GraphicsContext* context = drawingContext();
    if (!context || !document())
        return;
    context->saveGraphicsState();
    QPainter& painter = *context->painter();
    // Source mode replaces the pixels under inRect instead of blending with them, so a translucent
    // face colour is not laid over the page drawn earlier; the save and restore around it keep
    // that mode from leaking to later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(inRect, faceColor(page, usePrintSettings));
    context->restoreGraphicsState();
}

void LBWindowController::drawBackgroundColorInRect(const QRectF& rect, bool usePrintSettings)
{
    // The rect variants draw for the document's current page; the ForPage variants let preview
    // rendering name another page.
    if (const LBDocument* doc = document())
        drawBackgroundColorForPage(doc->pageIndex(), rect, usePrintSettings);
}

// ==== Background picture and placeholder caption ==========================================

void LBWindowController::drawBackgroundImageForPage(qint64 page, const QRectF& inRect,
                                                    const QRectF& viewBounds)
{
    platform::GraphicsContext* context = drawingContext();
    const LBDocument* doc = document();
    if (!context || !doc)
        return;

    // A missing picture, or one with no width or height, skips the picture but still lets the
    // placeholder caption below be drawn.
    const std::shared_ptr<platform::Image> image = doc->backgroundImage(page);
    const QSizeF size = image ? image->size() : QSizeF();
    if (image && size.width() > 0 && size.height() > 0) {
        ClippedDrawing drawing(*context, inRect);
        const double w = size.width(), h = size.height();
        // The transparency setting is handed on as the fraction the picture is drawn with.
        const double fraction = doc->backgroundImageTransparency(page);
        const QRectF& V = viewBounds;
        const auto draw = [&](const QRectF& rect) {
            image->drawInIntegralRect(rect, QRectF(), QPainter::CompositionMode_SourceOver,
                                      fraction);
        };
        // Modes 0 to 3 are centre at natural size, tile, stretch to the view bounds and fill the
        // bounds keeping the aspect ratio; any other value draws no picture.
        switch (doc->backgroundImageScaling(page)) {
        // Natural size, centred on viewBounds; what spills past inRect is clipped.
        case 0: draw(QRectF(V.center().x() - w / 2, V.center().y() - h / 2, w, h)); break;
        case 1: {
            // Tiles overlap their neighbours by a point. A picture of a point or less
            // would never step on.
            if (w <= 1 || h <= 1)
                break;
            const double stepX = w - 1, stepY = h - 1;
            // For a 100 × 50 picture the steps are 99 and 49, so 200-high bounds give rows =
            // int(200 / 49 + 1) = 5, enough to reach the bottom edge.
            const qint64 rows = qint64(V.height() / stepY + 1);
            const qint64 columns = qint64(V.width() / stepX + 1);
            // Only the tiles that reach the clip (with a pixel to spare for rounding).
            const QRectF clip = inRect.adjusted(-1, -1, 1, 1);
            // A tile starts one picture height before the row it first overlaps, so subtracting h
            // before dividing finds the first row that can still reach the clip; the max keeps it
            // at the first row of the grid.
            const qint64 firstRow = std::max<qint64>(0, qint64((clip.top() - V.y() - h) / stepY));
            const qint64 firstColumn =
                std::max<qint64>(0, qint64((clip.left() - V.x() - w) / stepX));
            // The ceiling reaches the row that crosses the clip's bottom, and the min keeps it
            // inside the rows the bounds hold.
            const qint64 lastRow =
                std::min<qint64>(rows - 1, qint64(std::ceil((clip.bottom() - V.y()) / stepY)));
            const qint64 lastColumn =
                std::min<qint64>(columns - 1, qint64(std::ceil((clip.right() - V.x()) / stepX)));
            for (qint64 j = firstRow; j <= lastRow; ++j) {
                for (qint64 i = firstColumn; i <= lastColumn; ++i)
                    draw(QRectF(V.x() + double(i) * stepX, V.y() + double(j) * stepY, w, h));
            }
            break;
        }
        // Stretched to exactly viewBounds, so the aspect ratio can change.
        case 2: draw(V); break;
        case 3: {
            // The larger ratio covers both sides: a 50 × 50 picture in 200 × 100 bounds scales by
            // max(4, 2) = 4 to 200 × 200, centred, with 50 points above and below cut off by the
            // clip.
            const double scale = std::max(V.width() / w, V.height() / h);
            const QSizeF scaled(w * scale, h * scale);
            draw(QRectF(V.center().x() - scaled.width() / 2, V.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height()));
            break;
        }
        default: break;
        }
    }

    // Drawn after the picture so the caption sits on top of it.
    if (doc->hasBackgroundPlaceholder(page))
        drawPlaceholderTextForPage(page, viewBounds);
}

void LBWindowController::drawBackgroundImageInRect(const QRectF& rect, const QRectF& viewBounds)
{
    if (const LBDocument* doc = document())
        drawBackgroundImageForPage(doc->pageIndex(), rect, viewBounds);
}

LBWindowController::PlaceholderCaptionLayout
LBWindowController::placeholderCaptionLayout(const QString& text, qint64 position, bool vertical,
                                             const QRectF& bounds, const CaptionMeasure& measure)
{
    PlaceholderCaptionLayout layout;
    // The position code yields both the horizontal alignment used by drawText and the vertical
    // placement worked out below.
    const auto [alignment, placement] = LBGraphic::placeholderLabelPlacement(position);
    layout.alignment = alignment;
    layout.vertical = vertical;
    layout.box = LBGraphic::placeholderTextFrame(bounds, vertical);
    const QRectF& box = layout.box;

    // The smallest size keeps a narrower margin and is taken when nothing fits.
    for (double fontSize : LBGraphic::PlaceholderFontSizes) {
        layout.fontSize = fontSize;
        layout.margin = fontSize == LBGraphic::PlaceholderFontSizes.back() ? 3.0 : 6.0;
        // A caller-supplied measure takes the place of the built-in one.
        layout.textSize =
            measure ? measure(text, fontSize) : LBGraphic::measurePlaceholderText(text, fontSize);
        // Strict less-than: a 200-wide box with a 6-point margin takes text up to but not
        // including 188 wide.
        if (layout.textSize.width() < box.width() - 2 * layout.margin)
            break;
    }

    const double m = layout.margin, t = layout.textSize.height();
    // Centred vertically by default; Top and Bottom placements move the text to the margin from
    // that edge.
    double top = box.y() + (box.height() - t) / 2;
    if (placement == LBGraphic::PlaceholderVerticalPlacement::Top)
        top = box.y() + m;
    else if (placement == LBGraphic::PlaceholderVerticalPlacement::Bottom)
        top = box.y() + box.height() - m - t;
    // The rectangle spans the whole box height from the chosen top, and drawText aligns to its
    // top, so the top value alone places the text.
    layout.textRect = QRectF(box.x() + m, top, box.width() - 2 * m, box.height());
    return layout;
}

void LBWindowController::drawPlaceholderTextForPage(qint64 page, const QRectF& inViewBounds)
{
    platform::GraphicsContext* context = drawingContext();
    const LBDocument* doc = document();
    if (!context || !doc)
        return;
    const QString text = doc->placeholderLabel(page);
    if (text.isEmpty())
        return;
    const PlaceholderCaptionLayout layout =
        placeholderCaptionLayout(text, doc->placeholderLabelPosition(page),
                                 doc->placeholderLabelIsVertical(page), inViewBounds);
    const QColor color = doc->placeholderLabelColor(page);

    context->saveGraphicsState();
    QPainter& painter = *context->painter();
    // In Qt's downward y, a −90° turn is anticlockwise; doing it about the bounds' centre keeps
    // the caption over the same area.
    if (layout.vertical) {
        // Reads from bottom to top.
        const QPointF center = inViewBounds.center();
        QTransform turn;
        turn.translate(center.x(), center.y());
        turn.rotate(-90.0);
        turn.translate(-center.x(), -center.y());
        painter.setTransform(turn, true);
    }
    painter.setFont(LBGraphic::placeholderFont(layout.fontSize));
    // An invalid caption colour falls back to black.
    painter.setPen(color.isValid() ? color : QColor(Qt::black));
    painter.drawText(layout.textRect, int(layout.alignment | Qt::AlignTop | Qt::TextWordWrap),
                     text);
    context->restoreGraphicsState();
}

void LBWindowController::drawPlaceholderTextInViewBounds(const QRectF& bounds)
{
    if (const LBDocument* doc = document())
        drawPlaceholderTextForPage(doc->pageIndex(), bounds);
}

// ==== Underlay ===========================================================================

namespace {

const platform::Shadow& underlayShadow()
{
    // Two points straight down, softened by 4.
    static const platform::Shadow shadow{QSizeF(0, 2), 4, Qt::black};
    return shadow;
}

// Fills the faces once casting their shadow, then once more over it.
void fillFacesOverShadow(platform::GraphicsContext& context, const QPainterPath& faces,
                         const QColor& color)
{
    // The shadow is cast only by the first fill; the second fill then covers the faces with their
    // plain colour, leaving the shadow visible only around them.
    context.beginShadowedDrawing(underlayShadow(), faces.boundingRect());
    context.painter()->fillPath(faces, color);
    context.endShadowedDrawing();
    context.painter()->fillPath(faces, color);
}

} // namespace

struct LBWindowController::ScreenPicture
{
    // Serialized inputs the picture was drawn from; any difference forces a new picture.
    QByteArray key;
    // In device pixels; the image is exactly this size.
    QRect area; // on the device
    QImage image;
};

// Draws once into an offscreen image of the device area and then copies pixels to the screen, so
// later redraws with the same key reuse the image. The kept pointer belongs to the caller, and
// each caller passes its own.
void LBWindowController::drawThroughScreenPicture(std::shared_ptr<ScreenPicture>& kept,
                                                  const QByteArray& key, const QRect& area,
                                                  const std::function<void()>& draw)
{
    platform::GraphicsContext& context = *platform::GraphicsContext::current();
    QPainter& painter = *context.painter();
    if (area.isEmpty())
        return;
    // A picture kept of a larger area serves a part of it (a redraw of a few graphics).
    if (!kept || kept->key != key || !kept->area.contains(area)) {
        kept = std::make_shared<ScreenPicture>(ScreenPicture{key, area, QImage()});
        QImage& image = kept->image;
        image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter picturePainter(&image);
        picturePainter.setRenderHints(painter.renderHints());
        // The picture's origin is the area's top-left, so device pixel (area.left, area.top) lands
        // on image pixel (0, 0).
        const QTransform toPicture = QTransform::fromTranslate(-area.left(), -area.top());
        picturePainter.setWorldTransform(painter.deviceTransform() * toPicture);
        // The scope makes this context current for the call to draw, so code that looks up the
        // current context paints into the picture.
        platform::GraphicsContext picture(&picturePainter, true);
        picture.setBaseTransform(context.baseTransform() * toPicture);
        platform::GraphicsContext::Scope scope(picture);
        draw();
    }
    // Pixel for pixel through the clip, opacity and compositing of the painter: drawn over
    // what lies below, the picture gives what its drawing would have given.
    painter.save();
    // Clearing the world transform first makes deviceTransform only the painter's base mapping;
    // setting its inverse then cancels that mapping, leaving drawing in device pixels.
    painter.setWorldTransform(QTransform());
    painter.setWorldTransform(painter.deviceTransform().inverted());
    // The source rectangle is the requested area within the kept image: with a kept area at (100,
    // 100) and a request at (150, 120) sized 50 × 50, pixels (50, 20) to (100, 70) are copied.
    painter.drawImage(area.topLeft(), kept->image, area.translated(-kept->area.topLeft()));
    painter.restore();
}

void LBWindowController::drawUnderlay(const QRectF& rect, const QRectF& viewBounds,
                                      bool usePrintSettings)
{
    platform::GraphicsContext* context = drawingContext();
    const LBDocument* doc = document();
    if (!context || !doc)
        return;
    // Without disc label faces for these bounds there is no underlay.
    const std::optional<BezierPath> faces = discLabelsPathForViewBounds(viewBounds);
    if (!faces)
        return;
    // The current face's colour: outside preview rendering it is the face shown.
    const QColor color = faceColor(doc->pageIndex(), usePrintSettings);
    const QPainterPath path = faces->toPainterPath();

    ClippedDrawing drawing(*context, rect);
    // Printed and exported sheets are drawn afresh and stay vector.
    if (!context->isDrawingToScreen()) {
        fillFacesOverShadow(*context, path, color);
        return;
    }
    // What can be seen of the faces and their shadow, and as much around it as the
    // shadow reaches, so faces just out of sight still cast theirs into it.
    const QTransform device = drawing.painter().deviceTransform();
    const platform::Shadow& shadow = underlayShadow();
    // The square root of the determinant is the linear scale: a 2× device transform has
    // determinant 4 and gives 2.
    const double scale = std::sqrt(std::abs(context->baseTransform().determinant()));
    // Three blur radii plus the downward offset, in device pixels, plus two to spare: with blur 4
    // and offset 2 at scale 1 that is 14 + 2 = 16.
    const int reach = int(std::ceil((3 * shadow.blurRadius + shadow.offset.height()) * scale)) + 2;
    // The visible rectangle and the faces' device bounds, each grown by the reach, are
    // intersected; an empty result is returned from by drawThroughScreenPicture.
    const QRect area = context->visibleDeviceRect().adjusted(-reach, -reach, reach, reach)
                       & device.mapRect(path.boundingRect())
                             .toAlignedRect()
                             .adjusted(-reach, -reach, reach, reach);
    // The faces come from the layout, the zoom and the bounds.
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // Every input that changes the picture goes into the key: the layout, zoom, bounds, colour and
    // both transforms.
    out << doc->dimensionInfo() << zoomFactor() << viewBounds << color << device
        << context->baseTransform();
    drawThroughScreenPicture(_underlayPicture, key, area, [&] {
        fillFacesOverShadow(*platform::GraphicsContext::current(), path, color);
    });
}

// ==== Overlay ============================================================================

void LBWindowController::drawOverlay(const QRectF& rect, const QRectF& viewBounds, bool printing)
{
    platform::GraphicsContext* context = drawingContext();
    const LBDocument* doc = document();
    if (!context || !doc)
        return;
    const QVariantMap& layout = doc->dimensionInfo();
    // Without label entries only the single-label overlay remains, and that overlay is for screen
    // only, so a printed sheet gets nothing.
    const std::optional<QVariantList> entries = labelEntries(layout);
    if (!entries && printing)
        return;

    ClippedDrawing drawing(*context, rect);
    const auto draw = [&] {
        if (entries)
            drawLabelsOverlay(layout, *entries, viewBounds, printing);
        else
            drawSingleLabelOverlay(layout, viewBounds);
    };
    // Printing, or drawing off screen, is done directly and kept nowhere.
    if (printing || !context->isDrawingToScreen()) {
        draw();
        return;
    }
    // On screen the overlay shows the layout at the zoom, with the postal regions when
    // the selected canvas asks for them.
    const QTransform device = drawing.painter().deviceTransform();
    // The overlay covers viewBounds, with 4 device pixels to spare, cut down to what is visible.
    const QRect area = context->visibleDeviceRect()
                       & device.mapRect(viewBounds).toAlignedRect().adjusted(-4, -4, 4, 4);
    const LBGraphicView* canvas = selectedGraphicView();
    // Only design mode with a selected canvas asking for postal guidelines shows the postal
    // regions, so that choice and the mode belong in the key.
    const bool postal = mode() == DesignMode && canvas && canvas->drawPostalGuidelines();
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << layout << zoomFactor() << viewBounds << device << postal << qint64(mode());
    drawThroughScreenPicture(_overlayPicture, key, area, draw);
}

void LBWindowController::drawSingleLabelOverlay(const QVariantMap& layout, const QRectF& viewBounds)
{
    QPainter& painter = *platform::GraphicsContext::current()->painter();
    const QColor shade = withAlpha(Qt::black, 0.5);
    // Grows the bounds by half a point at 100 % and a quarter at 200 %, so shading meets the label
    // edge without a seam at any zoom.
    const double grow = 0.5 / zoomFactor();
    const QRectF B = viewBounds.adjusted(-grow, -grow, grow, grow);
    const double labelWidth = DimensionInfo::real(layout, DimensionInfo::labelWidth);
    const double labelHeight = DimensionInfo::real(layout, DimensionInfo::labelHeight);
    const double cr = DimensionInfo::real(layout, DimensionInfo::cornerRadius);
    const double di = DimensionInfo::real(layout, DimensionInfo::innerDiameter);
    const double outer = DimensionInfo::real(layout, DimensionInfo::outerDiameter);

    // A corner radius takes precedence: a rounded label gets only its corner pieces and no hole,
    // disc or postal regions.
    if (cr != 0) {
        // The four pieces of the corners outside the rounding.
        const QRectF I = B.adjusted(cr, cr, -cr, -cr);
        struct Corner
        {
            QPointF start, center;
            double fromAngle;
            QPointF corner;
        };
        const Corner corners[] = {
            {{B.left(), B.top() + cr}, I.topLeft(), 180, B.topLeft()},
            {{B.right() - cr, B.top()}, {I.right(), I.top()}, 270, {B.right(), B.top()}},
            {{B.right(), B.bottom() - cr}, I.bottomRight(), 0, B.bottomRight()},
            {{B.left() + cr, B.bottom()}, {I.left(), I.bottom()}, 90, {B.left(), B.bottom()}},
        };
        for (const Corner& c : corners) {
            BezierPath piece;
            piece.moveTo(c.start);
            // Each arc sweeps 90° from its start angle, and the line to B's corner and the close
            // complete the piece outside the rounding.
            piece.appendBezierPathWithArcWithCenter(c.center, cr, c.fromAngle, c.fromAngle + 90);
            piece.lineTo(c.corner);
            piece.closePath();
            fill(painter, piece, shade);
        }
        return;
    }
    // The hole is centred in the label's width and height measured from B's origin, then filled
    // with the shade.
    if (di != 0) {
        fill(painter,
             BezierPath::withOvalInRect(
                 QRectF(B.x() + (labelWidth - di) / 2, B.y() + (labelHeight - di) / 2, di, di)),
             shade);
    }
    // Each side traces half the circle, then runs out to B's corners, so the shade fills what lies
    // between the disc and the label edge.
    if (outer != 0) {
        // The two sides of the square outside the disc; each closes along B's own edge so
        // a label of another height is covered down to its bottom.
        const double r = outer / 2;
        const QPointF C = B.center();
        BezierPath left;
        left.moveTo(QPointF(C.x(), C.y() + r));
        left.appendBezierPathWithArcWithCenter(C, r, 90, 270);
        left.lineTo(B.topLeft());
        left.lineTo(QPointF(B.left(), B.bottom()));
        left.closePath();
        fill(painter, left, shade);
        BezierPath right;
        right.moveTo(QPointF(C.x(), C.y() - r));
        right.appendBezierPathWithArcWithCenter(C, r, 270, 90);
        right.lineTo(B.bottomRight());
        right.lineTo(QPointF(B.right(), B.top()));
        right.closePath();
        fill(painter, right, shade);
        return;
    }

    const LBGraphicView* canvas = selectedGraphicView();
    // Postal regions only in design mode on an envelope whose selected canvas asks for them.
    if (mode() != DesignMode || !isEnvelope() || !canvas || !canvas->drawPostalGuidelines())
        return;
    // With a 684 × 297 label the recipient region starts 36 in and 99 down and is 612 × 153; the
    // sender region is the top-left 342 × 97.
    const QRectF recipient(B.x() + 36, B.y() + labelHeight / 3, labelWidth - 72,
                           2 * labelHeight / 3 - 45);
    const QRectF sender(B.x(), B.y(), labelWidth / 2, labelHeight / 3 - 2);
    QFont font = QGuiApplication::font();
    font.setPixelSize(6);
    painter.setFont(font);
    painter.setPen(withAlpha(Qt::black, 0.4));
    const QString table = QStringLiteral("Miscellaneous");
    for (const auto& [region, caption] :
         {std::pair{recipient, QStringLiteral("Recipient Address Region")},
          std::pair{sender, QStringLiteral("Sender Address Region")}}) {
        // Each caption sits in an 8-point strip starting 7 points above the region's bottom edge.
        painter.drawText(QRectF(region.x(), region.y() + region.height() - 7, region.width(), 8),
                         int(Qt::AlignHCenter | Qt::AlignTop),
                         platform::LocalizedString(caption, table));
    }
    // Reversing both regions cuts them out of B, so only the area outside the regions is greyed.
    BezierPath outside = BezierPath::withRect(B);
    outside.appendBezierPath(reversedRect(recipient));
    outside.appendBezierPath(reversedRect(sender));
    fill(painter, outside, withAlpha(Grey, 0.7));
}

void LBWindowController::drawLabelsOverlay(const QVariantMap& layout, const QVariantList& entries,
                                           const QRectF& viewBounds, bool printing)
{
    QPainter& painter = *platform::GraphicsContext::current()->painter();
    const bool rotated = rotatesLabels(layout);
    // Only the first entry may be centred, as the i == 0 test below shows.
    const bool centred = centresFirstDisc(layout);
    // At exactly 100 % the tray insert's guides move onto whole pixels.
    const double z = zoomFactor() == 1.0 ? 0.5 : 0.0;
    // Outlines are printed only when both printing and the user default are set.
    const bool printOutlines = printing
                               && platform::UserDefaults::standardUserDefaults().boolForKey(
                                   QStringLiteral("Draw Label Outlines"));
    const QRectF& V = viewBounds;

    // Everything outside the label faces is shaded on screen: V with every face appended
    // reversed, a disc's hole the right way round.
    BezierPath shading = BezierPath::withRect(V);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariant& value = entries.at(i);
        // Entries that are not maps are skipped without ending the loop, and the index of the
        // entries that follow is unchanged.
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = value.toMap();
        // The rectangle the entry's own fold lines are placed in: a disc's square.
        QRectF frame;
        switch (const LabelShape shape = labelShapeForEntry(entry)) {
        case LabelShape::Disc: {
            // The disc contributes its circle as a hole in the shading and its centre hole as
            // shaded again.
            const DiscFace face = discFaceForEntry(entry, i == 0 && centred, V, rotated);
            frame = face.circle;
            shading.appendBezierPath(reversedOval(face.circle));
            shading.appendBezierPathWithOvalInRect(face.hole);
            if (printOutlines)
                stroke(painter, BezierPath::withOvalInRect(face.circle), printedOutlineStyle());
            // The safe area's circles guide the design; a preview shows the label as it
            // prints, without them.
            if (!printing && mode() != PreviewMode) {
                const QRectF& hole = face.hole;
                const QRectF& c = face.circle;
                stroke(
                    painter,
                    BezierPath::withOvalInRect(QRectF(hole.x() - 5.5, hole.y() - 5.5,
                                                      hole.width() + 10.5, hole.height() + 10.5)),
                    safeCircleStyle());
                stroke(painter,
                       BezierPath::withOvalInRect(
                           QRectF(c.x() + 7.5, c.y() + 7.5, c.width() - 15, c.height() - 15)),
                       safeCircleStyle());
            }
            if (printOutlines)
                stroke(painter, BezierPath::withOvalInRect(face.hole), printedOutlineStyle());
            break;
        }
        case LabelShape::LightScribe: {
            // The content and title rings have fixed sizes, centred on the disc.
            const QString description =
                entry.value(QStringLiteral("labelTypeDescription")).toString();
            double D = DimensionInfo::real(entry, DimensionInfo::outerDiameter);
            double d = DimensionInfo::real(entry, DimensionInfo::innerDiameter);
            double x = dimensionForKey(DimensionInfo::leftMargin, entry);
            double y = dimensionForKey(DimensionInfo::topMargin, entry);
            // Only the full LightScribe kind keeps the entry's own diameters; the others use a
            // 207-point disc with a 142 or 178 hole.
            if (description != QLatin1String("LightScribeFull")) {
                // Moving by half the size difference keeps the centre: a 220-point entry shifts
                // 6.5 points right and down.
                x += (D - 207) / 2;
                y += (D - 207) / 2;
                D = 207;
                d = description == QLatin1String("LightScribeContent") ? 142 : 178;
            }
            const DiscFace face = discFace(x, y, D, d, V, rotated);
            frame = face.circle;
            shading.appendBezierPath(reversedOval(face.circle));
            shading.appendBezierPathWithOvalInRect(face.hole);
            break;
        }
        case LabelShape::SlimCaseInsert:
        case LabelShape::TrayInsertInside:
        case LabelShape::TrayInsertOutside: {
            const BezierPath outline = insertOutline(shape, entry, V, rotated);
            frame = entryRect(entry, V, rotated);
            // The outline's own shape, reversed, cuts the face out of the shading.
            shading.appendBezierPath(outline.bezierPathByReversingPath());
            if (printOutlines)
                stroke(painter, outline, printedOutlineStyle());
            break;
        }
        case LabelShape::Rectangle: {
            const BezierPath outline = rectangleOutline(entry, V, rotated);
            frame = entryRect(entry, V, rotated);
            shading.appendBezierPath(outline.bezierPathByReversingPath());
            // Printing strokes at most the outline. On screen, the built-in fold guides are drawn
            // only for entries without their own fold lines.
            if (printing) {
                if (printOutlines)
                    stroke(painter, outline, printedOutlineStyle());
            } else if (entry.value(QStringLiteral("foldLines")).toList().isEmpty()) {
                stroke(painter,
                       builtInFoldGuides(
                           entry.value(QStringLiteral("labelTypeDescription")).toString(), frame,
                           rotated, z),
                       guideStyle());
            }
            break;
        }
        }
        // An entry's own fold lines show on screen for every shape, placed in the frame set above.
        const QVariant lines = entry.value(QStringLiteral("foldLines"));
        if (!printing && lines.typeId() == QMetaType::QVariantList)
            stroke(painter, foldLines(lines.toList(), frame, rotated), guideStyle());
    }

    // Printed sheets get only the outlines drawn above; shading belongs to the screen.
    if (printing)
        return;
    // Grey, then white, each at half strength: one fill of the colour they make together.
    fill(painter, shading, Shading);
    // The grey edge is stroked over the same path, outlining every face and the outer bounds.
    stroke(painter, shading, shadedEdgeStyle());
}
