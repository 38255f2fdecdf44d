// The miniatures of the sheet being chosen: the sheet preview of every project but disc
// labels (a page with its grid of labels, or for page projects a page with outlined and
// masked cells), and the disc preview, whose labels each draw by their shape. Both draw
// upright into an image in flipped coordinates; a landscape sheet is shown by turning the
// view that shows the image a quarter turn, once.

#include "layouts/LBLayoutSheetController.h"

#include "document/DimensionInfo.h"
#include "layouts/LabelOutlines.h"
#include "platform/drawing/BezierPath.h"
#include "platform/drawing/GraphicsContext.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

using Info = DimensionInfo;

// Points-to-pixels scale of a miniature. Envelopes draw at 0.15 and every other project type at
// previewScale, so a 612-point-wide page becomes about 136 pixels (612 × 0.222222).
constexpr double envelopeScale = 0.15;
constexpr double previewScale = 0.222222;
// The page's top-left sits 10 across and 15 down in the image. imageMargin makes the image 20
// wider and 25 taller than the page, which leaves 10 on the left and right, 15 above and 10 below
// for the shadow.
constexpr QPointF pageOrigin(10, 15);
constexpr QSizeF imageMargin(20, 25);

const QColor white = Qt::white;
// Empty page area and label outlines are drawn in this gray. The darker gray below only outlines
// the rings of the disc preview.
const QColor lightGray = QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);
const QColor darkGray = QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);

// Only EnvelopesProject gets the smaller scale. Every other value, known or not, gets
// previewScale.
double scaleForProjectType(qint64 projectType)
{
    return projectType == LBLayoutSheetController::EnvelopesProject ? envelopeScale : previewScale;
}

double real(const QVariantMap& map, const QString& key)
{
    return Info::real(map, key);
}

// Fills through the path's QPainterPath form. Line width and dash play no part in a fill.
void fill(QPainter& painter, const platform::BezierPath& path, const QColor& color)
{
    painter.fillPath(path.toPainterPath(), color);
}

// Strokes with the pen the path builds from its own line width and dash, so each path's style set
// before this call decides how the line looks.
void stroke(QPainter& painter, const platform::BezierPath& path, const QColor& color)
{
    painter.strokePath(path.toPainterPath(), path.strokePen(color));
}

platform::BezierPath rectPath(const QRectF& rect, double lineWidth)
{
    platform::BezierPath path = platform::BezierPath::withRect(rect);
    path.setLineWidth(lineWidth);
    return path;
}

// The default width of 1 suits filled ovals, where the width is unused. Strokes that should be
// thinnest pass 0.
platform::BezierPath ovalPath(const QRectF& rect, double lineWidth = 1)
{
    platform::BezierPath path = platform::BezierPath::withOvalInRect(rect);
    path.setLineWidth(lineWidth);
    return path;
}

// A circle of the diameter centred in the box.
QRectF centredSquare(const QRectF& box, double diameter)
{
    // Example: box (0, 0, 100, 60) and diameter 40 give (30, 10, 40, 40), so the circle's centre
    // stays at the box's centre (50, 30). The diameter may exceed the box, in which case the
    // square spills over its edges.
    return QRectF(box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter,
                  diameter);
}

// A line in the fold-line style: gray, dashed 2 on 5 off, the thinnest line.
void drawFoldLine(QPainter& painter, const QPointF& from, const QPointF& to)
{
    platform::BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    path.setLineWidth(0);
    path.setLineDash({2, 5}, 0);
    stroke(painter, path, Qt::gray);
}

// The label's own fold lines in the cell whose top-left is origin.
void drawFoldLines(QPainter& painter, const QVariantMap& label, const QPointF& origin, double s)
{
    // Each entry is a map with x1, y1, x2 and y2 in points, relative to the label's top-left. An
    // empty or absent list draws nothing.
    for (const QVariant& entry : label.value(QStringLiteral("foldLines")).toList()) {
        const QVariantMap line = entry.toMap();
        const auto at = [&](const char* x, const char* y) {
            // Each coordinate is scaled, cut to a whole pixel and then offset by half a pixel, so
            // a one-pixel line falls on one pixel row or column. For example, x1 = 100 at s =
            // 0.222222 gives 22.22, cut to 22, plus origin.x() plus 0.5.
            return QPointF(std::trunc(real(line, QString::fromLatin1(x)) * s) + origin.x() + 0.5,
                           std::trunc(real(line, QString::fromLatin1(y)) * s) + origin.y() + 0.5);
        };
        drawFoldLine(painter, at("x1", "y1"), at("x2", "y2"));
    }
}

// The fold lines a rectangle shape has when its label gives none.
void drawDefaultFoldLines(QPainter& painter, const QString& name, const QRectF& cell, double s)
{
    // The cell is already scaled and placed on the page, but the offsets below are in points, so
    // each one is multiplied by s.
    const double x = cell.x(), y = cell.y(), w = cell.width(), h = cell.height();
    const auto across = [&](double atY) {
        drawFoldLine(painter, QPointF(x, atY), QPointF(x + w, atY));
    };
    // For each named label, the spine's height in points before scaling. Two lines are drawn that
    // far apart, centred on the cell's middle. At s = 0.222222, DVDCover's 42.4368 becomes about
    // 9.43, so the lines sit at h/2 ± 4.71.
    static const QHash<QString, double> spines = {
        {QStringLiteral("DVDCover"), 42.4368},      {QStringLiteral("DVDSlimCover"), 16.9128},
        {QStringLiteral("VHSWrap"), 79.2},          {QStringLiteral("PappaPartialMedium"), 19.9152},
        {QStringLiteral("PappaFullLong"), 19.9152},
    };
    // Two vertical lines run 18 points in from the left and right edges. At s = 0.222222 that is
    // exactly 4 pixels in from each side.
    if (name == QLatin1String("CDTrayInsert")) {
        drawFoldLine(painter, QPointF(x + 18 * s, y), QPointF(x + 18 * s, y + h));
        drawFoldLine(painter, QPointF(x + w - 18 * s, y), QPointF(x + w - 18 * s, y + h));
    } else if (name == QLatin1String("CDBooklet") || name == QLatin1String("DVDBooklet")
               || name == QLatin1String("SuperJewelBoxDVDBooklet")) {
        across(y + h / 2);
    } else if (spines.contains(name)) {
        const double spine = spines.value(name) * s;
        across(y + h / 2 - spine / 2);
        across(y + h / 2 + spine / 2);
    } else if (name == QLatin1String("PappaPartialLong")) {
        // Three lines are drawn at fixed distances in points from the cell's top. The second sits
        // 19.9152 below the first, at 416.5776. Any other name draws no default fold lines.
        for (const double at : {396.6624, 396.6624 + 19.9152, 812.016})
            across(y + at * s);
    }
}

// Picks how a label of the disc preview is drawn. Disc takes its own repeated-disc path, and
// Unknown draws only the label's fold lines.
enum class DiscShape {
    Disc,
    Rectangle,
    SlimCase,
    TrayInside,
    TrayOutside,
    FullDisc,
    Ring,
    BusinessCard,
    Unknown
};

// Any name not in the table, including an empty one, maps to Unknown.
DiscShape discShapeForName(const QString& name)
{
    // Built once, on the first call, by a static initialiser that C++ runs exactly once even when
    // several threads call at the same time. Later lookups only read the table.
    static const QHash<QString, DiscShape> shapes = [] {
        QHash<QString, DiscShape> table;
        for (const char* n : {"CDDisc", "CDCore", "CDMini", "PappaVinylCD", "PappaSuperCD"})
            table.insert(QString::fromLatin1(n), DiscShape::Disc);
        for (const char* n : {"Label",
                              "CDCover",
                              "DVDCover",
                              "DVDSlimCover",
                              "CDSpine",
                              "CDTrayInsert",
                              "DVDInsert",
                              "CDBooklet",
                              "DVDBooklet",
                              "VHSWrap",
                              "VHSFace",
                              "VHSSpine",
                              "SuperJewelBoxCDBooklet",
                              "SuperJewelBoxDVDBooklet",
                              "PappaPartialShort",
                              "PappaPartialMedium",
                              "PappaPartialLong",
                              "PappaFullShort",
                              "PappaFullLong",
                              "Blu-RayCover"})
            table.insert(QString::fromLatin1(n), DiscShape::Rectangle);
        table.insert(QStringLiteral("CDSlimCaseInsert"), DiscShape::SlimCase);
        for (const char* n :
             {"SuperJewelBoxCDTrayInsertInside", "SuperJewelBoxDVDTrayInsertInside"})
            table.insert(QString::fromLatin1(n), DiscShape::TrayInside);
        for (const char* n :
             {"SuperJewelBoxCDTrayInsertOutside", "SuperJewelBoxDVDTrayInsertOutside"})
            table.insert(QString::fromLatin1(n), DiscShape::TrayOutside);
        for (const char* n : {"LightScribeFull", "LabelFlashFull", "DiscT@2"})
            table.insert(QString::fromLatin1(n), DiscShape::FullDisc);
        for (const char* n : {"LightScribeContent", "LightScribeTitle"})
            table.insert(QString::fromLatin1(n), DiscShape::Ring);
        table.insert(QStringLiteral("CDBusinessCard"), DiscShape::BusinessCard);
        return table;
    }();
    return shapes.value(name, DiscShape::Unknown);
}

// The grid of a layout or label: rows, columns and the gaps that count.
struct Grid
{
    qint64 rows = 1;
    qint64 columns = 1;
    double rowGap = 0;
    double columnGap = 0;
};

// A map without numRows gives one cell with no gaps. A gap is read and scaled only when there are
// at least two rows or columns, so a single row ignores vLabelSpace.
Grid gridOf(const QVariantMap& map, double s)
{
    Grid grid;
    if (!map.contains(Info::numRows))
        return grid;
    grid.rows = Info::integer(map, Info::numRows);
    grid.columns = Info::integer(map, Info::numColumns);
    grid.rowGap = grid.rows >= 2 ? real(map, Info::vLabelSpace) * s : 0;
    grid.columnGap = grid.columns >= 2 ? real(map, Info::hLabelSpace) * s : 0;
    return grid;
}

// Visits max(rows x columns, 1) cells row by row from the start, each advancing by the
// step (cell size or disc diameter) plus the gap.
template <typename Visit>
void forEachCell(const Grid& grid, const QPointF& start, const QSizeF& step, Visit visit)
{
    // Both are kept at least 1, so a zero grid still visits one cell and the modulo never divides
    // by zero. Example: 2 rows by 3 columns visits i = 0 to 5. After i = 2 and i = 5 the x
    // position goes back to the start and y moves down one step plus rowGap.
    const qint64 count = std::max<qint64>(grid.rows * grid.columns, 1);
    const qint64 columns = std::max<qint64>(grid.columns, 1);
    QPointF at = start;
    for (qint64 i = 0; i < count; ++i) {
        visit(i, at);
        if ((i + 1) % columns != 0) {
            at.rx() += step.width() + grid.columnGap;
        } else {
            at.rx() = start.x();
            at.ry() += step.height() + grid.rowGap;
        }
    }
}

QSizeF pageSizeOf(const QVariantMap& layout)
{
    // An explicit page width wins. Only when it is zero does the page size come from the paper
    // lookup.
    if (real(layout, Info::pageWidth) != 0)
        return QSizeF(real(layout, Info::pageWidth), real(layout, Info::pageHeight));
    return LBLayoutSheetController::pixelDimensionsForPaper(layout);
}

platform::Shadow pageShadow(bool landscape)
{
    // Portrait uses an angle of about π/2, so the offset is about (0, 4), straight down the
    // flipped image. Landscape uses 0, so the offset is (−4, 0), along the image's x axis.
    const double angle = landscape ? 0.0 : 1.570795;
    platform::Shadow shadow;
    // Down the page is positive here.
    shadow.offset = QSizeF(-4 * std::cos(angle), 4 * std::sin(angle));
    shadow.blurRadius = 7;
    shadow.color = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f);
    return shadow;
}

// Fills the page white under its shadow.
void fillShadowedPage(platform::GraphicsContext& context, const QRectF& page, bool landscape)
{
    // The fill happens between begin and end so that the white page casts the shadow. Ending
    // restores the context for whatever is drawn next.
    context.beginShadowedDrawing(pageShadow(landscape), page);
    context.painter()->fillRect(page, white);
    context.endShadowedDrawing();
}

QSize imagePixels(const QSizeF& page)
{
    // One pixel per point: the image is the scaled page plus imageMargin.
    return platform::OffscreenContext::pixelsFor(page + imageMargin, 1.0);
}

// A miniature's page, white under its shadow, on a clear picture of the miniature's size.
// The shadow's blur is most of a miniature's time and the same for every sheet of a paper
// size: the last few pages drawn (on each thread that draws) are kept and copied.
QImage shadowedPage(const QRectF& page, bool landscape)
{
    struct Drawn
    {
        QRectF page;
        bool landscape = false;
        QImage image;
    };
    // At most four pages are kept per thread. A hit moves its entry to the front, and a miss adds
    // to the front and drops the entry at the back, so the least recently used page goes first.
    constexpr qsizetype Kept = 4;
    // thread_local gives each thread its own list, so no locking is needed. Images drawn on one
    // thread are never reused on another.
    thread_local QList<Drawn> kept;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Drawn& drawn = kept.at(i);
        // Matches need an exactly equal rectangle and the same orientation. Sheets whose scaled
        // pages differ by any fraction are drawn again.
        if (drawn.landscape == landscape && drawn.page.x() == page.x() && drawn.page.y() == page.y()
            && drawn.page.width() == page.width() && drawn.page.height() == page.height()) {
            kept.move(i, 0);
            return kept.first().image;
        }
    }
    platform::OffscreenContext offscreen(imagePixels(page.size()));
    if (offscreen.isActive())
        fillShadowedPage(offscreen.context(), page, landscape);
    // The result is kept even when the context could not be made, so the same page returns that
    // result while it stays among the last four.
    kept.prepend({page, landscape, offscreen.image()});
    if (kept.size() > Kept)
        kept.removeLast();
    return kept.first().image;
}

// The picture a miniature of the page is drawn into, its shadowed page drawn first, pixel
// for pixel. Not active, with a null picture, where no picture can be made.
class Miniature
{
public:
    // _shadowed is declared before _offscreen, so the shadowed page is fetched, and if needed
    // drawn in its own context, before this miniature's context is made.
    Miniature(const QRectF& page, bool landscape)
        : _shadowed(shadowedPage(page, landscape)), _offscreen(imagePixels(page.size()))
    {
        if (!isActive())
            return;
        QPainter& painter = this->painter();
        painter.save();
        // The identity transform lets the image's pixel (0, 0) land on the picture's corner,
        // whatever flipped coordinates the context has set up.
        painter.resetTransform();
        // Source composition copies the cached pixels, alpha included, instead of blending them
        // over the new picture. The result is a pixel-for-pixel copy of the shadowed page.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), _shadowed);
        // Restoring hands the caller back the context's own transform and composition for the
        // drawing that follows.
        painter.restore();
    }

    bool isActive() const { return _offscreen.isActive(); }
    // Dereferences the painter without a check, so callers use it only after isActive().
    QPainter& painter() const { return *_offscreen.painter(); }
    platform::GraphicsContext& context() { return _offscreen.context(); }
    QImage image() { return _offscreen.image(); }

private:
    // Made first: from its making on, the miniature's context is the current one.
    const QImage _shadowed;
    platform::OffscreenContext _offscreen;
};

} // namespace

// Gives callers outside this file the same shadow the miniatures use, so a page drawn elsewhere
// can match.
platform::Shadow LBLayoutSheetController::previewShadow(bool landscape)
{
    return pageShadow(landscape);
}

platform::BezierPath LBLayoutSheetController::roundedRectWithRect(const QRectF& rect,
                                                                  double cornerRadius)
{
    return LabelOutlines::roundedRect(rect, cornerRadius);
}

// Darkens, with half-transparent black, the parts of one cell a label does not cover. It draws
// into the current context and does nothing without one, or without a painter.
void LBLayoutSheetController::drawOverlay(const QVariantMap& layout, const QRectF& viewBounds,
                                          const QRectF& cell)
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context || !context->painter())
        return;
    QPainter& painter = *context->painter();
    // The state is saved because of the clip set next. Restoring at the end leaves the caller's
    // clip as it was.
    context->saveGraphicsState();
    painter.setClipRect(viewBounds, Qt::IntersectClip);
    const QColor mask = QColor::fromRgbF(0, 0, 0, 0.5);
    const double x = cell.x(), y = cell.y(), w = cell.width(), h = cell.height();
    // This always uses previewScale, not the envelope scale, so cell must have been scaled with
    // previewScale too.
    const double r = real(layout, Info::cornerRadius) * previewScale;
    // A nonzero corner radius takes precedence: the diameters are then ignored even when the
    // layout has them.
    if (r != 0) {
        const QRectF inner = cell.adjusted(r, r, -r, -r);
        struct Corner
        {
            QPointF from;
            QPointF centre;
            double start;
            QPointF to;
        };
        // Each piece starts on an edge at the end of the arc, follows 90 degrees of arc about the
        // matching inner corner and closes through the cell's corner. Only the sliver outside the
        // rounded corner is darkened.
        const Corner corners[] = {
            {{x, y + r}, inner.topLeft(), 180, {x, y}},
            {{x + w - r, y}, QPointF(inner.right(), inner.top()), 270, {x + w, y}},
            {{x + w, y + h - r}, inner.bottomRight(), 0, {x + w, y + h}},
            {{x + r, y + h}, QPointF(inner.left(), inner.bottom()), 90, {x, y + h}},
        };
        for (const Corner& corner : corners) {
            platform::BezierPath piece;
            piece.moveTo(corner.from);
            piece.appendBezierPathWithArcWithCenter(corner.centre, r, corner.start,
                                                    corner.start + 90);
            piece.lineTo(corner.to);
            piece.closePath();
            fill(painter, piece, mask);
        }
    } else {
        // Here d is the hole in the label's centre and D is the disc's outer edge, both scaled. A
        // zero in either skips that part.
        const double d = real(layout, Info::innerDiameter) * previewScale;
        const double D = real(layout, Info::outerDiameter) * previewScale;
        if (d != 0) {
            // The hole is centred on a box sized from labelWidth and labelHeight, not on the cell
            // passed in, though both start at the cell's top-left.
            const QRectF box(x, y, real(layout, Info::labelWidth) * previewScale,
                             real(layout, Info::labelHeight) * previewScale);
            fill(painter, ovalPath(centredSquare(box, d)), mask);
        }
        if (D != 0) {
            const QPointF c(x + w / 2, y + h / 2);
            const double rho = D / 2;
            // The left piece runs from the circle's bottom, along the left half-circle, to the
            // top, then to the cell's top-left and down D. Together with the right piece it masks
            // the corners of a D-square cell outside the disc.
            platform::BezierPath left;
            left.moveTo(QPointF(c.x(), c.y() + rho));
            left.appendBezierPathWithArcWithCenter(c, rho, 90, 270);
            left.lineTo(QPointF(x, y));
            left.lineTo(QPointF(x, y + D));
            left.closePath();
            fill(painter, left, mask);
            platform::BezierPath right;
            right.moveTo(QPointF(c.x(), c.y() - rho));
            right.appendBezierPathWithArcWithCenter(c, rho, 270, 450);
            right.lineTo(QPointF(x + w, y + h));
            right.lineTo(QPointF(x + w, y));
            right.closePath();
            fill(painter, right, mask);
        }
    }
    context->restoreGraphicsState();
}

QImage LBLayoutSheetController::previewImageForCard(const QVariantMap& card, qint64 projectType,
                                                    bool landscapeOrientation)
{
    const double s = scaleForProjectType(projectType);
    // Address labels draw every label as a white, gray-outlined cell on a gray page. No overlay is
    // used.
    if (projectType == AddressLabelsProject) {
        const QSizeF paper = pageSizeOf(card);
        const QRectF page(pageOrigin, paper * s);
        Miniature miniature(page, landscapeOrientation);
        if (!miniature.isActive())
            return QImage();
        QPainter& painter = miniature.painter();
        painter.fillRect(page, lightGray);
        const Grid grid = gridOf(card, s);
        const QSizeF cellSize(real(card, Info::labelWidth) * s, real(card, Info::labelHeight) * s);
        const QPointF start(pageOrigin.x() + real(card, Info::leftMargin) * s,
                            pageOrigin.y() + real(card, Info::topMargin) * s);
        // The key's presence alone chooses a rounded outline, so a radius of 0 still goes through
        // roundedRectWithRect.
        const bool rounded = card.contains(Info::cornerRadius);
        forEachCell(grid, start, cellSize, [&](qint64, const QPointF& at) {
            const QRectF cell(at, cellSize);
            const platform::BezierPath outline =
                rounded ? roundedRectWithRect(cell, real(card, Info::cornerRadius) * s)
                        : rectPath(cell, 1);
            fill(painter, outline, white);
            stroke(painter, outline, lightGray);
            drawFoldLines(painter, card, at, s);
        });
        return miniature.image();
    }

    // Rows and columns are read directly here, not through gridOf, and the gaps below are added
    // whatever the counts.
    qint64 rows = Info::integer(card, Info::numRows);
    qint64 columns = Info::integer(card, Info::numColumns);
    const double W = real(card, Info::labelWidth);
    const double H = real(card, Info::labelHeight);
    QSizeF scaledPage = pixelDimensionsForPaper(card) * s;
    // A layout without rows is taken as one label alone: the page shrinks to the label's size and
    // a single cell is drawn.
    if (rows == 0) {
        scaledPage = QSizeF(W * s, H * s);
        rows = columns = 1;
    }
    // Envelopes are shown as one label-sized page with nothing on it, which is why the function
    // returns right after the page is made.
    if (projectType == EnvelopesProject)
        scaledPage = QSizeF(W * s, H * s);
    const QRectF page(pageOrigin, scaledPage);
    Miniature miniature(page, landscapeOrientation);
    if (!miniature.isActive())
        return QImage();
    platform::GraphicsContext& context = miniature.context();
    QPainter& painter = miniature.painter();
    if (projectType == EnvelopesProject)
        return miniature.image();
    const QSizeF cellSize(W * s, H * s);
    QPointF at(pageOrigin.x() + real(card, Info::leftMargin) * s,
               pageOrigin.y() + real(card, Info::topMargin) * s);
    const double startX = at.x();
    for (qint64 row = 0; row < rows; ++row) {
        for (qint64 column = 0; column < columns; ++column) {
            const QRectF cell(at, cellSize);
            context.saveGraphicsState();
            // The clip and the overlay sit inside one save and restore, so each cell's clip starts
            // from the whole picture and clips do not pile up across cells.
            painter.setClipRect(page, Qt::IntersectClip);
            drawOverlay(card, page, cell);
            context.restoreGraphicsState();
            // The faint outline is drawn after the restore, so it is not clipped to the page.
            stroke(painter, rectPath(cell, 0), QColor::fromRgbF(0.8, 0.8, 0.8, 0.7));
            at.rx() += cellSize.width() + real(card, Info::hLabelSpace) * s;
        }
        at.rx() = startX;
        at.ry() += cellSize.height() + real(card, Info::vLabelSpace) * s;
    }
    return miniature.image();
}

QImage LBLayoutSheetController::discPreviewImageForCard(const QVariantMap& layout,
                                                        qint64 projectType,
                                                        bool landscapeOrientation)
{
    const double s = scaleForProjectType(projectType);
    const QRectF page(pageOrigin, pageSizeOf(layout) * s);
    Miniature miniature(page, landscapeOrientation);
    if (!miniature.isActive())
        return QImage();
    platform::GraphicsContext& context = miniature.context();
    QPainter& painter = miniature.painter();
    painter.fillRect(page, lightGray);
    // Layouts whose paper maker's name contains "CD Tray" give disc positions as centres. Only
    // Disc shapes use this.
    const bool tray =
        Info::text(layout, Info::paperManufacturer).contains(QLatin1String("CD Tray"));

    for (const QVariant& entry : layout.value(Info::labels).toList()) {
        const QVariantMap label = entry.toMap();
        const QString name = Info::text(label, QStringLiteral("labelTypeDescription"));
        const DiscShape shape = discShapeForName(name);
        // labelDimension reads the label's own measures in points. They are scaled here and offset
        // by pageOrigin when drawn.
        const QPointF position(labelDimension(Info::leftMargin, label) * s,
                               labelDimension(Info::topMargin, label) * s);
        const QSizeF size(labelDimension(Info::labelWidth, label) * s,
                          labelDimension(Info::labelHeight, label) * s);
        const double outer = real(label, Info::outerDiameter) * s;
        const double inner = real(label, Info::innerDiameter) * s;
        const Grid grid = gridOf(label, s);

        if (shape == DiscShape::Disc) {
            // The disc's diameter is its outerDiameter when given. Otherwise it is the larger of
            // the label's width and height, so a 300 × 290 label gives a 300-point disc.
            const double D = (label.contains(Info::outerDiameter)
                                  ? real(label, Info::outerDiameter)
                                  : std::max(labelDimension(Info::labelWidth, label),
                                             labelDimension(Info::labelHeight, label)))
                             * s;
            QPointF start = position;
            // Tray makers give the disc's centre rather than its corner.
            if (tray)
                start -= QPointF(D / 2, D / 2);
            // Discs step across the page by their diameter, not by the label's size, plus the
            // grid's gaps.
            forEachCell(grid, start, QSizeF(D, D), [&](qint64, const QPointF& at) {
                const QRectF box(pageOrigin + at, QSizeF(D, D));
                fill(painter, ovalPath(box), white);
                fill(painter, ovalPath(centredSquare(box, inner)), lightGray);
                drawFoldLines(painter, label, box.topLeft(), s);
            });
            continue;
        }
        // All other shapes step by the label's size. The origin chosen in each case is where that
        // label's fold lines are measured from.
        forEachCell(grid, position, size, [&](qint64, const QPointF& at) {
            const QRectF cell(pageOrigin + at, size);
            QPointF origin = cell.topLeft();
            switch (shape) {
            case DiscShape::Rectangle: {
                const platform::BezierPath outline =
                    label.contains(Info::cornerRadius)
                        ? roundedRectWithRect(cell, real(label, Info::cornerRadius) * s)
                        : rectPath(cell, 1);
                fill(painter, outline, white);
                stroke(painter, outline, lightGray);
                // Default fold lines are drawn only when the label has no foldLines key. When it
                // has one, the shared call after the switch draws them.
                if (!label.contains(QStringLiteral("foldLines")))
                    drawDefaultFoldLines(painter, name, cell, s);
                break;
            }
            case DiscShape::SlimCase:
            case DiscShape::TrayInside:
            case DiscShape::TrayOutside: {
                platform::BezierPath outline =
                    shape == DiscShape::SlimCase
                        ? LabelOutlines::slimCaseInsert(cell, cell.width(), false)
                        : LabelOutlines::trayInsert(cell, shape == DiscShape::TrayOutside, s,
                                                    false);
                // Width 0 gives these outlines the thinnest line for the stroke below.
                outline.setLineWidth(0);
                fill(painter, outline, white);
                stroke(painter, outline, lightGray);
                break;
            }
            case DiscShape::FullDisc:
            case DiscShape::Ring: {
                // The box is placed at the label's own position, not at the cell's, and sized by
                // outerDiameter alone.
                const QRectF box(pageOrigin + position, QSizeF(outer, outer));
                origin = box.topLeft();
                if (shape == DiscShape::FullDisc) {
                    fill(painter, ovalPath(box), white);
                    fill(painter, ovalPath(centredSquare(box, inner)), lightGray);
                } else {
                    // LightScribeTitle widens the gray centre more than LightScribeContent does.
                    // Both factors multiply the inner diameter.
                    const double factor = name == QLatin1String("LightScribeTitle")
                                              ? 1.3185185185185184
                                              : 1.0518518518518518;
                    fill(painter, ovalPath(centredSquare(box, 0.6216216216216216 * outer)), white);
                    fill(painter, ovalPath(centredSquare(box, inner * factor)), lightGray);
                    // Both edges, the outer diameter and the inner one, are stroked in dark gray
                    // over the fills.
                    stroke(painter, ovalPath(box), darkGray);
                    stroke(painter, ovalPath(centredSquare(box, inner)), darkGray);
                }
                break;
            }
            case DiscShape::BusinessCard: {
                // A circle as wide as the cell's longer side is clipped to the cell, so the card
                // shows as a disc cut flat on the shorter sides.
                const double diameter = std::max(cell.width(), cell.height());
                const QRectF circle = centredSquare(cell, diameter);
                origin = circle.topLeft();
                // Only the white fill is clipped. The hole drawn after the restore may spread past
                // the cell if inner is larger.
                context.saveGraphicsState();
                painter.setClipRect(cell, Qt::IntersectClip);
                fill(painter, ovalPath(circle), white);
                context.restoreGraphicsState();
                const platform::BezierPath hole = ovalPath(centredSquare(cell, inner), 0);
                fill(painter, hole, lightGray);
                stroke(painter, hole, lightGray);
                break;
            }
            case DiscShape::Disc:
            case DiscShape::Unknown: break;
            }
            // Every shape but Disc reaches here, so even an Unknown label draws its fold lines
            // from the cell's top-left.
            drawFoldLines(painter, label, origin, s);
        });
    }
    return miniature.image();
}

void LBLayoutSheetController::createPreviewImage()
{
    // Nothing changes when no row is selected or the row has no card, so the previous preview
    // image stays.
    const std::optional<QVariantMap> card = cardDictionaryAtIndex(_selectedRow);
    if (_selectedRow < 0 || !card)
        return;
    // The card's dimensions are converted to points first, because both preview functions scale by
    // points.
    const QVariantMap layout = convertDimensionsToPoints(*card, false);
    _previewImage =
        _selectedProjectType == DiscLabelsProject
            ? discPreviewImageForCard(layout, _selectedProjectType, _landscapeOrientationSelected)
            : previewImageForCard(layout, _selectedProjectType, _landscapeOrientationSelected);
    // Only whether the image is to be shown turned is recorded. The image itself is always drawn
    // upright.
    _previewTurned = _landscapeOrientationSelected;
}

void LBLayoutSheetController::updateCustomPreviewImage(const QImage& image,
                                                       bool landscapeOrientation)
{
    // The custom image replaces the previous one as given, with its own turn flag. changed() lets
    // observers redraw.
    _customPreviewImage = image;
    _customPreviewTurned = landscapeOrientation;
    Q_EMIT changed();
}
