#include "platform/text/NeighbourShaping.h"

#include "TestFont.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

#include <initializer_list>

namespace neighbour_shaping_test {

using namespace platform;

namespace {

// Big-endian 16-bit numbers, as a font's tables hold them.
QByteArray words(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values) {
        bytes.append(char((value >> 8) & 0xFF));
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

// A GSUB or GPOS table of one lookup of the kind, of one subtable.
QByteArray oneLookup(int kind, const QByteArray& subtable)
{
    // Header (lookup list at 10), the list (one lookup, 4 on), the lookup (its subtable 8 on).
    return words({1, 0, 0, 0, 10}) + words({1, 4}) + words({kind, 0, 1, 8}) + subtable;
}

// A chain whose first input glyph is 7, after glyph 5.
const QByteArray ChainFrom7 = words({3, 1, 14, 1, 20, 0, 0}) + words({1, 1, 5}) + words({1, 1, 7});

// A ligature of `letters` letters starting with glyph 9.
QByteArray ligatureOf(int letters)
{
    QByteArray ligature = words({100, letters});
    for (int i = 1; i < letters; ++i)
        ligature += words({10 + i});
    return words({1, 8, 1, 14}) + words({1, 1, 9}) + words({1, 4}) + ligature;
}

// A pair whose first glyph is 11, moving its second glyph or not.
QByteArray pairFrom11(bool movesSecond)
{
    return words({1, 10, 4, movesSecond ? 1 : 0, 0}) + words({1, 1, 11});
}

} // namespace

// The glyphs whose shaping may reach past their neighbours are read from the lookups that
// reach that far, the marks and ligatures lookups step over; a font whose tables cannot be
// told so, cut short, of an unknown kind, or too costly to read, has no answer.
TEST(NeighbourShaping, MarksTheGlyphsLookupsReachPastNeighboursFrom)
{
    struct Case
    {
        const char* name;
        QByteArray gsub, gpos, gdef, kern;
        bool otherTables = false;
        QList<int> marked; // nothing expected when both lists are empty and answered false
        QList<int> unmarked;
        bool answered = true;
    };
    // Lookups that all name the one lookup after them, of alternates of every glyph.
    QByteArray manyLookups = words({1, 0, 0, 0, 10}) + words({20000});
    for (int i = 0; i < 20000; ++i)
        manyLookups += words({2 + 2 * 20000});
    manyLookups += words({3, 0, 1, 8}) + words({1, 4}) + words({2, 1, 0, 0xFFFF, 0});
    const Case cases[] = {
        {"no tables", {}, {}, {}, {}, false, {}, {0, 7, 9, 11, 0xFFFF}},
        {"a chain", oneLookup(6, ChainFrom7), {}, {}, {}, false, {7}, {5, 8}},
        {"a chain in an extension",
         oneLookup(7, words({1, 6, 0, 8}) + ChainFrom7),
         {},
         {},
         {},
         false,
         {7},
         {5}},
        {"a context in positioning", {}, oneLookup(8, ChainFrom7), {}, {}, false, {7}, {5}},
        {"ligatures of three letters", oneLookup(4, ligatureOf(3)), {}, {}, {}, false, {}, {9}},
        {"ligatures of four letters", oneLookup(4, ligatureOf(4)), {}, {}, {}, false, {9}, {10}},
        {"a pair moving its first glyph",
         {},
         oneLookup(2, pairFrom11(false)),
         {},
         {},
         false,
         {},
         {11}},
        {"a pair moving its second glyph",
         {},
         oneLookup(2, pairFrom11(true)),
         {},
         {},
         false,
         {11},
         {12}},
        {"marks and ligatures by class",
         {},
         {},
         words({1, 0, 12, 0, 0, 0}) + words({2, 2, 20, 21, 3, 30, 30, 2}),
         {},
         false,
         {20, 21, 30},
         {22, 29}},
        {"an old kern table of pairs",
         {},
         {},
         {},
         words({0, 1, 0, 14, 0x0001, 0, 0, 0, 0}),
         false,
         {},
         {0}},
        {"a lookup of an unknown kind", oneLookup(9, ChainFrom7), {}, {}, {}, false, {}, {}, false},
        {"a table cut short", oneLookup(6, ChainFrom7).left(30), {}, {}, {}, false, {}, {}, false},
        {"more lookups than its bytes could mean", manyLookups, {}, {}, {}, false, {}, {}, false},
        {"an old kern table of state machines",
         {},
         {},
         {},
         words({0, 1, 0, 14, 0x0101, 0, 0, 0, 0}),
         false,
         {},
         {},
         false},
        {"the other kern table", {}, {}, {}, words({1, 0, 0, 0}), false, {}, {}, false},
        {"other shaping tables", {}, {}, {}, {}, true, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto marked =
            glyphsShapedBeyondNeighbours(c.gsub, c.gpos, c.gdef, c.kern, c.otherTables);
        ASSERT_EQ(marked.has_value(), c.answered);
        if (!marked)
            continue;
        ASSERT_EQ(marked->size(), std::size_t(1) << 16);
        for (const int g : c.marked)
            EXPECT_TRUE(marked->at(g)) << g;
        for (const int g : c.unmarked)
            EXPECT_FALSE(marked->at(g)) << g;
    }

    // Liberation Sans (which kerns a space with the letter after it) shapes its letters,
    // digits and spaces by their neighbours alone; the test font starts chains at its "a"
    // and attaches its combining marks.
    QFont liberation(QStringLiteral("Liberation Sans"));
    liberation.setPointSize(10);
    ASSERT_EQ(QFontInfo(liberation).family(), QStringLiteral("Liberation Sans"));
    const QRawFont font = QRawFont::fromFont(liberation);
    const auto marked = glyphsShapedBeyondNeighbours(font);
    ASSERT_TRUE(marked.has_value());
    for (const QChar c : QStringLiteral("AVaty 0.,ÅøŁ")) {
        const quint32 glyph = font.glyphIndexesForString(QString(c)).value(0);
        ASSERT_NE(glyph, 0u) << int(c.unicode());
        EXPECT_FALSE(marked->at(glyph)) << int(c.unicode());
    }
    const QRawFont test = QRawFont::fromFont(testFont());
    const auto testMarked = glyphsShapedBeyondNeighbours(test);
    ASSERT_TRUE(testMarked.has_value());
    for (const QString& c : {QStringLiteral("a"), QStringLiteral("\u0301")})
        EXPECT_TRUE(testMarked->at(test.glyphIndexesForString(c).value(0))) << c.toStdString();
    EXPECT_FALSE(testMarked->at(test.glyphIndexesForString(QStringLiteral("A")).value(0)));
}

} // namespace neighbour_shaping_test
