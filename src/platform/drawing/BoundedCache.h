#pragma once

#include <QByteArray>
#include <QHash>

#include <chrono>
#include <functional>
#include <iterator>
#include <list>
#include <optional>

namespace platform {

// A cache of values by key, bounded in two ways so a long session cannot grow it without
// end: by the total size of its values (the least recently used go first when a new value
// would pass it) and by age (a value unused for longer than the age limit is dropped at the
// next look-up or insertion). A single value larger than the whole budget is not kept.
// Values are returned by copy: an entry may go at any later call. Not thread-safe: a cache
// used on several threads is guarded by its user.
template <typename Value>
class BoundedCache
{
public:
    using SizeOf = std::function<qint64(const Value&)>;
    using Clock = std::function<qint64()>; // milliseconds, never decreasing

    BoundedCache(qint64 byteLimit, qint64 ageLimitMs, SizeOf sizeOf, Clock clock = steadyClock())
        : _byteLimit(byteLimit),
          _ageLimitMs(ageLimitMs),
          _sizeOf(std::move(sizeOf)),
          _clock(std::move(clock))
    {}
    BoundedCache(const BoundedCache&) = delete;
    BoundedCache& operator=(const BoundedCache&) = delete;

    std::optional<Value> find(const QByteArray& key)
    {
        const qint64 now = _clock();
        dropOlderThan(now - _ageLimitMs);
        const auto found = _entries.constFind(key);
        if (found == _entries.cend())
            return std::nullopt;
        const auto entry = *found;
        entry->lastUse = now;
        _byUse.splice(_byUse.end(), _byUse, entry);
        return entry->value;
    }

    void insert(const QByteArray& key, Value value)
    {
        const qint64 now = _clock();
        dropOlderThan(now - _ageLimitMs);
        remove(key);
        const qint64 size = _sizeOf(value);
        if (size > _byteLimit)
            return;
        while (_bytes + size > _byteLimit && !_byUse.empty())
            removeFirst();
        _byUse.push_back(Entry{key, std::move(value), size, now});
        _entries.insert(key, std::prev(_byUse.end()));
        _bytes += size;
    }

    qint64 bytes() const { return _bytes; }
    qsizetype count() const { return _entries.size(); }

    static Clock steadyClock()
    {
        return [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    }

private:
    struct Entry
    {
        QByteArray key;
        Value value;
        qint64 size = 0;
        qint64 lastUse = 0;
    };
    using Entries = std::list<Entry>;

    void remove(const QByteArray& key)
    {
        const auto found = _entries.constFind(key);
        if (found == _entries.cend())
            return;
        _bytes -= (*found)->size;
        _byUse.erase(*found);
        _entries.erase(found);
    }

    void removeFirst()
    {
        _bytes -= _byUse.front().size;
        _entries.remove(_byUse.front().key);
        _byUse.pop_front();
    }

    // The entries in the order of their last use, so the ones the clock has left behind
    // and the least recently used are at the front: each look-up costs what it drops, not
    // a pass over every entry (a merge of new barcodes fills the cache with thousands).
    void dropOlderThan(qint64 limit)
    {
        while (!_byUse.empty() && _byUse.front().lastUse < limit)
            removeFirst();
    }

    qint64 _byteLimit;
    qint64 _ageLimitMs;
    SizeOf _sizeOf;
    Clock _clock;
    Entries _byUse;
    QHash<QByteArray, typename Entries::iterator> _entries;
    qint64 _bytes = 0;
};

} // namespace platform
