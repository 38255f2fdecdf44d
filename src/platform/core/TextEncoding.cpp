#include "platform/core/TextEncoding.h"

#include <QHash>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

const QByteArray utf8Name = QByteArrayLiteral("UTF-8");
const QByteArray utf16LEName = QByteArrayLiteral("UTF-16LE");
const QByteArray utf16BEName = QByteArrayLiteral("UTF-16BE");
const QByteArray utf32LEName = QByteArrayLiteral("UTF-32LE");
const QByteArray utf32BEName = QByteArrayLiteral("UTF-32BE");
const QByteArray cp1252Name = QByteArrayLiteral("windows-1252");

// The byte-order marks, the longer first where one starts another.
struct Mark
{
    QByteArrayView bytes;
    const QByteArray& name;
};
const Mark marks[] = {{QByteArrayView("\xEF\xBB\xBF", 3), utf8Name},
                      {QByteArrayView("\xFF\xFE\0\0", 4), utf32LEName},
                      {QByteArrayView("\0\0\xFE\xFF", 4), utf32BEName},
                      {QByteArrayView("\xFF\xFE", 2), utf16LEName},
                      {QByteArrayView("\xFE\xFF", 2), utf16BEName}};

// Whether the data is valid UTF-8, checked a piece at a time: no copy of the whole text
// is made.
bool isUtf8(QByteArrayView data)
{
    constexpr qsizetype Piece = 1 << 16;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::vector<QChar> buffer(size_t(decoder.requiredSpace(Piece)));
    const auto continuation = [&](qsizetype i) { return (uchar(data[i]) & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < data.size();) {
        qsizetype end = std::min(data.size(), i + Piece);
        // A piece ends before a character, not inside one.
        for (int back = 0; back < 3 && end < data.size() && end > i + 1 && continuation(end);
             ++back)
            --end;
        decoder.appendToBuffer(buffer.data(), data.sliced(i, end - i));
        if (decoder.hasError())
            return false;
        i = end;
    }
    return true;
}

struct ConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const QByteArray& name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    return U_FAILURE(status) ? nullptr : std::move(converter);
}

// Counts the bytes the encoding does not allow and puts U+FFFD in their place (some
// converters' own substitute is the control character SUB).
void countFault(const void* context, UConverterToUnicodeArgs* arguments, const char*, int32_t,
                UConverterCallbackReason reason, UErrorCode* status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    ++*static_cast<qsizetype*>(const_cast<void*>(context));
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(arguments, &replacement, 1, 0, status);
}

// Whether the encoding reads the bytes without fault, to their end.
bool readsWithoutFault(QByteArrayView data, const QByteArray& name)
{
    const Converter converter = openConverter(name);
    if (!converter)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    std::vector<UChar> text(size_t(data.size()) * 2 + 2);
    ucnv_toUChars(converter.get(), text.data(), int32_t(text.size()), data.data(),
                  int32_t(data.size()), &status);
    return U_SUCCESS(status);
}

// The start of the data, whole characters of UTF-16 or UTF-32 (`unit` bytes), at most
// `most` bytes.
QByteArrayView startOf(QByteArrayView data, qsizetype most, qsizetype unit)
{
    return data.first(std::min(data.size(), most) / unit * unit);
}

// Whether the text holds control characters that text files have not: all of C0 but tab,
// line feed, form feed and carriage return.
bool hasStrayControls(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r';
    });
}

// UTF-16 without a mark: the NUL bytes of its ASCII characters (separators, line ends,
// digits) fall on one side of each pair, far more often than the other side's NUL bytes
// of the few characters that end in one (U+0100, U+4E00). Its start must read as text.
std::optional<TextEncoding::Detected> unmarkedUtf16(QByteArrayView data)
{
    if (data.size() % 2 != 0)
        return std::nullopt;
    std::array<qsizetype, 2> nuls{};
    for (qsizetype i = 0; i < data.size(); ++i)
        nuls[size_t(i & 1)] += data[i] == '\0';
    const QByteArray* name = nullptr;
    if (nuls[1] > 0 && nuls[1] >= 4 * nuls[0])
        name = &utf16LEName; // low byte first: the NUL is the second
    else if (nuls[0] > 0 && nuls[0] >= 4 * nuls[1])
        name = &utf16BEName;
    if (!name)
        return std::nullopt;
    const QByteArrayView start = startOf(data, 1 << 16, 2);
    QStringDecoder decoder(*name == utf16LEName ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless
                               | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(start);
    if (decoder.hasError() || hasStrayControls(text) || !readsWithoutFault(start, *name))
        return std::nullopt;
    return TextEncoding::Detected{*name, false, 0};
}

// The lines of the data that hold bytes past ASCII, whole, up to about `most` bytes:
// where legacy encodings differ, and no character of theirs spans a line feed.
QByteArray linesPastAscii(QByteArrayView data, qsizetype most)
{
    QByteArray lines;
    qsizetype start = 0;
    bool high = false;
    for (qsizetype i = 0; i < data.size() && lines.size() < most; ++i) {
        const char c = data[i];
        high = high || uchar(c) >= 0x80;
        if (c == '\n' || i + 1 == data.size()) {
            if (high)
                lines.append(data.sliced(start, i + 1 - start));
            start = i + 1;
            high = false;
        }
    }
    return lines;
}

// The multi-byte encodings of East Asia whose byte patterns are weighed here.
enum class Wide { ShiftJis, Gb18030, Big5, EucKr, EucJp };

// How the bytes read in a multi-byte encoding: its characters of more than ASCII, those
// among them that are common (kana, the first level of ideographs, Hangul), and those
// touching an ASCII letter, as a Latin letter read as half of such a character does.
struct WideReading
{
    bool valid = true;
    qsizetype characters = 0;
    qsizetype common = 0;
    qsizetype touching = 0;
};

bool isAsciiLetter(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool within(uchar c, uchar low, uchar high)
{
    return c >= low && c <= high;
}

WideReading readAsWide(QByteArrayView data, Wide kind)
{
    WideReading reading;
    const qsizetype n = data.size();
    const auto at = [&](qsizetype i) { return i < n ? uchar(data[i]) : uchar(0); };
    for (qsizetype i = 0; i < n;) {
        const uchar lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        qsizetype length = 0;
        bool common = false;
        const uchar trail = at(i + 1);
        switch (kind) {
        case Wide::ShiftJis:
            if (within(lead, 0xA1, 0xDF)) {
                length = 1; // a half-width katakana, rare in text of today
            } else if ((within(lead, 0x81, 0x9F) || within(lead, 0xE0, 0xFC))
                       && (within(trail, 0x40, 0x7E) || within(trail, 0x80, 0xFC))) {
                length = 2;
                common = within(lead, 0x81, 0x84) || within(lead, 0x88, 0xEA);
            }
            break;
        case Wide::Gb18030:
            if (within(lead, 0x81, 0xFE) && within(trail, 0x30, 0x39)) {
                if (within(at(i + 2), 0x81, 0xFE) && within(at(i + 3), 0x30, 0x39))
                    length = 4;
            } else if (within(lead, 0x81, 0xFE)
                       && (within(trail, 0x40, 0x7E) || within(trail, 0x80, 0xFE))) {
                length = 2;
                common = (within(lead, 0xA1, 0xA9) || within(lead, 0xB0, 0xF7)) && trail >= 0xA1;
            }
            break;
        case Wide::Big5:
            if (within(lead, 0x81, 0xFE)
                && (within(trail, 0x40, 0x7E) || within(trail, 0xA1, 0xFE))) {
                length = 2;
                common = within(lead, 0xA1, 0xC6);
            }
            break;
        case Wide::EucKr:
            if (within(lead, 0xA1, 0xFE) && within(trail, 0xA1, 0xFE)) {
                length = 2;
                common = within(lead, 0xA1, 0xAC) || within(lead, 0xB0, 0xC8);
            }
            break;
        case Wide::EucJp:
            if (lead == 0x8E && within(trail, 0xA1, 0xDF)) {
                length = 2;
            } else if (lead == 0x8F && within(trail, 0xA1, 0xFE) && within(at(i + 2), 0xA1, 0xFE)) {
                length = 3;
            } else if (within(lead, 0xA1, 0xFE) && within(trail, 0xA1, 0xFE)) {
                length = 2;
                common = within(lead, 0xA1, 0xA5) || within(lead, 0xB0, 0xCF);
            }
            break;
        }
        if (length == 0 || i + length > n) {
            reading.valid = false;
            return reading;
        }
        ++reading.characters;
        reading.common += common;
        reading.touching += (i > 0 && isAsciiLetter(at(i - 1))) || isAsciiLetter(at(i + length));
        i += length;
    }
    return reading;
}

// The system's charset detection: its matches, likeliest first, by name with confidence.
QList<std::pair<QByteArray, int>> detectedCharsets(QByteArrayView data)
{
    QList<std::pair<QByteArray, int>> found;
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    if (U_FAILURE(status))
        return found;
    ucsdet_setText(detector, data.data(), int32_t(data.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector, &count, &status);
    for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
        const char* name = ucsdet_getName(matches[i], &status);
        const int confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_SUCCESS(status))
            found.append({QByteArray(name), confidence});
    }
    ucsdet_close(detector);
    return found;
}

bool isOffered(const QByteArray& name)
{
    const QList<TextEncoding::Choice>& all = TextEncoding::choices();
    return std::any_of(all.cbegin(), all.cend(),
                       [&name](const TextEncoding::Choice& c) { return c.name == name; });
}

// Text without a mark that is not UTF-8 and holds no NUL byte.
QByteArray likeliestLegacyEncoding(QByteArrayView data)
{
    const QByteArray sample = linesPastAscii(data, 1 << 16);
    const QList<std::pair<QByteArray, int>> detected = detectedCharsets(sample);
    const auto confidence = [&detected](const QByteArray& name) {
        for (const auto& [found, value] : detected)
            if (found == name)
                return value;
        return 0;
    };
    struct Candidate
    {
        Wide kind;
        const char* name;
    };
    static const Candidate wide[] = {{Wide::ShiftJis, "Shift_JIS"},
                                     {Wide::Gb18030, "GB18030"},
                                     {Wide::Big5, "Big5"},
                                     {Wide::EucKr, "EUC-KR"},
                                     {Wide::EucJp, "EUC-JP"}};
    // Of those that read the bytes as mostly common characters, the one with the most; of
    // those about as good, the one the detection finds likeliest.
    QByteArray best;
    double bestShare = 0;
    int bestConfidence = 0;
    for (const Candidate& candidate : wide) {
        const WideReading reading = readAsWide(sample, candidate.kind);
        // Latin text read as one of these joins its accented letters to the letters
        // beside them; text of the script stands apart from Latin letters.
        if (!reading.valid || reading.characters == 0 || 2 * reading.touching > reading.characters)
            continue;
        const QByteArray name(candidate.name);
        const double share = double(reading.common) / double(reading.characters);
        const int sure = confidence(name);
        if (share < 0.5 || share < bestShare - 0.05
            || (share < bestShare + 0.05 && sure <= bestConfidence)
            || !readsWithoutFault(sample, name))
            continue;
        best = name;
        bestShare = share;
        bestConfidence = sure;
    }
    if (!best.isEmpty())
        return best;
    // Single-byte text: the detection's likeliest of those offered.
    for (const auto& [found, value] : detected) {
        QByteArray name = found;
        if (name == "ISO-8859-1")
            name = cp1252Name;
        else if (name == "ISO-8859-8-I")
            name = QByteArrayLiteral("ISO-8859-8");
        const bool singleByte =
            name.startsWith("ISO-8859-") || name.startsWith("windows-") || name == "KOI8-R";
        if (singleByte && isOffered(name))
            return name;
    }
    return cp1252Name;
}

} // namespace

const QList<TextEncoding::Choice>& TextEncoding::choices()
{
    static const QList<Choice> all = {
        {utf8Name, QStringLiteral("Unicode (UTF-8)")},
        {utf16LEName, QStringLiteral("Unicode (UTF-16 Little-Endian)")},
        {utf16BEName, QStringLiteral("Unicode (UTF-16 Big-Endian)")},
        {cp1252Name, QStringLiteral("Western (Windows Latin 1)")},
        {"macintosh", QStringLiteral("Western (Mac OS Roman)")},
        {"windows-1250", QStringLiteral("Central European (Windows Latin 2)")},
        {"ISO-8859-2", QStringLiteral("Central European (ISO Latin 2)")},
        {"windows-1257", QStringLiteral("Baltic (Windows)")},
        {"windows-1251", QStringLiteral("Cyrillic (Windows)")},
        {"KOI8-R", QStringLiteral("Cyrillic (KOI8-R)")},
        {"ISO-8859-5", QStringLiteral("Cyrillic (ISO 8859-5)")},
        {"windows-1253", QStringLiteral("Greek (Windows)")},
        {"ISO-8859-7", QStringLiteral("Greek (ISO 8859-7)")},
        {"windows-1254", QStringLiteral("Turkish (Windows Latin 5)")},
        {"ISO-8859-9", QStringLiteral("Turkish (ISO Latin 5)")},
        {"windows-1255", QStringLiteral("Hebrew (Windows)")},
        {"ISO-8859-8", QStringLiteral("Hebrew (ISO 8859-8)")},
        {"windows-1256", QStringLiteral("Arabic (Windows)")},
        {"ISO-8859-6", QStringLiteral("Arabic (ISO 8859-6)")},
        {"windows-1258", QStringLiteral("Vietnamese (Windows)")},
        {"windows-874", QStringLiteral("Thai (Windows)")},
        {"Shift_JIS", QStringLiteral("Japanese (Shift JIS)")},
        {"EUC-JP", QStringLiteral("Japanese (EUC)")},
        {"ISO-2022-JP", QStringLiteral("Japanese (ISO 2022-JP)")},
        {"GB18030", QStringLiteral("Chinese, Simplified (GB 18030)")},
        {"Big5", QStringLiteral("Chinese, Traditional (Big 5)")},
        {"EUC-KR", QStringLiteral("Korean (EUC)")},
    };
    return all;
}

QString TextEncoding::title(const QByteArray& name)
{
    for (const Choice& choice : choices())
        if (choice.name == name)
            return choice.title;
    return QString::fromLatin1(name);
}

std::optional<TextEncoding::Detected> TextEncoding::detect(QByteArrayView data)
{
    for (const Mark& mark : marks) {
        if (!data.startsWith(mark.bytes))
            continue;
        if (mark.name == utf8Name && !isUtf8(data.sliced(mark.bytes.size())))
            return std::nullopt;
        return Detected{mark.name, false, mark.bytes.size()};
    }
    if (!data.isEmpty() && std::memchr(data.data(), 0, size_t(data.size())))
        return unmarkedUtf16(data);
    if (isUtf8(data))
        return Detected{utf8Name, false, 0};
    return Detected{likeliestLegacyEncoding(data), true, 0};
}

qsizetype TextEncoding::markLength(QByteArrayView data, const QByteArray& name)
{
    for (const Mark& mark : marks)
        if (data.startsWith(mark.bytes))
            return mark.name == name ? mark.bytes.size() : 0;
    return 0;
}

std::optional<QByteArray> TextEncoding::toUtf8(QByteArrayView data, const QByteArray& name,
                                               qsizetype* faults, const Progress& progress)
{
    const Converter source = openConverter(name);
    const Converter target = openConverter(utf8Name);
    if (!source || !target)
        return std::nullopt;
    if (data.isEmpty())
        return QByteArray();
    qsizetype counted = 0;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(source.get(), countFault, &counted, nullptr, nullptr, &status);
    QByteArray out;
    out.reserve(data.size() + data.size() / 8);
    constexpr qsizetype Piece = 1 << 20;
    std::vector<UChar> pivot(4096);
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    std::vector<char> buffer(size_t(Piece) * 3 + 16);
    const char* in = data.data();
    const char* const inEnd = data.data() + data.size();
    bool reset = true;
    while (true) {
        const char* const pieceEnd = std::min(inEnd, in + Piece);
        const bool last = pieceEnd == inEnd;
        char* written = buffer.data();
        status = U_ZERO_ERROR;
        ucnv_convertEx(target.get(), source.get(), &written, buffer.data() + buffer.size(), &in,
                       pieceEnd, pivot.data(), &pivotSource, &pivotTarget,
                       pivot.data() + pivot.size(), reset, last, &status);
        reset = false;
        out.append(buffer.data(), written - buffer.data());
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue; // the same piece on, into the emptied buffer
        if (U_FAILURE(status))
            return std::nullopt;
        if (last)
            break;
        if (progress && !progress(double(in - data.data()) / double(data.size())))
            return std::nullopt;
    }
    if (faults)
        *faults = counted;
    return out;
}

} // namespace platform
