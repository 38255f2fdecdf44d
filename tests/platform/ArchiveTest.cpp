#include "platform/core/Archive.h"

#include "platform/core/PropertyList.h"
#include "platform/drawing/BezierPath.h"
#include "platform/drawing/Shadow.h"
#include "platform/text/AttributedString.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/PrintInfo.h"

#include "TestFont.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

using platform::Archive;
using platform::AttributedString;
using platform::ParagraphStyle;
using platform::PropertyList;
using platform::Range;

namespace {

// Exact equality: same spec and the same stored components.
void expectSameColor(const QColor& actual, const QColor& expected, const char* what)
{
    // The colour model is compared on its own, so a colour that comes back in another spec fails
    // with that as the reason, not only as a value mismatch.
    EXPECT_EQ(actual.spec(), expected.spec()) << what;
    EXPECT_EQ(actual.alphaF(), expected.alphaF()) << what;
    // Components are compared exactly, with no tolerance, in the model the expected colour uses;
    // HSV and HSL colours are checked through both sets of accessors.
    switch (expected.spec()) {
    case QColor::Cmyk:
        EXPECT_EQ(actual.cyanF(), expected.cyanF()) << what;
        EXPECT_EQ(actual.magentaF(), expected.magentaF()) << what;
        EXPECT_EQ(actual.yellowF(), expected.yellowF()) << what;
        EXPECT_EQ(actual.blackF(), expected.blackF()) << what;
        break;
    case QColor::Hsv:
    case QColor::Hsl:
        EXPECT_EQ(actual.hueF(), expected.hueF()) << what;
        EXPECT_EQ(actual.hsvSaturationF(), expected.hsvSaturationF()) << what;
        EXPECT_EQ(actual.valueF(), expected.valueF()) << what;
        EXPECT_EQ(actual.hslSaturationF(), expected.hslSaturationF()) << what;
        EXPECT_EQ(actual.lightnessF(), expected.lightnessF()) << what;
        break;
    default:
        EXPECT_EQ(actual.redF(), expected.redF()) << what;
        EXPECT_EQ(actual.greenF(), expected.greenF()) << what;
        EXPECT_EQ(actual.blueF(), expected.blueF()) << what;
        break;
    }
    // A final whole-value comparison catches anything the per-component checks did not read.
    EXPECT_TRUE(actual == expected) << what;
}

// If the XML does not parse, value_or yields an invalid QVariant whose toMap is empty, so callers
// get an empty map and see missing keys rather than failing here.
QVariantMap rootOf(const QByteArray& data)
{
    return PropertyList::fromXml(data).value_or(QVariant()).toMap().value("root").toMap();
}

// Reals that are not finite, which our writer stores as 0, stand in for themselves as
// numbers no archive holds, to be put back as the texts another writer may give them.
QVariant nonFiniteAsStandIns(const QVariant& value)
{
    // Only doubles are replaced: NaN becomes 6.66e307 and ±infinity becomes ±7.77e307. These are
    // finite, so toXml writes them as ordinary reals.
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (std::isnan(number))
            return 6.66e307;
        if (std::isinf(number))
            return number > 0 ? 7.77e307 : -7.77e307;
        return value;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant& item : value.toList())
            list.append(nonFiniteAsStandIns(item));
        return list;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = nonFiniteAsStandIns(it.value());
        return map;
    }
    return value;
}

// The archive's XML, with reals that are not finite written "nan", "inf" and "-inf", as
// damaged or foreign data may hold them.
QByteArray archiveWithRoot(const QVariant& root, const QVariant& version = 1)
{
    // The version defaults to 1. Tests pass 2 or the text "1" to build archives with a later or
    // wrongly typed version.
    QByteArray xml =
        PropertyList::toXml(QVariantMap{{"archive", version}, {"root", nonFiniteAsStandIns(root)}});
    xml.replace("<real>6.66e+307</real>", "<real>nan</real>");
    xml.replace("<real>7.77e+307</real>", "<real>inf</real>");
    xml.replace("<real>-7.77e+307</real>", "<real>-inf</real>");
    return xml;
}

// Each field is a QVariant, so a test can supply a wrong type, a wrong count or an invalid value
// for any one field.
QVariantMap colorEntry(const QVariant& space, const QVariant& components, const QVariant& alpha)
{
    return QVariantMap{
        {"type", "color"}, {"space", space}, {"components", components}, {"alpha", alpha}};
}

} // namespace

// Each colour must decode to exactly the stored components and model, and the entry must name the
// colour space expected for it.
TEST(Archive, ColorsRoundTripExactlyWithTheirSpace)
{
    struct Case
    {
        const char* what;
        QColor color;
        const char* space;
    };
    // The 8-bit grey, float grey, black and transparent colours have equal red, green and blue,
    // and the expected space for each is "grey". The extended colour with all components in range
    // still expects "extended-rgb", so the space follows the colour's spec, not its values.
    const Case cases[] = {
        {"8-bit rgb", QColor(12, 34, 56, 78), "rgb"},
        {"float rgb", QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.4f), "rgb"},
        {"16-bit rgb", QColor::fromRgba64(1, 65534, 32767, 12345), "rgb"},
        {"8-bit grey", QColor(128, 128, 128), "grey"},
        {"float grey", QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.7f), "grey"},
        {"black", QColor(Qt::black), "grey"},
        {"transparent", QColor(Qt::transparent), "grey"},
        {"extended", QColor::fromRgbF(1.5f, -0.25f, 0.001f, 0.75f), "extended-rgb"},
        {"extended in range", QColor::fromRgbF(0.001f, 0.3f, 1.0f).toExtendedRgb(), "extended-rgb"},
        {"cmyk", QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f, 0.5f), "cmyk"},
        {"cmyk 8-bit", QColor::fromCmyk(1, 2, 3, 4, 5), "cmyk"},
        {"hsv", QColor::fromHsvF(0.25f, 0.5f, 0.75f, 1.0f), "hsv"},
        {"hsv achromatic", QColor::fromHsvF(-1.0f, 0.0f, 0.5f), "hsv"},
        {"hsl", QColor::fromHsl(359, 255, 1, 2), "hsl"},
    };
    for (const Case& c : cases) {
        const QByteArray data = Archive::archivedDataWithColor(c.color);
        // The space is read from the raw entry before decoding, so a wrong space name fails even
        // if decoding happens to recover the colour.
        EXPECT_EQ(rootOf(data).value("space"), QString(c.space)) << c.what;
        const std::optional<QColor> back = Archive::colorFromArchivedData(data);
        ASSERT_TRUE(back) << c.what;
        expectSameColor(*back, c.color, c.what);
    }
    // A grey colour stores a single component: QColor(128,128,128) gives the list [128/255] at
    // float precision, not three equal values.
    EXPECT_EQ(rootOf(Archive::archivedDataWithColor(QColor(128, 128, 128))).value("components"),
              QVariantList{128 / 255.0f});
    // An invalid QColor produces no archive at all, not an entry.
    EXPECT_TRUE(Archive::archivedDataWithColor(QColor()).isEmpty());
}

// Every property-list value kind, including empty and nested lists, maps and a colour inside a
// map, must survive an array round trip unchanged.
TEST(Archive, ArraysOfPropertyListValuesRoundTrip)
{
    const QDateTime date(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QVariantList array{
        QString("Background"),
        QString(),
        QByteArray("\x00\xff", 2),
        qint64(-5),
        2.5,
        true,
        false,
        date,
        QVariantList{},
        QVariantList{QString("a"), QVariantList{qint64(1)}},
        QVariantMap{{"visible", true}, {"colour", QColor(1, 2, 3)}, {"empty", QVariantMap{}}},
        QColor(Qt::red),
    };
    const std::optional<QVariantList> back =
        Archive::arrayFromArchivedData(Archive::archivedDataWithArray(array));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, array);
    // A null QString compares equal to an empty one, so this only confirms that the item comes
    // back as a string holding no text.
    EXPECT_EQ(back->value(1), QString(""));

    // Kinds with a meaning of their own in QVariant come back as their plain form.
    const std::optional<QVariantList> widened = Archive::arrayFromArchivedData(
        Archive::archivedDataWithArray({7, 0.5f, QStringList{"x"}, QVariantHash{{"k", 1u}}}));
    ASSERT_TRUE(widened);
    // Type ids are checked separately because QVariant equality alone would accept 7 as an int or
    // 0.5 as a float.
    EXPECT_EQ(widened->value(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(widened->value(1).typeId(), QMetaType::Double);
    EXPECT_EQ(*widened,
              (QVariantList{qint64(7), 0.5, QVariantList{"x"}, QVariantMap{{"k", qint64(1)}}}));

    // A kind without an entry type, however deep, gives no data at all.
    EXPECT_TRUE(
        Archive::archivedDataWithArray({QString("a"), QVariantList{QPointF(1, 2)}}).isEmpty());
    // An invalid QVariant also has no entry type. The whole array fails rather than dropping that
    // item.
    EXPECT_TRUE(Archive::archivedDataWithArray({QVariant()}).isEmpty());
}

// Every case must be refused both by the generic value decoder and by the colour decoder, so no
// malformed entry reaches either one.
TEST(Archive, ForeignOrDamagedDataDecodesToNothing)
{
    const QVariantList rgb{0.1, 0.2, 0.3};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        QByteArray data;
    };
    // The cases break one thing at a time: the bytes, the plist form or root type, the archive
    // version, the entry type, or a colour field. Colour fields fail on the space name, the
    // component count for that space, a component's type or range, or alpha. Two cases nest a bad
    // item inside an array or dictionary entry.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not XML", "garbage \x00\xff"},
        {"text form", PropertyList::toText(QVariantMap{{"archive", 1}})},
        {"another root", PropertyList::toXml(QVariantList{1, 2})},
        {"no version", PropertyList::toXml(QVariantMap{{"root", colorEntry("rgb", rgb, 1.0)}})},
        {"later version", archiveWithRoot(colorEntry("rgb", rgb, 1.0), 2)},
        {"version as text", archiveWithRoot(colorEntry("rgb", rgb, 1.0), "1")},
        {"no root", archiveWithRoot(QVariant())},
        {"entry not a dictionary", archiveWithRoot(QVariantList{})},
        {"no type", archiveWithRoot(QVariantMap{{"space", "rgb"}})},
        {"unknown type", archiveWithRoot(QVariantMap{{"type", "bezier"}})},
        {"unknown space", archiveWithRoot(colorEntry("lab", rgb, 1.0))},
        {"space not text", archiveWithRoot(colorEntry(3, rgb, 1.0))},
        {"missing component", archiveWithRoot(colorEntry("rgb", QVariantList{0.1, 0.2}, 1.0))},
        {"extra component", archiveWithRoot(colorEntry("grey", rgb, 1.0))},
        {"no components", archiveWithRoot(colorEntry("rgb", QVariant(), 1.0))},
        {"component as text",
         archiveWithRoot(colorEntry("rgb", QVariantList{"0.1", 0.2, 0.3}, 1.0))},
        {"component above 1", archiveWithRoot(colorEntry("rgb", QVariantList{0.1, 1.5, 0.3}, 1.0))},
        {"negative component",
         archiveWithRoot(colorEntry("cmyk", QVariantList{0.1, -0.5, 0.3, 0}, 1.0))},
        {"NaN component", archiveWithRoot(colorEntry("rgb", QVariantList{nan, 0.2, 0.3}, 1.0))},
        {"infinite extended",
         archiveWithRoot(colorEntry("extended-rgb", QVariantList{qInf(), 0.2, 0.3}, 1.0))},
        {"huge extended",
         archiveWithRoot(colorEntry("extended-rgb", QVariantList{1e6, 0.2, 0.3}, 1.0))},
        {"bad hue", archiveWithRoot(colorEntry("hsv", QVariantList{-0.5, 0.2, 0.3}, 1.0))},
        {"no alpha", archiveWithRoot(colorEntry("rgb", rgb, QVariant()))},
        {"alpha above 1", archiveWithRoot(colorEntry("rgb", rgb, 1.01))},
        {"NaN alpha", archiveWithRoot(colorEntry("rgb", rgb, nan))},
        {"items not a list", archiveWithRoot(QVariantMap{{"type", "array"}, {"items", "x"}})},
        {"item not an entry",
         archiveWithRoot(QVariantMap{{"type", "array"}, {"items", QVariantList{"x"}}})},
        {"bad item deep down",
         archiveWithRoot(QVariantMap{
             {"type", "dictionary"},
             {"items", QVariantMap{{"c", colorEntry("rgb", QVariantList{2, 0, 0}, 1)}}}})},
        {"value of a list",
         archiveWithRoot(QVariantMap{{"type", "value"}, {"value", QVariantList{}}})},
    };
    // Both decoders are tried so a check that lives only in the colour path, or only in the
    // generic path, would show up as a failure.
    for (const Case& c : cases) {
        EXPECT_FALSE(Archive::valueFromArchivedData(c.data)) << c.what;
        EXPECT_FALSE(Archive::colorFromArchivedData(c.data)) << c.what;
    }

    // The right kind only.
    const QByteArray colour = Archive::archivedDataWithColor(Qt::blue);
    // Each typed decoder checks the entry's type: a valid array is no colour, and a valid colour
    // is no array.
    const QByteArray array = Archive::archivedDataWithArray({QString("a")});
    EXPECT_FALSE(Archive::arrayFromArchivedData(colour));
    EXPECT_FALSE(Archive::colorFromArchivedData(array));
    // The colour itself still decodes, showing that the refusals above come from the kind check.
    // The loop then requires every prefix to fail, except the last nine bytes, which are left out
    // of the loop.
    EXPECT_TRUE(Archive::colorFromArchivedData(colour));

    // Cut short anywhere, the data fails cleanly.
    for (qsizetype n = 0; n < colour.size() - 9; ++n)
        ASSERT_FALSE(Archive::colorFromArchivedData(colour.left(n))) << n;
}

// XML with repeated keys is written by hand, because a QVariantMap cannot hold a key twice for
// toXml to write.
TEST(Archive, RepeatedKeysKeepTheirLastValue)
{
    // As a property list's dictionary keeps a key: the last value counts, in any key order,
    // and an earlier one that would not decode is no failure.
    const auto value = [](const char* xml) {
        // The value entry holds a "value" key first, followed by whatever XML the test passes,
        // which may repeat that key.
        return QByteArray("<dict><key>type</key><string>value</string><key>value</key>") + xml
               + "</dict>";
    };
    // Item "c" is first an entry of unknown type, then a true value; "a" holds 1 and then 2. The
    // root's "type" comes after its items, and "archive" comes last. Only the last value of each
    // key should count, giving a=2 and c=true.
    const QByteArray data = "<plist><dict><key>root</key><dict><key>items</key><dict>"
                            "<key>c</key><dict><key>type</key><string>unknown</string></dict>"
                            "<key>a</key>"
                            + value("<integer>1</integer><key>value</key><integer>2</integer>")
                            + "<key>c</key>" + value("<true/>")
                            + "</dict><key>type</key><string>dictionary</string></dict>"
                              "<key>archive</key><integer>1</integer></dict></plist>";
    const std::optional<QVariant> decoded = Archive::valueFromArchivedData(data);
    ASSERT_TRUE(decoded);
    // Integers come back as qint64, which is why 2 is compared as qint64 here.
    EXPECT_EQ(*decoded, QVariant(QVariantMap{{"a", qint64(2)}, {"c", true}}));
}

namespace {

// Text with every kind of attribute a text box stores, merge field included.
AttributedString richText()
{
    using namespace platform;
    // Every paragraph-style field is set away from its default so a field the coder drops or mixes
    // up changes the result.
    ParagraphStyle centred;
    centred.alignment = ParagraphStyle::Alignment::Center;
    centred.lineSpacing = 2.5;
    centred.firstLineHeadIndent = 10;
    centred.headIndent = 4;
    centred.tailIndent = -6;
    centred.lineHeightMultiple = 1.5;
    centred.paragraphSpacing = 3;
    centred.baseWritingDirection = ParagraphStyle::WritingDirection::RightToLeft;
    centred.lineBreakMode = ParagraphStyle::LineBreakMode::TruncatingTail;

    // Fonts in three forms: weight and italic style, a style name, and a pixel size rather than a
    // point size.
    QFont boldItalic = testFont(9.5);
    boldItalic.setWeight(QFont::Bold);
    boldItalic.setStyle(QFont::StyleItalic);
    QFont named = testFont(30);
    named.setStyleName(QStringLiteral("Oblique"));
    QFont pixels = testFont();
    pixels.setPixelSize(17);

    // The text has 32 characters: «First Name» spans 5–16, the newline is at 18, "see" is 19–21, "
    // you" is 22–25, " soon" is 26–30 and the ellipsis is at 31. The ranges below cover these
    // pieces.
    AttributedString text(QStringLiteral("Dear «First Name»,\nsee you soon\u2026"),
                          {{FontAttributeName, testFont()}});
    // The merge field value is a map of plain values, so it goes through the archive's dictionary
    // entry inside an attribute.
    text.addAttributes({{ForegroundColorAttributeName, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f)},
                        {FontAttributeName, boldItalic},
                        {QStringLiteral("LBQFieldAttributeName"),
                         QVariantMap{{"Property", "First"}, {"LBPhoneFormatIndex", 2}}}},
                       Range(5, 12));
    // The paragraph style covers characters 0–18, up to and including the newline, so it overlaps
    // the field's run.
    text.addAttribute(ParagraphStyleAttributeName, QVariant::fromValue(centred), Range(0, 19));
    text.addAttributes({{KernAttributeName, 1.5}, {UnderlineStyleAttributeName, 1}}, Range(19, 3));
    text.addAttributes({{FontAttributeName, named},
                        {ShadowAttributeName,
                         QVariant::fromValue(Shadow{QSizeF(1, -2), 3, QColor(10, 20, 30, 40)})},
                        {StrokeWidthAttributeName, -3.0},
                        {StrokeColorAttributeName, QColor(Qt::red)}},
                       Range(22, 4));
    text.addAttributes(
        {{FontAttributeName, pixels}, {BaselineOffsetAttributeName, 2.0}, {KernAttributeName, 0.0}},
        Range(26, 5));
    return text;
}

} // namespace

// Exact round trip of rich text, plus empty text, text nested inside arrays, unusual font families
// and an attribute kind the archive does not know.
TEST(Archive, AttributedTextRoundTripsExactly)
{
    const AttributedString text = richText();
    const QByteArray data = Archive::archivedDataWithAttributedString(text);
    ASSERT_FALSE(data.isEmpty());
    const std::optional<AttributedString> back = Archive::attributedStringFromArchivedData(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), text.string());
    // Run by run, so a failure names the attribute.
    for (qsizetype i = 0; i < text.length(); ++i) {
        // Runs are compared character by character and key by key, so a failure names the index
        // and attribute rather than only reporting that the strings differ.
        const QVariantMap expected = text.attributesAtIndex(i);
        const QVariantMap actual = back->attributesAtIndex(i);
        EXPECT_EQ(actual.keys(), expected.keys()) << i;
        for (const QString& key : expected.keys())
            EXPECT_TRUE(actual.value(key) == expected.value(key)) << i << " " << key.toStdString();
    }
    EXPECT_TRUE(*back == text);
    // Index 0 carries only the base font, so its family and 12-point size must come back
    // unchanged.
    const QFont font = back->attribute(platform::FontAttributeName, 0).value<QFont>();
    EXPECT_EQ(font.family(), testFont().family());
    EXPECT_EQ(font.pointSizeF(), 12.0);
    // Index 27 lies in the 26–30 range whose font was given a pixel size, which must stay a pixel
    // size.
    EXPECT_EQ(back->attribute(platform::FontAttributeName, 27).value<QFont>().pixelSize(), 17);

    // Empty text, and attributed text inside arrays (the per-label texts of a box).
    EXPECT_TRUE(Archive::attributedStringFromArchivedData(
                    Archive::archivedDataWithAttributedString(AttributedString()))
                == AttributedString());
    // Attributed text inside a map inside an array must also be archived and decoded as attributed
    // text, not flattened.
    const QVariantList entries{QVariantMap{{"EditedText", QVariant::fromValue(text)},
                                           {"EditedTextLabelIndex", qint64(3)}}};
    const std::optional<QVariantList> list =
        Archive::arrayFromArchivedData(Archive::archivedDataWithArray(entries));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->value(0).toMap().value("EditedText").value<AttributedString>() == text);

    // A family is kept as named, commas and brackets included.
    for (const QString& family :
         {QStringLiteral("De,jaVu Sans"), QStringLiteral("Label [Maker]")}) {
        // Family names containing commas and brackets must come back as a single family with the
        // text unchanged.
        QFont font;
        font.setFamilies({family});
        font.setPointSizeF(10);
        const std::optional<QVariant> back =
            Archive::valueFromArchivedData(Archive::archivedDataWithValue(font));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->value<QFont>().families(), QStringList{family});
        EXPECT_TRUE(back->value<QFont>() == font) << family.toStdString();
    }

    // An attribute of a kind the archive does not know gives no data at all.
    AttributedString odd(QStringLiteral("x"), {{"Where", QPointF(1, 2)}});
    // A QPointF attribute has no entry type. The whole archive comes out empty rather than leaving
    // that attribute out.
    EXPECT_TRUE(Archive::archivedDataWithAttributedString(odd).isEmpty());
}

// Starts from a good rich-text archive and breaks one field of the text, a run or a font entry at
// a time.
TEST(Archive, DamagedAttributedTextDecodesToNothing)
{
    const QVariantMap good = rootOf(Archive::archivedDataWithAttributedString(richText()));
    ASSERT_EQ(good.value("type"), QString("attributed-string"));
    // More than three runs are required so index 1 exists and holds the field, the bold italic
    // font and the colour.
    const QVariantList runs = good.value("runs").toList();
    ASSERT_GT(runs.size(), 3);

    // Changes one run (index 1, which holds the field, the bold italic font and a colour).
    const auto withRun = [&](const std::function<void(QVariantMap&)>& change) {
        QVariantList changed = runs;
        QVariantMap run = changed[1].toMap();
        change(run);
        changed[1] = run;
        QVariantMap root = good;
        root["runs"] = changed;
        return archiveWithRoot(root);
    };
    // Narrows withRun to the "Font" entry inside run 1's attributes, so each case edits one font
    // field.
    const auto withFont = [&](const std::function<void(QVariantMap&)>& change) {
        return withRun([&](QVariantMap& run) {
            QVariantMap attributes = run["attributes"].toMap();
            QVariantMap font = attributes["Font"].toMap();
            change(font);
            attributes["Font"] = font;
            run["attributes"] = attributes;
        });
    };
    // The run lengths stay the same while the text changes. One character fewer leaves runs past
    // the end, and one more leaves text no run covers.
    QVariantMap noText = good;
    noText.remove("string");
    QVariantMap shortText = good;
    shortText["string"] = good.value("string").toString().chopped(1);
    QVariantMap longText = good;
    longText["string"] = good.value("string").toString() + "!";

    struct Case
    {
        const char* what;
        QByteArray data;
    };
    // Run lengths must be positive integers, and attribute values must be entries, not bare reals.
    // A font needs a family and exactly one finite, non-zero size, and its weight and style must
    // be in range.
    const Case cases[] = {
        {"no text", archiveWithRoot(noText)},
        {"runs beyond the text", archiveWithRoot(shortText)},
        {"runs short of the text", archiveWithRoot(longText)},
        {"run of length 0", withRun([](QVariantMap& r) { r["length"] = qint64(0); })},
        {"negative length", withRun([](QVariantMap& r) { r["length"] = qint64(-3); })},
        {"length as text", withRun([](QVariantMap& r) { r["length"] = "12"; })},
        {"attributes not a dictionary",
         withRun([](QVariantMap& r) { r["attributes"] = QVariantList{}; })},
        {"attribute not an entry", withRun([](QVariantMap& r) {
             QVariantMap a = r["attributes"].toMap();
             a["Kern"] = 2.0;
             r["attributes"] = a;
         })},
        {"font without family", withFont([](QVariantMap& f) { f.remove("family"); })},
        {"font of size 0", withFont([](QVariantMap& f) { f["size"] = 0.0; })},
        {"font of NaN size", withFont([](QVariantMap& f) { f["size"] = qQNaN(); })},
        {"font with two sizes", withFont([](QVariantMap& f) { f["pixels"] = qint64(12); })},
        {"font without size", withFont([](QVariantMap& f) { f.remove("size"); })},
        {"font weight 0", withFont([](QVariantMap& f) { f["weight"] = qint64(0); })},
        {"font style 7", withFont([](QVariantMap& f) { f["style"] = qint64(7); })},
    };
    // Each case must also fail through the generic value decoder, so attributed text gets no
    // looser check on that path.
    for (const Case& c : cases) {
        EXPECT_FALSE(Archive::attributedStringFromArchivedData(c.data)) << c.what;
        EXPECT_FALSE(Archive::valueFromArchivedData(c.data)) << c.what;
    }

    // Paragraph styles and shadows check their fields too.
    const auto paragraph = [](const char* key, const QVariant& value) {
        QVariantMap entry =
            rootOf(Archive::archivedDataWithValue(QVariant::fromValue(ParagraphStyle())));
        entry[key] = value;
        return archiveWithRoot(entry);
    };
    // Alignment 4 decodes and 5 does not, which fixes the upper bound the decoder accepts.
    EXPECT_TRUE(Archive::valueFromArchivedData(paragraph("alignment", qint64(4))));
    EXPECT_FALSE(Archive::valueFromArchivedData(paragraph("alignment", qint64(5))));
    EXPECT_FALSE(Archive::valueFromArchivedData(paragraph("direction", qint64(-2))));
    EXPECT_FALSE(Archive::valueFromArchivedData(paragraph("line-break", qint64(6))));
    EXPECT_FALSE(Archive::valueFromArchivedData(paragraph("head-indent", qInf())));
    EXPECT_FALSE(Archive::valueFromArchivedData(paragraph("paragraph-spacing", "wide")));
    // The later fields are written only when set: a plain style has none of them.
    EXPECT_FALSE(rootOf(Archive::archivedDataWithValue(QVariant::fromValue(ParagraphStyle())))
                     .contains("line-height-multiple"));
    // A shadow's colour must be a colour entry; a value entry holding the text "black" is refused.
    QVariantMap shadow =
        rootOf(Archive::archivedDataWithValue(QVariant::fromValue(platform::Shadow{})));
    shadow["color"] = QVariantMap{{"type", "value"}, {"value", "black"}};
    EXPECT_FALSE(Archive::valueFromArchivedData(archiveWithRoot(shadow)));

    // Cut short anywhere, the data fails cleanly; another kind is not attributed text.
    const QByteArray data = Archive::archivedDataWithAttributedString(richText());
    // Every seventh prefix of the data, up to the last nine bytes, must fail; an archive of
    // another kind is also refused as attributed text.
    for (qsizetype n = 0; n < data.size() - 9; n += 7)
        ASSERT_FALSE(Archive::attributedStringFromArchivedData(data.left(n))) << n;
    EXPECT_FALSE(
        Archive::attributedStringFromArchivedData(Archive::archivedDataWithColor(Qt::red)));
}

namespace {

// A path using every element kind and every attribute away from its default, with numbers
// that have no short decimal form.
platform::BezierPath detailedPath()
{
    using platform::BezierPath;
    // Coordinates such as 1/3, 1e-7 and 1e12 have no short decimal form, so the coder must write
    // reals at full precision for exact equality.
    BezierPath path;
    path.moveTo(QPointF(0.1, 1.0 / 3.0));
    path.lineTo(QPointF(-25.5, 1e-7));
    // -0.0 is included so a sign lost on zero would show up in the element comparison.
    path.curveTo(QPointF(100, 200), QPointF(2.0 / 3.0, -0.0), QPointF(1e12, 7));
    path.closePath();
    // A line after closePath starts from the closed subpath's starting point, a case the element
    // string must keep.
    path.lineTo(QPointF(3, 4)); // on from the start of the closed subpath
    path.moveTo(QPointF(5, 6));
    path.setLineWidth(2.25);
    path.setLineCapStyle(BezierPath::LineCap::Square);
    path.setLineJoinStyle(BezierPath::LineJoin::Bevel);
    path.setMiterLimit(4.5);
    path.setFlatness(0.1);
    path.setWindingRule(BezierPath::WindingRule::EvenOdd);
    // The dash pattern includes 1/7, and its phase is not zero, so both the list and its phase are
    // checked.
    path.setLineDash({3.0, 1.0 / 7.0, 2.0}, 0.75);
    return path;
}

} // namespace

TEST(Archive, BezierPathsRoundTripExactly)
{
    // A detailed path, an empty path and an oval, which is made of curves, each go through the
    // same checks.
    const platform::BezierPath paths[] = {detailedPath(), platform::BezierPath(),
                                          platform::BezierPath::withOvalInRect({1, 2, 30, 40})};
    for (const platform::BezierPath& path : paths) {
        const QByteArray data = Archive::archivedDataWithBezierPath(path);
        const std::optional<platform::BezierPath> back = Archive::bezierPathFromArchivedData(data);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, path);
        EXPECT_EQ(back->elements(), path.elements());
        // Encoding the decoded path gives the same bytes again, so the written form is stable
        // across round trips.
        EXPECT_EQ(Archive::archivedDataWithBezierPath(*back), data);
    }
    // A point that is not finite is stored as 0, in its place: the path still reads, every
    // other point where it was.
    platform::BezierPath broken;
    broken.moveTo(QPointF(1, 2));
    broken.lineTo(QPointF(qQNaN(), 4));
    broken.lineTo(QPointF(5, -qInf()));
    const std::optional<platform::BezierPath> mended =
        Archive::bezierPathFromArchivedData(Archive::archivedDataWithBezierPath(broken));
    ASSERT_TRUE(mended);
    platform::BezierPath expected;
    expected.moveTo(QPointF(1, 2));
    expected.lineTo(QPointF(0, 4));
    expected.lineTo(QPointF(5, 0));
    EXPECT_EQ(mended->elements(), expected.elements());
    // Another kind is no path, and a path is no colour.
    const QByteArray path = Archive::archivedDataWithBezierPath(detailedPath());
    EXPECT_FALSE(Archive::bezierPathFromArchivedData(Archive::archivedDataWithColor(Qt::red)));
    EXPECT_FALSE(Archive::colorFromArchivedData(path));
}

TEST(Archive, DamagedBezierPathsDecodeToNothing)
{
    const QVariantMap good = rootOf(Archive::archivedDataWithBezierPath(detailedPath()));
    ASSERT_EQ(good.value("type"), QString("bezier-path"));
    // An invalid value removes the key instead of setting it, so one helper builds both the
    // missing-field and wrong-value cases.
    const auto with = [&](const char* key, const QVariant& value) {
        QVariantMap root = good;
        if (value.isValid())
            root[key] = value;
        else
            root.remove(key);
        return archiveWithRoot(root);
    };
    struct Case
    {
        const char* what;
        QByteArray data;
    };
    // Elements are one string of letters M, L, C and Z, each followed by its numbers, all
    // separated by single spaces. A wrong letter, count, number, order or separator must fail, as
    // must a missing or wrongly typed line attribute, dash or phase.
    const Case cases[] = {
        {"no elements", with("elements", QVariant())},
        {"elements as a list", with("elements", QVariantList{"M", 1, 2})},
        {"line before any move", with("elements", "L 1 2")},
        {"close before any move", with("elements", "Z M 1 2")},
        {"unknown letter", with("elements", "M 1 2 Q 3 4")},
        {"too few numbers", with("elements", "M 1 2 C 1 2 3 4 5")},
        {"not a number", with("elements", "M 1 x")},
        {"infinite number", with("elements", "M 1 inf")},
        {"two spaces", with("elements", "M 1  2")},
        {"trailing space", with("elements", "M 1 2 ")},
        {"no line width", with("line-width", QVariant())},
        {"NaN line width", with("line-width", qQNaN())},
        {"cap 3", with("line-cap", qint64(3))},
        {"join -1", with("line-join", qint64(-1))},
        {"winding rule 2", with("winding-rule", qint64(2))},
        {"winding rule as text", with("winding-rule", "0")},
        {"dash not a list", with("dash", 2.0)},
        {"dash of text", with("dash", QVariantList{"2"})},
        {"no dash phase", with("dash-phase", QVariant())},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Archive::bezierPathFromArchivedData(c.data)) << c.what;

    // Every fifth prefix of a good path archive, up to the last nine bytes, must fail to decode.
    const QByteArray data = Archive::archivedDataWithBezierPath(detailedPath());
    for (qsizetype n = 0; n < data.size() - 9; n += 5)
        ASSERT_FALSE(Archive::bezierPathFromArchivedData(data.left(n))) << n;
}

TEST(Archive, PrintSettingsRoundTrip)
{
    platform::PrintInfo printInfo;
    // The size in points matches A4, so paperName reports that paper name from the size alone.
    printInfo.setPaperBySize({595.2755907, 841.88976399});
    printInfo.setOrientation(platform::PrintInfo::Landscape);
    printInfo.setPrinterName(QStringLiteral("Office \u00e9"));
    EXPECT_EQ(printInfo.paperName(), QStringLiteral("A4"));
    const QByteArray data = platform::Archive::archivedDataWithPrintInfo(printInfo);
    // Settings with a paper, landscape orientation and a non-ASCII printer name must decode equal,
    // and so must default settings.
    EXPECT_EQ(platform::Archive::printInfoFromArchivedData(data), printInfo);
    EXPECT_EQ(platform::Archive::printInfoFromArchivedData(
                  platform::Archive::archivedDataWithPrintInfo(platform::PrintInfo())),
              platform::PrintInfo());
    // Another value, or a field out of range, is no print settings.
    EXPECT_FALSE(platform::Archive::printInfoFromArchivedData(
        platform::Archive::archivedDataWithColor(Qt::red)));
    for (const auto& [field, value] : {std::pair<const char*, QVariant>{"orientation", qint64(7)},
                                       {"paper-width", QStringLiteral("wide")},
                                       {"printer", qint64(1)}}) {
        // Each pass decodes the good archive again and overrides one field, so every case breaks
        // exactly one field.
        QVariantMap archive = platform::PropertyList::fromXml(data)->toMap();
        QVariantMap root = archive.value("root").toMap();
        root.insert(QString::fromLatin1(field), value);
        archive.insert("root", root);
        EXPECT_FALSE(
            platform::Archive::printInfoFromArchivedData(platform::PropertyList::toXml(archive)))
            << field;
    }
    // An infinite paper size produces no archive, unlike a path, where non-finite points are
    // written as 0.
    platform::PrintInfo infinite;
    infinite.setPaperSize({qInf(), 1});
    EXPECT_TRUE(platform::Archive::archivedDataWithPrintInfo(infinite).isEmpty());
}
