/*
 * Tests how Image reads bitmap bytes, writes them back out, shares equal bytes and draws them. The
 * helpers in the anonymous namespace build the inputs: samplePicture makes pixels,
 * encodeAtResolution writes them in a given format, withoutPhysChunk strips the PNG resolution
 * chunk, and twoPixelGif supplies hand-built GIF bytes. firstTiffDirectory reads written TIFF tags
 * without going through Qt's reader. Each test then checks sizes in pixels and points, how bad
 * input fails, when retained bytes exist, and where pixels land when drawn.
 */
#include "platform/drawing/Image.h"
#include "platform/drawing/GraphicsContext.h"

#include "PictureEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

using platform::Image;
using platform::ImagePtr;

namespace {

// Colours that vary in every channel, plus a row of translucent pixels; premultiplied,
// as drawing produces them.
QImage samplePicture(int width = 12, int height = 7)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba(x * 20, y * 30, (x * y * 7) % 256, y == 0 ? 100 : 255));
    // Premultiplying row 0 at alpha 100 already rounds its colour channels, so tests convert a
    // decoded bitmap to this same format before comparing it with one of these pictures.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray encodeAtResolution(QImage picture, const char* format, std::optional<qreal> dpi)
{
    if (dpi) {
        // Dots per inch divided by metres per inch gives dots per metre, rounded because QImage
        // stores whole dots per metre.
        picture.setDotsPerMeterX(qRound(*dpi / kMetersPerInch));
        picture.setDotsPerMeterY(qRound(*dpi / kMetersPerInch));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(picture)) << format;
    return bytes;
}

// Qt's PNG writer always states a resolution; a PNG without one needs the chunk removed.
QByteArray withoutPhysChunk(QByteArray png)
{
    // Chunks start after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte CRC, hence the step of 12 + length; an IHDR of length 13
    // at offset 8 puts the next chunk at 33.
    qsizetype at = 8;
    // The walk stops once a chunk header no longer fits. Finding no pHYs records a test failure
    // and returns the bytes unchanged.
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "pHYs") {
            png.remove(at, 12 + length);
            return png;
        }
        at += 12 + length;
    }
    ADD_FAILURE() << "no pHYs chunk";
    return png;
}

// A 2 × 1 GIF: Qt has no GIF writer.
QByteArray twoPixelGif()
{
    static const unsigned char bytes[] = {
        'G',  'I', 'F',  '8',  '9', 'a',  2, 0, 1, 0, 0x80, 0, 0, // screen, 2-colour table
        0xff, 0,   0,    0,    0,   0xff,                         // red, blue
        ',',  0,   0,    0,    0,   2,    0, 1, 0, 0,             // image descriptor
        2,    2,   0x44, 0x0a, 0,                                 // LZW: indexes 0, 1
        ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The entries of the first directory of a TIFF file, read independently of Qt.
struct TiffEntry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    quint32 value; // SHORT values sit in the first two bytes of the field
};

std::vector<TiffEntry> firstTiffDirectory(const QByteArray& tiff)
{
    std::vector<TiffEntry> entries;
    if (tiff.size() < 8)
        return entries;
    // A TIFF header is the byte-order mark ("II" little-endian, "MM" big-endian), the value 42,
    // and then the 4-byte offset of the first directory.
    const bool little = tiff.startsWith("II");
    EXPECT_TRUE(little || tiff.startsWith("MM"));
    const auto u16 = [&](qsizetype at) -> quint16 {
        return little ? qFromLittleEndian<quint16>(tiff.constData() + at)
                      : qFromBigEndian<quint16>(tiff.constData() + at);
    };
    const auto u32 = [&](qsizetype at) -> quint32 {
        return little ? qFromLittleEndian<quint32>(tiff.constData() + at)
                      : qFromBigEndian<quint32>(tiff.constData() + at);
    };
    EXPECT_EQ(u16(2), 42);
    const qsizetype ifd = u32(4);
    // A directory offset past the end gives no entries rather than reading outside the buffer.
    if (ifd + 2 > tiff.size())
        return entries;
    const int count = u16(ifd);
    // Each entry is 12 bytes after the 2-byte count; the bound keeps a truncated directory from
    // being read past the file, so it yields only the entries that fit.
    for (int i = 0; i < count && ifd + 2 + (i + 1) * 12 <= tiff.size(); ++i) {
        const qsizetype at = ifd + 2 + i * 12;
        TiffEntry entry{u16(at), u16(at + 2), u32(at + 4), 0};
        // A single SHORT sits left-justified in the 4-byte value field, so it is read as 16 bits
        // from the field's start. Any other type or count is read as 32 bits.
        entry.value = entry.type == 3 && entry.count == 1 ? u16(at + 8) : u32(at + 8);
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

TEST(Image, ReadsEachFormatAtTheResolutionItStates)
{
    const QImage picture = samplePicture(12, 8);
    struct Case
    {
        const char* name;
        QByteArray data;
        QSize pixels;
        QSizeF points;
    };
    // Points are pixels × 72 / dpi: 12 pixels at 144 dpi give 6 points, at 36 dpi 24, at 288 dpi
    // 3. A PNG with no pHYs, like the GIF, comes out at a pixel a point.
    const Case cases[] = {
        {"PNG at 144 dpi", encodeAtResolution(picture, "png", 144.0), {12, 8}, {6, 4}},
        {"PNG stating none",
         withoutPhysChunk(encodeAtResolution(picture, "png", 144.0)),
         {12, 8},
         {12, 8}},
        {"JPEG at 36 dpi", encodeAtResolution(picture, "jpeg", 36.0), {12, 8}, {24, 16}},
        {"TIFF at 288 dpi", encodeAtResolution(picture, "tiff", 288.0), {12, 8}, {3, 2}},
        {"BMP at 72 dpi", encodeAtResolution(picture, "bmp", 72.0), {12, 8}, {12, 8}},
        {"GIF", twoPixelGif(), {2, 1}, {2, 1}},
    };
    for (const Case& c : cases) {
        QString error;
        const ImagePtr image = Image::fromData(c.data, &error);
        ASSERT_TRUE(image) << c.name << ": " << error.toStdString();
        EXPECT_EQ(image->representationKind(), Image::RepresentationKind::Bitmap) << c.name;
        EXPECT_EQ(QSize(image->pixelsWide(), image->pixelsHigh()), c.pixels) << c.name;
        EXPECT_NEAR(image->size().width(), c.points.width(), 0.01) << c.name;
        EXPECT_NEAR(image->size().height(), c.points.height(), 0.01) << c.name;
    }

    const ImagePtr gif = Image::fromData(twoPixelGif());
    ASSERT_TRUE(gif);
    // Index 0 of the GIF's colour table is red and index 1 is blue, so the two pixels must decode
    // in that order.
    EXPECT_EQ(gif->bitmap().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(gif->bitmap().pixel(1, 0), qRgb(0, 0, 255));
}

TEST(Image, LzwTiffKeepsEveryPixelAndSaysLzw)
{
    // 40 pixels over 20 points is 2 pixels a point, the 144 dpi that the written TIFF must carry.
    const ImagePtr image = Image::fromBitmap(samplePicture(40, 30), QSizeF(20, 15));
    ASSERT_TRUE(image);
    const QByteArray tiff = image->TIFFRepresentationUsingLZW();
    ASSERT_FALSE(tiff.isEmpty());

    const std::vector<TiffEntry> entries = firstTiffDirectory(tiff);
    const auto compression = std::find_if(entries.begin(), entries.end(),
                                          [](const TiffEntry& e) { return e.tag == 259; });
    ASSERT_NE(compression, entries.end()) << "no Compression tag";
    EXPECT_EQ(compression->type, 3);   // SHORT
    EXPECT_EQ(compression->value, 5u); // LZW

    const ImagePtr back = Image::fromData(tiff);
    ASSERT_TRUE(back);
    const QImage& expected = image->bitmap();
    // The decoded TIFF may come back in another pixel format, so it is converted before the exact
    // pixel comparison.
    EXPECT_EQ(back->bitmap().convertToFormat(expected.format()), expected);
    // The written resolution (144 dpi) brings the drawing size back.
    EXPECT_NEAR(back->size().width(), 20.0, 0.01);
    EXPECT_NEAR(back->size().height(), 15.0, 0.01);
}

TEST(Image, PngAndJpegEncoders)
{
    const ImagePtr image = Image::fromBitmap(samplePicture(64, 48), QSizeF(64, 48));
    ASSERT_TRUE(image);

    const ImagePtr png = Image::fromData(image->pngData());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied), image->bitmap());
    // 64 × 48 pixels at 64 × 48 points is 72 dpi, so the written resolution must round-trip to the
    // same size.
    EXPECT_EQ(png->size(), QSizeF(64, 48));

    const QByteArray best = image->jpegData(1.0);
    // A quality of 0 must give fewer bytes than a quality of 1, which shows the quality argument
    // reaches the encoder.
    const QByteArray smallest = image->jpegData(0.0);
    ASSERT_TRUE(best.startsWith("\xff\xd8\xff"));
    EXPECT_LT(smallest.size(), best.size());
    const ImagePtr jpeg = Image::fromData(best);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->size(), QSizeF(64, 48));
    // Row 20 is opaque (only row 0 is translucent), and JPEG is lossy, so red and green are only
    // checked to within 12.
    const QRgb probe = jpeg->bitmap().pixel(30, 20);
    const QRgb original = image->bitmap().pixel(30, 20);
    EXPECT_NEAR(qRed(probe), qRed(original), 12);
    EXPECT_NEAR(qGreen(probe), qGreen(original), 12);

    // Nothing to encode without a bitmap.
    EXPECT_TRUE(Image::withSize(QSizeF(5, 5))->pngData().isEmpty());
}

TEST(Image, BadDataGivesNullAndAMessage)
{
    const QByteArray png = encodeAtResolution(samplePicture(), "png", std::nullopt);
    QByteArray random(512, '\0');
    // A fixed seed gives the same "random" bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(1234);
    for (char& byte : random)
        byte = char(generator.bounded(256));
    // '*' is 42, so this is a valid little-endian TIFF header. The directory offset that follows
    // points far beyond the 28-byte file.
    QByteArray badTiff("II*\0", 4);
    badTiff += QByteArray("\xff\xff\xff\x7f", 4) + QByteArray(20, '\0');

    struct Case
    {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"random bytes", random},
        {"truncated PNG", png.left(png.size() / 2)},
        {"PNG signature only", png.left(8)},
        {"TIFF with its directory out of the file", badTiff},
        {"BMP header only", QByteArray("BM") + QByteArray(30, '\x01')},
        {"text", QByteArray("just some words")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(Image::fromData(c.data, &error), nullptr) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    EXPECT_EQ(Image::fromData(QByteArray("junk")), nullptr); // no error slot: fine too
    EXPECT_EQ(Image::fromBitmap(QImage()), nullptr);
}

TEST(Image, FilesAndRetainedData)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The ".dat" name makes the format come from the bytes, not from the file name.
    const QString path = folder.filePath(QStringLiteral("picture.dat")); // name says nothing
    const QByteArray bytes = encodeAtResolution(samplePicture(), "png", 72.0);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const ImagePtr image = Image::fromFile(path);
    ASSERT_TRUE(image);
    // Bytes are not retained by default. Turning retention on after the read still yields the
    // file's exact bytes.
    EXPECT_FALSE(image->dataRetained());
    EXPECT_TRUE(image->data().isEmpty());
    image->setDataRetained(true); // owners retain after reading
    EXPECT_EQ(image->data(), bytes);

    // setSize changes only the size in points; the 12 × 7 pixels of the bitmap stay as they were.
    image->setSize(QSizeF(120, 70));
    EXPECT_EQ(image->size(), QSizeF(120, 70));
    EXPECT_EQ(image->pixelsWide(), 12);
    EXPECT_EQ(image->pixelsHigh(), 7);

    const ImagePtr fromBitmap = Image::fromBitmap(samplePicture(), QSizeF(6, 3.5));
    fromBitmap->setDataRetained(true);
    // An image made from a bitmap has no source bytes, so retention leaves data() empty.
    EXPECT_TRUE(fromBitmap->data().isEmpty());

    QString error;
    const QString missing = folder.filePath(QStringLiteral("missing.png"));
    EXPECT_EQ(Image::fromFile(missing, &error), nullptr);
    // A failed read names the file, in curly quotes, in its message.
    EXPECT_TRUE(error.contains(QStringLiteral("“missing.png”"))) << error.toStdString();
}

// Pictures read from equal bytes (two reads of one file, a copy pasted, a package opened)
// hold one copy of the bytes and, read at the same pixels, one bitmap; each is still an
// image of its own. Once nothing holds them, the bytes are let go: bytes equal to them read
// afterwards are their own.
TEST(Image, PicturesOfEqualBytesShareThemUntilTheLastGoes)
{
    const QByteArray bytes = encodeAtResolution(samplePicture(64, 48), "png", 72.0);
    // Each call makes a deep copy at its own address, so any sharing seen below must come from
    // Image matching equal contents.
    const auto separateCopy = [&bytes] { return QByteArray(bytes.constData(), bytes.size()); };
    {
        const QByteArray first = separateCopy();
        const QByteArray second = separateCopy();
        ASSERT_NE(first.constData(), second.constData());
        const ImagePtr one = Image::fromData(first);
        const ImagePtr other = Image::fromData(second);
        // Decoding at 16 × 12 pixels still shares the bytes but needs its own bitmap, so only one
        // and other are compared by cacheKey.
        const ImagePtr smaller = Image::fromData(separateCopy(), nullptr, QSize(16, 12));
        ASSERT_TRUE(one && other && smaller);
        for (const ImagePtr& image : {one, other, smaller})
            image->setDataRetained(true);
        EXPECT_NE(one, other);
        EXPECT_EQ(other->data().constData(), one->data().constData());
        EXPECT_EQ(smaller->data().constData(), one->data().constData());
        EXPECT_EQ(other->bitmap().cacheKey(), one->bitmap().cacheKey());
        EXPECT_EQ(smaller->pixelsWide(), 16);
        EXPECT_EQ(other->bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  samplePicture(64, 48));
        // Size is per image: changing other's leaves one at 64 × 48.
        other->setSize(QSizeF(10, 10));
        EXPECT_EQ(one->size(), QSizeF(64, 48));

        // Bytes that differ in one byte are others.
        QByteArray changed = separateCopy();
        // This flips a bit in the last byte of the PNG, which is in the IEND chunk's CRC. A
        // decoder may reject that, so the check only runs if reading succeeds.
        changed[changed.size() - 1] = char(changed.back() ^ 1);
        const ImagePtr changedImage = Image::fromData(changed);
        if (changedImage) {
            changedImage->setDataRetained(true);
            EXPECT_NE(changedImage->data().constData(), one->data().constData());
        }
    }
    // This returns the address of the bytes the image retains, or null if the read failed.
    const auto readOwnBytes = [](const QByteArray& data) {
        const ImagePtr image = Image::fromData(data);
        return image ? (image->setDataRetained(true), image->data().constData()) : nullptr;
    };
    {
        const QByteArray later = separateCopy();
        // Every image from the block above is gone, so a fresh read must keep the caller's own
        // buffer, not an earlier copy.
        EXPECT_EQ(readOwnBytes(later), later.constData()) << "the earlier bytes were kept";
    }

    // A holder that outlives its image (a graphic keeps its file's bytes) lets go of them.
    QByteArray kept;
    {
        const ImagePtr image = Image::fromData(separateCopy());
        ASSERT_TRUE(image);
        image->setDataRetained(true);
        kept = image->data();
    }
    // `kept` outlived its image; letGoOfData empties it, after which nothing holds the shared
    // bytes and the next read again keeps its own buffer.
    Image::letGoOfData(kept);
    EXPECT_TRUE(kept.isEmpty());
    const QByteArray afterwards = separateCopy();
    EXPECT_EQ(readOwnBytes(afterwards), afterwards.constData()) << "the kept bytes stayed";

    // Bytes that only view someone else's memory are copied, never kept as a view.
    const QByteArray viewed = QByteArray::fromRawData(bytes.constData(), bytes.size());
    const QByteArray shared = Image::sharedData(viewed);
    EXPECT_EQ(shared, bytes);
    EXPECT_NE(shared.constData(), bytes.constData());
}

TEST(Image, DrawsAPartOfThePictureIntoTheCurrentContext)
{
    // 8 × 4 pixels drawn at 4 × 2 points: left half red, right half blue.
    QImage picture(8, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    const ImagePtr image = Image::fromBitmap(picture, QSizeF(4, 2));

    // With no current context the call must draw nothing and must not crash.
    image->drawInRect(QRectF(0, 0, 4, 4)); // no current context: nothing happens

    platform::OffscreenContext offscreen(QSize(4, 4));
    // The source rectangle is in points: x 2–4 of the 4-point width is pixel columns 4–7, all
    // blue, stretched over the whole 4 × 4 target.
    image->drawInRect(QRectF(0, 0, 4, 4), QRectF(2, 0, 2, 2)); // the right half in points
    // An empty source rectangle draws the whole picture. Its left half, red at opacity 0.5 over
    // blue, gives about 128 red and 127 blue in the bottom row's left pixel.
    image->drawInRect(QRectF(0, 3, 4, 1), QRectF(), QPainter::CompositionMode_SourceOver, 0.5);
    const QImage result = offscreen.image();
    EXPECT_EQ(result.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(result.pixel(3, 2), qRgb(0, 0, 255));
    // Half-opaque red over blue on the bottom row's left.
    EXPECT_NEAR(qRed(result.pixel(0, 3)), 128, 2);
    EXPECT_NEAR(qBlue(result.pixel(0, 3)), 127, 2);
}
