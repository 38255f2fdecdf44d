/*
 * Checks that HUDMasksLibrary reads a masks file. Tests write fixture masks into a temporary
 * folder, read them back with readMasks, then compare names, order, pictures and the log. Failures
 * are driven two ways: through readMasks with an error out-parameter, and through setPath followed
 * by masks(), which reports to the recorded alerts. The library path is shared, static state. The
 * fixture therefore resets it to empty on teardown, and an empty path makes masks() read the
 * program's own library.
 */
#include "LargePictures.h"
#include "MaskFixtures.h"
#include "MessageLog.h"
#include "RecordedAlerts.h"

#include "inspector/HUDMasksLibrary.h"
#include "platform/core/Error.h"
#include "platform/ui/Alert.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Collects names in list order, so one QStringList comparison checks both membership and order.
QStringList namesOf(const QList<HUDMaskRecord>& masks)
{
    QStringList names;
    for (const HUDMaskRecord& mask : masks)
        names.append(mask.name);
    return names;
}

class MasksLibraryTest : public ::testing::Test
{
protected:
    // An empty path selects the program's own library (see TheProgramsLibraryHasItsMasks).
    // Resetting it keeps later tests from pointing at a file in a temporary folder that is about
    // to be removed.
    ~MasksLibraryTest() override { HUDMasksLibrary::setPath(QString()); }

    // Holds the fixture files. It is destroyed after the destructor body has already cleared the
    // library path.
    QTemporaryDir folder;
    // Records alerts instead of showing them, so a test can count them and read their text.
    RecordedAlerts alerts;
};

} // namespace

TEST_F(MasksLibraryTest, MasksComeSortedByIndexKeepingTheFileOrderOfEqualIndexes)
{
    QList<MaskSource> masks;
    // Indexes 1 and 2 each appear several times, out of order. The expected result a1, a2, a3, b1,
    // b2, c shows a stable sort: masks with equal indexes keep the order in which they were
    // written.
    for (const auto& [name, index] : QList<QPair<QString, int>>{{QStringLiteral("c"), 3},
                                                                {QStringLiteral("a1"), 1},
                                                                {QStringLiteral("b1"), 2},
                                                                {QStringLiteral("a2"), 1},
                                                                {QStringLiteral("b2"), 2},
                                                                {QStringLiteral("a3"), 1}})
        masks.append(maskSourceFromArt(name, index, 7, discArt()));
    const QString path = writeMasksFixture(folder, masks);
    const auto read = HUDMasksLibrary::readMasks(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(namesOf(*read), QStringList({"a1", "a2", "a3", "b1", "b2", "c"}));
    // After sorting, the first mask is a1, the first mask written with index 1.
    const HUDMaskRecord& first = read->first();
    EXPECT_EQ(first.defaultSoftness, 7);
    EXPECT_FALSE(first.thumbnail.isNull());
    ASSERT_FALSE(first.picture.isNull());
    // White inside the shape, black outside.
    EXPECT_EQ(qGray(first.picture.pixel(first.picture.width() / 2, first.picture.height() / 2)),
              255);
    EXPECT_EQ(qGray(first.picture.pixel(0, 0)), 0);
}

TEST_F(MasksLibraryTest, AMaskWhosePictureCannotBeReadIsLeftOut)
{
    // Pictures stating more pixels than the program reads are not decoded (a few bytes may
    // state gigabytes), and the log says how large they are.
    const QByteArray huge = pngStating(QSize(16000, 16000), 8);
    // Five masks named "Mask 1" to "Mask 5", so list position 1 is "Mask 2".
    QList<MaskSource> masks = numberedMasks(5);
    // A bad full picture drops the mask ("Mask 2", "Mask 4"). A bad or oversized thumbnail only
    // drops the thumbnail ("Mask 3", "Mask 5").
    masks[1].pictureData = QByteArrayLiteral("not a picture");
    masks[2].thumbnailData = QByteArrayLiteral("nor this");
    masks[3].pictureData = huge;
    masks[4].thumbnailData = huge;
    // Created before the read so it captures whatever readMasks logs.
    MessageLog log;
    const QString path = writeMasksFixture(folder, masks);
    const auto read = HUDMasksLibrary::readMasks(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(namesOf(*read), QStringList({"Mask 1", "Mask 3", "Mask 5"}));
    // Kept, without their menu pictures.
    EXPECT_TRUE(read->value(1).thumbnail.isNull());
    EXPECT_TRUE(read->value(2).thumbnail.isNull());
    // The message names the mask, its stated size and the library path filled in by arg.
    EXPECT_TRUE(log.contains(QStringLiteral("The mask \"Mask 4\" of %1 is a picture of 16000 "
                                            "\u00d7 16000 pixels, too large to read; it is left "
                                            "out.")
                                 .arg(path)))
        << log.messages.join(u'\n').toStdString();
}

TEST_F(MasksLibraryTest, TheFileIsOnlyRead)
{
    const QString path = writeMasksFixture(folder, numberedMasks(2));
    // Compares the file's bytes and modification time before and after reading.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QDateTime modified = QFileInfo(path).lastModified();
    ASSERT_TRUE(HUDMasksLibrary::readMasks(path).has_value());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);

    // A missing library is not made.
    platform::Error error;
    const QString missing = folder.filePath(QStringLiteral("missing"));
    // A missing path gives no value. The optional error is filled in and its description names the
    // path.
    EXPECT_FALSE(HUDMasksLibrary::readMasks(missing, &error).has_value());
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(error.description.contains(missing));
}

TEST_F(MasksLibraryTest, ALibraryThatCannotBeReadIsReportedOncePerRunAndGivesNoMasks)
{
    // A file of 4096 'x' bytes: it exists but is not a masks library.
    const QString damaged = folder.filePath(QStringLiteral("damaged"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // The damaged file and a path that does not exist must behave the same way.
    for (const QString& path : {damaged, folder.filePath(QStringLiteral("missing"))}) {
        // Cleared on each pass, so the alert count belongs to one path only.
        alerts.clear();
        HUDMasksLibrary::setPath(path);
        EXPECT_TRUE(HUDMasksLibrary::masks().isEmpty());
        // The second call must raise no second alert: the failure is reported once and afterwards
        // yields an empty list.
        EXPECT_TRUE(HUDMasksLibrary::masks().isEmpty());
        // The path is printed when this fails, to tell which of the two cases broke.
        ASSERT_EQ(alerts.size(), 1) << path.toStdString();
        EXPECT_TRUE(alerts.first().informativeText.contains(path));
    }
}

TEST_F(MasksLibraryTest, TheProgramsLibraryHasItsMasks)
{
    // An empty path selects the program's own library, which must load without any alert.
    HUDMasksLibrary::setPath(QString());
    const QList<HUDMaskRecord>& masks = HUDMasksLibrary::masks();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.informativeTexts().join(QLatin1Char(' ')).toStdString();
    // Ten masks, "Star" first, each with a thumbnail and a 512 × 512 picture.
    ASSERT_EQ(masks.size(), 10);
    EXPECT_EQ(masks.first().name, QStringLiteral("Star"));
    for (const HUDMaskRecord& mask : masks) {
        EXPECT_FALSE(mask.thumbnail.isNull()) << mask.name.toStdString();
        EXPECT_EQ(mask.picture.size(), QSize(512, 512)) << mask.name.toStdString();
    }
}
