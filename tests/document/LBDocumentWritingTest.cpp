// Writing a large document's contents aside before its save: the file written is the text
// the whole writer gives, the save takes it only while the document is still what was
// written, and a cancelled writing leaves nothing behind.

#include "PackageTestSupport.h"

#include "document/LBDocumentWriting.h"
#include "platform/core/WorkProgress.h"

#include "LargeMergeDocument.h"

#include <sys/stat.h>

namespace {

class LBDocumentWritingTest : public PackageTest
{
protected:
    static QByteArray bytesOf(const QString& file)
    {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(LBDocumentWritingTest, SmallContentsAreWrittenWithTheSaveAndLargeOnesAside)
{
    document->setImportTextArray(largeMergeRecords(10), 3);
    EXPECT_EQ(
        document->beginWriting(LBDocument::LabelDocumentType, platform::Document::SaveOperation),
        nullptr);
    // Records of every kind of text, many enough to be written aside.
    QStringList records = largeMergeRecords(8000);
    records[4] = QStringLiteral("Caf\u00e9 & <Bar> \u2014 \"quoted\"\r\nline");
    records[7] = QString();
    document->setImportTextArray(records, 3);
    std::unique_ptr<platform::DocumentWriting> writing =
        document->beginWriting(LBDocument::LabelDocumentType, platform::Document::SaveOperation);
    ASSERT_NE(writing, nullptr);
    platform::WorkProgress progress;
    platform::Error error;
    ASSERT_TRUE(writing->write(progress, &error)) << error.description.toStdString();
    EXPECT_EQ(progress.fraction(), 1.0);
    auto* aside = static_cast<LBDocumentWriting*>(writing.get());
    const QString file = aside->contentsFileFor(*document);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(bytesOf(file) == document->documentData());

    // Saved meanwhile, the package holds those bytes, and reads back the same records.
    const QByteArray asideBytes = bytesOf(file);
    struct stat written = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &written), 0);
    const QString package = path(QStringLiteral("Large.quarnlb"));
    ASSERT_TRUE(saveAs(package));
    const QString contents = package + QStringLiteral("/Contents.quarnd");
    EXPECT_TRUE(bytesOf(contents) == asideBytes);
    // Where the file system links, the package's contents are the very file written aside,
    // the package's alone from then on (so that it takes what the member it replaces had).
    struct stat saved = {};
    ASSERT_EQ(::stat(QFile::encodeName(contents).constData(), &saved), 0);
    if (written.st_dev == saved.st_dev) {
        EXPECT_EQ(written.st_ino, saved.st_ino);
    }
    EXPECT_EQ(saved.st_nlink, 1u);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(aside->contentsFileFor(*document).isEmpty());
    std::unique_ptr<LBDocument> opened = open(package, &error);
    ASSERT_NE(opened, nullptr) << error.description.toStdString();
    qint64 columns = 0;
    EXPECT_TRUE(opened->importTextArrayAndColumnCount(&columns) == records);

    // Changed since a writing, the document is written by the save itself.
    writing =
        document->beginWriting(LBDocument::LabelDocumentType, platform::Document::SaveOperation);
    ASSERT_NE(writing, nullptr);
    ASSERT_TRUE(writing->write(progress, &error)) << error.description.toStdString();
    aside = static_cast<LBDocumentWriting*>(writing.get());
    const QString again = aside->contentsFileFor(*document);
    ASSERT_FALSE(again.isEmpty());
    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const QList<Case> changes = {
        {"a setting",
         [this] { document->setDrawBackgroundColor(!document->drawBackgroundColor(0), 0); }},
        {"the records", [this, records] { document->setImportTextArray(records.mid(3), 3); }},
    };
    for (const Case& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(aside->contentsFileFor(*document).isEmpty());
    }
    // The file goes with the writing.
    writing.reset();
    EXPECT_FALSE(QFileInfo::exists(again));
}

TEST_F(LBDocumentWritingTest, ACancelledWritingLeavesNoFile)
{
    document->setImportTextArray(largeMergeRecords(8000), 3);
    std::unique_ptr<platform::DocumentWriting> writing =
        document->beginWriting(LBDocument::LabelDocumentType, platform::Document::SaveOperation);
    ASSERT_NE(writing, nullptr);
    const QStringList before = QDir(LBProcessState::temporaryFolderPath()).entryList(QDir::Files);
    platform::WorkProgress progress;
    progress.cancel();
    platform::Error error;
    EXPECT_FALSE(writing->write(progress, &error));
    EXPECT_EQ(error.domain, platform::CancelledErrorDomain);
    EXPECT_TRUE(
        static_cast<LBDocumentWriting*>(writing.get())->contentsFileFor(*document).isEmpty());
    EXPECT_EQ(QDir(LBProcessState::temporaryFolderPath()).entryList(QDir::Files), before);
}
