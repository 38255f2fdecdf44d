// Barcodes through the zint adapter: every symbology encodes into a vector picture whose
// bars sit on whole modules; rejected texts give the library's reason and no picture.

#include "platform/drawing/Barcode.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/PDFPage.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using platform::Barcode;
using platform::GraphicsContext;
using platform::Image;
using Symbology = platform::Barcode::Symbology;

namespace {

bool onWholeModules(qreal value, qreal x)
{
    const qreal modules = value / x;
    return std::abs(modules - std::round(modules)) < 1e-6;
}

QImage drawn(const platform::ImagePtr& image, qreal scale)
{
    QImage target((image->size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    GraphicsContext context(&painter);
    GraphicsContext::Scope scope(context);
    image->drawInRect(QRectF(QPointF(0, 0), image->size() * scale));
    return target;
}

// A PDF of a page with the picture drawn at its own size at (20, 20).
QByteArray printed(const platform::ImagePtr& image)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(image->size() + QSizeF(40, 40), QPageSize::Point, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    GraphicsContext context(&painter);
    GraphicsContext::Scope scope(context);
    image->drawInRect(QRectF(QPointF(20, 20), image->size()));
    painter.end();
    return pdf;
}

// The picture as it shows on paper.
QImage onWhite(const QImage& image)
{
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    return paper;
}

// How many pixels are dark in one picture and light in the other of one size with no pixel
// a step away that agrees: an edge may fall a device pixel either way, smoothed or not.
qsizetype differentPixels(const QImage& a, const QImage& b)
{
    EXPECT_EQ(a.size(), b.size());
    const auto dark = [](const QImage& in, int x, int y) { return qGray(in.pixel(x, y)) < 128; };
    const auto near = [&dark](const QImage& in, int x, int y, bool isDark) {
        for (int j = std::max(0, y - 1); j <= std::min(in.height() - 1, y + 1); ++j)
            for (int i = std::max(0, x - 1); i <= std::min(in.width() - 1, x + 1); ++i)
                if (dark(in, i, j) == isDark)
                    return true;
        return false;
    };
    qsizetype different = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (!near(b, x, y, dark(a, x, y)) || !near(a, x, y, dark(b, x, y)))
                ++different;
    return different;
}

// The most two pictures of one size differ in a colour or in opacity.
int largestDifference(const QImage& a, const QImage& b)
{
    EXPECT_EQ(a.size(), b.size());
    int largest = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

TEST(Barcode, EverySymbologyEncodesOnWholeModules)
{
    const struct
    {
        Symbology symbology;
        const char* text;
        bool hasText; // human-readable text under the bars
    } cases[] = {
        {Symbology::Code39, "666205110038", true},   {Symbology::Code128, "ABC123", true},
        {Symbology::ExtendedCode39, "ABC123", true}, {Symbology::Interleaved2of5, "12345", true},
        {Symbology::Industrial2of5, "12345", true},  {Symbology::UPCA, "12345678901", true},
        {Symbology::UPCE, "0123456", true},          {Symbology::EAN, "123456789012", true},
        {Symbology::EAN, "1234567", true},           {Symbology::POSTNET, "12345", false},
        {Symbology::MSIPlessey, "12345", true},      {Symbology::Plessey, "12345", true},
        {Symbology::Codabar, "A12345A", true},       {Symbology::RoyalMail, "ABC123", false},
        {Symbology::PLANET, "12345678901", false},   {Symbology::JapanPost, "1234567", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto barcode =
            Barcode::barcodeWithBarcodeID(c.symbology, QString::fromLatin1(c.text));
        ASSERT_TRUE(barcode->succeeded()) << qPrintable(barcode->errorText());
        EXPECT_LT(barcode->errorCode(), Barcode::kFirstError);
        const platform::ImagePtr picture = barcode->barcodeImage();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->representationKind(), Image::RepresentationKind::Drawing);
        EXPECT_EQ(picture->pixelsWide(), 0) << "never a bitmap";

        const qreal x = Barcode::moduleWidth(c.symbology);
        ASSERT_FALSE(barcode->bars().isEmpty());
        qreal left = HUGE_VAL, right = -HUGE_VAL;
        for (const QRectF& bar : barcode->bars()) {
            EXPECT_TRUE(onWholeModules(bar.left(), x) && onWholeModules(bar.width(), x))
                << bar.left() << " " << bar.width();
            left = std::min(left, bar.left());
            right = std::max(right, bar.right());
        }
        // The bars span the symbol's modules (less a closing space); the picture adds
        // only quiet zones and text.
        EXPECT_LE(right - left, barcode->modules() * x + 1e-6);
        EXPECT_GE(right - left, (barcode->modules() - 1) * x - 1e-6);
        EXPECT_GE(picture->size().width() + 1e-6, barcode->modules() * x);
        EXPECT_TRUE(onWholeModules(picture->size().width(), x) || c.hasText);

        // Drawn, a bar is dark in the middle of its width and height.
        const QImage out = drawn(picture, 4);
        const QRectF first = barcode->bars().first();
        EXPECT_GT(qAlpha(out.pixel((first.center() * 4).toPoint())), 200);
    }
}

TEST(Barcode, ModulesAreOnePointForLinearCodesAnd22AnInchForPostalOnes)
{
    const auto code128 =
        Barcode::barcodeWithBarcodeID(Symbology::Code128, QStringLiteral("ABC123"));
    // Code 128 without quiet zones of its own: exactly its modules wide, a point each.
    EXPECT_EQ(Barcode::moduleWidth(Symbology::Code128), 1.0);
    EXPECT_NEAR(code128->barcodeImage()->size().width(), code128->modules(), 1e-6);

    const auto postnet = Barcode::barcodeWithBarcodeID(Symbology::POSTNET, QStringLiteral("12345"));
    EXPECT_DOUBLE_EQ(Barcode::moduleWidth(Symbology::POSTNET), 72.0 / 44.0);
    // Bar and gap a module each: the bars stand two modules apart, 11 an inch.
    const QList<QRectF>& bars = postnet->bars();
    QList<qreal> lefts;
    for (const QRectF& bar : bars)
        lefts.append(bar.left());
    std::sort(lefts.begin(), lefts.end());
    ASSERT_EQ(lefts.size(), 5 * 5 + 5 + 2) << "five digits, a check digit, two frame bars";
    for (qsizetype i = 1; i < lefts.size(); ++i)
        EXPECT_NEAR(lefts[i] - lefts[i - 1], 2 * 72.0 / 44.0, 1e-6);
    // Standard heights: the tall bars of POSTNET are about 0.125 inch.
    qreal tallest = 0;
    for (const QRectF& bar : bars)
        tallest = std::max(tallest, bar.height());
    EXPECT_NEAR(tallest, 9.0, 1.0);
}

TEST(Barcode, ARejectedTextGivesTheReasonAndNoPicture)
{
    const auto barcode =
        Barcode::barcodeWithBarcodeID(Symbology::EAN, QStringLiteral("123456789012"));
    ASSERT_TRUE(barcode->succeeded());
    EXPECT_TRUE(barcode->errorText().isEmpty());

    for (const char* rejected : {"12345X", "", "12345678901234567890"}) {
        barcode->setDataString(QString::fromLatin1(rejected));
        EXPECT_GE(barcode->errorCode(), Barcode::kFirstError) << rejected;
        EXPECT_FALSE(barcode->succeeded());
        EXPECT_EQ(barcode->barcodeImage(), nullptr);
        EXPECT_TRUE(barcode->bars().isEmpty());
        EXPECT_FALSE(barcode->errorText().isEmpty()) << rejected;
        EXPECT_EQ(barcode->dataString(), QString::fromLatin1(rejected));
    }
    // A later good text encodes again.
    barcode->setDataString(QStringLiteral("1234567"));
    EXPECT_TRUE(barcode->succeeded());
    EXPECT_TRUE(barcode->barcodeImage());

    const auto upc = Barcode::barcodeWithBarcodeID(Symbology::UPCA, QStringLiteral("ABCDEFGHIJK"));
    EXPECT_FALSE(upc->succeeded());
    EXPECT_TRUE(upc->errorText().contains(QLatin1String("nvalid"))) << qPrintable(upc->errorText());
}

TEST(Barcode, PrintedBarcodesHoldNoImage)
{
    const auto barcode =
        Barcode::barcodeWithBarcodeID(Symbology::EAN, QStringLiteral("123456789012"));
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        GraphicsContext context(&painter);
        GraphicsContext::Scope scope(context);
        painter.scale(1200.0 / 72.0, 1200.0 / 72.0);
        barcode->barcodeImage()->drawInRect(
            QRectF(QPointF(20, 20), barcode->barcodeImage()->size()));
    }
    EXPECT_FALSE(pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image"));
    // What was printed is the barcode: read back, a bar is there.
    const platform::ImagePtr printed = Image::fromData(pdf);
    ASSERT_TRUE(printed && printed->loadError().isEmpty());
    const QImage seen = printed->forcedBitmapImageRep();
    const QRectF bar = barcode->bars().first().translated(20, 20);
    EXPECT_LT(qGray(seen.pixel(bar.center().toPoint())), 60);
}

TEST(Barcode, TheCaptionIsDrawnCentredUnderTheBars)
{
    const auto barcode =
        Barcode::barcodeWithBarcodeID(Symbology::Code128, QStringLiteral("ABC123"));
    ASSERT_TRUE(barcode->succeeded());
    qreal bottom = 0;
    for (const QRectF& bar : barcode->bars())
        bottom = std::max(bottom, bar.bottom());
    const QImage out = drawn(barcode->barcodeImage(), 4);
    QRect caption;
    for (int y = int(std::ceil(bottom * 4)) + 1; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(out.pixel(x, y)) > 128)
                caption = caption.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_NEAR(caption.center().x() / 4.0, barcode->barcodeImage()->size().width() / 2.0, 1.0);
    // Capitals and digits of a few points.
    EXPECT_GT(caption.height() / 4.0, 4.0);
    EXPECT_LT(caption.height() / 4.0, 12.0);
}

TEST(Barcode, PrintedAndStoredItDrawsWhatItsSVGPictureDraws)
{
    // Linear codes with their captions, and a postal code of fractional modules.
    const std::pair<Symbology, const char*> cases[] = {{Symbology::Code128, "ABC123"},
                                                       {Symbology::EAN, "123456789012"},
                                                       {Symbology::UPCE, "0123456"},
                                                       {Symbology::POSTNET, "12345"}};
    for (const auto& [symbology, text] : cases) {
        SCOPED_TRACE(text);
        const auto barcode = Barcode::barcodeWithBarcodeID(symbology, QString::fromLatin1(text));
        ASSERT_TRUE(barcode->succeeded());
        const platform::ImagePtr picture = barcode->barcodeImage();
        const platform::ImagePtr svg = Image::withSVGData(barcode->svgData());
        ASSERT_TRUE(svg);
        EXPECT_EQ(picture->size(), svg->size());

        // Printed: vector, and read back at 600 dpi the same bars and caption.
        const QByteArray pdf = printed(picture);
        EXPECT_FALSE(pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image"));
        platform::PDFPage::Fault fault;
        const auto ours = platform::readPDFPage(pdf, &fault);
        const auto theirs = platform::readPDFPage(printed(svg), &fault);
        ASSERT_TRUE(ours && theirs);
        const QImage seen = onWhite(ours->renderToImage(600, 600));
        const QImage expected = onWhite(theirs->renderToImage(600, 600));
        EXPECT_LE(differentPixels(seen, expected), 20);
        // Each bar is dark across its width, and the gap after it light.
        const qreal k = 600.0 / 72.0;
        for (const QRectF& bar : barcode->bars()) {
            const QRectF at = bar.translated(20, 20);
            const int y = int(at.center().y() * k);
            EXPECT_LT(qGray(seen.pixel(int(at.left() * k) + 2, y)), 60) << bar.left();
            EXPECT_LT(qGray(seen.pixel(int(at.right() * k) - 2, y)), 60) << bar.left();
            EXPECT_GT(qGray(seen.pixel(int(at.right() * k) + 2, y)), 200) << bar.left();
        }

        // Stored, a barcode is its picture at 72 dpi: the pixels of before, to a level or two
        // where a postal bar's edge falls inside a pixel.
        EXPECT_LE(largestDifference(picture->forcedBitmapImageRep(), svg->forcedBitmapImageRep()),
                  2);
    }
}

TEST(Barcode, ASymbologyAndTextIsEncodedOnceForEveryBarcodeOfItOnAnyThread)
{
    const auto first = Barcode::barcodeWithBarcodeID(Symbology::Code128, QStringLiteral("K-7"));
    const auto again = Barcode::barcodeWithBarcodeID(Symbology::Code128, QStringLiteral("K-7"));
    // The same drawing: its bars shared, not made again; the pictures each their own.
    EXPECT_EQ(first->bars().constData(), again->bars().constData());
    EXPECT_NE(first->barcodeImage(), again->barcodeImage());
    const auto other = Barcode::barcodeWithBarcodeID(Symbology::Code39, QStringLiteral("K-7"));
    EXPECT_NE(other->bars().constData(), first->bars().constData());
    EXPECT_NE(other->bars(), first->bars());

    // Sheets are drawn on workers while the window encodes: each text, from any thread,
    // gives its own bars and caption.
    std::vector<QList<QRectF>> bars(8);
    std::vector<platform::ImagePtr> pictures(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &bars, &pictures] {
            for (int round = 0; round < 20; ++round) {
                const auto barcode = Barcode::barcodeWithBarcodeID(
                    Symbology::Code128, QStringLiteral("T%1-%2").arg(t % 4).arg(round % 5));
                if (round == 19) {
                    bars[t] = barcode->bars();
                    pictures[t] = barcode->barcodeImage();
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t) {
        const auto alone =
            Barcode::barcodeWithBarcodeID(Symbology::Code128, QStringLiteral("T%1-4").arg(t % 4));
        EXPECT_EQ(bars[t], alone->bars()) << t;
        // Drawn here: drawing contexts belong to the window's thread.
        ASSERT_TRUE(pictures[t]);
        EXPECT_EQ(drawn(pictures[t], 1), drawn(alone->barcodeImage(), 1)) << t;
    }
}
