#pragma once

// Barcode pictures by symbology and text: a sheet filled record by record encodes each
// distinct text once for all the cells and redraws that show it. Holds the pictures of some
// pages of records (Capacity); past that it starts again, so a long run of records keeps
// its memory. Pictures encoded ahead for a job (a check of every record before a print or
// an export) are handed to it and held whatever the capacity, until the job is over.

#include <QHash>
#include <QPair>
#include <QString>

#include <memory>

namespace platform {
class Image;
}

class BarcodePictureCache
{
public:
    using Key = QPair<qint32, QString>;
    using Pictures = QHash<Key, std::shared_ptr<platform::Image>>;

    BarcodePictureCache();
    ~BarcodePictureCache();

    // The picture of the text as a barcode of the type (LBBarcodeType); nullptr when the
    // text is no barcode of that type.
    std::shared_ptr<platform::Image> picture(qint32 barcodeType, const QString& text);
    qsizetype size() const { return _pictures.size(); }

    static constexpr qsizetype Capacity = 512;

    // Pictures already made (nullptr for a text that makes none), answered before any is
    // encoded and kept until release(); they replace those held before.
    void hold(Pictures pictures);
    void release();

    // The picture of the text as a barcode of the type, encoded now; any thread may ask.
    // `bytes` gets about what it takes in memory.
    static std::shared_ptr<platform::Image> encode(qint32 barcodeType, const QString& text,
                                                   qint64* bytes = nullptr);
    // Tests: how many texts encode() was asked for since the last reset.
    static qint64 encodeCount();
    static void resetEncodeCount();

private:
    Pictures _pictures;
    Pictures _held;
};
