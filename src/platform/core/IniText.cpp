#include "platform/core/IniText.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QStringList>

namespace platform {

namespace {

const QString generalSection = QStringLiteral("General");

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(char16_t c)
{
    return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
}

// ==== Reading ============================================================================

QString unescapedKey(const QByteArray& bytes)
{
    const QString key = QString::fromUtf8(bytes);
    QString result;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c == u'\\') {
            result += u'/';
        } else if (c == u'%' && i + 1 < key.size()) {
            // "%XX" or "%UXXXX"
            const bool wide = key.at(i + 1) == u'U';
            const qsizetype start = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            uint value = 0;
            qsizetype k = 0;
            for (; k < digits && start + k < key.size() && isHexDigit(key.at(start + k).unicode());
                 ++k)
                value = value * 16 + uint(hexValue(key.at(start + k).unicode()));
            if (k == digits) {
                result += QChar(char16_t(value));
                i = start + digits - 1;
            } else {
                result += c;
            }
        } else {
            result += c;
        }
    }
    return result;
}

// A value's text: texts, separated by unquoted commas, where quotes keep what they hold
// as it is (spaces at the ends, commas, semicolons) and backslashes escape characters; an
// unquoted semicolon begins a comment.
QVariant parsedValue(const QByteArray& bytes)
{
    QStringList items;
    QString item;
    // The length of `item` up to its last character that is no unquoted space.
    qsizetype kept = 0;
    bool quoted = false;
    bool started = false; // (leading unquoted spaces are skipped)
    bool list = false;
    QByteArray raw; // UTF-8 not yet added
    const auto flushRaw = [&] {
        if (raw.isEmpty())
            return;
        const QString text = QString::fromUtf8(raw);
        raw.clear();
        item += text;
        kept = item.size();
    };
    const auto add = [&](QChar c, bool significant) {
        flushRaw();
        item += c;
        if (significant)
            kept = item.size();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '"') {
            flushRaw();
            quoted = !quoted;
            started = true;
            kept = item.size();
            continue;
        }
        if (!quoted && c == ';')
            break;
        if (!quoted && c == ',') {
            flushRaw();
            item.truncate(kept);
            items.append(item);
            item.clear();
            kept = 0;
            started = false;
            list = true;
            continue;
        }
        if (c == '\\' && i + 1 < bytes.size()) {
            started = true;
            const char next = bytes.at(++i);
            switch (next) {
            case 'a': add(QChar(u'\a'), true); break;
            case 'b': add(QChar(u'\b'), true); break;
            case 'f': add(QChar(u'\f'), true); break;
            case 'n': add(QChar(u'\n'), true); break;
            case 'r': add(QChar(u'\r'), true); break;
            case 't': add(QChar(u'\t'), true); break;
            case 'v': add(QChar(u'\v'), true); break;
            case 'x': {
                uint value = 0;
                while (i + 1 < bytes.size() && isHexDigit(char16_t(uchar(bytes.at(i + 1)))))
                    value = (value * 16 + uint(hexValue(char16_t(uchar(bytes.at(++i)))))) & 0xFFFF;
                add(QChar(char16_t(value)), true);
                break;
            }
            default:
                if (next >= '0' && next <= '7') {
                    uint value = uint(next - '0');
                    for (int k = 0; k < 2 && i + 1 < bytes.size() && bytes.at(i + 1) >= '0'
                                    && bytes.at(i + 1) <= '7';
                         ++k)
                        value = value * 8 + uint(bytes.at(++i) - '0');
                    add(QChar(char16_t(value)), true);
                } else if (next == '"' || next == '\'' || next == '\\' || next == '?') {
                    raw += next;
                    flushRaw();
                }
                // (Any other escape stands for nothing.)
            }
            continue;
        }
        const bool space = c == ' ' || c == '\t';
        if (!quoted && space) {
            if (started) {
                flushRaw();
                item += QLatin1Char(c);
            }
            continue;
        }
        started = true;
        raw += c;
    }
    flushRaw();
    item.truncate(kept);
    if (list) {
        items.append(item);
        return items;
    }
    return item;
}

// The value a text stands for: "@@..." a text beginning with "@", "@ByteArray(...)" bytes,
// "@Variant(...)" a value of Qt's data stream, "@Invalid()" none.
QVariant valueOfText(const QString& text)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    if (!text.endsWith(u')'))
        return text;
    if (text.startsWith(QLatin1String("@ByteArray(")))
        return text.mid(11, text.size() - 12).toLatin1();
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    if (text.startsWith(QLatin1String("@Variant("))) {
        const QByteArray bytes = text.mid(9, text.size() - 10).toLatin1();
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_4_0);
        QVariant value;
        stream >> value;
        return stream.status() == QDataStream::Ok ? value : QVariant();
    }
    return text;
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

// The value's text and whether its characters above ASCII stand for bytes (escaped) rather
// than text (UTF-8).
std::pair<QString, bool> textOfValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        return {text.startsWith(u'@') ? u'@' + text : text, false};
    }
    case QMetaType::QByteArray:
        return {QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')',
                true};
    default: break;
    }
    if (!value.isValid())
        return {QStringLiteral("@Invalid()"), false};
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
    }
    return {QStringLiteral("@Variant(") + QString::fromLatin1(bytes) + u')', true};
}

QByteArray escapedText(const QString& text, bool bytes)
{
    QByteArray result;
    bool quote = !text.isEmpty()
                 && (text.front().isSpace() || text.back().isSpace() || text.contains(u',')
                     || text.contains(u';'));
    // After a numeric escape a following hex digit would be read as part of it.
    bool numeric = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool afterNumeric = std::exchange(numeric, false);
        switch (c) {
        case u'"': result += "\\\""; continue;
        case u'\\': result += "\\\\"; continue;
        case u'\n': result += "\\n"; continue;
        case u'\r': result += "\\r"; continue;
        case u'\t': result += "\\t"; continue;
        default: break;
        }
        const bool lone =
            QChar::isSurrogate(c)
            && !(QChar::isHighSurrogate(c) && i + 1 < text.size()
                 && text.at(i + 1).isLowSurrogate())
            && !(QChar::isLowSurrogate(c) && i > 0 && text.at(i - 1).isHighSurrogate());
        if (c < 0x20 || c == 0x7F || (bytes && c >= 0x80) || lone
            || (afterNumeric && isHexDigit(c))) {
            result += "\\x" + QByteArray::number(c, 16);
            numeric = true;
            continue;
        }
        if (c < 0x80) {
            result += char(c);
            continue;
        }
        // A whole character (a pair of surrogates too), in UTF-8.
        const qsizetype length = QChar::isHighSurrogate(c) ? 2 : 1;
        result += text.mid(i, length).toUtf8();
        i += length - 1;
    }
    return quote ? '"' + result + '"' : result;
}

} // namespace

QVariantMap valuesOfIniText(const QByteArray& text)
{
    QVariantMap values;
    QString section;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype end = line.indexOf(']');
            const QByteArray name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            // (A group of that very name is written "%General".)
            section = name.compare("general", Qt::CaseInsensitive) == 0 ? QString()
                      : name.compare("%general", Qt::CaseInsensitive) == 0
                          ? QString::fromLatin1(name.mid(1))
                          : unescapedKey(name);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = unescapedKey(line.left(equals).trimmed());
        if (key.isEmpty())
            continue;
        const QVariant parsed = parsedValue(line.mid(equals + 1));
        const QVariant value =
            parsed.typeId() == QMetaType::QString ? valueOfText(parsed.toString()) : parsed;
        values.insert(section.isEmpty() ? key : section + u'/' + key, value);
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
        text += '[';
        text += section.key().isEmpty() ? generalSection.toLatin1()
                : section.key().compare(generalSection, Qt::CaseInsensitive) == 0
                    ? '%' + section.key().toLatin1()
                    : escapedKey(section.key());
        text += "]\n";
        for (const auto& [key, value] : section.value()) {
            const auto [valueText, bytes] = textOfValue(value);
            text += escapedKey(key) + '=' + escapedText(valueText, bytes) + '\n';
        }
    }
    return text;
}

} // namespace platform
