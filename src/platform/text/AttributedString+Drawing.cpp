// Measuring and drawing an attributed string on its own, through a layout manager of
// its own with a container without padding.

#include "platform/text/AttributedString.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>

namespace platform {

namespace {

// Taken as the size of a side that has no limit.
constexpr qreal Unlimited = 10000000;

// A text laid out in a container of the given size with no padding.
class StandaloneLayout
{
public:
    // The container's padding is 0, so text starts at its edge. The layout manager owns the
    // container, and _container is a plain pointer kept only for queries while the manager lives.
    StandaloneLayout(const AttributedString& string, const QSizeF& size)
        : _storage(string), _limits(size)
    {
        auto container = std::make_unique<TextContainer>(size);
        container->setLineFragmentPadding(0);
        _container = container.get();
        _layoutManager.setTextContainer(std::move(container));
        _storage.addLayoutManager(&_layoutManager);
    }
    // Detaches the manager from the storage before the members are destroyed, so the storage is
    // not left pointing at it.
    ~StandaloneLayout() { _storage.removeLayoutManager(&_layoutManager); }

    LayoutManager& layoutManager() { return _layoutManager; }
    const TextContainer* container() const { return _container; }
    Range glyphs() const { return _layoutManager.glyphRangeForTextContainer(_container); }
    QRectF usedRect() const { return _layoutManager.usedRectForTextContainer(_container); }
    QSizeF limits() const { return _limits; }

private:
    TextStorage _storage;
    QSizeF _limits;
    LayoutManager _layoutManager;
    const TextContainer* _container = nullptr;
};

} // namespace

QFont AttributedString::defaultFont()
{
    // The application's font family and style, at 12 points.
    QFont font = QGuiApplication::font();
    font.setPointSizeF(12);
    return font;
}

QSizeF AttributedString::size() const
{
    // An empty string measures (0, 0) without laying anything out.
    if (isEmpty())
        return QSizeF(0, 0);
    StandaloneLayout layout(*this, QSizeF(Unlimited, Unlimited));
    return layout.usedRect().size();
}

AttributedString AttributedString::truncateWithEllipsisToWidth(qreal width) const
{
    // A string that already fits is returned unchanged.
    if (size().width() <= width)
        return *this;
    const QString ellipsis(QChar(0x2026));
    // The longest head that fits with the ellipsis: widths grow with the length.
    const auto shortened = [this, &ellipsis](qsizetype kept) {
        AttributedString head = attributedSubstringFromRange(Range(0, kept));
        head.replaceCharactersInRange(Range(kept, 0), ellipsis);
        return head;
    };
    // Binary search over the number of characters kept. The middle rounds up so that `low =
    // middle` always moves and the loop ends: with low 0 and high 1, middle is 1, and then either
    // low becomes 1 or high becomes 0.
    qsizetype low = 0;
    qsizetype high = length();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (shortened(middle).size().width() <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // When not even the ellipsis alone fits, low stays 0 and the ellipsis alone is returned.
    return shortened(low);
}

namespace {

// The limits of a layout for boundingRectWithSize.
QSizeF boundingLimits(const QSizeF& size, int options)
{
    // Without UsesLineFragmentOrigin both sides are unlimited, and a side of 0 or less is
    // unlimited too. For example, size (200, 0) with the option gives (200, Unlimited).
    const bool fromLineOrigin = options & AttributedString::UsesLineFragmentOrigin;
    return QSizeF(fromLineOrigin && size.width() > 0 ? size.width() : Unlimited,
                  fromLineOrigin && size.height() > 0 ? size.height() : Unlimited);
}

// boundingRectWithSize of the text laid out in its limits.
QRectF boundingRect(StandaloneLayout& layout, const QSizeF& size, int options)
{
    const bool fromLineOrigin = options & AttributedString::UsesLineFragmentOrigin;
    const bool limitedWidth = fromLineOrigin && size.width() > 0;
    LayoutManager& manager = layout.layoutManager();

    QRectF rect;
    // With device metrics, the rectangle is the union of the glyph outlines' bounds. Each outline
    // is placed at its line fragment's top-left plus the glyph's location, and glyphs with an
    // empty outline are skipped.
    if (options & AttributedString::UsesDeviceMetrics) {
        const Range glyphs = layout.glyphs();
        for (qsizetype g = glyphs.location; g < glyphs.end(); ++g) {
            const QRectF ink = manager.outlineForGlyphAtIndex(g).boundingRect();
            if (ink.isEmpty())
                continue;
            const QPointF place = manager.lineFragmentRectForGlyphAtIndex(g).topLeft()
                                  + manager.locationForGlyphAtIndex(g);
            // The first inked glyph starts the union.
            rect = rect.isNull() ? ink.translated(place) : rect.united(ink.translated(place));
        }
    } else {
        rect = layout.usedRect();
    }
    // Without a width the alignment has nothing to align to: the text starts at x = 0.
    if (!limitedWidth)
        rect.translate(-layout.usedRect().left(), 0);
    // Otherwise the rectangle is relative to the first line's baseline origin.
    if (!fromLineOrigin && layout.glyphs().length > 0) {
        // The first line's baseline is its fragment's top plus the first glyph's y location;
        // shifting by it puts the baseline at y = 0.
        const QRectF firstLine = manager.lineFragmentRectForGlyphAtIndex(0);
        rect.translate(0, -(firstLine.top() + manager.locationForGlyphAtIndex(0).y()));
    }
    return rect;
}

} // namespace

QRectF AttributedString::boundingRectWithSize(const QSizeF& size, int options) const
{
    if (isEmpty())
        return QRectF();
    StandaloneLayout layout(*this, boundingLimits(size, options));
    return boundingRect(layout, size, options);
}

QList<QRectF> AttributedString::boundingRectsWithSize(const QSizeF& size,
                                                      const QList<int>& options) const
{
    // An empty string gives one empty rectangle for each option, with no layout.
    if (isEmpty())
        return QList<QRectF>(options.size());
    QList<QRectF> rects;
    std::optional<StandaloneLayout> layout;
    for (const int each : options) {
        // Laid out again only for other limits.
        const QSizeF limits = boundingLimits(size, each);
        // Consecutive options with equal limits share one layout; emplace destroys the previous
        // layout before making the next.
        if (!layout || layout->limits() != limits)
            layout.emplace(*this, limits);
        rects.append(boundingRect(*layout, size, each));
    }
    return rects;
}

void AttributedString::drawAtPoint(const QPointF& point, QPainter& painter) const
{
    if (isEmpty())
        return;
    StandaloneLayout layout(*this, QSizeF(Unlimited, Unlimited));
    // Shifting by the used rectangle's left puts the text's own left edge at the point, as size()
    // and unlimited-width bounding rectangles measure it.
    layout.layoutManager().drawGlyphsForGlyphRange(
        layout.glyphs(), point - QPointF(layout.usedRect().left(), 0), painter);
}

} // namespace platform
