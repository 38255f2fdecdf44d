// Pictures of the same bytes held once in the process: a user puts the same photo or logo on
// every label of a sheet, pastes copies of it, opens a design holding it many times, and
// each of those reads the file's bytes again and decodes them again. The bytes every image
// is read from pass through one index by content (their size and a strong digest), which
// answers bytes met before with the process's own copy of them, and the bitmaps decoded from
// them at the same pixels with a copy sharing that bitmap. The index keeps nothing alive
// that no one else holds: bytes it alone holds are let go once their last other holder lets
// go of them (or at the next look-up, for a holder that just dropped them), and a bitmap
// once the last image sharing it goes.

#include "platform/drawing/Image.h"

#include <QCryptographicHash>
#include <QHash>

#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct SharedBytes
{
    QByteArray bytes;
    QByteArray key;
    // The bitmaps decoded from the bytes, by the pixels they were decoded at: each the first
    // image decoded (never handed out itself), which the copies handed out keep alive.
    std::vector<std::pair<QSize, std::weak_ptr<const Image>>> decoded;
};

struct BytesIndex
{
    std::mutex lock;
    QHash<QByteArray, SharedBytes*> byContent;
    // The same entries by where their bytes lie: bytes handed out before are known again
    // without digesting them.
    QHash<const char*, SharedBytes*> byPlace;

    SharedBytes* atPlace(const QByteArray& data) const
    {
        SharedBytes* entry = byPlace.value(data.constData());
        return entry && entry->bytes.size() == data.size() ? entry : nullptr;
    }

    void forget(SharedBytes* entry)
    {
        byPlace.remove(entry->bytes.constData());
        byContent.remove(entry->key);
        delete entry;
    }

    // Lets go of the bytes that only the index still holds.
    void forgetUnheld()
    {
        std::vector<SharedBytes*> unheld;
        for (SharedBytes* entry : std::as_const(byContent))
            if (entry->bytes.isDetached())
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

QByteArray contentKey(const QByteArray& data)
{
    QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Blake2b_256);
    const qint64 size = data.size();
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    return key;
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
    const QByteArray key = contentKey(data);
    std::lock_guard guard(index.lock);
    index.forgetUnheld();
    if (const SharedBytes* entry = index.byContent.value(key))
        return entry->bytes;
    auto* entry = new SharedBytes;
    // Bytes that merely view someone else's memory (no capacity of their own) are copied:
    // the index outlives the view.
    entry->bytes = data.capacity() > 0 ? data : QByteArray(data.constData(), data.size());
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
    if (SharedBytes* entry = index.byPlace.value(place); entry && entry->bytes.isDetached())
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
