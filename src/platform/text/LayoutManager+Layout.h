#pragma once

// The laid-out state of a LayoutManager: what the typesetter (LayoutManager+Layout.cpp)
// produces and the questions and the drawing read. Internal to the platform library.

#include "platform/text/LayoutManager.h"
#include "platform/text/ParagraphStyle.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace platform {

class AttributedString;

struct LayoutManager::Layout
{
    struct Glyph
    {
        quint32 glyph = 0;
        int font = -1;           // index into fonts; -1 for glyphs that are not shown
        qsizetype character = 0; // first character shown
        int line = 0;            // index into lines
        bool shown = false;
        QPointF location; // baseline origin relative to the line fragment's top left
        // The glyph's advance across its line, in line fragment coordinates: its cluster's
        // (or ligature's) span for the first glyph of a cluster, zero width for the others.
        qreal left = 0;
        qreal right = 0;
    };

    struct Line
    {
        QRectF fragment; // container coordinates
        QRectF used;     // container coordinates
        Range glyphs;
        qreal baseline = 0; // distance of the baseline from the fragment's top
        bool inContainer = false;
    };

    Layout() = default;
    Layout(const Layout&) = default;
    Layout(Layout&&) = default;
    Layout& operator=(const Layout&) = default;
    Layout& operator=(Layout&&) = default;
    // Hands its glyph tables on to the next layout made (see typeset()).
    ~Layout();

    QList<QRawFont> fonts;
    QList<Glyph> glyphs;
    QList<qsizetype> glyphForCharacter; // one entry per character
    QList<Line> lines;
    qsizetype glyphsInContainer = 0; // the container holds glyphs [0, glyphsInContainer)
    QRectF usedRect;
    QRectF extraFragment;
    QRectF extraUsed;
    bool hasExtraFragment = false;
    // How high a container must be for this layout: the lowest bottom of a line (or of the
    // extra line fragment) that was held against the container's height; and whether the
    // height left anything out. A layout that left nothing out is the very layout of its
    // text in a container of any height from that bottom up.
    qreal heightReached = 0;
    bool cutByHeight = false;

    // Whether the layout is the one the text gets in a container of the same width and
    // padding but of this height: a layout that left nothing out, and reaches no lower, is
    // not laid out again (a text measured at one height and drawn at another). A shortcut
    // of the typesetter (see LayoutManager::setTakesShortcuts).
    bool laysOutAlikeAtHeight(qreal height) const;

    // The outline of glyph g (see LayoutManager::outlineForGlyphAtIndex), kept with the
    // layout once asked for: a laid-out text is turned into outlines again and again.
    QPainterPath outline(qsizetype g) const;

    // Lays text out in a container of the given size and padding; inContainer false
    // lays it out at that width with no line in any container. Each of shownRuns (ranges of
    // the text, in order, apart, with the non-empty text each shows) is laid out as its
    // shown text, one cluster of the run's characters (see LayoutManager::setShownTextOfRuns).
    void typeset(const AttributedString& text, const QSizeF& containerSize, qreal padding,
                 bool hasContainer, const QList<std::pair<Range, QString>>& shownRuns = {});

    // The characters shown by glyph g: from its first character to the next glyph's
    // first character that differs, or the end of the text.
    Range characterRangeOfGlyph(qsizetype g, qsizetype textLength) const;

    // The QFont the layout uses for a character with these attributes: its size in
    // points is the font's pixel size, kerning and letter spacing from the kern attribute.
    static QFont layoutFont(const QVariantMap& attributes);
    // The point size a font attribute value stands for (12 when none).
    static qreal pointSize(const QVariantMap& attributes);
    static ParagraphStyle paragraphStyle(const QVariantMap& attributes);
    // A number attribute (0 when absent or not a number).
    static qreal number(const QVariantMap& attributes, const QString& name, qreal limit);

    // Stored text may carry any numbers: lengths are kept finite and within +-limit,
    // so that nothing overflows the fixed-point numbers of text layout and painting.
    static qreal sane(qreal value, qreal limit);
    static constexpr qreal MaximumLength = 10000000;
    static constexpr qreal MaximumPointSize = 10000;

private:
    // After the text with its runs replaced by what they show was laid out: the glyphs and
    // characters of the text itself, each run one cluster.
    void mapShownRunsBack(const QList<std::pair<Range, QString>>& shownRuns, qsizetype textLength);

    // By font (high half) and glyph number.
    mutable QHash<quint64, QPainterPath> _outlines;
};

// The layouts of one text as it is, by container; kept with its text storage and
// dropped when the text changes.
struct TextLayoutCache
{
    struct Entry
    {
        QSizeF containerSize;
        qreal padding = 0;
        bool hasContainer = false;
        QList<std::pair<Range, QString>> shownRuns;
        std::shared_ptr<const LayoutManager::Layout> layout;
    };
    // A text box is measured and drawn in a few container sizes.
    static constexpr qsizetype Capacity = 4;
    QList<Entry> entries; // the most recently used last
};

} // namespace platform
