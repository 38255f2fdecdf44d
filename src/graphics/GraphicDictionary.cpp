#include "graphics/GraphicDictionary.h"

#include "platform/core/Archive.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/BezierPath.h"
#include "platform/text/AttributedString.h"

#include <QtDebug>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <type_traits>
#include <vector>

using platform::Archive;

namespace {

QString kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return QStringLiteral("text");
    case QMetaType::QByteArray: return QStringLiteral("data");
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return QStringLiteral("an array");
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: return QStringLiteral("a dictionary");
    default: return QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName()));
    }
}

// Every graphic stores some sixty numbers and rectangles as text, most of them the same
// few values (its defaults, zero, one): the text of the values met last is kept, per thread,
// so a repeat shares it instead of being formatted and allocated again. A value is known by
// its exact bits (so 0 and -0 stay apart); one text a slot, a newcomer taking the place of
// the value it collides with.
template <typename Value>
class RecentTexts
{
    static_assert(sizeof(Value) % 8 == 0 && std::is_trivially_copyable_v<Value>);

public:
    template <typename Format>
    QString text(const Value& value, Format format)
    {
        std::array<quint64, sizeof(Value) / 8> bits;
        std::memcpy(bits.data(), &value, sizeof bits);
        quint64 hash = 0;
        for (const quint64 word : bits)
            hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
        if (!_slots)
            _slots = std::make_unique<std::array<Slot, 256>>();
        Slot& slot = (*_slots)[(hash >> 56) % _slots->size()];
        if (!slot.used || slot.bits != bits) {
            slot.bits = bits;
            slot.text = format(value);
            slot.used = true;
        }
        return slot.text;
    }

private:
    struct Slot
    {
        std::array<quint64, sizeof(Value) / 8> bits{};
        QString text;
        bool used = false;
    };
    // On the heap, made at the first use: as a thread's own, the slots would otherwise be
    // laid out and cleared for every thread the program starts.
    std::unique_ptr<std::array<Slot, 256>> _slots;
};

// A real with its number of decimals, in whole words.
struct FixedReal
{
    double value;
    qint64 decimals;
};

QString fixedText(double value, qint64 decimals)
{
    thread_local RecentTexts<FixedReal> texts;
    return texts.text(FixedReal{value, decimals}, [](const FixedReal& real) {
        return real.decimals == 2 ? platform::format2f(real.value) : platform::format6f(real.value);
    });
}

} // namespace

// --- Writing ---

namespace {

using Entries = std::vector<std::pair<QString, QVariant>>;

// Where each entry of a dictionary goes in key order, for the sequences of keys met last:
// a graphic of a class writes the same keys in the same order as every other (but for the
// few it writes only when they apply), so sorting them once serves all of its kind. A
// sequence is found by its keys' lengths and ends and then compared whole, each key by
// where its characters lie (a key kept here holds them) or else by its characters.
class KeyLayouts
{
public:
    // Per thread, made at the first use (a thread that writes no graphic lays out none).
    static KeyLayouts& ofThisThread()
    {
        thread_local std::unique_ptr<KeyLayouts> layouts;
        if (!layouts)
            layouts = std::make_unique<KeyLayouts>();
        return *layouts;
    }

    // The indices of the entries in key order, only the last of those with equal keys.
    const std::vector<qint32>& orderOf(const Entries& entries)
    {
        quint64 hash = quint64(entries.size());
        for (const auto& [key, value] : entries) {
            const quint64 ends = key.isEmpty() ? 0
                                               : quint64(key.front().unicode()) << 16
                                                     | quint64(key.back().unicode());
            hash = (hash ^ (ends << 16 | quint64(key.size()))) * 0x9e3779b97f4a7c15ull;
        }
        Layout& layout = _layouts[hash >> 58];
        if (!layout.matches(entries))
            layout.make(entries);
        return layout.order;
    }

private:
    struct Layout
    {
        std::vector<QString> keys;
        std::vector<qint32> order;

        bool matches(const Entries& entries) const
        {
            if (keys.size() != entries.size())
                return false;
            for (size_t i = 0; i < keys.size(); ++i) {
                const QString& known = keys[i];
                const QString& key = entries[i].first;
                if (known.size() != key.size()
                    || (known.constData() != key.constData() && known != key))
                    return false;
            }
            return true;
        }

        void make(const Entries& entries)
        {
            keys.clear();
            keys.reserve(entries.size());
            for (const auto& [key, value] : entries)
                keys.push_back(key);
            std::vector<qint32> sorted(entries.size());
            std::iota(sorted.begin(), sorted.end(), 0);
            // Stable, so of equal keys the one written last comes last and stands.
            std::stable_sort(sorted.begin(), sorted.end(), [&entries](qint32 a, qint32 b) {
                return entries[size_t(a)].first < entries[size_t(b)].first;
            });
            order.clear();
            for (size_t i = 0; i < sorted.size(); ++i) {
                if (i + 1 < sorted.size()
                    && !(entries[size_t(sorted[i])].first < entries[size_t(sorted[i + 1])].first))
                    continue;
                order.push_back(sorted[i]);
            }
        }
    };
    std::array<Layout, 64> _layouts;
};

} // namespace

GraphicDictionaryWriter::GraphicDictionaryWriter()
{
    _entries.reserve(128);
}

GraphicDictionaryWriter::~GraphicDictionaryWriter() = default;

QVariantMap GraphicDictionaryWriter::dictionary()
{
    KeyLayouts& layouts = KeyLayouts::ofThisThread();
    std::map<QString, QVariant> sorted;
    for (const qint32 i : layouts.orderOf(_entries)) {
        auto& [key, value] = _entries[size_t(i)];
        sorted.emplace_hint(sorted.end(), std::move(key), std::move(value));
    }
    _entries.clear();
    return QVariantMap(std::move(sorted));
}

void GraphicDictionaryWriter::write(platform::PropertyList::TextBuilder& text)
{
    KeyLayouts& layouts = KeyLayouts::ofThisThread();
    text.beginDictionary();
    for (const qint32 i : layouts.orderOf(_entries)) {
        const auto& [key, value] = _entries[size_t(i)];
        text.key(key);
        text.value(value);
    }
    text.endDictionary();
    _entries.clear();
}

void GraphicDictionaryWriter::setString(const QString& key, const QString& value)
{
    set(key, value);
}

void GraphicDictionaryWriter::setInteger(const QString& key, qint64 value)
{
    thread_local RecentTexts<qint64> texts;
    set(key, texts.text(value, platform::formatLong));
}

void GraphicDictionaryWriter::setReal2(const QString& key, double value)
{
    set(key, fixedText(value, 2));
}

void GraphicDictionaryWriter::setGradientGeometry(const QString& prefix, double angle,
                                                  double center, double centerSize)
{
    // The keys of the prefix met last, kept so that each graphic writes the same strings.
    struct Keys
    {
        QString prefix;
        QString angle, center, centerSize;
    };
    thread_local std::array<Keys, 2> recent;
    Keys& keys = recent[prefix.isEmpty() ? 0 : 1];
    if (keys.angle.isNull() || keys.prefix != prefix) {
        keys.prefix = prefix;
        keys.angle = prefix + QStringLiteral("GradientAngle");
        keys.center = prefix + QStringLiteral("GradientCenter");
        keys.centerSize = prefix + QStringLiteral("GradientCenterSize");
    }
    setReal2(keys.angle, angle);
    setReal2(keys.center, center);
    setReal2(keys.centerSize, centerSize);
}

void GraphicDictionaryWriter::setReal6(const QString& key, double value)
{
    set(key, fixedText(value, 6));
}

void GraphicDictionaryWriter::setBool(const QString& key, bool value)
{
    set(key, value ? QStringLiteral("YES") : QStringLiteral("NO"));
}

void GraphicDictionaryWriter::setRect(const QString& key, const QRectF& value)
{
    thread_local RecentTexts<QRectF> texts;
    set(key, texts.text(value, platform::stringFromRect));
}

void GraphicDictionaryWriter::setPoint(const QString& key, const QPointF& value)
{
    thread_local RecentTexts<QPointF> texts;
    set(key, texts.text(value, platform::stringFromPoint));
}

void GraphicDictionaryWriter::setNumber(const QString& key, qint64 value)
{
    set(key, value);
}

void GraphicDictionaryWriter::setData(const QString& key, const QByteArray& value)
{
    set(key, value);
}

void GraphicDictionaryWriter::setArray(const QString& key, const QVariantList& value)
{
    set(key, value);
}

void GraphicDictionaryWriter::setArchive(const QString& key, const QByteArray& data)
{
    if (data.isEmpty()) {
        qWarning("Graphic property list: %s holds a value that cannot be archived; not written",
                 qPrintable(key));
        return;
    }
    set(key, data);
}

void GraphicDictionaryWriter::setColor(const QString& key, const QColor& value)
{
    if (value.isValid())
        setArchive(key, Archive::archivedDataWithColor(value));
}

void GraphicDictionaryWriter::setAttributedString(const QString& key,
                                                  const platform::AttributedString& value)
{
    setArchive(key, Archive::archivedDataWithAttributedString(value));
}

void GraphicDictionaryWriter::setArchivedAttributedString(const QString& key,
                                                          const QByteArray& archive)
{
    setArchive(key, archive);
}

void GraphicDictionaryWriter::setArchivedArray(const QString& key, const QVariantList& value)
{
    setArchive(key, Archive::archivedDataWithArray(value));
}

void GraphicDictionaryWriter::setBezierPath(const QString& key, const platform::BezierPath& value)
{
    setArchive(key, Archive::archivedDataWithBezierPath(value));
}

// --- Reading ---

// The dictionary's entries in an open-addressing table by a hash of their keys; of entries
// with equal keys, the last.
class GraphicDictionary::Index
{
public:
    template <typename Entries>
    Index(const Entries& entries, size_t count)
    {
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        _mask = size - 1;
        _slots.resize(size);
        for (const auto& [key, value] : entries) {
            size_t slot = hash(key) & _mask;
            while (_slots[slot].key && !same(*_slots[slot].key, key))
                slot = (slot + 1) & _mask;
            _slots[slot] = Slot{&key, &value};
        }
    }

    const QVariant* find(const QString& key) const
    {
        for (size_t slot = hash(key) & _mask;; slot = (slot + 1) & _mask) {
            const Slot& entry = _slots[slot];
            if (!entry.key)
                return nullptr;
            if (same(*entry.key, key))
                return entry.value;
        }
    }

    // Keys compared inline, four characters a step: a loader makes some hundred lookups.
    static bool same(const QString& a, const QString& b)
    {
        const qsizetype n = a.size();
        if (n != b.size())
            return false;
        const QChar* p = a.constData();
        const QChar* q = b.constData();
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            if (load64(p + i) != load64(q + i))
                return false;
        }
        for (; i < n; ++i) {
            if (p[i] != q[i])
                return false;
        }
        return true;
    }

private:
    struct Slot
    {
        const QString* key = nullptr;
        const QVariant* value = nullptr;
    };

    static quint64 load64(const QChar* p)
    {
        quint64 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // The length and the first and last four characters: keys are short names. Read in
    // whole words, as a copy of a varying number of bytes is a call of its own.
    static size_t hash(const QString& key)
    {
        const qsizetype n = key.size();
        const QChar* const p = key.constData();
        quint64 head = 0;
        quint64 tail = 0;
        if (n >= 4) {
            head = load64(p);
            tail = load64(p + n - 4);
        } else {
            for (qsizetype i = 0; i < n; ++i)
                head |= quint64(p[i].unicode()) << (16 * i);
            tail = head;
        }
        quint64 h = (head * 0x9e3779b97f4a7c15ull) ^ ((tail + quint64(n)) * 0xc2b2ae3d27d4eb4full);
        return size_t(h ^ (h >> 31));
    }

    std::vector<Slot> _slots;
    size_t _mask = 0;
};

namespace {

// The most entries looked up one by one rather than through an index.
constexpr qsizetype MostEntriesSearched = 16;

// A map's entries as the index takes them, key and value.
struct MapEntries
{
    const QVariantMap& map;

    struct Iterator
    {
        QVariantMap::const_iterator at;
        std::pair<const QString&, const QVariant&> operator*() const
        {
            return {at.key(), at.value()};
        }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {map.cbegin()}; }
    Iterator end() const { return {map.cend()}; }
};

} // namespace

GraphicDictionary::GraphicDictionary(const QVariantMap& map) : _map(map)
{}

GraphicDictionary::GraphicDictionary(const platform::PropertyListEntries& entries)
    : _entries(&entries)
{}

GraphicDictionary::~GraphicDictionary() = default;

const QVariant* GraphicDictionary::find(const QString& key) const
{
    if (_index)
        return _index->find(key);
    if (_entries) {
        if (qsizetype(_entries->size()) > MostEntriesSearched) {
            _index = std::make_unique<const Index>(*_entries, _entries->size());
            return _index->find(key);
        }
        for (auto entry = _entries->crbegin(); entry != _entries->crend(); ++entry) {
            if (Index::same(entry->first, key))
                return &entry->second;
        }
        return nullptr;
    }
    if (_map.size() > MostEntriesSearched) {
        _index = std::make_unique<const Index>(MapEntries{_map}, size_t(_map.size()));
        return _index->find(key);
    }
    const auto found = _map.constFind(key);
    return found == _map.cend() ? nullptr : &*found;
}

GraphicDictionaryReader::GraphicDictionaryReader(const QVariantMap& dictionary,
                                                 const QString& className)
    : _own(std::in_place, dictionary), _dictionary(&*_own), _className(className)
{}

GraphicDictionaryReader::GraphicDictionaryReader(const GraphicDictionary& dictionary,
                                                 const QString& className)
    : _dictionary(&dictionary), _className(className)
{}

GraphicDictionaryReader::~GraphicDictionaryReader() = default;

void GraphicDictionaryReader::logSkipped(const QString& key, const QString& why) const
{
    qWarning("Graphic property list: \"%s\" of %s %s; ignored", qPrintable(key),
             qPrintable(_className), qPrintable(why));
}

std::optional<QString> GraphicDictionaryReader::textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    default:
        if (platform::isNumberType(value.typeId()))
            return value.toString();
        return std::nullopt;
    }
}

std::optional<QString> GraphicDictionaryReader::string(const QString& key) const
{
    const QVariant* found = find(key);
    if (!found)
        return std::nullopt;
    std::optional<QString> text = textOf(*found);
    if (!text)
        logSkipped(key, QStringLiteral("is %1, not text").arg(kindOf(*found)));
    return text;
}

// The text of key read by parse; nullopt (logged as string() logs it) without usable text.
// A text is read where the dictionary holds it, not copied first: a graphic's loaders read
// some hundred values.
template <typename Parse>
auto GraphicDictionaryReader::parsed(const QString& key, Parse parse) const
    -> std::optional<decltype(parse(QString()))>
{
    const QVariant* found = find(key);
    if (!found)
        return std::nullopt;
    if (found->typeId() == QMetaType::QString)
        return parse(*static_cast<const QString*>(found->constData()));
    const std::optional<QString> text = textOf(*found);
    if (!text) {
        logSkipped(key, QStringLiteral("is %1, not text").arg(kindOf(*found)));
        return std::nullopt;
    }
    return parse(*text);
}

std::optional<int> GraphicDictionaryReader::intValue(const QString& key) const
{
    return parsed(key, [](const QString& t) { return platform::intValue(t); });
}

std::optional<qint64> GraphicDictionaryReader::integerValue(const QString& key) const
{
    return parsed(key, [](const QString& t) { return platform::integerValue(t); });
}

std::optional<double> GraphicDictionaryReader::floatValue(const QString& key) const
{
    return parsed(key, [](const QString& t) { return platform::floatValue(t); });
}

GradientGeometry GraphicDictionaryReader::gradientGeometry(const QString& prefix) const
{
    return {floatValue(prefix + QStringLiteral("GradientAngle")),
            floatValue(prefix + QStringLiteral("GradientCenter")),
            floatValue(prefix + QStringLiteral("GradientCenterSize"))};
}

std::optional<bool> GraphicDictionaryReader::boolValue(const QString& key) const
{
    return parsed(key, [](const QString& t) { return t == QLatin1String("YES"); });
}

std::optional<QRectF> GraphicDictionaryReader::rect(const QString& key) const
{
    return parsed(key, platform::rectFromString);
}

std::optional<QPointF> GraphicDictionaryReader::point(const QString& key) const
{
    return parsed(key, platform::pointFromString);
}

std::optional<QByteArray> GraphicDictionaryReader::data(const QString& key) const
{
    const QVariant* found = find(key);
    if (!found)
        return std::nullopt;
    if (found->typeId() != QMetaType::QByteArray) {
        logSkipped(key, QStringLiteral("is %1, not data").arg(kindOf(*found)));
        return std::nullopt;
    }
    return found->toByteArray();
}

std::optional<QVariantList> GraphicDictionaryReader::array(const QString& key) const
{
    const QVariant* found = find(key);
    if (!found)
        return std::nullopt;
    if (found->typeId() != QMetaType::QVariantList) {
        logSkipped(key, QStringLiteral("is %1, not an array").arg(kindOf(*found)));
        return std::nullopt;
    }
    return found->toList();
}

namespace {

// The archived value of key decoded by decode, logged and nullopt when it does not decode.
template <typename T, typename Decode>
std::optional<T> decoded(const GraphicDictionaryReader& reader, const QString& key,
                         const QString& what, Decode decode)
{
    const std::optional<QByteArray> data = reader.data(key);
    if (!data)
        return std::nullopt;
    std::optional<T> value = decode(*data);
    if (!value)
        reader.logSkipped(key, QStringLiteral("is not an archived %1").arg(what));
    return value;
}

} // namespace

std::optional<QColor> GraphicDictionaryReader::color(const QString& key) const
{
    return decoded<QColor>(*this, key, QStringLiteral("colour"), Archive::colorFromArchivedData);
}

std::optional<platform::AttributedString>
GraphicDictionaryReader::attributedString(const QString& key) const
{
    return decoded<platform::AttributedString>(*this, key, QStringLiteral("text"),
                                               Archive::attributedStringFromArchivedData);
}

std::optional<QVariantList> GraphicDictionaryReader::archivedArray(const QString& key) const
{
    return decoded<QVariantList>(*this, key, QStringLiteral("array"),
                                 Archive::arrayFromArchivedData);
}

std::optional<platform::BezierPath> GraphicDictionaryReader::bezierPath(const QString& key) const
{
    return decoded<platform::BezierPath>(*this, key, QStringLiteral("path"),
                                         Archive::bezierPathFromArchivedData);
}
