// Putting things into a design the ways a user does: Insert > Image File… (and its keys)
// with the file panel answered, Insert > Photo opening the drawer at the photos, a text from
// the text library, and a barcode field dragged from the fields drawer onto the label.

#include "KeyboardSteps.h"
#include "LargePictures.h"
#include "MessageLog.h"
#include "ProgramFixture.h"
#include "WaitFor.h"

#include "controls/LBGradientButton.h"
#include "graphics/LBTextArea.h"
#include "inspector/LBTextDrawerController.h"
#include "inspector/LBTextDrawerTableView.h"
#include "merge/LBFieldOutlineView.h"
#include "merge/LBFieldsController.h"
#include "platform/drawing/PDFReading.h"
#include "platform/ui/SegmentedControl.h"
#include "shapes/LBBarcodeImage.h"
#include "window/LBDrawerController.h"
#include "window/LBEditController.h"

#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineF>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <functional>

namespace {

class InsertCommands : public ProgramFixture
{
protected:
    LBDrawerController* drawer() const
    {
        return dynamic_cast<LBDrawerController*>(window->designController()->drawerController());
    }

    // The design drawer open at its fields tab's miscellaneous list, scrolled to the Code128
    // barcode's row (the row in `row`); nullptr without it.
    LBFieldOutlineView* code128Row(QModelIndex* row)
    {
        if (!drawer())
            return nullptr;
        drawer()->tabButton(6)->click();
        runPostedEvents();
        auto* fields =
            dynamic_cast<LBFieldsController*>(drawer()->browser(DesignDrawer::FieldsMode));
        if (!fields)
            return nullptr;
        fields->segmentedControl()->setSelectedSegment(2);
        fields->fieldsButtonAction();
        LBFieldOutlineView* outline = fields->fieldTable();
        *row = steps::rowNamed(outline, QStringLiteral("Code128 Barcode"));
        if (!row->isValid())
            return nullptr;
        outline->scrollTo(*row);
        runPostedEvents();
        return outline;
    }
};

} // namespace

TEST_F(InsertCommands, ImageFileAsksForPicturesAndPlacesThemOnTheLabel)
{
    openDocument();
    enterDesign();
    const qsizetype before = layer().size();
    // Ctrl+Shift+I opens the panel on the window.
    QFileDialog* panel = panelFromKeys<QFileDialog>(window->window(), Qt::Key_I,
                                                    Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(panel, nullptr) << "Ctrl+Shift+I opened no panel";
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    // Never in the program's working folder, which the user did not choose.
    EXPECT_NE(panel->directory(), QDir::current());
    const QString logo = pictureFile("Logo.png", QSize(40, 30));
    answerPanel(panel, logo);
    ASSERT_EQ(layer().size(), before + 1);
    const auto* image = dynamic_cast<const LBImage*>(layer().first().get());
    ASSERT_NE(image, nullptr);
    // At its natural size (its pixels at the file's resolution).
    EXPECT_EQ(image->bounds().size(), platform::Image::fromFile(logo)->size());
    EXPECT_TRUE(alerts.isEmpty());

    // A file that is no picture: the user is told which, and the design is unchanged.
    const QString notes = folder.filePath(QStringLiteral("Notes.png"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    ASSERT_TRUE(choose("importAction:"));
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Where the user chose the last file.
    EXPECT_EQ(panel->directory(), QDir(folder.path()));
    answerPanel(panel, notes);
    EXPECT_EQ(layer().size(), before + 1);
    EXPECT_EQ(alerts.messages(), QStringList{"The file “Notes.png” cannot be imported."});
}

// Insert > Image File… with a camera's photo of 7360 × 4912 pixels (more than Qt reads by
// default) places it, fitted to the page, and it draws; a PNG or PSD stating 60,000 × 60,000
// pixels is refused with its size.
TEST_F(InsertCommands, ACameraPhotoIsPlacedAndOneTooLargeIsRefusedWithItsSize)
{
    RecordedAlerts said;
    openDocument();
    enterDesign();
    const qsizetype before = layer().size();
    const QString photo = folder.filePath(QStringLiteral("Camera.jpg"));
    {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plainJpeg(QSize(7360, 4912)));
    }
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, photo);
    ASSERT_EQ(layer().size(), before + 1) << said.allTexts().join(u'\n').toStdString();
    EXPECT_TRUE(said.isEmpty()) << said.allTexts().join(u'\n').toStdString();
    const auto* image = dynamic_cast<const LBImage*>(layer().first().get());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->imageOfType(LBGraphic::FillImageType));
    // Fitted to the page, its proportions kept.
    const QRectF page = canvas()->visiblePageRect();
    EXPECT_LE(image->bounds().width(), page.width() + 0.01);
    EXPECT_LE(image->bounds().height(), page.height() + 0.01);
    EXPECT_NEAR(image->bounds().width() / image->bounds().height(), 7360.0 / 4912.0, 0.001);
    // Its grey is on the canvas where it lies.
    const QPoint middle = canvas()->convertToWidget(image->bounds().center()).toPoint();
    ASSERT_TRUE(waitFor([&] { return qGray(canvas()->grab().toImage().pixel(middle)) == 128; }))
        << "the photo does not draw";

    // Told by its header alone, of every kind alike.
    const struct
    {
        const char* name;
        QByteArray data;
    } huge[] = {{"Huge.png", pngStating(QSize(60000, 60000), 8)},
                {"Huge.psd", psdStating(QSize(60000, 60000))}};
    for (const auto& file : huge) {
        SCOPED_TRACE(file.name);
        const QString path = folder.filePath(QString::fromUtf8(file.name));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.data);
        }
        said.clear();
        ASSERT_TRUE(choose("importAction:"));
        panel = openPanel();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, path);
        EXPECT_EQ(layer().size(), before + 1);
        EXPECT_EQ(said.allTexts(),
                  (QStringList{QStringLiteral("The file \u201c%1\u201d cannot be imported.")
                                   .arg(QString::fromUtf8(file.name)),
                               QStringLiteral("The picture is %1 \u00d7 %1 pixels (%2 "
                                              "megapixels), more than Veltrin can read.")
                                   .arg(QStringLiteral("%L1").arg(60000),
                                        QStringLiteral("%L1").arg(3600))}));
    }
}

// A picture of a kind the program reads, but damaged, is refused with what is wrong with
// it: a BMP whose rows are stored top-down cannot be run-length encoded.
TEST_F(InsertCommands, ADamagedPictureIsRefusedWithWhatIsWrongWithIt)
{
    RecordedAlerts said;
    openDocument();
    enterDesign();
    const qsizetype before = layer().size();
    // 2 x 2 pixels of 8 bits, run-length encoded, its height negative (top-down).
    const QByteArray runs("\x02\x01\x00\x00\x02\x01\x00\x01", 8);
    QByteArray bmp;
    {
        QDataStream out(&bmp, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("BM", 2);
        out << quint32(62 + runs.size()) << quint32(0) << quint32(62) // file header
            << quint32(40) << qint32(2) << qint32(-2) << quint16(1) << quint16(8) << quint32(1)
            << quint32(runs.size()) << quint32(2835) << quint32(2835) << quint32(2) << quint32(0)
            << quint32(0x0000ff) << quint32(0xff0000); // two colours
        out.writeRawData(runs.constData(), int(runs.size()));
    }
    const QString upside = folder.filePath(QStringLiteral("Upside.bmp"));
    QFile file(upside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, upside);
    EXPECT_EQ(layer().size(), before);
    EXPECT_EQ(said.allTexts(),
              (QStringList{QStringLiteral("The file \u201cUpside.bmp\u201d cannot be imported."),
                           QStringLiteral("The BMP picture is damaged: its rows are stored "
                                          "top-down and run-length encoded, which BMP does not "
                                          "allow.")}));
}

// A PICT picture, which this system has no decoder for, is refused saying so, whether its
// file is chosen with Insert > Image File…, pasted as a file, or its picture pasted.
TEST_F(InsertCommands, APictPictureIsRefusedSayingThereIsNoDecoderForIt)
{
    RecordedAlerts said;
    openDocument();
    enterDesign();
    // The file header, the picture's size and frame, and the version 2 opcode.
    QByteArray pict(512, '\0');
    pict += QByteArray("\x00\x40\x00\x00\x00\x00\x00\x20\x00\x20", 10);
    pict += QByteArray("\x00\x11\x02\xff\x0c\x00", 6) + QByteArray(64, '\0');
    const QString logo = textFile("Logo.pict", pict);
    const QString reason = QStringLiteral(
        "Veltrin cannot read PICT pictures: this system has no PICT decoder. Save the picture "
        "as PNG, TIFF or PDF and place that file.");
    const QString fileRefused =
        QStringLiteral("The file \u201cLogo.pict\u201d cannot be imported.");
    const struct
    {
        const char* road;
        std::function<void()> take;
        QString message;
    } roads[] = {
        {"Insert > Image File\u2026",
         [&] {
             ASSERT_TRUE(choose("importAction:"));
             QFileDialog* panel = openPanel();
             ASSERT_NE(panel, nullptr);
             answerPanel(panel, logo);
         },
         fileRefused},
        {"Edit > Paste of the file",
         [&] {
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(logo)});
             QGuiApplication::clipboard()->setMimeData(data);
             ASSERT_TRUE(choose("paste:"));
         },
         fileRefused},
        {"Edit > Paste of the picture",
         [&] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("image/x-pict"), pict.mid(512));
             QGuiApplication::clipboard()->setMimeData(data);
             ASSERT_TRUE(choose("paste:"));
         },
         QStringLiteral("The picture on the clipboard cannot be pasted.")},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        said.clear();
        const qsizetype before = layer().size();
        r.take();
        EXPECT_EQ(layer().size(), before);
        EXPECT_EQ(said.allTexts(), (QStringList{r.message, reason}));
    }
}

TEST_F(InsertCommands, APdfThatKeepsItsReaderBusyIsRefusedAloudAfterItsTime)
{
    openDocument();
    enterDesign();
    const qsizetype before = layer().size();
    // A damaged PDF whose repair would take poppler seconds (minutes, grown larger).
    QByteArray busy = "%PDF-1.4\n";
    for (int i = 0; i < 600; ++i)
        busy += "trailer\n<< /Root 1 0 R 0 0 0 0 0 0 0 0 0 0\n";
    const QString path = folder.filePath(QStringLiteral("Damaged.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(busy);
    file.close();
    // A short limit for this test only, given back however the test ends.
    platform::setPDFReadingTimeLimit(100);
    const std::unique_ptr<void, void (*)(void*)> limitBack(
        this, [](void*) { platform::setPDFReadingTimeLimit(10000); });
    MessageLog log;
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, path);
    // Read away from the window: the refusal comes once the reading is over.
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(layer().size(), before);
    EXPECT_EQ(alerts.messages(), QStringList{"The file “Damaged.pdf” cannot be imported."});
    // Refused for the time its reading took, not for a damage the reader saw at once.
    EXPECT_TRUE(log.contains(QStringLiteral("took longer"))) << qPrintable(log.messages.join('\n'));
}

TEST_F(InsertCommands, PhotoShapeAndTextLibraryOpenTheDrawerAtTheirBrowser)
{
    openDocument();
    enterDesign();
    ASSERT_NE(drawer(), nullptr);
    struct Row
    {
        const char* selector;
        qint64 mode;
    };
    for (const Row& row : {Row{"insertPhotoAction:", 2}, Row{"insertShapeAction:", 0},
                           Row{"insertiCorbeilImageAction:", 3}, Row{"toggleTextPanel:", 4}}) {
        window->designController()->openDrawer(false, true, true);
        ASSERT_TRUE(choose(row.selector)) << row.selector;
        EXPECT_TRUE(window->designController()->drawerIsOpen()) << row.selector;
        EXPECT_EQ(drawer()->mode(), row.mode) << row.selector;
    }
    // Without the suppression the hint explains how to insert.
    defaults().setBool(false, QStringLiteral("DisableInsertMenuAlert"));
    ASSERT_TRUE(choose("insertPhotoAction:"));
    EXPECT_EQ(alerts.messages().last(), "Insert");
}

// A text of the library wider than the label (its greeting on a small label) is
// double-clicked into the design: it lands on the label, shrunk to fit it, its text shrunk
// with it so that it still shows whole.
TEST_F(InsertCommands, ATextFromTheLibraryLandsInsideTheLabel)
{
    openDocument();
    enterDesign();
    ASSERT_TRUE(choose("toggleTextPanel:"));
    auto* list = window->window()->findChild<LBTextDrawerTableView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && list->model()->rowCount() > 0; }));
    const QRectF label = canvas()->visiblePageRect();
    const std::shared_ptr<LBGraphic> wide =
        LBTextDrawerController::textObjectForObject(list->controller()->objects().first());
    ASSERT_NE(wide, nullptr);
    ASSERT_GT(wide->bounds().width(), label.width()) << "the first text fits the label anyway";

    const QModelIndex first = list->model()->index(0, 0);
    const QPoint at = list->visualRect(first).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return canvas()->editingGraphic() != nullptr; }))
        << "the double-click inserted no text";
    auto* box = dynamic_cast<LBTextArea*>(canvas()->editingGraphic());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(label.contains(box->bounds()))
        << "the text lies beside the label: " << box->bounds().x() << ", " << box->bounds().y()
        << ", " << box->bounds().width() << " × " << box->bounds().height();
    // Every line whole on one line, as in the library.
    EXPECT_LE(box->requiredSize(LBTextArea::maxSize().width()).width(), box->bounds().width() + 1);
}

TEST_F(InsertCommands, ABarcodeFieldDraggedOntoTheLabelPlacesABarcode)
{
    openDocument();
    enterDesign();
    QModelIndex code128;
    LBFieldOutlineView* outline = code128Row(&code128);
    ASSERT_NE(outline, nullptr) << "the fields drawer shows no Code128 barcode";

    // The drag ends on the label: the drop events reach the canvas there.
    const QPoint onLabel = canvas()->convertToWidget(QPointF(72, 36)).toPoint();
    steps::dropNextDragOn(canvas(), onLabel, Qt::CopyAction);
    const qsizetype before = layer().size();
    steps::dragRow(outline, code128);

    ASSERT_EQ(layer().size(), before + 1);
    const auto* barcode = dynamic_cast<const LBBarcodeImage*>(layer().first().get());
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->barcodeType(), 1);
    EXPECT_FALSE(barcode->bounds().isEmpty());
}

// A barcode dropped near an edge of the label lies inside it: at its own size it would
// stand out over the edge, where it is cut off in print.
TEST_F(InsertCommands, ANewBarcodeFitsInsideTheLabelItIsDroppedOn)
{
    openDocument();
    enterDesign();
    QModelIndex code128;
    LBFieldOutlineView* outline = code128Row(&code128);
    ASSERT_NE(outline, nullptr) << "the fields drawer shows no Code128 barcode";

    const QRectF label = canvas()->visiblePageRect();
    ASSERT_FALSE(label.isEmpty());
    const QPointF corners[] = {label.topLeft() + QPointF(3, 3), label.bottomRight() - QPointF(3, 3),
                               label.topRight() + QPointF(-3, 3)};
    for (const QPointF& at : corners) {
        SCOPED_TRACE(QStringLiteral("dropped at %1, %2").arg(at.x()).arg(at.y()).toStdString());
        steps::dropNextDragOn(canvas(), canvas()->convertToWidget(at).toPoint(), Qt::CopyAction);
        const qsizetype before = layer().size();
        steps::dragRow(outline, code128);
        ASSERT_EQ(layer().size(), before + 1);
        const auto* barcode = dynamic_cast<const LBBarcodeImage*>(layer().first().get());
        ASSERT_NE(barcode, nullptr);
        const QRectF placed = barcode->bounds();
        EXPECT_TRUE(label.adjusted(-0.01, -0.01, 0.01, 0.01).contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
            << " on a label of " << label.width() << "x" << label.height();
        // Near where it was dropped, and no larger than it was made.
        EXPECT_LT(QLineF(placed.center(), at).length(), label.width());
        EXPECT_LE(placed.width(), LBFieldsController::barcodeImageForPropertyName(
                                      QStringLiteral("kLBCode128Property"))
                                          ->bounds()
                                          .width()
                                      + 0.01);
    }
}
