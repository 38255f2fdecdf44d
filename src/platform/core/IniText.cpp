#include "platform/core/IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace platform {

namespace {

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The value of a hex digit; 16 for any other character.
int digitValue(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : 16;
}

// ==== Reading ============================================================================

// What the form skips before a line and between lines.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One line of the text: where it starts, how long it is, and where its first "=" outside
// quotes lies (-1: none).
struct IniLine
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

// The line from `at` on, `at` moved past it; false when no line is left. Blanks before it
// are skipped, and so are comments (";" first on a line, to the line's end). A line ends at
// a line break or at an unquoted ";" (its comment skipped by the next call), but goes on
// past a break inside quotes, and past one escaped by a backslash (a line continued).
bool nextLine(QByteArrayView text, qsizetype& at, IniLine& line)
{
    const qsizetype size = text.size();
    qsizetype start = at;
    while (start < size && isBlank(text[start]))
        ++start;
    line.equals = -1;
    bool quoted = false;
    bool ended = false;
    qsizetype i = start;
    while (i < size && !ended) {
        const char c = text[i++];
        switch (c) {
        case '=':
            if (!quoted && line.equals < 0)
                line.equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (!quoted) {
                --i;
                ended = true;
            }
            break;
        case '\\':
            // The character after it belongs to the line, as does "\r\n" or "\n\r" whole.
            if (i < size) {
                const char escaped = text[i++];
                if (i < size
                    && ((escaped == '\n' && text[i] == '\r')
                        || (escaped == '\r' && text[i] == '\n')))
                    ++i;
            }
            break;
        case '"': quoted = !quoted; break;
        case ';':
            if (i == start + 1) {
                while (i < size && text[i] != '\n' && text[i] != '\r')
                    ++i;
                while (i < size && isBlank(text[i]))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                ended = true;
            }
            break;
        default: break;
        }
    }
    at = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// A key or section name as written: "\" stands for "/", "%XX" and "%UXXXX" for the
// character of that code (a "%" followed by anything else is itself), the rest is UTF-8.
QString unescapedKey(QByteArrayView written)
{
    const QString text = QString::fromUtf8(written);
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 == text.size()) {
            key += c;
            ++i;
            continue;
        }
        const bool wide = text.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits <= text.size()
                                ? QStringView(text).sliced(first, digits).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(code);
        i = first + digits;
    }
    return key;
}

// Drops the spaces and tabs at the end of the text from `from` on.
void dropTrailingBlanks(QString& text, qsizetype from)
{
    qsizetype end = text.size();
    while (end > from && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    text.truncate(end);
}

// A value as written, into *text, or into *list when it is a list (true): texts separated
// by commas outside quotes, each with the spaces and tabs before it skipped and those at
// its end dropped unless part of it was quoted. Quotes keep what they hold (commas, line
// breaks, blanks); a backslash escapes: C's letters, "\"", "\?", "\'" and "\\" stand for
// their character, "\x" with hex digits and "\" with octal digits for the UTF-16 unit of
// that code (as many digits as follow), a line break for nothing (a line continued), any
// other character for nothing. The bytes between are UTF-8, decoded as one stream.
bool unescapedValue(QByteArrayView written, QString* text, QStringList* list)
{
    const qsizetype size = written.size();
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool isList = false;
    bool inQuotes = false;
    bool partQuoted = false; // a part of the current text was quoted
    // Where the blanks that may be dropped at the end of the current text begin: after what
    // an escape, a quote or a comma put before them.
    qsizetype keepTo = 0;
    // Whether the text's end drops its blanks: not when the value ends inside an escape.
    bool trimEnd = true;
    QString current;
    const auto skipBlanks = [&](qsizetype& i) {
        while (i < size && (written[i] == ' ' || written[i] == '\t'))
            ++i;
        keepTo = current.size();
    };
    qsizetype i = 0;
    skipBlanks(i);
    while (i < size) {
        const char c = written[i];
        if (c == '\\') {
            if (++i >= size) {
                trimEnd = false;
                break;
            }
            const char escaped = written[i++];
            static constexpr std::pair<char, char16_t> letters[] = {
                {'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'},  {'r', u'\r'}, {'t', u'\t'},
                {'v', u'\v'}, {'"', u'"'},  {'?', u'?'},  {'\'', u'\''}, {'\\', u'\\'}};
            const auto letter =
                std::find_if(std::begin(letters), std::end(letters),
                             [escaped](const auto& l) { return l.first == escaped; });
            if (letter != std::end(letters)) {
                current += QChar(letter->second);
            } else if (escaped == 'x' || isOctalDigit(escaped)) {
                // A UTF-16 unit by its code, of as many digits as follow; "\x" of none stands
                // for nothing.
                const int base = escaped == 'x' ? 16 : 8;
                bool any = base == 8;
                char16_t code = base == 8 ? char16_t(escaped - '0') : 0;
                while (i < size && digitValue(written[i]) < base) {
                    code = char16_t(code * base + digitValue(written[i++]));
                    any = true;
                }
                if (any)
                    current += QChar(code);
                if (i >= size) {
                    trimEnd = false;
                    break;
                }
            } else if (escaped == '\n' || escaped == '\r') {
                if (i < size && (written[i] == '\n' || written[i] == '\r') && written[i] != escaped)
                    ++i;
            }
            keepTo = current.size();
        } else if (c == '"') {
            ++i;
            partQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks(i);
        } else if (c == ',' && !inQuotes) {
            if (!partQuoted)
                dropTrailingBlanks(current, keepTo);
            isList = true;
            list->append(current);
            current.clear();
            partQuoted = false;
            ++i;
            skipBlanks(i);
        } else {
            qsizetype end = i + 1;
            while (end < size && written[end] != '\\' && written[end] != '"' && written[end] != ',')
                ++end;
            current += QString(utf8(written.sliced(i, end - i)));
            i = end;
        }
    }
    if (trimEnd && !partQuoted)
        dropTrailingBlanks(current, keepTo);
    if (isList)
        list->append(current);
    else
        *text = current;
    return isList;
}

// The numbers of "@Rect(...)" and its kind, between the parenthesis at `open` and the last:
// separated by spaces, a ")" ending one as well.
QStringList geometryNumbers(const QString& text, qsizetype open)
{
    QStringList numbers;
    QString number;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u')') {
            numbers.append(number);
        } else if (c == u' ') {
            numbers.append(number);
            number.clear();
        } else {
            number += c;
        }
    }
    return numbers;
}

// The value a text stands for: "@ByteArray(...)" bytes (one a character), "@String(...)" a
// text holding NULs, "@Variant(...)" and "@DateTime(...)" a value of Qt's data stream (of
// version 4.0, and 5.6 for dates), "@Rect(x y w h)", "@Size(w h)" and "@Point(x y)"
// geometry, "@Invalid()" none, "@@..." a text beginning with "@"; any other text itself.
QVariant valueOfText(const QString& text)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        const bool date = text.startsWith(QLatin1String("@DateTime("));
        if (date || text.startsWith(QLatin1String("@Variant("))) {
            const QByteArray bytes = QStringView(text).sliced(date ? 10 : 9).toLatin1();
            QDataStream stream(bytes);
            stream.setVersion(date ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant value;
            // (A damaged one stands for no value, not for what was read of it; the data
            // stream makes room for as many items as one claims before it reads them.)
            try {
                stream >> value;
            } catch (const std::bad_alloc&) {
                return QVariant();
            }
            return stream.status() == QDataStream::Ok ? value : QVariant();
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            if (const QStringList n = geometryNumbers(text, 5); n.size() == 4)
                return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            if (const QStringList n = geometryNumbers(text, 5); n.size() == 2)
                return QSize(n[0].toInt(), n[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            if (const QStringList n = geometryNumbers(text, 6); n.size() == 2)
                return QPoint(n[0].toInt(), n[1].toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    return text;
}

// The value of a list's texts: a list of texts ("@@..." a text beginning with "@"), or, as
// soon as one of them stands for another kind of value, a list of the values each stands
// for.
QVariant valueOfList(const QStringList& texts)
{
    QStringList unescaped = texts;
    for (QString& text : unescaped) {
        if (!text.startsWith(u'@'))
            continue;
        if (!text.startsWith(QLatin1String("@@"))) {
            QVariantList values;
            values.reserve(texts.size());
            for (const QString& each : texts)
                values.append(valueOfText(each));
            return values;
        }
        text.remove(0, 1);
    }
    return unescaped;
}

// ==== Writing ============================================================================

QByteArray escapedKey(const QString& key)
{
    QByteArray result;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-' || u == u'.') {
            result += char(u);
        } else if (u == u'/') {
            result += '\\';
        } else if (u <= 0xFF) {
            result += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        } else {
            result += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
        }
    }
    return result;
}

// The text a value is written as (valueOfText() reads it back): texts and numbers as
// themselves, bytes, geometry and every other value tagged.
QString textOfValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QLatin1String(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::QKeySequence:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + u')';
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(size.width()).arg(size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(point.x()).arg(point.y());
    }
    default: break;
    }
    const bool date = value.typeId() == QMetaType::QDateTime;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(date ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    return (date ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant("))
           + QLatin1String(bytes) + u')';
}

// The text written, into `out`: C's escapes for control characters, quotes and
// backslashes, "\x" and the code for other control characters, for every character past
// ASCII in bytes and serialised values (Latin-1, a character a byte), for a lone surrogate
// (a byte of a path that is not UTF-8, FileNames.h, which UTF-8 has no form for) and for a
// byte-order mark (which the reading drops where its UTF-8 comes first); the rest in UTF-8. A hex digit right after a numeric escape is escaped too, or it
// would be read as part of it. Quoted when it holds ";", "," or "=", or begins or ends with
// a space.
void appendEscaped(QByteArray& out, const QString& text)
{
    const bool bytes = text.startsWith(QLatin1String("@ByteArray("))
                       || text.startsWith(QLatin1String("@Variant("))
                       || text.startsWith(QLatin1String("@DateTime("));
    const qsizetype begin = out.size();
    bool quote = false;
    bool afterNumeric = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u';' || c == u',' || c == u'=')
            quote = true;
        if (afterNumeric && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        afterNumeric = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            afterNumeric = true;
            continue;
        case u'\a': out += "\\a"; continue;
        case u'\b': out += "\\b"; continue;
        case u'\f': out += "\\f"; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        case u'\v': out += "\\v"; continue;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            continue;
        default: break;
        }
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (c <= 0x1F || (bytes && c >= 0x7F) || (QChar::isSurrogate(c) && !pair)
            || c == QChar::ByteOrderMark) {
            out += "\\x" + QByteArray::number(c, 16);
            afterNumeric = true;
        } else if (bytes || c < 0x80) {
            out += char(c);
        } else {
            out += text.mid(i, pair ? 2 : 1).toUtf8();
            i += pair ? 1 : 0;
        }
    }
    if (quote || (out.size() > begin && (out.at(begin) == ' ' || out.back() == ' '))) {
        out.insert(begin, '"');
        out += '"';
    }
}

// A value written: a list of other than one value (texts always) as its values' texts
// separated by ", ", an empty one as no value; any other value as its text.
void appendValue(QByteArray& out, const QVariant& value)
{
    const bool list = value.typeId() == QMetaType::QStringList
                      || (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendEscaped(out, textOfValue(value));
        return;
    }
    const QVariantList values = value.toList();
    if (values.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendEscaped(out, textOfValue(values.at(i)));
    }
}

} // namespace

QVariantMap valuesOfIniText(const QByteArray& bytes)
{
    const QByteArrayView text(bytes);
    // The lines of each section by its name and "/" (empty for "[General]"), a section named
    // again joined to the first.
    QMap<QString, QByteArray> sections;
    QString section;
    qsizetype sectionStart = 0;
    const auto endSection = [&](qsizetype end) {
        QByteArray& lines = sections[section];
        if (!lines.isEmpty())
            lines += '\n';
        lines += text.sliced(sectionStart, end - sectionStart);
    };
    // A byte-order mark before the text (an editor's) does not hide the first section's
    // name. It stays with the lines before any section, which read as Qt reads them: a key
    // right after it reads without it, as UTF-8 drops a mark at a text's start.
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    IniLine line;
    while (nextLine(text, at, line)) {
        const QByteArrayView content = text.sliced(line.start, line.length);
        if (!content.startsWith('['))
            continue;
        endSection(line.start);
        const qsizetype close = content.indexOf(']');
        const QByteArrayView name =
            content.sliced(1, (close < 0 ? content.size() : close) - 1).trimmed();
        // (A group of that very name is written "%General".)
        if (name.compare("general", Qt::CaseInsensitive) == 0)
            section.clear();
        else if (name.compare("%general", Qt::CaseInsensitive) == 0)
            section = QString::fromLatin1(name.sliced(1)) + u'/';
        else
            section = unescapedKey(name) + u'/';
        sectionStart = at;
    }
    endSection(text.size());

    // The sections in the order of their names, a later key over an earlier one.
    QVariantMap values;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QByteArrayView lines(it.value());
        qsizetype next = 0;
        while (nextLine(lines, next, line)) {
            if (line.equals < 0)
                continue;
            const QByteArrayView content = lines.sliced(line.start, line.length);
            const qsizetype equals = line.equals - line.start;
            const QString key = it.key() + unescapedKey(content.first(equals).trimmed());
            // A key no one can ask for (an empty one, or one of an empty group) is left out.
            if (key.isEmpty() || key.startsWith(u'/') || key.endsWith(u'/')
                || key.contains(QLatin1String("//")))
                continue;
            QString single;
            QStringList list;
            values.insert(key, unescapedValue(content.sliced(equals + 1), &single, &list)
                                   ? valueOfList(list)
                                   : valueOfText(single));
        }
    }
    return values;
}

QByteArray iniTextOfValues(const QVariantMap& values)
{
    // By section: the keys of no group first, in "[General]".
    QMap<QString, QList<std::pair<QString, QVariant>>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].append({slash < 0 ? it.key() : it.key().mid(slash + 1), it.value()});
    }
    QByteArray text;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!text.isEmpty())
            text += '\n';
        const QByteArray name = escapedKey(section.key());
        text += name.isEmpty() ? QByteArray("[General]")
                : name.compare("general", Qt::CaseInsensitive) == 0
                    ? "[%" + section.key().toLatin1() + ']'
                    : '[' + name + ']';
        text += '\n';
        for (const auto& [key, value] : section.value()) {
            text += escapedKey(key) + '=';
            appendValue(text, value);
            text += '\n';
        }
    }
    return text;
}

} // namespace platform
