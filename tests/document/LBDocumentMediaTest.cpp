// Picture files of the document: downsampling to the display resolution, the faces'
// background pictures, and bringing every picture to a new image quality.

#include "DocumentTestSupport.h"

#include "MessageLog.h"
#include "SmallDisk.h"
#include "WaitFor.h"
#include "platform/drawing/Image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

namespace {

// Builds a solid-colour picture of the given pixel size that says it is at dpi; the colour lets
// the tests read a pixel back and see that a copy kept the content.
QImage filled(int width, int height, int dpi = 72)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    // QImage stores resolution per metre, so 72 dpi becomes 72 / 0.0254 ≈ 2834.6, rounded to 2835
    // dots per metre.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

} // namespace

TEST_F(DocumentTest, PicturesFinerThanTheDisplayResolutionAreDownsampled)
{
    // 3000 x 2000 pixels declared at 72 dpi; the declared dpi does not enter the sums below, only
    // pixels per drawn point do.
    const platform::ImagePtr photo = platform::Image::fromBitmap(filled(3000, 2000));
    // 720 dpi at 300 x 200 points: a copy at 150 dpi, read back from a working TIFF file.
    const platform::ImagePtr smaller = document->downsampleImage(photo, QSizeF(300, 200));
    ASSERT_NE(smaller, photo);
    // 3000 pixels over 300 points is 3000 / 300 × 72 = 720 dpi; at 150 dpi the copy is 300 × 150 /
    // 72 = 625 wide and 200 × 150 / 72 ≈ 416.7, so 417, high.
    EXPECT_EQ(smaller->pixelsWide(), 625);
    EXPECT_EQ(smaller->pixelsHigh(), 417);
    // The copy keeps the bytes it was read from, and those start with one of the two TIFF
    // byte-order marks.
    EXPECT_TRUE(smaller->dataRetained());
    EXPECT_TRUE(smaller->data().startsWith("II*") || smaller->data().startsWith("MM"));
    // A pixel well inside the smaller copy still has the source colour.
    EXPECT_EQ(smaller->bitmapImageRep().pixel(300, 200), QColor(200, 120, 40).rgb());

    // Every case here must come back as the very same ImagePtr, compared by pointer, meaning no
    // copy was made.
    struct Case
    {
        const char* what;
        platform::ImagePtr image;
        QSizeF drawingSize;
        bool fullResolution;
    };
    // Has a size but no bitmap behind it, so there are no pixels to reduce.
    const platform::ImagePtr vector = platform::Image::withSize(QSizeF(50, 50));
    for (const Case& c : {
             // 1000 pixels over 450 points is 1000 / 450 × 72 = 160 dpi, only 1.07 times 150, and
             // the test expects that near-miss to be left alone.
             Case{"160 dpi (ratio 1.07)", platform::Image::fromBitmap(filled(1000, 1000)),
                  QSizeF(450, 450), false},
             Case{"full resolution", photo, QSizeF(300, 200), true},
             Case{"no bitmap", vector, QSizeF(5, 5), false},
             Case{"no drawing size", photo, QSizeF(0, 200), false},
         }) {
        // The full-resolution switch is process-wide, so it is set for each case and cleared after
        // the loop to keep it from leaking into later tests.
        LBProcessState::setUseFullResolutionImages(c.fullResolution);
        EXPECT_EQ(document->downsampleImage(c.image, c.drawingSize), c.image) << c.what;
    }
    LBProcessState::setUseFullResolutionImages(false);
}

TEST_F(DocumentTest, BackgroundPicturesCoverThePageAtNoLessThanPrintQuality)
{
    QTemporaryDir folder;
    const QString png = folder.filePath("texture.png");
    const QString jpeg = folder.filePath("texture.jpeg");
    ASSERT_TRUE(filled(2000, 2000).save(png));
    ASSERT_TRUE(filled(2000, 2000).save(jpeg, "JPEG"));
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();

    // At print quality 300 a 2000-pixel square covering a Letter page (792 points high,
    // 181 dpi) is kept as it is.
    NotificationCounter redraws(LBRedrawGraphicViews, document.get());
    NotificationCounter layers(LBUpdateLayersView, nullptr);
    // Page 0 gets the PNG at the default print quality of 300; 2000 pixels over 792 points is
    // about 181.8 dpi, under 300, so nothing is resampled.
    step([&] { document->setBackgroundImagePath(png, true, 0); });
    EXPECT_EQ(document->backgroundImagePath(0), png);
    ASSERT_NE(document->backgroundImage(0), nullptr);
    EXPECT_EQ(document->backgroundImage(0)->pixelsWide(), 2000);
    // One change to a background posts exactly one redraw and one layers-view update.
    EXPECT_EQ(redraws.count, 1);
    EXPECT_EQ(layers.count, 1);

    // At 100 it is drawn at 100 dpi: 792 x 100 / 72 = 1100 pixels, in a working file of
    // the source's kind; the display resolution is put back.
    defaults.setInteger(100, "Print Quality");
    // 72 differs from the print quality of 100, so the check below shows loading a background
    // leaves the display resolution as it found it.
    LBProcessState::setImageDisplayResolution(72);
    for (const QString& source : {png, jpeg}) {
        step([&] { document->setBackgroundImagePath(source, true, 1); });
        const QString path = document->backgroundImagePath(1);
        EXPECT_NE(path, source);
        EXPECT_TRUE(document->temporaryFileIsInUse(path));
        // A JPEG source saved as .jpeg still gets a working file ending in jpg.
        EXPECT_EQ(QFileInfo(path).suffix(), source == png ? "png" : "jpg");
        ASSERT_NE(document->backgroundImage(1), nullptr);
        EXPECT_EQ(document->backgroundImage(1)->pixelsWide(), 1100);
        EXPECT_EQ(LBProcessState::imageDisplayResolution(), 72);
    }
    // Removing the key lets print quality fall back to its default for the rest of the run.
    defaults.removeObjectForKey("Print Quality");

    // Without updating the picture only the path changes.
    const platform::ImagePtr shown = document->backgroundImage(0);
    step([&] { document->setBackgroundImagePath(jpeg, false, 0); });
    EXPECT_EQ(document->backgroundImagePath(0), jpeg);
    EXPECT_EQ(document->backgroundImage(0), shown);

    // Undo restores the PNG path; clearing it with an empty string drops the picture too, and
    // undoing that brings both back.
    undo();
    EXPECT_EQ(document->backgroundImagePath(0), png);
    step([&] { document->setBackgroundImagePath(QString(), true, 0); });
    EXPECT_TRUE(document->backgroundImagePath(0).isNull());
    EXPECT_EQ(document->backgroundImage(0), nullptr);
    undo();
    EXPECT_EQ(document->backgroundImagePath(0), png);
    EXPECT_NE(document->backgroundImage(0), nullptr);
}

TEST_F(DocumentTest, MissingOrUnreadableBackgroundsKeepTheirPathAndSayWhy)
{
    QTemporaryDir folder;
    const QString garbage = folder.filePath("broken.png");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    struct Case
    {
        const char* what;
        QString path;
    };
    // Each case must keep the given path, show nothing, and log a message naming the file.
    for (const Case& c : {Case{"missing in an untitled document", "/nowhere/photo.png"},
                          Case{"not a picture", garbage},
                          Case{"a Photoshop file that does not read", folder.filePath("a.psd")}}) {
        // The Photoshop case gets a file starting with the format's 8BPS signature followed by
        // bytes that cannot be decoded.
        if (c.path.endsWith(".psd")) {
            QFile psd(c.path);
            ASSERT_TRUE(psd.open(QIODevice::WriteOnly));
            psd.write("8BPS garbage");
        }
        // A log per case, so its last message belongs to this call.
        MessageLog log;
        document->setBackgroundImagePath(c.path, true, 0);
        EXPECT_EQ(document->backgroundImagePath(0), c.path) << c.what;
        EXPECT_EQ(document->backgroundImage(0), nullptr) << c.what;
        ASSERT_FALSE(log.messages.isEmpty()) << c.what;
        EXPECT_TRUE(log.messages.last().contains(QFileInfo(c.path).fileName())) << c.what;
    }

    // A file that moved is looked for in the saved package.
    const QString package = folder.filePath("Card.quarnlb");
    ASSERT_TRUE(QDir().mkpath(package));
    // The document's package holds a member of that name, which is what lets the lookup below
    // succeed.
    ASSERT_TRUE(filled(20, 20).save(package + "/12345.png"));
    document->setFileName(package);
    document->setBackgroundImagePath("/old/place/12345.png", true, 1);
    // Only the last path component is kept; the folder becomes the package the document is saved
    // as.
    EXPECT_EQ(document->backgroundImagePath(1), package + "/12345.png");
    EXPECT_NE(document->backgroundImage(1), nullptr);
}

TEST_F(DocumentTest, PostScriptAndPhotoshopBackgroundsAreKeptAsPdfAndPng)
{
    QTemporaryDir folder;
    // Writes bytes into the temporary folder and returns the full path for use as a source.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // A 100 x 50 point EPS filled blue, small enough to convert quickly.
    const QString eps = write("logo.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n"
                                          "0 0 1 setrgbcolor 0 0 100 50 rectfill\nshowpage\n");
    // A 2 x 1 RGB picture: red, then blue; raw planes.
    const QByteArray psdBytes = QByteArray::fromHex("3842505300010000000000000003"
                                                    "00000001000000020008000300000000"
                                                    "00000000"
                                                    "00000000"
                                                    "0000"
                                                    "ff00"
                                                    "0000"
                                                    "00ff");
    // Written with an upper-case suffix, which is still treated as Photoshop and converted to PNG.
    const QString psd = write("photo.PSD", psdBytes);

    struct Case
    {
        QString source;
        QString suffix;
        QByteArray magic;
    };
    for (const Case& c : {Case{eps, "pdf", "%PDF-"}, Case{psd, "png", "\x89PNG"}}) {
        document->setBackgroundImagePath(c.source, true, 0);
        // (The EPS once converted, without the document waiting for it.)
        ASSERT_TRUE(waitFor([&] { return document->backgroundImage(0) != nullptr; }));
        const QString path = document->backgroundImagePath(0);
        EXPECT_EQ(QFileInfo(path).suffix(), c.suffix) << c.source.toStdString();
        EXPECT_TRUE(document->temporaryFileIsInUse(path));
        QFile converted(path);
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
        const QByteArray bytes = converted.readAll();
        EXPECT_TRUE(bytes.startsWith(c.magic)) << path.toStdString();
        ASSERT_NE(document->backgroundImage(0), nullptr);
        EXPECT_EQ(document->backgroundImage(0)->data(),
                  bytes); // the picture keeps its file's bytes
    }
    // After the loop page 0 holds the Photoshop conversion; its second pixel, at x = 1, is the
    // blue one.
    EXPECT_EQ(document->backgroundImage(0)->bitmapImageRep().pixel(1, 0), QColor(Qt::blue).rgb());

    // PostScript that gs rejects: the path stays, nothing is shown, the log says why.
    const QString broken = write("broken.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 "
                                               "40 30\nthis is no postscript\n");
    MessageLog log;
    document->setBackgroundImagePath(broken, true, 1);
    // The EPS conversion runs without the document waiting, so the failure is only seen once a log
    // message names the file.
    ASSERT_TRUE(waitFor(
        [&] { return !log.messages.isEmpty() && log.messages.last().contains("broken.eps"); }));
    EXPECT_EQ(document->backgroundImagePath(1), broken);
    EXPECT_EQ(document->backgroundImage(1), nullptr);
}

TEST_F(DocumentTest, ImageQualityChangesBringEveryPictureToTheNewResolution)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath("photo.png");
    ASSERT_TRUE(filled(1000, 1000).save(photo));
    // Counts refreshes, which the document asks of each window controller after an image-quality
    // change.
    auto* controller = new FakeWindowController;
    document->addWindowController(controller);
    const LBGraphicPtr g = graphic("photo");
    g->setBoundsNoOtherChanges(QRectF(0, 0, 100, 100));
    // A photo shown through the graphic's outline, drawn at its crop size.
    g->setCropImageBounds(QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
    // The insert and the picture are set with undo registration off, and the change count is reset
    // afterwards, so any edit seen below comes from the quality change alone.
    document->undoManager()->disableUndoRegistration();
    document->insertGraphic(g, 0, 1);
    g->setImageFilePath(photo, true, false, LBGraphic::FillImageType);
    document->undoManager()->enableUndoRegistration();
    ASSERT_NE(g->imageOfType(LBGraphic::FillImageType), nullptr);
    // 1000 pixels over the 100-point crop is 720 dpi; at 150 dpi that is 100 × 150 / 72 ≈ 208.3,
    // so 208 pixels.
    EXPECT_EQ(g->imageOfType(LBGraphic::FillImageType)->pixelsWide(), 208); // 150 dpi
    document->resetChangeCount();

    LBProcessState::setImageDisplayResolution(300);
    document->imageQualityChanged(nullptr);
    // At 300 dpi: 100 × 300 / 72 ≈ 416.7, so 417; called directly it refreshes once and leaves the
    // document unedited.
    EXPECT_EQ(g->imageOfType(LBGraphic::FillImageType)->pixelsWide(), 417);
    EXPECT_EQ(controller->refreshes, 1);
    EXPECT_FALSE(document->isDocumentEdited());

    LBProcessState::setImageDisplayResolution(72);
    // Reached through the posted notification this time; at 72 dpi one pixel per point gives 100,
    // and now the document counts as edited.
    platform::NotificationCenter::defaultCenter().post(LBImageQualityChanged);
    EXPECT_EQ(g->imageOfType(LBGraphic::FillImageType)->pixelsWide(), 100);
    EXPECT_EQ(controller->refreshes, 2);
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(DocumentTest, WorkingFilesGetNamesOfTheirOwn)
{
    QStringList paths;
    // Twenty names made back to back must all differ, even though each is a time in seconds with
    // six decimals.
    for (int i = 0; i < 20; ++i)
        paths.append(LBDocument::newTemporaryFilePath("png"));
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 20);
    for (const QString& path : paths) {
        EXPECT_TRUE(path.startsWith(LBProcessState::temporaryFolderPath()));
        // Each name is numbers with six decimals and the asked-for extension, inside the process's
        // temporary folder.
        EXPECT_TRUE(QRegularExpression("/[0-9]+\\.[0-9]{6}\\.png$").match(path).hasMatch())
            << path.toStdString();
    }
}

// A working picture is written whole or not at all: on a full disk the writer says why and
// leaves nothing, whether the bytes go out at once or sit in the file's buffer first.
TEST_F(DocumentTest, AWorkingFileIsWrittenWholeOrNotAtAll)
{
    SmallDisk disk(256);
    // Skips rather than fails where a small disk cannot be mounted.
    if (!disk.isMounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QByteArray fits(1000, 'a');
    const QString written = disk.path("fits.png");
    QString error;
    // A write that fits must succeed and read back byte for byte.
    ASSERT_TRUE(LBDocument::writeWorkingFile(written, fits, &error)) << error.toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fits);

    // No free space left, so every later write must fail.
    ASSERT_TRUE(disk.fillLeaving(0));
    // A small write that can stay in the file's buffer until close and a 300 KiB one, so both ways
    // the disk can fill are tried.
    for (const qsizetype size : {qsizetype(1000), qsizetype(300 * 1024)}) {
        const QString path = disk.path("full.png");
        error.clear();
        EXPECT_FALSE(LBDocument::writeWorkingFile(path, QByteArray(size, 'b'), &error)) << size;
        // The error carries the system's own out-of-space text.
        EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
        // A failed write leaves no partial file behind.
        EXPECT_FALSE(QFileInfo::exists(path)) << size;
    }
}
