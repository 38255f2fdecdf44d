// The graphic property list: one table of stored dictionaries and the attributes they
// load as (classes, value encodings, the order-dependent keys, legacy keys, bad input),
// then the writing rules.

#include "GraphicTestSupport.h"
#include "MessageLog.h"
#include "TestFont.h"

#include "graphics/GraphicDictionary.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Archive.h"
#include "platform/core/TextForms.h"
#include "platform/text/AttributedString.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using platform::Archive;

namespace {

QByteArray colorData(const QColor& color)
{
    return Archive::archivedDataWithColor(color);
}

// The LZW TIFF of a small opaque picture, as graphics store their pictures.
QByteArray tiffData(Qt::GlobalColor color = Qt::darkCyan)
{
    // The bitmap's 4 by 3 pixels match the 4 by 3 size handed to fromBitmap, which is why the
    // loaded fill picture later reports size() 4 by 3 and its first pixel reads back exactly
    // darkCyan through the lossless LZW TIFF.
    QImage bitmap(4, 3, QImage::Format_ARGB32);
    bitmap.fill(color);
    return platform::Image::fromBitmap(bitmap, QSizeF(4, 3))->TIFFRepresentationUsingLZW();
}

// A 2 by 2 half-transparent bitmap written as PNG; the cases put it under "MaskImage" and expect
// maskImage() to come back 2 by 2.
QByteArray pngData()
{
    QImage bitmap(2, 2, QImage::Format_ARGB32);
    bitmap.fill(QColor(10, 20, 30, 128));
    return platform::Image::fromBitmap(bitmap, QSizeF(2, 2))->pngData();
}

// The length 19 is given so the array holds exactly the literal's bytes; the cases use it wherever
// a value must fail to decode as a picture, a colour or a text, and expect those bytes to be
// written back unchanged where data is kept.
const QByteArray garbage("\x89PNG but not really", 19);

// A dictionary of class LBGraphic with the keys given.
QVariantMap graphic(QVariantMap keys)
{
    // insert replaces any "Class" the caller put in keys, so the class of the made dictionary is
    // fixed to LBGraphic.
    keys.insert(QStringLiteral("Class"), QStringLiteral("LBGraphic"));
    return keys;
}

// Same as graphic(), with the class fixed to LBTextArea.
QVariantMap textArea(QVariantMap keys)
{
    keys.insert(QStringLiteral("Class"), QStringLiteral("LBTextArea"));
    return keys;
}

// dynamic_cast yields nullptr both for a null graphic and for one of another class, so
// ASSERT_TRUE(asText(g)) checks at once that something was made and that it is a text area.
LBTextArea* asText(LBGraphic* g)
{
    return dynamic_cast<LBTextArea*>(g);
}

// Forwards to shadowInfo and returns the shadow type it gives back; the null defaults let a case
// ask for the type alone and pass addresses only for the values it checks.
qint64 shadowType(const LBGraphic& g, qint64* h = nullptr, qint64* r = nullptr,
                  qint64* az = nullptr, double* a = nullptr, QColor* c = nullptr)
{
    return g.shadowInfo(h, r, az, a, c);
}

// The value a graphic writes for a key (what it loaded, in stored form).
QVariant written(const LBGraphic& g, const char* key)
{
    // Builds the whole property list on each call and returns an invalid QVariant when the key is
    // absent, so comparing with a value also fails when the key was not written.
    return g.propertyListRepresentation().value(QString::fromLatin1(key));
}

// One row of the load table: a stored dictionary, the checks on what it loads as, and the log text
// it must leave.
struct Case
{
    // Passed to SCOPED_TRACE, so a failed check names the row it came from.
    const char* what;
    // Handed unchanged to graphicWithPropertyListRepresentation; rows without "Class" or with a
    // bad one test that nothing is made.
    QVariantMap dictionary;
    // Checks the graphic made (nullptr when none was).
    std::function<void(LBGraphic*)> check;
    // A text the log must hold; nullptr when nothing may be logged.
    const char* log = nullptr;
};

} // namespace

// Each row is loaded under its own MessageLog and checked in turn; a row passes only if its checks
// hold and the log holds its text, or stays empty when it names none.
TEST(LBGraphicPropertyList, DictionariesLoadAsTheirAttributes)
{
    // Archived into the "Text" key of the text-area row, which then expects the contents to read
    // back as "Hello".
    const platform::AttributedString text(QStringLiteral("Hello"),
                                          {{platform::FontAttributeName, testFont()}});
    const Case cases[] = {
        // --- The class ---
        {"a class alone has every default of its class",
         {{"Class", "LBGraphic"}},
         [](LBGraphic* g) {
             // ASSERT_TRUE inside the lambda returns from the lambda alone, so the checks below it
             // never dereference a null graphic; the loop then moves on to the next row.
             ASSERT_TRUE(g);
             // typeid of the dereferenced object gives its dynamic type, so this holds only for
             // LBGraphic itself and not for a subclass.
             EXPECT_EQ(typeid(*g), typeid(LBGraphic));
             // Comparing the whole written dictionary with a default-constructed graphic's checks
             // every key's default at once.
             EXPECT_EQ(g->propertyListRepresentation(), LBGraphic().propertyListRepresentation());
         }},
        {"a text area alone has the text area's defaults",
         {{"Class", "LBTextArea"}},
         [](LBGraphic* g) {
             // The text area's own defaults differ from the base class: no stroke, a reflection
             // height of 1.0 and no contents until "Text" is given.
             ASSERT_TRUE(asText(g));
             EXPECT_EQ(g->propertyListRepresentation(), LBTextArea().propertyListRepresentation());
             EXPECT_FALSE(g->drawsStroke());
             EXPECT_EQ(g->reflectionHeight(), 1.0);
             EXPECT_FALSE(asText(g)->contents());
         }},
        {"a name without the prefix is tried with it",
         {{"Class", "TextArea"}},
         [](LBGraphic* g) { EXPECT_TRUE(asText(g)); }},
        {"an unknown name makes nothing",
         {{"Class", "LBNoSuchGraphic"}},
         [](LBGraphic* g) { EXPECT_FALSE(g); },
         "no graphic class \"LBNoSuchGraphic\""},
        {"a class of the program that is no graphic makes nothing",
         {{"Class", "LBDocument"}},
         [](LBGraphic* g) { EXPECT_FALSE(g); },
         "no graphic class \"LBDocument\""},
        {"an empty name makes nothing",
         {{"Class", ""}},
         [](LBGraphic* g) { EXPECT_FALSE(g); },
         "no graphic class"},
        {"no class makes nothing",
         {{"Bounds", "{{1, 2}, {3, 4}}"}},
         [](LBGraphic* g) { EXPECT_FALSE(g); },
         "\"Class\" is missing"},
        {"a class that is no text makes nothing",
         {{"Class", QVariantMap{{"Class", "LBGraphic"}}}},
         [](LBGraphic* g) { EXPECT_FALSE(g); },
         "\"Class\" is not text"},

        // --- Value encodings ---
        {"reals are read in single precision, integers by their leading digits",
         graphic({{"Rotation", "12.35"}, {"FillType", "2.00"}, {"PlaceholderLabelPosition", "7x"}}),
         [](LBGraphic* g) {
             // The stored "12.35" is read as a float and widened, so the value equals
             // double(12.35f), not the double 12.35, whose last bits differ.
             EXPECT_EQ(g->rotation(), double(12.35f));
             // "2.00" gives 2 and "7x" gives 7: integers take the leading digits and stop at the
             // first other character.
             EXPECT_EQ(g->fillType(), 2);
             EXPECT_EQ(g->placeholderLabelPosition(), 7);
         }},
        {"only the text YES is true",
         graphic({{"Locked", "YES"}, {"ConstrainProportions", "yes"}, {"DrawsStroke", "1"}}),
         [](LBGraphic* g) {
             // Only the exact text "YES" is true; "yes" and "1" both read as false.
             EXPECT_TRUE(g->locked());
             EXPECT_FALSE(g->constrainProportions());
             EXPECT_FALSE(g->drawsStroke());
         }},
        {"missing numbers of a rectangle read 0; bounds stay a point wide and high",
         graphic({{"Bounds", "{{10, 20}, {30}}"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->bounds(), QRectF(10, 20, 30, 1)); }},
        {"stored bounds stand as they are: relative to their page",
         graphic({{"Bounds", "{{10, 10}, {40, 30}}"}, {"GroupBounds", "{{5, 5}, {90, 90}}"}}),
         [](LBGraphic* g) {
             // Bounds and group bounds load exactly as stored and the visible page origin stays at
             // zero; the page offset comes into play only when writing, as WritingRules shows.
             EXPECT_EQ(g->bounds(), QRectF(10, 10, 40, 30));
             EXPECT_EQ(g->groupBounds(), QRectF(5, 5, 90, 90));
             EXPECT_EQ(g->visiblePageOrigin(), QPointF());
         }},
        {"a scaling of 2.9 is 2; number objects and numbers read as their text",
         graphic({{"FillImageScaling", "2.9"},
                  {"PlaceholderPatternIndex", qint64(7)},
                  {"PlaceholderImageIndex", "3"},
                  {"GradientAngle", 30.5}}),
         [](LBGraphic* g) {
             // "2.9" becomes 2, so the scaling is cut toward zero, not rounded.
             EXPECT_EQ(g->fillImageScaling(), 2);
             // A qint64 number object and the text "3" both load as integers, and the double 30.5
             // keeps its fraction.
             EXPECT_EQ(g->placeholderPatternIndex(), 7);
             EXPECT_EQ(g->placeholderImageIndex(), 3);
             EXPECT_EQ(g->gradientAngle(), 30.5);
         }},
        {"the dash count, then the four lengths of the dash rectangle",
         graphic({{"LineDashCount", "2"}, {"LineDashPattern", "{{3, 1}, {0, 0}}"}}),
         [](LBGraphic* g) {
             // The count comes from its own key, and the rectangle "{{3, 1}, {0, 0}}" is read as
             // x, y, width and height into the four dash lengths 3, 1, 0, 0.
             EXPECT_EQ(g->lineDashCount(), 2);
             EXPECT_EQ(g->getLineDashPattern(), (LBGraphic::DashPattern{3, 1, 0, 0}));
         }},
        {"colours are archived data",
         graphic({{"FillColor", colorData(Qt::red)},
                  {"FillColor2", colorData(Qt::blue)},
                  {"StrokeColor", colorData(Qt::green)},
                  {"DrawsStroke", "NO"}}),
         [](LBGraphic* g) {
             // Each colour key holds data archived by Archive; "FillColor2" is read into
             // fillColor1().
             EXPECT_EQ(g->fillColor(), QColor(Qt::red));
             EXPECT_EQ(g->fillColor1(), QColor(Qt::blue));
             EXPECT_EQ(g->strokeColor(), QColor(Qt::green));
             EXPECT_FALSE(g->drawsStroke()); // read after the colour, which turned it on
         }},
        {"a missing centre size reads back as 0.01",
         graphic({}),
         [](LBGraphic* g) { EXPECT_EQ(g->gradientCenterSize(), 0.01); }},

        // --- Shadow ---
        {"a shadow of zeros keeps the default shadow",
         graphic({{"ShadowOn", "NO"},
                  {"ShadowHeight", "0"},
                  {"ShadowRadius", "0"},
                  {"ShadowAzimuth", "0"},
                  {"ShadowAlpha", "0.00"}}),
         [](LBGraphic* g) {
             // Height, radius, azimuth and alpha all zero leave the default shadow of 3, 3, 90 and
             // 0.25, so an all-zero stored shadow is treated as no shadow values at all.
             qint64 h, r, az;
             double a;
             EXPECT_EQ(shadowType(*g, &h, &r, &az, &a), 0);
             EXPECT_EQ(h, 3);
             EXPECT_EQ(r, 3);
             EXPECT_EQ(az, 90);
             EXPECT_EQ(a, 0.25);
         }},
        {"one shadow value sets them all, the missing ones 0 and black",
         graphic({{"ShadowOn", "NO"}, {"ShadowHeight", "5"}}),
         [](LBGraphic* g) {
             // A single non-zero value, here height 5, makes the stored values replace all of
             // them: the missing radius, azimuth and alpha read as 0 and the missing colour as
             // black.
             qint64 h, r, az;
             double a;
             QColor c;
             EXPECT_EQ(shadowType(*g, &h, &r, &az, &a, &c), 0);
             EXPECT_EQ(h, 5);
             EXPECT_EQ(r, 0);
             EXPECT_EQ(az, 0);
             EXPECT_EQ(a, 0.0);
             EXPECT_EQ(c, QColor(Qt::black));
         }},
        {"a shadow that is on",
         graphic({{"ShadowOn", "YES"},
                  {"ShadowHeight", "4"},
                  {"ShadowRadius", "2"},
                  {"ShadowAzimuth", "45"},
                  {"ShadowAlpha", "0.50"},
                  {"ShadowColor", colorData(Qt::red)}}),
         [](LBGraphic* g) {
             qint64 h, r, az;
             double a;
             QColor c;
             // With "ShadowOn" YES and no "ShadowType" the type is 1, and every stored value comes
             // through.
             EXPECT_EQ(shadowType(*g, &h, &r, &az, &a, &c), 1);
             EXPECT_EQ(QList<qint64>({h, r, az}), QList<qint64>({4, 2, 45}));
             EXPECT_EQ(a, 0.5);
             EXPECT_EQ(c, QColor(Qt::red));
         }},
        {"a stored shadow type decides over the on flag",
         graphic({{"ShadowOn", "NO"}, {"ShadowType", "2"}, {"ShadowHeight", "4"}}),
         [](LBGraphic* g) { EXPECT_EQ(shadowType(*g), 2); }},
        {"a stored shadow type of 0 turns an on flag off",
         graphic({{"ShadowOn", "YES"}, {"ShadowType", "0"}, {"ShadowHeight", "4"}}),
         [](LBGraphic* g) { EXPECT_EQ(shadowType(*g), 0); }},

        // --- Overall opacity ---
        {"an alpha of 0.00 is applied: a transparent graphic stays transparent",
         graphic({{"GraphicAlpha", "0.00"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->graphicAlpha(), 0.0); }},
        {"an alpha that is no number keeps 1",
         graphic({{"GraphicAlpha", "none"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->graphicAlpha(), 1.0); }},
        {"an alpha after white space",
         graphic({{"GraphicAlpha", " .25"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->graphicAlpha(), 0.25); }},

        // --- Pictures ---
        {"a file path is stored as it is, found or not",
         graphic({{"FillImageFilePath", "/nowhere/picture.png"}}),
         [](LBGraphic* g) {
             // The path is kept as text and no picture is loaded from it, whether or not the file
             // exists.
             EXPECT_EQ(g->imageFilePathOfType(LBGraphic::FillImageType), "/nowhere/picture.png");
             EXPECT_FALSE(g->imageOfType(LBGraphic::FillImageType));
         }},
        {"picture data become the pictures; the fill image keeps its data",
         graphic({{"FillImage", tiffData()},
                  {"ObjectMask", tiffData(Qt::gray)},
                  {"ImageMask", tiffData(Qt::white)},
                  {"MaskImage", pngData()}}),
         [](LBGraphic* g) {
             // The fill picture keeps the bytes it was made from, so writing can return them
             // without encoding again.
             const auto fill = g->imageOfType(LBGraphic::FillImageType);
             ASSERT_TRUE(fill);
             EXPECT_TRUE(fill->dataRetained());
             EXPECT_EQ(fill->bitmap().pixelColor(0, 0), QColor(Qt::darkCyan));
             EXPECT_EQ(fill->size(), QSizeF(4, 3));
             // "ObjectMask" loads as ObjectMaskType and "ImageMask" as ExternalMaskType, while
             // "MaskImage" goes to maskImage() as a bitmap.
             EXPECT_TRUE(g->imageOfType(LBGraphic::ObjectMaskType));
             EXPECT_TRUE(g->imageOfType(LBGraphic::ExternalMaskType));
             EXPECT_EQ(g->maskImage().size(), QSize(2, 2));
         }},
        {"picture data that cannot be read are kept and written back unchanged",
         graphic({{"FillImage", garbage}, {"ImageMask", garbage}, {"MaskImage", garbage}}),
         [](LBGraphic* g) {
             // No picture is made from the unreadable bytes, yet each of the three keys writes the
             // same bytes back; "ObjectMask" was not stored, so it is not written either.
             EXPECT_FALSE(g->imageOfType(LBGraphic::FillImageType));
             EXPECT_TRUE(g->maskImage().isNull());
             for (const char* key : {"FillImage", "ImageMask", "MaskImage"})
                 EXPECT_EQ(written(*g, key), garbage) << key;
             EXPECT_FALSE(g->propertyListRepresentation().contains("ObjectMask"));
         },
         "\"FillImage\" of LBGraphic is no picture that can be read"},
        {"an empty photo placeholder gets its stock picture again",
         graphic({{"IsPlaceholder", "YES"}, {"DrawsPlaceholderText", "YES"}, {"PlaceholderType", "Photo"}}),
         [](LBGraphic* g) {
             // A photo placeholder that still draws its prompt has no "FillImage" stored
             // (WritingRules shows it is left out), so loading gives it the stock picture again.
             EXPECT_TRUE(g->imageOfType(LBGraphic::FillImageType));
             EXPECT_EQ(g->placeholderTypeString(), "Photo");
         }},
        {"the stock picture does not replace stored data that cannot be read",
         graphic({{"IsPlaceholder", "YES"}, {"PlaceholderType", "Photo"}, {"FillImage", garbage}}),
         [](LBGraphic* g) { EXPECT_EQ(written(*g, "FillImage"), garbage); },
         "is no picture that can be read"},

        // --- Fill-image triples and the placeholder ratio ---
        {"the shape's turn when cropped takes the fill image's where missing",
         graphic({{"FillImageRotation", "30.00"},
                  {"FillImageFlippedHorizontally", "YES"},
                  {"OrigShapeFlippedVertically", "YES"}}),
         [](LBGraphic* g) {
             // The original shape's rotation and horizontal flip are missing and are taken from
             // the fill image's triple (30 degrees, flipped), while its own stored vertical flip
             // stays; the fill image keeps its unstored vertical flip as false.
             double rotation;
             bool h, v;
             g->getOrigShapeRotation(&rotation, &h, &v);
             EXPECT_EQ(rotation, 30.0);
             EXPECT_TRUE(h);
             EXPECT_TRUE(v);
             g->getFillImageRotation(&rotation, &h, &v);
             EXPECT_FALSE(v);
         }},
        {"the stored placeholder ratio replaces the one the flag records",
         graphic({{"Bounds", "{{0, 0}, {100, 50}}"},
                  {"IsPlaceholder", "YES"},
                  {"PlaceholderSizeRatio", "0.750000"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->placeholderSizeRatio(), 0.75); }},
        {"without a stored ratio the flag records the bounds' ratio",
         graphic({{"Bounds", "{{0, 0}, {100, 50}}"}, {"IsPlaceholder", "YES"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->placeholderSizeRatio(), 2.0); }},

        // --- Effects ---
        {"an old tint becomes a colour effect in front of the stored ones",
         graphic({{"TintOn", "YES"},
                  {"TintSaturation", "0.456"},
                  {"TintColor", colorData(Qt::blue)},
                  {"EffectsArray", QVariantList{QVariantMap{{"effect", "7"}}}}}),
         [](LBGraphic* g) {
             // The tint becomes effect 3 at index 0, ahead of the stored effect 7; the saturation
             // 0.456 arrives as modifier0 45 and the tint colour as archived colorData.
             ASSERT_EQ(g->numEffects(), 2);
             const QVariantMap tint = g->effectDictionaryAtIndex(0);
             EXPECT_EQ(tint.value("effect").toLongLong(), 3);
             EXPECT_EQ(tint.value("modifier0").toLongLong(), 45);
             EXPECT_EQ(Archive::colorFromArchivedData(tint.value("colorData").toByteArray()),
                       QColor(Qt::blue));
             const QVariantMap seven = g->effectDictionaryAtIndex(1);
             EXPECT_EQ(seven.value("effect").toLongLong(), 7);
             EXPECT_EQ(seven.value("modifier0").toLongLong(), 0);
         }},
        {"an effect entry's missing values are 0 and the centre",
         graphic({{"EffectsArray", QVariantList{QVariantMap{{"effect", "5"}}}}}),
         [](LBGraphic* g) {
             // An entry holding only "effect" gets modifier0 0 and location0 at the centre "{0.5,
             // 0.5}".
             ASSERT_EQ(g->numEffects(), 1);
             EXPECT_EQ(g->effectDictionaryAtIndex(0).value("modifier0").toLongLong(), 0);
             EXPECT_EQ(g->effectDictionaryAtIndex(0).value("location0"), "{0.5, 0.5}");
         }},
        {"an effect entry that is no dictionary is passed over",
         graphic({{"EffectsArray", QVariantList{"junk", QVariantMap{{"effect", "2"}, {"modifier0", "40"}}}}}),
         [](LBGraphic* g) {
             // The text entry is skipped, so the dictionary that stood second is now index 0,
             // while the log still names the skipped entry by its stored index 0.
             ASSERT_EQ(g->numEffects(), 1);
             EXPECT_EQ(g->effectDictionaryAtIndex(0).value("modifier0").toLongLong(), 40);
         },
         "entry 0 is not a dictionary"},
        {"an effects list that is no array counts as missing",
         graphic({{"EffectsArray", "(none)"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->numEffects(), 0); },
         "\"EffectsArray\" of LBGraphic is text, not an array"},
        {"an effect colour that does not decode leaves the kind's own",
         graphic({{"EffectsArray", QVariantList{QVariantMap{{"effect", "3"}, {"colorData", garbage}}}}}),
         [](LBGraphic* g) {
             // The colour bytes fail to decode, so the entry keeps the colour effect kind 3 brings
             // of its own, which reads back red.
             ASSERT_EQ(g->numEffects(), 1);
             const QByteArray color = g->effectDictionaryAtIndex(0).value("colorData").toByteArray();
             EXPECT_EQ(Archive::colorFromArchivedData(color), QColor(Qt::red));
         },
         "\"colorData\" of LBGraphic is not an archived colour"},

        // --- Colour mask and reflection are stored directly ---
        {"colour mask and reflection values",
         graphic({{"LBColorMaskType", "2"},
                  {"LBColorMaskSize", "40"},
                  {"LBColorMaskAngle", "15"},
                  {"LBReflectionEnabled", "YES"},
                  {"LBReflectionHeight", "0.30"}}),
         [](LBGraphic* g) {
             // Size and angle are written back as the stored text, and softness, not stored, is
             // written as "0" rather than any default a first mask would get.
             EXPECT_EQ(g->colorMaskType(), 2);
             EXPECT_EQ(written(*g, "LBColorMaskSize"), "40");
             EXPECT_EQ(written(*g, "LBColorMaskSoftness"), "0"); // not the first-mask defaults
             EXPECT_EQ(written(*g, "LBColorMaskAngle"), "15");
             EXPECT_TRUE(g->reflectionEnabled());
             // The reflection height goes through single precision like the other reals, so 0.30
             // gives double(0.3f).
             EXPECT_EQ(g->reflectionHeight(), double(0.3f));
         }},

        // --- Text areas ---
        {"a text area's own keys",
         textArea({{"Text", Archive::archivedDataWithAttributedString(text)},
                   {"TextResizeMask", "17"},
                   {"HorizontalAlignment", "1"},
                   {"VerticalAlignment", "2"},
                   {"TextBoxType", "2"},
                   {"TextIsCurved", "YES"},
                   {"TextCurveStartingAngle", "90"},
                   {"TextSpiralRate", "0.500000"},
                   {"TextGradientType", "3"},
                   {"TextGradientColor1", colorData(Qt::red)},
                   {"TextGradientAngle", "45.00"}}),
         [](LBGraphic* g) {
             // Each of the text area's own keys is checked: contents, resize mask, both
             // alignments, box type, curve, spiral rate and the text gradient.
             LBTextArea* t = asText(g);
             ASSERT_TRUE(t && t->contents());
             EXPECT_EQ(t->contents()->string(), "Hello");
             EXPECT_EQ(t->textResizeMask(), 17u);
             EXPECT_EQ(t->textBlockHorizontalAlignment(), 1);
             EXPECT_EQ(t->textBlockVerticalAlignment(), 2);
             EXPECT_EQ(t->textBoxType(), 2);
             EXPECT_TRUE(t->isCurved());
             EXPECT_EQ(t->curveStartingAngle(), 90);
             EXPECT_EQ(t->spiralRate(), 0.5);
             EXPECT_EQ(t->textGradientType(), 3);
             EXPECT_EQ(t->textGradientColor1(), QColor(Qt::red));
             EXPECT_EQ(t->textGradientAngle(), 45.0);
         }},
        {"per-label texts keep their dictionaries and pass over anything else",
         textArea({{"EditedTextArray",
                    Archive::archivedDataWithArray(
                        {QVariantMap{{"EditedText", QVariant::fromValue(platform::AttributedString("x"))},
                                     {"EditedTextLabelIndex", qint64(3)}},
                         QStringLiteral("stray")})}}),
         [](LBGraphic* g) {
             // The dictionary entry is kept with its label index, the string entry is dropped, and
             // the log names it as entry 1.
             ASSERT_TRUE(asText(g)->editedTextArray());
             ASSERT_EQ(asText(g)->editedTextArray()->size(), 1);
             EXPECT_EQ(asText(g)->editedTextArray()->at(0).value("EditedTextLabelIndex"), 3);
         },
         "\"EditedTextArray\" of LBTextArea entry 1 is not a dictionary"},
        {"the text gradient's values count only with its type",
         textArea({{"TextGradientColor1", colorData(Qt::red)}, {"TextGradientAngle", "45.00"}}),
         [](LBGraphic* g) {
             // Without "TextGradientType" the stored colour and angle are ignored, leaving black
             // and 0.
             EXPECT_EQ(asText(g)->textGradientColor1(), QColor(Qt::black));
             EXPECT_EQ(asText(g)->textGradientAngle(), 0.0);
         }},
        {"an old text box's gradient fill moves to its text",
         textArea({{"FillType", "2"},
                   {"FillColor", colorData(Qt::red)},
                   {"FillColor2", colorData(Qt::blue)},
                   {"GradientAngle", "45.00"},
                   {"GradientCenter", "0.50"}}),
         [](LBGraphic* g) {
             // A text area stored without "TextGradientType" counts as an old text box: its
             // gradient fill (FillType 2) moves to the text gradient with both colours, angle and
             // centre, and its own fill type drops to 0.
             LBTextArea* t = asText(g);
             EXPECT_EQ(t->fillType(), 0);
             EXPECT_EQ(t->textGradientType(), 2);
             EXPECT_EQ(t->textGradientColor1(), QColor(Qt::red));
             EXPECT_EQ(t->textGradientColor2(), QColor(Qt::blue));
             EXPECT_EQ(t->textGradientAngle(), 45.0);
             EXPECT_EQ(t->textGradientCenter(), 0.5);
         }},
        {"an old text box's background becomes its solid fill",
         textArea({{"FillType", "3"},
                   {"TextBackgroundColor", colorData(Qt::green)},
                   {"DrawsBackgroundColor", "YES"}}),
         [](LBGraphic* g) {
             // An old text box with FillType 3 that drew its background gets a solid fill (type 1)
             // in the background colour, while the stored fill type 3 passes to the text gradient
             // type.
             EXPECT_EQ(g->fillType(), 1);
             EXPECT_EQ(g->fillColor(), QColor(Qt::green));
             EXPECT_EQ(asText(g)->textGradientType(), 3);
         }},
        {"a text box with a text gradient type is no old text box",
         textArea({{"FillType", "2"}, {"TextGradientType", "0"}, {"DrawsBackgroundColor", "YES"}}),
         [](LBGraphic* g) {
             // A stored "TextGradientType", even 0, stops the conversion: the fill type stays 2
             // and the background keys change nothing.
             EXPECT_EQ(g->fillType(), 2);
             EXPECT_EQ(asText(g)->textGradientType(), 0);
         }},
        {"the old background keys mean nothing to other graphics",
         graphic({{"TextBackgroundColor", colorData(Qt::green)}, {"DrawsBackgroundColor", "YES"}}),
         [](LBGraphic* g) { EXPECT_EQ(g->fillType(), 0); }},

        // --- Values of the wrong kind and data that does not decode ---
        {"bounds that are a dictionary count as missing",
         graphic({{"Bounds", QVariantMap{{"x", 1}}}, {"Rotation", "5.00"}}),
         [](LBGraphic* g) {
             // The bounds value of the wrong kind is skipped on its own, so the bounds keep the
             // default 1 by 1 square at the origin while "Rotation" beside it still loads.
             EXPECT_EQ(g->bounds(), QRectF(0, 0, 1, 1));
             EXPECT_EQ(g->rotation(), 5.0);
         },
         "\"Bounds\" of LBGraphic is a dictionary, not text"},
        {"a colour that is text counts as missing",
         graphic({{"FillColor", "red"}, {"FillType", "1"}}),
         [](LBGraphic* g) {
             // The text colour is skipped and logged, leaving black, while "FillType" next to it
             // still loads.
             EXPECT_EQ(g->fillColor(), QColor(Qt::black));
             EXPECT_EQ(g->fillType(), 1);
         },
         "\"FillColor\" of LBGraphic is text, not data"},
        {"a colour that does not decode is skipped",
         graphic({{"StrokeColor", garbage}, {"StrokeLineWidth", "3.00"}}),
         [](LBGraphic* g) {
             EXPECT_EQ(g->strokeColor(), QColor(Qt::black));
             EXPECT_EQ(g->strokeLineWidth(), 3.0);
         },
         "\"StrokeColor\" of LBGraphic is not an archived colour"},
        {"text that does not decode is skipped",
         textArea({{"Text", garbage}, {"TextBoxType", "1"}}),
         [](LBGraphic* g) {
             // Text that fails to decode leaves no contents, but the text area's other keys still
             // load.
             EXPECT_FALSE(asText(g)->contents());
             EXPECT_EQ(asText(g)->textBoxType(), 1);
         },
         "\"Text\" of LBTextArea is not an archived text"},
        {"a picture that is text counts as missing",
         graphic({{"FillImage", "picture.png"}}),
         [](LBGraphic* g) {
             // Unlike undecodable data, a picture given as text is neither loaded nor kept, so
             // "FillImage" is not written back.
             EXPECT_FALSE(g->imageOfType(LBGraphic::FillImageType));
             EXPECT_FALSE(g->propertyListRepresentation().contains("FillImage"));
         },
         "\"FillImage\" of LBGraphic is text, not data"},
    };

    // Rows run in table order inside one test, so a failed row does not stop the ones after it,
    // apart from ASSERTs, which end only their own lambda.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each row, made before loading, so one row's messages never count for the
        // next.
        MessageLog log;
        // The loader returns an empty pointer when no graphic is made, which the rows on bad
        // classes check for.
        const std::shared_ptr<LBGraphic> g =
            LBGraphic::graphicWithPropertyListRepresentation(c.dictionary);
        // The check gets a raw pointer that may be null; rows that expect a graphic ASSERT it
        // first.
        c.check(g.get());
        // With a log text the row needs the log to hold that text, other messages may stand beside
        // it; without one, any message fails the row, and the messages are printed on failure.
        if (c.log)
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.log)))
                << log.messages.join('\n').toStdString();
        else
            EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join('\n').toStdString();
    }
}

TEST(LBGraphicPropertyList, WritingRules)
{
    // Bounds relative to the page shown; group bounds only while grouped.
    auto g = std::make_shared<LBGraphic>();
    // Bounds at 110, 60 with the page origin at 100, 50 are written relative to the page: 110 -
    // 100 and 60 - 50 give "{{10, 10}, {40, 30}}".
    g->setBounds(QRectF(110, 60, 40, 30));
    g->setGroupBounds(QRectF(105, 55, 90, 90));
    g->setVisiblePageOrigin(QPointF(100, 50));
    QVariantMap d = g->propertyListRepresentation();
    EXPECT_EQ(d.value("Class"), "LBGraphic");
    EXPECT_EQ(d.value("Bounds"), "{{10, 10}, {40, 30}}");
    // While not grouped the group bounds are written as they stand, 105, 55.
    EXPECT_EQ(d.value("GroupBounds"), "{{105, 55}, {90, 90}}");
    g->setIsGrouped(true);
    // Once grouped they are taken relative to the page too: 105 - 100 and 55 - 50 give 5, 5.
    EXPECT_EQ(g->propertyListRepresentation().value("GroupBounds"), "{{5, 5}, {90, 90}}");
    EXPECT_EQ(g->bounds(), QRectF(110, 60, 40, 30)); // writing changes nothing

    // Two decimals, rounded; the dash as a rectangle; the shadow flag and, past type 1,
    // the type beside it.
    g->setRotation(12.345);
    g->setLineDash({3, 1, 0, 0}, 2);
    // Shadow type 2 is past 1, so the flag writes "NO" and "ShadowType" carries the 2, which the
    // loader lets decide over the flag.
    g->setShadowInfo(2, -1, -1, -1, -1, QColor());
    d = g->propertyListRepresentation();
    EXPECT_EQ(d.value("Rotation"), "12.35");
    EXPECT_EQ(d.value("LineDashCount"), "2");
    EXPECT_EQ(d.value("LineDashPattern"), "{{3, 1}, {0, 0}}");
    EXPECT_EQ(d.value("ShadowOn"), "NO");
    EXPECT_EQ(d.value("ShadowType"), "2");
    // Type 1 is expressed by the flag alone: "YES" and no "ShadowType" key.
    g->setShadowInfo(1, -1, -1, -1, -1, QColor());
    d = g->propertyListRepresentation();
    EXPECT_EQ(d.value("ShadowOn"), "YES");
    EXPECT_FALSE(d.contains("ShadowType"));

    // Keys written only when set; the effects list always.
    EXPECT_FALSE(d.contains("PlaceholderLabel"));
    EXPECT_FALSE(d.contains("PlaceholderType"));
    EXPECT_EQ(d.value("EffectsArray"), QVariantList());
    // The pattern index is written as an integer number, not as text.
    EXPECT_EQ(d.value("PlaceholderPatternIndex").typeId(), QMetaType::LongLong);
    // An invalid colour is not written at all, so loading such a dictionary keeps the default
    // colour.
    g->setStrokeColor(QColor());
    EXPECT_FALSE(g->propertyListRepresentation().contains("StrokeColor"));

    // Pictures: LZW TIFF of a bitmap, of a capture of a vector picture, PNG for the mask
    // effect; a file path instead of data.
    g->setImage(platform::Image::fromData(tiffData()), LBGraphic::FillImageType);
    // The stock picture named here is written as TIFF like the fill, as the loop below checks.
    g->setImage(platform::Image::imageNamed("PlaceholderMan"), LBGraphic::ObjectMaskType);
    QImage mask(3, 3, QImage::Format_ARGB32);
    mask.fill(Qt::red);
    g->setMaskImage(mask);
    d = g->propertyListRepresentation();
    for (const char* key : {"FillImage", "ObjectMask"}) {
        const QByteArray data = d.value(key).toByteArray();
        // Either TIFF byte-order header is accepted, and the written bytes must decode again as a
        // picture.
        EXPECT_TRUE(data.startsWith("II*") || data.startsWith("MM")) << key;
        ASSERT_TRUE(platform::Image::fromData(data)) << key;
    }
    // The mask effect's bitmap is written as PNG, not TIFF.
    EXPECT_TRUE(d.value("MaskImage").toByteArray().startsWith("\x89PNG"));
    // Setting a file path replaces the picture data: the path is written and "FillImage" is left
    // out.
    g->setImageFilePath(QStringLiteral("/pictures/a.png"), LBGraphic::FillImageType);
    d = g->propertyListRepresentation();
    EXPECT_EQ(d.value("FillImageFilePath"), "/pictures/a.png");
    EXPECT_FALSE(d.contains("FillImage"));

    // A photo placeholder still showing its prompt leaves out its stock picture; other
    // placeholders keep their picture.
    auto photo = std::make_shared<LBGraphic>();
    // A photo placeholder that draws its prompt gets the stock picture at once, but writing leaves
    // it out; the loader adds it back on reading.
    photo->setIsPlaceholder(true);
    photo->setDrawPlaceholderText(true);
    photo->setPlaceholderTypeString(QStringLiteral("Photo"));
    ASSERT_TRUE(photo->imageOfType(LBGraphic::FillImageType));
    EXPECT_FALSE(photo->propertyListRepresentation().contains("FillImage"));
    // Any other placeholder type writes the picture it holds.
    photo->setPlaceholderTypeString(QStringLiteral("Text+Image"));
    EXPECT_TRUE(photo->propertyListRepresentation().contains("FillImage"));
}

TEST(LBGraphicPropertyList, RepeatedNumbersAreWrittenAsTheirOwnText)
{
    // Texts of values met before are reused: each must still be its own value's, through
    // repeats, values of the same printed text, zero and negative zero, and more values
    // than are kept.
    auto g = std::make_shared<LBGraphic>();
    // 2000 rounds, more values than the writer keeps texts for, so kept texts are both reused and
    // dropped along the way.
    for (int i = 0; i < 2000; ++i) {
        // The turn cycles through -0.0, 0.0, 0.004, which prints with two decimals the same as
        // zero, and ever new multiples of 0.37.
        const double turn = i % 5 == 0 ? -0.0 : i % 5 == 1 ? 0.0 : i % 5 == 2 ? 0.004 : i * 0.37;
        // Every third round the x is -0.0, and widths repeat every 700 rounds, so the same
        // rectangle text comes back from different doubles.
        const QRectF bounds(i % 3 == 0 ? -0.0 : i % 300, 2, 10 + i % 700, 5);
        g->setRotation(turn);
        g->setBounds(bounds);
        // The dash count cycles through 0 to 39 and is written as its decimal text.
        g->setLineDash({3, 1, 0, 0}, i % 40);
        // Brightness alternates between -0.0 and growing steps of 0.001, written with six
        // decimals.
        g->setBrightness(i % 2 ? -0.0 : i * 0.001);
        const QVariantMap d = g->propertyListRepresentation();
        // Each expected text is made fresh by the platform formatters from what the graphic reads
        // back, so a reused text that belongs to an earlier value fails here with its round.
        ASSERT_EQ(d.value("Rotation"), platform::format2f(g->rotation())) << i;
        // The page origin is the default zero point, so translating by its negative leaves the
        // bounds as they are, as the writer does.
        ASSERT_EQ(d.value("Bounds"), platform::stringFromRect(g->bounds().translated(-QPointF())))
            << i;
        ASSERT_EQ(d.value("LineDashCount"), QString::number(i % 40)) << i;
        ASSERT_EQ(d.value("Brightness"), platform::format6f(g->brightness())) << i;
    }
}

TEST(LBGraphicPropertyList, TheWriterGivesItsEntriesInKeyOrderTheLastOfAKeyStanding)
{
    // Sequences of keys as writers give them, each written over and over in turn, so the
    // kept layouts are met again: out of order, a key twice, keys of one length and the
    // same ends that differ within, in both orders, and keys made at run time standing for
    // the same text as a literal. Both the dictionary and its text are those of the
    // entries inserted one by one.
    const QString made = QString::fromLatin1("Fi") + QString::fromLatin1("llType");
    // Out of order, a repeated key, keys of one length that differ only in the middle in both
    // orders, a run-time key beside its literal twin, and no keys at all.
    const QList<QStringList> sequences = {
        {"Rotation", "Bounds", "Class", "Zeta"},
        {"Rotation", "Bounds", "Rotation", "Class"},
        {"AxZ", "AyZ", "AzZ"},
        {"AzZ", "AyZ", "AxZ"},
        {made, "Bounds", "FillType", "Alpha"},
        {},
    };
    // Three rounds, so the layouts kept from one round's sequences are met again by the next.
    for (int round = 0; round < 3; ++round) {
        for (qsizetype s = 0; s < sequences.size(); ++s) {
            SCOPED_TRACE(s);
            QVariantMap expected;
            // The same entries go into both writers; one is read back as a dictionary, the other
            // is written as text.
            GraphicDictionaryWriter dictionary, text;
            for (qsizetype i = 0; i < sequences[s].size(); ++i) {
                const QString& key = sequences[s][i];
                const QString value = QStringLiteral("%1 %2").arg(i).arg(round);
                // QVariantMap keeps its keys sorted and the last insert of a key wins, which is
                // the order and value the writers must match.
                expected.insert(key, value);
                dictionary.setString(key, value);
                text.setString(key, value);
            }
            // The text prefixed gradient beside the fill's, in both orders of the rounds.
            const QString prefix = round % 2 ? QStringLiteral("Text") : QString();
            // Writes the three gradient keys under the prefix: the angle and centre with two
            // decimals, so 0.5 gives "0.50", and the centre size 1 gives "1.00".
            text.setGradientGeometry(prefix, round, 0.5, 1);
            dictionary.setGradientGeometry(prefix, round, 0.5, 1);
            expected.insert(prefix + "GradientAngle", platform::format2f(round));
            expected.insert(prefix + "GradientCenter", "0.50");
            expected.insert(prefix + "GradientCenterSize", "1.00");

            // Reading the dictionary also empties the writer, which is checked below.
            EXPECT_EQ(dictionary.dictionary(), expected);
            platform::PropertyList::TextBuilder builder;
            text.write(builder);
            // The text written entry by entry must equal that of the whole expected dictionary.
            EXPECT_EQ(builder.text(), platform::PropertyList::toText(expected));
            // Each is empty again.
            EXPECT_EQ(dictionary.dictionary(), QVariantMap());
        }
    }
}

TEST(LBGraphicPropertyList, TheTextOfValuesMetAgainIsEachValuesOwn)
{
    // The text form keeps the written forms of values it met before. Each entry must still
    // be its own value's, as the dictionary holds it: through values that come again, zero
    // and negative zero, more values than are kept, data shared by every graphic, data made
    // anew at one size, data changed in place, and data whose bytes are not its own.
    char raw[] = "raw bytes that change";
    // One array shared by every round, so the same data object is met again and again.
    const QByteArray shared = colorData(Qt::darkBlue);
    // Its bytes are changed in place one at a time, so one array holds different bytes from round
    // to round.
    QByteArray changing(200, 'x');
    // 900 rounds, with again = round % 50 bringing values back every 50 rounds.
    for (int round = 0; round < 900; ++round) {
        SCOPED_TRACE(round);
        const int again = round % 50;
        // Every fourth step gives -0.0, the next 0.0, the rest a real that grows with the round.
        const double real = again % 4 == 0 ? -0.0 : again % 4 == 1 ? 0.0 : again * 0.37 + round;
        // The first byte of raw changes each round while rawData wraps raw without copying it, so
        // the same bytes at the same place hold new content.
        raw[0] = char('a' + round % 26);
        const QByteArray rawData = QByteArray::fromRawData(raw, qsizetype(sizeof raw - 1));
        // A new 300-byte array each round, all its bytes the round's number as a char.
        const QByteArray fresh(300, char(round));
        changing[round % 200] = char('a' + round % 26);
        GraphicDictionaryWriter text, dictionary;
        // Both writers get identical calls, so any difference in their output comes from the text
        // writer reusing a kept form.
        for (GraphicDictionaryWriter* w : {&text, &dictionary}) {
            w->setString("Class", "LBRectangle");
            // The integer is again except when again is a multiple of 3, where it is the negated
            // round.
            w->setInteger("Integer", again % 3 ? again : -round);
            w->setReal2("Real2", real);
            w->setReal6("Real6", real);
            w->setBool("Bool", again % 3 == 0);
            w->setRect("Rect", QRectF(again % 2 ? -0.0 : 0.0, 2, 10 + round % 700, 5));
            w->setPoint("Point", QPointF(again, round));
            w->setNumber("Number", again);
            // The hue follows the round and the value follows again, so the colour changes each
            // round while parts recur.
            w->setColor("Color", QColor::fromHsv(round % 400 % 360, 200, again));
            w->setData("Shared", shared);
            // The text writer gets fresh itself and the dictionary writer a separate array of the
            // same 300 bytes.
            w->setData("Fresh", w == &text ? fresh : QByteArray(fresh.constData(), 300));
            w->setData("Raw", rawData);
            w->setData("Changing", changing);
        }
        platform::PropertyList::TextBuilder builder;
        text.write(builder);
        // ASSERT stops at the first round whose text differs, named by the trace.
        ASSERT_EQ(builder.text(), platform::PropertyList::toText(dictionary.dictionary()));
    }
}

TEST(LBGraphicPropertyList, DictionariesOfOneTextEachWriteTheirOwnValues)
{
    // In one text, a dictionary takes the lines of the entries whose values are those of
    // the last dictionary of its keys. Each must still write its own values: through values
    // that stay, change every few dictionaries, or come back; data shared, made anew at one
    // size, changed in place or not its own; another set of keys between two of a set; and
    // dictionaries of the same keys nested deeper in the text.
    char raw[] = "raw bytes that change";
    const QByteArray shared = colorData(Qt::darkBlue);
    QByteArray changing(200, 'x');
    // One builder for all 600 dictionaries, all inside one outer array, so later dictionaries can
    // take lines from earlier ones of the same keys.
    platform::PropertyList::TextBuilder builder;
    QVariantList expected;
    builder.beginArray();
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        // One byte of raw changes each round, cycling through 20 places and three letters, so
        // raw's content often returns to an earlier one.
        raw[round % 20] = char('a' + round % 3);
        const QByteArray rawData = QByteArray::fromRawData(raw, qsizetype(sizeof raw - 1));
        const QByteArray fresh(300, char(round / 4)); // where the last one lay, mostly
        // The in-place change happens only every fifth round, so the same bytes stay for several
        // dictionaries.
        if (round % 5 == 0)
            changing[round % 200] = char('a' + round % 26);
        GraphicDictionaryWriter text, dictionary;
        for (GraphicDictionaryWriter* w : {&text, &dictionary}) {
            // The class alternates between two names, changing every dictionary.
            w->setString("Class", round % 2 ? "LBRectangle" : "LBCircle");
            // 7 in two rounds of three and the round number in the third.
            w->setInteger("Integer", round % 3 ? 7 : round);
            // -0.0 every fourth round and 0.0 otherwise; the same pattern is written again under
            // "Real2Too".
            w->setReal2("Real2", round % 4 == 0 ? -0.0 : 0.0);
            // Changes every two rounds, so pairs of dictionaries share the value.
            w->setReal6("Real6", round / 2 * 0.25);
            w->setBool("Bool", round % 7 < 3);
            // Every third round adds "Point", so dictionaries of another key set stand between
            // those of a set.
            if (round % 3 == 0) // another set of keys
                w->setPoint("Point", QPointF(1, round / 6));
            // The height is 5 unless the round is a multiple of 11, where it is the round number.
            w->setRect("Rect", QRectF(0, 2, 10, round % 11 ? 5 : round));
            w->setNumber("Number", 4);
            // The hue changes every nine rounds.
            w->setColor("Color", QColor::fromHsv(round / 9 % 360, 200, 100));
            w->setData("Shared", shared);
            w->setData("Fresh", fresh);
            // (The expected dictionaries, compared at the end, hold copies of the bytes.)
            w->setData("Raw", w == &text ? rawData : QByteArray(raw, rawData.size()));
            w->setData("Changing", w == &text ? changing : QByteArray(changing.constData(), 200));
            w->setReal2("Real2Too", round % 4 == 0 ? -0.0 : 0.0);
            // Data met once, more than the written forms kept of data met before.
            for (int k = 0; k < 8; ++k) {
                const QByteArray once(100 + k, char(round * 8 + k));
                w->setData(QStringLiteral("Once%1").arg(k),
                           w == &text ? once : QByteArray(once.constData(), once.size()));
            }
        }
        // Every 13th dictionary is written inside an array of its own, with the same keys one
        // level deeper.
        if (round % 13 == 0) { // the same keys one level deeper
            builder.beginArray();
            text.write(builder);
            builder.endArray();
            // The expected list gets a one-element list there, matching the nested array in the
            // text.
            expected.append(QVariant(QVariantList{dictionary.dictionary()}));
        } else {
            text.write(builder);
            expected.append(dictionary.dictionary());
        }
    }
    builder.endArray();
    // Both texts are split into lines so a difference reports its line number, counted from 1.
    const QList<QByteArray> lines = builder.text().split('\n');
    const QList<QByteArray> expectedLines = platform::PropertyList::toText(expected).split('\n');
    // Equal line counts first, so the loop below stays within both lists.
    ASSERT_EQ(lines.size(), expectedLines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], expectedLines[i]) << "line " << i + 1;
}

TEST(LBGraphicPropertyList, VectorPicturesAreStoredAsTheirOwnBytes)
{
    // A small PDF, and an EPS that cannot be drawn here: both kept exactly.
    QByteArray pdf;
    {
        // The PDF writer fills pdf through the buffer; the block ends the painter and writer,
        // finishing the bytes before they are used.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dpi a point is a pixel, so the page is 40 by 20 with no margin.
        writer.setResolution(72);
        writer.setPageSize(
            QPageSize(QSizeF(40, 20), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 20, 20), Qt::red);
    }
    // It has the header and bounding box of an EPS but a body that cannot be drawn.
    const QByteArray eps(
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 30 10\nthis is no PostScript\n");
    // Both kinds of vector data go through the same round trip.
    for (const QByteArray& data : {pdf, eps}) {
        const auto g = std::make_shared<LBGraphic>();
        // Setting a picture made from the bytes must give a fill picture that writes exactly those
        // bytes.
        g->setImage(platform::Image::fromData(data), LBGraphic::FillImageType);
        ASSERT_TRUE(g->imageOfType(LBGraphic::FillImageType));
        EXPECT_EQ(g->propertyListRepresentation().value("FillImage"), data);
        const auto back =
            LBGraphic::graphicWithPropertyListRepresentation(graphic({{"FillImage", data}}));
        ASSERT_TRUE(back && back->imageOfType(LBGraphic::FillImageType));
        EXPECT_EQ(back->imageOfType(LBGraphic::FillImageType)->representationKind(),
                  g->imageOfType(LBGraphic::FillImageType)->representationKind());
        EXPECT_EQ(back->propertyListRepresentation().value("FillImage"), data);
    }
}

TEST(LBGraphicPropertyList, ANewPictureReplacesDataThatCouldNotBeRead)
{
    // The log takes the message about the unreadable data; this test does not check it.
    MessageLog log;
    const auto g =
        LBGraphic::graphicWithPropertyListRepresentation(graphic({{"FillImage", garbage}}));
    // The unreadable bytes do not stop the graphic from being made.
    ASSERT_TRUE(g);
    // A copy carries the data too.
    EXPECT_EQ(g->copy()->propertyListRepresentation().value("FillImage"), garbage);
    // Setting a picture replaces the kept bytes, so the written data are the new picture's.
    g->setImage(platform::Image::fromData(tiffData(Qt::red)), LBGraphic::FillImageType);
    const QByteArray written = g->propertyListRepresentation().value("FillImage").toByteArray();
    EXPECT_NE(written, garbage);
    // The written bytes must decode, and the first pixel must be the red of the new picture.
    ASSERT_TRUE(platform::Image::fromData(written));
    EXPECT_EQ(platform::Image::fromData(written)->bitmap().pixelColor(0, 0), QColor(Qt::red));
}
