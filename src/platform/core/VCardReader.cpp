#include "platform/core/VCardReader.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace platform {

namespace {

// Windows-1252's characters for 0x80-0x9F (0 where the code page has none).
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromCp1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u < 0xA0 && Cp1252High[u - 0x80] != 0)
            out.append(QChar(Cp1252High[u - 0x80]));
        else
            out.append(QChar(u));
    }
    return out;
}

bool isAscii(QByteArrayView bytes)
{
    return QtPrivate::isAscii(QLatin1StringView(bytes.data(), bytes.size()));
}

// Undeclared text: UTF-8 when valid, else Windows-1252.
QString decodeUndeclared(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

// What went wrong decoding a value in its declared charset.
struct CharsetProblem
{
    enum Kind { None, Unknown, Invalid } kind = None;
    QByteArray charset;
};

// Text in the declared charset: any the system's converters know (through ICU, Shift_JIS,
// EUC-JP, GB18030, Big5, KOI8-R, ... too). An unknown charset is read as undeclared text
// and said; bytes that are not valid in their charset are replaced and said.
QString decodeText(QByteArrayView bytes, QByteArrayView charset, CharsetProblem* problem = nullptr)
{
    // Most values declare no charset.
    if (charset.isEmpty())
        return isAscii(bytes) ? QString::fromLatin1(bytes) : decodeUndeclared(bytes);
    const QByteArray cs = charset.trimmed().toByteArray().toUpper();
    // Most text is ASCII, which every charset but the 7-bit escape and wide ones reads
    // alike.
    if (isAscii(bytes)
        && (cs.isEmpty()
            || (!bytes.contains('\x1b') && !cs.startsWith("UTF-7") && !cs.startsWith("UTF-16")
                && !cs.startsWith("UTF-32") && !cs.startsWith("UCS"))))
        return QString::fromLatin1(bytes);
    if (cs.isEmpty())
        return decodeUndeclared(bytes);
    if (cs == "ISO-8859-1" || cs == "LATIN1" || cs == "ISO8859-1")
        return QString::fromLatin1(bytes);
    if (cs == "WINDOWS-1252" || cs == "CP1252")
        return fromCp1252(bytes);
    if (cs == "UTF-8" || cs == "UTF8") // text declared UTF-8 that is not is most often 1252
        return decodeUndeclared(bytes);
    QStringDecoder decoder(cs.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        if (problem)
            *problem = {CharsetProblem::Unknown, charset.trimmed().toByteArray()};
        return decodeUndeclared(bytes);
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError() && problem)
        *problem = {CharsetProblem::Invalid, charset.trimmed().toByteArray()};
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(QByteArrayView in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '=' && i + 2 < in.size()) {
            const int hi = hexValue(in.at(i + 1));
            const int lo = hexValue(in.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        if (c == '=' && i == in.size() - 1)
            break; // a soft break left at the very end
        out.append(c);
    }
    return out;
}

// The texts of the card being built, one after another in blocks that never move: the
// values a card gathers are views of them, copied into the person once the card is read
// (a text of its own for each value would be an allocation and a free each).
class CardTexts
{
public:
    // Room for `n` characters that stays where it is until clear().
    char16_t* take(qsizetype n)
    {
        if (_blocks.empty() || _used + n > _blocks.back().size) {
            const qsizetype size = std::max(BlockSize, n);
            _blocks.push_back({std::make_unique_for_overwrite<char16_t[]>(size_t(size)), size});
            _used = 0;
        }
        char16_t* const at = _blocks.back().data.get() + _used;
        _used += n;
        return at;
    }
    // Gives back the end of what the last take() gave that was not written.
    void giveBack(qsizetype n) { _used -= n; }
    QStringView keep(QStringView text)
    {
        char16_t* const at = take(text.size());
        std::copy_n(text.utf16(), text.size(), at);
        return {at, text.size()};
    }
    // Every text given so far let go; the first block, of the usual size, kept for the next
    // card.
    void clear()
    {
        if (!_blocks.empty() && _blocks.front().size > BlockSize)
            _blocks.clear();
        else if (_blocks.size() > 1)
            _blocks.erase(_blocks.begin() + 1, _blocks.end());
        _used = 0;
    }

private:
    static constexpr qsizetype BlockSize = 4096; // a usual card's texts several times over
    struct Block
    {
        std::unique_ptr<char16_t[]> data;
        qsizetype size = 0;
    };
    std::vector<Block> _blocks;
    qsizetype _used = 0;
};

// Undoes \n \N \, \; \\ (and keeps any other escaped character): the text itself when it
// holds no escape, else the text unescaped among the card's texts.
QStringView unescape(CardTexts& texts, QStringView text)
{
    if (text.indexOf(QChar(u'\\')) < 0)
        return text;
    // Written in place: the unescaped text is never longer than the text.
    char16_t* const out = texts.take(text.size());
    char16_t* o = out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.utf16()[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const char16_t n = text.utf16()[++i];
            *o++ = (n == u'n' || n == u'N') ? u'\n' : n;
        } else {
            *o++ = c;
        }
    }
    texts.giveBack(text.size() - (o - out));
    return {out, o - out};
}

// The texts joined by the separator: none is empty, one is itself, more are written among
// the card's texts.
QStringView join(CardTexts& texts, std::span<const QStringView> parts, char16_t separator)
{
    if (parts.size() < 2)
        return parts.empty() ? QStringView() : parts.front();
    qsizetype size = qsizetype(parts.size()) - 1;
    for (const QStringView part : parts)
        size += part.size();
    char16_t* const out = texts.take(size);
    char16_t* o = std::copy_n(parts.front().utf16(), parts.front().size(), out);
    for (const QStringView part : parts.subspan(1)) {
        *o++ = separator;
        o = std::copy_n(part.utf16(), part.size(), o);
    }
    return {out, size};
}

using Parts = QVarLengthArray<QStringView, 8>;

// Splits at unescaped separators, unescaping each part: in one pass, which sees whether a
// part holds an escape, so that a plain part is taken as it is without another search.
Parts splitEscaped(CardTexts& texts, QStringView text, QChar separator)
{
    Parts parts;
    qsizetype start = 0;
    bool escaped = false;
    const auto take = [&](qsizetype end) {
        const QStringView part = text.sliced(start, end - start);
        parts.append(escaped ? unescape(texts, part) : part);
        start = end + 1;
        escaped = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            escaped = true;
        } else if (c == separator) {
            take(i);
        }
    }
    take(text.size());
    return parts;
}

struct Line
{
    QByteArrayView text;
    qint64 number = 0;
    // The text lies in the data being read (not in a buffer of joined lines that the next
    // line reuses): it stays as long as the reading does.
    bool inData = false;
};

// The index of the first `c` in the text from `from` on, -1 when none: the C library's byte
// search, called for a card's every head and parameter.
qsizetype find(QByteArrayView text, char c, qsizetype from = 0)
{
    if (from >= text.size())
        return -1;
    const void* const at = std::memchr(text.data() + from, c, size_t(text.size() - from));
    return at ? static_cast<const char*>(at) - text.data() : -1;
}

// The text without white space at its ends: most have none, told by their first and last
// characters without a call.
QStringView trimmed(QStringView text)
{
    if (!text.isEmpty() && !text.front().isSpace() && !text.back().isSpace())
        return text;
    return text.trimmed();
}

// White space as QByteArrayView::trimmed() takes it.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArrayView trimmed(QByteArrayView text)
{
    if (!text.isEmpty() && !isSpace(text.front()) && !isSpace(text.back()))
        return text;
    return text.trimmed();
}

// Whether the bytes are the literal: its length known, the comparison made inline (a card's
// names and parameters are compared with a dozen literals each).
template <qsizetype N>
bool equals(const QByteArray& text, const char (&literal)[N])
{
    return text.size() == N - 1 && std::memcmp(text.constData(), literal, N - 1) == 0;
}

// Whether the text is the spelling, ASCII letters in either case (the spellings asked
// about are letters, digits and hyphens): inline, since a card's every name, parameter and
// type is compared with a dozen of them.
Q_ALWAYS_INLINE bool sameSpelling(QByteArrayView spelling, QByteArrayView text)
{
    if (spelling.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(spelling.data()[i]);
        const auto b = static_cast<unsigned char>(text.data()[i]);
        if (a != b && ((a ^ b) != 0x20 || (a | 0x20) < 'a' || (a | 0x20) > 'z'))
            return false;
    }
    return true;
}

// The same with a literal, its length known.
template <qsizetype N>
bool equalsFolded(QByteArrayView text, const char (&literal)[N])
{
    return sameSpelling(QByteArrayView(literal, N - 1), text);
}

// A property's head and value as views of its line: nothing of a line is copied to be
// looked at (the views stay valid while the card is built; see keep()).
struct Property
{
    QByteArrayView group;                                                 // as written
    QByteArray name;                                                      // upper case
    QVarLengthArray<std::pair<QByteArrayView, QByteArrayView>, 4> params; // trimmed, as written
    QVarLengthArray<QByteArrayView, 4> types; // from TYPE and bare params, trimmed, as written
    QByteArrayView rawValue;
    qint64 line = 0;

    // Literals asked for (keys in upper case, types in lower case): their lengths are known
    // without counting, and most comparisons end at a length that differs.
    template <qsizetype N>
    QByteArrayView param(const char (&key)[N]) const
    {
        for (const auto& [k, v] : params)
            if (equalsFolded(k, key))
                return v;
        return {};
    }
    template <qsizetype N>
    bool hasType(const char (&type)[N]) const
    {
        for (const QByteArrayView t : types)
            if (equalsFolded(t, type))
                return true;
        return false;
    }
};

// Index of the first ':' outside double quotes from `from` on, with `quoted` saying whether
// `from` lies within quotes; -1 when none. Both are left where the search stopped, so that
// it can go on from there once the line has grown.
qsizetype colonIndex(QByteArrayView line, qsizetype& from, bool& quoted)
{
    for (; from < line.size(); ++from) {
        const char c = line.at(from);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return from;
    }
    return -1;
}

// Index of the first ':' outside double quotes; -1 when none.
qsizetype colonIndex(QByteArrayView line)
{
    // Nearly always no quote comes before the first colon: both found by the byte search.
    const qsizetype colon = find(line, ':');
    if (colon < 0 || find(line.first(colon), '"') < 0)
        return colon;
    qsizetype from = 0;
    bool quoted = false;
    return colonIndex(line, from, quoted);
}

// Whether a line's parameters (what follows the property's name) say quoted-printable: a
// property merely named like it is no encoding.
bool isQuotedPrintableHead(QByteArrayView head)
{
    const qsizetype parameters = head.indexOf(';');
    if (parameters < 0)
        return false;
    const QByteArray upper = head.sliced(parameters + 1).toByteArray().toUpper();
    return upper.contains("QUOTED-PRINTABLE") || upper.contains("ENCODING=QP");
}

// Splits at ';' or ',' outside double quotes, dropping the quotes.
QList<QByteArray> splitParams(QByteArrayView text, char separator)
{
    QList<QByteArray> parts;
    if (!text.contains('"')) {
        // Nothing quoted: the pieces between separators as they are.
        for (qsizetype start = 0;;) {
            const qsizetype at = text.indexOf(separator, start);
            if (at < 0) {
                parts.append(text.sliced(start).toByteArray());
                return parts;
            }
            parts.append(text.sliced(start, at - start).toByteArray());
            start = at + 1;
        }
    }
    QByteArray current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// The property's name in upper case; the names every card has are shared, not made again.
QByteArray propertyName(QByteArrayView name)
{
    static const QByteArray known[] = {
        QByteArrayLiteral("BEGIN"), QByteArrayLiteral("END"),  QByteArrayLiteral("VERSION"),
        QByteArrayLiteral("N"),     QByteArrayLiteral("FN"),   QByteArrayLiteral("TEL"),
        QByteArrayLiteral("EMAIL"), QByteArrayLiteral("ADR"),  QByteArrayLiteral("NOTE"),
        QByteArrayLiteral("UID"),   QByteArrayLiteral("ORG"),  QByteArrayLiteral("TITLE"),
        QByteArrayLiteral("URL"),   QByteArrayLiteral("BDAY"), QByteArrayLiteral("PHOTO"),
        QByteArrayLiteral("KIND"),  QByteArrayLiteral("IMPP"), QByteArrayLiteral("NICKNAME"),
    };
    for (const QByteArray& k : known)
        if (sameSpelling(k, name))
            return k;
    return name.toByteArray().toUpper();
}

// What a card's properties are views of besides the data read: lines joined from several,
// parameters whose quotes were dropped. Kept until the card is built.
using KeptBytes = std::vector<QByteArray>;

QByteArrayView keep(KeptBytes& kept, QByteArray bytes)
{
    kept.push_back(std::move(bytes));
    return kept.back(); // its heap block stays where it is when the vector grows
}

// One parameter of a property (what stands between two ';' of its head), as parseProperty
// takes it: a bare one (vCard 2.1's encodings, charsets or types) or a name and its values.
void addParameter(Property& p, QByteArrayView param, KeptBytes& kept)
{
    const qsizetype eq = find(param, '=');
    if (eq < 0) {
        const QByteArrayView bare = trimmed(param);
        if (equalsFolded(bare, "QUOTED-PRINTABLE") || equalsFolded(bare, "BASE64")
            || equalsFolded(bare, "8BIT") || equalsFolded(bare, "7BIT"))
            p.params.append({QByteArrayView("ENCODING"), bare});
        else if (!bare.isEmpty())
            p.types.append(bare);
        return;
    }
    const QByteArrayView key = trimmed(param.first(eq));
    const bool isType = equalsFolded(key, "TYPE");
    const QByteArrayView values = param.sliced(eq + 1);
    const auto add = [&](QByteArrayView v) {
        if (isType)
            p.types.append(trimmed(v));
        else
            p.params.append({key, trimmed(v)});
    };
    if (find(values, '"') >= 0) {
        for (QByteArray& v : splitParams(values, ','))
            add(keep(kept, std::move(v)));
        return;
    }
    for (qsizetype start = 0;;) {
        const qsizetype at = find(values, ',', start);
        add(values.sliced(start, (at < 0 ? values.size() : at) - start));
        if (at < 0)
            return;
        start = at + 1;
    }
}

Property parseProperty(const Line& line, qsizetype colon, KeptBytes& kept)
{
    Property p;
    p.line = line.number;
    // A line in the data is looked at where it lies; a joined one is kept for the card.
    const QByteArrayView text = line.inData ? line.text : keep(kept, line.text.toByteArray());
    p.rawValue = text.sliced(colon + 1);
    const QByteArrayView headText = text.first(colon);
    // The head's parts are views of the line where no quotes are to be dropped, as nearly
    // always.
    QByteArrayView name = headText;
    qsizetype parameters = find(headText, ';');
    QList<QByteArray> quotedHead;
    if (parameters >= 0 && find(headText, '"') >= 0) {
        quotedHead = splitParams(headText, ';');
        name = quotedHead.first();
        parameters = -1;
    } else if (parameters >= 0) {
        name = headText.first(parameters);
    }
    name = trimmed(name);
    // A name is a few bytes: looked through here rather than by a general search.
    qsizetype dot = name.size() - 1;
    while (dot >= 0 && name.data()[dot] != '.')
        --dot;
    if (dot >= 0) {
        p.group = name.first(dot);
        name = name.sliced(dot + 1);
    }
    if (!quotedHead.isEmpty() && !p.group.isEmpty())
        p.group = keep(kept, p.group.toByteArray());
    p.name = propertyName(name);
    for (qsizetype i = 1; i < quotedHead.size(); ++i)
        addParameter(p, keep(kept, std::move(quotedHead[i])), kept);
    while (parameters >= 0) {
        const qsizetype start = parameters + 1;
        parameters = find(headText, ';', start);
        addParameter(
            p, headText.sliced(start, (parameters < 0 ? headText.size() : parameters) - start),
            kept);
    }
    return p;
}

struct DecodedValue
{
    QStringView text; // among the card's texts
    QByteArray bytes;
    bool isBinary = false;
    bool failed = false;
    CharsetProblem charsetProblem;
};

DecodedValue decodeValue(const Property& p, CardTexts& texts)
{
    DecodedValue out;
    const QByteArrayView encoding = p.param("ENCODING");
    if (equalsFolded(encoding, "B") || equalsFolded(encoding, "BASE64")) {
        QByteArray compact = p.rawValue.toByteArray();
        compact.replace(' ', QByteArray()).replace('\t', QByteArray());
        const auto result =
            QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        out.isBinary = true;
        out.failed = !result;
        if (result)
            out.bytes = result.decoded;
        return out;
    }
    QByteArrayView raw = p.rawValue;
    QByteArray decoded;
    if (equalsFolded(encoding, "QUOTED-PRINTABLE") || equalsFolded(encoding, "QP")) {
        decoded = decodeQuotedPrintable(raw);
        raw = decoded;
    }
    if (raw.startsWith("data:") || raw.startsWith("DATA:")) {
        const qsizetype comma = raw.indexOf(',');
        if (comma < 0) {
            out.failed = true;
            return out;
        }
        const QByteArray meta = raw.sliced(5, comma - 5).toByteArray();
        const QByteArray payload = raw.sliced(comma + 1).toByteArray();
        out.isBinary = true;
        if (meta.toLower().endsWith(";base64")) {
            const auto result =
                QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
            out.failed = !result;
            if (result)
                out.bytes = result.decoded;
        } else {
            out.bytes = QByteArray::fromPercentEncoding(payload);
        }
        return out;
    }
    const QByteArrayView charset = p.param("CHARSET");
    if (charset.isEmpty() && isAscii(raw)) {
        // Most values: ASCII, each byte a character, widened straight among the texts.
        char16_t* const at = texts.take(raw.size());
        const auto* const in = reinterpret_cast<const uchar*>(raw.data());
        for (qsizetype i = 0; i < raw.size(); ++i)
            at[i] = in[i];
        out.text = QStringView(at, raw.size());
    } else {
        out.text = texts.keep(decodeText(raw, charset, &out.charsetProblem));
    }
    return out;
}

// A date of the forms 1980-02-01, 19800201, --0201, --02-01, 1980-02-01T..., 1980-02.
QDate parseDate(QStringView text)
{
    text = text.trimmed();
    if (const qsizetype t = text.indexOf(QLatin1Char('T')); t > 0)
        text.truncate(t);
    QString digits;
    bool yearless = text.startsWith(QLatin1String("--"));
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    int y = 1604;
    int m = 0;
    int d = 0;
    if (yearless && digits.size() == 4) {
        m = digits.left(2).toInt();
        d = digits.mid(2, 2).toInt();
    } else if (!yearless && digits.size() == 8) {
        y = digits.left(4).toInt();
        m = digits.mid(4, 2).toInt();
        d = digits.mid(6, 2).toInt();
    } else {
        return {};
    }
    return QDate(y, m, d);
}

QStringView labelFor(const Property& p, const QHash<QByteArray, QString>& groupLabels)
{
    if (!p.group.isEmpty() && !groupLabels.isEmpty()) {
        const auto it = groupLabels.constFind(p.group.toByteArray().toLower());
        if (it != groupLabels.cend())
            return *it;
    }
    if (p.hasType("fax"))
        return p.hasType("work") ? ContactWorkFaxLabel : ContactFaxLabel;
    if (p.hasType("cell") || p.hasType("mobile"))
        return ContactMobileLabel;
    if (p.hasType("main"))
        return ContactMainLabel;
    if (p.hasType("home"))
        return ContactHomeLabel;
    if (p.hasType("work"))
        return ContactWorkLabel;
    if (equals(p.name, "RELATED") && p.hasType("spouse"))
        return ContactSpouseLabel;
    if (equals(p.name, "ANNIVERSARY") || p.name.contains("ANNIVERSARY"))
        return ContactAnniversaryLabel;
    return ContactOtherLabel;
}

// PREF=n (lower is stronger) or TYPE=pref; 0 when not preferred.
int preference(const Property& p)
{
    const QByteArrayView pref = p.param("PREF");
    if (!pref.isEmpty()) {
        bool ok = false;
        const int n = pref.toInt(&ok);
        return ok && n > 0 ? n : 1;
    }
    return p.hasType("pref") ? 100 : 0;
}

// Whether the two texts are the same but for case (as QStringView::compare() with
// Qt::CaseInsensitive tells): ASCII compared here, anything else by Qt.
bool sameIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.utf16()[i];
        const char16_t y = b.utf16()[i];
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x != y && ((x ^ y) != 0x20 || (x | 0x20) < 'a' || (x | 0x20) > 'z'))
            return false;
    }
    return true;
}

// Whether the formatted name writes the family name before the given name ("山田 太郎",
// "山田太郎", "Dr. Nagy János"): it holds the last name followed by the first, white space
// aside, and not the first followed by the last. A name whose parts give no answer (one
// part, or both orders alike) is taken as written first name first.
bool writesLastNameFirst(QStringView formattedName, QStringView last, QStringView first)
{
    if (formattedName.isEmpty() || last.isEmpty() || first.isEmpty())
        return false;
    // Most names are written as "First Last": told without making folded copies, and
    // where they are ASCII without Unicode's case folding.
    if (formattedName.size() > first.size() && formattedName.at(first.size()).isSpace()
        && sameIgnoringCase(formattedName.first(first.size()), first)
        && sameIgnoringCase(formattedName.sliced(first.size()).trimmed(), last))
        return false;
    const auto bare = [](QStringView text) {
        QString kept;
        kept.reserve(text.size());
        for (const QChar c : text)
            if (!c.isSpace())
                kept.append(c);
        return kept.toCaseFolded();
    };
    const QString name = bare(formattedName);
    return name.contains(bare(last) + bare(first)) && !name.contains(bare(first) + bare(last));
}

// One card being assembled.
class CardBuilder
{
public:
    explicit CardBuilder(QList<ContactReadIssue>* issues, const QString& fileName)
        : _issues(issues), _fileName(fileName)
    {
        _properties.reserve(16); // a card's usual dozen lines without growing
    }

    void add(Property&& p) { _properties.push_back(std::move(p)); }
    // Where the properties given to add() keep what they view outside the data read.
    KeptBytes& kept() { return _kept; }
    // Ready for the next card; the lists keep their room (one builder serves every card
    // of a file, which spares the allocator a large block a card).
    void clear()
    {
        _properties.clear();
        _kept.clear();
        _values.clear();
        _texts.clear();
        _preferences.clear();
    }
    bool isEmpty() const { return _properties.empty(); }

    std::shared_ptr<ContactPerson> build(qint64 position);

private:
    void report(qint64 line, const QString& message)
    {
        if (_issues)
            _issues->append({_fileName, line, message});
    }
    // An entry of a multi-value, the primary one when its preference is the strongest
    // yet of its property.
    template <typename Value>
    void addMulti(const QString& property, const Property& p, Value&& value,
                  const QHash<QByteArray, QString>& groupLabels)
    {
        _values.add(property, labelFor(p, groupLabels), std::forward<Value>(value),
                    isPrimary(property, preference(p)));
    }
    bool isPrimary(const QString& property, int pref)
    {
        if (pref <= 0)
            return false;
        for (auto& [name, best] : _preferences)
            if (name == &property) {
                if (pref >= best)
                    return false;
                best = pref;
                return true;
            }
        _preferences.append({&property, pref});
        return true;
    }
    // The card's value of a property: a later line of the same property replaces it.
    template <typename Value>
    void set(const QString& property, Value&& value)
    {
        _values.set(property, std::forward<Value>(value));
    }
    bool has(const QString& property) const { return _values.has(property); }
    // The code of an address's country, among the card's texts: the last one asked for is
    // kept, since a file's addresses mostly name one country, and the look-up folds the
    // name's case anew.
    QStringView countryCode(QStringView country)
    {
        if (country != _lastCountry) {
            _lastCountry = country.toString();
            _lastCountryCode = VCardReader::countryCodeForName(_lastCountry);
        }
        return _texts.keep(_lastCountryCode);
    }
    QStringView text(const QString& property) const
    {
        return _values.text(property).value_or(QStringView());
    }
    QList<ContactReadIssue>* _issues;
    QString _fileName;
    QString _lastCountry;
    QString _lastCountryCode;
    std::vector<Property> _properties;
    KeptBytes _kept;
    // The card's values, handed to the person at once (ContactPerson::setValues), and the
    // texts they view.
    ContactPerson::Values _values;
    CardTexts _texts;
    // The strongest preference given yet of each multi-value property (by its constant).
    QVarLengthArray<std::pair<const QString*, int>, 4> _preferences;
};

std::shared_ptr<ContactPerson> CardBuilder::build(qint64 position)
{
    auto person = std::make_shared<ContactPerson>();
    // Custom labels: a grouped X-...LABEL property names the label of its group.
    // An unknown charset is said once a card, where it first occurs (a set: a card may name
    // thousands of them).
    QSet<QByteArray> unknownCharsets;
    const auto reportCharset = [&](const Property& p, const CharsetProblem& problem) {
        if (problem.kind == CharsetProblem::Unknown) {
            const QByteArray key = problem.charset.toUpper();
            if (unknownCharsets.contains(key))
                return;
            unknownCharsets.insert(key);
            report(p.line, QStringLiteral("The charset \u201c%1\u201d is unknown; the card's text "
                                          "in it was read as UTF-8, or else as Windows-1252.")
                               .arg(QString::fromLatin1(problem.charset)));
        } else if (problem.kind == CharsetProblem::Invalid) {
            report(p.line,
                   QStringLiteral("The value of %1 is not valid %2 text; the characters "
                                  "that cannot be read were replaced.")
                       .arg(QString::fromLatin1(p.name), QString::fromLatin1(problem.charset)));
        }
    };
    QHash<QByteArray, QString> groupLabels;
    for (const Property& p : std::as_const(_properties)) {
        if (!p.group.isEmpty() && p.name.startsWith("X-") && p.name.endsWith("LABEL")) {
            CharsetProblem problem;
            const QString label = decodeText(p.rawValue, p.param("CHARSET"), &problem);
            groupLabels.insert(p.group.toByteArray().toLower(), unescape(_texts, label).toString());
            reportCharset(p, problem);
        }
    }

    // Every text given to _values below is a view of the card's texts, of the data read, of
    // a label constant or of groupLabels: all stay until setValues() at the end.
    bool isOrg = false;
    bool showsCompany = false;
    bool hasName = false;
    QStringView formattedName;
    std::optional<QStringView> firstUrl;
    for (const Property& p : std::as_const(_properties)) {
        if (equals(p.name, "BEGIN") || equals(p.name, "END") || equals(p.name, "VERSION"))
            continue;
        if (!p.group.isEmpty() && p.name.startsWith("X-") && p.name.endsWith("LABEL"))
            continue;
        const DecodedValue value = decodeValue(p, _texts);
        if (value.failed) {
            report(p.line, QStringLiteral("The value of %1 cannot be decoded.")
                               .arg(QString::fromLatin1(p.name)));
            continue;
        }
        reportCharset(p, value.charsetProblem);
        const QStringView text = value.text;
        if (equals(p.name, "N")) {
            const Parts parts = splitEscaped(_texts, text, QLatin1Char(';'));
            const QString* targets[] = {&ContactLastNameProperty, &ContactFirstNameProperty,
                                        &ContactMiddleNameProperty, &ContactTitleProperty,
                                        &ContactSuffixProperty};
            for (qsizetype i = 0; i < parts.size() && i < 5; ++i) {
                const QStringView part = trimmed(parts.at(i));
                if (!part.isEmpty()) {
                    set(*targets[i], part);
                    hasName = hasName || i < 2;
                }
            }
        } else if (equals(p.name, "FN")) {
            formattedName = trimmed(unescape(_texts, text));
        } else if (equals(p.name, "NICKNAME")) {
            set(ContactNicknameProperty, unescape(_texts, text));
        } else if (equals(p.name, "ORG")) {
            const Parts parts = splitEscaped(_texts, text, QLatin1Char(';'));
            if (const QStringView name = trimmed(parts.value(0)); !name.isEmpty())
                set(ContactOrganizationProperty, name);
            // The units after the name (a split gives one part at least), joined by spaces.
            const QStringView department = trimmed(join(_texts, std::span(parts).subspan(1), u' '));
            if (!department.isEmpty())
                set(ContactDepartmentProperty, department);
        } else if (equals(p.name, "TITLE")) {
            set(ContactJobTitleProperty, unescape(_texts, text));
        } else if (equals(p.name, "ADR")) {
            const Parts parts = splitEscaped(_texts, text, QLatin1Char(';'));
            QVarLengthArray<QStringView, 3> street;
            for (qsizetype i = 0; i < 3 && i < parts.size(); ++i)
                if (const QStringView line = trimmed(parts.at(i)); !line.isEmpty())
                    street.append(line);
            ContactPerson::Values::Address address;
            // One line (the usual street) is taken as it is, not copied by a join.
            address.street = join(_texts, street, u'\n');
            address.city = trimmed(parts.value(3));
            address.state = trimmed(parts.value(4));
            address.zip = trimmed(parts.value(5));
            address.country = trimmed(parts.value(6));
            address.countryCode = countryCode(address.country);
            addMulti(ContactAddressProperty, p, address, groupLabels);
        } else if (equals(p.name, "TEL")) {
            addMulti(ContactPhoneProperty, p, unescape(_texts, text), groupLabels);
        } else if (equals(p.name, "EMAIL")) {
            addMulti(ContactEmailProperty, p, unescape(_texts, text), groupLabels);
        } else if (equals(p.name, "URL")) {
            const QStringView url = unescape(_texts, text);
            if (!firstUrl)
                firstUrl = url;
            addMulti(ContactURLsProperty, p, url, groupLabels);
        } else if (equals(p.name, "IMPP")) {
            addMulti(ContactInstantMessageProperty, p, unescape(_texts, text), groupLabels);
        } else if (equals(p.name, "BDAY")) {
            const QDate date = parseDate(text);
            if (date.isValid())
                set(ContactBirthdayProperty, date);
            else
                report(p.line, QStringLiteral("BDAY is not a date."));
        } else if (equals(p.name, "ANNIVERSARY")
                   || (p.name.startsWith("X-")
                       && (p.name.contains("DATE") || p.name.contains("ANNIVERSARY")))) {
            const QDate date = parseDate(text);
            if (date.isValid())
                addMulti(ContactOtherDatesProperty, p, date, groupLabels);
            else
                set(QString::fromLatin1(p.name), unescape(_texts, text));
        } else if (equals(p.name, "RELATED")) {
            addMulti(ContactRelatedNamesProperty, p, unescape(_texts, text), groupLabels);
        } else if (equals(p.name, "NOTE")) {
            set(ContactNoteProperty, unescape(_texts, text));
        } else if (equals(p.name, "PHOTO") || equals(p.name, "LOGO")) {
            // A picture by URL is never fetched.
            if (equals(p.name, "PHOTO") && value.isBinary && !value.bytes.isEmpty())
                set(QStringLiteral("Photo"), QVariant(value.bytes));
        } else if (equals(p.name, "UID")) {
            QStringView uid = trimmed(unescape(_texts, text));
            if (uid.startsWith(QLatin1String("urn:uuid:"), Qt::CaseInsensitive))
                uid = uid.sliced(9);
            person->setUniqueId(uid.toString());
        } else if (equals(p.name, "KIND")) {
            isOrg = text.trimmed().compare(QLatin1String("org"), Qt::CaseInsensitive) == 0;
        } else if (equals(p.name, "X-ABSHOWAS")) {
            // How cards before KIND (vCard 3) say that they show a company.
            showsCompany =
                text.trimmed().compare(QLatin1String("COMPANY"), Qt::CaseInsensitive) == 0;
            set(QString::fromLatin1(p.name), unescape(_texts, text));
        } else if (!value.isBinary) {
            set(QString::fromLatin1(p.name), unescape(_texts, text));
        }
    }
    isOrg = isOrg || showsCompany;
    if (firstUrl)
        set(ContactHomePageProperty, *firstUrl);
    if (!hasName && !formattedName.isEmpty()) {
        if (isOrg) {
            if (!has(ContactOrganizationProperty))
                set(ContactOrganizationProperty, formattedName);
        } else {
            const qsizetype space = formattedName.lastIndexOf(QLatin1Char(' '));
            if (space < 0) {
                set(ContactFirstNameProperty, formattedName);
            } else {
                set(ContactFirstNameProperty, formattedName.first(space).trimmed());
                // Trimmed as the parts of N are: white space other than a space (a tab,
                // a no-break space) may follow the last space.
                set(ContactLastNameProperty, formattedName.sliced(space + 1).trimmed());
            }
        }
    }
    qint64 flags = isOrg ? qint64(ContactPerson::CompanyFlag) : 0;
    if (hasName
        && writesLastNameFirst(formattedName, text(ContactLastNameProperty),
                               text(ContactFirstNameProperty)))
        flags |= ContactPerson::LastNameFirstFlag;
    person->setFlags(flags);
    if (person->uniqueId().isEmpty())
        person->setUniqueId(QStringLiteral("%1#%2").arg(_fileName, QString::number(position)));
    set(ContactUIDProperty, QStringView(person->uniqueId()));
    person->setValues(_values);
    return person;
}

// Whether a final '=' makes a logical line go on with the next physical one: it does when
// the parameters before the line's first colon say quoted-printable. While continuations
// are joined the line only grows at its end, so each character is looked at once and the
// head judged once its colon is known; scanning the whole line again after every
// continuation would make a long run of them quadratic.
class SoftBreakHead
{
public:
    // `line` is the line asked about before, grown at its end, or a new line after reset().
    bool isQuotedPrintable(QByteArrayView line)
    {
        if (_colon < 0) {
            _colon = colonIndex(line, _scanned, _quoted);
            if (_colon < 0)
                return false;
            _quotedPrintable = _colon > 0 && isQuotedPrintableHead(line.first(_colon));
        }
        return _quotedPrintable;
    }
    void reset() { *this = SoftBreakHead(); }

private:
    qsizetype _scanned = 0; // characters looked at while no colon was found
    bool _quoted = false;
    qsizetype _colon = -1; // the first colon outside quotes, once found
    bool _quotedPrintable = false;
};

// Whether the line holds only white space (as QByteArrayView::trimmed() takes it): most
// lines are told by their first character.
bool isBlank(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), isSpace);
}

// Calls `handle` with each logical line: folded continuations and quoted-printable soft
// breaks joined, blank lines skipped, each with the number of its first physical line.
template <typename Handle>
void forEachLogicalLine(const QByteArray& data, Handle handle)
{
    // The logical line is a view of the data while it is one physical line; joined lines
    // are copied together into `joined`.
    QByteArray joined;
    QByteArrayView logical;
    bool isJoined = false;
    qint64 logicalNumber = 0;
    bool have = false;
    bool softBreak = false;
    SoftBreakHead head;
    qint64 number = 0;
    const char* const begin = data.constData();
    const qsizetype n = data.size();
    qsizetype start = 0;
    const auto append = [&](QByteArrayView more, bool dropLast) {
        if (!isJoined) {
            joined = logical.toByteArray();
            isJoined = true;
        }
        if (dropLast)
            joined.chop(1);
        joined.append(more);
        logical = joined;
    };
    while (start < n) {
        // The line ends at its first CR or LF: both looked for by the C library's byte search.
        const auto* const lf =
            static_cast<const char*>(std::memchr(begin + start, '\n', size_t(n - start)));
        const qsizetype lfAt = lf ? lf - begin : n;
        const auto* const cr =
            static_cast<const char*>(std::memchr(begin + start, '\r', size_t(lfAt - start)));
        const qsizetype end = cr ? cr - begin : lfAt;
        const QByteArrayView line(begin + start, end - start);
        ++number;
        start = end;
        if (start < n && begin[start] == '\r')
            ++start;
        if (end < n && begin[end] == '\r' && start < n && begin[start] == '\n')
            ++start;
        else if (end < n && begin[end] == '\n' && start == end)
            ++start;
        if (have && softBreak) {
            append(line, true); // the '='
        } else if (have && !line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
            append(line.sliced(1), false);
        } else if (isBlank(line)) {
            // A blank line ends the line before it: nothing after it continues that.
            if (have)
                handle(Line{logical, logicalNumber, !isJoined});
            have = false;
            softBreak = false;
            continue;
        } else {
            if (have)
                handle(Line{logical, logicalNumber, !isJoined});
            logical = line;
            isJoined = false;
            logicalNumber = number;
            have = true;
            head.reset();
        }
        // The '=' of a soft break is dropped only from a line whose colon, before it, is
        // known: what `head` has looked at never changes.
        softBreak = logical.endsWith('=') && head.isQuotedPrintable(logical);
    }
    if (have)
        handle(Line{logical, logicalNumber, !isJoined});
}

QByteArray normalizedData(const QByteArray& data, bool* binary)
{
    *binary = false;
    if (data.startsWith("\xEF\xBB\xBF"))
        return data.mid(3);
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                           : QStringDecoder::Utf16BE);
        const QString text = decoder.decode(data.mid(2));
        return text.toUtf8();
    }
    *binary = data.contains('\0');
    return data;
}

} // namespace

QList<std::shared_ptr<ContactPerson>>
VCardReader::read(const QByteArray& data, const QString& fileName, QList<ContactReadIssue>* issues)
{
    QList<std::shared_ptr<ContactPerson>> people;
    const auto report = [&](qint64 line, const QString& message) {
        if (issues)
            issues->append({fileName, line, message});
    };
    bool binary = false;
    const QByteArray text = normalizedData(data, &binary);
    if (binary) {
        report(0, QStringLiteral("The file is not text; it was skipped."));
        return people;
    }
    CardBuilder builder(issues, fileName);
    bool card = false; // between BEGIN and END
    qint64 cardLine = 0;
    qint64 position = 0;
    bool anyLine = false;
    const auto finish = [&]() {
        people.append(builder.build(position++));
        builder.clear();
        card = false;
    };
    forEachLogicalLine(text, [&](const Line& line) {
        anyLine = true;
        const qsizetype colon = colonIndex(line.text);
        if (colon <= 0) {
            report(line.number, QStringLiteral("The line has no colon; it was skipped."));
            return;
        }
        Property p = parseProperty(line, colon, builder.kept());
        if (equals(p.name, "BEGIN") && equalsFolded(trimmed(p.rawValue), "VCARD")) {
            if (card) {
                report(cardLine, QStringLiteral("The card has no END; what it held was kept."));
                finish();
            }
            card = true;
            cardLine = line.number;
            return;
        }
        if (equals(p.name, "END") && equalsFolded(trimmed(p.rawValue), "VCARD")) {
            if (card)
                finish();
            else
                report(line.number, QStringLiteral("END without BEGIN; it was skipped."));
            return;
        }
        if (!card) {
            report(line.number, QStringLiteral("A line outside any card; it was skipped."));
            return;
        }
        builder.add(std::move(p));
    });
    if (card) {
        report(cardLine, QStringLiteral("The card has no END; what it held was kept."));
        finish();
    }
    if (people.isEmpty() && anyLine && issues
        && std::none_of(issues->cbegin(), issues->cend(), [&](const ContactReadIssue& i) {
               return i.file == fileName && i.line == 0;
           }))
        report(0, QStringLiteral("The file holds no cards."));
    return people;
}

QString VCardReader::countryCodeForName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Two Latin letters are a code ("US", "jp"); two letters of another script are a name
    // ("日本", "中国").
    const auto latinLetter = [](QChar c) { return c.unicode() < 128 && c.isLetter(); };
    if (trimmed.size() == 2 && latinLetter(trimmed.at(0)) && latinLetter(trimmed.at(1)))
        return trimmed.toLower();
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> table;
        for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
            const auto territory = static_cast<QLocale::Territory>(t);
            const QString code = QLocale::territoryToCode(territory).toLower();
            if (code.size() != 2)
                continue;
            table.insert(QLocale::territoryToString(territory).toCaseFolded(), code);
        }
        for (const QLocale& locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const QString code = QLocale::territoryToCode(locale.territory()).toLower();
            if (code.size() == 2 && !locale.nativeTerritoryName().isEmpty())
                table.insert(locale.nativeTerritoryName().toCaseFolded(), code);
        }
        // Names people write that the system spells otherwise.
        table.insert(QStringLiteral("usa"), QStringLiteral("us"));
        table.insert(QStringLiteral("united states of america"), QStringLiteral("us"));
        table.insert(QStringLiteral("uk"), QStringLiteral("gb"));
        table.insert(QStringLiteral("england"), QStringLiteral("gb"));
        table.insert(QStringLiteral("great britain"), QStringLiteral("gb"));
        return table;
    }();
    return byName.value(trimmed.toCaseFolded());
}

} // namespace platform
