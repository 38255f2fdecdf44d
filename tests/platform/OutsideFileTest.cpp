// Outside files read whole are read within the bound of their kind: a sparse file of 200 GB
// (a few kilobytes of disk) is refused by every reader with its name and size, where it
// used to end the program asking for 200 GB; a FIFO or a device is refused without being
// waited on; files of real sizes still read.

#include "platform/core/OutsideFile.h"
#include "platform/core/ContactStore.h"
#include "platform/core/Error.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/SqlStore.h"
#include "platform/drawing/Image.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outside_file_test {

using namespace platform;

namespace {

constexpr qint64 kHuge = 200'000'000'000;

class OutsideFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return _folder.filePath(name); }

    // A sparse file of `size` bytes beginning with `head`.
    QString sparse(const QString& name, const QByteArray& head = {}, qint64 size = kHuge) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(head);
        EXPECT_TRUE(file.resize(size)) << file.errorString().toStdString();
        return file.fileName();
    }

    QString written(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir _folder;
};

} // namespace

TEST_F(OutsideFileTest, SizesReadAsPeopleReadThem)
{
    const struct
    {
        qint64 bytes;
        const char* shown;
    } cases[] = {
        {0, "0 bytes"},          {1, "1 byte"},         {999, "999 bytes"},      {1'000, "1 kB"},
        {1'500, "1.5 kB"},       {60'000'000, "60 MB"}, {63'500'000, "63.5 MB"}, {999'999, "1 MB"},
        {123'456'789, "123 MB"}, {kHuge, "200 GB"},     {1'000'000'000, "1 GB"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(readableFileSize(each.bytes), QLatin1String(each.shown)) << each.bytes;
}

TEST_F(OutsideFileTest, WhatIsNoRegularFileWithinItsBoundIsRefusedByName)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.png")));
    const struct
    {
        QString file;
        QString error;
    } cases[] = {
        {sparse("huge.png"), "The file \u201chuge.png\u201d is 200 GB, more than Veltrin reads as "
                             "a picture (1 GB)."},
        // One byte beyond.
        {sparse("over.png", {}, FileBound::Picture.bytes + 1),
         "The file \u201cover.png\u201d is 1 GB, more than Veltrin reads as a picture (1 GB)."},
        // Opening a FIFO for reading would wait for a writer.
        {path("pipe.png"), "\u201cpipe.png\u201d is no file that can be read: it is a device or "
                           "a pipe."},
        {QStringLiteral("/dev/zero"),
         "\u201czero\u201d is no file that can be read: it is a device or a pipe."},
        {path("folder.png"), "\u201cfolder.png\u201d is a folder, not a file."},
        {path("none.png"), "The file \u201cnone.png\u201d cannot be read: No such file or "
                           "directory."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file.toStdString());
        QString error;
        EXPECT_FALSE(readOutsideFile(each.file, FileBound::Picture, &error));
        EXPECT_EQ(error, each.error);
        EXPECT_FALSE(outsideFileWithin(each.file, FileBound::Picture));
        QFile file;
        QString opening;
        EXPECT_FALSE(openOutsideFile(file, each.file, FileBound::Picture, &opening));
        EXPECT_EQ(opening, each.error);
        EXPECT_FALSE(file.isOpen());
    }
    // At the bound it reads.
    const QString full = sparse("full.csv", "a,b\n", 4096);
    EXPECT_EQ(readOutsideFile(full, FileBound{4096, "a test"})->size(), 4096);
    EXPECT_FALSE(readOutsideFile(full, FileBound{4095, "a test"}));
}

// A picture read for a preview is the file that was checked: a pipe put in its place at any
// moment is never read from (waiting for a writer, it would hold the reader for good).
TEST_F(OutsideFileTest, APreviewReadsNoPipeSwappedInForItsFile)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path("photo.png")));
    const QByteArray photo = QFile::encodeName(path("photo.png"));
    const QByteArray other = QFile::encodeName(path("other"));
    const QByteArray pipe = QFile::encodeName(path("pipe"));
    ASSERT_EQ(::mkfifo(other.constData(), 0600), 0);
    ASSERT_EQ(::link(other.constData(), pipe.constData()), 0); // the pipe's own name
    std::atomic<bool> done = false;
    std::atomic<bool> pipeRead = false;
    // A reader that goes between the writer's open and its write would end the test program.
    const auto previousPipeSignal = ::signal(SIGPIPE, SIG_IGN);
    // The picture's name takes the pipe and gives it back, over and over.
    std::thread swapper([&] {
        while (!done)
            ::renameat2(AT_FDCWD, photo.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
    });
    // A reader of the pipe (one waiting for a writer too) is given a byte: taken, the pipe was
    // read; a reader that only looked leaves it.
    std::thread writer([&] {
        while (!done) {
            const int handle = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (handle < 0)
                continue;
            if (::write(handle, "x", 1) == 1) {
                for (int waiting = 1; waiting > 0 && !done;) {
                    pollfd state{handle, 0, 0};
                    ::poll(&state, 1, 0);
                    if (state.revents & POLLERR) // no reader left
                        break;
                    ::ioctl(handle, FIONREAD, &waiting);
                    if (waiting == 0)
                        pipeRead = true;
                }
            }
            ::close(handle);
        }
    });
    for (int i = 0; i < 2000 && !pipeRead; ++i)
        uprightPicture(QFile::decodeName(photo));
    done = true;
    swapper.join();
    writer.join();
    ::signal(SIGPIPE, previousPipeSignal);
    EXPECT_FALSE(pipeRead);
}

// Each reader of whole outside files, given a huge one: refused with the name and size,
// through its own error road.
TEST_F(OutsideFileTest, EachReaderRefusesAHugeFileWithItsNameAndSize)
{
    const QString contacts = path("Contacts");
    ASSERT_TRUE(QDir().mkpath(contacts));
    const struct
    {
        const char* reader;
        std::function<QString()> read; // the error the reader gives
        QString error;
    } cases[] = {
        {"a document package's member",
         [&] {
             sparse("Contents.quarnd", "{ GraphicsList = (); }");
             Error error;
             EXPECT_FALSE(FileWrapper::regularFileWithPath(path("Contents.quarnd"))
                              .regularFileContents(FileBound::DocumentContents, &error));
             return error.description;
         },
         "The file \u201cContents.quarnd\u201d is 200 GB, more than Veltrin reads as a "
         "document's contents (1 GB)."},
        {"a picture file",
         [&] {
             QString error;
             EXPECT_FALSE(
                 Image::fromFile(sparse("Photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8)), &error));
             return error;
         },
         "The file \u201cPhoto.png\u201d is 200 GB, more than Veltrin reads as a picture (1 GB)."},
        {"a vCard of the contacts folder, beside one that reads",
         [&] {
             QFile::copy(QStringLiteral(VELTRIN_TEST_DATA "/contacts/v30-photo.vcf"),
                         contacts + QStringLiteral("/Good.vcf"));
             sparse(QStringLiteral("Contacts/Huge.vcf"), "BEGIN:VCARD\r\n");
             QList<ContactReadIssue> issues;
             QString error;
             const auto store = ContactStore::readFolder(contacts, &issues, &error);
             EXPECT_TRUE(store);
             EXPECT_EQ(store ? store->people().size() : 0, 1);
             EXPECT_EQ(issues.size(), 1);
             return issues.value(0).description();
         },
         "Huge.vcf: The file \u201cHuge.vcf\u201d is 200 GB, more than Veltrin reads as a "
         "contacts file (500 MB)."},
        {"a store, refused as it is",
         [&] {
             const QString store = sparse("data");
             Error error;
             SqlStore sql;
             EXPECT_EQ(sql.open(store, {{QStringLiteral("CREATE TABLE t (x)")}}, &error),
                       SqlStore::OpenStatus::Failed);
             EXPECT_EQ(QFileInfo(store).size(), kHuge);
             return error.description;
         },
         QStringLiteral("The store %1 cannot be opened: The file \u201cdata\u201d is 200 GB, more "
                        "than Veltrin reads as a store (50 GB).")
             .arg(path("data"))},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.reader);
        EXPECT_EQ(each.read(), each.error);
    }
}

// A card with a 60 MB photo is some 80 MB of text: it reads, photo and all.
TEST_F(OutsideFileTest, AVCardWithA60MBPhotoStillReads)
{
    const QString contacts = path("Contacts");
    ASSERT_TRUE(QDir().mkpath(contacts));
    QByteArray photo(60'000'000, '\0');
    const QByteArray png = [] {
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pixel.save(&buffer, "PNG");
        return bytes;
    }();
    photo.replace(0, png.size(), png);
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:big\r\nN:Photo;Big;;;\r\nFN:Big Photo\r\n"
                      "PHOTO;ENCODING=b;TYPE=PNG:"
                      + photo.toBase64() + "\r\nEND:VCARD\r\n";
    written(QStringLiteral("Contacts/Big.vcf"), card);
    card.clear();
    QList<ContactReadIssue> issues;
    QString error;
    const auto store = ContactStore::readFolder(contacts, &issues, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_TRUE(issues.isEmpty()) << issues.value(0).description().toStdString();
    ASSERT_EQ(store->people().size(), 1);
    EXPECT_EQ(store->people().first()->imageData().size(), photo.size());
}

} // namespace outside_file_test
