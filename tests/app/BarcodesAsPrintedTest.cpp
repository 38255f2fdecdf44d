// A barcode as the user designs it and as it comes out: the design canvas draws its bars
// over the pixels its export covers.

#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "merge/LBExportPanel.h"
#include "shapes/LBBarcodeImage.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>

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
    // File > Export… by its keys: PDF of one label or of the full sheets, at the path.
    void exportPdf(const QString& path, bool fullSheet)
    {
        auto* panel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(panel, nullptr) << "File > Export… showed no panel";
        panel->formatPopup()->setCurrentIndex(LBExportPanel::PDF);
        panel->sizeMatrix()->button(fullSheet ? 1 : 0)->click();
        answerPanel(panel, path);
    }
};

} // namespace

TEST_F(BarcodesAsPrinted, TheCanvasDrawsABarcodeOverThePixelsItsExportCovers)
{
    auto barcode = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
    const QPointF at(20, 10);
    barcode->setBoundsNoOtherChanges(QRectF(at, barcode->barcodeImageSize()));
    openDesignWith(barcode);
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
    const QString path = folder.filePath(QStringLiteral("Label.pdf"));
    ASSERT_NO_FATAL_FAILURE(exportPdf(path, false));
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_NE(pdf, nullptr) << alerts.join(u'\n').toStdString();
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    const QImage exported = pdf->page(0)->renderToImage(72 * z, 72 * z);
    const QRect inExport = darkPixelsBox(
        exported, QRectF(at * z, frame.size() * z).toAlignedRect().adjusted(-8, -8, 8, 8));
    ASSERT_FALSE(inExport.isEmpty()) << "no bars in the export";

    // The same box from the frame's corner, to a pixel's smoothing; as many dark pixels.
    const QPoint canvasCorner = (frame.topLeft() * z).toPoint();
    const QPoint exportCorner = (at * z).toPoint();
    const QRect a = onCanvas.translated(-canvasCorner);
    const QRect b = inExport.translated(-exportCorner);
    EXPECT_LE(std::abs(a.left() - b.left()), 1) << a.left() << " " << b.left();
    EXPECT_LE(std::abs(a.top() - b.top()), 1) << a.top() << " " << b.top();
    EXPECT_LE(std::abs(a.right() - b.right()), 1) << a.right() << " " << b.right();
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1) << a.bottom() << " " << b.bottom();
    const int canvasDark = darkPixelCount(shown, onCanvas);
    const int exportDark = darkPixelCount(exported, inExport);
    EXPECT_LT(std::abs(canvasDark - exportDark), exportDark / 10)
        << canvasDark << " dark pixels on the canvas, " << exportDark << " exported";
}
