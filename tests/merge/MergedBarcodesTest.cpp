// Barcodes filled from imported records, exported as PDF sheets of small and large labels
// and read back by a barcode reader: every record's barcode that fits its label reads as the
// record's text, and the ones that do not (too wide for the label, or a text that is no
// barcode of the kind) are the ones reported before the output.

#include "MergeFieldsSupport.h"

#include "shapes/LBBarcodeImage.h"

#include <poppler-qt6.h>

#include <zbar.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace {

// The texts a reader finds in the picture (greys), with a margin of white around it.
QStringList readBarcodes(const QImage& picture)
{
    QImage grey(picture.width() + 40, picture.height() + 40, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    {
        QPainter painter(&grey);
        painter.drawImage(20, 20, picture);
    }
    std::vector<uchar> pixels;
    pixels.reserve(std::size_t(grey.width()) * std::size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y)
        pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // UPC-A and UPC-E as themselves, not widened to EAN-13.
    scanner.set_config(zbar::ZBAR_UPCA, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.set_config(zbar::ZBAR_UPCE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(unsigned(grey.width()), unsigned(grey.height()), "Y800", pixels.data(),
                      pixels.size());
    scanner.scan(image);
    QStringList found;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        found << QString::fromStdString(symbol->get_data());
    image.set_data(nullptr, 0);
    return found;
}

struct MergedRecord
{
    const char* text;
    const char* read; // what a reader reads of the barcode; nullptr when none is made
    bool fitsSmall;   // on a 1.75 × 0.5 in label
    bool fitsLarge;   // on a 2.625 × 1 in label
};

struct Symbology
{
    const char* name;
    qint32 type;
    std::vector<MergedRecord> records;
};

void PrintTo(const Symbology& symbology, std::ostream* out)
{
    *out << symbology.name;
}

// Each linear kind a reader reads, with records that fit both labels, only the large one
// and neither, or make no barcode. (Industrial 2 of 5 and the two Plessey kinds have no
// reader here; the postal kinds are not read across their bars.)
const Symbology kSymbologies[] = {
    {"Code39",
     LBCode39Barcode,
     {{"LAB-7", "LAB-7", true, true},
      {"LAB-2026", "LAB-2026", false, true},
      {"LAB-2026-000123", "LAB-2026-000123", false, false},
      {"LAB#7", nullptr, false, false}}},
    {"Code128",
     LBCode128Barcode,
     {{"AB12", "AB12", true, true},
      {"ABCDEFGHIJ", "ABCDEFGHIJ", false, true},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", false, false}}},
    {"Code39Extended",
     LBCode39ExtendedBarcode,
     {{"TUBE7", "TUBE7", true, true}, {"TUBE-0042", "TUBE-0042", false, true}}},
    {"Interleaved2of5",
     LBInterleaved2of5Barcode,
     {{"123456", "123456", true, true},
      {"12345678901234", "12345678901234", false, true},
      {"12345678901234567890", "12345678901234567890", false, false}}},
    {"UPCA",
     LBUPCABarcode,
     {{"12345678901", "123456789012", true, true},
      {"03600029145", "036000291452", true, true},
      {"ABC", nullptr, false, false}}},
    {"UPCE", LBUPCEBarcode, {{"0123456", "01234565", true, true}}},
    {"EAN13",
     LBEAN13Barcode,
     {{"123456789012", "1234567890128", true, true},
      {"400638133393", "4006381333931", true, true},
      {"12345", nullptr, false, false}}},
    {"EAN8", LBEAN8Barcode, {{"1234567", "12345670", true, true}}},
    {"Codabar",
     LBCodabarBarcode,
     {{"12345", "A12345A", true, true},
      {"1234567890", "A1234567890A", false, true},
      {"12345678901234567890", "A12345678901234567890A", false, false}}},
};

class MergedBarcodes : public SheetTest, public ::testing::WithParamInterface<Symbology>
{
protected:
    MergedBarcodes()
    {
        loadShippedFieldLists();
        // The records are the document's imported ones, as the program reads them.
        services->picture = [this](const LBGraphic& g, qint64 record) {
            return services->LBMergeServices::substituteImageForGraphic(g, record);
        };
    }

    // The barcode's records exported as PDF sheets of w × h labels, each label read back:
    // the records whose barcode reads as expected, and those reported not to fit.
    void exportAndRead(double w, double h, bool small)
    {
        const Symbology& symbology = GetParam();
        const qint64 count = qint64(symbology.records.size());
        setSheet(2, 2, w, h);
        QStringList texts;
        for (const MergedRecord& record : symbology.records)
            texts << QString::fromLatin1(record.text);
        document->setImportTextArray(texts, 1);
        services->records = count;

        QList<qint64> reported;
        for (const LBMergeServices::BarcodeMisfit& misfit : services->barcodeMisfits(0, count - 1))
            reported << misfit.pastTheEdge << misfit.noBarcode;
        std::sort(reported.begin(), reported.end());

        QString error;
        const QByteArray pdf = services->exportDataForResolution(300, 0, 5, 0.8, true, &error);
        ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
        const std::unique_ptr<Poppler::Document> sheets = Poppler::Document::loadFromData(pdf);
        ASSERT_TRUE(sheets);
        ASSERT_EQ(sheets->numPages(), 1);
        sheets->setRenderHint(Poppler::Document::Antialiasing);
        // Low enough to be quick, high enough for a reader: about two pixels a bar.
        constexpr double dpi = 150;
        const QImage page = sheets->page(0)->renderToImage(dpi, dpi);
        ASSERT_FALSE(page.isNull());
        for (qint64 r = 0; r < count; ++r) {
            const MergedRecord& record = symbology.records[std::size_t(r)];
            SCOPED_TRACE(record.text);
            const bool fits = small ? record.fitsSmall : record.fitsLarge;
            EXPECT_EQ(reported.contains(r), !fits);
            const QRectF cell(cellOrigin(r / 2, r % 2, w, h), QSizeF(w, h));
            const QRect pixels(
                QRectF(cell.topLeft() * dpi / 72, cell.size() * dpi / 72).toAlignedRect());
            const QStringList read = readBarcodes(page.copy(pixels));
            if (fits) {
                EXPECT_EQ(read, QStringList{QString::fromLatin1(record.read)});
            } else if (!record.read) {
                EXPECT_TRUE(read.isEmpty()) << "a label without a barcode of its own shows one";
            }
        }
    }

    void SetUp() override
    {
        auto barcode = LBBarcodeImage::withBarcodeType(GetParam().type);
        barcode->setBarcodeDataSource(LBBarcodeImage::ImportField);
        barcode->setImportFieldIndex(0);
        barcode->setBoundsNoOtherChanges(QRectF(QPointF(6, 2), barcode->barcodeImageSize()));
        document->undoManager()->disableUndoRegistration();
        document->insertGraphic(barcode, 0, 1);
        document->undoManager()->enableUndoRegistration();
    }
};

} // namespace

TEST_P(MergedBarcodes, EveryBarcodeThatFitsItsLabelReadsAsItsRecord)
{
    {
        SCOPED_TRACE("1.75 x 0.5 in labels");
        exportAndRead(126, 36, true);
    }
    {
        SCOPED_TRACE("2.625 x 1 in labels");
        exportAndRead(189, 72, false);
    }
}

using BarcodeSheet = SheetTest;

// A sheet of 30 labels of record barcodes, as the print road writes it: each caption goes
// once, as text of its font, which the file embeds once however many labels use it, so that
// a label adds about a hundred bytes (with its caption drawn as an outline, over a thousand);
// every barcode still reads as its record and shows its record's text.
TEST_F(BarcodeSheet, CarriesEachCaptionAsTextOfOneEmbeddedFont)
{
    loadShippedFieldLists();
    services->picture = [this](const LBGraphic& g, qint64 record) {
        return services->LBMergeServices::substituteImageForGraphic(g, record);
    };
    auto barcode = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
    barcode->setBarcodeDataSource(LBBarcodeImage::ImportField);
    barcode->setImportFieldIndex(0);
    barcode->setBoundsNoOtherChanges(QRectF(QPointF(6, 2), barcode->barcodeImageSize()));
    document->undoManager()->disableUndoRegistration();
    document->insertGraphic(barcode, 0, 1);
    document->undoManager()->enableUndoRegistration();
    constexpr double w = 189;
    constexpr double h = 72;
    setSheet(10, 3, w, h);
    QStringList texts;
    for (int r = 0; r < 30; ++r)
        texts << QStringLiteral("LAB-%1").arg(r, 6, 10, QLatin1Char('0'));
    document->setImportTextArray(texts, 1);
    const auto exported = [this](qint64 records) {
        services->records = records;
        QString error;
        const QByteArray pdf = services->exportDataForResolution(300, 0, 5, 0.8, true, &error);
        EXPECT_FALSE(pdf.isEmpty()) << error.toStdString();
        return pdf;
    };
    const QByteArray one = exported(1);
    const QByteArray sheet = exported(30);
    EXPECT_LT((sheet.size() - one.size()) / 29, 400);
    EXPECT_EQ(sheet.count("/FontFile2"), one.count("/FontFile2"));

    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(sheet);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    constexpr double dpi = 150;
    const QImage picture = page->renderToImage(dpi, dpi);
    for (int r = 0; r < 30; ++r) {
        SCOPED_TRACE(texts[r].toStdString());
        const QRectF cell(cellOrigin(r / 3, r % 3, w, h), QSizeF(w, h));
        EXPECT_EQ(page->text(cell).simplified(), texts[r]);
        const QRect pixels(
            QRectF(cell.topLeft() * dpi / 72, cell.size() * dpi / 72).toAlignedRect());
        EXPECT_EQ(readBarcodes(picture.copy(pixels)), QStringList{texts[r]});
    }
}

INSTANTIATE_TEST_SUITE_P(LinearKinds, MergedBarcodes, ::testing::ValuesIn(kSymbologies),
                         [](const ::testing::TestParamInfo<Symbology>& info) {
                             return std::string(info.param.name);
                         });
