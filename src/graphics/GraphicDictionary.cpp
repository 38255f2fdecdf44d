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
// so a repeat shares it instead of being formatted and allocated again, and so is its
// written form once the text form of a list asked for it. A value is known by its exact
// bits (so 0 and -0 stay apart); one text a slot, a newcomer taking the place of the value
// it collides with.
template <typename Value>
class RecentTexts
{
    static_assert(sizeof(Value) % 8 == 0 && std::is_trivially_copyable_v<Value>);

    struct Slot
    {
        std::array<quint64, sizeof(Value) / 8> bits{};
        QString text;
        QByteArray written; // made when the value comes again
        bool used = false;
        bool repeated = false;
    };

public:
    template <typename Format>
    QString text(const Value& value, Format format)
    {
        return slotOf(value, format).text;
    }

    // Writes the entry of key (written already) and the value's text.
    template <typename Format>
    void write(platform::PropertyList::TextBuilder& builder, QByteArrayView key, const Value& value,
               Format format)
    {
        Slot& slot = slotOf(value, format);
        if (slot.written.isNull()) {
            if (!slot.repeated) {
                builder.writtenKey(key);
                builder.value(slot.text);
                return;
            }
            slot.written = platform::PropertyList::toText(slot.text);
        }
        builder.writtenEntry(key, slot.written);
    }

private:
    template <typename Format>
    Slot& slotOf(const Value& value, Format format)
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
            slot.written.clear();
            slot.used = true;
            slot.repeated = false;
        } else {
            slot.repeated = true;
        }
        return slot;
    }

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

QString formatFixed(const FixedReal& real)
{
    return real.decimals == 2 ? platform::format2f(real.value) : platform::format6f(real.value);
}

// The recent texts of one kind of value, this thread's.
template <typename Value>
RecentTexts<Value>& recentTexts()
{
    thread_local RecentTexts<Value> texts;
    return texts;
}

// The written forms of the small data met again (the archives of a design's colours), by
// where its bytes lie: graphics hand out the same archive, one shared block, again and
// again. A slot holds the block, so it cannot be freed and its place taken by other bytes
// while the slot keeps it, and no one can change bytes that are shared. Data that does not
// own its bytes is never kept. Two slots a set, the one used last first: a design's
// colours come round again in the same order, graphic after graphic.
class RecentWrittenData
{
public:
    static RecentWrittenData& ofThisThread()
    {
        thread_local RecentWrittenData kept;
        return kept;
    }

    // Writes the entry of key (written already) and the data.
    void write(platform::PropertyList::TextBuilder& builder, QByteArrayView key,
               const QByteArray& data)
    {
        const QByteArrayView written = writtenForm(data);
        if (!written.isEmpty()) {
            builder.writtenEntry(key, written);
            return;
        }
        builder.writtenKey(key);
        builder.value(data);
    }

private:
    // The written form when the data was met before; empty otherwise.
    QByteArrayView writtenForm(const QByteArray& data)
    {
        // (data_ptr() only looks: it does not detach.)
        if (data.isEmpty() || data.size() > Largest
            || !const_cast<QByteArray&>(data).data_ptr().isMutable())
            return {};
        if (!_slots)
            _slots = std::make_unique<std::array<Slot, SlotCount>>();
        const quint64 at =
            (quint64(quintptr(data.constData())) ^ quint64(data.size())) * 0x9e3779b97f4a7c15ull;
        Slot* const set = _slots->data() + (at >> 56) * 2;
        const auto holds = [&data](const Slot& slot) {
            return slot.data.constData() == data.constData() && slot.data.size() == data.size();
        };
        if (!holds(set[0])) {
            if (!holds(set[1])) {
                // Met the first time: its written form is made when it comes again.
                std::swap(set[0], set[1]);
                set[0].data = data;
                set[0].written.clear();
                return {};
            }
            std::swap(set[0], set[1]);
        }
        if (set[0].written.isNull())
            set[0].written = platform::PropertyList::toText(data);
        return set[0].written;
    }

    // A colour's archive is some 400 bytes; a text's, its own, not kept.
    static constexpr qsizetype Largest = 1024;
    static constexpr std::size_t SlotCount = 512; // sets by the top eight bits of a hash
    struct Slot
    {
        QByteArray data;
        QByteArray written;
    };
    std::unique_ptr<std::array<Slot, SlotCount>> _slots;
};

} // namespace

// --- Writing ---

namespace {

using Entry = GraphicDictionaryWriter::Entry;
using Entries = std::vector<Entry>;

// An entry as a dictionary wrote it into the text: its value and where its line lies.
// Graphics of a class write most of their entries alike (their defaults, the design's
// colours), so a dictionary takes the lines of the entries whose values are those of the
// last dictionary of its keys from that one, as one piece for each stretch of them. A value
// is known by its exact bits, data by the bytes it holds, kept here (so that they cannot
// change or be freed meanwhile: see RecentWrittenData); other values (texts, lists) are
// written every time.
struct WrittenEntry
{
    Entry::Kind kind = Entry::Kind::Value;
    std::array<quint64, 4> bits{};
    QByteArray data;
    qsizetype from = 0;
    qsizetype to = 0;

    // How many words of the entry's union its kind uses; 0 for a kind never taken again.
    static int wordsOf(Entry::Kind kind)
    {
        switch (kind) {
        case Entry::Kind::Integer:
        case Entry::Kind::Real2:
        case Entry::Kind::Real6:
        case Entry::Kind::Bool: return 1;
        case Entry::Kind::Point: return 2;
        case Entry::Kind::Rect: return 4;
        case Entry::Kind::Data:
        case Entry::Kind::Value: break;
        }
        return 0;
    }

    // Data at most this large is kept to be met again (a colour's archive is some 400
    // bytes; a text's is its own).
    static constexpr qsizetype LargestData = 1024;

    static bool isKept(const QByteArray& data)
    {
        // (data_ptr() only looks: it does not detach.)
        return !data.isEmpty() && data.size() <= LargestData
               && const_cast<QByteArray&>(data).data_ptr().isMutable();
    }

    bool matches(const Entry& entry, const std::vector<QByteArray>& dataOf) const
    {
        if (entry.kind != kind)
            return false;
        if (kind == Entry::Kind::Data) {
            const QByteArray& given = dataOf[size_t(entry.index)];
            return !data.isNull() && given.constData() == data.constData()
                   && given.size() == data.size();
        }
        const int words = wordsOf(kind);
        for (int i = 0; i < words; ++i) {
            quint64 word;
            std::memcpy(&word, reinterpret_cast<const char*>(&entry.integer) + 8 * i, 8);
            if (word != bits[size_t(i)])
                return false;
        }
        return words > 0;
    }

    void take(const Entry& entry, const std::vector<QByteArray>& dataOf)
    {
        kind = entry.kind;
        if (kind == Entry::Kind::Data) {
            const QByteArray& given = dataOf[size_t(entry.index)];
            data = isKept(given) ? given : QByteArray();
            return;
        }
        data = QByteArray();
        const int words = wordsOf(kind);
        if (words > 0)
            std::memcpy(bits.data(), &entry.integer, size_t(words) * 8);
    }
};

// Where each entry of a dictionary goes in key order, for the sequences of keys met last:
// a graphic of a class writes the same keys in the same order as every other (but for the
// few it writes only when they apply), so sorting them once serves all of its kind. A
// sequence is found by its keys' lengths and ends and then compared whole, each key by
// where its characters lie (a key kept here holds them) or else by its characters.
class KeyLayouts
{
public:
    struct Layout
    {
        std::vector<QString> keys;
        // The indices of the entries in key order, only the last of those with equal keys,
        // and their keys' written forms in that order.
        std::vector<qint32> order;
        std::vector<QByteArray> writtenKeys;
        // The entries in that order as the last dictionary of this layout wrote them, and
        // the text (the builder's number and depth) they lie in.
        std::vector<WrittenEntry> written;
        quint64 text = 0;
        int depth = -1;

        bool matches(const Entries& entries) const
        {
            if (keys.size() != entries.size())
                return false;
            for (size_t i = 0; i < keys.size(); ++i) {
                const QString& known = keys[i];
                const QString& key = entries[i].key;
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
            for (const Entry& entry : entries)
                keys.push_back(entry.key);
            std::vector<qint32> sorted(entries.size());
            std::iota(sorted.begin(), sorted.end(), 0);
            // Stable, so of equal keys the one written last comes last and stands.
            std::stable_sort(sorted.begin(), sorted.end(), [&entries](qint32 a, qint32 b) {
                return entries[size_t(a)].key < entries[size_t(b)].key;
            });
            order.clear();
            writtenKeys.clear();
            written.clear();
            text = 0;
            for (size_t i = 0; i < sorted.size(); ++i) {
                if (i + 1 < sorted.size()
                    && !(entries[size_t(sorted[i])].key < entries[size_t(sorted[i + 1])].key))
                    continue;
                order.push_back(sorted[i]);
                writtenKeys.push_back(
                    platform::PropertyList::toText(entries[size_t(sorted[i])].key));
            }
        }
    };

    // Per thread, made at the first use (a thread that writes no graphic lays out none).
    static KeyLayouts& ofThisThread()
    {
        thread_local std::unique_ptr<KeyLayouts> layouts;
        if (!layouts)
            layouts = std::make_unique<KeyLayouts>();
        return *layouts;
    }

    Layout& layoutOf(const Entries& entries)
    {
        quint64 hash = quint64(entries.size());
        for (const Entry& entry : entries) {
            const QString& key = entry.key;
            const quint64 ends = key.isEmpty() ? 0
                                               : quint64(key.front().unicode()) << 16
                                                     | quint64(key.back().unicode());
            hash = (hash ^ (ends << 16 | quint64(key.size()))) * 0x9e3779b97f4a7c15ull;
        }
        Layout& layout = _layouts[hash >> 58];
        if (!layout.matches(entries))
            layout.make(entries);
        return layout;
    }

private:
    std::array<Layout, 64> _layouts;
};

const QString yesText = QStringLiteral("YES");
const QString noText = QStringLiteral("NO");

QRectF rectOf(const Entry& entry)
{
    return QRectF(entry.numbers[0], entry.numbers[1], entry.numbers[2], entry.numbers[3]);
}

QPointF pointOf(const Entry& entry)
{
    return QPointF(entry.numbers[0], entry.numbers[1]);
}

FixedReal fixedOf(const Entry& entry)
{
    return FixedReal{entry.numbers[0], entry.kind == Entry::Kind::Real2 ? 2 : 6};
}

} // namespace

GraphicDictionaryWriter::GraphicDictionaryWriter()
{
    _entries.reserve(128);
    _data.reserve(16);
    _values.reserve(16);
}

GraphicDictionaryWriter::~GraphicDictionaryWriter() = default;

GraphicDictionaryWriter::Entry& GraphicDictionaryWriter::add(const QString& key, Entry::Kind kind)
{
    return _entries.emplace_back(key, kind);
}

QVariant GraphicDictionaryWriter::takeValue(Entry& entry)
{
    switch (entry.kind) {
    case Entry::Kind::Integer:
        return recentTexts<qint64>().text(entry.integer, platform::formatLong);
    case Entry::Kind::Real2:
    case Entry::Kind::Real6: return recentTexts<FixedReal>().text(fixedOf(entry), formatFixed);
    case Entry::Kind::Bool: return entry.integer ? yesText : noText;
    case Entry::Kind::Rect:
        return recentTexts<QRectF>().text(rectOf(entry), platform::stringFromRect);
    case Entry::Kind::Point:
        return recentTexts<QPointF>().text(pointOf(entry), platform::stringFromPoint);
    case Entry::Kind::Data: return std::move(_data[size_t(entry.index)]);
    case Entry::Kind::Value: break;
    }
    return std::move(_values[size_t(entry.index)]);
}

QVariantMap GraphicDictionaryWriter::dictionary()
{
    const KeyLayouts::Layout& layout = KeyLayouts::ofThisThread().layoutOf(_entries);
    std::map<QString, QVariant> sorted;
    for (const qint32 i : layout.order) {
        Entry& entry = _entries[size_t(i)];
        sorted.emplace_hint(sorted.end(), std::move(entry.key), takeValue(entry));
    }
    _entries.clear();
    _data.clear();
    _values.clear();
    return QVariantMap(std::move(sorted));
}

void GraphicDictionaryWriter::write(platform::PropertyList::TextBuilder& text)
{
    static const QByteArray yes = platform::PropertyList::toText(yesText);
    static const QByteArray no = platform::PropertyList::toText(noText);
    KeyLayouts::Layout& layout = KeyLayouts::ofThisThread().layoutOf(_entries);
    text.beginDictionary();
    // The entries written last in this text by a dictionary of these keys, whose lines a
    // stretch of entries of the same values takes from there (WrittenEntry).
    const size_t count = layout.order.size();
    const bool again = layout.text == text.number() && layout.depth == text.depth()
                       && layout.written.size() == count;
    if (!again) {
        layout.written.assign(count, WrittenEntry());
        layout.text = text.number();
        layout.depth = text.depth();
    }
    size_t stretch = 0; // the first entry of the stretch taken again
    const auto takeStretch = [&](size_t end) {
        if (stretch == end)
            return;
        const qsizetype from = layout.written[stretch].from;
        const qsizetype to = layout.written[end - 1].to;
        const qsizetype shift = text.size() - from;
        text.writtenAgain(from, to, qsizetype(end - stretch));
        for (size_t k = stretch; k < end; ++k) {
            layout.written[k].from += shift;
            layout.written[k].to += shift;
        }
    };
    for (size_t k = 0; k < count; ++k) {
        const Entry& entry = _entries[size_t(layout.order[k])];
        WrittenEntry& written = layout.written[k];
        if (again && written.matches(entry, _data))
            continue;
        takeStretch(k);
        stretch = k + 1;
        written.from = text.size();
        written.take(entry, _data);
        const QByteArray& key = layout.writtenKeys[k];
        switch (entry.kind) {
        case Entry::Kind::Integer:
            recentTexts<qint64>().write(text, key, entry.integer, platform::formatLong);
            break;
        case Entry::Kind::Real2:
        case Entry::Kind::Real6:
            recentTexts<FixedReal>().write(text, key, fixedOf(entry), formatFixed);
            break;
        case Entry::Kind::Bool: text.writtenEntry(key, entry.integer ? yes : no); break;
        case Entry::Kind::Rect:
            recentTexts<QRectF>().write(text, key, rectOf(entry), platform::stringFromRect);
            break;
        case Entry::Kind::Point:
            recentTexts<QPointF>().write(text, key, pointOf(entry), platform::stringFromPoint);
            break;
        case Entry::Kind::Data:
            RecentWrittenData::ofThisThread().write(text, key, _data[size_t(entry.index)]);
            break;
        case Entry::Kind::Value:
            text.writtenKey(key);
            text.value(_values[size_t(entry.index)]);
            break;
        }
        written.to = text.size();
    }
    takeStretch(count);
    text.endDictionary();
    _entries.clear();
    _data.clear();
    _values.clear();
}

void GraphicDictionaryWriter::setString(const QString& key, const QString& value)
{
    add(key, Entry::Kind::Value).index = qsizetype(_values.size());
    _values.emplace_back(value);
}

void GraphicDictionaryWriter::setInteger(const QString& key, qint64 value)
{
    add(key, Entry::Kind::Integer).integer = value;
}

void GraphicDictionaryWriter::setReal2(const QString& key, double value)
{
    add(key, Entry::Kind::Real2).numbers[0] = value;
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
    add(key, Entry::Kind::Real6).numbers[0] = value;
}

void GraphicDictionaryWriter::setBool(const QString& key, bool value)
{
    add(key, Entry::Kind::Bool).integer = value ? 1 : 0;
}

void GraphicDictionaryWriter::setRect(const QString& key, const QRectF& value)
{
    Entry& entry = add(key, Entry::Kind::Rect);
    entry.numbers[0] = value.x();
    entry.numbers[1] = value.y();
    entry.numbers[2] = value.width();
    entry.numbers[3] = value.height();
}

void GraphicDictionaryWriter::setPoint(const QString& key, const QPointF& value)
{
    Entry& entry = add(key, Entry::Kind::Point);
    entry.numbers[0] = value.x();
    entry.numbers[1] = value.y();
}

void GraphicDictionaryWriter::setNumber(const QString& key, qint64 value)
{
    add(key, Entry::Kind::Value).index = qsizetype(_values.size());
    _values.emplace_back(value);
}

void GraphicDictionaryWriter::setData(const QString& key, const QByteArray& value)
{
    add(key, Entry::Kind::Data).index = qsizetype(_data.size());
    _data.push_back(value);
}

void GraphicDictionaryWriter::setArray(const QString& key, const QVariantList& value)
{
    add(key, Entry::Kind::Value).index = qsizetype(_values.size());
    _values.emplace_back(value);
}

void GraphicDictionaryWriter::setArchive(const QString& key, const QByteArray& data)
{
    if (data.isEmpty()) {
        qWarning("Graphic property list: %s holds a value that cannot be archived; not written",
                 qPrintable(key));
        return;
    }
    setData(key, data);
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
