/*
 * Checks AttributedString's run model: attachments, effective ranges, joining equal runs,
 * replacement across run boundaries, equality and copy sharing, substrings, enumeration, paragraph
 * ranges, measurement and drawing. Most tests put integers under the attribute "Mark" and read the
 * result with runs(). That helper walks enumerateAttributesInRange over the whole string and turns
 * each run into "text:value" text. threeRuns builds "aaaBBBccc" marked 1, 2 and 3 as the common
 * starting point.
 */
#include "platform/text/AttributedString.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Shadow.h"
#include "platform/text/ParagraphStyle.h"

#include "TestFont.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <gtest/gtest.h>

namespace attributed_string_test {

using namespace platform;

namespace {

// The test's own attribute name; its integer values show which run a character belongs to.
const QString Mark = QStringLiteral("Mark");

QVariantMap mark(int value)
{
    return {{Mark, value}};
}

// The runs of a string as "text:value" pieces, value "-" when the Mark attribute is absent.
QStringList runs(const AttributedString& string)
{
    // Each callback receives one run and its range over the whole string. threeRuns() gives
    // "aaa:1", "BBB:2", "ccc:3", and a run without Mark shows "-".
    QStringList result;
    string.enumerateAttributesInRange(
        Range(0, string.length()), [&](const QVariantMap& attributes, const Range& range, bool&) {
            const QVariant value = attributes.value(Mark);
            result << string.string().mid(range.location, range.length) + u':'
                          + (value.isValid() ? value.toString() : QStringLiteral("-"));
        });
    return result;
}

// "aaaBBBccc" with the runs 1, 2, 3.
AttributedString threeRuns()
{
    // Appending strings with different marks leaves three runs at 0–2, 3–5 and 6–8.
    AttributedString string(QStringLiteral("aaa"), mark(1));
    string.appendAttributedString(AttributedString(QStringLiteral("BBB"), mark(2)));
    string.appendAttributedString(AttributedString(QStringLiteral("ccc"), mark(3)));
    return string;
}

} // namespace

TEST(AttributedString, AttachmentsAreOneCharacterHoldingThePicture)
{
    // The image is held as a pointer, so equality of the attribute below compares these pointers.
    const ImagePtr picture = Image::withSize(QSizeF(20, 11));
    AttributedString string(QStringLiteral("Red "));
    string.appendAttributedString(AttributedString::attributedStringWithImage(picture));
    string.appendAttributedString(AttributedString(QStringLiteral(", Blue")));

    // The picture takes exactly one character, the AttachmentCharacter at index 4, between the two
    // texts.
    EXPECT_EQ(string.string(), QStringLiteral("Red ") + AttachmentCharacter + ", Blue");
    Range range;
    const QVariant held = string.attribute(AttachmentAttributeName, 4, &range);
    EXPECT_EQ(held.value<ImagePtr>(), picture);
    EXPECT_EQ(range, Range(4, 1));
    // A copy holds the same picture and compares equal.
    EXPECT_EQ(string, AttributedString(string)); // the same picture compares equal
    // A second image of the same size is still a different attachment, so the strings differ.
    EXPECT_NE(AttributedString::attributedStringWithImage(picture),
              AttributedString::attributedStringWithImage(Image::withSize(QSizeF(20, 11))));
}

TEST(AttributedString, EffectiveRangesFollowEachAttribute)
{
    // "Hello world": font on "Hello", colour on "lo wo".
    AttributedString string(QStringLiteral("Hello world"));
    string.addAttribute(FontAttributeName, testFont(), Range(0, 5));
    string.addAttribute(ForegroundColorAttributeName, QColor(Qt::red), Range(3, 5));

    Range range;
    // At index 4 both attributes apply, and the run holding exactly those two is "lo", range
    // (3,2).
    EXPECT_EQ(string.attributesAtIndex(4, &range).size(), 2);
    EXPECT_EQ(range, Range(3, 2)); // the run with exactly both

    EXPECT_EQ(string.attribute(ForegroundColorAttributeName, 4, &range), QVariant(QColor(Qt::red)));
    // attribute() reports one attribute's own range, so the colour spans 3–7 even though the font
    // ends at 5.
    EXPECT_EQ(range, Range(3, 5)); // across the font's end
    EXPECT_FALSE(string.attribute(FontAttributeName, 9, &range).isValid());
    // The font is absent from 5 to the end at 11, and that absence has its own effective range
    // (5,6).
    EXPECT_EQ(range, Range(5, 6)); // absent is a value too
    EXPECT_TRUE(string.attribute(FontAttributeName, 1, &range, Range(1, 2)).isValid());
    // With a limit of (1,2), the font's range is cut to that limit instead of (0,5).
    EXPECT_EQ(range, Range(1, 2)); // limited to the range asked about

    // Index 11 equals the length, so there are no attributes and the range is empty at the end; a
    // negative index also gives nothing.
    EXPECT_TRUE(string.attributesAtIndex(11, &range).isEmpty()); // past the end: nothing
    EXPECT_EQ(range, Range(11, 0));
    EXPECT_TRUE(string.attributesAtIndex(-3).isEmpty());
}

TEST(AttributedString, EqualNeighboursFormOneRun)
{
    AttributedString string(QStringLiteral("abcdef"));
    // Two separate adds of the same value to adjacent ranges merge into one run, "abcd:7", not two
    // runs.
    string.addAttribute(Mark, 7, Range(0, 2));
    string.addAttribute(Mark, 7, Range(2, 2));
    EXPECT_EQ(runs(string), QStringList({"abcd:7", "ef:-"}));
    Range range;
    string.attributesAtIndex(1, &range);
    EXPECT_EQ(range, Range(0, 4));

    // Removing the difference joins the runs again; a null value removes.
    string.addAttribute(Mark, QVariant(), Range(0, 6));
    EXPECT_EQ(runs(string), QStringList({"abcdef:-"}));
    string.addAttributes({{Mark, 1}, {FontAttributeName, testFont()}}, Range(1, 2));
    // setAttributes replaces rather than merges, so an empty map clears both Mark and the font,
    // giving plain text again.
    string.setAttributes({}, Range(0, 6));
    EXPECT_EQ(string, AttributedString(QStringLiteral("abcdef")));
}

TEST(AttributedString, ReplacingAcrossRunBoundaries)
{
    struct Case
    {
        const char* name;
        Range range;
        AttributedString replacement;
        bool plain; // replace with the replacement's plain text
        QStringList expected;
    };
    // On "aaaBBBccc", Range(2,5) covers "aBBBc", leaving "aa" and "cc". Plain replacement text
    // takes index 2's mark 1, while attributed text keeps its own 9. An insertion at 3 takes the
    // mark of index 2, the character before it. Range(7,100) is clipped to (7,2), so "cc" becomes
    // "!" and takes mark 3.
    const Case cases[] = {
        {"plain text takes the first replaced character's attributes",
         Range(2, 5),
         AttributedString(QStringLiteral("XY")),
         true,
         {"aaXY:1", "cc:3"}},
        {"attributed text keeps its own",
         Range(2, 5),
         AttributedString(QStringLiteral("XY"), mark(9)),
         false,
         {"aa:1", "XY:9", "cc:3"}},
        {"insertion at a boundary takes the character before",
         Range(3, 0),
         AttributedString(QStringLiteral("X")),
         true,
         {"aaaX:1", "BBB:2", "ccc:3"}},
        {"insertion at the start takes the first character's",
         Range(0, 0),
         AttributedString(QStringLiteral("X")),
         true,
         {"Xaaa:1", "BBB:2", "ccc:3"}},
        {"deleting a whole run", Range(3, 3), AttributedString(), true, {"aaa:1", "ccc:3"}},
        {"a range past the end is clipped",
         Range(7, 100),
         AttributedString(QStringLiteral("!")),
         true,
         {"aaa:1", "BBB:2", "c!:3"}},
    };
    for (const Case& c : cases) {
        AttributedString string = threeRuns();
        if (c.plain)
            string.replaceCharactersInRange(c.range, c.replacement.string());
        else
            string.replaceCharactersInRange(c.range, c.replacement);
        EXPECT_EQ(runs(string), c.expected) << c.name;
    }

    // Deleting what separates two equal runs leaves one run.
    AttributedString string(QStringLiteral("aa"), mark(1));
    string.appendAttributedString(AttributedString(QStringLiteral("B"), mark(2)));
    string.appendAttributedString(AttributedString(QStringLiteral("aa"), mark(1)));
    // Removing "B" leaves "aa" and "aa", both marked 1, which must join into one run.
    string.replaceCharactersInRange(Range(2, 1), QString());
    EXPECT_EQ(runs(string), QStringList({"aaaa:1"}));

    // Replacing with itself.
    AttributedString self = threeRuns();
    // The string is inserted into itself at 3: "aaa" + "aaaBBBccc" + "BBBccc".
    self.replaceCharactersInRange(Range(3, 0), self);
    EXPECT_EQ(self.string(), QStringLiteral("aaaaaaBBBcccBBBccc"));
}

TEST(AttributedString, EqualityAndSharing)
{
    ParagraphStyle centred;
    centred.alignment = ParagraphStyle::Alignment::Center;
    Shadow shadow{QSizeF(1, 2), 3, Qt::blue};
    const QVariantMap attributes{
        {ParagraphStyleAttributeName, QVariant::fromValue(centred)},
        {ShadowAttributeName, QVariant::fromValue(shadow)},
        {QStringLiteral("LBQFieldAttributeName"), QVariantMap{{"Key", 1}}}};

    // Built in pieces or at once: the same.
    AttributedString once(QStringLiteral("abcd"), attributes);
    AttributedString pieces(QStringLiteral("ab"));
    pieces.appendAttributedString(AttributedString(QStringLiteral("cd")));
    // Only the first three characters get the attributes, so the strings still differ until the
    // fourth does too.
    pieces.addAttributes(attributes, Range(0, 3));
    EXPECT_NE(once, pieces);
    pieces.addAttributes(attributes, Range(3, 1));
    EXPECT_EQ(once, pieces);

    // Values are compared, not their identity.
    ParagraphStyle other = centred;
    other.lineSpacing = 1;
    // The copy shares its storage until it is changed; the change below must not reach the
    // original.
    AttributedString changed = once; // shares until changed
    changed.addAttribute(ParagraphStyleAttributeName, QVariant::fromValue(other), Range(2, 1));
    EXPECT_NE(changed, once);
    // The original still holds the centred style at index 2 after the copy was changed.
    EXPECT_EQ(once.attribute(ParagraphStyleAttributeName, 2).value<ParagraphStyle>(), centred);
    EXPECT_NE(AttributedString(QStringLiteral("abce"), attributes), once);
    // Text with no characters has no runs, so the attributes given with an empty string do not
    // count.
    EXPECT_EQ(AttributedString(),
              AttributedString(QString(), attributes)); // no characters, no runs
}

TEST(AttributedString, SubstringAndEnumeration)
{
    const AttributedString string = threeRuns();
    // Range(2,5) covers "aBBBc": the end runs are cut to one character each and keep their marks.
    const AttributedString middle = string.attributedSubstringFromRange(Range(2, 5));
    EXPECT_EQ(runs(middle), QStringList({"a:1", "BBB:2", "c:3"}));
    // A range from 8 of length 10 is clipped to the string's end, leaving "c".
    EXPECT_EQ(string.attributedSubstringFromRange(Range(8, 10)).string(), QStringLiteral("c"));

    // One attribute: equal neighbouring values join; stop ends the walk.
    AttributedString font = threeRuns();
    // The font covers 1–6 and crosses both Mark boundaries. Walking one attribute ignores the
    // others, so the ranges are (0,1) without a font, (1,6) with it, and (7,2) without.
    font.addAttribute(FontAttributeName, testFont(), Range(1, 6));
    QList<Range> ranges;
    font.enumerateAttribute(FontAttributeName, Range(0, 9),
                            [&](const QVariant&, const Range& range, bool&) { ranges << range; });
    EXPECT_EQ(ranges, QList<Range>({Range(0, 1), Range(1, 6), Range(7, 2)}));
    ranges.clear();
    // Starting at 2, the first range is cut to (2,5). Setting stop ends the walk after that single
    // callback.
    font.enumerateAttribute(FontAttributeName, Range(2, 7),
                            [&](const QVariant&, const Range& range, bool& stop) {
                                ranges << range;
                                stop = true;
                            });
    EXPECT_EQ(ranges, QList<Range>({Range(2, 5)}));
}

TEST(AttributedString, ParagraphRanges)
{
    // Indices: "ab\r\n" is 0–3, "cd\n" is 4–6, the lone "\n" is 7, "ef" plus the paragraph
    // separator is 8–10, and "g" is 11, for a length of 12.
    const AttributedString string(QStringLiteral("ab\r\ncd\n\nef\u2029g"));
    struct Case
    {
        qsizetype index;
        Range paragraph;
    };
    const Case cases[] = {
        {0, Range(0, 4)}, {2, Range(0, 4)},   {3, Range(0, 4)}, // CR LF ends one paragraph
        {4, Range(4, 3)}, {7, Range(7, 1)},                     // an empty paragraph
        {8, Range(8, 3)}, {11, Range(11, 1)}, {12, Range(11, 1)},
    };
    // Each paragraph includes its terminator. CR LF counts as one terminator, a bare newline is a
    // one-character paragraph, and index 12, at the end, belongs to the last paragraph "g".
    for (const Case& c : cases)
        EXPECT_EQ(string.paragraphRange(c.index), c.paragraph) << c.index;
    // After a final newline, the end index starts a new, empty paragraph at 3.
    EXPECT_EQ(AttributedString(QStringLiteral("ab\n")).paragraphRange(3), Range(3, 0));
}

TEST(AttributedString, SizeAndBoundingRect)
{
    const AttributedString line(QStringLiteral("Hello"), {{FontAttributeName, testFont()}});
    // One line of testFont() text is one line high; the width bounds only check a plausible size
    // for five letters.
    const QSizeF size = line.size();
    EXPECT_NEAR(size.height(), TestLineHeight, 0.05);
    EXPECT_GT(size.width(), 25);
    EXPECT_LT(size.width(), 40);

    AttributedString twoLines = line;
    twoLines.appendAttributedString(
        AttributedString(QStringLiteral("\nHello Hello"), {{FontAttributeName, testFont()}}));
    EXPECT_NEAR(twoLines.size().height(), 2 * TestLineHeight, 0.1);
    EXPECT_GT(twoLines.size().width(), 2 * size.width());

    // From the baseline: the line reaches up by its ascent; the ink of capitals and
    // lower-case letters without descenders stays within it.
    const QRectF typographic = line.boundingRectWithSize(QSizeF(), 0);
    EXPECT_NEAR(typographic.top(), -TestAscent, 0.05);
    EXPECT_NEAR(typographic.height(), TestLineHeight, 0.05);
    // Device metrics give the ink: it rises above -8 but stays below the ascent and ends at the
    // baseline, since "Hello" has no descenders.
    const QRectF ink = line.boundingRectWithSize(QSizeF(), AttributedString::UsesDeviceMetrics);
    EXPECT_LT(ink.top(), -8);
    EXPECT_GT(ink.top(), -TestAscent);
    EXPECT_NEAR(ink.bottom(), 0, 0.3);

    // A width limit wraps the text.
    const QRectF wrapped =
        twoLines.boundingRectWithSize(QSizeF(40, 0), AttributedString::UsesLineFragmentOrigin);
    EXPECT_NEAR(wrapped.height(), 3 * TestLineHeight, 0.1);
    EXPECT_LE(wrapped.width(), 40);
    EXPECT_EQ(AttributedString().size(), QSizeF(0, 0));

    // Measured for several options at once, each rectangle is the one measured alone.
    const QList<int> options{
        AttributedString::UsesDeviceMetrics, 0, AttributedString::UsesLineFragmentOrigin,
        AttributedString::UsesLineFragmentOrigin | AttributedString::UsesDeviceMetrics};
    // The batch call must return, for each option, the same rectangle a single call gives, under
    // each of the three limits.
    for (const QSizeF& limits : {QSizeF(), QSizeF(40, 0), QSizeF(40, 20)}) {
        QList<QRectF> alone;
        for (const int each : options)
            alone.append(twoLines.boundingRectWithSize(limits, each));
        EXPECT_EQ(twoLines.boundingRectsWithSize(limits, options), alone);
    }
    // Empty text gives one empty rectangle for each option asked for.
    EXPECT_EQ(AttributedString().boundingRectsWithSize(QSizeF(), {0, 0}),
              (QList<QRectF>{QRectF(), QRectF()}));
}

TEST(AttributedString, DrawsAtAPoint)
{
    const AttributedString block(
        QStringLiteral("\u2588"),
        {{FontAttributeName, testFont()}, {ForegroundColorAttributeName, QColor(Qt::blue)}});
    // White background, so any pixel the glyph does not cover stays exactly white.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    block.drawAtPoint(QPointF(10, 5), painter);
    painter.end();
    // The block fills its advance from above the baseline (5 + ascent) down into the descent.
    EXPECT_EQ(image.pixelColor(13, 12), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(8, 12), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(13, 2), QColor(Qt::white));
}

} // namespace attributed_string_test
