/*
 * Checks the readers and writers of texts for stored values: geometry texts such as "{{x, y}, {w,
 * h}}", leading numbers read from any text, booleans, fixed-decimal numbers, colour texts and
 * identifiers, plus point-in-rect and rounding to hundredths. The readers are lenient: they take
 * the number that leads or fills each place, put 0 for what is missing or not finite, and clamp
 * values past the range to the largest finite one. Several tests compare against a reference
 * rather than fixed answers: strtod_l and strtof_l in the C locale, Qt's shortest general
 * conversion, and to_chars followed by from_chars. Those comparisons go by bit pattern, so the
 * sign of a zero must match too.
 */
#include "platform/core/TextForms.h"

#include <QColor>
#include <QRegularExpression>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <locale.h>

namespace text_forms_test {

using namespace platform;

TEST(TextForms, GeometryTextsRoundTrip)
{
    EXPECT_EQ(stringFromRect(QRectF(10, 20, 100, 50)), QStringLiteral("{{10, 20}, {100, 50}}"));
    EXPECT_EQ(stringFromPoint(QPointF(0.5, 0.5)), QStringLiteral("{0.5, 0.5}"));
    // -0.0 is written "0", with no sign.
    EXPECT_EQ(stringFromSize(QSizeF(-0.0, 12.25)), QStringLiteral("{0, 12.25}"));

    const QRectF odd(0.1, -7.3, 1e-3, 123456.789);
    // The odd values come back equal, so the writer gives enough digits for each of them.
    EXPECT_EQ(rectFromString(stringFromRect(odd)), odd);
}

// Whole numbers are written without the general conversion: every one of them, and the
// values around where that stops, read exactly as the general conversion writes them. What
// is not finite is written as 0: no infinity or NaN is stored.
TEST(TextForms, GeometryTextsWriteEveryNumberAsTheGeneralConversion)
{
    // The reference writer: anything not finite gives "0", -0.0 becomes 0, and every other value
    // gets Qt's shortest 'g' form.
    const auto general = [](double v) {
        if (!std::isfinite(v))
            return QStringLiteral("0");
        return QString::number(v == 0 ? 0.0 : v, 'g', QLocale::FloatingPointShortest);
    };
    QList<double> values;
    // Every whole number up to 100001 in size, then half steps, a tiny value, 2147483648 (one past
    // INT_MAX), -2147483649 (one below INT_MIN), 1e15, and the two values that are not finite.
    for (int v = -100001; v <= 100001; ++v)
        values.append(v);
    values += {99999.5, -99999.5, 0.5, -0.0, 1e-7, 2147483648.0, -2147483649.0, 1e15,
               std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double v : values) {
        const QString n = general(v);
        // v and -v in the two places check each sign in each slot; -0.0 gives "0" in both.
        ASSERT_EQ(stringFromPoint(QPointF(v, -v)), '{' + n + ", " + general(-v) + '}') << v;
        ASSERT_EQ(stringFromSize(QSizeF(1, v)), "{1, " + n + '}') << v;
        // The same value goes in the first and last places of a rect.
        ASSERT_EQ(stringFromRect(QRectF(v, 3, 0.25, v)),
                  "{{" + n + ", 3}, {0.25, " + n + "}}")
            << v;
    }
}
TEST(TextForms, LenientGeometryReaders)
{
    struct Case
    {
        const char* text;
        QRectF rect;
    };
    // Numbers are taken in order wherever they stand, missing ones are 0 and a third pair is
    // ignored. "nanny" is not read as NaN: had it been, 0 would take the first place and the rect
    // would be (0, 7, 8, 0).
    const Case cases[] = {
        {"{{1, 2}, {3}}", QRectF(1, 2, 3, 0)},
        {"{{1.5,-2},{3e1, 4}}", QRectF(1.5, -2, 30, 4)},
        {"", QRectF(0, 0, 0, 0)},
        {"garbage 7 and 8", QRectF(7, 8, 0, 0)},
        {"{{1, 2}, {3, 4}, {5, 6}}", QRectF(1, 2, 3, 4)},
        // A number written as not finite is 0 in its place; the others keep theirs.
        {"{{nan, nan}, {inf, inf}}", QRectF(0, 0, 0, 0)},
        {"{{12, NaN}, {-inf, 40}}", QRectF(12, 0, 0, 40)},
        {"{{1, 2}, {Infinity, 4}}", QRectF(1, 2, 0, 4)},
        {"nanny 7 and 8", QRectF(7, 8, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rectFromString(QString::fromLatin1(c.text)), c.rect) << c.text;
    // A missing second number gives 0.
    EXPECT_EQ(pointFromString(QStringLiteral("{0.5}")), QPointF(0.5, 0));
    EXPECT_EQ(sizeFromString(QStringLiteral("{100, 50}")), QSizeF(100, 50));
    EXPECT_EQ(pointFromString(QStringLiteral("{nan, 3}")), QPointF(0, 3));
    EXPECT_EQ(sizeFromString(QStringLiteral("{inf, 50}")), QSizeF(0, 50));
}

TEST(TextForms, IntegerReadersTakeTheLeadingNumberOnly)
{
    struct Case
    {
        const char* text;
        int i;
        qint64 l;
    };
    // "2.00" stops at the point and "- 3" reads 0 because a blank follows the sign. Past its range
    // each type gives its own limit: 99999999999 is INT_MAX as int but itself as 64-bit, and
    // twenty nines give LLONG_MAX.
    const Case cases[] = {
        {"2.00", 2, 2},
        {"abc", 0, 0},
        {"  -42xyz", -42, -42},
        {"+7", 7, 7},
        {"", 0, 0},
        {"- 3", 0, 0},
        {"99999999999", INT_MAX, 99999999999LL},
        {"-99999999999", INT_MIN, -99999999999LL},
        {"-2147483648", INT_MIN, -2147483648LL},
        {"99999999999999999999", INT_MAX, LLONG_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(intValue(QString::fromLatin1(c.text)), c.i) << c.text;
        EXPECT_EQ(integerValue(QString::fromLatin1(c.text)), c.l) << c.text;
    }
}

TEST(TextForms, RealReaders)
{
    // floatValue rounds through single precision, doubleValue keeps double precision.
    EXPECT_EQ(floatValue(QStringLiteral("0.1")), double(0.1f));
    // The float result differs from the double 0.1, so a reader that skipped the single-precision
    // step would fail here.
    EXPECT_NE(floatValue(QStringLiteral("0.1")), 0.1);
    EXPECT_EQ(doubleValue(QStringLiteral("0.1")), 0.1);
    // Leading blanks are skipped and the text after the number ignored: 12.5e2 is 1250.
    EXPECT_EQ(doubleValue(QStringLiteral(" 12.5e2pt")), 1250.0);
    EXPECT_EQ(doubleValue(QStringLiteral(".5")), 0.5);
    // "1e" has no exponent digits, so only the 1 is read.
    EXPECT_EQ(doubleValue(QStringLiteral("1e")), 1.0);
    // Infinity and NaN read as 0; "0x10" reads only its leading 0.
    EXPECT_EQ(doubleValue(QStringLiteral("inf")), 0.0);
    EXPECT_EQ(doubleValue(QStringLiteral("nan")), 0.0);
    EXPECT_EQ(doubleValue(QStringLiteral("0x10")), 0.0);
    // Numbers of any length read alike, short or long.
    for (const qsizetype zeros : {0, 62, 63, 64, 200}) {
        // Zeros put before the digits, to lengths below, at and far past 63 and 64 characters,
        // must not change the value.
        EXPECT_EQ(doubleValue(QString(zeros, u'0') + QStringLiteral("7.25mm")), 7.25) << zeros;
        EXPECT_EQ(floatValue(QStringLiteral(" -") + QString(zeros, u'0') + QStringLiteral("3e1")),
                  -30.0)
            << zeros;
    }
    // The .5 is far below the spacing of doubles near 1e80, so the nearest double to the whole
    // text is that of 1e80.
    EXPECT_EQ(doubleValue(QStringLiteral("1") + QString(80, u'0') + QStringLiteral(".5")), 1e80);
    // Beyond the type's range: the largest finite value, so nothing read is infinite and
    // what is read writes and reads back the same.
    EXPECT_EQ(floatValue(QStringLiteral("1e300")), double(FLT_MAX));
    // floatValue clamps to FLT_MAX and doubleValue to DBL_MAX, in both signs and inside a geometry
    // text as well.
    EXPECT_EQ(floatValue(QStringLiteral("-1e39")), -double(FLT_MAX));
    EXPECT_EQ(doubleValue(QStringLiteral("1e999")), DBL_MAX);
    EXPECT_EQ(rectFromString(QStringLiteral("{{1, -1e+2685}, {0, 0}}")), QRectF(1, -DBL_MAX, 0, 0));
    const QRectF huge = rectFromString(QStringLiteral("{{1e999, 0}, {7, 0}}"));
    // The clamped DBL_MAX is written and read back as itself.
    EXPECT_EQ(rectFromString(stringFromRect(huge)), huge);

    // Whether there is a number to read at all: "0.00" is one, "abc" reads 0 without one.
    for (const char* number : {"0.00", " -2", ".5x", "+7", "1e"})
        EXPECT_TRUE(startsWithNumber(QString::fromLatin1(number))) << number;
    // A number needs at least one digit after optional blanks and sign: "+.e5", "-" and "." have
    // none, and "x1" does not start with one.
    for (const char* text : {"", "  ", "abc", "-", ".", "+.e5", "x1"}) {
        EXPECT_FALSE(startsWithNumber(QString::fromLatin1(text))) << text;
        EXPECT_FALSE(typedDouble(QString::fromLatin1(text))) << text;
    }
    EXPECT_EQ(typedDouble(QStringLiteral("0.00")), 0.0); // a typed 0 is a number
    EXPECT_EQ(typedDouble(QStringLiteral(" -2.5 cm")), -2.5);
    // A sign following the digits is taken as a unit, like " cm".
    EXPECT_EQ(typedDouble(QStringLiteral("90\u00ba")), 90.0);
    EXPECT_EQ(typedDouble(QStringLiteral("1e308")), 1e308);
    // A number with more than a unit after it is no number typed: "12,5" is not 12.
    for (const char* text : {"12,5", "1 2", "3 cm 4", "nan", "inf", "2.5.1", "7pt!"})
        EXPECT_FALSE(typedDouble(QString::fromLatin1(text))) << text;
}

// Every number reads exactly as the C library reads it in the C locale (then kept finite):
// signs, tiny and huge numbers, long digit strings, numbers on the edge between two values
// of the type, and numbers of every size written as the writers and other programs write
// them.
TEST(TextForms, RealReadersReadAsTheCLibraryReads)
{
    // A C locale made apart from the process locale, so strtod_l and strtof_l read '.' as the
    // point whatever locale the program runs under.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+0",
                                      "+1.5",
                                      "-.5",
                                      "5.",
                                      "0.1",
                                      "1e-310",
                                      "-4.9e-324",
                                      "1e-400",
                                      "2e-45",
                                      "1.4e-45",
                                      "3.4028235e38",
                                      "3.4028236e38",
                                      "1.7976931348623157e308",
                                      "1.7976931348623159e308",
                                      "1.000000059604644775390625",
                                      "1.0000000596046447753906251",
                                      "1.0000000596046447753906249",
                                      "9007199254740993",
                                      "123456789012345678901234567890.5",
                                      "0.000000000000000000000000000000000000000000001",
                                      "2.2250738585072011e-308",
                                      "1e23",
                                      "8.589973e9",
                                      "1E+5",
                                      "7e0",
                                      "0.30000000000000004"};
    // A fixed seed gives the same texts on every run.
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 3000; ++i) {
        // Random bit patterns reach every exponent; infinities and NaNs are skipped.
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value))
            continue;
        char buffer[64];
        // 0 to 19 significant digits; with %g a precision of 0 writes one digit.
        const int digits = int(random() % 20);
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        texts.push_back(buffer);
        if (std::isfinite(float(value))) {
            // The value rounded to float and written with 9 significant digits, enough for a float
            // to read back exactly.
            std::snprintf(buffer, sizeof buffer, "%.9g", double(float(value)));
            texts.push_back(buffer);
        }
        // Fixed notation with 0 to 7 decimals, from -1000 up to about 284714, which is 1999999 / 7
        // - 1000.
        std::snprintf(buffer, sizeof buffer, "%.*f", int(random() % 8),
                      double(random() % 2000000) / 7.0 - 1000.0);
        texts.push_back(buffer);
    }
    // The reference is clamped as the readers are, so a text such as 1.7976931348623159e308, which
    // strtod_l reads as infinity, expects DBL_MAX.
    const auto finiteDouble = [](double v) { return std::clamp(v, -DBL_MAX, DBL_MAX); };
    const auto finiteFloat = [](float v) { return double(std::clamp(v, -FLT_MAX, FLT_MAX)); };
    for (const std::string& text : texts) {
        const QString number = QString::fromStdString(text);
        const double asDouble = finiteDouble(strtod_l(text.c_str(), nullptr, c));
        const double asFloat = finiteFloat(strtof_l(text.c_str(), nullptr, c));
        // Bits, not ==, so -0 against 0, and any difference in the last bit, fail.
        ASSERT_EQ(std::bit_cast<quint64>(doubleValue(number)), std::bit_cast<quint64>(asDouble))
            << text;
        ASSERT_EQ(std::bit_cast<quint64>(floatValue(number)), std::bit_cast<quint64>(asFloat))
            << text;
        // The same text in the first and last places of a geometry text must read exactly as
        // doubleValue reads it.
        const QRectF rect = rectFromString("{{" + number + ", 1}, {2, " + number + "}}");
        ASSERT_EQ(std::bit_cast<quint64>(rect.x()), std::bit_cast<quint64>(asDouble)) << text;
        ASSERT_EQ(std::bit_cast<quint64>(rect.height()), std::bit_cast<quint64>(asDouble)) << text;
    }
    freelocale(c);
}

TEST(TextForms, BoolReader)
{
    // As the cases show, texts starting with Y or T read true, and otherwise the leading integer
    // decides: "007", " +5" and "-1" are true, while "000", "-0" and "abc" are false.
    for (const char* yes : {"YES", "yes", "Y", "true", "T", "1", "007", " +5", "-1"})
        EXPECT_TRUE(boolValue(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"NO", "no", "false", "0", "000", "", "  ", "abc", "-0"})
        EXPECT_FALSE(boolValue(QString::fromLatin1(no))) << no;
}

TEST(TextForms, ReadersOfStoredValues)
{
    // A string is read as text and a double is cut toward zero: 12.9 and -12.9 give 12 and -12.
    // 2^40 clamps to INT_MAX, a list gives 0, and bytes are read as text.
    EXPECT_EQ(intValue(QVariant(QStringLiteral("12.9"))), 12);
    EXPECT_EQ(intValue(QVariant(12.9)), 12);
    EXPECT_EQ(intValue(QVariant(-12.9)), -12);
    EXPECT_EQ(intValue(QVariant(qint64(1) << 40)), INT_MAX);
    EXPECT_EQ(intValue(QVariant(true)), 1);
    EXPECT_EQ(intValue(QVariant()), 0);
    EXPECT_EQ(intValue(QVariant(QVariantList{1})), 0);
    EXPECT_EQ(integerValue(QVariant(QByteArray("123"))), 123);
    EXPECT_EQ(floatValue(QVariant(0.1)), double(0.1f));
    EXPECT_TRUE(boolValue(QVariant(QStringLiteral("YES"))));
    EXPECT_TRUE(boolValue(QVariant(2)));
    EXPECT_FALSE(boolValue(QVariant(0.0)));
    EXPECT_FALSE(boolValue(QVariant()));
}

TEST(TextForms, NumberWriters)
{
    EXPECT_EQ(formatLong(-42), QStringLiteral("-42"));
    // The C library's forms: exact binary ties go to the even digit, -0 keeps its sign.
    struct Case
    {
        double value;
        const char* twoDecimals;
        const char* sixDecimals;
    };
    // 0.125 gives 0.12 and 0.375 gives 0.38, both ending even; at six decimals 0.0078125 gives
    // 0.007812 and 0.0234375 gives 0.023438 in the same way.
    const Case cases[] = {
        {12.345, "12.35", "12.345000"}, // just above 12.345 in binary
        {2, "2.00", "2.000000"},
        {0.1, "0.10", "0.100000"},
        {-1.5, "-1.50", "-1.500000"},
        {0.125, "0.12", "0.125000"},
        {0.375, "0.38", "0.375000"},
        {-0.625, "-0.62", "-0.625000"},
        {0.0078125, "0.01", "0.007812"},
        {0.0234375, "0.02", "0.023438"},
        {-0.0, "-0.00", "-0.000000"},
        {-0.001, "-0.00", "-0.001000"},
        {1e20, "100000000000000000000.00", "100000000000000000000.000000"},
        // Nothing that is not finite is stored: it is written as 0.
        {qInf(), "0.00", "0.000000"},
        {-qInf(), "0.00", "0.000000"},
        {qQNaN(), "0.00", "0.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format2f(c.value), QLatin1String(c.twoDecimals)) << c.value;
        EXPECT_EQ(format6f(c.value), QLatin1String(c.sixDecimals)) << c.value;
    }
    // -DBL_MAX has 309 digits before the point, plus the sign and ".00": 313 characters in all.
    EXPECT_EQ(format2f(-std::numeric_limits<double>::max()).size(), 309 + 1 + 3);
}

TEST(TextForms, PointInRectIsHalfOpen)
{
    const QRectF rect(10, 20, 5, 5);
    struct Case
    {
        QPointF p;
        bool inside;
    };
    // Left and top edges are inside; the right edge at x 15 and the bottom edge at y 25 are not.
    const Case cases[] = {
        {{10, 20}, true},  {{14.99, 24.99}, true}, {{15, 22}, false},
        {{12, 25}, false}, {{9.99, 22}, false},    {{12, 19.99}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInRect(c.p, rect), c.inside) << c.p.x() << "," << c.p.y();
    // An empty rect contains not even its own origin.
    EXPECT_FALSE(pointInRect(QPointF(0, 0), QRectF(0, 0, 0, 0)));
}

TEST(TextForms, ColourStringsReadBackTheIdenticalColour)
{
    EXPECT_EQ(orvaneStringRepresentation(QColor(Qt::red)), QStringLiteral("sRGB 1 0 0 1"));
    EXPECT_EQ(orvaneStringRepresentation(QColor::fromRgbF(0, 0, 0, 0)),
              QStringLiteral("sRGB 0 0 0 0"));

    // Every value a channel can hold, in each channel and in alpha.
    for (int v = 0; v <= 65535; ++v) {
        // Red and green run over every 16-bit value, and since 7 is odd, (v * 7) % 65536 passes
        // each alpha value exactly once.
        const QColor color = QColor::fromRgba64(quint16(v), quint16(65535 - v), quint16(v / 3),
                                                quint16((v * 7) % 65536));
        const QColor back = colorWithOrvaneStringRepresentation(orvaneStringRepresentation(color));
        ASSERT_EQ(back, color) << v;
    }

    // Extended colours stay extended and exact, also within 0...1.
    for (const QColor& color : {QColor::fromRgbF(1.25f, -0.5f, 0.5f, 0.75f),
                                QColor::fromRgbF(0.1f, 0.2f, 0.3f).toExtendedRgb()}) {
        // Channels outside 0 to 1, or a colour already in extended form, are written with the
        // "extended-sRGB " name.
        const QString text = orvaneStringRepresentation(color);
        EXPECT_TRUE(text.startsWith(QStringLiteral("extended-sRGB "))) << text.toStdString();
        const QColor back = colorWithOrvaneStringRepresentation(text);
        // The colour read back is ExtendedRgb again, even when all of its channels lie within 0 to
        // 1.
        EXPECT_EQ(back.spec(), QColor::ExtendedRgb);
        EXPECT_EQ(back, color) << text.toStdString();
    }

    // Other spaces are written as their sRGB value.
    const QColor hsv = QColor::fromHsvF(0.3f, 0.6f, 0.9f, 0.5f);
    // An HSV colour is written through its sRGB value, so it reads back as hsv.toRgb(), not as
    // hsv.
    EXPECT_EQ(colorWithOrvaneStringRepresentation(orvaneStringRepresentation(hsv)), hsv.toRgb());
    // An invalid colour, and one with a 1e30 channel, are written as an empty text.
    EXPECT_EQ(orvaneStringRepresentation(QColor()), QString());
    EXPECT_EQ(orvaneStringRepresentation(QColor::fromRgbF(1e30f, 0, 0)), QString());
    // 65504 and -65504 are the largest finite half-precision values, and they still round-trip.
    const QColor widest = QColor::fromRgbF(65504, -65504, 0);
    EXPECT_EQ(colorWithOrvaneStringRepresentation(orvaneStringRepresentation(widest)), widest);
}

TEST(TextForms, ColourStringsOfOtherFormsDoNotRead)
{
    // Wrong channel counts, an unknown space name, letters inside a number, numbers that are not
    // finite or out of range, and alpha outside 0 to 1 each give an invalid colour.
    const char* const texts[] = {
        "",
        "sRGB 1 0 0",
        "sRGB 1 0 0 1 1",
        "RGB 1 0 0 1",
        "sRGB 1 0 x 1",
        "sRGB 1 0 0.5y 1",
        "sRGB nan 0 0 1",
        "sRGB inf 0 0 1",
        "sRGB 1e30 0 0 1",
        "extended-sRGB 1.5 1e9 0 0.5",
        "sRGB 1 0 0 1.5",
        "sRGB 1 0 0 -0.1",
        "0.5 0.5 0.5 1",
        "NSCalibratedRGBColorSpace 1 0 0 1",
    };
    for (const char* text : texts)
        EXPECT_FALSE(colorWithOrvaneStringRepresentation(QString::fromLatin1(text)).isValid())
            << text;
    // Blanks around and between the numbers do not matter.
    EXPECT_EQ(colorWithOrvaneStringRepresentation(QStringLiteral("  sRGB 0  1 0 1 ")),
              QColor(Qt::green));
}

TEST(TextForms, IdentifierStringsAreNewEachTime)
{
    const QString first = UUIDString();
    EXPECT_NE(first, UUIDString());
    // Uppercase hex digits in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
}

// Rounding to the hundredth gives exactly what writing the value with two decimals and
// reading it back gives: exact halves (k/8), the doubles either side of every half-way
// point, small, large and negative values, zeros of both signs and what is not finite.
TEST(TextForms, RoundingToHundredthsReadsAsTheValueWrittenWithTwoDecimals)
{
    // The reference writes the value with two fixed decimals using to_chars and reads it back with
    // from_chars; 400 characters hold 1e300 written out in full.
    const auto written = [](double v) {
        char text[400];
        const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
        double read = 0;
        std::from_chars(text, end.ptr, read);
        return read;
    };
    QList<double> values = {0.0, -0.0, 0.004, -0.004, 0.005, -0.005, 0.015, 1e-300, -1e-300,
                            999999999999.995, 1e12, -1e12, 1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    // k/8 gives exact eighths from -5000 to 5000, whose third decimal can be an exact tie; half is
    // each point midway between hundredths from about -400 to 400, with its neighbouring doubles
    // on both sides.
    for (int k = -40000; k <= 40000; ++k) {
        const double half = (k + 0.5) / 100.0;
        values += {k / 8.0, half, std::nextafter(half, 1e300), std::nextafter(half, -1e300)};
    }
    std::mt19937_64 random(8787);
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes from 1e-4 to 1e12, spread evenly on a log scale, with uniform values of
        // either sign inside each.
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-4, 12)(random));
        values.append(std::uniform_real_distribution<double>(-magnitude, magnitude)(random));
    }
    for (const double v : values) {
        const double expected = written(v);
        const double rounded = roundedToHundredths(v);
        // Bits again, so -0.004 must round to -0.0, as from_chars reads "-0.00".
        ASSERT_EQ(std::bit_cast<quint64>(rounded), std::bit_cast<quint64>(expected))
            << std::setprecision(17) << v << " gave " << rounded << ", not " << expected;
    }
    // NaN is checked apart, only for staying NaN.
    EXPECT_TRUE(std::isnan(roundedToHundredths(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace text_forms_test
