// Pictures from files and pasteboards, and drops onto the canvas from elsewhere: picture
// files, text (with a merge field), colours, files over a text box, and drops the canvas
// refuses. Drops are played with synthetic drag events (offscreen, a real drag ends at
// once).

#include "CanvasTestSupport.h"

#include "canvas/LBFieldRanges.h"
#include "canvas/LBTextView.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/PicturePreparation.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/ProgressWindow.h"
#include "shapes/LBImage.h"

#include "OnePagePdf.h"
#include "ProgressSheet.h"
#include "WaitFor.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

namespace {

class CanvasDrop : public CanvasTest
{
protected:
    // A picture file of w × h points (72 dpi).
    QString picture(const QString& fileName, int w, int h)
    {
        const QString path = _files.filePath(fileName);
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::green);
        // 2835 dots per metre is 72 dpi rounded, so the pixel size is the size in points.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Writes raw bytes under the given name, for files whose content need not be a valid picture.
    QString file(const QString& fileName, const QByteArray& data)
    {
        const QString path = _files.filePath(fileName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    static QByteArray pdfData(const QSizeF& points)
    {
        // A one-page PDF of the given page size with a small red square, enough to be read as a
        // picture.
        return onePagePdf(points, QRectF(0, 0, 10, 10), Qt::red);
    }
    // The front-most graphic of the selected layer.
    LBGraphicPtr front() const
    {
        const LBDocument::Layer& layer = document->pageGraphics().at(1);
        // Index 0 of the layer is its front-most graphic, and an empty layer gives null.
        return layer.isEmpty() ? nullptr : layer.first();
    }
    qsizetype count() const { return document->pageGraphics().at(1).size(); }

    // Enters, moves and drops the data at the point; the action the drop was taken with,
    // none when refused.
    Qt::DropAction drop(QMimeData& data, const QPointF& at)
    {
        const QPoint position = canvas->convertToWidget(at).toPoint();
        QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &enter);
        // A refused enter event means the canvas would never see the move or the drop, so the
        // sequence stops there.
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(position, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        QDropEvent dropEvent(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &dropEvent);
        // The drop's action is reported only when the canvas accepted the drop event, and
        // otherwise IgnoreAction.
        return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
    }
    // The answer to a drag moved over the point, without dropping.
    Qt::DropAction hover(QMimeData& data, const QPointF& at)
    {
        const QPoint position = canvas->convertToWidget(at).toPoint();
        QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &enter);
        QDragMoveEvent move(position, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        // Reports the answer to the move event alone, so tests can watch the canvas react during
        // hovering without any drop.
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }

private:
    QTemporaryDir _files;
};

} // namespace

// ==== Pictures ============================================================================

TEST_F(CanvasDrop, PicturesTakeTheirNaturalSizeShrunkToThePage)
{
    ASSERT_TRUE(canvas->makeNewImageFromContentsOfFile(picture("big.png", 3000, 2000),
                                                       QPointF(300, 400), QSizeF()));
    // At 72 dpi the picture is 3000 × 2000 points, which is shrunk to the 612-point page width:
    // 612 / 3000 = 0.204, and 2000 × 0.204 = 408. It is centred on the given point.
    EXPECT_EQ(front()->bounds().size(), QSizeF(612, 408));
    EXPECT_EQ(front()->bounds().center(), QPointF(300, 400));
    EXPECT_TRUE(canvas->graphicIsSelected(front().get()));

    ASSERT_TRUE(canvas->makeNewImageFromContentsOfFile(picture("wide.png", 700, 500),
                                                       QPointF(-1, -1), QSizeF()));
    // A point of (−1, −1) means no point was given, so the 700 × 500 picture is centred on the
    // page centre (306, 396).
    EXPECT_EQ(front()->bounds(), QRectF(306 - 350, 396 - 250, 700, 500)); // centred on the page

    host->zoom = 2.0;
    ASSERT_TRUE(canvas->makeNewImageFromContentsOfFile(picture("small.png", 20, 20),
                                                       QPointF(100, 100), QSizeF(200, 100)));
    // The given size of 200 × 100 is divided by the zoom of 2 to give 100 × 50, which is centred
    // on (100, 100) at (50, 75).
    EXPECT_EQ(front()->bounds(), QRectF(50, 75, 100, 50));
}

TEST_F(CanvasDrop, PostScriptBecomesAPdfWorkingFile)
{
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n"
                           "newpath 0 0 moveto 100 0 lineto 100 50 lineto closepath fill\n"
                           "showpage\n%%EOF\n";
    ASSERT_TRUE(
        canvas->makeNewImageFromContentsOfFile(file("art.eps", eps), QPointF(200, 200), QSizeF()));
    // The EPS is converted before placing, so the graphic appears only later and the test waits
    // for it.
    ASSERT_TRUE(waitFor([&] { return count() == 1; })) << "placed once converted";
    const auto* image = dynamic_cast<LBImage*>(front().get());
    ASSERT_NE(image, nullptr);
    // The size comes from the EPS bounding box, 100 × 50.
    EXPECT_EQ(image->bounds().size(), QSizeF(100, 50));
    const QString path = image->imageFilePathOfType(LBGraphic::FillImageType);
    EXPECT_EQ(QFileInfo(path).suffix(), QStringLiteral("pdf"));
    // The converted PDF is a working file in the process's temporary folder, not next to the
    // source.
    EXPECT_TRUE(path.startsWith(LBProcessState::temporaryFolderPath()));
}

// A PDF or EPS picture not prepared yet in this run is placed once it is, the canvas going
// on meanwhile under a progress sheet; one whose conversion passes its limit is placed as it
// is, marked with the reason, and Cancel places nothing.
TEST_F(CanvasDrop, PicturesNotPreparedYetArePlacedOnceTheyAre)
{
    QStringList sheets;
    // Records each message the progress sheet shows, so the test can check that exactly one sheet
    // appeared for the slow file.
    platform::ProgressWindow::setMonitor(
        [&](const platform::ProgressWindow& sheet, platform::ProgressWindow::Change change) {
            if (change == platform::ProgressWindow::Change::Message)
                sheets << sheet.message();
        });
    // Restores the monitor and the 30-second conversion limit even if an assertion ends the test
    // early.
    const auto restore = qScopeGuard([] {
        platform::ProgressWindow::setMonitor({});
        platform::setEPSConversionTimeLimit(30000);
    });
    // An EPS that loops forever. Its title includes a tag and the process id, so each file is new
    // to this run and needs preparing again.
    const auto endless = [](const char* tag) {
        return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 80 40\n%%Title: " + QByteArray(tag)
               + " " + QByteArray::number(QCoreApplication::applicationPid()) + "\n{ } loop\n";
    };
    // With a 300 ms limit the endless file passes the limit quickly and is placed as it is,
    // carrying a load error that says why.
    platform::setEPSConversionTimeLimit(300);
    const QString slow = file("slow.eps", endless("placed"));
    ASSERT_TRUE(canvas->makeNewImageFromContentsOfFile(slow, QPointF(200, 200), QSizeF()));
    EXPECT_EQ(count(), 0) << "placed before it was prepared";
    EXPECT_EQ(sheets,
              QStringList{QStringLiteral("Preparing the picture \u201cslow.eps\u201d\u2026")});
    ASSERT_TRUE(waitFor([&] { return count() == 1; }));
    const platform::ImagePtr picture = front()->imageOfType(LBGraphic::FillImageType);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->passedItsBound());
    EXPECT_TRUE(picture->loadError().contains(QLatin1String("took longer")))
        << qPrintable(picture->loadError());
    // 80 × 40 from the bounding box, centred on (200, 200): (200 − 40, 200 − 20).
    EXPECT_EQ(front()->bounds(), QRectF(160, 180, 80, 40));
    EXPECT_EQ(front()->imageFilePathOfType(LBGraphic::FillImageType), slow);
    EXPECT_TRUE(canvas->graphicIsSelected(front().get()));

    // Cancelled on its sheet: nothing placed, nothing kept of it.
    platform::setEPSConversionTimeLimit(30000);
    const QByteArray cancelled = endless("cancelled");
    ASSERT_TRUE(canvas->makeNewImageFromContentsOfFile(file("cancelled.eps", cancelled),
                                                       QPointF(100, 100), QSizeF()));
    // (Clicked with the mouse once it shows.)
    const auto cancelButton = [this] {
        QPushButton* button = steps::progressCancelButton(canvas->window());
        return button && button->isVisible() ? button : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return cancelButton() != nullptr; })) << "no sheet to cancel";
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return cancelButton() == nullptr; })) << "the sheet stayed";
    // Runs posted events so any placement still queued would happen before the count is checked.
    runPostedEvents();
    EXPECT_EQ(count(), 1);
    // Cancelling keeps no prepared result, so the same data would need preparing again.
    EXPECT_TRUE(platform::Image::needsPreparation(cancelled));
}

TEST_F(CanvasDrop, PictAndUnreadableFilesInsertNothing)
{
    const QString files[] = {
        file("old.pict", QByteArray(600, '\0')),
        file("broken.png", "not a picture"),
        file("notes.txt", "text"),
        QStringLiteral("/nonexistent/none.png"),
    };
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(canvas->makeNewImageFromContentsOfFile(path, QPointF(100, 100), QSizeF()));
    }
    EXPECT_EQ(count(), 0);
}

TEST_F(CanvasDrop, PicturesFromAPasteboardPreferPdfAndLandInTheMiddleOfThePage)
{
    QMimeData data;
    platform::Pasteboard pasteboard(&data);
    // Both TIFF and PDF are offered, and the expected PDF working file shows that PDF is chosen.
    pasteboard.declareTypes({platform::TIFFPboardType, platform::PDFPboardType});
    QImage bitmap(40, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    bitmap.save(&buffer, "TIFF");
    pasteboard.setData(tiff, platform::TIFFPboardType);
    pasteboard.setData(pdfData(QSizeF(80, 60)), platform::PDFPboardType);
    ASSERT_TRUE(canvas->makeNewImageFromPasteboard(pasteboard, QPointF(10, 10)));
    // The pasteboard picture is read asynchronously, so the test waits for it to be placed.
    ASSERT_TRUE(waitFor([&] { return count() == 1; })) << "placed once read";
    EXPECT_EQ(QFileInfo(front()->imageFilePathOfType(LBGraphic::FillImageType)).suffix(),
              QStringLiteral("pdf"));
    EXPECT_EQ(front()->bounds().size(), QSizeF(80, 60));

    // TIFF alone, pasted: the middle of the page, not of its visible part.
    platform::Pasteboard& general = platform::Pasteboard::generalPasteboard();
    general.declareTypes({platform::TIFFPboardType});
    general.setData(tiff, platform::TIFFPboardType);
    canvas->paste(nullptr);
    // The middle of the 612 × 792 page is (306, 396).
    EXPECT_EQ(front()->bounds().center(), QPointF(306, 396));
    EXPECT_EQ(undoName(), undoStrings("Paste"));

    // PICT data is refused.
    pasteboard.declareTypes({platform::PICTPboardType});
    pasteboard.setData(QByteArray(600, '\0'), platform::PICTPboardType);
    // The count stays at 2 from the two pictures placed above.
    EXPECT_FALSE(canvas->makeNewImageFromPasteboard(pasteboard, QPointF(10, 10)));
    EXPECT_EQ(count(), 2);
}

// ==== Drops ===============================================================================

// (One named as cameras name them: its suffix is read whatever its case.)
TEST_F(CanvasDrop, DroppedFilesCascadeFromTheDropPoint)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(picture("a.png", 20, 10)),
                  QUrl::fromLocalFile(picture("IMG_0002.PNG", 20, 10)),
                  QUrl::fromLocalFile(picture("c.png", 20, 10))});
    // The three files are placed from the drop point onward, each next one (10, 10) further along.
    // The last one ends up front-most, at layer index 0.
    EXPECT_EQ(drop(data, QPointF(100, 100)), Qt::CopyAction);
    ASSERT_EQ(count(), 3);
    const LBDocument::Layer& layer = document->pageGraphics().at(1);
    EXPECT_EQ(layer.at(2)->bounds().center(), QPointF(100, 100));
    EXPECT_EQ(layer.at(1)->bounds().center(), QPointF(110, 110));
    EXPECT_EQ(layer.at(0)->bounds().center(), QPointF(120, 120));
}

TEST_F(CanvasDrop, AStringBecomesATextBoxAtTheDropOneAndAHalfLinesWide)
{
    QMimeData data;
    data.setText(QStringLiteral("Dropped text"));
    EXPECT_EQ(drop(data, QPointF(200, 300)), Qt::CopyAction);
    ASSERT_EQ(count(), 1);
    auto* box = dynamic_cast<LBTextArea*>(front().get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contents()->string(), QStringLiteral("Dropped text"));
    const QSizeF line = box->requiredSize(1000000.0);
    // The box is as high as one line of its text and one and a half times as wide, measured with
    // an unbounded width so the text lays out on a single line.
    EXPECT_EQ(box->bounds(), QRectF(200, 300, line.width() * 1.5, line.height()));
    EXPECT_TRUE(canvas->graphicIsSelected(box));
}

TEST_F(CanvasDrop, AMergeFieldComesOutCentredOnThePointer)
{
    // A field dragged out of the editor: its image is the field's, 80 × 14.
    QWidget source;
    platform::Drag drag(&source);
    drag.pasteboard().declareTypes(
        {platform::StringPboardType, QStringLiteral("LBQFieldPboardType")});
    drag.pasteboard().setString(QStringLiteral("Name"), platform::StringPboardType);
    drag.pasteboard().setData("()", QStringLiteral("LBQFieldPboardType"));
    QImage image(80, 14, QImage::Format_ARGB32);
    image.fill(Qt::white);
    drag.setImage(image, QPoint(10, 3));
    Qt::DropAction taken = Qt::IgnoreAction;
    // The drag's runner replaces a real drag loop, which would end at once offscreen, with this
    // test's synthetic drop at (200, 300).
    platform::Drag::setRunner([&](platform::Drag& d) {
        taken = drop(*d.mimeData(), QPointF(200, 300));
        return taken;
    });
    drag.exec(Qt::CopyAction, Qt::CopyAction);
    EXPECT_EQ(taken, Qt::CopyAction);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(front()->bounds().topLeft(), QPointF(156, 294));
}

TEST_F(CanvasDrop, DroppedRichTextKeepsItsMergeFieldsWhenTheirListIsSound)
{
    struct Case
    {
        QByteArray fields;
        bool keepsField;
    };
    // In "Dear Name" the range {5, 4} covers "Name" and is kept. The range {5, 40} runs past the
    // text's end, and a dictionary where a list is expected is not a list of fields: in both of
    // those cases the field is dropped.
    const Case cases[] = {
        {"( { LBFieldRangeKey = \"{5, 4}\"; LBFieldDictKey = { LBPropertyName = First; }; } )",
         true},
        {"( { LBFieldRangeKey = \"{5, 40}\"; LBFieldDictKey = { LBPropertyName = First; }; } )",
         false},
        {"{ LBFieldRangeKey = \"{5, 4}\"; }", false},
    };
    double y = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.constData());
        // Each case drops 100 points lower, so the drop lands on empty canvas instead of on the
        // previous case's box.
        y += 100.0; // each on empty canvas, not onto the box before
        QMimeData data;
        platform::Pasteboard pasteboard(&data);
        pasteboard.declareTypes({platform::RTFDPboardType, LBQFieldPboardType});
        pasteboard.setAttributedString(platform::AttributedString(QStringLiteral("Dear Name")));
        pasteboard.setData(c.fields, LBQFieldPboardType);
        EXPECT_EQ(drop(data, QPointF(100, y)), Qt::CopyAction);
        auto* box = dynamic_cast<LBTextArea*>(front().get());
        ASSERT_NE(box, nullptr);
        const platform::AttributedString& text = box->contents()->attributedString();
        EXPECT_EQ(text.string(), QStringLiteral("Dear Name"));
        // Index 6 lies inside "Name", where the field should be. Index 2 lies inside "Dear", which
        // never carries it.
        const QVariant field = text.attribute(LBQFieldAttributeName, 6);
        EXPECT_EQ(field.toMap().value(QStringLiteral("LBPropertyName")).toString(),
                  c.keepsField ? QStringLiteral("First") : QString());
        EXPECT_FALSE(text.attribute(LBQFieldAttributeName, 2).isValid());
    }
}

TEST_F(CanvasDrop, ATextDragOfTheEditorIsLeftToTheEditor)
{
    auto box = addTextBox(QRectF(100, 100, 200, 50), QStringLiteral("Hello"));
    // After this notification the canvas treats the drag as the text editor's own. It accepts the
    // hover without opening an editor on the box beneath.
    platform::NotificationCenter::defaultCenter().post(LBDragStartedInTextViewNotification,
                                                       nullptr);
    EXPECT_TRUE(canvas->isDraggingTextFromTextView());
    QMimeData data;
    data.setText(QStringLiteral("moved"));
    EXPECT_EQ(hover(data, QPointF(150, 120)), Qt::CopyAction);
    EXPECT_EQ(canvas->editingGraphic(), nullptr); // no editor opened for it
    platform::NotificationCenter::defaultCenter().post(LBDragEndedInTextViewNotification, nullptr);
    EXPECT_FALSE(canvas->isDraggingTextFromTextView());
    Q_UNUSED(box);
}

TEST_F(CanvasDrop, TextDroppedOnTheEditedBoxIsAppended)
{
    auto box = addTextBox(QRectF(100, 100, 200, 50), QStringLiteral("Hello"));
    canvas->selectGraphic(box);
    canvas->startEditingGraphic(box, nullptr, false);
    ASSERT_EQ(canvas->editingGraphic(), box.get());
    QMimeData data;
    data.setText(QStringLiteral(" world"));
    // Dropped onto the box being edited, the text goes into that box instead of making a new one,
    // so the count stays at 1.
    EXPECT_EQ(drop(data, QPointF(150, 120)), Qt::CopyAction);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(box->contents()->string(), QStringLiteral("Hello world"));
}

TEST_F(CanvasDrop, AFileOverATextBoxOpensItsEditor)
{
    auto box = addTextBox(QRectF(100, 100, 200, 50), QStringLiteral("Hello"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(picture("a.png", 20, 10))});
    // Over empty canvas no editor opens. Over the box at (150, 120), the box's editor opens so the
    // file can go into its text.
    EXPECT_EQ(hover(data, QPointF(400, 400)), Qt::CopyAction);
    EXPECT_EQ(canvas->editingGraphic(), nullptr);
    EXPECT_EQ(hover(data, QPointF(150, 120)), Qt::CopyAction);
    EXPECT_EQ(canvas->editingGraphic(), box.get());
    // Leaving it for empty canvas ends the editing again.
    NotificationCount stopped(LBStopEditingTextDuringDrag, canvas);
    EXPECT_EQ(hover(data, QPointF(400, 400)), Qt::CopyAction);
    EXPECT_EQ(canvas->editingGraphic(), nullptr);
    EXPECT_EQ(stopped.count, 1);
}

TEST_F(CanvasDrop, AColourFillsTheGraphicUnderTheDropOpaque)
{
    auto target = add("target", QRectF(100, 100, 50, 50));
    QMimeData data;
    data.setColorData(QColor(0, 0, 255, 100));
    EXPECT_EQ(drop(data, QPointF(120, 120)), Qt::CopyAction);
    // The dropped colour's alpha of 100 is discarded, and the fill is set fully opaque.
    EXPECT_EQ(target->fillColor(), QColor(0, 0, 255));
    EXPECT_EQ(undoName(), undoStrings("Set Fill Color"));

    // On empty canvas nothing changes and the drop is refused.
    undo()->removeAllActions();
    EXPECT_EQ(drop(data, QPointF(400, 400)), Qt::IgnoreAction);
    closeStep();
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(CanvasDrop, UnusableDropsAreRefused)
{
    add("old", QRectF(10, 10, 10, 10));
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-something-else"), "data");
    EXPECT_EQ(drop(foreign, QPointF(100, 100)), Qt::IgnoreAction);

    QMimeData unreadable;
    unreadable.setUrls({QUrl::fromLocalFile(file("notes.txt", "text"))});
    EXPECT_EQ(drop(unreadable, QPointF(100, 100)), Qt::IgnoreAction);

    QMimeData badGraphics;
    // Data of the canvas's own graphics type that does not parse is refused like any unusable
    // data, with no step and no change to the layer.
    badGraphics.setData(QStringLiteral("application/x-quarn-print-line"), "( broken");
    undo()->removeAllActions();
    EXPECT_EQ(drop(badGraphics, QPointF(100, 100)), Qt::IgnoreAction);
    closeStep();
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(layer(), QStringList({"old"}));
}
