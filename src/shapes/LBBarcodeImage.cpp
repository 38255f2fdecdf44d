/*
 * Makes and keeps the barcode picture of an image graphic. A 16-entry table maps each stored type
 * id to a library symbology and a sample text. encode() enforces the few text rules the library
 * does not and hands the text to platform::Barcode; store() records the replaced text for undo and
 * installs the library object's picture as the fill image. The type must be set before the text,
 * because the text is always encoded for whatever type is current. On the design canvas,
 * setRecordPictures() replaces the graphic's own drawing, hit area and handle frame with a
 * record's picture placed by frameOfPicture().
 */
#include "shapes/LBBarcodeImage.h"

#include "graphics/GraphicDictionary.h"
#include "platform/core/Strings.h"
#include "platform/drawing/Barcode.h"
#include "platform/drawing/GraphicsContext.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <optional>

using platform::Barcode;
using Symbology = platform::Barcode::Symbology;

namespace {

// Property-list keys. The contact field index is stored as "BarcodeABFieldIndex"; kFieldStrings is
// a string table name, not a key.
const QString kBarcodeType = QStringLiteral("BarcodeType");
const QString kDataSource = QStringLiteral("BarcodeDataSource");
const QString kDataString = QStringLiteral("BarcodeDataString");
const QString kContactField = QStringLiteral("BarcodeABFieldIndex");
const QString kImportField = QStringLiteral("BarcodeImportFieldIndex");
const QString kFieldStrings = QStringLiteral("FieldStrings");

// Ids 7 and 8 share Symbology::EAN and differ only in their sample's length, which is why encode()
// checks the length of each.
struct Kind
{
    Symbology symbology;
    const char* sample;
};

// Ids 0 to 15: the library's symbology and the text a new barcode starts with.
constexpr std::array<Kind, 16> kKinds{{
    {Symbology::Code39, "666205110038"},
    {Symbology::Code128, "ABC123"},
    {Symbology::ExtendedCode39, "ABC123"},
    {Symbology::Interleaved2of5, "12345"},
    {Symbology::Industrial2of5, "12345"},
    {Symbology::UPCA, "12345678901"},
    {Symbology::UPCE, "0123456"},
    {Symbology::EAN, "123456789012"},
    {Symbology::EAN, "1234567"},
    {Symbology::POSTNET, "12345"},
    {Symbology::MSIPlessey, "12345"},
    {Symbology::Plessey, "12345"},
    {Symbology::Codabar, "12345"},
    {Symbology::RoyalMail, "ABC123"},
    {Symbology::PLANET, "12345678901"},
    {Symbology::JapanPost, "1234567"},
}};

// Maps a stored id to its entry, or to nothing when the id is negative or 16 and up. Callers
// therefore report or skip an unknown type instead of indexing past the table; for example, 9
// gives POSTNET with "12345" and 16 gives nothing.
std::optional<Kind> kindOf(qint32 barcodeType)
{
    if (barcodeType < 0 || barcodeType >= qint32(kKinds.size()))
        return std::nullopt;
    return kKinds[std::size_t(barcodeType)];
}

// Keeps only ASCII 0 to 9, in order: "12-345 A" gives "12345".
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

// True for an empty text as well, so the EAN checks rely on their length test to reject "".
bool allDigits(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Codabar's four start and stop letters, in either case.
bool isCodabarStartStop(QChar c)
{
    return QStringLiteral("ABCDabcd").contains(c);
}

} // namespace

// The special image type is set here too, so a barcode read from a file is a barcode picture
// before any of its keys are read.
LBBarcodeImage::LBBarcodeImage()
{
    setSpecialImageType(BarcodePicture);
}

LBBarcodeImage::~LBBarcodeImage() = default;

// The type is set before the sample text so that the sample is encoded for that symbology. For an
// id outside the table the sample is null, and the barcode is left with no text or picture.
std::shared_ptr<LBBarcodeImage> LBBarcodeImage::withBarcodeType(qint32 barcodeType)
{
    auto barcode = std::make_shared<LBBarcodeImage>();
    barcode->setBarcodeDataSource(FixedText);
    barcode->setBarcodeType(barcodeType);
    barcode->setSpecialImageType(BarcodePicture);
    barcode->setBarcodeDataString(sampleText(barcodeType));
    barcode->setImportFieldIndex(0);
    barcode->setAddressBookFieldIndex(0);
    return barcode;
}

// Relies on LBImage::copy() building an LBBarcodeImage, hence the static_cast. The type goes first
// so that the copied text is encoded afresh for it; record pictures are not carried over.
std::shared_ptr<LBGraphic> LBBarcodeImage::copy() const
{
    std::shared_ptr<LBGraphic> graphic = LBImage::copy();
    auto& barcode = static_cast<LBBarcodeImage&>(*graphic);
    barcode.setBarcodeType(_barcodeType);
    barcode.setBarcodeDataSource(_barcodeDataSource);
    barcode.setBarcodeDataString(_barcodeDataString);
    barcode.setAddressBookFieldIndex(_addressBookFieldIndex);
    barcode.setImportFieldIndex(_importFieldIndex);
    return graphic;
}

QString LBBarcodeImage::sampleText(qint32 barcodeType)
{
    const std::optional<Kind> kind = kindOf(barcodeType);
    return kind ? QString::fromLatin1(kind->sample) : QString();
}

// --- Property list ---

void LBBarcodeImage::writePropertyList(GraphicDictionaryWriter& w) const
{
    // A null text writes no "BarcodeDataString", so the barcode read back has no text; an empty,
    // non-null text is written.
    LBImage::writePropertyList(w);
    w.setNumber(kBarcodeType, _barcodeType);
    w.setNumber(kDataSource, _barcodeDataSource);
    if (!_barcodeDataString.isNull())
        w.setString(kDataString, _barcodeDataString);
    w.setNumber(kContactField, _addressBookFieldIndex);
    w.setNumber(kImportField, _importFieldIndex);
}

void LBBarcodeImage::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                                    PictureReading pictures)
{
    // The type and source are assigned directly, with no undo and no re-encoding. Only the text
    // goes through setBarcodeDataString(), which encodes it for the type just read.
    LBImage::loadPropertyListRepresentation(dictionary, pictures);
    const GraphicDictionaryReader r(dictionary, graphicType());
    if (const auto type = r.intValue(kBarcodeType))
        _barcodeType = *type;
    if (const auto source = r.intValue(kDataSource))
        _barcodeDataSource = *source;
    if (const auto text = r.string(kDataString))
        setBarcodeDataString(*text);
    if (const auto index = r.integerValue(kContactField))
        _addressBookFieldIndex = *index;
    if (const auto index = r.integerValue(kImportField))
        _importFieldIndex = *index;
}

// --- Symbology and text ---

std::unique_ptr<Barcode> LBBarcodeImage::encode(qint32 barcodeType, const QString& text,
                                                QString* reason)
{
    // Every failure sets *reason and answers nullptr, so callers must pass a valid reason pointer.
    const std::optional<Kind> kind = kindOf(barcodeType);
    if (!kind) {
        *reason = QStringLiteral("There is no barcode type %1.").arg(barcodeType);
        return nullptr;
    }
    // The library would quietly make the other EAN of a text of the other length.
    if (barcodeType == LBEAN13Barcode
        && (!allDigits(text) || (text.size() != 12 && text.size() != 13))) {
        *reason = QStringLiteral("An EAN-13 barcode takes 12 digits, or 13 with the check digit.");
        return nullptr;
    }
    // For example, "1234567" and "12345670" pass here, while "123456" or "12345A7" are turned away
    // before the library sees them.
    if (barcodeType == LBEAN8Barcode
        && (!allDigits(text) || (text.size() != 7 && text.size() != 8))) {
        *reason = QStringLiteral("An EAN-8 barcode takes 7 digits, or 8 with the check digit.");
        return nullptr;
    }
    // Only this copy is wrapped; the graphic stores the text as given. So "12345" is stored, while
    // the bars encode "A12345A". A text already framed, like "A123B", goes in unchanged, and a
    // lone "A" becomes "AAA".
    QString encoded = text;
    // Codabar needs start and stop characters; a text without them gets "A" at both ends.
    if (barcodeType == LBCodabarBarcode
        && !(text.size() >= 2 && isCodabarStartStop(text.front())
             && isCodabarStartStop(text.back())))
        encoded = QLatin1Char('A') + text + QLatin1Char('A');

    // A failed encode is judged only by succeeded(); the result is used without a null check.
    std::unique_ptr<Barcode> barcode = Barcode::barcodeWithBarcodeID(kind->symbology, encoded);
    if (!barcode->succeeded()) {
        *reason = barcode->errorText();
        return nullptr;
    }
    // A barcode that succeeded may still carry an errorText, which setBarcodeDataString() keeps as
    // a warning.
    return barcode;
}

std::unique_ptr<Barcode> LBBarcodeImage::barcodeOfText(qint32 barcodeType, const QString& text)
{
    // The reason is discarded, so callers see only nullptr. POSTNET is filtered exactly as
    // setBarcodeDataString() does it, so record pictures match the graphic's own.
    QString reason;
    return encode(barcodeType, barcodeType == LBPOSTNETBarcode ? digitsOf(text) : text, &reason);
}

void LBBarcodeImage::store(const QString& text, std::unique_ptr<Barcode> barcode)
{
    const QString old = _barcodeDataString;
    // A null text and an empty one count as different, so switching between them is recorded too.
    // The undo action encodes the old text again; it does not restore the old picture.
    if (text != old || text.isNull() != old.isNull()) {
        registerUndo(
            [old](LBGraphic& g) { static_cast<LBBarcodeImage&>(g).setBarcodeDataString(old); });
    }
    _barcodeDataString = text;
    _barcode = std::move(barcode);
    // The library object and fill image are replaced on every call; a nullptr barcode clears the
    // fill image.
    setImage(_barcode ? _barcode->barcodeImage() : nullptr, FillImageType);
}

void LBBarcodeImage::setBarcodeType(qint32 barcodeType)
{
    // No undo is recorded for a type change.
    _barcodeType = barcodeType;
    _barcode.reset();
    if (_barcodeDataString.isNull())
        return;
    // The fill image still shows the old type's picture until the text is set again. If the text
    // does not encode for the new type, _barcode becomes nullptr and isValidBarcode() turns false.
    _barcode = barcodeOfText(_barcodeType, _barcodeDataString);
}

void LBBarcodeImage::setBarcodeDataSource(qint32 source)
{
    // changeValue() is relied on to assign the value, record the undo through the given setter,
    // and report whether the value changed. didChange() announces real changes only.
    if (changeValue(_barcodeDataSource, source, &LBBarcodeImage::setBarcodeDataSource))
        didChange();
}

void LBBarcodeImage::setImportFieldIndex(qint64 index)
{
    if (changeValue(_importFieldIndex, index, &LBBarcodeImage::setImportFieldIndex))
        didChange();
}

void LBBarcodeImage::setAddressBookFieldIndex(qint64 index)
{
    if (changeValue(_addressBookFieldIndex, index, &LBBarcodeImage::setAddressBookFieldIndex))
        didChange();
}

QString LBBarcodeImage::setBarcodeDataString(const QString& dataString)
{
    if (dataString.isNull()) {
        // The text goes; the library object and the picture stay.
        if (!_barcodeDataString.isNull()) {
            const QString old = _barcodeDataString;
            registerUndo(
                [old](LBGraphic& g) { static_cast<LBBarcodeImage&>(g).setBarcodeDataString(old); });
            _barcodeDataString = QString();
        }
        return QString();
    }
    // POSTNET is filtered, never rejected.
    const QString text = _barcodeType == LBPOSTNETBarcode ? digitsOf(dataString) : dataString;
    QString reason;
    std::unique_ptr<Barcode> barcode = encode(_barcodeType, text, &reason);
    if (!barcode) {
        _barcodeError = reason;
        qWarning().noquote()
            << QStringLiteral("Barcode: \"%1\" is not encoded: %2").arg(text, reason);
        // A barcode that was there stays as it was; without one the text is kept, to be
        // stored, with no picture.
        if (!isValidBarcode())
            store(text, nullptr);
        return QString();
    }
    // This also clears an earlier error when the library gives no warning.
    _barcodeError = barcode->errorText();
    store(text, std::move(barcode));
    // Answers the stored text, which may be filtered, not the argument.
    return _barcodeDataString;
}

QSizeF LBBarcodeImage::barcodeImageSize() const
{
    // Zero without a library object, even if an old fill image lingers after a type change the
    // text did not encode for.
    if (!_barcode)
        return QSizeF(0, 0);
    const ImagePtr picture = imageOfType(FillImageType);
    return picture ? picture->size() : QSizeF(0, 0);
}

QSizeF LBBarcodeImage::drawnSizeOfPicture(const QSizeF& pictureSize) const
{
    const QSizeF own = barcodeImageSize();
    const QSizeF shown = bounds().size();
    // A graphic given no size of its own shows no scale: the picture keeps its size.
    if (shown.isEmpty())
        return pictureSize;
    // For example, an own picture of 200×50 in bounds of 100×50 gives sx 0.5 and sy 1, so a record
    // picture of 300×50 is drawn at 150×50. An axis where the own picture has zero size keeps
    // scale 1.
    const double sx = own.width() > 0.0 ? shown.width() / own.width() : 1.0;
    const double sy = own.height() > 0.0 ? shown.height() / own.height() : 1.0;
    return QSizeF(pictureSize.width() * sx, pictureSize.height() * sy);
}

bool LBBarcodeImage::isValidBarcode() const
{
    // A picture of zero width counts as no barcode.
    return _barcode && _barcode->barcodeImage() && _barcode->barcodeImage()->size().width() > 0.0;
}

QRectF LBBarcodeImage::frameOfPicture(const QSizeF& pictureSize) const
{
    // Anchored at the top-left corner, so a wider record's picture grows to the right rather than
    // about the centre.
    return QRectF(bounds().topLeft(), drawnSizeOfPicture(pictureSize));
}

std::shared_ptr<LBImage> LBBarcodeImage::graphicOfRecordPicture(const ImagePtr& picture) const
{
    auto image = std::make_shared<LBImage>();
    image->setImage(picture, FillImageType);
    // A null picture takes the barcode's own bounds.
    image->setBoundsNoOtherChanges(picture ? frameOfPicture(picture->size()) : bounds());
    // Turned about the centre of its own frame, as every picture graphic is.
    image->setRotation(_rotationDegrees + _groupRotationDegrees);
    image->setFlippedHorizontally(_flippedHorizontally);
    image->setFlippedVertically(_flippedVertically);
    return image;
}

// --- Data source ---

QString LBBarcodeImage::importFieldStr() const
{
    if (_importFieldIndex < 0 || _importFieldIndex > 19)
        return QString();
    return platform::LocalizedString(QStringLiteral("Import.%1").arg(_importFieldIndex + 1),
                                     kFieldStrings);
}

QString LBBarcodeImage::addressBookFieldStr() const
{
    static const char* const keys[] = {"Code", "Code.1", "Code.2", "Code.home", "Code.work"};
    if (_addressBookFieldIndex < 0 || _addressBookFieldIndex > 4)
        return QString();
    return platform::LocalizedString(QLatin1String(keys[_addressBookFieldIndex]), kFieldStrings);
}

// --- What the design canvas shows of a barcode filled from records ---

void LBBarcodeImage::setRecordPictures(const std::optional<RecordPictures>& pictures)
{
    _recordPictures = pictures;
}

QRectF LBBarcodeImage::shownFrame() const
{
    if (!_recordPictures || !_recordPictures->shown)
        return bounds();
    return frameOfPicture(_recordPictures->shown->size());
}

QRectF LBBarcodeImage::widestRecordFrame() const
{
    if (!_recordPictures || _recordPictures->widest.isEmpty())
        return QRectF();
    return frameOfPicture(_recordPictures->widest);
}

QRectF LBBarcodeImage::turned(const QRectF& frame) const
{
    const double degrees = _rotationDegrees + _groupRotationDegrees;
    // At exactly zero degrees the frame comes back unchanged. Otherwise the answer is the box
    // around the rotated frame: 100×50 turned 90° gives 50×100 about the same centre.
    if (degrees == 0.0)
        return frame;
    return rotationAbout(frame.center(), degrees).mapRect(frame);
}

QRectF LBBarcodeImage::rotatedDrawingBounds() const
{
    if (!_recordPictures)
        return LBImage::rotatedDrawingBounds();
    // Each record's picture turns about its own centre.
    const QRectF widest = widestRecordFrame();
    const QRectF shown = turned(shownFrame());
    return widest.isEmpty() ? shown : shown.united(turned(widest));
}

QRectF LBBarcodeImage::rotatedBounds() const
{
    // Stays the stored frame while record pictures are set, so anything asking for the graphic's
    // own extent ignores the merged record.
    return LBImage::rotatedDrawingBounds();
}

bool LBBarcodeImage::hitTest(const QPointF& point, bool isSelected, LBGraphic* shapeGraphicForCrop)
{
    if (!_recordPictures)
        return LBImage::hitTest(point, isSelected, shapeGraphicForCrop);
    // Where the record's bars are (the widest record's mark lies over what is beside them).
    return rotatedPathFromRect(shownFrame(), nullptr).containsPoint(point);
}

void LBBarcodeImage::drawInView(CanvasView* view, bool isSelected)
{
    // With no view, when hidden, or with no record pictures, the graphic draws its own text's
    // picture as any image does.
    if (!view || !_recordPictures || _hidden) {
        LBImage::drawInView(view, isSelected);
        return;
    }
    // The widest mark goes first so that the record's picture is painted over it. The picture's
    // graphic is drawn with no view and unselected, which takes the plain image path.
    drawWidestRecordMark();
    if (_recordPictures->shown)
        graphicOfRecordPicture(_recordPictures->shown)->drawInView(nullptr, false);
    else
        drawNoBarcodeMark();
}

void LBBarcodeImage::drawWidestRecordMark() const
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QPainter* painter = context ? context->painter() : nullptr;
    const QRectF widest = widestRecordFrame();
    const QRectF shown = shownFrame();
    // Nothing is drawn when the widest frame is no wider than the shown one, including when the
    // two widths are equal.
    if (!painter || !painter->isActive() || widest.width() <= shown.width())
        return;
    // The widest record's frame, lightly filled where it reaches past the picture shown,
    // each turned about its own centre as its picture is.
    const QPainterPath reach = rotatedPathFromRect(widest, nullptr).toPainterPath();
    const QColor mark = QColor::fromRgbF(0.95f, 0.45f, 0.0f);
    QColor band = mark;
    band.setAlphaF(0.22f);
    painter->save();
    // Subtracting the shown frame leaves only the part past the record's bars, filled at 22%
    // opacity. The cosmetic pen of width 0 stays one device pixel at any zoom.
    painter->fillPath(reach.subtracted(rotatedPathFromRect(shown, nullptr).toPainterPath()), band);
    QPen pen(mark, 0.0);
    pen.setCosmetic(true);
    pen.setDashPattern({3.0, 2.0});
    painter->strokePath(reach, pen);
    painter->restore();
}

void LBBarcodeImage::drawNoBarcodeMark() const
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QPainter* painter = context ? context->painter() : nullptr;
    if (!painter || !painter->isActive())
        return;
    // The frame and its diagonals, turned about its centre as the picture would be.
    const QRectF frame = shownFrame();
    QPainterPath diagonals;
    diagonals.moveTo(frame.topLeft());
    diagonals.lineTo(frame.bottomRight());
    diagonals.moveTo(frame.bottomLeft());
    diagonals.lineTo(frame.topRight());
    QPainterPath cross = rotatedPathFromRect(frame, nullptr).toPainterPath();
    // The box comes from rotatedPathFromRect(), but the diagonals are not part of that path, so
    // the same rotation is applied to them by hand.
    cross.addPath(
        rotationAbout(frame.center(), _rotationDegrees + _groupRotationDegrees).map(diagonals));
    QPen pen(QColor::fromRgbF(0.85f, 0.2f, 0.2f), 0.0);
    pen.setCosmetic(true);
    painter->save();
    painter->strokePath(cross, pen);
    painter->restore();
}

// --- Handles ---

void LBBarcodeImage::drawHandlesInView(CanvasView* view, const QRectF& drawRect)
{
    Q_UNUSED(view);
    Q_UNUSED(drawRect);
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QPainter* painter = context ? context->painter() : nullptr;
    if (_hidden || !painter || !painter->isActive())
        return;
    QPen pen(QColor::fromRgbF(0.5f, 0.5f, 1.0f, 1.0f), 0.0);
    pen.setCosmetic(true);
    pen.setDashPattern({2.0, 2.0});
    pen.setDashOffset(0.0);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Drawn into the current context, not into drawRect. The record's frame is turned here, while
    // drawingBounds() is used as it comes.
    painter->drawRect(_recordPictures ? turned(shownFrame()) : drawingBounds());
    painter->restore();
}
