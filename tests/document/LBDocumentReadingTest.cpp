// Reading a package in the two steps of an open: what was opened is what is read, a large
// merge's records are read in pieces beyond the bound of a whole read (lowered here), the
// rest of the text stays within it, and a cancelled reading loads nothing.

#include "PackageTestSupport.h"

#include "document/LBDocumentReading.h"
#include "platform/core/WorkProgress.h"

#include "LargeMergeDocument.h"
#include "WaitFor.h"

#include <QThread>

#include <atomic>

#include <sys/stat.h>

namespace {

class LBDocumentReadingTest : public PackageTest
{
protected:
    // A package whose contents are the text, with nothing else.
    QString packageOf(const QString& name, const QByteArray& contents) const
    {
        EXPECT_TRUE(QDir().mkpath(path(name)));
        writeFile(name + QStringLiteral("/Contents.quarnd"), contents);
        return path(name);
    }

    // A document dictionary whose project description holds `size` bytes of text.
    static QByteArray contentsWithText(qint64 size)
    {
        return "{ GraphicsList = ((()));\n ProjectDescription = { Notes = \""
               + QByteArray(size, 'x') + "\"; };\n}\n";
    }

    static std::unique_ptr<LBDocument> documentOf(LBDocumentReading& reading,
                                                  platform::Error* error)
    {
        std::unique_ptr<platform::Document> made = reading.makeDocument(error);
        QCoreApplication::processEvents();
        return std::unique_ptr<LBDocument>(static_cast<LBDocument*>(made.release()));
    }

    static QStringList recordsOf(const LBDocument& document)
    {
        qint64 columns = 0;
        return document.importTextArrayAndColumnCount(&columns);
    }
};

constexpr qint64 lowered = 1'000'000;
const platform::FileBound loweredBound{lowered, "a document's contents"};

} // namespace

TEST_F(LBDocumentReadingTest, TheRecordsAreReadInPiecesBeyondTheWholeReadBoundAndTheRestWithinIt)
{
    // Records enough for contents well past the lowered bound and read in pieces.
    const qint64 records = 4000;
    const QString merge = path(QStringLiteral("Merge.quarnlb"));
    QString written;
    ASSERT_TRUE(writeLargeMergeDocument(merge, records, &written)) << written.toStdString();
    const qint64 size = QFileInfo(merge + QStringLiteral("/Contents.quarnd")).size();
    ASSERT_GE(size, LBDocumentReading::ReadInPiecesBytes);
    ASSERT_GT(size, lowered);

    struct Case
    {
        const char* name;
        QString package;
        bool opens;
        QString reason;
    };
    const QString tooMuch =
        QStringLiteral("The file \u201cContents.quarnd\u201d is more than Veltrin "
                       "reads as a document's contents (1 MB).");
    const QList<Case> cases = {
        {"records past the bound", merge, true, {}},
        {"small contents past the bound, read whole",
         packageOf(QStringLiteral("Long.quarnlb"), contentsWithText(lowered + 1000)), false,
         QStringLiteral("The file \u201cContents.quarnd\u201d is 1 MB, more than Veltrin reads as "
                        "a document's contents (1 MB).")},
        {"large contents whose text without records is past the bound",
         packageOf(QStringLiteral("Longer.quarnlb"),
                   contentsWithText(LBDocumentReading::ReadInPiecesBytes)),
         false, tooMuch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LBDocumentReading reading(c.package, LBDocument::LabelDocumentType, loweredBound);
        platform::WorkProgress progress;
        platform::Error error;
        const bool read = reading.read(progress, &error);
        EXPECT_EQ(read, c.opens) << error.description.toStdString();
        if (!c.opens) {
            EXPECT_EQ(error.description, c.reason);
            continue;
        }
        EXPECT_TRUE(reading.isLong());
        EXPECT_EQ(progress.fraction(), 1.0);
        std::unique_ptr<LBDocument> opened = documentOf(reading, &error);
        ASSERT_NE(opened, nullptr) << error.description.toStdString();
        EXPECT_TRUE(recordsOf(*opened) == largeMergeRecords(records));
    }
}

TEST_F(LBDocumentReadingTest, WhatWasOpenedIsReadThoughAFifoTakesItsPlaceMeanwhile)
{
    struct Case
    {
        const char* name;
        qint64 records;
    };
    for (const Case& c : {Case{"read whole", 2}, Case{"read in pieces", 4000}}) {
        SCOPED_TRACE(c.name);
        const QString package = path(QString::fromLatin1(c.name) + QStringLiteral(".quarnlb"));
        ASSERT_TRUE(writeLargeMergeDocument(package, c.records));
        LBDocumentReading reading(package, LBDocument::LabelDocumentType);
        // Another program puts a FIFO where the contents were.
        const QString contents = package + QStringLiteral("/Contents.quarnd");
        const QString fifo = package + QStringLiteral("/fifo");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_EQ(
            ::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(contents).constData()),
            0);

        platform::WorkProgress progress;
        platform::Error error;
        std::atomic<bool> read = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { read = reading.read(progress, &error); }));
        worker->start();
        if (!waitFor([&] { return worker->isFinished(); })) {
            // Blocked on the FIFO: a writer lets it go, and the test fails.
            QFile writer(contents);
            writer.open(QIODevice::WriteOnly);
            writer.close();
            worker->wait();
            FAIL() << "the reading waited on the FIFO";
        }
        ASSERT_TRUE(read) << error.description.toStdString();
        std::unique_ptr<LBDocument> opened = documentOf(reading, &error);
        ASSERT_NE(opened, nullptr) << error.description.toStdString();
        EXPECT_TRUE(recordsOf(*opened) == largeMergeRecords(c.records));
    }
}

TEST_F(LBDocumentReadingTest, ACancelledReadingStopsAndLoadsNothing)
{
    const QString merge = path(QStringLiteral("Merge.quarnlb"));
    ASSERT_TRUE(writeLargeMergeDocument(merge, 4000));
    LBDocumentReading reading(merge, LBDocument::LabelDocumentType);
    ASSERT_TRUE(reading.isLong());
    platform::WorkProgress progress;
    progress.cancel();
    platform::Error error;
    EXPECT_FALSE(reading.read(progress, &error));
    EXPECT_EQ(error.domain, platform::CancelledErrorDomain);
    EXPECT_EQ(documentOf(reading, &error), nullptr);
}

// The package is stamped where it is read (on the open's worker), not when the document is
// made on the window's thread: what another program writes into it in between is what the
// document has not read, and a save does not write over it.
TEST_F(LBDocumentReadingTest, ThePackageIsStampedAsItWasRead)
{
    const QString package = path(QStringLiteral("Stamped.quarnlb"));
    ASSERT_TRUE(writeLargeMergeDocument(package, 2));
    LBDocumentReading reading(package, LBDocument::LabelDocumentType);
    platform::WorkProgress progress;
    platform::Error error;
    ASSERT_TRUE(reading.read(progress, &error)) << error.description.toStdString();
    // Another program rewrites the contents meanwhile, at the same size.
    const QString contents = package + QStringLiteral("/Contents.quarnd");
    QFile file(contents);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype notes = bytes.lastIndexOf("2");
    ASSERT_GE(notes, 0);
    bytes[notes] = '3';
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    std::unique_ptr<LBDocument> opened = documentOf(reading, &error);
    ASSERT_NE(opened, nullptr) << error.description.toStdString();
    EXPECT_FALSE(opened->saveToFile(package, LBDocument::LabelDocumentType,
                                    platform::Document::SaveOperation, &error))
        << "wrote over what another program saved";
    EXPECT_TRUE(error.description.contains(QStringLiteral("changed by another application")))
        << error.description.toStdString();
    QFile kept(contents);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
}
