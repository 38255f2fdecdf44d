// Pictures of the same bytes held once in the process: a user puts the same photo or logo on
// every label of a sheet, pastes copies of it, opens a design holding it many times, and
// each of those reads the file's bytes again and decodes them again. The bytes every image
// is read from pass through one index by content, which answers bytes met before with the
// process's own copy of them, and the bitmaps decoded from them at the same pixels with a
// copy sharing that bitmap. The index keeps nothing alive that no one else holds: bytes it
// alone holds are let go once their last other holder lets go of them (or at the next
// look-up, for a holder that just dropped them), and a bitmap once the last image sharing
// it goes. Large bytes are held in a file of the cache, mapped (MappedBytes), rather than in
// memory.

#include "platform/drawing/Image.h"

#include "platform/core/MappedBytes.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Bytes are found by their size and a hash of a few samples of them, and taken for others
// only when they are equal byte for byte: a digest of the whole of a large photo took longer
// than comparing it with the one it matches (a sheet of one photo is read again for every
// label it is on), and samples that match bytes that differ cost one comparison more.
struct ContentKey
{
    qsizetype size = 0;
    size_t hash = 0;
    friend bool operator==(const ContentKey&, const ContentKey&) = default;
};

size_t qHash(const ContentKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.size, key.hash);
}

ContentKey contentKey(const QByteArray& data)
{
    // The start (a picture's header), the middle and the end, each this long.
    constexpr qsizetype sample = 16 * 1024;
    const QByteArrayView bytes(data);
    if (bytes.size() <= 3 * sample)
        return {bytes.size(), qHash(bytes, 0)};
    const size_t hash =
        qHashMulti(0, bytes.first(sample), bytes.sliced((bytes.size() - sample) / 2, sample),
                   bytes.last(sample));
    return {bytes.size(), hash};
}

struct SharedBytes
{
    // Where large bytes lie (declared first, so that it goes after `bytes`); null for bytes
    // in memory.
    std::unique_ptr<MappedBytes> file;
    QByteArray bytes;
    ContentKey key;
    // The bitmaps decoded from the bytes, by the pixels they were decoded at: each the first
    // image decoded (never handed out itself), which the copies handed out keep alive.
    std::vector<std::pair<QSize, std::weak_ptr<const Image>>> decoded;

    // Whether only the index still holds the bytes.
    bool unheld() const { return file ? file->holders() == 1 : bytes.isDetached(); }
};

struct BytesIndex
{
    std::mutex lock;
    QMultiHash<ContentKey, SharedBytes*> byContent;
    // The same entries by where their bytes lie: bytes handed out before are known again
    // without looking at them.
    QHash<const char*, SharedBytes*> byPlace;

    SharedBytes* atPlace(const QByteArray& data) const
    {
        SharedBytes* entry = byPlace.value(data.constData());
        return entry && entry->bytes.size() == data.size() ? entry : nullptr;
    }

    void forget(SharedBytes* entry)
    {
        byPlace.remove(entry->bytes.constData());
        byContent.remove(entry->key, entry);
        delete entry;
    }

    // Lets go of the bytes that only the index still holds.
    void forgetUnheld()
    {
        std::vector<SharedBytes*> unheld;
        for (SharedBytes* entry : std::as_const(byContent))
            if (entry->unheld())
                unheld.push_back(entry);
        for (SharedBytes* entry : unheld)
            forget(entry);
    }
};

// Never destroyed: images may still go after the end of main().
BytesIndex& bytesIndex()
{
    static auto* index = new BytesIndex;
    return *index;
}

} // namespace

QByteArray Image::sharedData(const QByteArray& data)
{
    if (data.isEmpty())
        return data;
    BytesIndex& index = bytesIndex();
    {
        std::lock_guard guard(index.lock);
        if (const SharedBytes* entry = index.atPlace(data))
            return entry->bytes;
    }
    const ContentKey key = contentKey(data);
    const auto known = [&]() -> std::optional<QByteArray> {
        for (auto at = index.byContent.constFind(key);
             at != index.byContent.cend() && at.key() == key; ++at) {
            const bool equal = (*at)->bytes == data;
            // (The pages of a file's bytes compared are read only this once.)
            MappedBytes::letPagesGo((*at)->bytes);
            if (equal)
                return (*at)->bytes;
        }
        return std::nullopt;
    };
    std::unique_lock guard(index.lock);
    index.forgetUnheld();
    if (std::optional<QByteArray> bytes = known())
        return *bytes;
    // Large bytes are written to their file outside the lock, and looked for again after,
    // should another thread have brought the same meanwhile.
    std::unique_ptr<MappedBytes> file;
    if (data.size() >= MappedBytes::SmallestHeld) {
        guard.unlock();
        file = MappedBytes::hold(data);
        guard.lock();
        if (std::optional<QByteArray> bytes = known())
            return *bytes;
    }
    auto* entry = new SharedBytes;
    if (file) {
        entry->bytes = file->bytes();
        entry->file = std::move(file);
    } else {
        // Bytes that merely view someone else's memory (no capacity of their own) are
        // copied: the index outlives the view.
        entry->bytes = data.capacity() > 0 ? data : QByteArray(data.constData(), data.size());
    }
    entry->key = key;
    index.byContent.insert(key, entry);
    index.byPlace.insert(entry->bytes.constData(), entry);
    return entry->bytes;
}

void Image::letGoOfData(QByteArray& data)
{
    if (data.isEmpty())
        return;
    const char* const place = data.constData();
    data = QByteArray();
    BytesIndex& index = bytesIndex();
    std::lock_guard guard(index.lock);
    // (Bytes found at that place now that only the index holds are unheld, whoever held
    // them last.)
    if (SharedBytes* entry = index.byPlace.value(place); entry && entry->unheld())
        index.forget(entry);
}

ImagePtr Image::sharedDecoding(const QByteArray& data, const QSize& decoded)
{
    std::shared_ptr<const Image> first;
    {
        BytesIndex& index = bytesIndex();
        std::lock_guard guard(index.lock);
        SharedBytes* entry = index.atPlace(data);
        if (!entry)
            return nullptr;
        for (const auto& [pixels, image] : entry->decoded) {
            if (pixels == decoded) {
                first = image.lock();
                break;
            }
        }
    }
    // (The first image goes outside the lock, should its last copy have gone meanwhile.)
    return first ? first->handedOutCopy(first) : nullptr;
}

ImagePtr Image::keptDecoding(const ImagePtr& image, const QSize& decoded)
{
    std::shared_ptr<const Image> first;
    {
        BytesIndex& index = bytesIndex();
        std::lock_guard guard(index.lock);
        SharedBytes* entry = index.atPlace(image->_sourceData);
        if (!entry)
            return image;
        auto& kept = entry->decoded;
        std::erase_if(kept, [](const auto& pixels) { return pixels.second.expired(); });
        for (const auto& [pixels, other] : kept) {
            if (pixels == decoded) {
                // Another thread decoded the same meanwhile: its bitmap is the one shared.
                first = other.lock();
                break;
            }
        }
        if (!first) {
            first = image;
            kept.emplace_back(decoded, first);
        }
    }
    return first->handedOutCopy(first);
}

ImagePtr Image::handedOutCopy(const std::shared_ptr<const Image>& self) const
{
    ImagePtr image = copy();
    image->_origin = self;
    return image;
}

Image::~Image()
{
    letGoOfData(_sourceData);
}

} // namespace platform
