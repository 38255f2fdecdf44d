/*
 * Answers questions about the glyphs, lines and rectangles of a text storage's text from one
 * Layout, which layout() makes on first need and invalidateLayout() drops whenever the container,
 * the storage, the shown runs or the text change. layout() first looks in the storage's
 * TextLayoutCache for a layout made with the same width, padding, container presence and shown
 * runs, and reuses it when the height matches or makes no difference. Otherwise it typesets a new
 * one, evicting the least recently used entry once the cache is full. The glyph, line and
 * rectangle queries all read that Layout's tables, and the container queries answer only for the
 * manager's own container. Temporary attributes live apart in an AttributedString of spaces that
 * is sized to the text on first use and kept in step with edits.
 */
#include "platform/text/LayoutManager.h"

#include "platform/text/LayoutManager+Layout.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/TextView.h"

#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <limits>

namespace platform {

LayoutManager::LayoutManager() = default;

// Unlinks both sides, so neither the storage nor the container keeps a pointer to a destroyed
// manager.
LayoutManager::~LayoutManager()
{
    if (_textStorage)
        _textStorage->removeLayoutManager(this);
    if (_textContainer)
        _textContainer->_layoutManager = nullptr;
}

void LayoutManager::setTextContainer(std::unique_ptr<TextContainer> container)
{
    // The outgoing container is detached before the move destroys it, and the new one is pointed
    // back at this manager.
    if (_textContainer)
        _textContainer->_layoutManager = nullptr;
    _textContainer = std::move(container);
    if (_textContainer)
        _textContainer->_layoutManager = this;
    // The container's size and padding choose the layout, so the old one no longer applies.
    invalidateLayout();
}

void LayoutManager::invalidateLayout()
{
    _layout.reset();
}

void LayoutManager::ensureLayoutForTextContainer(const TextContainer*) const
{
    layout();
}

// Returns the held layout, or finds or makes one; _layout holds it until invalidateLayout(), so
// repeated queries typeset at most once.
const LayoutManager::Layout& LayoutManager::layout() const
{
    if (_layout)
        return *_layout;
    if (!_textStorage) {
        // One shared empty layout: a manager with no storage reports no glyphs, no lines and no
        // extra fragment.
        static const auto nothing = std::make_shared<const Layout>();
        _layout = nothing;
        return *_layout;
    }
    const TextContainer* container = _textContainer.get();
    TextLayoutCache::Entry wanted;
    // With no container, the size of a default TextContainer is used with zero padding and
    // hasContainer false, which typesets at that width with no line in any container.
    wanted.containerSize = container ? container->containerSize() : TextContainer().containerSize();
    wanted.padding = container ? container->lineFragmentPadding() : 0;
    wanted.hasContainer = container != nullptr;
    // The shown runs belong in the key, because each run is laid out as its shown text and so
    // changes the glyphs.
    wanted.shownRuns = shownRuns();

    // The text's own layout for a container like this one, when it has one.
    std::shared_ptr<TextLayoutCache>& cache = _textStorage->_layouts;
    if (!cache)
        cache = std::make_shared<TextLayoutCache>();
    QList<TextLayoutCache::Entry>& entries = cache->entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TextLayoutCache::Entry& entry = entries.at(i);
        // The exact width: a layout laid out for another width may break its lines
        // elsewhere. The height too, unless the layout is the same at the height wanted (a
        // text measured in a container of unlimited height, and drawn in its box).
        if (entry.containerSize.width() == wanted.containerSize.width()
            && (entry.containerSize.height() == wanted.containerSize.height()
                || entry.layout->laysOutAlikeAtHeight(wanted.containerSize.height()))
            && entry.padding == wanted.padding && entry.hasContainer == wanted.hasContainer
            && entry.shownRuns == wanted.shownRuns) {
            // Moving a hit to the end keeps the most recently used last, so removeFirst() below
            // evicts the least recently used: with A B C D, a hit on B gives A C D B, and the next
            // miss drops A.
            entries.move(i, entries.size() - 1);
            // The manager shares ownership with the cache entry, so the layout stays alive while
            // either one still holds it.
            _layout = entries.constLast().layout;
            return *_layout;
        }
    }
    // A miss: the text is typeset afresh with the wanted key, and the result is stored in the
    // cache and held by this manager.
    auto laidOut = std::make_shared<Layout>();
    laidOut->typeset(_textStorage->attributedString(), wanted.containerSize, wanted.padding,
                     wanted.hasContainer, wanted.shownRuns);
    wanted.layout = laidOut;
    if (entries.size() >= TextLayoutCache::Capacity)
        entries.removeFirst();
    entries.append(wanted);
    _layout = std::move(laidOut);
    return *_layout;
}

void LayoutManager::setShownTextOfRuns(const QString& attribute, ShownRunText shownText)
{
    _shownRunsAttribute = attribute;
    _shownRunText = std::move(shownText);
    invalidateLayout();
}

QList<std::pair<Range, QString>> LayoutManager::shownRuns() const
{
    QList<std::pair<Range, QString>> runs;
    // With no callback or no storage there are no runs, so the cache key holds an empty list.
    if (!_shownRunText || !_textStorage)
        return runs;
    const AttributedString& text = _textStorage->attributedString();
    text.enumerateAttribute(_shownRunsAttribute, Range(0, text.length()),
                            [&](const QVariant& value, const Range& range, bool&) {
                                // Runs whose attribute value is null, or whose shown text is
                                // empty, are skipped and laid out as their own characters.
                                if (value.isNull() || range.isEmpty())
                                    return;
                                QString shown =
                                    _shownRunText(text.string().mid(range.location, range.length));
                                if (shown.isEmpty())
                                    return;
                                // A run is laid out as one cluster, so its shown text carries no
                                // break: each line or paragraph separator becomes a space.
                                for (QChar& c : shown) {
                                    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator
                                        || c == QChar::LineSeparator)
                                        c = u' ';
                                }
                                runs.append({range, shown});
                            });
    return runs;
}

void LayoutManager::setTextStorage(TextStorage* storage)
{
    _textStorage = storage;
    // Temporary attributes belong to the old text's characters, so they are dropped with it.
    resetTemporaryAttributes();
    invalidateLayout();
    if (TextView* view = _textContainer ? _textContainer->textView() : nullptr)
        view->textStorageChanged();
}

void LayoutManager::textStorageEdited(int mask, const Range& editedRange, qsizetype changeInLength)
{
    // Only character edits move positions; nothing is done when no temporary attributes were ever
    // made.
    if ((mask & TextStorage::EditedCharacters) && !_temporaryAttributes.isEmpty()) {
        // Keep the temporary attributes on the characters they were given to.
        const Range before(editedRange.location, editedRange.length - changeInLength);
        _temporaryAttributes.replaceCharactersInRange(before, QString(editedRange.length, u' '));
        _temporaryAttributes.setAttributes({}, editedRange);
    }
    invalidateLayout();
    if (TextView* view = _textContainer ? _textContainer->textView() : nullptr)
        view->textStorageEdited(mask, editedRange, changeInLength);
}

void LayoutManager::resetTemporaryAttributes()
{
    // None until the first is given (see temporaryAttributes()): a text drawn once, as each
    // label of a printed sheet is, makes none.
    _temporaryAttributes = AttributedString();
}

// The attribute string is made, or remade blank, as spaces of the text's length whenever the
// lengths differ, such as on first use after a reset.
AttributedString& LayoutManager::temporaryAttributes()
{
    const qsizetype length = _textStorage ? _textStorage->length() : 0;
    if (_temporaryAttributes.length() != length)
        _temporaryAttributes = AttributedString(QString(length, u' '));
    return _temporaryAttributes;
}

// --- Glyphs ---

qsizetype LayoutManager::numberOfGlyphs() const
{
    return layout().glyphs.size();
}

// Out-of-range indexes give glyph 0 rather than failing.
quint32 LayoutManager::glyphAtIndex(qsizetype glyphIndex) const
{
    const Layout& l = layout();
    return glyphIndex >= 0 && glyphIndex < l.glyphs.size() ? l.glyphs.at(glyphIndex).glyph : 0;
}

QRawFont LayoutManager::fontForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Layout& l = layout();
    // Glyphs that are not shown carry font −1 and get an empty QRawFont.
    if (glyphIndex < 0 || glyphIndex >= l.glyphs.size() || l.glyphs.at(glyphIndex).font < 0)
        return QRawFont();
    return l.fonts.at(l.glyphs.at(glyphIndex).font);
}

QPainterPath LayoutManager::outlineForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Layout& l = layout();
    if (glyphIndex < 0 || glyphIndex >= l.glyphs.size())
        return QPainterPath();
    return l.outline(glyphIndex);
}

bool LayoutManager::notShownAttributeForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Layout& l = layout();
    return glyphIndex < 0 || glyphIndex >= l.glyphs.size() || !l.glyphs.at(glyphIndex).shown;
}

// --- Characters and glyphs ---

qsizetype LayoutManager::characterIndexForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Layout& l = layout();
    // Indexes are clamped: a negative one maps to 0 and one past the glyphs maps to the text
    // length, which is the size of glyphForCharacter.
    if (glyphIndex < 0)
        return 0;
    if (glyphIndex >= l.glyphs.size())
        return l.glyphForCharacter.size();
    return l.glyphs.at(glyphIndex).character;
}

qsizetype LayoutManager::glyphIndexForCharacterAtIndex(qsizetype characterIndex) const
{
    const Layout& l = layout();
    // As above: a negative index maps to glyph 0 and one past the text maps to the glyph count.
    if (characterIndex < 0)
        return 0;
    if (characterIndex >= l.glyphForCharacter.size())
        return l.glyphs.size();
    return l.glyphForCharacter.at(characterIndex);
}

Range LayoutManager::glyphRangeForCharacterRange(const Range& characterRange,
                                                 Range* actualCharacterRange) const
{
    const Layout& l = layout();
    const qsizetype length = l.glyphForCharacter.size();
    // The range is clamped to the text; an empty result stands for an insertion point and maps to
    // a zero-length glyph range there.
    const Range characters = characterRange.clampedTo(length);
    if (characters.isEmpty()) {
        if (actualCharacterRange)
            *actualCharacterRange = characters;
        return Range(glyphIndexForCharacterAtIndex(characters.location), 0);
    }
    // The range runs from the first character's glyph to just past the last character's glyph,
    // then grows over glyphs sharing that first character: if character 4 maps to glyph 6 and
    // glyph 7 also starts at 4, end becomes 8.
    const qsizetype first = l.glyphForCharacter.at(characters.location);
    qsizetype end = l.glyphForCharacter.at(characters.end() - 1) + 1;
    // The other glyphs of the last cluster (marks after its first glyph).
    while (end < l.glyphs.size() && l.glyphs.at(end).character == l.glyphs.at(end - 1).character)
        ++end;
    if (actualCharacterRange) {
        // The actual range can be wider than asked: it starts at the first glyph's first character
        // (a ligature over 2–3 asked for 3 starts at 2) and ends where the last glyph's characters
        // end.
        const qsizetype start = l.glyphs.at(first).character;
        *actualCharacterRange =
            Range(start, l.characterRangeOfGlyph(end - 1, length).end() - start);
    }
    return Range(first, end - first);
}

Range LayoutManager::characterRangeForGlyphRange(const Range& glyphRange,
                                                 Range* actualGlyphRange) const
{
    const Layout& l = layout();
    const qsizetype length = l.glyphForCharacter.size();
    const Range glyphs = glyphRange.clampedTo(l.glyphs.size());
    if (glyphs.isEmpty()) {
        if (actualGlyphRange)
            *actualGlyphRange = glyphs;
        return Range(characterIndexForGlyphAtIndex(glyphs.location), 0);
    }
    const qsizetype start = l.glyphs.at(glyphs.location).character;
    // characterRangeOfGlyph reaches up to the next glyph's differing first character, so a
    // ligature's trailing characters are included.
    const Range characters(start, l.characterRangeOfGlyph(glyphs.end() - 1, length).end() - start);
    if (actualGlyphRange)
        *actualGlyphRange = glyphRangeForCharacterRange(characters);
    return characters;
}

// --- The container ---

Range LayoutManager::glyphRangeForTextContainer(const TextContainer* container) const
{
    // Only this manager's own container is answered; any other gets an empty range.
    if (!container || container != _textContainer.get())
        return Range();
    return Range(0, layout().glyphsInContainer);
}

QRectF LayoutManager::usedRectForTextContainer(const TextContainer* container) const
{
    if (!container || container != _textContainer.get())
        return QRectF();
    return layout().usedRect;
}

Range LayoutManager::glyphRangeForBoundingRect(const QRectF& rect,
                                               const TextContainer* container) const
{
    if (!container || container != _textContainer.get())
        return Range();
    const Layout& l = layout();
    qsizetype start = -1;
    qsizetype end = -1;
    // Stops at the first line not in the container; the result spans from the first meeting line's
    // first glyph to the last meeting line's end, including any lines between that do not meet.
    for (const Layout::Line& line : l.lines) {
        if (!line.inContainer)
            break;
        const QRectF& f = line.fragment;
        // Strict comparisons: a fragment only touching the rect along an edge does not meet it, so
        // a bottom of 20 against a top of 20 is left out.
        const bool meets = f.top() < rect.bottom() && f.bottom() > rect.top()
                           && f.left() < rect.right() && f.right() > rect.left();
        if (!meets)
            continue;
        if (start < 0)
            start = line.glyphs.location;
        end = line.glyphs.end();
    }
    return start < 0 ? Range() : Range(start, end - start);
}

QRectF LayoutManager::boundingRectForGlyphRange(const Range& glyphRange,
                                                const TextContainer* container) const
{
    if (!container || container != _textContainer.get())
        return QRectF();
    const Layout& l = layout();
    // Only glyphs in the container are measured; the rest have no place.
    const Range glyphs = glyphRange.clampedTo(l.glyphsInContainer);
    if (glyphs.isEmpty()) {
        // The place where a glyph would go: before glyph location, or after the last.
        if (glyphs.location < l.glyphsInContainer) {
            const Layout::Glyph& glyph = l.glyphs.at(glyphs.location);
            const Layout::Line& line = l.lines.at(glyph.line);
            return QRectF(glyph.left, line.fragment.top(), 0, line.used.height());
        }
        if (glyphs.location > 0) {
            const Layout::Glyph& glyph = l.glyphs.at(glyphs.location - 1);
            const Layout::Line& line = l.lines.at(glyph.line);
            return QRectF(glyph.right, line.fragment.top(), 0, line.used.height());
        }
        return QRectF();
    }
    // Seeded with extreme values, so the first glyph sets all four edges.
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    qreal top = left;
    qreal bottom = right;
    for (qsizetype g = glyphs.location; g < glyphs.end(); ++g) {
        const Layout::Glyph& glyph = l.glyphs.at(g);
        const Layout::Line& line = l.lines.at(glyph.line);
        left = std::min(left, glyph.left);
        right = std::max(right, glyph.right);
        top = std::min(top, line.fragment.top());
        // The bottom is the line's used height below its fragment's top, not the full fragment
        // height.
        bottom = std::max(bottom, line.fragment.top() + line.used.height());
    }
    return QRectF(left, top, right - left, bottom - top);
}

QList<QRectF> LayoutManager::rectArrayForCharacterRange(const Range& characterRange,
                                                        const TextContainer* container) const
{
    QList<QRectF> rects;
    if (!container || container != _textContainer.get() || characterRange.isEmpty())
        return rects;
    const Layout& l = layout();
    // The character range first widens to whole clusters, then is clamped to the glyphs in the
    // container.
    const Range glyphs = glyphRangeForCharacterRange(characterRange).clampedTo(l.glyphsInContainer);
    int currentLine = -1;
    for (qsizetype g = glyphs.location; g < glyphs.end(); ++g) {
        const Layout::Glyph& glyph = l.glyphs.at(g);
        const QRectF& fragment = l.lines.at(glyph.line).fragment;
        // One rect per run of glyphs on a line: a change of line starts a new rect spanning the
        // glyph with the fragment's full height, and later glyphs on that line widen it, so a
        // range over two lines yields two rects.
        if (glyph.line != currentLine) {
            currentLine = glyph.line;
            rects.append(
                QRectF(glyph.left, fragment.top(), glyph.right - glyph.left, fragment.height()));
            continue;
        }
        QRectF& rect = rects.last();
        const qreal left = std::min(rect.left(), glyph.left);
        const qreal right = std::max(rect.right(), glyph.right);
        rect.setLeft(left);
        rect.setRight(right);
    }
    return rects;
}

// --- Lines ---

namespace {

// The line holding a laid-out glyph, nullptr for a glyph outside the container; reports the
// line's glyph range (empty when there is no line).
const LayoutManager::Layout::Line* lineOfGlyph(const LayoutManager::Layout& l, qsizetype glyphIndex,
                                               Range* effectiveGlyphRange)
{
    // Glyphs beyond the container have no line and report an empty range.
    const bool laidOut = glyphIndex >= 0 && glyphIndex < l.glyphsInContainer;
    const LayoutManager::Layout::Line* line =
        laidOut ? &l.lines.at(l.glyphs.at(glyphIndex).line) : nullptr;
    if (effectiveGlyphRange)
        *effectiveGlyphRange = line ? line->glyphs : Range();
    return line;
}

} // namespace

QRectF LayoutManager::lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex,
                                                      Range* effectiveGlyphRange) const
{
    const Layout::Line* line = lineOfGlyph(layout(), glyphIndex, effectiveGlyphRange);
    return line ? line->fragment : QRectF();
}

QRectF LayoutManager::lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex,
                                                          Range* effectiveGlyphRange) const
{
    const Layout::Line* line = lineOfGlyph(layout(), glyphIndex, effectiveGlyphRange);
    return line ? line->used : QRectF();
}

QPointF LayoutManager::locationForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Layout& l = layout();
    // An out-of-range index gives the origin.
    if (glyphIndex < 0 || glyphIndex >= l.glyphs.size())
        return QPointF();
    return l.glyphs.at(glyphIndex).location;
}

QRectF LayoutManager::extraLineFragmentRect() const
{
    const Layout& l = layout();
    // A null rect when the layout has no extra fragment, whatever extraFragment holds.
    return l.hasExtraFragment ? l.extraFragment : QRectF();
}

QRectF LayoutManager::extraLineFragmentUsedRect() const
{
    const Layout& l = layout();
    return l.hasExtraFragment ? l.extraUsed : QRectF();
}

// --- Temporary attributes ---

void LayoutManager::addTemporaryAttribute(const QString& name, const QVariant& value,
                                          const Range& characterRange)
{
    // Goes through temporaryAttributes(), so the string exists and matches the text's length
    // before the attribute is added.
    temporaryAttributes().addAttribute(name, value, characterRange);
}

void LayoutManager::removeTemporaryAttribute(const QString& name, const Range& characterRange)
{
    // When none were ever given there is nothing to remove, and the string is not made just for
    // this.
    if (!_temporaryAttributes.isEmpty())
        _temporaryAttributes.removeAttribute(name, characterRange);
}

QVariantMap LayoutManager::temporaryAttributesAtCharacterIndex(qsizetype characterIndex,
                                                               Range* effectiveRange) const
{
    // With none given, the answer needs no string: for a 10-character text, index 3 reports (0,
    // 10), index 12 reports (10, 0), and index −2 reports (0, 0).
    if (_temporaryAttributes.isEmpty() && effectiveRange) {
        // None given: one run of nothing over the whole text.
        const qsizetype length = _textStorage ? _textStorage->length() : 0;
        *effectiveRange = characterIndex >= 0 && characterIndex < length
                              ? Range(0, length)
                              : Range(std::clamp<qsizetype>(characterIndex, 0, length), 0);
        return {};
    }
    return _temporaryAttributes.attributesAtIndex(characterIndex, effectiveRange);
}

} // namespace platform
