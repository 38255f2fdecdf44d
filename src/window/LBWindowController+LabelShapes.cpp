// Outlines of the labels of a per-label layout: the lengths of an entry, the shape each
// `labelTypeDescription` stands for, the quarter turn, and the path of all label faces.
//
// Every outline runs like a rectangle path from the top-left corner to the right (as
// the platform's ovals do), so an outline appended reversed cuts a hole under the
// non-zero rule. Arcs are the platform path's, whose angles grow from +x towards +y in
// page coordinates.

#include "window/LBWindowController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "layouts/LBLayoutSheetController.h"
#include "layouts/LabelOutlines.h"
#include "platform/core/TextForms.h"

#include <QHash>
#include <QList>
#include <QPointF>

#include <algorithm>

double LBWindowController::dimensionForKey(const QString& key, const QVariantMap& fromDictionary)
{
    return LBLayoutSheetController::labelDimension(key, fromDictionary);
}

platform::BezierPath LBWindowController::roundedRectWithRect(const QRectF& rect,
                                                             double cornerRadius)
{
    return LabelOutlines::roundedRect(rect, cornerRadius);
}

LBWindowController::LabelShape LBWindowController::labelShapeForEntry(const QVariantMap& entry)
{
    // A description that is not listed maps to Rectangle, as does a missing one. Disc and
    // LightScribe entries are drawn alike by the callers below.
    static const QHash<QString, LabelShape> shapes = {
        {QStringLiteral("CDDisc"), LabelShape::Disc},
        {QStringLiteral("CDCore"), LabelShape::Disc},
        {QStringLiteral("CDMini"), LabelShape::Disc},
        {QStringLiteral("LabelFlashFull"), LabelShape::Disc},
        {QStringLiteral("DiscT@2"), LabelShape::Disc},
        {QStringLiteral("PappaVinylCD"), LabelShape::Disc},
        {QStringLiteral("PappaSuperCD"), LabelShape::Disc},
        {QStringLiteral("LightScribeFull"), LabelShape::LightScribe},
        {QStringLiteral("LightScribeContent"), LabelShape::LightScribe},
        {QStringLiteral("LightScribeTitle"), LabelShape::LightScribe},
        {QStringLiteral("CDSlimCaseInsert"), LabelShape::SlimCaseInsert},
        {QStringLiteral("SuperJewelBoxCDTrayInsertInside"), LabelShape::TrayInsertInside},
        {QStringLiteral("SuperJewelBoxDVDTrayInsertInside"), LabelShape::TrayInsertInside},
        {QStringLiteral("SuperJewelBoxCDTrayInsertOutside"), LabelShape::TrayInsertOutside},
        {QStringLiteral("SuperJewelBoxDVDTrayInsertOutside"), LabelShape::TrayInsertOutside},
    };
    const QVariant name = entry.value(QStringLiteral("labelTypeDescription"));
    // A description that is present but not a string, such as a number, also counts as a
    // rectangle.
    if (name.typeId() != QMetaType::QString)
        return LabelShape::Rectangle;
    return shapes.value(name.toString(), LabelShape::Rectangle);
}

std::optional<QVariantList> LBWindowController::labelEntries(const QVariantMap& layout)
{
    const QVariant labels = layout.value(DimensionInfo::labels);
    // A missing or non-list value gives nullopt, while an empty list is returned as an empty list.
    if (labels.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return labels.toList();
}

bool LBWindowController::rotatesLabels(const QVariantMap& layout)
{
    const QVariant value = layout.value(DimensionInfo::rotateLabels);
    // Only the string "YES" turns the labels; any other value, including a non-string, does not.
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("YES");
}

bool LBWindowController::centresFirstDisc(const QVariantMap& layout)
{
    // A manufacturer text that merely contains "CD Tray" is enough.
    return DimensionInfo::text(layout, DimensionInfo::paperManufacturer)
        .contains(QLatin1String("CD Tray"));
}

QRectF LBWindowController::entryRect(const QVariantMap& entry, const QRectF& bounds, bool rotated)
{
    const double x = dimensionForKey(DimensionInfo::leftMargin, entry);
    const double y = dimensionForKey(DimensionInfo::topMargin, entry);
    const double w = dimensionForKey(DimensionInfo::labelWidth, entry);
    const double h = dimensionForKey(DimensionInfo::labelHeight, entry);
    // Turned a quarter, the left margin is measured up from the bottom edge, the top margin
    // becomes x, and width and height swap. For example, bounds (0, 0, 600, 800) with x 20, y 30,
    // w 100 and h 50 give (30, 680, 50, 100) turned and (20, 30, 100, 50) otherwise.
    if (rotated)
        return QRectF(bounds.x() + y, bounds.y() + bounds.height() - x - w, h, w);
    return QRectF(bounds.x() + x, bounds.y() + y, w, h);
}

LBWindowController::DiscFace LBWindowController::discFace(double x, double y, double D, double d,
                                                          const QRectF& bounds, bool rotated)
{
    DiscFace face;
    // The circle is turned the way entryRect turns a label, as a square of side D.
    face.circle = rotated ? QRectF(bounds.x() + y, bounds.y() + bounds.height() - x - D, D, D)
                          : QRectF(bounds.x() + x, bounds.y() + y, D, D);
    // The hole is centred in the circle. For example, D 120 and d 15 put the hole 52.5 in from the
    // circle's corner.
    face.hole = QRectF(face.circle.x() + (D - d) / 2, face.circle.y() + (D - d) / 2, d, d);
    return face;
}

LBWindowController::DiscFace LBWindowController::discFaceForEntry(const QVariantMap& entry,
                                                                  bool centred,
                                                                  const QRectF& bounds,
                                                                  bool rotated)
{
    // The outer diameter is used when the entry gives one; otherwise it is the larger of the
    // label's width and height.
    const double D = entry.contains(DimensionInfo::outerDiameter)
                         ? DimensionInfo::real(entry, DimensionInfo::outerDiameter)
                         : std::max(dimensionForKey(DimensionInfo::labelWidth, entry),
                                    dimensionForKey(DimensionInfo::labelHeight, entry));
    double x = dimensionForKey(DimensionInfo::leftMargin, entry);
    double y = dimensionForKey(DimensionInfo::topMargin, entry);
    // When centred, the margins give the disc's centre, so the corner lies half a diameter up and
    // left of it.
    if (centred) {
        x -= D / 2;
        y -= D / 2;
    }
    return discFace(x, y, D, DimensionInfo::real(entry, DimensionInfo::innerDiameter), bounds,
                    rotated);
}

platform::BezierPath LBWindowController::insertOutline(LabelShape shape, const QVariantMap& entry,
                                                       const QRectF& bounds, bool rotated)
{
    // The rect is taken after any turn. The slim case insert also gets the unturned width, which
    // sets its proportions.
    const QRectF r = entryRect(entry, bounds, rotated);
    if (shape == LabelShape::SlimCaseInsert) {
        // Proportional to the width the entry gives, before any turn.
        return LabelOutlines::slimCaseInsert(r, dimensionForKey(DimensionInfo::labelWidth, entry),
                                             rotated);
    }
    // Only the two tray inserts reach this point; rectangles and discs have their own outlines.
    Q_ASSERT(shape == LabelShape::TrayInsertInside || shape == LabelShape::TrayInsertOutside);
    return LabelOutlines::trayInsert(r, shape == LabelShape::TrayInsertOutside, 1.0, rotated);
}

platform::BezierPath LBWindowController::rectangleOutline(const QVariantMap& entry,
                                                          const QRectF& bounds, bool rotated)
{
    const QRectF rect = entryRect(entry, bounds, rotated);
    // A corner radius in the entry rounds the rect; without one, the rect is plain.
    if (entry.contains(DimensionInfo::cornerRadius))
        return roundedRectWithRect(rect, DimensionInfo::real(entry, DimensionInfo::cornerRadius));
    return platform::BezierPath::withRect(rect);
}

std::optional<QRectF>
LBWindowController::firstLabelRectForViewBounds(const QRectF& viewBounds) const
{
    const LBDocument* doc = document();
    if (!doc)
        return std::nullopt;
    const QVariantMap& layout = doc->dimensionInfo();
    const std::optional<QVariantList> entries = labelEntries(layout);
    // There is no result without a document, without a label list, with an empty list, or when the
    // first entry is not a map.
    if (!entries || entries->isEmpty() || entries->first().typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap entry = entries->first().toMap();
    const bool rotated = rotatesLabels(layout);
    switch (const LabelShape shape = labelShapeForEntry(entry)) {
    case LabelShape::Disc:
    case LabelShape::LightScribe:
        // The first disc is centred on its margins exactly as when the whole path is built, so
        // this rect matches the first face in that path.
        return discFaceForEntry(entry, centresFirstDisc(layout), viewBounds, rotated).circle;
    case LabelShape::SlimCaseInsert:
    case LabelShape::TrayInsertInside:
    case LabelShape::TrayInsertOutside:
        return insertOutline(shape, entry, viewBounds, rotated).bounds();
    case LabelShape::Rectangle: return entryRect(entry, viewBounds, rotated);
    }
    // This is reached only by a value outside the enum.
    return std::nullopt;
}

std::optional<platform::BezierPath>
LBWindowController::discLabelsPathForViewBounds(const QRectF& bounds) const
{
    const LBDocument* doc = document();
    if (!doc)
        return std::nullopt;
    const QVariantMap& layout = doc->dimensionInfo();
    const std::optional<QVariantList> entries = labelEntries(layout);
    if (!entries)
        return std::nullopt;

    // Half a screen pixel more on every side, so the faces reach the pixels their edges
    // touch.
    const double grow = 0.5 / zoomFactor();
    // The faces are laid out from the edges of B, the grown bounds, exactly as they would be from
    // the bounds.
    const QRectF B = bounds.adjusted(-grow, -grow, grow, grow);
    const bool rotated = rotatesLabels(layout);
    const bool centred = centresFirstDisc(layout);

    platform::BezierPath path;
    // A skipped entry still counts in the index, so only the list's first position can be centred.
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const QVariant& value = entries->at(i);
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = value.toMap();
        switch (const LabelShape shape = labelShapeForEntry(entry)) {
        case LabelShape::Disc:
        case LabelShape::LightScribe: {
            const DiscFace face = discFaceForEntry(entry, i == 0 && centred, B, rotated);
            // Each disc adds its outer oval and then its hole reversed, so the hole stays empty
            // while separate faces do not cancel each other.
            path.appendBezierPathWithOvalInRect(face.circle);
            path.appendBezierPath(
                platform::BezierPath::withOvalInRect(face.hole).bezierPathByReversingPath());
            break;
        }
        case LabelShape::SlimCaseInsert:
        case LabelShape::TrayInsertInside:
        case LabelShape::TrayInsertOutside:
            path.appendBezierPath(insertOutline(shape, entry, B, rotated));
            break;
        case LabelShape::Rectangle:
            path.appendBezierPath(rectangleOutline(entry, B, rotated));
            break;
        }
    }
    // An empty label list gives an empty path, not nullopt.
    return path;
}
