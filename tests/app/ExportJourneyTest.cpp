// Address labels from imported records, exported as a user does it: File > Import
// Comma-Separated Records… with its panel, then File > Export… in preview with the full
// sheet chosen in the export panel, and the PDF read back: one page per sheet of records,
// each record's name on its sheet. The export panel itself: the document's name proposed,
// one chooser of the format, options that keep their places, the last export's choices
// offered again. Pictures placed with File > Import… keep their kind in an exported PDF,
// which is titled after the document. The name takes the format's extension; an export
// that does not fit the disk says why and leaves the file it would have replaced. File >
// Print Online… offers the design as a PDF through the same panel.

#include "FieldDesign.h"
#include "FileTestSupport.h"
#include "KeyboardSteps.h"
#include "ProgramFixture.h"
#include "SmallDisk.h"

#include "document/DimensionInfo.h"
#include "graphics/LBTextArea.h"
#include "merge/LBExportPanel.h"
#include "merge/LBMergeServices.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/PrintOperation.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <optional>

namespace {

// The compression of every picture a PDF holds ("DCTDecode" for JPEG, "FlateDecode" for
// lossless), sorted.
QStringList pictureFilters(const QByteArray& pdf)
{
    static const QRegularExpression picture(QStringLiteral(R"(/Subtype\s*/Image(.*?)>>)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression filter(QStringLiteral(R"(/Filter\s*/(\w+))"));
    QStringList filters;
    for (auto it = picture.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QRegularExpressionMatch named = filter.match(it.next().captured(1));
        filters << (named.hasMatch() ? named.captured(1) : QStringLiteral("none"));
    }
    filters.sort();
    return filters;
}

class ExportJourney : public ProgramFixture
{
protected:
    // File > Export… by its keys in the window: the panel it opens.
    LBExportPanel* openExportPanel()
    {
        return panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
    }

    // A label design holding a text box with the first column of the imported records.
    static std::unique_ptr<LBDocument> addressLabels()
    {
        return designWithFieldBox(QStringLiteral("Import 1"), QStringLiteral("Import 1"));
    }
};

} // namespace

TEST_F(ExportJourney, ImportedRecordsExportAsASheetPerTenRecords)
{
    std::unique_ptr<LBDocument> design = addressLabels();
    openDocument(design.get());
    ASSERT_EQ(window->mode(), LBWindowController::PreviewMode);
    const qint64 perSheet =
        DimensionInfo::integer(document->dimensionInfo(), DimensionInfo::numRows)
        * DimensionInfo::integer(document->dimensionInfo(), DimensionInfo::numColumns);
    ASSERT_EQ(perSheet, 10);

    // Twelve records, one name each, through the File menu and its panel.
    QByteArray names;
    for (int i = 1; i <= 12; ++i)
        names += "Person " + QByteArray::number(i) + "\n";
    ASSERT_TRUE(choose("importText:", 1));
    QFileDialog* importPanel = openPanel();
    ASSERT_NE(importPanel, nullptr);
    answerPanel(importPanel, textFile("People.csv", names));
    ASSERT_TRUE(steps::importEnded(*window)) << "the import did not end";
    qint64 columns = 0;
    ASSERT_EQ(document->importTextArrayAndColumnCount(&columns).size(), 12);

    // File > Export… by its keys, back in the window: a PDF of the full sheets.
    LBExportPanel* exportPanel = openExportPanel();
    ASSERT_NE(exportPanel, nullptr);
    EXPECT_EQ(exportPanel->formatPopup()->currentIndex(), LBExportPanel::PDF);
    // Beside the document, with the proposed name.
    EXPECT_EQ(QFileInfo(exportPanel->directory().absolutePath()).canonicalFilePath(),
              QFileInfo(document->fileName()).canonicalPath());
    EXPECT_EQ(exportPanel->selectedFiles().value(0).section(u'/', -1),
              QStringLiteral("Labels.pdf"));
    exportPanel->sizeMatrix()->button(1)->click();
    const QString pdfPath = folder.filePath(QStringLiteral("Labels.pdf"));
    answerPanel(exportPanel, pdfPath);
    EXPECT_TRUE(alerts.messages().filter(QStringLiteral("could not be exported")).isEmpty())
        << alerts.messages().join(u'\n').toStdString();

    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(pdfPath);
    ASSERT_NE(pdf, nullptr);
    ASSERT_EQ(pdf->numPages(), 2);
    const std::unique_ptr<Poppler::Page> first = pdf->page(0);
    const QString firstText = first->text(QRectF());
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(firstText.contains(QStringLiteral("Person %1").arg(i))) << i;
    EXPECT_FALSE(firstText.contains(QStringLiteral("Person 11")));
    // Each name lies in its own label's cell.
    const QVariantMap& layout = document->dimensionInfo();
    const auto real = [&layout](const QString& key) { return DimensionInfo::real(layout, key); };
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = first->textList();
    int placed = 0;
    for (std::size_t w = 0; w + 1 < boxes.size(); ++w) {
        if (boxes[w]->text() != QLatin1String("Person"))
            continue;
        const int record = boxes[w + 1]->text().toInt();
        const DimensionInfo::Cell cell = DimensionInfo::cellOfLabel(layout, record);
        const QRectF label(
            real(DimensionInfo::leftMargin)
                + cell.column
                      * (real(DimensionInfo::labelWidth) + real(DimensionInfo::hLabelSpace)),
            real(DimensionInfo::topMargin)
                + cell.row * (real(DimensionInfo::labelHeight) + real(DimensionInfo::vLabelSpace)),
            real(DimensionInfo::labelWidth), real(DimensionInfo::labelHeight));
        EXPECT_TRUE(label.contains(boxes[w]->boundingBox())) << "Person " << record;
        ++placed;
    }
    EXPECT_EQ(placed, 10);
    const QString secondText = pdf->page(1)->text(QRectF());
    EXPECT_TRUE(secondText.contains(QStringLiteral("Person 11")));
    EXPECT_TRUE(secondText.contains(QStringLiteral("Person 12")));
}

// The panel proposes the document's name and offers one chooser of the format; its options
// stay in their places whatever the format, so the field the user clicks is the one typed
// into; the format, size and resolution of an export are the next panel's.
TEST_F(ExportJourney, ThePanelNamesTheDocumentKeepsItsOptionsInPlaceAndRemembers)
{
    openDocument();
    LBExportPanel* panel = openExportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->selectedFiles().value(0).section(u'/', -1), QStringLiteral("Labels.pdf"));
    // The save panel's own "Files of type" chooser is not shown beside the format's.
    const auto* types = panel->findChild<QWidget*>(QStringLiteral("fileTypeCombo"));
    EXPECT_TRUE(!types || !types->isVisibleTo(panel)) << "a second chooser of the file type";
    QComboBox* formats = panel->formatPopup();
    // A widget's place: its left edge and the middle of its height (a pop-up and a slider
    // of one row differ in height).
    const auto place = [panel](const QWidget* widget) {
        return widget->mapTo(panel, QPoint(0, widget->rect().center().y()));
    };
    const QPoint formatPlace = place(formats);
    std::optional<QPoint> resolutionPlace;
    std::optional<QPoint> optionPlace;
    for (int format : {LBExportPanel::TIFF, LBExportPanel::JPEG, LBExportPanel::PNG,
                       LBExportPanel::PDF, LBExportPanel::TIFF}) {
        SCOPED_TRACE(formats->itemText(format).toStdString());
        formats->setCurrentIndex(format);
        Q_EMIT formats->activated(format);
        runPostedEvents();
        EXPECT_EQ(place(formats), formatPlace);
        // Each option shown where it was shown before; compression and quality take turns.
        if (const QWidget* box = panel->resolutionBox(); !box->isHidden()) {
            EXPECT_EQ(place(box), resolutionPlace.value_or(place(box)));
            resolutionPlace = place(box);
        }
        for (const QWidget* option : std::initializer_list<const QWidget*>{
                 panel->compressionPopup(), panel->qualitySlider()}) {
            if (option->isHidden())
                continue;
            EXPECT_EQ(place(option), optionPlace.value_or(place(option)));
            optionPlace = place(option);
        }
    }
    ASSERT_TRUE(resolutionPlace && optionPlace);

    // PNG of the full sheet at 150 dpi, exported; the next panel offers the same.
    formats->setCurrentIndex(LBExportPanel::PNG);
    Q_EMIT formats->activated(LBExportPanel::PNG);
    panel->sizeMatrix()->button(1)->click();
    QLineEdit* resolution = panel->resolutionBox()->lineEdit();
    resolution->selectAll();
    QTest::keyClicks(resolution, QStringLiteral("150 dpi"));
    Q_EMIT resolution->editingFinished();
    answerPanel(panel, folder.filePath(QStringLiteral("Sheet.png")));
    ASSERT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Sheet.png"))));
    EXPECT_TRUE(alerts.messages().filter(QStringLiteral("could not be exported")).isEmpty())
        << alerts.messages().join(u'\n').toStdString();

    LBExportPanel* again = openExportPanel();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, panel);
    EXPECT_EQ(again->formatPopup()->currentIndex(), LBExportPanel::PNG);
    EXPECT_TRUE(again->fullSheet());
    EXPECT_EQ(again->resolutionBox()->currentText(), QStringLiteral("150 dpi"));
    EXPECT_EQ(again->selectedFiles().value(0).section(u'/', -1), QStringLiteral("Labels.png"));
    again->reject();
}

TEST_F(ExportJourney, PrintOnlineOffersTheDesignAsAPdfThroughTheExportPanel)
{
    openDocument();
    ASSERT_TRUE(choose("printOnline:"));
    QPointer<QDialog> sheet;
    ASSERT_TRUE(waitFor([&] {
        for (QDialog* dialog : window->window()->findChildren<QDialog*>()) {
            if (dialog->isVisible() && dialog->windowTitle() == QStringLiteral("Print Online"))
                sheet = dialog;
        }
        return sheet != nullptr;
    })) << "File > Print Online… showed no sheet on the window";
    QPushButton* save = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text().startsWith(QStringLiteral("Save as PDF")))
            save = button;
    }
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    runPostedEvents();
    EXPECT_TRUE(!sheet || !sheet->isVisible()) << "the sheet stayed";
    LBExportPanel* panel = openPanel<LBExportPanel>();
    ASSERT_NE(panel, nullptr) << "no export panel after Save as PDF";
    EXPECT_EQ(panel->formatPopup()->currentIndex(), LBExportPanel::PDF);
    answerPanel(panel, folder.filePath(QStringLiteral("Online.pdf")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Online.pdf"))));
}

// A PNG and a JPEG placed with File > Import… and the design exported as PDF, one label and
// the full sheet: the PNG stays lossless, the JPEG stays JPEG, and the file is titled after
// the document and made by the program.
TEST_F(ExportJourney, PicturesKeepTheirKindInAnExportedPdfTitledAfterTheDocument)
{
    openDocument();
    enterDesign();
    QImage stripes(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 4) % 2 ? qRgb(200, 30, 30) : qRgb(20, 20, 160));
    for (const char* name : {"Logo.png", "Photo.jpg"}) {
        const QString path = folder.filePath(QLatin1String(name));
        ASSERT_TRUE(stripes.save(path));
        ASSERT_TRUE(choose("importAction:"));
        QFileDialog* importPanel = openPanel();
        ASSERT_NE(importPanel, nullptr);
        answerPanel(importPanel, path);
    }
    ASSERT_EQ(layer().size(), 2);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();

    for (const auto& [size, name] : {std::pair{0, "Label.pdf"}, std::pair{1, "Sheet.pdf"}}) {
        SCOPED_TRACE(name);
        LBExportPanel* panel = openExportPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->formatPopup()->currentIndex(), LBExportPanel::PDF);
        panel->sizeMatrix()->button(size)->click();
        const QString path = folder.filePath(QLatin1String(name));
        answerPanel(panel, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << alerts.messages().join(u'\n').toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(pictureFilters(bytes),
                  QStringList({QStringLiteral("DCTDecode"), QStringLiteral("FlateDecode")}));
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
        ASSERT_NE(pdf, nullptr);
        EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Labels"));
        EXPECT_EQ(pdf->info(QStringLiteral("Creator")), QStringLiteral("Veltrin"));
    }
}

// A picture missing from the document (its file deleted from the package by hand, as the
// open told) is told before a print or an export, named as the open names it: Cancel stops
// there, going on makes the labels without it. One on a layer that does not print is no
// loss, and is not told.
TEST_F(ExportJourney, AMissingPictureIsToldBeforeAPrintOrAnExport)
{
    const QString package = folder.filePath(QStringLiteral("Labels.quarnlb"));
    {
        LBDocument design;
        design.printLayerAtIndex(0, false);
        for (const auto& [layer, name] : {std::pair{1, "holiday.png"}, std::pair{0, "notes.png"}}) {
            auto image = std::make_shared<LBImage>();
            image->setBoundsNoOtherChanges(QRectF(10, 10, 40, 30));
            design.insertGraphic(image, 0, layer);
            image->setImageFilePath(pictureFile(name, QSize(40, 30), Qt::red), true, false,
                                    LBGraphic::FillImageType);
        }
        platform::Error error;
        ASSERT_TRUE(design.saveToFile(package, LBDocument::LabelDocumentType,
                                      platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }
    const QStringList members = QDir(package).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(members.size(), 2);
    for (const QString& member : members)
        ASSERT_TRUE(QFile::remove(QDir(package).filePath(member)));
    openSavedDocument(package);
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "nothing told on opening";
    const QString told = QStringLiteral("The picture \u201choliday.png\u201d of the image in the "
                                        "layer \u201cForeground\u201d of page 1 is missing from "
                                        "the document.");
    ASSERT_TRUE(alerts.informativeTexts().value(0).contains(told))
        << alerts.informativeTexts().value(0).toStdString();

    int printPanels = 0;
    platform::PrintOperation::setPanelHandler([&printPanels](QPrinter&) {
        ++printPanels;
        return false;
    });
    const auto panelsBack = qScopeGuard([] { platform::PrintOperation::setPanelHandler({}); });
    struct Case
    {
        const char* what;
        bool print;
        int format; // of the export
        int answer;
    };
    const Case cases[] = {
        {"Print…, then Cancel", true, 0, platform::Alert::FirstButtonReturn},
        {"Print…, then Print Anyway", true, 0, platform::Alert::SecondButtonReturn},
        {"a PDF of the sheet, then Cancel", false, LBExportPanel::PDF,
         platform::Alert::FirstButtonReturn},
        {"a PDF of the sheet, then Export Anyway", false, LBExportPanel::PDF,
         platform::Alert::SecondButtonReturn},
        {"a PNG of the label, then Export Anyway", false, LBExportPanel::PNG,
         platform::Alert::SecondButtonReturn},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        alerts.answerEvery(c.answer);
        printPanels = 0;
        const QString exported =
            folder.filePath(QStringLiteral("Export%1.%2").arg(++n).arg(c.format ? "png" : "pdf"));
        if (c.print) {
            ASSERT_TRUE(choose("prePrintAction:"));
        } else {
            LBExportPanel* panel = openExportPanel();
            ASSERT_NE(panel, nullptr);
            panel->formatPopup()->setCurrentIndex(c.format);
            Q_EMIT panel->formatPopup()->activated(c.format);
            panel->sizeMatrix()->button(c.format == LBExportPanel::PDF ? 1 : 0)->click();
            answerPanel(panel, exported);
        }
        ASSERT_EQ(alerts.size(), 1) << alerts.messages().join(u'\n').toStdString();
        EXPECT_EQ(alerts.first().messageText,
                  QStringLiteral("A picture of the document \u201cLabels.quarnlb\u201d would be "
                                 "left out."));
        EXPECT_EQ(alerts.first().informativeText,
                  told + QStringLiteral("\n\nCancel to put it back or place it again first."));
        EXPECT_EQ(alerts.first().buttons, (QStringList{QStringLiteral("Cancel"),
                                                       c.print ? QStringLiteral("Print Anyway")
                                                               : QStringLiteral("Export Anyway")}));
        const bool goesOn = c.answer == platform::Alert::SecondButtonReturn;
        if (c.print) {
            EXPECT_TRUE(waitFor([&] { return printPanels == (goesOn ? 1 : 0); }));
            runPostedEvents();
            EXPECT_EQ(printPanels, goesOn ? 1 : 0);
        } else {
            EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(exported) == goesOn; }));
            runPostedEvents();
            EXPECT_EQ(QFileInfo::exists(exported), goesOn);
        }
    }
}

// Exporting leaves the design's selection as it was, as cancelling the panel does, and
// leaves nothing to undo.
TEST_F(ExportJourney, TheSelectionStaysAsItWas)
{
    openDocument();
    enterDesign();
    const QString picture = pictureFile("Logo.png", QSize(40, 30));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(choose("importAction:"));
        QFileDialog* importPanel = openPanel();
        ASSERT_NE(importPanel, nullptr);
        answerPanel(importPanel, picture);
    }
    ASSERT_EQ(layer().size(), 2);
    // The back picture clicked, as a user selects it.
    const LBGraphicPtr back = layer().at(1);
    back->setBounds(QRectF(150, 20, 40, 30));
    canvas()->clearSelection();
    const QPoint at = canvas()->convertToWidget(back->bounds().center()).toPoint();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at);
    runPostedEvents();
    ASSERT_EQ(canvas()->selectedGraphics(true), QList<LBGraphicPtr>{back});
    const int steps = document->undoManager()->undoCount();

    for (const bool exporting : {false, true}) {
        SCOPED_TRACE(exporting ? "exported" : "cancelled");
        LBExportPanel* panel = openExportPanel();
        ASSERT_NE(panel, nullptr);
        if (exporting)
            answerPanel(panel, folder.filePath(QStringLiteral("Label.pdf")));
        else
            panel->reject();
        runPostedEvents();
        EXPECT_EQ(canvas()->selectedGraphics(true), QList<LBGraphicPtr>{back});
        EXPECT_EQ(document->undoManager()->undoCount(), steps);
    }
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Label.pdf"))));
}

// The file's name takes the extension of the format chosen in the panel: shown as the
// format changes, replaced or added when the typed name says otherwise, so that a PNG
// never lands in a ".pdf" file.
TEST_F(ExportJourney, TheNameTakesTheExtensionOfTheChosenFormat)
{
    openDocument();
    const struct
    {
        const char* typed;
        LBExportPanel::Format format;
        const char* written;
        QByteArray magic;
    } cases[] = {
        {"Sheet.pdf", LBExportPanel::PNG, "Sheet.png", "\x89PNG"},
        {"Sheet", LBExportPanel::JPEG, "Sheet.jpg", "\xff\xd8\xff"},
        {"Sheet.v2", LBExportPanel::TIFF, "Sheet.v2.tif", ""},
        {"Sheet.JPEG", LBExportPanel::JPEG, "Sheet.JPEG", "\xff\xd8\xff"},
        {"Sheet.tiff", LBExportPanel::PDF, "Sheet.pdf", "%PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        LBExportPanel* panel = openExportPanel();
        ASSERT_NE(panel, nullptr);
        panel->sizeMatrix()->button(0)->click();
        QComboBox* formats = panel->formatPopup();
        formats->setCurrentIndex(c.format);
        Q_EMIT formats->activated(c.format);
        // The proposed name follows the format at once.
        const auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(QFileInfo(field->text()).completeBaseName(), QStringLiteral("Labels"));
        EXPECT_EQ(QFileInfo(field->text()).suffix(),
                  LBExportPanel::nameWithExtension(QStringLiteral("x"), c.format).mid(2));
        answerPanel(panel, folder.filePath(QLatin1String(c.typed)));
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        const QString written = folder.filePath(QLatin1String(c.written));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing at " << c.written;
        const QByteArray head = file.read(4);
        if (c.format == LBExportPanel::TIFF)
            EXPECT_TRUE(head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4))
                << head.toHex().data();
        else
            EXPECT_TRUE(head.startsWith(c.magic)) << head.toHex().data();
        if (qstrcmp(c.typed, c.written) != 0) {
            EXPECT_FALSE(QFileInfo::exists(folder.filePath(QLatin1String(c.typed))));
        }
    }
}

// An export onto a disk without room for it: the alert says why, the file of that name
// already there is as it was, and nothing is left beside it, in every format, of one label
// and of the full sheet; a disk full to the last byte too (once written as if the user had
// cancelled).
TEST_F(ExportJourney, AnExportThatDoesNotFitTheDiskSaysWhyAndLeavesTheOldFile)
{
    SmallDisk disk(400);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    // A picture of noise, which no format makes small, placed on the label.
    QImage noise(300, 300, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000u);
    const QString picture = folder.filePath(QStringLiteral("Noise.png"));
    ASSERT_TRUE(noise.save(picture));
    openDocument();
    enterDesign();
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* importPanel = openPanel();
    ASSERT_NE(importPanel, nullptr);
    answerPanel(importPanel, picture);
    ASSERT_EQ(layer().size(), 1);

    const QStringList names = {"Labels.pdf", "Labels.tif", "Labels.jpg", "Labels.png"};
    for (const QString& name : names) {
        QFile old(disk.path(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(disk.fillLeaving(0));
    const QStringList entries =
        QDir(disk.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    const struct
    {
        LBExportPanel::Format format;
        int size; // 0 one label, 1 the full sheet
        qint64 room;
    } cases[] = {
        {LBExportPanel::PDF, 1, 32 * 1024},  {LBExportPanel::PDF, 0, 32 * 1024},
        {LBExportPanel::TIFF, 1, 32 * 1024}, {LBExportPanel::TIFF, 0, 32 * 1024},
        {LBExportPanel::JPEG, 1, 32 * 1024}, {LBExportPanel::JPEG, 0, 32 * 1024},
        {LBExportPanel::PNG, 1, 32 * 1024},  {LBExportPanel::PNG, 0, 32 * 1024},
        {LBExportPanel::PDF, 1, 0},
    };
    for (const auto& c : cases) {
        const QString name = names.at(c.format);
        SCOPED_TRACE(QStringLiteral("%1 %2, %3 bytes left")
                         .arg(name, c.size ? QStringLiteral("sheet") : QStringLiteral("label"))
                         .arg(c.room)
                         .toStdString());
        ASSERT_TRUE(disk.fillLeaving(c.room));
        alerts.clear();
        LBExportPanel* panel = openExportPanel();
        ASSERT_NE(panel, nullptr);
        panel->sizeMatrix()->button(c.size)->click();
        QComboBox* formats = panel->formatPopup();
        formats->setCurrentIndex(c.format);
        Q_EMIT formats->activated(c.format);
        if (c.format != LBExportPanel::PDF) {
            QLineEdit* resolution = panel->resolutionBox()->lineEdit();
            resolution->selectAll();
            QTest::keyClicks(resolution, QStringLiteral("150 dpi"));
            Q_EMIT resolution->editingFinished();
        }
        panel->setOption(QFileDialog::DontConfirmOverwrite); // the user chose Replace
        answerPanel(panel, disk.path(name));

        EXPECT_EQ(alerts.messages(),
                  QStringList{
                      QStringLiteral("The file \u201c%1\u201d could not be exported.").arg(name)});
        EXPECT_TRUE(
            alerts.informativeTexts().value(0).endsWith(QStringLiteral("No space left on device.")))
            << alerts.informativeTexts().join(u'\n').toStdString();
        EXPECT_EQ(bytesOf(disk.path(name)), "old");
        EXPECT_EQ(
            QDir(disk.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name),
            entries);
    }
}
