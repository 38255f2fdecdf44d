// What a printed sheet adds: the POSTNET barcode and FIM mark, the shift of a delivery
// address, print images per record, per-record barcodes and the printer's offset.

#include "MergeTestSupport.h"

#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "graphics/PrintPictures.h"
#include "merge/LBExportPanel.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/PrintInfo.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBImage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

platform::ImagePtr solidPicture(const QColor& color, const QSize& size = QSize(20, 20))
{
    QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return platform::Image::fromBitmap(bitmap, QSizeF(size));
}

// Drawn among the photos of a sheet: the most photos it found holding more pixels than
// the screen's.
class FinePhotosProbe : public LBRectangle
{
public:
    // Keeps a copy of the caller's list as it stands at construction, so later appends to the
    // caller's list are not seen. The probe inserted after the i-th photo therefore checks photos
    // 0 through i only. `_most` refers to the caller's counter, which must outlive every draw of
    // the probe.
    FinePhotosProbe(const QList<LBGraphicPtr>& photos, int screenPixels, qsizetype& most)
        : _photos(photos), _screenPixels(screenPixels), _most(most)
    {}
    // Counts the photos whose fill image is wider than the screen's pixels at the moment this
    // probe is drawn. Such a photo holds a print-resolution picture at that point in the job.
    void drawInView(CanvasView*, bool) override
    {
        qsizetype fine = 0;
        for (const LBGraphicPtr& photo : _photos)
            if (photo->imageOfType(LBGraphic::FillImageType)->pixelsWide() > _screenPixels)
                ++fine;
        // Keeps the peak over every probe and every draw. The caller resets the counter to 0
        // before each job, so each job's peak is measured on its own.
        _most = std::max(_most, fine);
    }

private:
    QList<LBGraphicPtr> _photos;
    int _screenPixels;
    qsizetype& _most;
};

} // namespace

// One cell of 684 by 297 points, which is 9.5 by 4.125 inches at 72 points an inch. The barcode
// positions below are measured against this cell.
class PrintImagesTest : public SheetTest
{
protected:
    PrintImagesTest()
    {
        layout()[DimensionInfo::numRows] = 1;
        layout()[DimensionInfo::numColumns] = 1;
        layout()[DimensionInfo::labelWidth] = 684;
        layout()[DimensionInfo::labelHeight] = 297;
    }
};

TEST_F(PrintImagesTest, EnvelopePostnetAtTheLowerRightAndTheFIMMark)
{
    auto view = renderer();
    // Location 3 puts the barcode at the lower right. Its x of 414 is 684 − 270, and its bottom
    // sits 10 points above the cell's 297-point bottom edge: y = 297 − height − 10.
    view->setPostnetBarcodeLocation(3);
    ASSERT_TRUE(view->postnetBarcode());
    const QRectF b = view->postnetBarcode()->bounds();
    EXPECT_DOUBLE_EQ(b.x(), 414.0);
    EXPECT_DOUBLE_EQ(b.y(), 297.0 - b.height() - 10.0);
    EXPECT_EQ(view->postnetBarcode()->barcodeType(), LBPOSTNETBarcode);
    EXPECT_EQ(view->postnetBarcode()->barcodeDataSource(), LBBarcodeImage::ContactCodeField);

    // Location 1 anchors the barcode at the cell's origin. Location 0 removes it, so
    // `postnetBarcode()` becomes null.
    view->setPostnetBarcodeLocation(1);
    EXPECT_EQ(view->postnetBarcode()->bounds().topLeft(), QPointF(0, 0));
    view->setPostnetBarcodeLocation(0);
    EXPECT_FALSE(view->postnetBarcode());

    // FIM type 2 gives a 36 × 45 mark at the top, starting at x 504 (684 − 180), with an image to
    // draw. Type 5 leaves no mark.
    view->setFIMType(2);
    ASSERT_TRUE(view->FIMBarcode());
    EXPECT_EQ(view->FIMBarcode()->bounds(), QRectF(504, 0, 36, 45));
    EXPECT_TRUE(view->FIMBarcode()->imageOfType(0));
    view->setFIMType(5);
    EXPECT_FALSE(view->FIMBarcode());
}

TEST_F(PrintImagesTest, DeliveryAddressShiftForItsBarcode)
{
    auto view = renderer();
    LBTextArea box;
    box.setTextBoxType(LBTextArea::DeliveryAddressBox);
    bool withBarcode = true;
    // With no POSTNET barcode set, the shift is 0 and the flag is cleared even though it came in
    // true.
    EXPECT_EQ(view->verticalBarcodeShiftForGraphic(box, &withBarcode), 0.0);
    EXPECT_FALSE(withBarcode);

    // The expected shift is shiftInHeights × the barcode's height + extra. For example, location 1
    // with alignment 0 gives h + 7, alignment 1 gives half that (0.5h + 3.5), and alignment 2
    // gives 0. Location 2 gives 0, −h and −2h for the same alignments.
    struct Case
    {
        qint64 location;
        qint64 alignment;
        double shiftInHeights; // of the barcode
        double extra;
    };
    for (const Case& c : {Case{1, 0, 1.0, 7.0}, Case{1, 1, 0.5, 3.5}, Case{1, 2, 0.0, 0.0},
                          Case{2, 0, 0.0, 0.0}, Case{2, 1, -1.0, 0.0}, Case{2, 2, -2.0, 0.0}}) {
        // The barcode is rebuilt for each case, so its height is read again after each location
        // change.
        view->setPostnetBarcodeLocation(c.location);
        const double h = view->postnetBarcode()->bounds().height();
        box.setTextBlockVerticalAlignment(c.alignment);
        EXPECT_DOUBLE_EQ(view->verticalBarcodeShiftForGraphic(box, &withBarcode),
                         c.shiftInHeights * h + c.extra)
            << "location " << c.location << ", alignment " << c.alignment;
        EXPECT_TRUE(withBarcode);
    }
    // A text area that is not a delivery address box gets no shift, and the flag is cleared.
    LBTextArea ordinary;
    EXPECT_EQ(view->verticalBarcodeShiftForGraphic(ordinary, &withBarcode), 0.0);
    EXPECT_FALSE(withBarcode);
}

TEST_F(PrintImagesTest, AContactPictureWithEffectsGetsAPrintImageForEachRecord)
{
    services->records = 3;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    // Record r gets red, green or blue. The clamp keeps any record outside 0..2 on an end colour,
    // so the array is never read out of range.
    services->picture = [&](const LBGraphic&, qint64 record) {
        return solidPicture(colours[std::clamp<qint64>(record, 0, 2)]);
    };
    auto image = std::make_shared<LBImage>();
    // A grey design-time picture, so seeing red, green or blue in a cell shows that the per-record
    // picture was drawn instead.
    image->setImage(solidPicture(Qt::gray), 0);
    image->setBoundsNoOtherChanges(QRectF(10, 10, 20, 20));
    image->setSpecialImageType(LBImage::ContactPicture);
    // A brightness effect makes the image need a print image of its own, which the assert below
    // confirms.
    image->setBrightness(0.1);
    ASSERT_TRUE(image->shouldCreateHiResImageWhenPrinting());
    // Undo is switched off around the insertion so that setting up the design records nothing.
    document->undoManager()->disableUndoRegistration();
    document->insertGraphic(image, 0, 1);
    document->undoManager()->enableUndoRegistration();
    // Three 100 × 50 cells, so records 0 to 2 share one sheet.
    layout()[DimensionInfo::numColumns] = 3;
    layout()[DimensionInfo::labelWidth] = 100;
    layout()[DimensionInfo::labelHeight] = 50;

    auto view = renderer();
    view->setPrintingDocument(document.get());
    view->preloadHiResImages();
    // The range 0 to 2 is inclusive: three records give three print images.
    view->prepareRecords(0, 2);
    ASSERT_EQ(view->hiResImageArray().size(), 3);
    for (qint64 r = 0; r < 3; ++r) {
        // Each print image remembers the graphic it stands for and its record's index, and is
        // scaled for printing.
        const auto* print = static_cast<const LBImage*>(view->hiResImageArray().at(r).get());
        EXPECT_EQ(print->sourceGraphicForHiResImage(), image);
        EXPECT_EQ(print->contactIndexForHiResImage(), r);
        EXPECT_TRUE(print->scaledForPrinting());
    }
    // Each record's cell draws its own.
    const QImage sheet = draw(*view, false);
    for (qint64 r = 0; r < 3; ++r) {
        // Point (20, 20) in each cell is the centre of the image's 10..30 square.
        const QColor c = sheet.pixelColor((cellOrigin(0, r) + QPointF(20, 20)).toPoint());
        const QColor expected = colours[r];
        // The test compares each channel against 128 rather than exactly, because the brightness
        // effect shifts the exact values.
        EXPECT_EQ(c.red() > 128, expected.red() > 128)
            << "record " << r << ": " << c.name().toStdString();
        EXPECT_EQ(c.green() > 128, expected.green() > 128)
            << "record " << r << ": " << c.name().toStdString();
        EXPECT_EQ(c.blue() > 128, expected.blue() > 128)
            << "record " << r << ": " << c.name().toStdString();
    }
    // Ending the page drops every per-record image.
    view->endPage();
    EXPECT_TRUE(view->hiResImageArray().isEmpty());
    // Detaching the document keeps it from reaching views made later.
    view->setPrintingDocument(nullptr);
}

TEST_F(PrintImagesTest, PerRecordBarcodesAreFoundBySourceAndRecord)
{
    services->records = 2;
    // Record 0's picture is red and record 1's is blue, each 30 × 10. The barcode drawn in each
    // cell shows its own record's picture.
    services->picture = [](const LBGraphic&, qint64 record) {
        return solidPicture(record == 0 ? Qt::red : Qt::blue, QSize(30, 10));
    };
    auto barcode = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
    barcode->setBarcodeDataSource(LBBarcodeImage::ImportField);
    // The barcode sits at (5, 5) at its own image size, so point (10, 8) falls inside it.
    barcode->setBoundsNoOtherChanges(QRectF(QPointF(5, 5), barcode->barcodeImageSize()));
    document->undoManager()->disableUndoRegistration();
    document->insertGraphic(barcode, 0, 1);
    document->undoManager()->enableUndoRegistration();
    layout()[DimensionInfo::numColumns] = 2;
    layout()[DimensionInfo::labelWidth] = 100;
    layout()[DimensionInfo::labelHeight] = 50;

    auto view = renderer();
    view->setPrintingDocument(document.get());
    view->preloadHiResImages();
    // Records 0 to 1, inclusive, give one barcode image each.
    view->prepareRecords(0, 1);
    ASSERT_EQ(view->barcodeImageArray().size(), 2);
    const QImage sheet = draw(*view, false);
    EXPECT_TRUE(isRed(sheet, cellOrigin(0, 0) + QPointF(10, 8)));
    const QColor second = sheet.pixelColor((cellOrigin(0, 1) + QPointF(10, 8)).toPoint());
    // Loose thresholds, since scaling may blend the edges.
    EXPECT_GT(second.blue(), 200);
    EXPECT_LT(second.red(), 60);
    view->setPrintingDocument(nullptr);
}

TEST_F(PrintImagesTest, ThePrintersOffsetMovesEveryPage)
{
    // Each entry ties a printer's name to an adjustment written as "{x, y}". Only the entry whose
    // name matches the printer is used.
    platform::UserDefaults::standardUserDefaults().setObject(
        QVariantList{QVariantMap{{"printerName", "Other"}, {"printerAdjustment", "{5, 5}"}},
                     QVariantMap{{"printerName", "Office"}, {"printerAdjustment", "{-3, 2}"}}},
        QStringLiteral("Printer Calibration Array"));
    auto view = renderer();
    qint64 first = 0, count = 0;
    // For "Office", one cell gives one page, starting at 1. Asking also loads that printer's {−3,
    // 2}, so page 1's rectangle is the view's bounds moved by −3 in x and 2 in y.
    ASSERT_TRUE(view->knowsPageRange(QStringLiteral("Office"), &first, &count));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(view->rectForPage(1), view->bounds().translated(-3, 2));
    // Asking for the page range does not move the view off page 0.
    EXPECT_EQ(view->pageNum(), 0);

    auto unknown = renderer();
    // A printer with no entry gets a zero offset.
    unknown->knowsPageRange(QStringLiteral("Elsewhere"), &first, &count);
    EXPECT_EQ(unknown->printerCalibrationAdjustment(), QPointF());
}

TEST_F(PrintImagesTest, AContactsPictureIsFittedFromTheTopLeftCornerKeepingItsAspect)
{
    auto image = std::make_shared<LBImage>();
    image->setImage(solidPicture(Qt::gray), 0);
    image->setBoundsNoOtherChanges(QRectF(10, 20, 30, 30));
    image->setSpecialImageType(LBImage::ContactPicture);
    auto view = renderer();
    struct Case
    {
        QSize picture;
        QRectF fitted;
    };
    // The contact's picture is fitted into the 30 × 30 box from its top-left corner at (10, 20). A
    // 40 × 20 picture scales by 30/40 to 30 × 15, and a 10 × 40 picture to 7.5 × 30. Pictures no
    // larger than the box (10 × 5, 8 × 8) keep their own size.
    for (const Case& c : {Case{{40, 20}, {10, 20, 30, 15}}, Case{{10, 40}, {10, 20, 7.5, 30}},
                          Case{{10, 5}, {10, 20, 10, 5}}, Case{{8, 8}, {10, 20, 8, 8}}}) {
        // Captures `c` by reference and is replaced for each case, so the picture matches the case
        // being checked.
        services->picture = [&](const LBGraphic&, qint64) {
            return solidPicture(Qt::red, c.picture);
        };
        // Each call returns a new graphic. The original keeps its 30 × 30 bounds, which the last
        // check confirms.
        const LBGraphicPtr copy = view->substituteImageForGraphic(image);
        EXPECT_NE(copy, image);
        EXPECT_EQ(copy->bounds(), c.fitted) << c.picture.width() << " x " << c.picture.height();
    }
    // Without a picture, the copy has no image and the original is still untouched.
    services->picture = nullptr;
    EXPECT_FALSE(view->substituteImageForGraphic(image)->imageOfType(0));
    EXPECT_EQ(image->bounds(), QRectF(10, 20, 30, 30));
}

// A sheet of photos printed to a PDF file or exported as a PNG picture: each photo drawn at
// the print resolution, read as the job comes to it and let go again beyond the job's
// budget, so that no more than two are held at once (all at once, a sheet of large photos
// would take gigabytes); the design then holds the very pictures it held before.
TEST_F(PrintImagesTest, ASheetOfPhotosPrintsEachAtThePrintResolutionAFewAtATime)
{
    // 100 points: 100 pixels on screen, 400 printed, of each 800-pixel photo.
    constexpr int screenPixels = 100;
    // 100 points at the print quality of 288 is 100 × 288 / 72 = 400 pixels. At the display
    // resolution of 72, the same 100 points is 100 pixels.
    constexpr int printPixels = 400;
    struct Resolutions
    {
        Resolutions()
        {
            defaults.setInteger(72, QStringLiteral("Image Quality"));
            defaults.setInteger(288, QStringLiteral("Print Quality"));
            LBProcessState::setImageDisplayResolution(72);
            // The budget is 2 × 400 × 400 × 4 = 1,280,000 bytes, which is two print-resolution
            // photos at 4 bytes a pixel.
            PrintPictures::setBudgetBytes(2 * printPixels * printPixels * 4);
        }
        // Restores the settings on every exit from the test, including an early return from a
        // failed `ASSERT`.
        ~Resolutions()
        {
            PrintPictures::setBudgetBytes(0);
            defaults.removeObjectForKey(QStringLiteral("Image Quality"));
            defaults.removeObjectForKey(QStringLiteral("Print Quality"));
            LBProcessState::setImageDisplayResolution(displayResolution);
        }
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        // Member initialisers run before the constructor's body, so this captures the resolution
        // before it is set to 72.
        const qint64 displayResolution = LBProcessState::imageDisplayResolution();
    } resolutions;

    // A cell 684 points wide holds all six 100-point photos at x = 10 + 110i. The last one ends at
    // 660.
    setSheet(1, 1, 684, 130);
    QTemporaryDir folder;
    QList<LBGraphicPtr> photos;
    qsizetype most = 0;
    document->undoManager()->disableUndoRegistration();
    for (int i = 0; i < 6; ++i) {
        // Each photo is 800 × 800 and gets its own hue (60° apart), so each one's colour can be
        // told apart on the sheet.
        QImage pixels(800, 800, QImage::Format_RGB32);
        pixels.fill(QColor::fromHsv(i * 60, 200, 200));
        const QString file = folder.filePath(QStringLiteral("photo%1.png").arg(i));
        ASSERT_TRUE(pixels.save(file));
        auto photo = std::make_shared<LBImage>();
        photo->setBoundsNoOtherChanges(QRectF(10 + i * 110, 10, 100, 100));
        document->insertGraphic(photo, 0, 1);
        photo->setImageFilePath(file, true, false, LBGraphic::FillImageType);
        // Read from its file, each photo is held at the screen's 100 pixels wide.
        ASSERT_EQ(photo->imageOfType(LBGraphic::FillImageType)->pixelsWide(), screenPixels);
        photos.append(photo);
        // A probe after each photo sees photos 0 through i.
        document->insertGraphic(std::make_shared<FinePhotosProbe>(photos, screenPixels, most), 0,
                                1);
    }
    document->undoManager()->enableUndoRegistration();
    // The screen pictures are kept so that each job can be shown to leave the very same objects in
    // place.
    QList<platform::ImagePtr> shown;
    for (const LBGraphicPtr& photo : std::as_const(photos))
        shown.append(photo->imageOfType(LBGraphic::FillImageType));

    for (const bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "printed to a PDF file" : "exported as a PNG picture");
        most = 0;
        if (pdf) {
            platform::PrintInfo info = document->printInfo();
            info.setJobDisposition(platform::PrintInfo::Save);
            info.setJobSavingPath(folder.filePath(QStringLiteral("sheet.pdf")));
            ASSERT_EQ(document->runPrintJob(info, false),
                      platform::PrintOperation::Result::Printed);
            QFile printed(info.jobSavingPath());
            ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
            const QByteArray bytes = printed.readAll();
            // Each of the six photos is embedded 400 pixels wide, at the print resolution.
            EXPECT_EQ(bytes.count(QByteArrayLiteral("/Width 400")), 6);
        } else {
            QString error;
            const QByteArray png =
                services->exportDataForResolution(288, LBExportPanel::PNG, 0, 0.0, true, &error);
            ASSERT_FALSE(png.isEmpty()) << error.toStdString();
            const QImage sheet = QImage::fromData(png, "PNG");
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(sheet.pixel((60 + i * 110 + 10) * 4, (60 + 10) * 4),
                          QColor::fromHsv(i * 60, 200, 200).rgb())
                    << i;
        }
        // At least one probe saw a print-resolution photo, and none saw more than the two the
        // budget allows.
        EXPECT_GE(most, 1);
        EXPECT_LE(most, 2);
        // After the job, each photo holds the same screen picture object it held before.
        for (qsizetype i = 0; i < photos.size(); ++i)
            EXPECT_EQ(photos[i]->imageOfType(LBGraphic::FillImageType).get(), shown[i].get()) << i;
    }
}
