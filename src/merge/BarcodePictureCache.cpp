/*
 * Keeps barcode pictures keyed by symbology and text. Held pictures are answered first, then the
 * cache; only a miss encodes. A static counter tallies every encode across all caches.
 */
#include "merge/BarcodePictureCache.h"

#include "platform/drawing/Barcode.h"
#include "platform/drawing/Image.h"
#include "shapes/LBBarcodeImage.h"

#include <atomic>

namespace {

std::atomic<qint64>& encodesMade()
{
    // A function-local static, so it is one counter for all caches and threads; relaxed adds are
    // enough for a tally.
    static std::atomic<qint64> count{0};
    return count;
}

} // namespace

BarcodePictureCache::BarcodePictureCache() = default;

BarcodePictureCache::~BarcodePictureCache() = default;

std::shared_ptr<platform::Image> BarcodePictureCache::picture(qint32 barcodeType,
                                                              const QString& text)
{
    const Key key(barcodeType, text);
    // A held entry is returned even when it is nullptr, so a text known to make no barcode is not
    // encoded again.
    if (const auto it = _held.constFind(key); it != _held.cend())
        return *it;
    if (const auto it = _pictures.constFind(key); it != _pictures.cend())
        return *it;
    // A full cache is emptied whole, not one entry at a time: the 513th distinct text clears all
    // 512 and leaves only itself. A nullptr result is stored too.
    if (_pictures.size() >= Capacity)
        _pictures.clear();
    std::shared_ptr<platform::Image> made = encode(barcodeType, text);
    _pictures.insert(key, made);
    return made;
}

void BarcodePictureCache::hold(Pictures pictures)
{
    _held = std::move(pictures);
}

void BarcodePictureCache::release()
{
    _held = Pictures();
}

std::shared_ptr<platform::Image> BarcodePictureCache::encode(qint32 barcodeType,
                                                             const QString& text, qint64* bytes)
{
    encodesMade().fetch_add(1, std::memory_order_relaxed);
    const std::unique_ptr<platform::Barcode> barcode =
        LBBarcodeImage::barcodeOfText(barcodeType, text);
    if (bytes)
        *bytes = barcode ? barcode->pictureBytes() + qint64(sizeof(platform::Image)) : 0;
    return barcode ? barcode->barcodeImage() : nullptr;
}

qint64 BarcodePictureCache::encodeCount()
{
    return encodesMade().load();
}

void BarcodePictureCache::resetEncodeCount()
{
    encodesMade().store(0);
}
