// Ready-made designs of the first version, converted once on a designs tree of their own.

#include "RecordedAlerts.h"
#include "StandardDefaults.h"
#include "app/LBAppController.h"
#include "app/SupportFolders.h"
#include "graphics/LBProcessState.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/ProgressWindow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A one-colour GIF: Qt reads GIF but cannot write it. Each pixel is its own code and the
// code table is reset before it would widen, so no compression is needed.
QByteArray solidGif(int width, int height)
{
    // The GIF header; the writes below follow the GIF layout in order: logical screen, global
    // colour table, image descriptor, LZW data in sub-blocks, trailer.
    QByteArray data("GIF89a");
    const auto le16 = [&data](int value) {
        data.append(char(value & 0xff));
        data.append(char((value >> 8) & 0xff));
    };
    // The logical screen size, each side as a little-endian 16-bit value, so only sizes up to
    // 65535 fit.
    le16(width);
    le16(height);
    data.append("\x80\x00\x00", 3);             // a global table of two colours
    data.append("\xC0\x40\x40\xFF\xFF\xFF", 6); // red-brown, white
    // The image descriptor: the image starts at the corner and covers the whole screen.
    data.append(',');
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    // No local colour table and no interlacing, so every pixel takes its colour from the global
    // table.
    data.append(char(0));
    // The LZW minimum code size: with 2, the codes 0 to 3 are colours, and each code written
    // starts at 3 bits wide.
    data.append(char(2)); // codes of 3 bits: clear 4, end 5
    QByteArray bits;
    // Codes are packed least significant bit first; whole bytes leave as soon as 8 bits are
    // pending. For a 2 × 1 image the codes 4, 0, 0, 5 become the bytes 0x04 and 0x0A.
    quint32 pending = 0;
    int pendingBits = 0;
    const auto put = [&](int code) {
        pending |= quint32(code) << pendingBits;
        pendingBits += 3;
        while (pendingBits >= 8) {
            bits.append(char(pending & 0xff));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    // The stream must open with a clear code.
    put(4);
    for (int i = 0; i < width * height; ++i) {
        // A clear after every second pixel keeps the decoder's table at entry 6 or below, short of
        // 8, where it would widen codes to 4 bits.
        if (i % 2 == 0 && i > 0)
            put(4);
        put(0);
    }
    // The end code, then any leftover bits padded to a byte with zeros.
    put(5);
    if (pendingBits > 0)
        bits.append(char(pending & 0xff));
    // The data goes out in sub-blocks of at most 255 bytes, each after its length byte.
    for (qsizetype i = 0; i < bits.size(); i += 255) {
        const qsizetype length = qMin<qsizetype>(255, bits.size() - i);
        data.append(char(length));
        data.append(bits.mid(i, length));
    }
    // A zero-length block ends the image data, and ';' ends the file.
    data.append(char(0));
    data.append(';');
    return data;
}

// A solid-colour JPEG of the exact size, made with Qt's writer. The save result is not checked, so
// the bytes are empty if it fails.
QByteArray jpegOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return data;
}

// What a package's preview turned out to be; a default value means no preview file was found.
struct Preview
{
    // The format name as QImageReader reports it, compared against "jpeg" and "gif" in the tests.
    QString format; // of the file "Preview.jpg" or "Preview.gif"
    QSize size;
    QString name;
};

Preview previewOf(const QString& package)
{
    // The GIF name is looked at first, and only the first file found is read.
    for (const char* name : {"Preview.gif", "Preview.jpg"}) {
        const QString path = QDir(package).filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            continue;
        QImageReader reader(path);
        return {QString::fromLatin1(reader.format()), reader.size(), QLatin1String(name)};
    }
    // Neither file exists: an empty format, an invalid size and an empty name, matching the {}
    // expected for designs that had no preview.
    return {};
}

class Version1Conversion : public ::testing::Test
{
protected:
    // Defaults are registered before the controller is made. The designs folder is pointed at the
    // temporary tree and the version-1 check is turned on, so the conversion has something to
    // find.
    void SetUp() override
    {
        LBAppController::registerDefaults();
        controller = std::make_unique<LBAppController>();
        LBProcessState::setDesignsFolderPath(designs.path() + QLatin1Char('/'));
        defaults().setBool(true, QStringLiteral("Check For Version 1 Files"));
        // Each progress window's start (by its title), its switch to indeterminate and its end are
        // recorded in order, so a test can compare the whole sequence.
        platform::ProgressWindow::setMonitor([this](const platform::ProgressWindow& window,
                                                    platform::ProgressWindow::Change change) {
            if (change == platform::ProgressWindow::Change::Started)
                progress << window.title();
            if (change == platform::ProgressWindow::Change::Indeterminate
                && window.isIndeterminate())
                progress << QStringLiteral("indeterminate");
            if (change == platform::ProgressWindow::Change::Ended)
                progress << QStringLiteral("ended");
        });
    }

    void TearDown() override
    {
        // The controller goes first, then open documents are closed and their deferred deletions
        // run. The monitor is cleared because it captures this fixture.
        controller.reset();
        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::ProgressWindow::setMonitor(nullptr);
        defaults().removeObjectForKey(QStringLiteral("Check For Version 1 Files"));
        // Reinitialises the global paths after SetUp pointed the designs folder at the temporary
        // tree.
        LBAppController::initializeGlobalPaths();
    }

    // A design package at the path under the designs folder, with the preview given.
    QString design(const QString& relative, const QString& previewName = QString(),
                   const QByteArray& preview = QByteArray())
    {
        // EXPECT rather than ASSERT, so a failed write is reported and the path is still returned.
        const QString path = designs.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        QFile document(QDir(path).filePath(QStringLiteral("Document.plist")));
        EXPECT_TRUE(document.open(QIODevice::WriteOnly));
        // A placeholder document, there only to check that it goes along with the package.
        document.write("<plist/>");
        if (!previewName.isEmpty()) {
            QFile file(QDir(path).filePath(previewName));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(preview);
        }
        return path;
    }

    // Swaps the last extension: "Labels/Address Labels/Red.quarnl" with "quarnlb" gives
    // "Labels/Address Labels/Red.quarnlb" under the designs folder.
    QString converted(const QString& relative, const QString& extension) const
    {
        return designs.filePath(relative.section(u'.', 0, -2) + u'.' + extension);
    }

    // Removed with the fixture. The controller, declared after it, is destroyed before it, and
    // TearDown resets it earlier still.
    QTemporaryDir designs;
    RecordedAlerts alerts;
    QStringList progress;
    std::unique_ptr<LBAppController> controller;
};

} // namespace

TEST_F(Version1Conversion, EachDesignTakesTheExtensionOfItsKindAndASmallPreview)
{
    struct Case
    {
        QString design;
        QString extension;
        QString previewName;
        QByteArray preview;
        Preview expected;
    };
    // A preview over 120 pixels on a side is expected as a JPEG that fits 120 × 120 keeping its
    // proportions: 300 × 150 to 120 × 60, 150 × 300 to 60 × 120. A 100 × 80 JPEG and a 40 × 30 GIF
    // keep their size and format.
    const QList<Case> cases = {
        {QStringLiteral("Labels/Address Labels/Red.quarnl"),
         QStringLiteral("quarnlb"),
         QStringLiteral("Preview.jpg"),
         jpegOfSize(100, 80),
         {QStringLiteral("jpeg"), QSize(100, 80), QStringLiteral("Preview.jpg")}},
        {QStringLiteral("Envelopes/Business Envelopes/Blue.quarnl"),
         QStringLiteral("quarnev"),
         QStringLiteral("Preview.gif"),
         solidGif(300, 150),
         {QStringLiteral("jpeg"), QSize(120, 60), QStringLiteral("Preview.jpg")}},
        {QStringLiteral("Stationery/Letterheads/Green.quarnl"),
         QStringLiteral("quarnpg"),
         QStringLiteral("Preview.jpg"),
         jpegOfSize(150, 300),
         {QStringLiteral("jpeg"), QSize(60, 120), QStringLiteral("Preview.jpg")}},
        // A small GIF stays a GIF.
        {QStringLiteral("Stationery/Cards/Small.quarnl"),
         QStringLiteral("quarnpg"),
         QStringLiteral("Preview.gif"),
         solidGif(40, 30),
         {QStringLiteral("gif"), QSize(40, 30), QStringLiteral("Preview.gif")}},
        {QStringLiteral("Matched Sets/Garden/Garden Label.quarnl"),
         QStringLiteral("quarnlb"),
         QString(),
         QByteArray(),
         {}},
        {QStringLiteral("Matched Sets/Garden/Garden Envelope.quarnl"),
         QStringLiteral("quarnev"),
         QString(),
         QByteArray(),
         {}},
        {QStringLiteral("Matched Sets/Garden Card.quarnl"),
         QStringLiteral("quarnpg"),
         QString(),
         QByteArray(),
         {}},
    };
    // Every package is in place before the one conversion run.
    for (const Case& c : cases)
        design(c.design, c.previewName, c.preview);
    // A design whose new name is taken is left as it was, and reported.
    const QString taken = design(QStringLiteral("Stationery/Letterheads/Taken.quarnl"),
                                 QStringLiteral("Preview.jpg"), jpegOfSize(300, 150));
    // A package already holds the name Taken.quarnl would be converted to.
    design(QStringLiteral("Stationery/Letterheads/Taken.quarnpg"));

    // True here, where the conversion goes ahead.
    EXPECT_TRUE(controller->updateVersion1TemplateFiles());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.design.toStdString());
        // The old package must be gone, not copied.
        EXPECT_FALSE(QFileInfo::exists(designs.filePath(c.design)));
        const QString package = converted(c.design, c.extension);
        ASSERT_TRUE(QFileInfo(package).isDir());
        const Preview preview = previewOf(package);
        EXPECT_EQ(preview.name, c.expected.name);
        EXPECT_EQ(preview.format, c.expected.format);
        EXPECT_EQ(preview.size, c.expected.size);
        EXPECT_TRUE(QFileInfo::exists(QDir(package).filePath(QStringLiteral("Document.plist"))));
    }
    // The design that could not be renamed keeps its full-size preview, so it was left untouched.
    EXPECT_TRUE(QFileInfo(taken).isDir());
    EXPECT_EQ(previewOf(taken).size, QSize(300, 150));

    // The question, then one report of what was left.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(
        alerts[0].messageText.startsWith(QStringLiteral("Convert your ready-made designs?")));
    // The second alert's message and informative text together must name the design that was left.
    const QString failed = alerts.messagesAndInformativeTexts()[1];
    EXPECT_TRUE(failed.contains(QStringLiteral("Taken.quarnl"))) << failed.toStdString();
    // Exactly one progress window, indeterminate throughout.
    EXPECT_EQ(progress, QStringList({QStringLiteral("Converting ready-made designs"),
                                     QStringLiteral("indeterminate"), QStringLiteral("ended")}));
    // The check is turned off, so the offer is not made again.
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Check For Version 1 Files")));
    // Exactly one document is open after the run; TearDown closes it.
    EXPECT_EQ(platform::DocumentController::sharedDocumentController().documents().size(), 1);
}

TEST_F(Version1Conversion, ConvertLaterKeepsTheOfferAndUsesTheProgramsDesigns)
{
    const QString red = design(QStringLiteral("Labels/Address Labels/Red.quarnl"),
                               QStringLiteral("Preview.jpg"), jpegOfSize(300, 150));
    // The second button declines for now, as the test's name has it.
    alerts.answerEvery(platform::Alert::SecondButtonReturn);

    // False when declined: only the question was shown, no progress window, and the package and
    // its preview are as they were.
    EXPECT_FALSE(controller->updateVersion1TemplateFiles());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(QFileInfo(red).isDir());
    EXPECT_EQ(previewOf(red).size, QSize(300, 150));
    // The flag stays on, so the offer comes back; the designs folder is switched to the program's
    // own designs.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("Check For Version 1 Files")));
    EXPECT_EQ(LBProcessState::designsFolderPath(),
              SupportFolders::Locations::standard().resourceDesigns + QLatin1Char('/'));
}

// The designs folder itself ends in a design extension and holds a design inside it.
TEST_F(Version1Conversion, ADesignsPathThatIsAPackageIsNotWalked)
{
    const QString package = design(QStringLiteral("Designs.quarnl"));
    design(QStringLiteral("Designs.quarnl/Labels/Address Labels/Red.quarnl"));
    LBProcessState::setDesignsFolderPath(package + QLatin1Char('/'));

    // Nothing is converted and nothing is asked; the nested design stays and the check stays on.
    EXPECT_FALSE(controller->updateVersion1TemplateFiles());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(
        QDir(package).filePath(QStringLiteral("Labels/Address Labels/Red.quarnl"))));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("Check For Version 1 Files")));
}
