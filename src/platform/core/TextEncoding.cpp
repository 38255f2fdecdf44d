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

// The start of the data that tells its encoding: the most that is looked at for a mark's
// absence or for the pattern of UTF-16.
constexpr qsizetype SampleBytes = 1 << 16;

// Whether the text holds control characters that text files have not: all of C0 but tab,
// line feed, form feed and carriage return, and NUL, which is a fault.
bool hasStrayControls(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c.unicode() != 0 && c != u'\t' && c != u'\n' && c != u'\f'
               && c != u'\r';
    });
}

bool within(uchar c, uchar low, uchar high)
{
    return c >= low && c <= high;
}

// The length of the UTF-8 character at `p`, of at most `size` bytes; 0 where none starts.
int utf8Length(const uchar* p, qsizetype size)
{
    const auto continuation = [&](qsizetype i, uchar low = 0x80, uchar high = 0xBF) {
        return i < size && within(p[i], low, high);
    };
    const uchar lead = p[0];
    if (lead < 0x80)
        return 1;
    if (within(lead, 0xC2, 0xDF))
        return continuation(1) ? 2 : 0;
    if (within(lead, 0xE0, 0xEF)) {
        // Neither overlong nor a surrogate.
        const bool second = continuation(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF);
        return second && continuation(2) ? 3 : 0;
    }
    if (within(lead, 0xF0, 0xF4)) {
        // Neither overlong nor past U+10FFFF.
        const bool second = continuation(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF);
        return second && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// Whether eight bytes hold one past ASCII or a NUL.
bool pastAsciiOrNul(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101u;
    constexpr quint64 highs = 0x8080808080808080u;
    return ((word | ((word - ones) & ~word)) & highs) != 0;
}

// The lines of the text as TextEncoding::Lines counts them, with (where `pastAscii` is
// given) the lines holding bytes past ASCII, whole, up to about SampleBytes: where legacy
// encodings differ, and no character of theirs spans a line end.
struct ByteLines
{
    TextEncoding::Lines lines;
    qsizetype withNul = 0;
    qsizetype nulBytes = 0;
    qsizetype withInvalid = 0; // bytes that are no UTF-8
    qsizetype withUtf8 = 0;    // UTF-8 characters past ASCII
};

ByteLines readLines(QByteArrayView data, bool nulIsFault, bool replacementIsFault,
                    QByteArray* pastAscii = nullptr)
{
    ByteLines read;
    TextEncoding::Lines& lines = read.lines;
    const auto* s = reinterpret_cast<const uchar*>(data.data());
    const qsizetype n = data.size();
    const int end = n > 0 && std::memchr(s, '\n', size_t(n)) ? '\n' : '\r';
    for (qsizetype start = 0; start < n;) {
        const auto* found =
            static_cast<const uchar*>(std::memchr(s + start, end, size_t(n - start)));
        const qsizetype next = found ? found - s + 1 : n;
        ++lines.count;
        // Most lines are ASCII without NUL: eight bytes at a time.
        qsizetype i = start;
        for (quint64 word; i + 8 <= next; i += 8) {
            std::memcpy(&word, s + i, 8);
            if (pastAsciiOrNul(word))
                break;
        }
        bool nul = false, invalid = false, utf8 = false, fault = false;
        const auto faultAt = [&](qsizetype at) {
            fault = true;
            ++lines.faults;
            if (lines.firstFault < 0)
                lines.firstFault = at;
        };
        while (i < next) {
            const uchar c = s[i];
            if (c < 0x80) {
                if (c == 0) {
                    nul = true;
                    ++read.nulBytes;
                    if (nulIsFault)
                        faultAt(i);
                }
                ++i;
                continue;
            }
            if (lines.firstPastAscii < 0)
                lines.firstPastAscii = i;
            const int length = utf8Length(s + i, next - i);
            if (length == 0) {
                invalid = true;
                faultAt(i);
                ++i;
                continue;
            }
            utf8 = true;
            if (replacementIsFault && length == 3 && c == 0xEF && s[i + 1] == 0xBF
                && s[i + 2] == 0xBD)
                faultAt(i);
            i += length;
        }
        lines.faulty += fault;
        lines.nul = lines.nul || nul;
        read.withNul += nul;
        read.withInvalid += invalid;
        read.withUtf8 += utf8;
        if (pastAscii && (invalid || utf8) && pastAscii->size() < SampleBytes)
            pastAscii->append(data.sliced(start, std::min(next - start, SampleBytes)));
        start = next;
    }
    return read;
}

// UTF-16 without a mark, judged on the start of the data: the NUL bytes of its ASCII
// characters (separators, line ends, digits) fall on one side of each pair, far more often
// than the other side's NUL bytes of the few characters that end in one (U+0100, U+4E00);
// its line ends are such characters, far more often than a byte of a line end is half of
// another character (U+4E0A); the NUL bytes are not one or two in a line of text that
// happened to fall on one side (a short text has two line ends, or is mostly ASCII); and
// the start reads as text, a few unpaired surrogates apart.
std::optional<TextEncoding::Detected> unmarkedUtf16(QByteArrayView data)
{
    const QByteArrayView start = data.first(std::min(data.size(), SampleBytes) / 2 * 2);
    const qsizetype units = start.size() / 2;
    std::array<qsizetype, 2> nuls{};
    std::array<qsizetype, 2> lineEnds{}; // by the side of the NUL
    qsizetype lineEndBytes = 0;
    const auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    for (qsizetype i = 0; i < start.size(); i += 2) {
        const char first = start[i], second = start[i + 1];
        nuls[0] += first == '\0';
        nuls[1] += second == '\0';
        lineEnds[0] += first == '\0' && isLineEnd(second);
        lineEnds[1] += second == '\0' && isLineEnd(first);
        lineEndBytes += isLineEnd(first) + isLineEnd(second);
    }
    // Low byte first: the NUL is the second.
    const int side = nuls[1] >= nuls[0] ? 1 : 0;
    const qsizetype ends = lineEnds[size_t(side)];
    const qsizetype strayEnds = lineEndBytes - ends;
    if (nuls[size_t(side)] == 0 || nuls[size_t(1 - side)] * 4 > nuls[size_t(side)]
        || !(ends > strayEnds || (ends == 0 && strayEnds == 0))
        || !(ends >= 2 || nuls[size_t(side)] * 2 >= units))
        return std::nullopt;
    const QByteArray& name = side == 1 ? utf16LEName : utf16BEName;
    QStringDecoder decoder(side == 1 ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(start);
    if (hasStrayControls(text))
        return std::nullopt;
    if (decoder.hasError() || text.contains(QChar(0))) {
        const QByteArray utf8 = text.toUtf8();
        if (!TextEncoding::fewFaults(TextEncoding::linesOf(utf8, true, true), utf8.size()))
            return std::nullopt;
    }
    return TextEncoding::Detected{name, false, 0, std::nullopt};
}

// The multi-byte encodings of East Asia whose byte patterns are weighed here.
enum class Wide { ShiftJis, Gb18030, Big5, EucKr, EucJp };

// How the bytes read in a multi-byte encoding: its characters of more than ASCII, those
// among them that are common (punctuation, kana, the first level of ideographs, Hangul),
// and those touching an ASCII letter, as a Latin letter read as half of such a character
// does. The first level is what most text is written in; the letters of a single-byte
// script (Cyrillic, Greek) read as pairs fall mostly on the second, their small letters
// being the high half of their code page.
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
                common = within(lead, 0x81, 0x84) || within(lead, 0x88, 0x98);
            }
            break;
        case Wide::Gb18030:
            if (within(lead, 0x81, 0xFE) && within(trail, 0x30, 0x39)) {
                if (within(at(i + 2), 0x81, 0xFE) && within(at(i + 3), 0x30, 0x39))
                    length = 4;
            } else if (within(lead, 0x81, 0xFE)
                       && (within(trail, 0x40, 0x7E) || within(trail, 0x80, 0xFE))) {
                length = 2;
                common = (within(lead, 0xA1, 0xA9) || within(lead, 0xB0, 0xD7)) && trail >= 0xA1;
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

// Text without a mark that is not UTF-8, from its lines past ASCII.
QByteArray likeliestLegacyEncoding(const QByteArray& sample)
{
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
    // Of those that read the bytes as more than half common characters, the one with the
    // most; of those about as good, the one the detection finds likeliest.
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
        if (share <= 0.5 || share < bestShare - 0.05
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

TextEncoding::Lines TextEncoding::linesOf(QByteArrayView utf8, bool nulIsFault,
                                          bool replacementIsFault)
{
    return readLines(utf8, nulIsFault, replacementIsFault).lines;
}

bool TextEncoding::fewFaults(const Lines& lines, qsizetype bytes)
{
    return lines.faulty <= std::max<qsizetype>(1, lines.count / 100) && lines.faults * 16 <= bytes;
}

std::optional<TextEncoding::Detected> TextEncoding::detect(QByteArrayView data)
{
    for (const Mark& mark : marks) {
        if (!data.startsWith(mark.bytes))
            continue;
        Detected told{mark.name, false, mark.bytes.size(), std::nullopt};
        if (mark.name == utf8Name) {
            Lines lines = linesOf(data.sliced(mark.bytes.size()), false, false);
            for (qsizetype* offset : {&lines.firstFault, &lines.firstPastAscii})
                *offset += *offset >= 0 ? mark.bytes.size() : 0;
            told.lines = lines;
        }
        return told;
    }
    // UTF-16 where its pattern holds, unless an 8-bit reading of the start would do as well
    // (a few NUL bytes, as of a line end, that happen to fall on one side).
    const QByteArrayView start = data.first(std::min(data.size(), SampleBytes));
    std::optional<Detected> utf16;
    if (!start.isEmpty() && std::memchr(start.data(), 0, size_t(start.size()))) {
        utf16 = unmarkedUtf16(start);
        const Lines eightBit = linesOf(start, true, false);
        if (utf16 && !fewFaults(eightBit, start.size()))
            return utf16;
    }
    QByteArray pastAscii;
    const ByteLines read = readLines(data, true, false, &pastAscii);
    if (read.lines.faulty == 0)
        return Detected{utf8Name, false, 0, read.lines};
    if (fewFaults(read.lines, data.size()) && read.withUtf8 >= read.withInvalid)
        return Detected{utf8Name, true, 0, read.lines};
    // Else a legacy encoding, unless the bytes hold more NUL bytes than a few.
    TextEncoding::Lines nuls;
    nuls.count = read.lines.count;
    nuls.faulty = read.withNul;
    nuls.faults = read.nulBytes;
    if (!fewFaults(nuls, data.size())) {
        if (utf16)
            utf16->assumed = true;
        return utf16;
    }
    return Detected{likeliestLegacyEncoding(pastAscii), true, 0, std::nullopt};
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
