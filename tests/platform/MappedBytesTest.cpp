// Large picture bytes are held in an unnamed file of the program's cache folder and read
// through a mapping: they read back equal, also after the pages read were let go, any change
// a holder makes is made to a copy of its own, and the file goes with the last holder. Where
// no file can be made there, the bytes stay in memory and pictures read as before.

#include "platform/core/MappedBytes.h"
#include "platform/drawing/Image.h"

#include "PictureEncoding.h"
#include "ResidentPages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Image;
using platform::ImagePtr;
using platform::MappedBytes;

// A square picture of noise from `seed`, as a photo has.
QImage noisePicture(int side, quint32 seed)
{
    QImage pixels(side, side, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<quint32*>(pixels.scanLine(y));
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (state >> 8);
        }
    }
    return pixels;
}

// Its BMP file, beyond the size held in a file: 1,200 pixels square are 4.3 MB.
QByteArray largePictureFile(const QImage& pixels)
{
    const QByteArray bytes = encodeWithQt(pixels, "bmp");
    EXPECT_GE(bytes.size(), MappedBytes::SmallestHeld);
    return bytes;
}

QByteArray separateCopy(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

// Whether the bytes that lay at `place` are still in a mapping.
bool stillMapped(const char* place, qsizetype size)
{
    return MappedBytes::isInFile(QByteArray::fromRawData(place, size));
}

TEST(MappedBytes, PictureBytesReadBackEqualAfterTheirPagesWentAndAreChangedOnlyInCopies)
{
    const QImage pixels = noisePicture(1200, 1);
    const QByteArray bytes = largePictureFile(pixels);
    QByteArray held;
    {
        const ImagePtr image = Image::fromData(separateCopy(bytes));
        ASSERT_NE(image, nullptr);
        image->setDataRetained(true);
        held = image->data();
    }
    ASSERT_TRUE(MappedBytes::isInFile(held)) << "the bytes are held in memory";
    EXPECT_EQ(held.capacity(), held.size());
    EXPECT_EQ(residentBytesOfMappingAt(held.constData()), 0) << "the decoding kept its pages";

    EXPECT_EQ(held, bytes);
    EXPECT_EQ(held.constData()[held.size()], '\0');
    EXPECT_GT(residentBytesOfMappingAt(held.constData()), 0);
    MappedBytes::letPagesGo(held);
    EXPECT_EQ(residentBytesOfMappingAt(held.constData()), 0);
    EXPECT_EQ(held, bytes) << "read again from the file";
    // The same bytes come in again (a second placement, a paste): they are the held ones.
    {
        const ImagePtr again = Image::fromData(separateCopy(bytes));
        ASSERT_NE(again, nullptr);
        again->setDataRetained(true);
        EXPECT_EQ(again->data().constData(), held.constData());
        EXPECT_EQ(again->bitmap().convertToFormat(QImage::Format_RGB32), pixels);
    }
    EXPECT_EQ(residentBytesOfMappingAt(held.constData()), 0) << "the comparison kept its pages";

    // Whatever a holder changes is changed in a copy of its own in memory.
    struct Change
    {
        const char* what;
        std::function<void(QByteArray&)> make;
        std::function<QByteArray(const QByteArray&)> expected;
    };
    const Change changes[] = {
        {"append", [](QByteArray& b) { b.append("end"); },
         [](const QByteArray& b) { return b + "end"; }},
        {"prepend", [](QByteArray& b) { b.prepend("start"); },
         [](const QByteArray& b) { return "start" + b; }},
        {"a byte set", [](QByteArray& b) { b[10] = 'x'; },
         [](const QByteArray& b) { return b.left(10) + 'x' + b.mid(11); }},
        {"cut short", [](QByteArray& b) { b.truncate(100); },
         [](const QByteArray& b) { return b.left(100); }},
        {"squeezed", [](QByteArray& b) { b.squeeze(); }, [](const QByteArray& b) { return b; }},
        {"reserved", [](QByteArray& b) { b.reserve(b.size() * 2); },
         [](const QByteArray& b) { return b; }},
        {"written through data()", [](QByteArray& b) { b.data()[0] = 'y'; },
         [](const QByteArray& b) { return 'y' + b.mid(1); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        QByteArray copy = held;
        change.make(copy);
        EXPECT_EQ(copy, change.expected(bytes));
        EXPECT_EQ(held, bytes);
        EXPECT_TRUE(MappedBytes::isInFile(held));
        copy.append("more");
        EXPECT_EQ(copy, change.expected(bytes) + "more");
    }

    // The file goes with the last holder.
    const char* const place = held.constData();
    Image::letGoOfData(held);
    EXPECT_FALSE(stillMapped(place, bytes.size()));
}

// Where the cache folder cannot be made (here a file stands where it would be, which holds
// for root too), large bytes stay in memory: pictures read, share equal bytes and keep them.
TEST(MappedBytes, WithoutACacheFolderBytesStayInMemoryAndPicturesReadAsBefore)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString blocking = home.filePath(QStringLiteral("not a folder"));
    {
        QFile file(blocking);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&cache] { qputenv("XDG_CACHE_HOME", cache); });
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocking + QStringLiteral("/cache")));

    const QImage pixels = noisePicture(1200, 2);
    const QByteArray bytes = largePictureFile(pixels);
    const ImagePtr one = Image::fromData(separateCopy(bytes));
    const ImagePtr other = Image::fromData(separateCopy(bytes));
    ASSERT_TRUE(one && other);
    one->setDataRetained(true);
    other->setDataRetained(true);
    EXPECT_FALSE(MappedBytes::isInFile(one->data()));
    EXPECT_EQ(one->data(), bytes);
    EXPECT_EQ(other->data().constData(), one->data().constData());
    EXPECT_EQ(other->bitmap().convertToFormat(QImage::Format_RGB32), pixels);
    MappedBytes::letPagesGo(one->data());
    EXPECT_EQ(one->data(), bytes);
}

} // namespace
