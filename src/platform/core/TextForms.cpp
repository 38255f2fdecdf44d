#include "platform/core/TextForms.h"

#include <QColor>
#include <QLocale>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <type_traits>

#include <locale.h>

namespace platform {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Length of the decimal number (sign, digits, fraction, exponent) that starts at `from`,
// or 0 when no number starts there. A lone sign or point is no number.
qsizetype numberLength(const QString& text, qsizetype from)
{
    const qsizetype n = text.size();
    qsizetype i = from;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - from;
}

qsizetype skipSpace(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// A number too large for a double reads as the largest finite one.
double clampedToFinite(double value)
{
    return std::clamp(value, -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max());
}

// The decimal number of `length` characters at p, as numberLength() found it there, read as
// the C library reads it in the C locale (correctly rounded to the type): by
// std::from_chars, which reads the numbers of a document's graphics several times faster,
// and by strtod_l / strtof_l where it does not take the text (a leading '+', a number out of
// the type's range), so that every text reads as it always has.
template <typename Real>
Real decimalValue(const QChar* p, qsizetype length)
{
    // The number's characters are digits, signs, points and exponent letters. A short one,
    // as numbers nearly always are, is copied to the stack.
    char buffer[64];
    QByteArray longer;
    char* bytes = buffer;
    if (length >= qsizetype(sizeof buffer)) {
        longer.resize(length + 1);
        bytes = longer.data();
    }
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char(p[i].unicode());
    bytes[length] = '\0';
    Real value = 0;
    const auto [end, error] = std::from_chars(bytes, bytes + length, value);
    if (error == std::errc() && end == bytes + length)
        return value;
    if constexpr (std::is_same_v<Real, float>)
        return strtof_l(bytes, nullptr, cLocale());
    else
        return strtod_l(bytes, nullptr, cLocale());
}

// The leading decimal number of the text; none when it has none.
template <typename Real>
std::optional<Real> leadingNumber(const QString& text)
{
    const qsizetype start = skipSpace(text);
    const qsizetype length = numberLength(text, start);
    if (length == 0)
        return std::nullopt;
    return decimalValue<Real>(text.constData() + start, length);
}

template <typename Int>
Int leadingInteger(const QString& text)
{
    qsizetype i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate toward the sign so the most negative value is reachable.
    Int value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const Int digit = Int(text[i].unicode() - u'0');
        if (negative) {
            if (value < (std::numeric_limits<Int>::min() + digit) / 10)
                return std::numeric_limits<Int>::min();
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<Int>::max() - digit) / 10)
                return std::numeric_limits<Int>::max();
            value = value * 10 + digit;
        }
    }
    return value;
}

template <typename Int>
Int truncateToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (value <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return Int(value);
}

QString shortest(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether the word is how a number that is not finite is written ("nan", "inf", "-inf",
// "infinity", in any case; the sign stands before the word).
bool isNonFiniteWord(QStringView word)
{
    return word.compare(u"nan", Qt::CaseInsensitive) == 0
           || word.compare(u"inf", Qt::CaseInsensitive) == 0
           || word.compare(u"infinity", Qt::CaseInsensitive) == 0;
}

// The numbers of the text in order. A number written as not finite stands in its place as
// 0, as a number no reader can take, so that the numbers after it keep their places
// ("{{1, nan}, {3, 4}}" is 1, 0, 3, 4, not 1, 3, 4, 0); other words are passed over.
template <int Wanted>
std::array<double, Wanted> numbersIn(const QString& text)
{
    std::array<double, Wanted> numbers{};
    int found = 0;
    qsizetype i = 0;
    while (i < text.size() && found < Wanted) {
        const qsizetype length = numberLength(text, i);
        if (length > 0) {
            numbers[found++] = clampedToFinite(decimalValue<double>(text.constData() + i, length));
            i += length;
            continue;
        }
        if (!isLetter(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isLetter(text[end]))
            ++end;
        if (isNonFiniteWord(QStringView(text).sliced(i, end - i)))
            numbers[found++] = 0.0;
        i = end;
    }
    return numbers;
}

bool isText(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QString || type == QMetaType::QByteArray;
}

// Booleans count as the numbers 0 and 1 for the readers.
bool isNumber(const QVariant& value)
{
    return isNumberType(value.typeId()) || value.typeId() == QMetaType::Bool;
}

bool isIntegral(const QVariant& value)
{
    return isIntegerType(value.typeId()) || value.typeId() == QMetaType::Bool;
}

} // namespace

bool startsWithNumber(const QString& text)
{
    return numberLength(text, skipSpace(text)) > 0;
}

std::optional<double> typedDouble(const QString& text)
{
    const qsizetype start = skipSpace(text);
    const qsizetype length = numberLength(text, start);
    if (length == 0)
        return std::nullopt;
    // After the number, at most a unit word: letters, or a sign that stands for a unit.
    const auto inUnit = [](QChar c) {
        return c.isLetter() || c == u'%' || c == u'\u00b0' || c == u'\u00ba';
    };
    qsizetype i = start + length;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    while (i < text.size() && inUnit(text[i]))
        ++i;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return doubleValue(text);
}

double roundedToHundredths(double value)
{
    // Beyond this the hundredfold is no longer exact enough to decide; NaN and infinities
    // too go the long way.
    if (!(std::abs(value) < 1e12)) {
        char text[400];
        const std::to_chars_result written =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
        double read = value;
        std::from_chars(text, written.ptr, read);
        return read;
    }
    // value × 100 is exactly scaled + residual; n the nearest whole number to the rounded
    // product (an exact half to the even one, as the writer does), moved by one where the
    // exact product lies past the half the rounded one was within. An exact half is
    // always its own rounded product, so it never needs the move.
    const double scaled = value * 100.0;
    const double residual = std::fma(value, 100.0, -scaled);
    double n = std::nearbyint(scaled);
    const double offset = scaled - n; // exact: the two are within half a unit
    if (offset >= 0.25 && (offset - 0.5) + residual > 0.0)
        n += 1.0;
    else if (offset <= -0.25 && (offset + 0.5) + residual < 0.0)
        n -= 1.0;
    // "-0.00" reads back as a negative zero.
    return n == 0.0 ? std::copysign(0.0, value) : n / 100.0;
}

namespace {

// shortest(value) appended: a whole number of fewer than six digits (the positions and
// sizes of most graphics) as its digits, which is what shortest() gives it, without the
// general conversion.
void appendShortest(QString& text, double value)
{
    // A number that is not finite is stored as 0, which is what the readers make of it.
    if (!std::isfinite(value)) {
        text += u'0';
        return;
    }
    if (value > -100000.0 && value < 100000.0) {
        const auto whole = int(value);
        if (double(whole) == value) {
            char digits[8];
            const char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
            text += QLatin1StringView(digits, end - digits);
            return;
        }
    }
    text += shortest(value);
}

QString pairText(double a, double b)
{
    QString text;
    text.reserve(24);
    text += u'{';
    appendShortest(text, a);
    text += u", ";
    appendShortest(text, b);
    text += u'}';
    return text;
}

} // namespace

QString stringFromRect(const QRectF& rect)
{
    QString text;
    text.reserve(48);
    text += u"{{";
    appendShortest(text, rect.x());
    text += u", ";
    appendShortest(text, rect.y());
    text += u"}, {";
    appendShortest(text, rect.width());
    text += u", ";
    appendShortest(text, rect.height());
    text += u"}}";
    return text;
}

QString stringFromPoint(const QPointF& point)
{
    return pairText(point.x(), point.y());
}

QString stringFromSize(const QSizeF& size)
{
    return pairText(size.width(), size.height());
}

QRectF rectFromString(const QString& text)
{
    const auto n = numbersIn<4>(text);
    return QRectF(n[0], n[1], n[2], n[3]);
}

QPointF pointFromString(const QString& text)
{
    const auto n = numbersIn<2>(text);
    return QPointF(n[0], n[1]);
}

QSizeF sizeFromString(const QString& text)
{
    const auto n = numbersIn<2>(text);
    return QSizeF(n[0], n[1]);
}

int intValue(const QString& text)
{
    return leadingInteger<int>(text);
}

qint64 integerValue(const QString& text)
{
    return leadingInteger<qint64>(text);
}

// A number too large for the type reads as the largest finite one, so stored text never
// brings in an infinity (which the writers would write as "inf", no number to the readers).
double floatValue(const QString& text)
{
    const std::optional<float> value = leadingNumber<float>(text);
    if (!value)
        return 0.0;
    return double(
        std::clamp(*value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()));
}

double doubleValue(const QString& text)
{
    const std::optional<double> value = leadingNumber<double>(text);
    return value ? clampedToFinite(*value) : 0.0;
}

bool boolValue(const QString& text)
{
    qsizetype i = skipSpace(text);
    while (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

int intValue(const QVariant& value)
{
    if (isText(value))
        return intValue(value.toString());
    if (isIntegral(value))
        return int(std::clamp<qint64>(value.toLongLong(), std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    if (isNumber(value))
        return truncateToInteger<int>(value.toDouble());
    return 0;
}

qint64 integerValue(const QVariant& value)
{
    if (isText(value))
        return integerValue(value.toString());
    if (isIntegral(value))
        return value.toLongLong();
    if (isNumber(value))
        return truncateToInteger<qint64>(value.toDouble());
    return 0;
}

double floatValue(const QVariant& value)
{
    if (isText(value))
        return floatValue(value.toString());
    if (isNumber(value))
        return double(float(value.toDouble()));
    return 0.0;
}

double doubleValue(const QVariant& value)
{
    if (isText(value))
        return doubleValue(value.toString());
    if (isNumber(value))
        return value.toDouble();
    return 0.0;
}

bool boolValue(const QVariant& value)
{
    if (isText(value))
        return boolValue(value.toString());
    if (isNumber(value))
        return value.toDouble() != 0.0;
    return false;
}

bool isIntegerType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

bool isNumberType(int metaTypeId)
{
    return isIntegerType(metaTypeId) || metaTypeId == QMetaType::Double
           || metaTypeId == QMetaType::Float;
}

QString formatLong(qint64 value)
{
    return QString::number(value);
}

namespace {

// printf's fixed form in the C locale: exact ties of the binary value go to the even
// digit (0.125 is "0.12"), and a negative zero keeps its sign ("-0.00").
QString formatFixed(double value, int decimals)
{
    // A number that is not finite is stored as 0, which is what the readers make of it.
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 digits before the point.
    char buffer[320 + 16];
    if (std::isfinite(value)) {
        // The same digits as printf's (the exact binary value, ties to even, the sign of
        // a negative zero kept), without its locale switch and format parsing.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::fixed, decimals);
        if (written.ec == std::errc())
            return QString::fromLatin1(buffer, written.ptr - buffer);
    }
    const locale_t previous = uselocale(cLocale());
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    uselocale(previous);
    return QString::fromLatin1(buffer, std::clamp(length, 0, int(sizeof buffer) - 1));
}

} // namespace

QString format2f(double value)
{
    return formatFixed(value, 2);
}

QString format6f(double value)
{
    return formatFixed(value, 6);
}

namespace {

const QString sRGBWord = QStringLiteral("sRGB");
const QString extendedSRGBWord = QStringLiteral("extended-sRGB");

} // namespace

QString orvaneStringRepresentation(const QColor& color)
{
    if (!color.isValid())
        return QString();
    const bool extended = color.spec() == QColor::ExtendedRgb;
    const QColor rgb = extended ? color : color.toRgb();
    for (const float component : {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()})
        if (!std::isfinite(component))
            return QString();
    // redF() and the others give QColor's stored values exactly (16-bit integers over
    // 65535, or half floats), and the shortest form of a double reads back the same double.
    return QStringList{extended ? extendedSRGBWord : sRGBWord, shortest(rgb.redF()),
                       shortest(rgb.greenF()), shortest(rgb.blueF()), shortest(rgb.alphaF())}
        .join(u' ');
}

QColor colorWithOrvaneStringRepresentation(const QString& text)
{
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 5 || (words[0] != sRGBWord && words[0] != extendedSRGBWord))
        return QColor();
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = QLocale::c().toDouble(words[i + 1], &ok);
        if (!ok || !std::isfinite(values[i]))
            return QColor();
    }
    const auto [red, green, blue, alpha] = values;
    // Extended components are half floats: a value beyond their range would read as an
    // infinity, which no form can hold.
    constexpr double halfFloatMaximum = 65504;
    if (alpha < 0 || alpha > 1 || std::abs(red) > halfFloatMaximum
        || std::abs(green) > halfFloatMaximum || std::abs(blue) > halfFloatMaximum)
        return QColor();
    if (words[0] == extendedSRGBWord) {
        // Half floats set one by one, so values within 0...1 stay extended and exact.
        QColor color = QColor::fromRgbF(2, 0, 0).toExtendedRgb();
        color.setRedF(float(red));
        color.setGreenF(float(green));
        color.setBlueF(float(blue));
        color.setAlphaF(float(alpha));
        return color;
    }
    const auto inRange = [](double v) { return v >= 0 && v <= 1; };
    if (!inRange(red) || !inRange(green) || !inRange(blue))
        return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
    const auto sixteenBits = [](double v) { return quint16(std::lround(v * 65535.0)); };
    return QColor::fromRgba64(sixteenBits(red), sixteenBits(green), sixteenBits(blue),
                              sixteenBits(alpha));
}

QString UUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool pointInRect(const QPointF& point, const QRectF& rect)
{
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
           && point.y() < rect.y() + rect.height();
}

} // namespace platform
