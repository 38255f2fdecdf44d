// Around the text layout: the underline and strikethrough hooks, measuring a character
// range along the path, the pieces of a text line (descender breaks, the styled line),
// and objects and chain links placed along a path.

#include "geometry/LBPathText.h"

#include "geometry/LBPathGeometry.h"
#include "geometry/PTBezierLayoutManager.h"
#include "geometry/PTLinkPlacementFactory.h"
#include "geometry/PTObjectPlacementFactory.h"
#include "geometry/PTTextOnPathMetricsHelper.h"
#include "geometry/PathToolkitPrecondition.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QTransform>

#include <cmath>
#include <utility>

namespace LBPathText {

namespace {

// The message given to pathtoolkit::require when a placement factory is null; both placement
// functions below share it.
const char* const kFactoryWithoutProtocol =
    "Factory object (null) does not implement the required protocol";

} // namespace

// --- Underline and strikethrough hooks --------------------------------------------------------

void drawUnderlinePathForLayoutManager(const BezierPath& path, LayoutManager* layoutManager,
                                       double yOffset, QVariantMap* cache)
{
    // Without a layout manager, or when it has no text storage, there is nothing to underline, so
    // the call returns quietly.
    const TextStorage* storage = layoutManager ? layoutManager->textStorage() : nullptr;
    if (!storage)
        return;
    // Underline style runs are walked over the whole storage. A run whose value converts to an int
    // above zero is handed to the range overload; an absent attribute converts to 0 and is
    // skipped.
    storage->attributedString().enumerateAttribute(
        platform::UnderlineStyleAttributeName, Range(0, storage->length()),
        [&](const QVariant& value, const Range& range, bool&) {
            if (value.toInt() > 0)
                drawUnderlinePathForLayoutManager(path, layoutManager, range, yOffset, cache);
        });
}

void drawUnderlinePathForLayoutManager(const BezierPath&, LayoutManager*, const Range&, double,
                                       QVariantMap*)
{}

void drawStrikethroughPathForLayoutManager(const BezierPath&, LayoutManager*, double, QVariantMap*)
{}

void drawStrikethroughPathForLayoutManager(const BezierPath&, LayoutManager*, const Range&, double,
                                           QVariantMap*)
{}

// --- Pieces for text lines ----------------------------------------------------------------------

void pathPosition(const BezierPath& path, double* position, double* andLength,
                  const AttributedString& forCharactersOfString, const Range& inRange)
{
    // Both outputs are needed; if either is null, no layout is done and neither output is written.
    if (!position || !andLength)
        return;
    // The helper gathers the position and length of `inRange` while the layout runs, so its range
    // must be set before layoutStringOnPath.
    PTTextOnPathMetricsHelper helper;
    helper.setCharacterRange(inRange);
    LayoutManager* manager = textOnPathLayoutManager();
    // The storage is owned here and freed on return; the layout only borrows it.
    const std::unique_ptr<TextStorage> storage =
        preadjustedTextStorageWithString(path, &forCharactersOfString, manager);
    // The helper takes part in this layout, and its position and length are read once the call
    // returns.
    layoutStringOnPath(path, storage.get(), 0, 0, &helper, manager, nullptr);
    *position = helper.position();
    *andLength = helper.length();
}

std::optional<QList<QPointF>> descenderBreaksForString(const BezierPath&,
                                                       const AttributedString& string,
                                                       const Range& range, double underlineOffset)
{
    // Only the given range is laid out; an empty substring gives no breaks.
    AttributedString text = string.attributedSubstringFromRange(range);
    if (text.isEmpty())
        return std::nullopt;
    // Left aligned, whatever the paragraphs say otherwise.
    QList<std::pair<Range, platform::ParagraphStyle>> styles;
    // Styles are gathered first and applied after the enumeration, so the string is not changed
    // while it is being walked. A run with no ParagraphStyle gets a default style, which is also
    // set to left aligned.
    text.enumerateAttribute(platform::ParagraphStyleAttributeName, Range(0, text.length()),
                            [&](const QVariant& value, const Range& run, bool&) {
                                platform::ParagraphStyle style;
                                if (value.metaType()
                                    == QMetaType::fromType<platform::ParagraphStyle>())
                                    style = value.value<platform::ParagraphStyle>();
                                style.alignment = platform::ParagraphStyle::Alignment::Left;
                                styles.append({run, style});
                            });
    for (const auto& [run, style] : std::as_const(styles))
        text.addAttribute(platform::ParagraphStyleAttributeName, QVariant::fromValue(style), run);

    TextStorage storage(text);
    PTBezierLayoutManager manager;
    // The very large container keeps the line width from forcing line breaks.
    manager.setTextContainer(std::make_unique<platform::TextContainer>(QSizeF(1000000, 1000000)));
    storage.addLayoutManager(&manager);
    const Range glyphs = manager.glyphRangeForTextContainer(manager.textContainer());
    // Drawing the glyphs is what builds manager.textPath(), which is read at the end.
    manager.drawGlyphsForGlyphRange(glyphs, QPointF(0, 0));
    // The outlines are y down, so the underline lies its offset below the first line's
    // baseline.
    const double baseline =
        manager.lineFragmentRectForGlyphAtIndex(0).y() + manager.locationForGlyphAtIndex(0).y();
    // The absolute value makes the offset's sign irrelevant: a baseline of 12 with an offset of -2
    // gives y = 14.
    const double y = std::abs(underlineOffset) + baseline;
    // The manager is detached before the storage goes out of scope; its textPath is still read
    // afterwards.
    storage.removeLayoutManager(&manager);
    // A y that is not above zero, NaN included, gives no breaks.
    if (!(y > 0))
        return std::nullopt;
    // The x values of these crossings are taken in pairs by textLinePathWithMask as the entry and
    // exit of each descender.
    return intersectingPointsWithHorizontalLineAtY(manager.textPath(), y);
}

std::optional<BezierPath> textLinePathWithMask(const BezierPath& path, int mask,
                                               double startPosition, double length, double offset,
                                               double lineThickness,
                                               const std::optional<QList<QPointF>>& descenderBreaks,
                                               double grotThreshold)
{
    // The low four bits choose the line: none set means no line, bit 2 doubles the thickness and
    // bit 8 makes a double line.
    if ((mask & 0xF) == 0)
        return std::nullopt;
    double thickness = lineThickness;
    if (mask & 2)
        thickness *= 2;
    const bool doubleLine = mask & 8;
    if (doubleLine) {
        // With mask 2|8 and a thickness of 1, the thickness becomes 2 and then 1.5, and the offset
        // grows by 0.75.
        thickness *= 0.75;
        offset += thickness * 0.5;
    }

    BezierPath base;
    if (!descenderBreaks) {
        base = LBPathGeometry::bezierPathByTrimmingFromLengthToLength(path, startPosition, length);
    } else {
        const QList<QPointF>& breaks = *descenderBreaks;
        // With a grotThreshold of 10, the line stops 8 points before and resumes 8 points after
        // each descender.
        const double gap = grotThreshold * 0.3 + 5.0;
        bool first = true;
        auto appendPiece = [&](double from, double to) {
            // The first piece is always kept. Later pieces are kept only when longer than
            // grotThreshold, so short scraps between descenders are dropped.
            if (first || to - from > grotThreshold)
                base.appendBezierPath(
                    LBPathGeometry::bezierPathByTrimmingFromLengthToLength(path, from, to - from));
            first = false;
        };
        double from = startPosition;
        // Breaks are read in pairs; an unpaired last point is ignored. Their x values count from
        // the start of the text, so startPosition is added.
        for (qsizetype i = 0; i + 1 < breaks.size(); i += 2) {
            appendPiece(from, startPosition + breaks.at(i).x() - gap);
            from = startPosition + breaks.at(i + 1).x() + gap;
        }
        appendPiece(from, startPosition + length);
    }

    // This is set on the base before the offset, which works on the flattened path.
    base.setFlatness(0.1);
    // The offset is negated, so a positive offset puts the line to the left of travel (towards -y
    // on a path running towards +x).
    BezierPath line = LBPathGeometry::paralleloidPathWithOffset2(base, -offset);
    if (doubleLine)
        line.appendBezierPath(
            LBPathGeometry::paralleloidPathWithOffset2(base, -offset + 2 * thickness));
    line.setLineWidth(thickness);
    // Bits 0x100 to 0x400 choose a dash pattern; any other value there leaves the line solid.
    switch (mask & 0xF00) {
    case 0x100: line.setLineDash({1, 1}, 0); break;
    case 0x200: line.setLineDash({4, 2}, 0); break;
    case 0x300: line.setLineDash({4, 2, 1, 2}, 0); break;
    case 0x400: line.setLineDash({4, 2, 1, 2, 1, 2}, 0); break;
    default: break;
    }
    return line;
}

// --- Objects along a path ------------------------------------------------------------------------

std::optional<QVariantList> placeObjectsOnPathAtInterval(const BezierPath& path, double interval,
                                                         PTObjectPlacementFactory* factoryObject,
                                                         void* userInfo)
{
    // A null factory breaks the precondition, and a release build returns nothing.
    if (!pathtoolkit::require(factoryObject, "LBPathText", kFactoryWithoutProtocol))
        return std::nullopt;
    // An interval of 0, a negative one or NaN is refused, since the loop below could never end.
    if (path.elementCount() < 2 || !(interval > 0))
        return std::nullopt;
    const double total = LBPathGeometry::length(path);
    QVariantList objects;
    // Distances as multiples, so a sum of rounded steps cannot miss the path's end.
    for (qint64 i = 0; double(i) * interval <= total; ++i) {
        const double distance = double(i) * interval;
        double slope = 0;
        const QPointF point = LBPathGeometry::pointOnPathAtLength(path, distance, &slope);
        const QVariant object =
            factoryObject->placeObjectAtPoint(point, path, distance, slope, userInfo);
        // Invalid values from the factory are skipped, so the list returned may be empty.
        if (object.isValid())
            objects.append(object);
    }
    return objects;
}

std::optional<BezierPath>
bezierPathWithObjectsOnPathAtInterval(const BezierPath& path, double interval,
                                      PTObjectPlacementFactory* factoryObject, void* userInfo)
{
    const std::optional<QVariantList> objects =
        placeObjectsOnPathAtInterval(path, interval, factoryObject, userInfo);
    // Values that are not paths are ignored, so the result can still be an empty path.
    if (!objects || objects->isEmpty())
        return std::nullopt;
    BezierPath joined;
    for (const QVariant& object : *objects) {
        if (object.metaType() == QMetaType::fromType<BezierPath>())
            joined.appendBezierPath(object.value<BezierPath>());
    }
    return joined;
}

BezierPath bezierPathWithPath(const BezierPath& path, const BezierPath& other, double atInterval)
{
    BezierPath result;
    if (path.elementCount() < 2 || !(atInterval > 0))
        return result;
    const double total = LBPathGeometry::length(path);
    // Each copy is rotated about its own bounds centre, then moved so that centre lands on the
    // point.
    const QPointF centre = LBPathGeometry::centreOfBounds(other);
    for (qint64 i = 0; double(i) * atInterval <= total; ++i) {
        double slope = 0;
        const QPointF point =
            LBPathGeometry::pointOnPathAtLength(path, double(i) * atInterval, &slope);
        const QPointF shift = point - centre;
        // The slope from pointOnPathAtLength is used directly as the angle, in radians.
        result.appendBezierPath(LBPathGeometry::rotatedPath(other, slope, centre)
                                    .transformed(QTransform::fromTranslate(shift.x(), shift.y())));
    }
    return result;
}

std::optional<QVariantList>
placeLinksOnPathWithEvenLinkLength(const BezierPath& path, double evenLinkLength,
                                   double oddLinkLength, PTLinkPlacementFactory* factoryObject,
                                   void* userInfo)
{
    if (!pathtoolkit::require(factoryObject, "LBPathText", kFactoryWithoutProtocol))
        return std::nullopt;
    // Both link lengths must be positive for the loop to advance.
    if (path.elementCount() < 2 || !(evenLinkLength > 0) || !(oddLinkLength > 0))
        return std::nullopt;
    const double total = LBPathGeometry::length(path);
    QVariantList links;
    // Each link starts where the previous one ended, which need not lie on the path.
    QPointF previous = LBPathGeometry::firstPoint(path);
    double distance = 0;
    for (int number = 0;; ++number) {
        // Link 0 and every even-numbered link use evenLinkLength.
        const double linkLength = number % 2 ? oddLinkLength : evenLinkLength;
        distance += linkLength;
        // Distances are summed along the path. A link that would pass the end is not placed, so
        // there is never a partial link.
        if (distance > total)
            break;
        const QPointF target = LBPathGeometry::pointOnPathAtLength(path, distance);
        const double aim = std::atan2(target.y() - previous.y(), target.x() - previous.x());
        const QPointF end = previous + linkLength * QPointF(std::cos(aim), std::sin(aim));
        // The link's end is `linkLength` from `previous` in the direction of the target, so it may
        // leave the path on a bend. For example, previous (0, 0), target (3, 4) and length 5 give
        // an end of (3, 4).
        const QVariant link =
            factoryObject->placeLinkFromPoint(previous, end, path, number, userInfo);
        if (link.isValid())
            links.append(link);
        previous = end;
    }
    return links;
}

std::optional<QVariantList> placeLinksOnPathWithLinkLength(const BezierPath& path,
                                                           double linkLength,
                                                           PTLinkPlacementFactory* factoryObject,
                                                           void* userInfo)
{
    // The even and odd lengths are the same, so every link is equally long.
    return placeLinksOnPathWithEvenLinkLength(path, linkLength, linkLength, factoryObject,
                                              userInfo);
}

} // namespace LBPathText
