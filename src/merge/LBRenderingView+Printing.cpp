// What a printed sheet needs beyond the screen's: the POSTNET barcode and FIM mark of
// envelopes, print-resolution images and per-record barcodes (made for the records of the
// page about to print, dropped after it), the calibration marks and the printer's offset.

#include "merge/LBRenderingView.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "graphics/PrintPictures.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBImage.h"
#include "window/LBWindowController.h"

#include <algorithm>

namespace {

// The POSTNET barcode prints with the delivery address, above or below it.
bool besideAddress(qint64 location)
{
    return location == LBDocument::PostnetAboveAddress
           || location == LBDocument::PostnetBelowAddress;
}

// Print images are made per record for text with merge fields and contact pictures.
bool madePerRecord(const LBGraphic& g)
{
    if (g.specialImageType() == LBImage::ContactPicture)
        return true;
    const auto* text = dynamic_cast<const LBTextArea*>(&g);
    return text && (g.isTextBox() || g.isShapeWithText()) && text->containsFields();
}

// The drawn graphic as a picture graphic marked with its source and record.
std::shared_ptr<LBImage> markedImage(const LBGraphicPtr& drawn, const LBGraphicPtr& source,
                                     qint64 record)
{
    std::shared_ptr<LBImage> image = std::dynamic_pointer_cast<LBImage>(drawn);
    if (!image || drawn == source) {
        image = std::make_shared<LBImage>();
        if (const platform::ImagePtr picture = drawn->imageOfType(LBGraphic::FillImageType)) {
            image->setImage(picture, LBGraphic::FillImageType);
            image->setBoundsNoOtherChanges(drawn->bounds());
        }
    }
    image->setSourceGraphicForHiResImage(source);
    image->setContactIndexForHiResImage(record);
    return image;
}

} // namespace

// The stored barcode is dropped before the range check, so an out-of-range location is still
// remembered but leaves no barcode. The check relies on the locations being numbered in order from
// above-address to envelope corner. Only the corner location gets a real origin: 270 points in
// from the right edge and 10 above the bottom. For example, a 684 × 297 label with a 12-point-high
// barcode puts it at (414, 275).
void LBRenderingView::setPostnetBarcodeLocation(qint64 location)
{
    _postnetBarcode.reset();
    _postnetBarcodeLocation = location;
    if (location < LBDocument::PostnetAboveAddress
        || location > LBDocument::PostnetAtEnvelopeCorner)
        return;
    _postnetBarcode = LBBarcodeImage::withBarcodeType(LBPOSTNETBarcode);
    _postnetBarcode->setBarcodeDataSource(LBBarcodeImage::ContactCodeField);
    const QSizeF size = _postnetBarcode->barcodeImageSize();
    const QPointF origin = location == LBDocument::PostnetAtEnvelopeCorner
                               ? QPointF(_labelWidth - 270.0, _labelHeight - size.height() - 10.0)
                               : QPointF();
    _postnetBarcode->setBoundsNoOtherChanges(QRectF(origin, size));
}

// Any type outside FIM-A…FIM-D leaves no mark. Inside that range, type minus FIMA indexes the four
// names, which relies on the four types being consecutive. The mark is 36 × 45 points, placed at
// the top edge, 180 points in from the right.
void LBRenderingView::setFIMType(qint64 type)
{
    _FIMBarcode.reset();
    static const char* const names[] = {"FIM-A", "FIM-B", "FIM-C", "FIM-D"};
    if (type < LBDocument::FIMA || type > LBDocument::FIMD)
        return;
    _FIMBarcode = std::make_shared<LBImage>();
    _FIMBarcode->setImage(
        platform::Image::imageNamed(QString::fromLatin1(names[type - LBDocument::FIMA])),
        LBGraphic::FillImageType);
    _FIMBarcode->setBoundsNoOtherChanges(QRectF(_labelWidth - 180.0, 0.0, 36.0, 45.0));
}

// drawBarcode is cleared first, so every early return reports that no barcode is drawn. A shift is
// computed only for a delivery-address text box while the barcode sits above or below the address.
double LBRenderingView::verticalBarcodeShiftForGraphic(const LBGraphic& g, bool* drawBarcode) const
{
    *drawBarcode = false;
    const auto* box = dynamic_cast<const LBTextArea*>(&g);
    if (!_postnetBarcode || !besideAddress(_postnetBarcodeLocation) || !box || !g.isTextBox()
        || box->textBoxType() != LBTextArea::DeliveryAddressBox)
        return 0.0;
    *drawBarcode = true;
    const qint64 v = box->textBlockVerticalAlignment();
    const double height = _postnetBarcode->bounds().height();
    double shift = 0.0;
    // The shift makes room for the barcode on the side the text block does not already leave free.
    // With a 12-point barcode: above with the block at the top gives 19, below with the block at
    // the bottom gives −24, and a middle-aligned block gets half of either (9.5 or −12).
    if (_postnetBarcodeLocation == LBDocument::PostnetAboveAddress
        && v != LBTextArea::BlockAtBottom)
        shift = height + 7.0;
    else if (_postnetBarcodeLocation == LBDocument::PostnetBelowAddress
             && v != LBTextArea::BlockAtTop)
        shift = -2.0 * height;
    return v == LBTextArea::BlockInMiddle ? shift / 2.0 : shift;
}

void LBRenderingView::preloadHiResImages()
{
    // Pictures without a print image are processed once for the job, those read from their
    // files as the job draws them (a few at a time, PrintPictures); print images and
    // per-record barcodes are made page by page.
    for (const LBDocument::Page& page : _graphics)
        for (const LBDocument::Layer& layer : page)
            for (const LBGraphicPtr& g : layer) {
                const PrintPictures* pictures =
                    g->document() ? g->document()->printPictures() : nullptr;
                // Re-rendered now are only graphics that have a fill image, get no print image,
                // are not barcodes and are not adopted by the document's PrintPictures. Clearing
                // the cache first makes transformedImage render again rather than reuse the screen
                // image.
                if (!g->shouldCreateHiResImageWhenPrinting()
                    && g->specialImageType() != LBImage::BarcodePicture
                    && g->imageOfType(LBGraphic::FillImageType)
                    && !(pictures && pictures->adopts(*g))) {
                    g->clearCachedImage();
                    g->transformedImage(true);
                }
            }
    _preparesPrintImages = true;
    // {-1, -1} marks no records as prepared, so the first page that has records cannot match and
    // is prepared.
    _preparedRecords = {-1, -1};
}

std::pair<qint64, qint64> LBRenderingView::recordsOfPage(qint64 page)
{
    const qint64 cells = _labelRows * _labelColumns;
    const qint64 repeat = labelRepeatCount();
    const qint64 filled = repeat * numSelectedPeople();
    // Counters number the filled cells across the job, with each record taking repeat consecutive
    // cells. Example: 30 cells, start label 5, repeat 2, 20 people (40 counters). Page 0 spans
    // counters 0–25, which is records 0–12. Page 1 spans 26–39, which is records 13–19. Page 2
    // would start at 56, past 39, so it returns {-1, -1}.
    const qint64 firstCounter = std::max<qint64>(0, page * cells + 1 - _startLabel);
    const qint64 lastCounter = std::min<qint64>(filled - 1, (page + 1) * cells - _startLabel);
    if (lastCounter < firstCounter)
        return {-1, -1};
    return {firstCounter / repeat, lastCounter / repeat};
}

void LBRenderingView::prepareRecords(qint64 first, qint64 last)
{
    // Asking again for the range already built does nothing, so the images survive repeated calls
    // for one page.
    if (_preparedRecords == std::pair(first, last))
        return;
    // The previous page's images and counts are dropped before any new ones are made. The range is
    // stored even when there is nothing to build, so a repeated empty request returns early.
    endPage();
    _preparedRecords = {first, last};
    if (first < 0 || !_contactServer)
        return;
    // The loops below point the current contact at each record in turn; the contact in use before
    // the call is restored at the end.
    const qint64 keptIndex = _contactIndex;
    const QString keptUID = _contactUID;
    LBTextArea* deliveryBox = nullptr;
    for (const LBDocument::Page& page : _graphics) {
        for (const LBDocument::Layer& layer : page) {
            for (const LBGraphicPtr& g : layer) {
                if (g->specialImageType() == LBImage::BarcodePicture) {
                    // This count is taken over every page of the document. It is the modulus
                    // barcodeImageFromGraphic cycles its index through.
                    ++_regularBarcodesPerPage;
                    for (qint64 r = first; r <= last; ++r) {
                        _contactIndex = r;
                        _contactUID = _contactServer->contactUIDForIndex(r, _contactUID);
                        _barcodeImageArray.append(markedImage(substituteImageForGraphic(g), g, r));
                    }
                } else if (g->shouldCreateHiResImageWhenPrinting()) {
                    const bool perRecord = madePerRecord(*g);
                    // A graphic whose image does not vary by record runs once with r = −1. That
                    // gives one shared image marked with record −1, and hiResImageFromGraphic
                    // matches it regardless of record.
                    for (qint64 r = perRecord ? first : -1; r <= (perRecord ? last : -1); ++r) {
                        _contactIndex = r;
                        if (r >= 0)
                            _contactUID = _contactServer->contactUIDForIndex(r, _contactUID);
                        LBGraphicPtr drawn = g;
                        // Text is laid out for the current record first. Special pictures from
                        // contact through signature are swapped for their record's picture, which
                        // relies on those types being numbered consecutively. Other graphics are
                        // drawn as they are.
                        if (g->isTextBox() || g->isShapeWithText())
                            drawn = textObjectForDrawing(g);
                        else if (const qint64 t = g->specialImageType();
                                 t >= LBImage::ContactPicture && t <= LBImage::SignaturePicture)
                            drawn = substituteImageForGraphic(g);
                        // The original graphic is passed as the source so lookups by the graphic
                        // being printed find the image.
                        createHiResImageFromGraphic(drawn, g);
                    }
                }
                auto* box = dynamic_cast<LBTextArea*>(g.get());
                // Each record gets its own POSTNET image for this delivery box. The address index
                // for the record's contact is clamped to 0 when negative. The last such box is
                // remembered for the envelope-corner barcodes below.
                if (_postnetBarcode && besideAddress(_postnetBarcodeLocation) && box
                    && g->isTextBox() && box->textBoxType() == LBTextArea::DeliveryAddressBox) {
                    ++_postnetBarcodesPerPage;
                    deliveryBox = box;
                    for (qint64 r = first; r <= last; ++r) {
                        _contactIndex = r;
                        _contactUID = _contactServer->contactUIDForIndex(r, _contactUID);
                        _postnetBarcode->setAddressBookFieldIndex(std::max<qint64>(
                            0, box->addressIndexForContactUID(_contactUID, nullptr)));
                        _postnetBarcodeArray.append(markedImage(
                            substituteImageForGraphic(_postnetBarcode), _postnetBarcode, r));
                    }
                }
            }
        }
    }
    // Corner barcodes are made per record whether or not a delivery box was found. Without one,
    // the field index stays as it was last set.
    if (_postnetBarcode && _postnetBarcodeLocation == LBDocument::PostnetAtEnvelopeCorner) {
        for (qint64 r = first; r <= last; ++r) {
            _contactIndex = r;
            _contactUID = _contactServer->contactUIDForIndex(r, _contactUID);
            if (deliveryBox)
                _postnetBarcode->setAddressBookFieldIndex(std::max<qint64>(
                    0, deliveryBox->addressIndexForContactUID(_contactUID, nullptr)));
            _envelopeBarcodeArray.append(
                markedImage(substituteImageForGraphic(_postnetBarcode), _postnetBarcode, r));
        }
    }
    _contactIndex = keptIndex;
    _contactUID = keptUID;
}

void LBRenderingView::createHiResImageFromGraphic(const LBGraphicPtr& g, const LBGraphicPtr& source)
{
    if (!g)
        return;
    // Made at the print resolution, which renderings take while a print job runs.
    const bool running = LBProcessState::isPrintJobRunning();
    // The earlier print-job flag is put back afterwards, so a call outside a running job leaves
    // the flag off again.
    LBProcessState::setPrintJobRunning(true);
    const platform::ImagePtr picture = LBGraphic::hiResImageFromGraphic(*g, true);
    LBProcessState::setPrintJobRunning(running);
    // When nothing can be rendered, nothing is appended and the graphic has no print image.
    if (!picture)
        return;
    auto image = std::make_shared<LBImage>();
    image->setImage(picture, LBGraphic::FillImageType);
    // Placed at the graphic's drawing; sized in the picture's own points, which a print
    // image draws at 72 / the print resolution of.
    image->setBoundsNoOtherChanges(
        QRectF(g->shadowDrawingBoundsWithHandles(false).topLeft(), picture->size()));
    image->setScaledForPrinting(true);
    image->setSourceGraphicForHiResImage(source);
    // The record is whichever one prepareRecords made current, −1 for a shared image.
    image->setContactIndexForHiResImage(_contactIndex);
    _hiResImageArray.append(image);
}

LBGraphicPtr LBRenderingView::hiResImageFromGraphic(const LBGraphic& g) const
{
    const bool perRecord = madePerRecord(g);
    for (const LBGraphicPtr& entry : _hiResImageArray) {
        const auto* image = static_cast<const LBImage*>(entry.get());
        // The source is matched by identity and the first match wins. Only per-record graphics
        // must also match the current record.
        if (image->sourceGraphicForHiResImage().get() == &g
            && (!perRecord || image->contactIndexForHiResImage() == _contactIndex))
            return entry;
    }
    return nullptr;
}

LBGraphicPtr LBRenderingView::barcodeImageFromGraphic(const LBGraphic& g, qint64 barcodeArrayType)
{
    // Type 3 selects the envelope-corner barcodes, 2 the address POSTNET barcodes, and any other
    // value the barcode graphics.
    const QList<LBGraphicPtr>& list = barcodeArrayType == 3   ? _envelopeBarcodeArray
                                      : barcodeArrayType == 2 ? _postnetBarcodeArray
                                                              : _barcodeImageArray;
    qint64& index = barcodeArrayType == 2 ? _postnetBarcodeIndex : _regularBarcodeIndex;
    const qint64 perPage =
        barcodeArrayType == 2 ? _postnetBarcodesPerPage : _regularBarcodesPerPage;
    for (const LBGraphicPtr& entry : list) {
        const auto* image = static_cast<const LBImage*>(entry.get());
        if (image->contactIndexForHiResImage() != _contactIndex)
            continue;
        // Envelope-corner barcodes all share one source, so for them only the record is compared.
        if (barcodeArrayType != 3 && image->sourceGraphicForHiResImage().get() != &g)
            continue;
        if (barcodeArrayType != 3 && perPage > 0)
            index = (index + 1) % perPage;
        const QRectF b = entry->bounds();
        // The stored image is moved to the graphic's x, keeping its own y and size. For example,
        // an entry at (0, 200) with a graphic at x 36 ends at (36, 200).
        entry->setBoundsNoOtherChanges(QRectF(QPointF(g.bounds().x(), b.y()), b.size()));
        return entry;
    }
    return nullptr;
}

void LBRenderingView::endPage()
{
    // Everything prepareRecords built is released, so each page holds only its own records'
    // images.
    _hiResImageArray.clear();
    _barcodeImageArray.clear();
    _postnetBarcodeArray.clear();
    _envelopeBarcodeArray.clear();
    _regularBarcodesPerPage = 0;
    _postnetBarcodesPerPage = 0;
    _regularBarcodeIndex = 0;
    _postnetBarcodeIndex = 0;
    // Resetting the range makes a later request for the same records build them again.
    _preparedRecords = {-1, -1};
}

void LBRenderingView::printCalibrationMarksForRect(const QRectF& r)
{
    // The horizontal mark is centred on the rect's right edge at mid-height, and the vertical mark
    // is centred on its bottom edge. A mark whose image cannot be loaded is skipped.
    if (const platform::ImagePtr h =
            platform::Image::imageNamed(QStringLiteral("HCalibration.tif"))) {
        const QSizeF s = h->size();
        h->drawInRect(QRectF(
            QPointF(r.x() + r.width() - s.width() / 2.0, r.y() + (r.height() - s.height()) / 2.0),
            s));
    }
    if (const platform::ImagePtr v =
            platform::Image::imageNamed(QStringLiteral("VCalibration.tif"))) {
        const QSizeF s = v->size();
        v->drawInRect(QRectF(
            QPointF(r.x() + (r.width() - s.width()) / 2.0, r.y() + r.height() - s.height() / 2.0),
            s));
    }
}

bool LBRenderingView::knowsPageRange(const QString& printerName, qint64* first, qint64* count)
{
    const QVariantList entries = platform::UserDefaults::standardUserDefaults().arrayForKey(
        QStringLiteral("Printer Calibration Array"));
    for (const QVariant& entry : entries) {
        const QVariantMap map = entry.toMap();
        // An empty printer name matches no entry. Without a match, the earlier offset is kept.
        if (!printerName.isEmpty()
            && map.value(QStringLiteral("printerName")).toString() == printerName) {
            _printerCalibrationAdjustment = platform::pointFromString(
                map.value(QStringLiteral("printerAdjustment")).toString());
            break;
        }
    }
    *first = 1;
    *count = numberOfPages();
    // The whole document is always offered, from page 1 to the last page.
    return true;
}

QRectF LBRenderingView::rectForPage(qint64 page)
{
    // Pages arrive numbered from 1 but are stored from 0. The rect is moved by the printer's
    // calibration offset.
    _pageNum = page - 1;
    return bounds().translated(_printerCalibrationAdjustment);
}

void LBRenderingView::drawPage(const QRectF& rect)
{
    Q_UNUSED(rect);
    // The given rect is ignored; the whole view is drawn for each page.
    drawRect(bounds());
}
