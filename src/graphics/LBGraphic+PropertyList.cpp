// The graphic property list: the one stored form of a graphic (documents, the pasteboard
// and the libraries keep graphics only this way). The graphic's own keys, in the order
// loading applies them; subclasses add theirs after these.

#include "graphics/LBGraphic.h"

#include "graphics/GraphicClasses.h"
#include "graphics/GraphicDictionary.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/Image.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtDebug>

namespace {

// Converts a graphic to and from a string-keyed dictionary. Writing runs through
// writePropertyList, which puts every key into a GraphicDictionaryWriter. Reading starts at
// graphicWithPropertyListRepresentation: it looks up "Class" in the ClassRegistry to make an
// instance, then has loadPropertyListRepresentation apply each key through a
// GraphicDictionaryReader. Loading changes only the values whose keys read as the expected kind.
// Picture bytes that cannot be decoded are held in _undecodedImageData and written back unchanged,
// so they survive a round trip. Loading depends on its order: bounds before pictures, pictures and
// crop before masking, and the placeholder type before the unread bytes are put in place.
const QString kClass = QStringLiteral("Class");
const QString kFillImage = QStringLiteral("FillImage");
const QString kObjectMask = QStringLiteral("ObjectMask");
const QString kImageMask = QStringLiteral("ImageMask");
const QString kMaskImage = QStringLiteral("MaskImage");

// Key for a picture's file path, by picture type. Any type other than the two mask types, unknown
// values included, falls back to the fill image key. It uses the same three-way split as
// imageDataKey, so the two must be changed together.
QString imageFilePathKey(qint64 type)
{
    switch (type) {
    case LBGraphic::ObjectMaskType: return QStringLiteral("ObjectMaskFilePath");
    case LBGraphic::ExternalMaskType: return QStringLiteral("ImageMaskFilePath");
    default: return QStringLiteral("FillImageFilePath");
    }
}

// The bytes a picture is stored as: with vectorOriginals, the original EPS or PDF bytes of
// a vector picture; otherwise, or when there are none, the LZW-compressed TIFF of its
// bitmap, else of a bitmap capture of it. Empty when none of these gives anything.
QByteArray storedImageData(const platform::Image& image, bool vectorOriginals)
{
    using Kind = platform::Image::RepresentationKind;
    // Original bytes are used only when the caller asks for them and the picture is EPS or PDF. An
    // empty original falls through to the TIFF.
    if (vectorOriginals
        && (image.representationKind() == Kind::EPS || image.representationKind() == Kind::PDF)) {
        const QByteArray original = image.data();
        if (!original.isEmpty())
            return original;
    }
    // The picture's own LZW TIFF is the first bitmap choice.
    const QByteArray tiff = image.TIFFRepresentationUsingLZW();
    if (!tiff.isEmpty())
        return tiff;
    // When the picture gives no TIFF directly, a bitmap is forced from it at its own size and
    // wrapped as a new image. A null capture gives empty bytes, which callers take as nothing to
    // write.
    const platform::ImagePtr capture =
        platform::Image::fromBitmap(image.forcedBitmapImageRep(), image.size());
    return capture ? capture->TIFFRepresentationUsingLZW() : QByteArray();
}

// Encodes the image as PNG into memory through a QBuffer that writes into bytes. A failed write
// returns an empty array rather than partial bytes, and the caller then leaves the key out.
QByteArray pngData(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? bytes : QByteArray();
}

// Within the bounds every picture is read in: a mask stating more pixels than a picture may
// have is none.
QImage imageFromData(const QByteArray& data)
{
    // QBuffer needs a non-const QByteArray, hence the local. The buffer is opened read-only, so
    // the data is never written to.
    QByteArray bytes = data; // shared, not copied
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format is given, so QImageReader detects it from the content. A failure gives a null
    // QImage, which the caller treats as an unreadable mask.
    QImageReader reader(&buffer);
    return platform::readScaledImage(reader, QSize());
}

// Used for effect locations, where a missing point becomes the centre (0.5, 0.5).
QPointF pointOr(const std::optional<QPointF>& point, const QPointF& fallback)
{
    return point ? *point : fallback;
}

} // namespace

// Key for a picture's bytes, by type, with the same default as imageFilePathKey. The writer uses
// it, and so does the reader, to index _undecodedImageData, so unread bytes go back under the key
// they came from.
QString LBGraphic::imageDataKey(qint64 type)
{
    switch (type) {
    case ObjectMaskType: return kObjectMask;
    case ExternalMaskType: return kImageMask;
    default: return kFillImage;
    }
}

// --- Making a graphic from a dictionary ---

std::shared_ptr<LBGraphic>
LBGraphic::graphicWithPropertyListRepresentation(const QVariantMap& dictionary,
                                                 PictureReading pictures)
{
    // Wraps the raw map and forwards to the GraphicDictionary overload.
    return graphicWithPropertyListRepresentation(GraphicDictionary(dictionary), pictures);
}

std::shared_ptr<LBGraphic>
LBGraphic::graphicWithPropertyListRepresentation(const GraphicDictionary& dictionary,
                                                 PictureReading pictures)
{
    // Runs before every lookup, so the registry is filled even when this is the first graphic
    // made.
    registerGraphicClasses();
    const QVariant* found = dictionary.find(kClass);
    // A Class that is present but not a string (a number, say) is refused in the same way as a
    // missing one. The null result tells the caller to skip this graphic.
    if (!found || found->typeId() != QMetaType::QString) {
        qWarning("Graphic property list: no class name (\"Class\" is %s); graphic skipped",
                 !found ? "missing" : "not text");
        return nullptr;
    }
    // Only graphic classes can be made: the registry of LBGraphic holds nothing else.
    const QString name = found->toString();
    using Registry = platform::ClassRegistry<LBGraphic>;
    // The stored name is tried as it is, then with "LB" in front. For example, "Circle" fails and
    // "LBCircle" is tried next. Both failing skips the graphic.
    std::shared_ptr<LBGraphic> graphic = Registry::create(name);
    if (!graphic)
        graphic = Registry::create(QStringLiteral("LB") + name);
    if (!graphic) {
        qWarning("Graphic property list: no graphic class \"%s\"; graphic skipped",
                 qPrintable(name));
        return nullptr;
    }
    // Loading works on a freshly made instance, so any key absent from the dictionary keeps the
    // value the class starts with.
    graphic->loadPropertyListRepresentation(dictionary, pictures);
    return graphic;
}

// --- Writing ---

QVariantMap LBGraphic::propertyListRepresentation() const
{
    // The writer gathers the keys, and its dictionary is returned as the stored form.
    GraphicDictionaryWriter w;
    writePropertyList(w);
    return w.dictionary();
}

void LBGraphic::writePropertyList(GraphicDictionaryWriter& w) const
{
    // The value written here is what the loader looks up in the registry, directly or with the
    // "LB" prefix.
    w.setString(kClass, graphicType());

    // Geometry, paint, line, shadow and alpha; bounds relative to the page shown.
    const QRectF b = bounds();
    // Bounds are stored relative to _visiblePageOrigin. For example, bounds at (120, 80) with the
    // origin at (100, 0) are stored as (20, 80). The loader hands the stored rectangle to
    // setBounds as it is.
    w.setRect(QStringLiteral("Bounds"), b.translated(-_visiblePageOrigin));
    w.setColor(QStringLiteral("FillColor"), _fillColor);
    // "FillColor2" holds _fillColor1, and loading puts it back through setFillColor1.
    w.setColor(QStringLiteral("FillColor2"), _fillColor1);
    w.setInteger(QStringLiteral("FillType"), fillType());
    w.setColor(QStringLiteral("StrokeColor"), _strokeColor);
    w.setReal2(QStringLiteral("StrokeLineWidth"), _lineWidth);
    w.setBool(QStringLiteral("DrawsStroke"), drawsStroke());
    w.setReal2(QStringLiteral("Rotation"), _rotationDegrees);
    w.setBool(QStringLiteral("FlippedHorizontally"), _flippedHorizontally);
    w.setBool(QStringLiteral("FlippedVertically"), _flippedVertically);
    w.setReal2(QStringLiteral("GroupRotation"), _groupRotationDegrees);
    w.setInteger(QStringLiteral("LineDashCount"), _lineDashCount);
    // The four dash lengths travel as a rectangle.
    const DashPattern& dash = _lineDashPattern;
    // The dash lengths map to x, y, width and height in that order, and loading reads them back in
    // the same order.
    w.setRect(QStringLiteral("LineDashPattern"), QRectF(dash[0], dash[1], dash[2], dash[3]));
    // True only for OrdinaryShadow. For a higher kind it is false, and the ShadowType written next
    // takes precedence on load.
    w.setBool(QStringLiteral("ShadowOn"), _shadowType == OrdinaryShadow);
    // Older readers know only "ShadowOn"; the other shadow kinds are kept beside it.
    if (_shadowType > OrdinaryShadow)
        w.setInteger(QStringLiteral("ShadowType"), _shadowType);
    // The shadow values are written even with no shadow. The loader treats type, height, radius,
    // azimuth and alpha all being zero as "keep the default shadow".
    w.setInteger(QStringLiteral("ShadowHeight"), _shadowHeight);
    w.setInteger(QStringLiteral("ShadowRadius"), _shadowRadius);
    w.setInteger(QStringLiteral("ShadowAzimuth"), _shadowAzimuth);
    w.setReal2(QStringLiteral("ShadowAlpha"), _shadowAlpha);
    w.setColor(QStringLiteral("ShadowColor"), _shadowColor);
    // Written as a number, but the loader reads it as a string and accepts it only when it starts
    // with a number.
    w.setReal2(QStringLiteral("GraphicAlpha"), _graphicAlpha);

    // Pictures: a file path, or the picture's own bytes. A photo placeholder that still
    // shows its prompt carries only the stock art, which loading installs again.
    const bool photoPrompt =
        _isPlaceholder && _drawPlaceholderText
        && (_placeholderTypeString.isNull() || _placeholderTypeString == QLatin1String("Photo"));
    // For each picture type, at most one source is written, in this order of preference: a file
    // path; undecoded bytes kept from loading; for the fill image, the unmasked original or else
    // the current picture, with vector originals; for a mask, its picture as TIFF. Empty bytes
    // write no key.
    for (const qint64 type : {FillImageType, ObjectMaskType, ExternalMaskType}) {
        const QString path = imageFilePathOfType(type);
        const QString key = imageDataKey(type);
        // When a path is set, the picture's bytes are not stored at all.
        if (!path.isEmpty()) {
            w.setString(imageFilePathKey(type), path);
        } else if (_undecodedImageData.contains(key)) {
            w.setData(key, _undecodedImageData.value(key));
        } else if (type == FillImageType) {
            // The picture as it was before a mask was applied, when one was kept.
            const ImagePtr source = _origImage ? _origImage : _image;
            // photoPrompt holds for a placeholder still drawing its text whose type string is null
            // or "Photo". Its stock art is left out.
            if (source && !photoPrompt) {
                const QByteArray data = storedImageData(*source, true);
                if (!data.isEmpty())
                    w.setData(key, data);
            }
        } else if (const ImagePtr mask = imageOfType(type)) {
            // Masks never keep vector originals: storedImageData is asked for the bitmap form
            // only.
            const QByteArray data = storedImageData(*mask, false);
            if (!data.isEmpty())
                w.setData(key, data);
        }
    }
    // The separate MaskImage key follows the same rule: undecoded bytes first, otherwise a PNG of
    // _maskImage. A null mask or a failed encoding writes nothing.
    if (_undecodedImageData.contains(kMaskImage)) {
        w.setData(kMaskImage, _undecodedImageData.value(kMaskImage));
    } else if (!_maskImage.isNull()) {
        const QByteArray png = pngData(_maskImage);
        if (!png.isEmpty())
            w.setData(kMaskImage, png);
    }

    // Crop, fill-image placement and the shape's turn when it was cropped.
    w.setRect(QStringLiteral("OrigCropImageBounds"), _origCropImageBounds);
    w.setRect(QStringLiteral("OrigCropGraphicBounds"), _origCropGraphicBounds);
    // Written as an integer. The loader reads it as a real and passes it through integerValue
    // before the setter.
    w.setInteger(QStringLiteral("FillImageScaling"), _fillImageScaling);
    w.setReal2(QStringLiteral("FillImageTransparency"), _fillImageTransparency);
    w.setReal2(QStringLiteral("FillImageRotation"), _fillImageRotation);
    w.setBool(QStringLiteral("FillImageFlippedHorizontally"), _fillImageFlippedHorizontally);
    w.setBool(QStringLiteral("FillImageFlippedVertically"), _fillImageFlippedVertically);
    // The loader falls back to the fill image's turn and flips for any of these three keys that is
    // missing.
    w.setReal2(QStringLiteral("OrigShapeRotation"), _origShapeRotation);
    w.setBool(QStringLiteral("OrigShapeFlippedHorizontally"), _origShapeFlippedHorizontally);
    w.setBool(QStringLiteral("OrigShapeFlippedVertically"), _origShapeFlippedVertically);

    // Gradient, lock and group.
    w.setGradientGeometry(QString(), _gradientAngle, _gradientCenter, gradientCenterSize());
    w.setBool(QStringLiteral("Locked"), _locked);
    w.setBool(QStringLiteral("IsGrouped"), _isGrouped);
    w.setInteger(QStringLiteral("GroupedChildrenCount"), _groupedChildrenCount);
    // Translated by the page origin only while grouped; otherwise the rectangle is stored as it
    // is. Loading does not translate it back.
    w.setRect(QStringLiteral("GroupBounds"),
              _isGrouped ? _groupBounds.translated(-_visiblePageOrigin) : _groupBounds);
    w.setBool(QStringLiteral("ConstrainProportions"), _constrainProportions);

    // Placeholder.
    w.setBool(QStringLiteral("IsPlaceholder"), _isPlaceholder);
    w.setBool(QStringLiteral("DrawsPlaceholderText"), _drawPlaceholderText);
    w.setReal6(QStringLiteral("PlaceholderSizeRatio"), _placeholderSizeRatio);
    // A null label leaves the key out, so loading keeps the default. A non-null empty label is
    // still written.
    if (!_placeholderLabel.isNull())
        w.setString(QStringLiteral("PlaceholderLabel"), _placeholderLabel);
    w.setInteger(QStringLiteral("PlaceholderLabelPosition"), _placeholderLabelPosition);
    w.setBool(QStringLiteral("PlaceholderLabelIsVertical"), _placeholderLabelIsVertical);
    // Same rule for the type string. Note that photoPrompt treats a null type as a photo.
    if (!_placeholderTypeString.isNull())
        w.setString(QStringLiteral("PlaceholderType"), _placeholderTypeString);
    w.setBool(QStringLiteral("HidePlaceholderOutline"), _hidePlaceholderOutline);
    w.setColor(QStringLiteral("PlaceholderColor"), _placeholderColor);
    // Written as numbers and read back with integerValue.
    w.setNumber(QStringLiteral("PlaceholderPatternIndex"), _placeholderPatternIndex);
    w.setNumber(QStringLiteral("PlaceholderImageIndex"), _placeholderImageIndex);
    w.setColor(QStringLiteral("PlaceholderLabelColor"), _placeholderLabelColor);

    // Adjustments, effects, colour mask and reflection.
    w.setReal6(QStringLiteral("Brightness"), _brightness);
    w.setReal6(QStringLiteral("Contrast"), _contrast);
    w.setReal6(QStringLiteral("Saturation"), _saturation);
    w.setReal6(QStringLiteral("Hue"), _hue);
    w.setReal6(QStringLiteral("Sharpness"), _sharpness);
    w.setReal6(QStringLiteral("Exposure"), _exposure);
    // Each effect dictionary goes into the array as it is. Loading rebuilds every entry through
    // addEffect.
    QVariantList effects;
    for (const QVariantMap& effect : _effects)
        effects.append(effect);
    w.setArray(QStringLiteral("EffectsArray"), effects);
    w.setInteger(QStringLiteral("LBColorMaskType"), _colorMaskType);
    w.setInteger(QStringLiteral("LBColorMaskSize"), _colorMaskSize);
    w.setInteger(QStringLiteral("LBColorMaskSoftness"), _colorMaskSoftness);
    w.setInteger(QStringLiteral("LBColorMaskOpacity"), _colorMaskOpacity);
    w.setInteger(QStringLiteral("LBColorMaskOffset"), _colorMaskOffset);
    w.setInteger(QStringLiteral("LBColorMaskAngle"), _colorMaskAngle);
    w.setBool(QStringLiteral("LBReflectionEnabled"), _reflectionEnabled);
    w.setReal2(QStringLiteral("LBReflectionTransparency"), _reflectionTransparency);
    w.setReal2(QStringLiteral("LBReflectionHeight"), _reflectionHeight);
    w.setReal2(QStringLiteral("LBReflectionHOffset"), _reflectionHOffset);
    w.setReal2(QStringLiteral("LBReflectionVOffset"), _reflectionVOffset);
}

// --- Loading ---

std::optional<QByteArray> LBGraphic::loadStoredPicture(const GraphicDictionaryReader& r,
                                                       const QString& key, qint64 type,
                                                       PictureReading pictures)
{
    // Returns nothing both when the key is absent and when a picture was made and installed. It
    // returns the bytes only when no picture could be made, so the caller keeps them for writing
    // back.
    const auto data = r.data(key);
    if (!data)
        return std::nullopt;
    QString error;
    // With LeftToTheDocument, and bytes that needPreparation, an image awaiting preparation is
    // made at bounds().size(). That size is the one just loaded, because Bounds is read before the
    // pictures.
    const bool leftToTheDocument =
        pictures == PictureReading::LeftToTheDocument && platform::Image::needsPreparation(*data);
    const ImagePtr image = leftToTheDocument
                               ? platform::Image::awaitingPreparation(*data, bounds().size())
                               : platform::Image::fromData(*data, &error);
    // error is filled only by fromData. On the awaiting path the log shows it empty.
    if (!image) {
        r.logSkipped(key, QStringLiteral("is no picture that can be read (%1); its data is "
                                         "kept as it is")
                              .arg(error));
        return data;
    }
    // One awaiting its preparation is read again from its data, of whatever type.
    if (type == FillImageType || leftToTheDocument)
        image->setDataRetained(true);
    *imageSlot(type) = image;
    return std::nullopt;
}

void LBGraphic::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                               PictureReading pictures)
{
    // Every key below is optional. A setter runs only when its key reads as the expected kind, so
    // absent or mistyped keys keep the current value.
    const GraphicDictionaryReader r(dictionary, graphicType());

    // Read first: loadStoredPicture sizes pictures awaiting preparation from these bounds.
    if (const auto bounds = r.rect(QStringLiteral("Bounds")))
        setBounds(*bounds);
    if (const auto color = r.color(QStringLiteral("FillColor")))
        setFillColor(*color);
    if (const auto color = r.color(QStringLiteral("FillColor2")))
        setFillColor1(*color);
    if (const auto type = r.intValue(QStringLiteral("FillType")))
        setFillType(*type);
    if (const auto color = r.color(QStringLiteral("StrokeColor")))
        setStrokeColor(*color);
    if (const auto width = r.floatValue(QStringLiteral("StrokeLineWidth")))
        setStrokeLineWidth(*width);
    if (const auto draws = r.boolValue(QStringLiteral("DrawsStroke")))
        setDrawsStroke(*draws);
    if (const auto rotation = r.floatValue(QStringLiteral("Rotation")))
        setRotation(*rotation);
    if (const auto flipped = r.boolValue(QStringLiteral("FlippedHorizontally")))
        setFlippedHorizontally(*flipped);
    if (const auto flipped = r.boolValue(QStringLiteral("FlippedVertically")))
        setFlippedVertically(*flipped);
    if (const auto rotation = r.floatValue(QStringLiteral("GroupRotation")))
        setGroupRotation(*rotation);

    // The count first, then the lengths with it.
    if (const auto count = r.intValue(QStringLiteral("LineDashCount")))
        _lineDashCount = *count;
    // The count is stored straight into the field without a setter, and passed with the pattern. A
    // count with no pattern still changes the field.
    if (const auto pattern = r.rect(QStringLiteral("LineDashPattern")))
        setLineDash({pattern->x(), pattern->y(), pattern->width(), pattern->height()},
                    _lineDashCount);

    // Shadow: all values or none. When type, offset, blur, azimuth and alpha all read 0,
    // the default shadow stays.
    {
        // A missing ShadowOn counts as false, and a present ShadowType overrides it. An old file
        // with ShadowOn true and no type gives OrdinaryShadow. A missing colour gives black.
        const bool on = r.boolValue(QStringLiteral("ShadowOn")).value_or(false);
        const auto type = r.intValue(QStringLiteral("ShadowType"));
        const qint64 shadowType = type ? *type : qint64(on ? OrdinaryShadow : NoShadow);
        const qint64 height = r.intValue(QStringLiteral("ShadowHeight")).value_or(0);
        const qint64 radius = r.intValue(QStringLiteral("ShadowRadius")).value_or(0);
        const qint64 azimuth = r.intValue(QStringLiteral("ShadowAzimuth")).value_or(0);
        const double alpha = r.floatValue(QStringLiteral("ShadowAlpha")).value_or(0.0);
        const QColor color = r.color(QStringLiteral("ShadowColor")).value_or(QColor(Qt::black));
        // For example, ShadowOn false with every value 0 leaves the default shadow untouched.
        // ShadowOn false with height 3 sets NoShadow with height 3.
        if (shadowType != NoShadow || height != 0 || radius != 0 || azimuth != 0 || alpha != 0.0)
            setShadowInfo(shadowType, height, radius, azimuth, alpha, color);
    }

    // Any number, 0 included: a transparent graphic stays transparent.
    if (const auto alpha = r.string(QStringLiteral("GraphicAlpha"));
        alpha && platform::startsWithNumber(*alpha))
        setGraphicAlpha(platform::floatValue(*alpha));

    // Pictures are stored as they are, without side effects. Bytes that are no picture we
    // can read are kept to be written back; they are put in place after the placeholder
    // type, which would otherwise install its stock art over them.
    QHash<QString, QByteArray> undecoded;
    // For each type, both the path and the bytes are read. Unreadable bytes collect in a local
    // table that is merged only after the placeholder type is set.
    for (const qint64 type : {FillImageType, ObjectMaskType, ExternalMaskType}) {
        if (const auto path = r.string(imageFilePathKey(type)))
            *imageFilePathSlot(type) = *path;
        const QString key = imageDataKey(type);
        if (const auto unread = loadStoredPicture(r, key, type, pictures))
            undecoded.insert(key, *unread);
    }
    // Unlike the three typed pictures, the mask is decoded into a plain QImage through
    // imageFromData. A null result keeps the bytes as undecoded.
    if (const auto data = r.data(kMaskImage)) {
        const QImage mask = imageFromData(*data);
        if (mask.isNull()) {
            r.logSkipped(kMaskImage, QStringLiteral("is no picture that can be read; its data "
                                                    "is kept as it is"));
            undecoded.insert(kMaskImage, *data);
        } else {
            _maskImage = mask;
        }
    }

    // The crop rectangles are read before the masking step below, which uses the crop.
    if (const auto crop = r.rect(QStringLiteral("OrigCropImageBounds")))
        _origCropImageBounds = *crop;
    if (const auto crop = r.rect(QStringLiteral("OrigCropGraphicBounds")))
        _origCropGraphicBounds = *crop;
    // A fill image under an external mask is written as it was before the mask: it is kept
    // as that original and masked again (over the part the crop shows), so the graphic
    // shows as it was saved and writes back the same bytes.
    if (_image && _externalMask) {
        // Saving comes first, so _origImage holds the unmasked picture. writePropertyList prefers
        // _origImage over _image, so the bytes written are again the unmasked ones.
        saveOriginalImage();
        applyMask(_externalMask, false);
    }
    // The stored real is turned into an integer, matching the integer that the writer stores.
    if (const auto scaling = r.floatValue(QStringLiteral("FillImageScaling")))
        setFillImageScaling(platform::integerValue(QVariant(*scaling)));
    if (const auto transparency = r.floatValue(QStringLiteral("FillImageTransparency")))
        setFillImageTransparency(*transparency);

    // The fill image's turn and flips go in one call; the shape's turn and flips when it
    // was cropped take the fill image's where they are missing.
    const double fillRotation = r.floatValue(QStringLiteral("FillImageRotation")).value_or(0.0);
    const bool fillH = r.boolValue(QStringLiteral("FillImageFlippedHorizontally")).value_or(false);
    const bool fillV = r.boolValue(QStringLiteral("FillImageFlippedVertically")).value_or(false);
    // Unlike most keys, these are always applied: missing keys reset the rotation to 0 and the
    // flips to false.
    setFillImageRotation(fillRotation, fillH, fillV);
    // For example, a file with FillImageRotation 90 and no OrigShapeRotation gives the shape a
    // turn of 90 as well.
    setOrigShapeRotation(
        r.floatValue(QStringLiteral("OrigShapeRotation")).value_or(fillRotation),
        r.boolValue(QStringLiteral("OrigShapeFlippedHorizontally")).value_or(fillH),
        r.boolValue(QStringLiteral("OrigShapeFlippedVertically")).value_or(fillV));

    // Each of the angle, centre and centre size is applied only when present.
    const GradientGeometry gradient = r.gradientGeometry(QString());
    if (gradient.angle)
        setGradientAngle(*gradient.angle);
    if (gradient.center)
        setGradientCenter(*gradient.center);
    if (gradient.centerSize)
        setGradientCenterSize(*gradient.centerSize);
    if (const auto locked = r.boolValue(QStringLiteral("Locked")))
        setLocked(*locked);
    if (const auto grouped = r.boolValue(QStringLiteral("IsGrouped")))
        setIsGrouped(*grouped);
    if (const auto count = r.intValue(QStringLiteral("GroupedChildrenCount")))
        setGroupedChildrenCount(*count);
    if (const auto groupBounds = r.rect(QStringLiteral("GroupBounds")))
        setGroupBounds(*groupBounds);
    if (const auto constrain = r.boolValue(QStringLiteral("ConstrainProportions")))
        setConstrainProportions(*constrain);

    // The flag records the bounds' ratio; the stored ratio then replaces it.
    if (const auto isPlaceholder = r.boolValue(QStringLiteral("IsPlaceholder")))
        setIsPlaceholder(*isPlaceholder);
    if (const auto draws = r.boolValue(QStringLiteral("DrawsPlaceholderText")))
        setDrawPlaceholderText(*draws);
    // Read after IsPlaceholder, so this stored ratio wins over the one the flag records.
    if (const auto ratio = r.floatValue(QStringLiteral("PlaceholderSizeRatio")))
        setPlaceholderSizeRatio(*ratio);
    if (const auto label = r.string(QStringLiteral("PlaceholderLabel")))
        setPlaceholderLabel(*label);
    if (const auto position = r.intValue(QStringLiteral("PlaceholderLabelPosition")))
        setPlaceholderLabelPosition(*position);
    if (const auto vertical = r.boolValue(QStringLiteral("PlaceholderLabelIsVertical")))
        setPlaceholderLabelIsVertical(*vertical);
    // After the pictures: a photo placeholder without one installs its stock art.
    if (const auto type = r.string(QStringLiteral("PlaceholderType")))
        setPlaceholderTypeString(*type);
    if (const auto hide = r.boolValue(QStringLiteral("HidePlaceholderOutline")))
        setHidePlaceholderOutline(*hide);
    if (const auto color = r.color(QStringLiteral("PlaceholderColor")))
        setPlaceholderColor(*color);
    if (const auto index = r.integerValue(QStringLiteral("PlaceholderPatternIndex")))
        setPlaceholderPatternIndex(*index);
    if (const auto index = r.integerValue(QStringLiteral("PlaceholderImageIndex")))
        setPlaceholderImageIndex(*index);
    if (const auto color = r.color(QStringLiteral("PlaceholderLabelColor")))
        setPlaceholderLabelColor(*color);
    // Merged after setPlaceholderTypeString. insert replaces any entry already under the same key;
    // other keys keep their entries.
    for (auto it = undecoded.cbegin(); it != undecoded.cend(); ++it)
        _undecodedImageData.insert(it.key(), it.value());

    // An old tint becomes a colour effect in front of the stored effects.
    if (r.boolValue(QStringLiteral("TintOn")).value_or(false)) {
        // The tint becomes effect 3 with its first modifier set to saturation times 100; for
        // example, 0.4 gives 40. The other modifiers are 0 and all four locations are the centre.
        // A missing tint colour passes an invalid QColor. It is added before the stored effects.
        const double saturation = r.floatValue(QStringLiteral("TintSaturation")).value_or(0.0);
        const QColor tint = r.color(QStringLiteral("TintColor")).value_or(QColor());
        const QPointF centre(0.5, 0.5);
        addEffect(3, platform::integerValue(QVariant(saturation * 100.0)), 0, 0, 0, 0, 0, centre,
                  centre, centre, centre, tint, false);
    }

    // Each adjustment is applied only when its key reads as a number.
    if (const auto value = r.floatValue(QStringLiteral("Brightness")))
        setBrightness(*value);
    if (const auto value = r.floatValue(QStringLiteral("Contrast")))
        setContrast(*value);
    if (const auto value = r.floatValue(QStringLiteral("Saturation")))
        setSaturation(*value);
    if (const auto value = r.floatValue(QStringLiteral("Hue")))
        setHue(*value);
    if (const auto value = r.floatValue(QStringLiteral("Sharpness")))
        setSharpness(*value);
    if (const auto value = r.floatValue(QStringLiteral("Exposure")))
        setExposure(*value);

    // An entry that is not a dictionary is logged with its index and skipped, and the remaining
    // entries still load.
    if (const auto effects = r.array(QStringLiteral("EffectsArray"))) {
        for (qsizetype i = 0; i < effects->size(); ++i) {
            const QVariant& entry = effects->at(i);
            if (entry.typeId() != QMetaType::QVariantMap) {
                r.logSkipped(QStringLiteral("EffectsArray"),
                             QStringLiteral("entry %1 is not a dictionary").arg(i));
                continue;
            }
            const GraphicDictionaryReader e(entry.toMap(), graphicType());
            // A missing modifier counts as 0, a missing location as (0.5, 0.5), a missing effect
            // number as 0, and a missing colour as an invalid QColor.
            const auto modifier = [&e](int index) {
                return qint64(e.intValue(QStringLiteral("modifier%1").arg(index)).value_or(0));
            };
            const auto location = [&e](int index) {
                return pointOr(e.point(QStringLiteral("location%1").arg(index)), {0.5, 0.5});
            };
            addEffect(e.intValue(QStringLiteral("effect")).value_or(0), modifier(0), modifier(1),
                      modifier(2), modifier(3), modifier(4), modifier(5), location(0), location(1),
                      location(2), location(3),
                      e.color(QStringLiteral("colorData")).value_or(QColor()), false);
        }
    }

    // The colour-mask and reflection values are assigned straight to their fields, without
    // setters.
    if (const auto value = r.intValue(QStringLiteral("LBColorMaskType")))
        _colorMaskType = *value;
    if (const auto value = r.intValue(QStringLiteral("LBColorMaskSize")))
        _colorMaskSize = *value;
    if (const auto value = r.intValue(QStringLiteral("LBColorMaskSoftness")))
        _colorMaskSoftness = *value;
    if (const auto value = r.intValue(QStringLiteral("LBColorMaskOpacity")))
        _colorMaskOpacity = *value;
    if (const auto value = r.intValue(QStringLiteral("LBColorMaskOffset")))
        _colorMaskOffset = *value;
    if (const auto value = r.intValue(QStringLiteral("LBColorMaskAngle")))
        _colorMaskAngle = *value;
    if (const auto value = r.boolValue(QStringLiteral("LBReflectionEnabled")))
        _reflectionEnabled = *value;
    if (const auto value = r.floatValue(QStringLiteral("LBReflectionTransparency")))
        _reflectionTransparency = *value;
    if (const auto value = r.floatValue(QStringLiteral("LBReflectionHeight")))
        _reflectionHeight = *value;
    if (const auto value = r.floatValue(QStringLiteral("LBReflectionHOffset")))
        _reflectionHOffset = *value;
    if (const auto value = r.floatValue(QStringLiteral("LBReflectionVOffset")))
        _reflectionVOffset = *value;

    // The first drawing builds the picture from what was loaded.
    clearCachedImage();
}
