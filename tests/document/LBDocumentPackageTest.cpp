// The document package: types and extensions, the document dictionary written and read
// back key by key, the package's entries, older forms of the file, and saving documents of
// the older extension.

#include "PackageTestSupport.h"

#include "HostilePictures.h"

#include "document/DimensionInfo.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Archive.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/PDFReading.h"
#include "platform/drawing/PicturePreparation.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "shapes/LBRectangle.h"

#include <QCryptographicHash>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>

#include <algorithm>

#include <unistd.h>

using platform::Archive;

namespace {

// Every setting the dictionary carries, as text, so two documents compare in one line each.
QStringList settingsOf(LBDocument& d)
{
    QStringList lines;
    const auto color = [](const QColor& c) {
        return c.isValid() ? c.name(QColor::HexArgb) : "none";
    };
    for (qint64 f = 0; f < 2; ++f) {
        lines << QStringLiteral("face %1: colour %2 has %3 draw %4 print %5")
                     .arg(f)
                     .arg(color(d.backgroundColor(f)))
                     .arg(d.hasBackgroundColor(f))
                     .arg(d.drawBackgroundColor(f))
                     .arg(d.printBackgroundColor(f));
        // A face's picture flags count with a picture, its placeholder's with a placeholder.
        if (!d.backgroundImagePath(f).isEmpty())
            lines << QStringLiteral("face %1: picture %2 scaling %3 transparency %4 draw %5 "
                                    "print %6")
                         .arg(f)
                         .arg(d.backgroundImage(f) ? d.backgroundImage(f)->pixelsWide() : -1)
                         .arg(d.backgroundImageScaling(f))
                         .arg(d.backgroundImageTransparency(f))
                         .arg(d.drawBackgroundImage(f))
                         .arg(d.printBackgroundImage(f));
        if (d.hasBackgroundPlaceholder(f))
            lines << QStringLiteral("face %1: placeholder \"%2\" at %3 vertical %4 colours %5 %6 "
                                    "pattern %7 draw %8 print %9")
                         .arg(f)
                         .arg(d.placeholderLabel(f))
                         .arg(d.placeholderLabelPosition(f))
                         .arg(d.placeholderLabelIsVertical(f))
                         .arg(color(d.placeholderColor(f)), color(d.placeholderLabelColor(f)))
                         .arg(d.placeholderPatternIndex(f))
                         .arg(d.drawBackgroundPlaceholder(f))
                         .arg(d.printBackgroundPlaceholder(f));
    }
    lines << QStringLiteral("grid %1 guides %2 print %3")
                 .arg(d.gridSpacing())
                 .arg(d.guideSpacing())
                 .arg(d.printGrid());
    QStringList project;
    const QVariantMap description = d.projectDescription();
    for (auto i = description.cbegin(); i != description.cend(); ++i)
        project << i.key() + QLatin1Char('=') + i.value().toString();
    lines << QStringLiteral("project ") + project.join(',');
    qint64 columns = 0;
    const QStringList rows = d.importTextArrayAndColumnCount(&columns);
    lines << QStringLiteral("import %1 columns: %2 titles: %3")
                 .arg(columns)
                 .arg(rows.join('|'), d.importColumnTitles().join('|'));
    lines << QStringLiteral("postnet %1 fim %2 aux %3 repeat %4")
                 .arg(d.postnetBarcodeLocation())
                 .arg(d.FIMType())
                 .arg(d.drawAuxiliaryInfo())
                 .arg(d.labelRepeatCount());
    QStringList layout;
    for (auto i = d.dimensionInfo().cbegin(); i != d.dimensionInfo().cend(); ++i)
        layout << i.key() + QLatin1Char('=') + i.value().toString();
    lines << QStringLiteral("layout ") + layout.join(',');
    const platform::PrintInfo print = d.printInfo();
    lines << QStringLiteral("print %1 %2x%3 %4 %5")
                 .arg(print.paperName())
                 .arg(print.paperSize().width())
                 .arg(print.paperSize().height())
                 .arg(print.orientation())
                 .arg(print.printerName());
    // The pages, layers and graphics with every list.
    const qint64 current = d.pageIndex();
    for (qint64 p = 0; p < d.numPages(); ++p) {
        d.setPageIndex(p, false);
        for (qint64 l = 0; l < d.layerCount(); ++l)
            lines << QStringLiteral("page %1 layer %2 \"%3\" shown %4 prints %5 graphics %6")
                         .arg(p)
                         .arg(l)
                         .arg(d.layerNameAtIndex(l))
                         .arg(d.layerAtIndexIsVisible(l))
                         .arg(d.layerAtIndexWillPrint(l))
                         .arg(d.pageGraphics()[l].size());
        lines << QStringLiteral("page %1 selected %2").arg(p).arg(d.selectedLayerIndex());
    }
    d.setPageIndex(current, false);
    lines << QString::fromLatin1(LBDocument::dataForGraphics(d.documentGraphics()));
    return lines;
}

} // namespace

TEST(LBDocumentTypes, ExtensionsFollowTheLayoutAndTypesTheExtension)
{
    struct Layout
    {
        qint64 labelType;
        const char* maker;
        const char* extension;
    };
    for (const Layout& c :
         {Layout{1, "Quarn", "quarnlb"}, Layout{5, "DYMO", "quarnlb"},
          Layout{5, "Seiko", "quarnlb"}, Layout{6, "Brother", "quarnlb"}, Layout{6, "", "quarnev"},
          Layout{5, "Quarn", "quarnev"}, Layout{7, "", "quarnpg"}, Layout{8, "DYMO", "quarnpg"},
          Layout{18, "", "quarnlb"}}) {
        const QVariantMap layout{{DimensionInfo::labelType, c.labelType},
                                 {DimensionInfo::paperManufacturer, c.maker}};
        EXPECT_EQ(LBDocument::docExtensionForLayout(layout), c.extension)
            << c.labelType << ' ' << c.maker;
        EXPECT_EQ(LBDocument::isEnvelopeLayout(layout), QString(c.extension) == "quarnev");
    }
    struct Type
    {
        const char* extension;
        QString type;
    };
    for (const Type& c :
         {Type{"quarnl", LBDocument::OldDocumentType},
          Type{"quarnev", LBDocument::EnvelopeDocumentType},
          Type{"quarnpg", LBDocument::PageDocumentType},
          Type{"quarnlb", LBDocument::LabelDocumentType},
          Type{"txt", LBDocument::LabelDocumentType}, Type{"", LBDocument::LabelDocumentType}}) {
        EXPECT_EQ(LBDocument::documentTypeStringForExtension(c.extension), c.type) << c.extension;
    }
    LBDocument document;
    EXPECT_EQ(document.typeForFileName("/a/Card.quarnev"), LBDocument::EnvelopeDocumentType);
    EXPECT_EQ(document.typeForFileName("/a/notes.txt"), QString());
    EXPECT_EQ(document.fileNameExtensionForType(LBDocument::PageDocumentType), "quarnpg");
    EXPECT_FALSE(document.shouldRunSavePanelWithAccessoryView());
}

TEST_F(PackageTest, EveryKeyReadsBackAsWritten)
{
    // Two pages of layers with their names, flags and selections.
    fill(1, {"a", "b"});
    document->insertLayerWithName(QStringLiteral("Top"), 2);
    document->showLayerAtIndex(0, false);
    document->printLayerAtIndex(2, false);
    document->selectLayerAtIndex(2);
    document->insertPageWithGraphics({LBDocument::Layer{std::make_shared<LBRectangle>()}},
                                     {QStringLiteral("Only")}, 1);
    // Every setting.
    const QString background = writeFile("paper.png", picture(60, 40, "png"));
    document->setBackgroundImagePath(background, true, 0);
    document->setBackgroundImageScaling(3, 0);
    document->setBackgroundImageTransparency(0.25, 0);
    document->setDrawBackgroundImage(true, 0);
    document->setPrintBackgroundImage(false, 0);
    document->setBackgroundColor(QColor(10, 20, 30), 0);
    document->setHasBackgroundColor(true, 0);
    document->setDrawBackgroundColor(true, 0);
    document->setBackgroundColor(QColor(200, 100, 50, 128), 1);
    document->setHasBackgroundPlaceholder(true, 1);
    document->setPlaceholderLabel(QStringLiteral("Your photo \u00e9"), 1);
    document->setPlaceholderLabelPosition(7, 1);
    document->setPlaceholderLabelIsVertical(true, 1);
    document->setPlaceholderColor(QColor(1, 2, 3), 1);
    document->setPlaceholderLabelColor(QColor(4, 5, 6), 1);
    document->setDrawBackgroundPlaceholder(true, 1);
    document->setPrintBackgroundPlaceholder(false, 1);
    document->setGridSpacing(12.5, false);
    document->setGuideSpacing(4, false);
    document->setPrintGrid(true);
    document->setProjectDescription(
        {{QStringLiteral("ProjectType"), QStringLiteral("12")},
         {QStringLiteral("ManufacturerName"), QStringLiteral("Quarn")}});
    document->setImportTextArray({"Ann", "Bo", "Cy", "Di"}, 2, {"Name", "City"});
    document->setPostnetBarcodeLocation(2);
    document->setFIMType(3);
    document->setDrawAuxiliaryInfo(1, false);
    document->setLabelRepeatCount(4);
    QVariantMap layout = document->dimensionInfo();
    layout.insert(DimensionInfo::labelType, qint64(3));
    layout.insert(DimensionInfo::cornerRadius, 9.5);
    layout.insert(DimensionInfo::paperSize, QStringLiteral("A4"));
    document->setDimensionInfo(layout);
    platform::PrintInfo print;
    print.setPaperBySize({595.2755907, 841.88976399});
    print.setOrientation(platform::PrintInfo::Landscape);
    print.setPrinterName(QStringLiteral("Office"));
    document->ourSetPrintInfo(print);

    const QStringList settings = settingsOf(*document);
    const QString package = path("Card.quarnlb");
    ASSERT_TRUE(saveAs(package));
    EXPECT_EQ(document->fileName(), package);
    EXPECT_FALSE(document->isDocumentEdited());

    const QVariantMap contents = contentsOf(package);
    EXPECT_EQ(contents.value("DocumentVersion"), "2410");
    EXPECT_EQ(contents.value("BackgroundImageTransparency"), "0.250000");
    EXPECT_EQ(contents.value("GridSpacing"), "12.500000");

    platform::Error error;
    std::unique_ptr<LBDocument> opened = open(package, &error);
    ASSERT_NE(opened, nullptr) << error.description.toStdString();
    document = std::move(opened);
    EXPECT_EQ(settingsOf(*document), settings);
    EXPECT_TRUE(document->openedExistingFile());
    EXPECT_TRUE(document->addsQuarnLabelControls());
    EXPECT_EQ(document->fileName(), package);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    // The background picture is the package's member.
    EXPECT_EQ(QFileInfo(document->backgroundImagePath(0)).absolutePath(), package);
}

// A PDF picture in the package's preview is drawn as its preparation drew it in time, into
// pixels, never through its vector drawing, which a few kilobytes of strokes can make take
// minutes: a document saved without a window ever having drawn it.
TEST_F(PackageTest, ThePreviewDrawsAPdfPictureAsItWasPrepared)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 100, 50), Qt::black);
    }
    placeImage(writeFile("strokes.pdf", pdf), QRectF(20, 20, 100, 50));
    const qint64 vectorDrawings = platform::pdfVectorDrawingsRecorded();
    const QString package = path("Strokes.quarnlb");
    ASSERT_TRUE(saveAs(package));
    EXPECT_EQ(platform::pdfVectorDrawingsRecorded(), vectorDrawings);
    const QImage preview(QDir(package).filePath("Preview.jpg"), "JPEG");
    ASSERT_FALSE(preview.isNull());
    EXPECT_LT(qGray(preview.pixel(70, 45)), 40) << "the picture is not in the preview";
    EXPECT_GT(qGray(preview.pixel(10, 10)), 215);
}

// A graphic given a picture file through its own interface (as a kit, the favourites or a
// program driving the document give one) never makes its caller wait for the picture's
// conversion or check: the picture awaits its preparation, which the document does away
// from the caller's thread. A save meanwhile, through the document's own save, keeps the
// file and draws nothing of it; once prepared, a picture that took too long is marked.
TEST_F(PackageTest, APictureGivenToAGraphicIsPreparedByItsDocumentNotByItsCaller)
{
    platform::setEPSConversionTimeLimit(500);
    platform::setPDFReadingTimeLimit(500);
    const auto limitsBack = qScopeGuard([] {
        platform::setEPSConversionTimeLimit(30000);
        platform::setPDFReadingTimeLimit(10000);
    });
    const struct
    {
        const char* file;
        QByteArray data;
        const char* said;
        int conversions; // gs started
    } cases[] = {
        {"endless.eps", hostilepictures::loopingEps(), "took longer than 0.5 seconds", 1},
        {"strokes.pdf", hostilepictures::strokesPdf(), "takes longer than 0.5 seconds to draw", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const qint64 conversions = platform::ghostscriptConversionsStarted();
        const qint64 vectorDrawings = platform::pdfVectorDrawingsRecorded();
        auto image = std::make_shared<LBImage>();
        image->setBoundsNoOtherChanges(QRectF(20, 20, 80, 40));
        document->insertGraphic(image, 0, 1);
        image->setImageFilePath(writeFile(c.file, c.data), true, false, LBGraphic::FillImageType);
        const auto picture = [&] { return image->imageOfType(LBGraphic::FillImageType); };
        ASSERT_TRUE(picture());
        EXPECT_TRUE(picture()->isAwaitingPreparation()) << "prepared by the caller";
        EXPECT_EQ(platform::ghostscriptConversionsStarted(), conversions);

        const QString package = path(QStringLiteral("Given %1.quarnlb").arg(c.file));
        ASSERT_TRUE(saveAs(package));
        EXPECT_EQ(platform::pdfVectorDrawingsRecorded(), vectorDrawings);
        const QStringList members = membersOf(package);
        EXPECT_TRUE(std::any_of(members.cbegin(), members.cend(), [&](const QString& member) {
            return bytesOf(QDir(package).filePath(member)) == c.data;
        })) << "the file is not in the package";

        ASSERT_TRUE(waitFor([&] { return !picture()->isAwaitingPreparation(); }));
        EXPECT_TRUE(picture()->passedItsBound());
        EXPECT_TRUE(picture()->loadError().contains(QLatin1String(c.said)))
            << picture()->loadError().toStdString();
        EXPECT_EQ(platform::ghostscriptConversionsStarted(), conversions + c.conversions);
        EXPECT_EQ(platform::pdfVectorDrawingsRecorded(), vectorDrawings);
    }
}

// A program that never offers itself to read PDF pictures in a child (one driving the
// document class itself) reads them in its own process under the same time limit: a PDF of
// a million strokes is refused for its time once prepared, and the document's own save then
// leaves it out of the preview instead of drawing its strokes for a minute.
TEST_F(PackageTest, WithoutAChildToReadThemPdfPicturesAreReadUnderTheTimeLimit)
{
    platform::setPDFReadingTimeLimit(500);
    platform::setPDFReadingInChildren(false);
    const auto back = qScopeGuard([] {
        platform::setPDFReadingTimeLimit(10000);
        platform::setPDFReadingInChildren(true);
    });
    const QByteArray strokes = hostilepictures::strokesPdf();
    const std::shared_ptr<LBImage> image =
        placeImage(writeFile("strokes.pdf", strokes), QRectF(20, 20, 100, 100));
    const platform::ImagePtr picture = image->imageOfType(LBGraphic::FillImageType);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->passedItsBound()) << "drawn without a bound";
    EXPECT_TRUE(picture->loadError().contains(QLatin1String("takes longer than 0.5 seconds")))
        << picture->loadError().toStdString();

    const QString package = path("Strokes.quarnlb");
    ASSERT_TRUE(saveAs(package));
    const QImage preview(QDir(package).filePath("Preview.jpg"), "JPEG");
    ASSERT_FALSE(preview.isNull());
    EXPECT_GT(qGray(preview.pixel(70, 70)), 215) << "the strokes are in the preview";
    const QStringList members = membersOf(package);
    EXPECT_TRUE(std::any_of(members.cbegin(), members.cend(), [&](const QString& member) {
        return bytesOf(QDir(package).filePath(member)) == strokes;
    })) << "the file is not in the package";
}

TEST_F(PackageTest, ThePackageHoldsContentsPicturesPreviewsLinksAndSearchText)
{
    for (const char* word : {"Hello", "World"}) {
        auto box = std::make_shared<LBTextArea>();
        box->setBoundsNoOtherChanges(QRectF(10, 10, 100, 30));
        box->setContents(QString::fromLatin1(word));
        document->insertGraphic(box, document->numGraphicsOnLayer(1), 1);
    }
    placeImage(writeFile("photo.png", picture(40, 20, "png")), QRectF(0, 50, 40, 20), 0);
    const QString package = path("Card.quarnlb");
    ASSERT_TRUE(saveAs(package));

    QStringList entries = QDir(package).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries.size(), 6) << entries.join(' ').toStdString();
    EXPECT_EQ(membersOf(package).size(), 1);
    for (const char* name :
         {"Contents.quarnd", "Preview.jpg", "Preview120.jpg", "QuickLook", "Spotlight"})
        EXPECT_TRUE(entries.contains(QString::fromLatin1(name))) << name;

    // Page 0 at 72 dpi (the label's size on a label sheet), and within 120 points.
    const QImage preview(QDir(package).filePath("Preview.jpg"), "JPEG");
    EXPECT_EQ(preview.size(), QSize(252, 144));
    const QImage small(QDir(package).filePath("Preview120.jpg"), "JPEG");
    EXPECT_EQ(small.size(), QSize(120, 69));
    EXPECT_EQ(QColor(preview.pixel(200, 130)), QColor(Qt::white));

    for (const char* link : {"QuickLook/Thumbnail.jpg", "QuickLook/Preview.jpg"}) {
        char target[64] = {};
        const QByteArray file = QFile::encodeName(QDir(package).filePath(link));
        ASSERT_GT(::readlink(file.constData(), target, sizeof target - 1), 0) << link;
        EXPECT_STREQ(target, "../Preview.jpg");
    }
    QFile spotlight(QDir(package).filePath("Spotlight"));
    ASSERT_TRUE(spotlight.open(QIODevice::ReadOnly));
    const QByteArray xml = spotlight.readAll();
    EXPECT_TRUE(xml.startsWith("<?xml"));
    const auto metadata = platform::PropertyList::fromXml(xml);
    ASSERT_TRUE(metadata);
    // Front to back: index 0 first.
    EXPECT_EQ(metadata->toMap().value("kMDItemTextContent"), "Hello World ");

    // A page spread fits 240 x 120; no text, no metadata.
    document->dimensionInfo().insert(DimensionInfo::isPageSpread, "YES");
    QImage spread;
    EXPECT_EQ(document->previewImageRepForPage(0, &spread).size(), QSize(252, 144));
    EXPECT_EQ(spread.size(), QSize(210, 120));
    EXPECT_TRUE(document->previewImageRepForPage(5).isNull());
    LBDocument empty;
    EXPECT_EQ(empty.metadataDictionary(), QVariantMap());
}

TEST_F(PackageTest, ThePreviewsAreThePageAsItsTIFFReadsBack)
{
    // Text, and see-through fills over one another, so the edges and blends count; on labels
    // of whole and of fractional points, wide, tall and a spread.
    auto box = std::make_shared<LBTextArea>();
    box->setBoundsNoOtherChanges(QRectF(6, 8, 150, 40));
    box->setContents(QStringLiteral("Preview \u00e9t\u00e9"));
    document->insertGraphic(box, 0, 1);
    for (int i = 0; i < 3; ++i) {
        auto shape = std::make_shared<LBRectangle>();
        shape->setBoundsNoOtherChanges(QRectF(20.5 + 30 * i, 30.25 + 9 * i, 90, 55));
        shape->setFillType(1);
        shape->setFillColor(QColor::fromRgb(200 - 60 * i, 40 * i, 120, 90 + 60 * i));
        shape->setRotation(17.5 * i);
        document->insertGraphic(shape, 0, 0);
    }
    struct Case
    {
        double width, height;
        bool spread;
    };
    for (const Case c : {Case{252, 144, false}, Case{203.55, 97.3, false},
                         Case{101.7, 233.35, false}, Case{287.9, 121.45, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        document->dimensionInfo().insert(DimensionInfo::labelWidth, c.width);
        document->dimensionInfo().insert(DimensionInfo::labelHeight, c.height);
        document->dimensionInfo().insert(DimensionInfo::isPageSpread, c.spread ? "YES" : "NO");
        const QString package = path(QStringLiteral("Preview %1.quarnlb").arg(c.width));
        ASSERT_TRUE(saveAs(package));

        // The page as its TIFF reads back, and that within 120 points (240 for a spread).
        const platform::ImagePtr page =
            platform::Image::fromData(document->TIFFRepresentationForPage(0));
        ASSERT_NE(page, nullptr);
        const platform::ImagePtr small = page->copy()->imageScaledToSize(
            c.spread ? QSizeF(240, 120) : QSizeF(120, 120), true, true);
        ASSERT_NE(small, nullptr);
        const auto jpeg = [](const QImage& image) {
            return platform::Image::fromBitmap(image, QSizeF(image.size()))->jpegData(0.8);
        };
        EXPECT_EQ(bytesOf(package + "/Preview.jpg"), jpeg(page->forcedBitmapImageRep()));
        EXPECT_EQ(bytesOf(package + "/Preview120.jpg"), jpeg(small->forcedBitmapImageRep()));
    }
}

TEST_F(PackageTest, SettingsAreWrittenOnlyWhenTheyApply)
{
    // No grid of its own: no grid keys.
    QVariantMap d = LBDocument::dictionaryForGraphics(document->documentGraphics());
    document->addAuxiliaryDocumentInfoToDict(d);
    for (const char* key : {"GridSpacing", "GuideSpacing", "PrintGrid", "BackgroundImageName",
                            "HasBackgroundPlaceholder", "ProjectDescription", "ImportTextArray"})
        EXPECT_FALSE(d.contains(QString::fromLatin1(key))) << key;
    for (const char* key : {"HasBackgroundColor", "HasBackgroundColor1", "BackgroundColor1",
                            "LayerPrintingArray", "SelectedLayerArray", "LBDownsampledImageDPI"})
        EXPECT_TRUE(d.contains(QString::fromLatin1(key))) << key;

    // A face with a picture and a placeholder: the keys are shared, and the placeholder's
    // flags, written last, stand for both.
    document->setBackgroundImagePath(writeFile("paper.png", picture(30, 30, "png")), true, 0);
    document->setDrawBackgroundImage(true, 0);
    document->setPrintBackgroundImage(true, 0);
    document->setHasBackgroundPlaceholder(true, 0);
    document->setDrawBackgroundPlaceholder(false, 0);
    document->setPrintBackgroundPlaceholder(true, 0);
    const QString package = path("Both.quarnlb");
    ASSERT_TRUE(saveAs(package));
    EXPECT_EQ(contentsOf(package).value("DrawBackgroundImage"), "NO");
    const std::unique_ptr<LBDocument> opened = open(package);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->drawBackgroundImage(0));
    EXPECT_TRUE(opened->printBackgroundImage(0));
    EXPECT_FALSE(opened->drawBackgroundPlaceholder(0));
    EXPECT_TRUE(opened->printBackgroundPlaceholder(0));
    // A placeholder without a pattern leaves the face its own picture.
    EXPECT_EQ(contentsOf(package).value("BackgroundPlaceholderPatternIndex"), "0");
    ASSERT_NE(opened->backgroundImage(0), nullptr);
    EXPECT_EQ(opened->backgroundImage(0)->pixelsWide(), 30);
    EXPECT_TRUE(opened->hasBackgroundPlaceholder(0));
    LBDocument loaded;
    ASSERT_TRUE(loaded.loadDataRepresentation(bytesOf(package + "/Contents.quarnd"),
                                              LBDocument::LabelDocumentType));
    EXPECT_EQ(loaded.backgroundImagePath(0),
              QFileInfo(contentsOf(package).value("BackgroundImageName").toString()).fileName());
}

TEST_F(PackageTest, OlderFormsOfTheFileRead)
{
    // Pages of graphics (no layers), one selected layer for all pages, the background
    // picture's bytes in the dictionary, no printing list, the visibility of page 0 alone as
    // a plain list.
    QVariantMap page = LBDocument::dictionaryForGraphics(
        LBDocument::Layer{std::make_shared<LBRectangle>(), std::make_shared<LBRectangle>()});
    QVariantMap d{
        {"GraphicsList", QVariantList{page.value("GraphicsList"),
                                      QVariantList{page.value("GraphicsList").toList().first()}}},
        {"SelectedLayerIndex", "3"},
        {"BackgroundImage", picture(24, 12, "png")},
        {"LayerVisibilityArray", QVariantList{"YES", "NO"}},
        {"LayerNameArray",
         Archive::archivedDataWithArray({QVariantList{"Under", "Over"}, QVariantList{"A", "B"}})},
    };
    const QString package = path("Old.quarnl");
    QDir().mkpath(package);
    writeFile("Old.quarnl/Contents.quarnd", platform::PropertyList::toText(d));

    alerts.answerEvery(platform::Alert::SecondButtonReturn); // Cancel the older-format question
    platform::Error error;
    std::unique_ptr<LBDocument> opened =
        LBDocument::initWithContentsOfFile(package, LBDocument::OldDocumentType, &error);
    ASSERT_NE(opened, nullptr) << error.description.toStdString();
    document = std::move(opened);
    EXPECT_EQ(document->numPages(), 2);
    EXPECT_EQ(snapshot(), "selected 1: Under[] | Over hidden[? ?] / selected 1: A[] | B[?]")
        << "a page of graphics is an empty layer under a layer of them";
    // Every layer prints; missing picture flags read as set.
    EXPECT_TRUE(document->drawBackgroundImage(0));
    EXPECT_TRUE(document->printBackgroundImage(1));
    // The picture was taken out of the dictionary into a file, which the document must
    // keep: after reading it is edited and saving is asked for (here the older-format
    // question, answered Cancel).
    ASSERT_NE(document->backgroundImage(0), nullptr);
    EXPECT_EQ(document->backgroundImage(0)->pixelsWide(), 24);
    // That file is the program's own, never in the temporary folder every user shares.
    EXPECT_TRUE(document->backgroundImagePath(0).startsWith(LBProcessState::temporaryFolderPath()))
        << document->backgroundImagePath(0).toStdString();
    EXPECT_TRUE(alerts.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(document->isDocumentEdited());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alertTexts().first().startsWith("This document was created with an older version"));
    EXPECT_TRUE(QFileInfo::exists(package));
}

// An older package saved under a name whose new package is taken moves beside it under
// its own name, however that name reads.
TEST_F(PackageTest, AnOlderPackageMovesBesideATakenNameUnderItsOwnName)
{
    QDir().mkpath(path("Plan %2 %3.quarnlb"));
    ASSERT_TRUE(document->saveToFile(path("Plan %2 %3.quarnl"), LBDocument::OldDocumentType,
                                     platform::Document::SaveAsOperation, nullptr));
    EXPECT_EQ(document->fileName(), path("Plan %2 %3[1].quarnlb"));
    EXPECT_TRUE(QFileInfo::exists(path("Plan %2 %3[1].quarnlb/Contents.quarnd")));
}

TEST_F(PackageTest, OlderExtensionMovesToTheLayoutsOnReplace)
{
    auto panel = std::make_unique<PanelDocument>();
    document = std::move(panel);
    auto* doc = static_cast<PanelDocument*>(document.get());
    const QString old = path("Card.quarnl");
    ASSERT_TRUE(document->saveToFile(old, LBDocument::OldDocumentType,
                                     platform::Document::SaveAsOperation, nullptr));
    // The save moved it already: bring it back to the older name for the cases.
    const QString first = document->fileName();
    EXPECT_EQ(first, path("Card.quarnlb"));
    ASSERT_TRUE(QFile::rename(first, old));
    const QMap<QString, QByteArray> oldTree = treeOf(old);

    const auto reset = [&] {
        document->setFileName(old);
        document->setFileType(LBDocument::OldDocumentType);
        alerts.clear();
        doc->proposals.clear();
    };
    // Cancel: nothing.
    reset();
    alerts.answerEvery(platform::Alert::SecondButtonReturn);
    document->saveDocument();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(document->fileName(), old);
    EXPECT_EQ(treeOf(old), oldTree);

    // New File...: Save As proposing the layout's extension; cancelling that keeps the
    // document on its file.
    reset();
    alerts.answerEvery(platform::Alert::FirstButtonReturn);
    document->saveDocument();
    EXPECT_EQ(doc->proposals, QStringList{path("Card.quarnlb")});
    EXPECT_EQ(document->fileName(), old);
    EXPECT_EQ(document->fileType(), LBDocument::OldDocumentType);
    // ... and choosing a name saves there, as a label document.
    doc->panel = [&](const QString&) { return path("Copy.quarnlb"); };
    document->saveDocument();
    EXPECT_EQ(document->fileName(), path("Copy.quarnlb"));
    EXPECT_EQ(document->fileType(), LBDocument::LabelDocumentType);
    EXPECT_EQ(treeOf(old), oldTree);
    // Save As of an older file proposes the new extension too.
    reset();
    doc->panel = {};
    document->saveDocumentAs();
    EXPECT_EQ(doc->proposals, QStringList{path("Card.quarnlb")});
    EXPECT_EQ(document->fileName(), old);

    // An untitled document is saved as its layout's type.
    doc->proposals.clear();
    auto fresh = std::make_unique<PanelDocument>();
    fresh->dimensionInfo().insert(DimensionInfo::labelType, DimensionInfo::HorizontalLetterhead);
    fresh->panel = [&](const QString&) { return path("Page.quarnpg"); };
    fresh->saveDocument();
    ASSERT_EQ(fresh->proposals.size(), 1);
    EXPECT_EQ(QFileInfo(fresh->proposals.first()).fileName(), "Untitled.quarnpg");
    EXPECT_EQ(fresh->fileName(), path("Page.quarnpg"));
    EXPECT_EQ(fresh->fileType(), LBDocument::PageDocumentType);

    // Replace Old File while Card.quarnlb exists: Card[1].quarnlb, and the document there.
    reset();
    QDir().mkpath(path("Card.quarnlb"));
    alerts.answerEvery(platform::Alert::ThirdButtonReturn);
    document->saveDocument();
    EXPECT_EQ(document->fileName(), path("Card[1].quarnlb"));
    EXPECT_EQ(document->fileType(), LBDocument::LabelDocumentType);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(path("Card[1].quarnlb/Contents.quarnd")));
    EXPECT_TRUE(QDir(path("Card.quarnlb")).isEmpty());
    EXPECT_TRUE(document->checkForOldFiles());
    // A later save is a plain one.
    alerts.clear();
    document->saveDocument();
    EXPECT_TRUE(alerts.isEmpty());
}

namespace {

class FreezingPalette : public InspectorPalette
{
public:
    void forceSelectCropTools(bool, bool) override {}
    void centerWindowUnderSelectedGraphics() override {}
    void setFreezeWindow(bool freeze) override { calls->append(freeze ? "freeze" : "thaw"); }
    QStringList* calls = nullptr;
};

} // namespace

TEST_F(PackageTest, WritingAnnouncesItselfAndPutsTheWindowBack)
{
    auto* controller = new FakeWindowController;
    FreezingPalette palette;
    palette.calls = &controller->calls;
    LBProcessState::setInspectorPalette(&palette);
    const auto noPalette = qScopeGuard([] { LBProcessState::setInspectorPalette(nullptr); });
    document->addWindowController(controller);
    controller->zoomSlider = 3.0;
    QStringList posted;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QString(), nullptr, [&](const platform::Notification& n) {
            if (n.name == LBWritingToFile || n.name == LBFinishedWritingToFile)
                posted.append(n.name);
            if (n.name == LBSetPageIndex)
                posted.append(
                    QStringLiteral("page %1").arg(n.userInfo.value("LBPageIndex").toInt()));
        });
    struct Case
    {
        const char* what;
        qint64 multipage;
        bool previews;
        bool fails;
        QStringList calls;
        QStringList notifications;
    };
    // The preview of the current page is drawn with the graphics at their page positions,
    // inside the writing's own bracket.
    const QStringList zoomed{"freeze",  "saveState", "zoom 6",       "actual", "actual",
                             "display", "display",   "restoreState", "thaw"};
    const Case cases[] = {
        {"single page", 0, true, false, zoomed, {"page 0", "page 0"}},
        {"several pages",
         1,
         true,
         false,
         zoomed,
         {LBWritingToFile, "page 0", "page 0", LBFinishedWritingToFile}},
        {"a copy: no previews, no zoom",
         1,
         false,
         false,
         {"actual", "display"},
         {LBWritingToFile, LBFinishedWritingToFile}},
        {"failing",
         1,
         true,
         true,
         zoomed,
         {LBWritingToFile, "page 0", "page 0", LBFinishedWritingToFile}},
    };
    int n = 0;
    for (const Case& c : cases) {
        controller->calls.clear();
        controller->zoomSlider = 3.0;
        posted.clear();
        document->setMultipageType(c.multipage);
        document->setMakesPreviews(c.previews);
        const QString package = path(QStringLiteral("w%1.quarnlb").arg(++n));
        if (c.fails) // a folder where the dictionary goes
            QDir().mkpath(package + "/Contents.quarnd");
        platform::Error error;
        EXPECT_EQ(document->writeToFile(package, LBDocument::LabelDocumentType,
                                        platform::Document::SaveOperation, &error),
                  !c.fails)
            << c.what;
        EXPECT_EQ(controller->calls, c.calls) << c.what;
        EXPECT_EQ(posted, c.notifications) << c.what;
        if (c.fails) {
            EXPECT_EQ(error.domain, LBDocumentErrorDomain);
        }
    }
    document->setMakesPreviews(true);
    // A type the document does not write fails at once, announced all the same.
    posted.clear();
    platform::Error error;
    EXPECT_FALSE(
        document->writeToFile(path("x.txt"), "Text", platform::Document::SaveOperation, &error));
    EXPECT_EQ(error.code, LBDocument::UnknownTypeError);
    EXPECT_EQ(posted, (QStringList{LBWritingToFile, LBFinishedWritingToFile}));
    EXPECT_TRUE(document->dataRepresentationOfType("NSTIFFPboardType").isEmpty());
}

TEST_F(PackageTest, ADesignIsStoredByteForByteAsBeforeAndSavedSoAgainOnceOpened)
{
    // A graphic of every class with what its dictionary can hold: colours, strokes, turns,
    // dashes, shadows, text (some outside ASCII), a picture of its own; on two pages of two
    // layers; records and settings.
    registerShapeClasses();
    const QStringList classes = platform::ClassRegistry<LBGraphic>::classNames();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(13);
    document->undoManager()->disableUndoRegistration();
    document->addPageWithGraphics({LBDocument::Layer(), LBDocument::Layer()},
                                  {QStringLiteral("Back"), QStringLiteral("Front \u00e9")});
    qint64 counts[2][2] = {};
    for (qsizetype i = 0; i < classes.size(); ++i) {
        const LBGraphicPtr g = platform::ClassRegistry<LBGraphic>::create(classes[i]);
        g->setBoundsNoOtherChanges(QRectF(10 + i, 20 + i % 7, 80 + i % 5, 40.25 + i % 3));
        g->setFillType(1 + i % 2);
        g->setFillColor(QColor::fromHsv(int(i * 37 % 360), 200, 220));
        g->setStrokeColor(i % 2 ? QColor(Qt::darkBlue) : QColor::fromCmykF(0.1, 0.2, 0.3, 0.4));
        g->setStrokeLineWidth(0.5 + double(i % 4));
        g->setRotation(double(i % 7) * 15.5);
        if (i % 3 == 0)
            g->setLineDash({3, 1.5, 0, 0}, 2);
        if (i % 4 == 0)
            g->setShadowInfo(1, 4, 4, 45, 0.3, Qt::black);
        if (auto* text = dynamic_cast<LBTextArea*>(g.get()); text && i % 2 == 0)
            text->setContents(platform::AttributedString(
                QStringLiteral("Label %1 \u00e9t\u00e9 \u201cquoted\u201d\n2nd line").arg(i),
                {{platform::FontAttributeName, font},
                 {platform::ForegroundColorAttributeName, QColor(Qt::darkRed)}}));
        if (i == 3) {
            QImage bitmap(9, 5, QImage::Format_RGB32);
            for (int y = 0; y < bitmap.height(); ++y)
                for (int x = 0; x < bitmap.width(); ++x)
                    bitmap.setPixel(x, y, qRgb(x * 28, y * 50, 90));
            g->setImage(platform::Image::fromBitmap(bitmap, QSizeF(9, 5)),
                        LBGraphic::FillImageType);
        }
        const qint64 page = i % 2;
        const qint64 layer = i / 2 % 2;
        document->insertGraphic(g, counts[page][layer]++, layer, page);
    }
    document->undoManager()->enableUndoRegistration();
    document->setImportTextArray({"Ann", "B\u00f8", "Cy", "Di"}, 2, {"Name", "City"});
    document->setGridSpacing(12.5, false);
    document->setBackgroundColor(QColor(200, 100, 50, 128), 1);
    document->setHasBackgroundColor(true, 1);

    // The contents as this design has always been written: their size and digest.
    const auto form = [](const QByteArray& bytes) {
        return QStringLiteral("%1 bytes, SHA-256 %2")
            .arg(bytes.size())
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    };
    const QString expected = QStringLiteral(
        "421267 bytes, SHA-256 3004a9f9328ac8dda9129771050b739efe8cdb9daf999286da77f47c809041a5");
    const QString first = path("Design.quarnlb");
    ASSERT_TRUE(saveAs(first));
    const QByteArray saved = bytesOf(first + "/Contents.quarnd");
    EXPECT_EQ(form(saved), expected);

    // Opened and saved again: the same bytes.
    platform::Error error;
    document = open(first, &error);
    ASSERT_NE(document, nullptr) << error.description.toStdString();
    const QString second = path("Again.quarnlb");
    ASSERT_TRUE(saveAs(second));
    EXPECT_EQ(bytesOf(second + "/Contents.quarnd"), saved);
}
