// A barcode as the user designs it and as it comes out: the design canvas draws its bars
// over the pixels its export covers, a barcode filled from records as the record the design
// shows prints it, with the widest record's reach marked, and a barcode filled from
// imported records that would not come out whole on a label is told before Print… and
// Export… go on, which the user may stop there or let go on.

#include "DarkPixels.h"
#include "FieldDesign.h"
#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "document/DimensionInfo.h"
#include "inspector/HUDWindowController.h"
#include "merge/LBExportPanel.h"
#include "platform/ui/PrintOperation.h"
#include "shapes/LBBarcodeImage.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

#include <cmath>
#include <memory>

namespace {

// 1.75 × 0.5 in labels, four across a Letter sheet.
const QVariantMap kTubeLabels{{DimensionInfo::labelWidth, 126},   {DimensionInfo::labelHeight, 36},
                              {DimensionInfo::numRows, 20},       {DimensionInfo::numColumns, 4},
                              {DimensionInfo::topMargin, 36},     {DimensionInfo::leftMargin, 21.6},
                              {DimensionInfo::hLabelSpace, 21.6}, {DimensionInfo::vLabelSpace, 0}};

// A lab's tube ids: a short one and one that prints about 1.5 in wide.
const QString kShortId = QStringLiteral("LAB-7");
const QString kLongId = QStringLiteral("LAB-2026-000123");

// A Code 128 barcode filled from the first imported column of tube labels, its frame at
// (4, 0) made 0.6 the size of its sample "ABC123", as on so small a label: a record's
// barcode prints at that scale from the frame's corner, the sample some 0.85 in wide and
// the long id some 1.5 in.
constexpr double kTubeScale = 0.6;
std::unique_ptr<LBDocument> tubeDesign()
{
    std::unique_ptr<LBDocument> design = designWithRecordsBarcode(LBCode128Barcode, kTubeLabels);
    LBGraphic& barcode = *design->graphicsOnPage(0)->value(1).first();
    barcode.setBoundsNoOtherChanges(QRectF(QPointF(4, 0), barcode.bounds().size() * kTubeScale));
    return design;
}

// The width the text's Code 128 barcode prints at in a tube design.
double tubeBarcodeWidth(const QString& text)
{
    auto barcode = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
    barcode->setBarcodeDataString(text);
    return barcode->barcodeImageSize().width() * kTubeScale;
}

// Whether bars found at `a` in one picture and at `b` in another (each box of dark pixels
// taken from its own origin, in pixels of one resolution) lie alike: the same box, to a
// pixel's smoothing and the point a picture's edges are rounded to, and about as many dark
// pixels in each quarter of it (a barcode turned or mirrored has them elsewhere).
testing::AssertionResult sameBars(const QImage& first, const QRect& a, const QPoint& aOrigin,
                                  const QImage& second, const QRect& b, const QPoint& bOrigin,
                                  double zoom)
{
    if (a.isEmpty() || b.isEmpty())
        return testing::AssertionFailure()
               << (a.isEmpty() ? "no bars in the first picture" : "no bars in the second picture");
    const int slack = int(std::ceil(zoom)) + 1;
    const QRect x = a.translated(-aOrigin);
    const QRect y = b.translated(-bOrigin);
    if (std::abs(x.left() - y.left()) > slack || std::abs(x.top() - y.top()) > slack
        || std::abs(x.right() - y.right()) > slack || std::abs(x.bottom() - y.bottom()) > slack)
        return testing::AssertionFailure()
               << "bars at (" << x.left() << ", " << x.top() << ")-(" << x.right() << ", "
               << x.bottom() << ") and at (" << y.left() << ", " << y.top() << ")-(" << y.right()
               << ", " << y.bottom() << ")";
    const std::array<int, 4> p = darkPixelsByQuarter(first, a);
    const std::array<int, 4> q = darkPixelsByQuarter(second, b);
    // (Thin bars come out a pixel wider or narrower at one resolution than at the other.)
    for (int i = 0; i < 4; ++i)
        if (std::abs(p[i] - q[i]) > q[i] / 5 + 4)
            return testing::AssertionFailure()
                   << "quarter " << i << ": " << p[i] << " dark pixels and " << q[i];
    return testing::AssertionSuccess();
}

class BarcodesAsPrinted : public ProgramFixture
{
protected:
    void TearDown() override
    {
        platform::PrintOperation::setPanelHandler({});
        ProgramFixture::TearDown();
    }

    // File > Export… by its keys: PDF of one label or of the full sheets, at the path,
    // the alerts answered as `answer` says.
    void exportPdf(const QString& path, bool fullSheet)
    {
        auto* panel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(panel, nullptr) << "File > Export… showed no panel";
        panel->formatPopup()->setCurrentIndex(LBExportPanel::PDF);
        panel->sizeMatrix()->button(fullSheet ? 1 : 0)->click();
        answerPanel(panel, path);
    }

    // Alerts answered with their button `button` (from 0).
    void answerAlertsWith(int button)
    {
        alerts.answerEvery(platform::Alert::FirstButtonReturn + button);
    }

    // File > Import Comma-Separated Records… of a file of these lines, through its panel.
    void importRecords(const char* name, const QByteArray& lines)
    {
        ASSERT_TRUE(choose("importText:", 1));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr) << "File > Import showed no panel";
        answerPanel(panel, textFile(name, lines));
        ASSERT_TRUE(steps::importEnded(*window)) << "the import did not end";
    }

    // Design mode zoomed in past 100 %, as the window shows a small label, nothing
    // selected: what the canvas shows, at the zoom `*z`.
    QImage zoomedDesign(double* z)
    {
        if (window->mode() != LBWindowController::DesignMode)
            enterDesign();
        EXPECT_TRUE(choose("zoomToActualSize:"));
        EXPECT_TRUE(choose("zoomIn:"));
        EXPECT_TRUE(choose("deselectAll:"));
        *z = canvas()->zoomFactor();
        EXPECT_GT(*z, 1.0);
        return canvas()->grab().toImage();
    }

    // The full sheets exported as PDF, their first page at 72 × z pixels an inch.
    QImage exportedFirstSheet(const char* name, double z)
    {
        const QString path = folder.filePath(QLatin1String(name));
        exportPdf(path, true);
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
        EXPECT_NE(pdf, nullptr) << alerts.messages().join(u'\n').toStdString();
        if (!pdf)
            return QImage();
        pdf->setRenderHint(Poppler::Document::Antialiasing);
        return pdf->page(0)->renderToImage(72 * z, 72 * z);
    }

    // Where record r's label lies on the sheet of tube labels, in points.
    static QPointF tubeLabel(qint64 record)
    {
        return {21.6 + double(record % 4) * (126 + 21.6), 36 + double(record / 4) * 36};
    }
};

} // namespace

TEST_F(BarcodesAsPrinted, TheCanvasDrawsABarcodeOverThePixelsItsExportCovers)
{
    struct Case
    {
        const char* what;
        bool fromRecords; // filled from the first imported column, its text the design's
        double scale;     // of the barcode's frame to its picture
    };
    const Case cases[] = {
        {"fixed text at its own size", false, 1.0},
        {"filled from a record, made smaller when placed on a small label", true, 0.6},
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto barcode = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
        const QPointF at(20, 10);
        barcode->setBoundsNoOtherChanges(QRectF(at, barcode->barcodeImageSize() * c.scale));
        LBDocument design;
        if (c.fromRecords) {
            barcode->setBarcodeDataSource(LBBarcodeImage::ImportField);
            barcode->setImportFieldIndex(0);
            design.setImportTextArray({barcode->barcodeDataString()}, 1);
        }
        design.undoManager()->beginUndoGrouping();
        design.insertGraphic(barcode, 0, 1);
        design.undoManager()->endUndoGrouping();
        const QByteArray name = "Labels" + QByteArray::number(++opened) + ".quarnlb";
        openDocument(&design, name.constData());
        enterDesign();
        // Zoomed in, as the window shows a small label.
        ASSERT_TRUE(choose("zoomToActualSize:"));
        ASSERT_TRUE(choose("zoomIn:"));
        ASSERT_TRUE(choose("deselectAll:"));
        const double z = canvas()->zoomFactor();
        ASSERT_GT(z, 1.0);

        // The bars on the canvas, about the barcode's frame there.
        const QImage shown = canvas()->grab().toImage();
        const QRectF frame = layer().first()->bounds();
        const QRect around =
            QRectF(frame.topLeft() * z, frame.size() * z).toAlignedRect().adjusted(-8, -8, 8, 8);
        const QRect onCanvas = darkPixelsBox(shown, around);
        ASSERT_FALSE(onCanvas.isEmpty()) << "no bars on the canvas";

        // The exported label at the canvas's resolution.
        const QString path = folder.filePath(QStringLiteral("Label%1.pdf").arg(opened));
        ASSERT_NO_FATAL_FAILURE(exportPdf(path, false));
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
        ASSERT_NE(pdf, nullptr) << alerts.messages().join(u'\n').toStdString();
        pdf->setRenderHint(Poppler::Document::Antialiasing);
        const QImage exported = pdf->page(0)->renderToImage(72 * z, 72 * z);
        const QRect inExport = darkPixelsBox(
            exported, QRectF(at * z, frame.size() * z).toAlignedRect().adjusted(-8, -8, 8, 8));
        ASSERT_FALSE(inExport.isEmpty()) << "no bars in the export";

        // The same bars from the frame's corner.
        EXPECT_TRUE(sameBars(shown, onCanvas, (frame.topLeft() * z).toPoint(), exported, inExport,
                             (at * z).toPoint(), z));
    }
}

TEST_F(BarcodesAsPrinted, TheDesignDrawsARecordsBarcodeAsThatRecordsLabelPrintsIt)
{
    // Each record's id prints from the corner of the tube design's frame.
    struct Case
    {
        const char* what;
        qint64 clickedLabel;         // in preview, from 1; 0 for none
        double rotation;             // of the barcode as designed
        const char* recordsInDesign; // imported again in design; nullptr for none
        qint64 shown;                // the record the design shows
        bool marksWider;             // a wider record's reach is marked beside its bars
    };
    const char* const records = "LAB-7\nLAB-2026-000123\n";

    const Case cases[] = {
        {"the first record, once imported", 0, 0.0, nullptr, 0, true},
        {"the long record, its label clicked in preview", 2, 0.0, nullptr, 1, false},
        {"the long record, turned upside down", 2, 180.0, nullptr, 1, false},
        {"the first of records imported again in design", 2, 0.0, "LAB-2026-9\nLAB-7\n", 0, false},
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<LBDocument> design = tubeDesign();
        design->graphicsOnPage(0)->value(1).first()->setRotation(c.rotation);
        const QByteArray name = "Tubes" + QByteArray::number(++opened);
        openDocument(design.get(), (name + ".quarnlb").constData());
        ASSERT_NO_FATAL_FAILURE(importRecords("Tubes.csv", records));
        if (c.clickedLabel > 0) {
            ASSERT_TRUE(steps::clickLabelInPreview(*window, c.clickedLabel));
        }
        if (c.recordsInDesign) {
            ASSERT_NO_FATAL_FAILURE(enterDesign());
            ASSERT_NO_FATAL_FAILURE(importRecords("Again.csv", c.recordsInDesign));
        }
        double z = 0.0;
        zoomedDesign(&z);

        // The design, once File > Export… has written the sheets, shows the same bars as the
        // record's label of the exported sheet.
        const QImage sheet = exportedFirstSheet((name + ".pdf").constData(), z);
        ASSERT_FALSE(sheet.isNull());
        const QImage shown = canvas()->grab().toImage();
        const QRectF frame = layer().first()->bounds();
        const QRect onCanvas =
            darkPixelsBox(shown, QRectF(frame.topLeft() * z, QSizeF(120, 35) * z).toAlignedRect());
        const QPointF at = tubeLabel(c.shown) + QPointF(4, 0);
        const QRect inExport =
            darkPixelsBox(sheet, QRectF(at * z, QSizeF(120, 35) * z).toAlignedRect());
        EXPECT_TRUE(sameBars(shown, onCanvas, (frame.topLeft() * z).toPoint(), sheet, inExport,
                             (at * z).toPoint(), z));

        // Beside the bars, how far the long record reaches while a shorter one shows.
        const double reach = (frame.left() + tubeBarcodeWidth(kLongId)) * z;
        const int y = onCanvas.center().y();
        EXPECT_EQ(inWidestRecordMark(shown, QPoint((onCanvas.right() + int(reach)) / 2, y)),
                  c.marksWider);
        EXPECT_FALSE(inWidestRecordMark(shown, QPoint(int(reach) + int(z) + 3, y)));
    }
}

TEST_F(BarcodesAsPrinted, TheDesignMarksHowFarTheWidestOfManyRecordsReaches)
{
    // More records than are looked through at once, the long one among the last.
    const qint64 count = LBMergeServices::WidestScanAtOnce + 100;
    QByteArray lines;
    for (qint64 r = 0; r < count; ++r)
        lines += (r == count - 30 ? kLongId.toUtf8() : "LAB-" + QByteArray::number(r % 10)) + '\n';
    const std::unique_ptr<LBDocument> design = tubeDesign();
    openDocument(design.get());
    ASSERT_NO_FATAL_FAILURE(importRecords("Tubes.csv", lines));
    double z = 0.0;
    const QImage first = zoomedDesign(&z);
    const QRectF frame = layer().first()->bounds();
    const int y = int((frame.top() + 8) * z);
    const QPoint inReach(
        int((frame.left()
             + (tubeBarcodeWidth(QStringLiteral("LAB-0")) + tubeBarcodeWidth(kLongId)) / 2)
            * z),
        y);
    const QPoint pastIt(int((frame.left() + tubeBarcodeWidth(kLongId)) * z + z + 3), y);
    ASSERT_TRUE(waitFor([&] { return inWidestRecordMark(canvas()->grab().toImage(), inReach); }))
        << "the long record's reach is not marked";
    EXPECT_FALSE(inWidestRecordMark(canvas()->grab().toImage(), pastIt));
}

TEST_F(BarcodesAsPrinted, ARecordsBarcodeIsPickedAndMeasuredWhereItsBarsShowAndKeepsWhatItStores)
{
    // The inspector palettes as the launch makes them, shown when asked for.
    app->makeInspectors();
    defaults().setBool(false, QStringLiteral("Show Contextual Inspector"));
    const auto palettesAsTheyWere = qScopeGuard([] {
        for (const char* key : {"Show Contextual Inspector", "Standalone Inspector Array"})
            defaults().removeObjectForKey(QLatin1String(key));
    });
    const std::unique_ptr<LBDocument> design = tubeDesign();
    openDocument(design.get());
    const LBGraphicPtr barcode = layer().first();
    const QVariantMap stored = barcode->propertyListRepresentation();
    ASSERT_NO_FATAL_FAILURE(importRecords("Tubes.csv", "LAB-7\nLAB-2026-000123\n"));
    ASSERT_TRUE(steps::clickLabelInPreview(*window, 2));
    double z = 0.0;
    zoomedDesign(&z);
    const QRectF frame = barcode->bounds();
    const double longWidth = tubeBarcodeWidth(kLongId);
    ASSERT_GT(longWidth, frame.width() + 20.0);

    // A click on the long id's bars past the sample's frame picks the barcode.
    const QPointF onBars(frame.left() + (frame.width() + longWidth) / 2, frame.top() + 8);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, (onBars * z).toPoint());
    runPostedEvents();
    ASSERT_EQ(canvas()->selectedGraphics(true), QList<LBGraphicPtr>{barcode})
        << "the click beside the sample's frame picked nothing";

    // Inspector > Dimensions tells the width it prints.
    const QLineEdit* width = dimensionsFieldFromKeys("_widthField");
    ASSERT_NE(width, nullptr) << "Ctrl+1 showed no Dimensions pane";
    EXPECT_EQ(width->text(), HUDWindowController::lengthText(longWidth));

    // What the document keeps of the barcode is what it kept: its sample and its frame.
    EXPECT_EQ(barcode->propertyListRepresentation(), stored);
}

TEST_F(BarcodesAsPrinted, ABarcodeRecordsCutOrNotMadeAreToldBeforePrintingOrExporting)
{
    // Code 39 filled from the first imported column, on 1.75 × 0.5 in labels.
    const std::unique_ptr<LBDocument> design =
        designWithRecordsBarcode(LBCode39Barcode, kTubeLabels);
    openDocument(design.get());

    // The records, through File > Import Comma-Separated Records… and its panel: one
    // short enough, one as wide as 3 inches, one that is no Code 39.
    ASSERT_NO_FATAL_FAILURE(importRecords("Tubes.csv", "LAB-7\nLAB-2026-000123\nLAB#9\n"));

    int panelsShown = 0;
    platform::PrintOperation::setPanelHandler([&panelsShown](QPrinter&) {
        ++panelsShown;
        return false;
    });
    // Print…: told, and stopped by Cancel before the print panel.
    alerts.clear();
    answerAlertsWith(0);
    ASSERT_TRUE(choose("prePrintAction:"));
    ASSERT_EQ(alerts.size(), 1);
    const platform::Alert told = alerts.first();
    EXPECT_EQ(told.messageText, QStringLiteral("Some labels would not get a readable barcode."));
    const QString why = told.informativeText;
    EXPECT_TRUE(why.contains(QStringLiteral(
        "The Code 39 barcode from \u201cImport 1\u201d runs past the edge of the label for 1 "
        "of 3 records: record 2 (\u201cLAB-2026-000123\u201d).")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral(
        "The Code 39 barcode from \u201cImport 1\u201d cannot be made from the text of 1 of 3 "
        "records: record 3 (\u201cLAB#9\u201d).")))
        << why.toStdString();
    EXPECT_EQ(told.buttons,
              (QStringList{QStringLiteral("Cancel"), QStringLiteral("Print Anyway")}));
    runPostedEvents();
    EXPECT_EQ(panelsShown, 0) << "printing went on after Cancel";

    // Print Anyway goes on to the print panel.
    answerAlertsWith(1);
    ASSERT_TRUE(choose("prePrintAction:"));
    ASSERT_TRUE(waitFor([&panelsShown] { return panelsShown == 1; })) << "no print panel";

    // Export…: stopped by Cancel, nothing written; Export Anyway writes the sheets.
    const QString path = folder.filePath(QStringLiteral("Tubes.pdf"));
    alerts.clear();
    answerAlertsWith(0);
    ASSERT_NO_FATAL_FAILURE(exportPdf(path, true));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informativeText, why);
    EXPECT_EQ(alerts.first().buttons.value(1), QStringLiteral("Export Anyway"));
    runPostedEvents();
    EXPECT_FALSE(QFileInfo::exists(path)) << "exported after Cancel";
    answerAlertsWith(1);
    ASSERT_NO_FATAL_FAILURE(exportPdf(path, true));
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_NE(pdf, nullptr) << "nothing exported after Export Anyway";
    EXPECT_EQ(pdf->numPages(), 1);
}
