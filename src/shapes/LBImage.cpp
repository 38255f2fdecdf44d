/*
 * Draws a picture graphic's processed picture inside its bounds and saves and loads its special
 * kind and its pending picture file. Loading reads the current keys and the earlier ones,
 * re-applies an external mask, then drops the processed picture. recacheImage rebuilds that
 * picture through applyEffectsToImage at the size it is drawn at. drawInView calls ourDrawInView
 * once, or twice while a crop graphic is still alive: once faint, once clipped to the crop
 * outline. ourDrawInView places the picture according to printScale, the zoom and the shadow
 * margin, and strokes the outline once under the picture and once over it.
 */
#include "shapes/LBImage.h"

#include "graphics/GraphicDictionary.h"
#include "graphics/LBProcessState.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "shapes/ShapeClasses.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace {

const QString kImageType = QStringLiteral("ImageType");
const QString kLazyImagePath = QStringLiteral("LazyImagePathKey");
// What "Print Quality" is registered with; used when it reads as no resolution at all.
constexpr qint64 kDefaultPrintQuality = 300;

// Returns the current context only when its painter is actively painting; callers treat nullptr as
// nothing to draw into.
platform::GraphicsContext* activeContext()
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QPainter* painter = context ? context->painter() : nullptr;
    return painter && painter->isActive() ? context : nullptr;
}

// The rectangle that `source` (in picture points) covers when the rectangle `from` of the
// picture is drawn into `to`: where the whole picture lands.
QRectF mapped(const QRectF& source, const QRectF& from, const QRectF& to)
{
    // For example, from (−5, −5, 110, 60) drawn into to (0, 0, 55, 30) scales both axes by 0.5, so
    // the picture's own rectangle (0, 0, 100, 50) lands at (2.5, 2.5, 50, 25).
    const double kx = to.width() / from.width();
    const double ky = to.height() / from.height();
    return QRectF(to.x() + (source.x() - from.x()) * kx, to.y() + (source.y() - from.y()) * ky,
                  source.width() * kx, source.height() * ky);
}

} // namespace

LBImage::LBImage()
{
    _gFlags.drawsStroke = 0;
    _constrainProportions = true;
}

std::shared_ptr<LBGraphic> LBImage::newInstance() const
{
    registerShapeClasses();
    return LBGraphic::newInstance();
}

std::shared_ptr<LBGraphic> LBImage::copy() const
{
    // The cast assumes the base copy returns an object of this class.
    std::shared_ptr<LBGraphic> graphic = LBGraphic::copy();
    auto& image = static_cast<LBImage&>(*graphic);
    image.setSpecialImageType(_specialImageType);
    image.setScaledForPrinting(_scaledForPrinting);
    return graphic;
}

QString LBImage::samplePictureName(qint64 specialImageType)
{
    switch (specialImageType) {
    case ContactPicture: return QStringLiteral("Picture");
    case MyPicture: return QStringLiteral("PictureMe");
    case LogoPicture: return QStringLiteral("PictureLogo");
    case SignaturePicture: return QStringLiteral("PictureSignature");
    default: return QString();
    }
}

// --- Property list ---

void LBImage::writePropertyList(GraphicDictionaryWriter& w) const
{
    LBGraphic::writePropertyList(w);
    w.setInteger(kImageType, _specialImageType);
    // A null path is left out, but an empty non-null path is still written.
    if (!_lazyImagePath.isNull())
        w.setString(kLazyImagePath, _lazyImagePath);
}

void LBImage::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                             PictureReading pictures)
{
    LBGraphic::loadPropertyListRepresentation(dictionary, pictures);
    const GraphicDictionaryReader r(dictionary, graphicType());
    // Each key is applied only when present, so a missing key leaves the value already held.
    if (const auto type = r.integerValue(kImageType))
        setSpecialImageType(*type);
    if (const auto path = r.string(kLazyImagePath))
        setLazyImagePath(*path);

    // Older documents: the same files and pictures under their earlier keys.
    if (const auto path = r.string(QStringLiteral("ImageFilePath")))
        *imageFilePathSlot(FillImageType) = *path;
    if (const auto path = r.string(QStringLiteral("ImageMaskPath")))
        *imageFilePathSlot(ExternalMaskType) = *path;
    bool imageRead = false, maskRead = false;
    for (const auto& [key, type] :
         {std::pair{QStringLiteral("Image"), FillImageType},
          std::pair{QStringLiteral("ExternalImageMask"), ExternalMaskType}}) {
        if (!r.contains(key))
            continue;
        // When the stored picture comes back unread, its data is kept under the type's key. When
        // it was read, any stale unread data for that type is dropped and the read is noted.
        if (const auto unread = loadStoredPicture(r, key, type, pictures)) {
            _undecodedImageData.insert(imageDataKey(type), *unread);
        } else if (r.data(key)) {
            _undecodedImageData.remove(imageDataKey(type));
            (type == FillImageType ? imageRead : maskRead) = true;
        }
    }
    // A picture under an external mask shows masked, its unmasked original kept: a picture
    // read here is that original; a mask read here masks the original there was.
    if (imageRead || maskRead) {
        // A newly read picture is itself the unmasked original, so the saved original is
        // discarded. A newly read mask alone must mask the original, so the original is restored
        // first.
        if (imageRead)
            _origImage.reset();
        else
            restoreOriginalImage();
        // The original is saved before masking so that a later mask can start from it again.
        if (_image && _externalMask) {
            saveOriginalImage();
            applyMask(_externalMask, false);
        }
    }
    // Any processed picture built before loading no longer matches, so it is dropped here to be
    // rebuilt.
    clearCachedImage();
}

// --- Capabilities ---

void LBImage::makeNaturalSize()
{
    const ImagePtr picture = imageOfType(FillImageType);
    const QSizeF size = picture ? picture->size() : QSizeF(10, 10);
    // The top-left corner stays where it was; only the size changes.
    setBounds(QRectF(bounds().topLeft(), size));
    setFlippedHorizontally(false);
    setFlippedVertically(false);
}

bool LBImage::shouldCreateHiResImageWhenPrinting() const
{
    const bool adjusted = processesPicture();
    using Kind = platform::Image::RepresentationKind;
    const ImagePtr picture = imageOfType(FillImageType);
    // The extra conditions for PDF and EPS pictures exist because a vector picture otherwise
    // prints as it is.
    if (picture
        && (picture->representationKind() == Kind::EPS
            || picture->representationKind() == Kind::PDF))
        return adjusted || graphicAlpha() < 1.0 || shadowType() == OrdinaryShadow;
    return adjusted;
}

// --- Print images ---

void LBImage::setScaledForPrinting(bool scaledForPrinting)
{
    // The processed picture depends on this flag, so it is cleared first to force a rebuild.
    clearCachedImage();
    _scaledForPrinting = scaledForPrinting;
}

double LBImage::printScale() const
{
    const platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!_scaledForPrinting || !context || context->isDrawingToScreen())
        return 1.0;
    qint64 quality = LBProcessState::printResolution();
    // A resolution below 1 falls back to 300. For example, 300 gives a scale of 72 / 300 = 0.24.
    if (quality < 1)
        quality = kDefaultPrintQuality;
    return 72.0 / double(quality);
}

// --- Cropping ---

void LBImage::setTemporaryCropGraphic(const std::shared_ptr<LBGraphic>& graphic)
{
    // The undo step holds the old graphic strongly. Running the step calls this setter again,
    // which records its own step in turn.
    const std::shared_ptr<LBGraphic> old = _temporaryCropGraphic.lock();
    registerUndo([old](LBGraphic& g) { static_cast<LBImage&>(g).setTemporaryCropGraphic(old); });
    _temporaryCropGraphic = graphic;
}

// --- Drawing ---

void LBImage::drawInView(CanvasView* view, bool isSelected)
{
    const std::shared_ptr<LBGraphic> crop = _temporaryCropGraphic.lock();
    if (!crop) {
        ourDrawInView(view, isSelected);
        return;
    }
    // The whole picture faintly, set directly: no undo, no announcement.
    const QRectF c = roundRectToIntegerBoundaries(crop->bounds());
    const double alpha = _graphicAlpha;
    // The alpha is changed directly, with no undo or announcement, and is restored straight after
    // the faint draw.
    _graphicAlpha = alpha / 3.0;
    ourDrawInView(view, isSelected);
    _graphicAlpha = alpha;

    // The part inside the crop outline, mirrored and turned as the crop shape is.
    platform::BezierPath outline = platform::BezierPath::withRect(c);
    // The crop shape's own path is used when it has one, otherwise a plain rectangle. Either way
    // it is placed in the rounded bounds with the shape's mirrors and turn.
    if (const std::optional<platform::BezierPath> path = crop->bezierPath()) {
        outline = path->transformed(transformForBounds(
            c, crop->flippedVertically(), crop->flippedHorizontally(), crop->rotation()));
    }
    // The context is checked only after the faint pass, because ourDrawInView checks for itself.
    platform::GraphicsContext* context = activeContext();
    if (!context)
        return;
    context->saveGraphicsState();
    // IntersectClip keeps any clip already set, so the picture never draws outside it.
    context->painter()->setClipPath(outline.toPainterPath(), Qt::IntersectClip);
    ourDrawInView(view, isSelected);
    context->restoreGraphicsState();
}

// --- The processed picture ---

void LBImage::recacheImage(bool aboutToPrint)
{
    // Nothing is built when preparation refuses, or when a processed picture already exists.
    if (!prepareRecache(aboutToPrint) || _cachedImage)
        return;
    ImagePtr source = imageOfType(FillImageType);
    // A photo placeholder showing its prompt shows its art, made afresh at its size.
    if (_isPlaceholder && _drawPlaceholderText
        && _placeholderTypeString == QLatin1String("Photo")) {
        _placeholderImage = photoPlaceholderImage();
        if (_placeholderImage)
            source = _placeholderImage;
    }
    if (!source)
        return;
    const QRectF b = bounds();
    // The size is floored to whole units. For example, bounds of 100.7 × 50.2 at zoom 2 give a
    // final size of 201 × 100.
    const QSizeF finalSize(std::floor(b.width() * _zoomFactor),
                           std::floor(b.height() * _zoomFactor));
    applyEffectsToImage(source, isImageCrop(), finalSize, aboutToPrint);
}

void LBImage::copyCachedImageFromObject(const LBGraphic& other)
{
    clearCachedImage();
    const ImagePtr cached = other.cachedImageOfType(FillImageType);
    // The picture is copied rather than shared; if the other graphic has none, this one ends up
    // with none.
    _cachedImage = cached ? cached->copy() : nullptr;
}

void LBImage::ourDrawInView(CanvasView* view, bool isSelected)
{
    platform::GraphicsContext* context = activeContext();
    // Hidden graphics and graphics with no active painter still get the base drawing.
    if (!context || _hidden) {
        LBGraphic::drawInView(view, isSelected);
        return;
    }
    const double rotation = _rotationDegrees + _groupRotationDegrees;
    QRectF r = bounds();
    // Rounding is skipped for turned graphics, where whole points would not line up anyway.
    if (rotation == 0.0)
        r = roundRectToIntegerBoundaries(r);

    const ImagePtr image = transformedImage(false);
    // The filtered bitmap, when present, takes precedence over the transformed picture for both
    // size and drawing.
    const QImage filtered = _cachedCIImage;
    if (image || !filtered.isNull()) {
        const double s = printScale();
        const bool printScaled = s != 1.0;

        // The platform draws pictures upside down on the flipped page: an upright picture
        // needs the vertical mirror, a vertically mirrored one none (nor any transform,
        // unless it is mirrored horizontally or turned). About the centre of the picture as
        // drawn.
        platform::GraphicsContext* transformed = applyTransformForBounds(
            QRectF(r.topLeft(), r.size() * s), !_flippedVertically, _flippedHorizontally, rotation);

        // Where the picture goes.
        const QSizeF size = !filtered.isNull() ? QSizeF(filtered.size()) : image->size();
        const double iw = size.width();
        const double ih = size.height();
        QRectF from(0, 0, iw, ih);
        QRectF to;
        // A print image keeps its top-left corner and is drawn at s times its pixel size. For
        // example, 1250 pixels at 300 dpi take 1250 × 0.24 = 300 points.
        if (printScaled) {
            to = roundRectToIntegerBoundaries(QRectF(r.x(), r.y(), iw * s, ih * s));
        } else {
            // A zoom of 0 or below counts as 1, so the divisions below stay finite.
            const double z = _zoomFactor > 0.0 ? _zoomFactor : 1.0;
            // Room for the ordinary shadow around the picture.
            const double m = _shadowType == OrdinaryShadow
                                 ? double(_shadowHeight + _shadowRadius / 2) * _zoomFactor
                                 : 0.0;
            // The source rectangle grows by the shadow margin m, measured in pixels of the zoomed
            // picture, and the target grows by m / z points. For example, iw = 200, z = 2 and m =
            // 10 give from = (−10, −10, 220, …) and to = (x − 5, y − 5, 110, …).
            from = QRectF(-m, -m, iw + 2.0 * m, ih + 2.0 * m);
            to = QRectF(r.x() - m / z, r.y() - m / z, (iw + 2.0 * m) / z, (ih + 2.0 * m) / z);
            const double w = drawsStroke() ? strokeLineWidth() : 0.0;
            // The stroke insets the picture by its whole width on each side.
            if (w != 0.0)
                to.adjust(w, w, -w, -w);
            // The perspective offset applies only to the filtered bitmap.
            if (!filtered.isNull())
                to.translate(_perspectiveDrawingOffset / z);
            if (rotation == 0.0)
                to = roundRectToIntegerBoundaries(to);
        }
        // The picture rectangle is where the whole picture lands; it sizes the shadow below.
        const QRectF picture = mapped(QRectF(0, 0, iw, ih), from, to);

        // The outline lies under the shadow and again over the picture.
        const double w = drawsStroke() ? strokeLineWidth() : 0.0;
        // An outline is drawn only for a positive stroke width. It is also left out for a
        // placeholder showing its prompt, drawn without a view, when the placeholder asks to hide
        // its outline.
        const bool outlined =
            w > 0.0
            && !(_isPlaceholder && _drawPlaceholderText && !view && _hidePlaceholderOutline);
        // Insetting by half the width keeps the stroke inside the bounds.
        platform::BezierPath outline =
            platform::BezierPath::withRect(r.adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
        outline.setLineWidth(w);
        applyDrawingDash(outline);
        // The painter is fetched again on each call rather than captured once.
        const auto strokeOutline = [&] {
            if (QPainter* painter = activeContext() ? activeContext()->painter() : nullptr)
                painter->strokePath(outline.toPainterPath(), outline.strokePen(strokeColor()));
        };

        // The shadow covers both the picture and the bounds, because the picture with its margin
        // can reach past the bounds.
        startShadow(picture.united(r));
        if (outlined)
            strokeOutline();
        // An alpha of exactly 0 is drawn at 0.01.
        const double fraction = _graphicAlpha != 0.0 ? _graphicAlpha : 0.01;
        if (!filtered.isNull()) {
            if (const ImagePtr working = platform::Image::fromBitmap(filtered, size))
                drawPictureUnflipped(*working, picture, fraction);
        } else {
            // A PDF picture draws itself: vector wherever the output is not the screen.
            drawPictureUnflipped(*image, picture, fraction);
        }
        stopShadow();
        // The second stroke lies over the picture, where the first one was covered.
        if (outlined)
            strokeOutline();
        // The transform is undone only when applying it returned a context.
        if (transformed)
            transformed->restoreGraphicsState();
    } else if (missesFillPicture()) {
        // Its place, turned with the graphic, marked with the picture's name.
        platform::GraphicsContext* turned = applyTransformForBounds(r, false, false, rotation);
        drawMissingPictureMark(r);
        if (turned)
            turned->restoreGraphicsState();
    }
    // The base drawing runs in every case, after the picture or the missing-picture mark.
    LBGraphic::drawInView(view, isSelected);
}
