// Crop mode: a photo is shaped by a crop graphic (a rectangle made for it, or a shape or
// text box of the design) while the user moves and sizes both; finishing hands the photo
// to the crop graphic as its fill image, cancelling takes the crop graphic away again.
// From entering to finishing or cancelling, crop mode keeps one undo group of its own
// open across events, so the whole crop is one step.

#include "canvas/LBGraphicView.h"

#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"
#include "shapes/LBLine.h"
#include "shapes/LBRectangle.h"

#include <cmath>

namespace {

// The three image kinds a photo hands to its crop graphic when the crop finishes.
constexpr qint64 kImageKinds[] = {LBGraphic::FillImageType, LBGraphic::ObjectMaskType,
                                  LBGraphic::ExternalMaskType};

void copyAdjustments(const LBGraphic& from, LBGraphic& to)
{
    // The six adjustments and the image effects go across together.
    to.setBrightness(from.brightness());
    to.setContrast(from.contrast());
    to.setHue(from.hue());
    to.setSaturation(from.saturation());
    to.setSharpness(from.sharpness());
    to.setExposure(from.exposure());
    to.copyImageEffectsFromGraphic(from);
}

void forceCropTools(bool force, bool showConstrainTools)
{
    if (InspectorPalette* palette = LBProcessState::inspectorPalette())
        palette->forceSelectCropTools(force, showConstrainTools);
}

double positiveDegrees(double degrees)
{
    // A single turn is added: -30 becomes 330, while 0 and above stay as they are.
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

// A crop graphic that shows by itself: a text box, a stroked or a filled graphic.
bool showsOnItsOwn(const LBGraphic& graphic, qint64 fillType)
{
    // A shape with no stroke, no fill and no text would show nothing once its photo is gone.
    return graphic.isTextBox() || graphic.drawsStroke() || fillType != LBGraphic::NoFill;
}

} // namespace

LBImage* LBGraphicView::croppingImage() const
{
    return _imageGraphicForCrop.get();
}

void LBGraphicView::setImageGraphicForCrop(const std::shared_ptr<LBImage>& photo,
                                           const LBGraphicPtr& shape, qint64 shapeFillType,
                                           bool usingShapeOrText)
{
    if (platform::UndoManager* undo = undoManager()) {
        // The undo action restores the four crop values as they were before this call, and calling
        // the setter again registers the way back.
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this), p = _imageGraphicForCrop,
                                  s = _shapeGraphicForCrop, f = _origShapeGraphicForCropFillType,
                                  u = _croppingWithShapeOrText] {
            if (view)
                view->setImageGraphicForCrop(p, s, f, u);
        });
    }
    _imageGraphicForCrop = photo;
    _shapeGraphicForCrop = shape;
    _origShapeGraphicForCropFillType = shapeFillType;
    _croppingWithShapeOrText = usingShapeOrText;
}

void LBGraphicView::closeCropUndoGroups()
{
    // Only as many groupings are closed as crop mode opened, and only while the manager still has
    // one open. The counter always ends at zero.
    platform::UndoManager* undo = _cropUndoGroups > 0 ? undoManager() : nullptr;
    for (; _cropUndoGroups > 0; --_cropUndoGroups) {
        if (undo && undo->groupingLevel() > 0)
            undo->endUndoGrouping();
    }
    // The saved group members and the re-crop flag are reset too.
    _postCropGroupedGraphics.reset();
    _recropping = false;
}

// ==== Which command the selection allows ==================================================

qint64 LBGraphicView::cropUncropCommandType() const
{
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    // Exactly one selected graphic, with no movie selected: 2 means it can be uncropped, 1 means
    // it is an image that can be cropped, and 0 means neither.
    if (selection.size() != 1 || movieIsSelected())
        return 0;
    const LBGraphic* g = selection.first().get();
    if (g->isImageCrop())
        return 2;
    return dynamic_cast<const LBImage*>(g) ? 1 : 0;
}

qint64 LBGraphicView::cropWithShapeCommandType() const
{
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.size() != 2 || movieIsSelected())
        return 0;
    for (int i = 0; i < 2; ++i) {
        const LBGraphic* photo = selection.at(i).get();
        const LBGraphic* other = selection.at(1 - i).get();
        // Either order works: one graphic must be an image and the other not. Two images, or none,
        // give 0.
        if (!dynamic_cast<const LBImage*>(photo) || dynamic_cast<const LBImage*>(other))
            continue;
        if (other->isTextBox())
            return 2;
        // A shape carrying text along its outline draws its letters only: a photo cropped
        // into it would not be seen.
        if (other->isShapeWithText())
            continue;
        const auto* curve = dynamic_cast<const LBCurvedLine*>(other);
        // 1 for anything that is not an LBLine, or for a closed LBCurvedLine. Anything else leaves
        // the loop and gives 0.
        if (!dynamic_cast<const LBLine*>(other) || (curve && curve->closedPath()))
            return 1;
    }
    return 0;
}

// ==== Entering ============================================================================

void LBGraphicView::cropUncrop(QObject* sender)
{
    Q_UNUSED(sender);
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.size() != 1)
        return;
    if (selection.first()->isImageCrop())
        uncrop(false);
    else if (dynamic_cast<LBImage*>(selection.first().get()))
        crop();
}

void LBGraphicView::crop()
{
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.isEmpty())
        return;
    const QRectF b = selection.first()->bounds();
    // Example: a 300×150 photo gets a 200×100 rectangle centred on it.
    const QSizeF size(b.width() / 1.5, b.height() / 1.5);
    cropWithRect(QRectF(b.center() - QPointF(size.width() / 2.0, size.height() / 2.0), size));
}

void LBGraphicView::cropWithRect(const QRectF& rect)
{
    LBDocument* doc = document();
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    const auto photo =
        selection.isEmpty() ? nullptr : std::dynamic_pointer_cast<LBImage>(selection.first());
    // Nothing happens while a crop is already open.
    if (!doc || !photo || _imageGraphicForCrop)
        return;
    platform::UndoManager* undo = undoManager();
    // The automatic group is ended and an own group opened, counted in `_cropUndoGroups`.
    // finishCroppingImage or closeCropUndoGroups closes it.
    undo->endAutomaticGroup();
    undo->beginUndoGrouping();
    ++_cropUndoGroups;

    auto frame = std::make_shared<LBRectangle>();
    setImageGraphicForCrop(photo, frame, 0, false);
    frame->setDocument(doc);
    frame->setDrawsStroke(false);
    frame->setZoomFactor(zoomFactor());
    frame->setBounds(rect);
    setVisiblePageOriginForGraphic(frame.get());
    // The frame goes in at the photo's index, which pushes the photo one place back. A photo not
    // found gives index 0.
    doc->insertGraphic(frame, std::max<qsizetype>(indexInSelectedLayer(photo.get()), 0),
                       selectedLayerIndex(), _pageIndex);
    platform::NotificationCenter::defaultCenter().post(LBInsertGraphicNotification, frame.get());
    scheduleUpdateLayersView();
    cropImage(photo, frame, false);
}

void LBGraphicView::cropWithShape(QObject* sender)
{
    Q_UNUSED(sender);
    LBDocument* doc = document();
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (!doc || selection.size() != 2 || _imageGraphicForCrop)
        return;
    const bool firstIsPhoto = bool(std::dynamic_pointer_cast<LBImage>(selection.at(0)));
    // If the first selected graphic is not an image, the second is taken as the photo; the other
    // one is the crop shape.
    const auto photo = std::dynamic_pointer_cast<LBImage>(selection.at(firstIsPhoto ? 0 : 1));
    const LBGraphicPtr shape = selection.at(firstIsPhoto ? 1 : 0);
    if (!photo)
        return;
    platform::UndoManager* undo = undoManager();
    undo->endAutomaticGroup();
    undo->beginUndoGrouping();
    ++_cropUndoGroups;

    const QString type = shape->placeholderTypeString();
    if (shape->isPlaceholder() && !type.isEmpty() && type != QLatin1String("Photo")
        && type != QLatin1String("Paper") && type != QLatin1String("Alphabet")) {
        // The photo is fitted to the placeholder, turned a quarter when the shape is
        // elongated the other way.
        photo->setConstrainProportions(false);
        // Saved so constrainCropImageProportions can put the photo back where it was.
        _origPlaceholderImageBounds = photo->bounds();
        const QRectF S = shape->bounds();
        const QRectF I = photo->bounds();
        // Example: a 200×100 placeholder (ratio 2) with a 100×150 photo is elongated and the other
        // way round. The photo is turned to the shape's rotation minus 90, with bounds 100×200
        // centred on the shape, so once turned it covers the shape.
        const bool elongated = S.width() / S.height() > 1.3 || S.height() / S.width() > 1.3;
        const bool otherWay = (S.width() > S.height()) != (I.width() > I.height());
        if (elongated && otherWay) {
            photo->setRotation(shape->rotation() - 90.0);
            const QSizeF turned(S.height(), S.width());
            photo->setBounds(
                QRectF(S.center() - QPointF(turned.width() / 2.0, turned.height() / 2.0), turned));
        } else {
            photo->setBounds(S);
        }
    }
    if (type == QLatin1String("Alphabet"))
        photo->setConstrainProportions(true);
    else if (type == QLatin1String("Paper"))
        photo->setConstrainProportions(false);
    cropImage(photo, shape, true);
}

void LBGraphicView::cropImage(const std::shared_ptr<LBImage>& photo, const LBGraphicPtr& shape,
                              bool usingShapeOrText)
{
    LBDocument* doc = document();
    if (!doc || !photo || !shape)
        return;
    // The shape's fill type is saved before it is set to none; finishing or cancelling puts it
    // back.
    setImageGraphicForCrop(photo, shape, shape->fillType(), usingShapeOrText);
    shape->setFillType(LBGraphic::NoFill);
    const qsizetype i = indexInSelectedLayer(photo.get());
    // The shape goes one place in front of the photo, or to the front if the photo is at index 0
    // or below.
    doc->moveGraphic(shape, i > 0 ? i - 1 : 0, selectedLayerIndex(), _pageIndex);
    photo->setTemporaryCropGraphic(shape);
    invalidateGraphic(photo.get());
    // When re-cropping the photo is selected, otherwise the shape. The shape is then deselected.
    selectGraphic(_recropping ? LBGraphicPtr(photo) : shape);
    deselectGraphic(shape);
    // The constrain tools are offered only on a fresh crop.
    forceCropTools(true, !_recropping);
    // Return finishes the crop and Escape cancels it: the keys come to the canvas, also
    // when the focus was elsewhere (the browser the photo was double-clicked in).
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

// ==== Adjusting ===========================================================================

void LBGraphicView::zoomCroppedImageToWidth(double width)
{
    if (!_imageGraphicForCrop)
        return;
    const QRectF b = _imageGraphicForCrop->bounds();
    // A zero-width photo is left alone, which avoids dividing by zero.
    if (b.width() <= 0.0)
        return;
    // Example: a 200×100 photo zoomed to width 300 becomes 300×150, moved 50 left and 25 up, so
    // its centre stays put.
    const QSizeF size(width, b.height() * width / b.width());
    // The old area and the new one are both invalidated.
    invalidateGraphic(_imageGraphicForCrop.get());
    _imageGraphicForCrop->setBounds(QRectF(b.x() - (size.width() - b.width()) / 2.0,
                                           b.y() - (size.height() - b.height()) / 2.0, size.width(),
                                           size.height()));
    invalidateGraphic(_imageGraphicForCrop.get());
}

void LBGraphicView::rotateCroppedImageByDegrees(double degrees)
{
    if (!_imageGraphicForCrop)
        return;
    invalidateGraphic(_imageGraphicForCrop.get());
    // The angle is truncated toward zero: 45.7 becomes 45, and -10.9 becomes -10.
    _imageGraphicForCrop->setRotation(std::trunc(degrees));
    invalidateGraphic(_imageGraphicForCrop.get());
}

void LBGraphicView::constrainCropImageProportions(bool constrain)
{
    if (!_imageGraphicForCrop || !_shapeGraphicForCrop)
        return;
    _imageGraphicForCrop->setConstrainProportions(constrain);
    const LBGraphic& shape = *_shapeGraphicForCrop;
    // Turning on the constraint for a placeholder of a type other than Photo (text boxes excepted)
    // restores the bounds saved in cropWithShape.
    if (constrain && shape.isPlaceholder() && !shape.placeholderTypeString().isEmpty()
        && shape.placeholderTypeString() != QLatin1String("Photo") && !shape.isTextBox())
        _imageGraphicForCrop->setBounds(_origPlaceholderImageBounds);
}

void LBGraphicView::constrainCropProportionsToRatio(double ratio)
{
    if (!_imageGraphicForCrop || !_shapeGraphicForCrop)
        return;
    // A ratio of 0 frees the crop shape's proportions and leaves its bounds alone.
    if (ratio == 0.0) {
        _shapeGraphicForCrop->setConstrainProportions(false);
        return;
    }
    const QRectF b = _imageGraphicForCrop->bounds();
    // Example: a 400×300 photo with ratio 2 gives 400×200, centred 50 down. A 300×400 photo uses r
    // 0.5; 300×600 is too tall, so it becomes 200×400, centred 50 across.
    const double r = b.width() >= b.height() ? ratio : 1.0 / ratio;
    QSizeF size(b.width(), b.width() / r);
    if (size.height() > b.height())
        size = QSizeF(r * b.height(), b.height());
    invalidateGraphic(_shapeGraphicForCrop.get());
    _shapeGraphicForCrop->setBounds(QRectF(b.x() + (b.width() - size.width()) / 2.0,
                                           b.y() + (b.height() - size.height()) / 2.0, size.width(),
                                           size.height()));
    _shapeGraphicForCrop->setConstrainProportions(true);
    invalidateGraphic(_shapeGraphicForCrop.get());
}

void LBGraphicView::tileCroppedImage(bool tile)
{
    // The flag is kept even with no crop open, and finishCroppingImage reads it.
    _tileCroppedImage = tile;
    if (!tile || !_imageGraphicForCrop || !_shapeGraphicForCrop)
        return;
    const QRectF photo = _imageGraphicForCrop->bounds();
    const QRectF shape = _shapeGraphicForCrop->bounds();
    // Only a photo larger than the crop shape in both directions makes the shape grow to the
    // photo's bounds.
    if (photo.width() > shape.width() && photo.height() > shape.height()) {
        invalidateGraphic(_shapeGraphicForCrop.get());
        _shapeGraphicForCrop->setBounds(photo);
        invalidateGraphic(_shapeGraphicForCrop.get());
    }
}

void LBGraphicView::maskImage(QObject* sender)
{
    Q_UNUSED(sender);
    if (InspectorPalette* palette = LBProcessState::inspectorPalette()) {
        palette->forceSelectMaskTools(true);
        palette->updateFromGraphicView(this);
    }
}

// ==== Leaving =============================================================================

void LBGraphicView::finishCroppingImage()
{
    const std::shared_ptr<LBImage> P = _imageGraphicForCrop;
    const LBGraphicPtr K = _shapeGraphicForCrop;
    platform::UndoManager* undo = undoManager();
    if (!P || !K || !undo)
        return;

    // The photo's bounds are recorded against the crop graphic's bounds first, before anything
    // moves.
    K->setCropImageBounds(P->bounds(), K->bounds());
    copyAdjustments(*P, *K);
    for (const qint64 kind : kImageKinds) {
        const QString path = P->imageFilePathOfType(kind);
        // A file path is preferred. Without one, an image is set if there is one; the fill image
        // is always set, even when there is none.
        if (!path.isEmpty())
            K->setImageFilePath(path, true, false, kind);
        else if (const LBGraphic::ImagePtr image = P->imageOfType(kind);
                 image || kind == LBGraphic::FillImageType)
            K->setImage(image, kind);
    }
    K->setFillImageScaling(_tileCroppedImage ? LBGraphic::FillImageTiled
                                             : LBGraphic::FillImageAsCropped);
    _tileCroppedImage = false;
    K->setConstrainProportions(P->constrainProportions());
    K->setFillImageTransparency(P->graphicAlpha());
    // Rotations are stored in 0–360 with their flips. uncrop later combines them to turn the photo
    // back.
    K->setFillImageRotation(positiveDegrees(P->rotation()), P->flippedHorizontally(),
                            P->flippedVertically());
    K->setOrigShapeRotation(positiveDegrees(K->rotation()), K->flippedHorizontally(),
                            K->flippedVertically());
    // The fill type saved when the crop began comes back.
    K->setFillType(_origShapeGraphicForCropFillType);

    bool hideOutline = false;
    if (P->isPlaceholder()) {
        K->setIsPlaceholder(true);
        if (P->drawsPlaceholderText())
            K->setDrawPlaceholderText(true);
        K->setPlaceholderSizeRatio(P->placeholderSizeRatio());
        K->setPlaceholderColor(P->placeholderColor());
        K->setPlaceholderPatternIndex(P->placeholderPatternIndex());
        K->setPlaceholderImageIndex(P->placeholderImageIndex());
        K->setPlaceholderLabelColor(P->placeholderLabelColor());
        hideOutline = P->hidePlaceholderOutline();
    }

    P->setDownsampleFillImage(false);
    P->setTemporaryCropGraphic(nullptr);
    // The photo leaves the page. From here on only the crop graphic shows it.
    removeGraphicFromPage(P);

    // Clearing the crop state registers an undo that brings it back.
    setImageGraphicForCrop(nullptr, nullptr, 0, false);
    forceCropTools(false, false);
    deselectGraphic(K);
    // Deselecting and then selecting makes the crop graphic the selection afresh.
    selectGraphic(K);
    if (hideOutline)
        K->setDrawsStroke(false);
    K->refreshGraphic(true);

    // The name is set before the grouping ends, so it names the whole crop step.
    setUndoActionName(QStringLiteral("Crop"));
    if (_cropUndoGroups > 0) {
        undo->endUndoGrouping();
        --_cropUndoGroups;
    }
    _recropping = false;

    if (_postCropGroupedGraphics) {
        // A grouped shape filled from a drop was taken out of its group for the crop.
        const QList<LBGraphicPtr> members = *std::exchange(_postCropGroupedGraphics, {});
        for (const LBGraphicPtr& member : members)
            selectGraphic(member);
        // The members are selected and grouped again as a second step with the same name.
        group(nullptr);
        setUndoActionName(QStringLiteral("Crop"));
        if (_cropUndoGroups > 0) {
            undo->endUndoGrouping();
            --_cropUndoGroups;
        }
    }
    if (_graphicsToRegroup) {
        const QList<LBGraphicPtr> pending = *_graphicsToRegroup;
        regroupGraphics(pending);
    }
}

void LBGraphicView::cancelCrop()
{
    const std::shared_ptr<LBImage> P = _imageGraphicForCrop;
    const LBGraphicPtr K = _shapeGraphicForCrop;
    platform::UndoManager* undo = undoManager();
    if (!P || !K || !undo)
        return;
    if (_recropping) {
        // Everything since the re-crop began goes back: the uncrop and this crop.
        const int depth = _recropUndoDepth;
        finishCroppingImage();
        closeCropUndoGroups();
        undo->endAutomaticGroup();
        // Everything back to the depth recorded by recrop is undone, including the uncrop.
        while (undo->undoCount() > depth && undo->canUndo())
            undo->undo();
        return;
    }

    forceCropTools(false, false);
    // A shape or text box of the design that shows by itself stays, with its fill back. A frame
    // made for the crop, or a shape that would show nothing, is removed.
    if (_croppingWithShapeOrText && showsOnItsOwn(*K, _origShapeGraphicForCropFillType)) {
        K->setFillType(_origShapeGraphicForCropFillType);
        selectGraphic(K);
    } else {
        removeGraphicFromPage(K);
    }
    P->setTemporaryCropGraphic(nullptr);
    invalidateGraphic(P.get());
    selectGraphic(P);
    setImageGraphicForCrop(nullptr, nullptr, 0, false);
    // The open undo groups close without an undo name.
    closeCropUndoGroups();
    _tileCroppedImage = false;
}

// ==== Uncropping and re-cropping ==========================================================

void LBGraphicView::uncrop(bool keepCropGraphic)
{
    LBDocument* doc = document();
    platform::UndoManager* undo = undoManager();
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (!doc || !undo || selection.isEmpty() || !selection.first()->isImageCrop())
        return;
    const LBGraphicPtr G = selection.first();
    undo->endAutomaticGroup();
    // This grouping opens and closes within this call, and `_cropUndoGroups` does not count it.
    undo->beginUndoGrouping();

    auto N = std::make_shared<LBImage>();
    N->setDocument(doc);
    QRectF I0, S0;
    G->getCropImageBounds(&I0, &S0);
    const QRectF B = G->bounds();
    // Example: photo bounds I0 at (0,0), shape bounds S0 at (20,30), and the graphic now at
    // (100,100). The photo is placed at (80,70) with its recorded size.
    const QRectF rect(B.topLeft() - (S0.topLeft() - I0.topLeft()), I0.size());

    // The fill image's file path moves from the crop graphic to the new photo; the photo takes the
    // image itself only when there is no path.
    const QString fillPath = doc->imageFilePathForGraphic(*G);
    if (!fillPath.isEmpty()) {
        N->setImageFilePath(fillPath, true, false, LBGraphic::FillImageType);
        G->setImageFilePath(QString(), false, false, LBGraphic::FillImageType);
    } else {
        N->setImage(G->imageOfType(LBGraphic::FillImageType), LBGraphic::FillImageType);
    }
    for (const qint64 kind : {LBGraphic::ObjectMaskType, LBGraphic::ExternalMaskType}) {
        const QString path = G->imageFilePathOfType(kind);
        if (!path.isEmpty()) {
            N->setImageFilePath(path, true, false, kind);
            G->setImageFilePath(QString(), false, false, kind);
        } else if (const LBGraphic::ImagePtr image = G->imageOfType(kind)) {
            N->setImage(image, kind);
        }
    }
    copyAdjustments(*G, *N);
    G->setImage(nullptr, LBGraphic::FillImageType);

    double r = 0.0, s = 0.0;
    bool fh = false, fv = false, sh = false, sv = false;
    G->getFillImageRotation(&r, &fh, &fv);
    G->getOrigShapeRotation(&s, &sh, &sv);
    // The stored fill rotation is added and the shape's rotation at crop time taken away. Each
    // flip is the exclusive-or of the three flips.
    N->setRotation(G->rotation() + r - s);
    N->setFlippedHorizontally(fh != (G->flippedHorizontally() != sh));
    N->setFlippedVertically(fv != (G->flippedVertically() != sv));
    N->setGraphicAlpha(G->fillImageTransparency());

    if (G->isPlaceholder()) {
        N->setIsPlaceholder(true);
        if (G->drawsPlaceholderText())
            N->setDrawPlaceholderText(true);
        N->setPlaceholderSizeRatio(G->placeholderSizeRatio());
        N->setHidePlaceholderOutline(G->hidePlaceholderOutline());
        N->setPlaceholderColor(G->placeholderColor());
        N->setPlaceholderPatternIndex(G->placeholderPatternIndex());
        N->setPlaceholderImageIndex(G->placeholderImageIndex());
        N->setPlaceholderLabelColor(G->placeholderLabelColor());
    }
    // Uncropped for good, a placeholder stays one: the photo takes it over with its outline
    // (the crop graphic's stroke), and the crop graphic gives it up, showing what is its own
    // besides that outline, or going.
    const bool handsOverPlaceholder = G->isPlaceholder() && !keepCropGraphic;
    if (handsOverPlaceholder) {
        N->setDrawsStroke(G->drawsStroke());
        N->setStrokeLineWidth(G->strokeLineWidth());
        N->setStrokeColor(G->strokeColor());
        N->setLineDash(G->getLineDashPattern(), G->lineDashCount());
        G->setIsPlaceholder(false);
        G->setDrawPlaceholderText(false);
        G->refreshGraphic(true);
    }
    // A placeholder handing over its outline keeps the graphic only for a text box or a fill;
    // otherwise the usual test decides.
    const bool cropGraphicShows = handsOverPlaceholder ? G->isTextBox() || G->fillType() != 0
                                                       : showsOnItsOwn(*G, G->fillType());

    // Directly behind the crop graphic, or in its place when it would show nothing.
    qsizetype index = indexInSelectedLayer(G.get()) + 1;
    // Removing the crop graphic moves the photo up into its index.
    if (!keepCropGraphic && !cropGraphicShows) {
        index -= 1;
        removeGraphicFromPage(G);
    }
    N->setBounds(rect);
    N->setZoomFactor(zoomFactor());
    setVisiblePageOriginForGraphic(N.get());
    doc->insertGraphic(N, std::max<qsizetype>(index, 0), selectedLayerIndex(), _pageIndex);
    platform::NotificationCenter::defaultCenter().post(LBInsertGraphicNotification, N.get());
    scheduleUpdateLayersView();
    selectGraphic(N);

    setUndoActionName(QStringLiteral("Uncrop"));
    undo->endUndoGrouping();
}

void LBGraphicView::recrop()
{
    platform::UndoManager* undo = undoManager();
    if (_imageGraphicForCrop || !undo || cropUncropCommandType() != 2)
        return;
    undo->endAutomaticGroup();
    // The undo count is recorded before the uncrop, so cancelCrop can undo back to it.
    _recropUndoDepth = undo->undoCount();
    _recropping = true;
    uncrop(true);
    cropWithShape(nullptr);
    // If the crop did not start, the re-crop flag is cleared again.
    if (!_imageGraphicForCrop)
        _recropping = false;
}
