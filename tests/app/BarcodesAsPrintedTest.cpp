// A barcode as the user designs it and as it comes out: the design canvas draws its bars
// over the pixels its export covers, and a barcode filled from imported records that would
// not come out whole on a label is told before Print… and Export… go on, which the user may
// stop there or let go on.

#include "FieldDesign.h"
#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "document/DimensionInfo.h"
#include "merge/LBExportPanel.h"
#include "platform/ui/PrintOperation.h"
#include "shapes/LBBarcodeImage.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>

#include <cmath>
#include <memory>

namespace {

// The box of the dark pixels within `area`; empty when there are none.
QRect darkPixelsBox(const QImage& picture, const QRect& area)
{
    QRect box;
    const QRect within = area.intersected(picture.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

int darkPixelCount(const QImage& picture, const QRect& area)
{
    int count = 0;
    const QRect within = area.intersected(picture.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            count += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    return count;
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

        // The same box from the frame's corner, to a pixel's smoothing and the point a
        // picture's edges are rounded to; about as many dark pixels.
        const int slack = int(std::ceil(z)) + 1;
        const QRect a = onCanvas.translated(-(frame.topLeft() * z).toPoint());
        const QRect b = inExport.translated(-(at * z).toPoint());
        EXPECT_LE(std::abs(a.left() - b.left()), slack) << a.left() << " " << b.left();
        EXPECT_LE(std::abs(a.top() - b.top()), slack) << a.top() << " " << b.top();
        EXPECT_LE(std::abs(a.right() - b.right()), slack) << a.right() << " " << b.right();
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), slack) << a.bottom() << " " << b.bottom();
        const int canvasDark = darkPixelCount(shown, onCanvas);
        const int exportDark = darkPixelCount(exported, inExport);
        EXPECT_LT(std::abs(canvasDark - exportDark), exportDark / 10)
            << canvasDark << " dark pixels on the canvas, " << exportDark << " exported";
    }
}

TEST_F(BarcodesAsPrinted, ABarcodeRecordsCutOrNotMadeAreToldBeforePrintingOrExporting)
{
    // Code 39 filled from the first imported column, on 1.75 × 0.5 in labels.
    const std::unique_ptr<LBDocument> design =
        designWithRecordsBarcode(LBCode39Barcode, {{DimensionInfo::labelWidth, 126},
                                                   {DimensionInfo::labelHeight, 36},
                                                   {DimensionInfo::numRows, 20},
                                                   {DimensionInfo::numColumns, 4},
                                                   {DimensionInfo::topMargin, 36},
                                                   {DimensionInfo::leftMargin, 21.6},
                                                   {DimensionInfo::hLabelSpace, 21.6},
                                                   {DimensionInfo::vLabelSpace, 0}});
    openDocument(design.get());

    // The records, through File > Import Comma-Separated Records… and its panel: one
    // short enough, one as wide as 3 inches, one that is no Code 39.
    ASSERT_TRUE(choose("importText:", 1));
    QFileDialog* importPanel = openPanel();
    ASSERT_NE(importPanel, nullptr);
    answerPanel(importPanel, textFile("Tubes.csv", "LAB-7\nLAB-2026-000123\nLAB#9\n"));
    ASSERT_TRUE(steps::importEnded(*window)) << "the import did not end";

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
