// Placeholders: turning the selection into placeholders and back (a question for text
// boxes, the settings sheet for other graphics), and filling one with a picture: an image
// placeholder takes the picture scaled to cover it and cropped to it, a shape or text box
// takes it as its photo, after asking when it already shows one.

#include "canvas/LBGraphicView.h"

#include "graphics/NamedImage.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Responder.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"
#include "shapes/LBLine.h"

#include <QVariant>

#include <array>

namespace {

// Looks up the key in the "DialogStrings" table, so the English text passed in serves as both the
// key and the source wording.
QString dialogString(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

// Posts a notification with no object on the default center. Each sheet in this file posts
// LBHideHUD before it opens and LBShowHUD when it ends, so the HUD is hidden only while a sheet is
// up.
void postHUD(const QString& name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

// Sheet location 1-8 of a vertical prompt -> stored position.
constexpr std::array<qint64, 8> kVerticalPositions = {4, 3, 1, 2, 6, 8, 5, 7};

} // namespace

// Looks up a sheet location of a vertical prompt in the table. For example, location 1 gives 4 and
// location 3 gives 1. Values outside 1-8 come back unchanged.
qint64 LBGraphicView::storedPositionForSheetLocation(qint64 location)
{
    // Without this check, an out-of-range location would index past the eight-entry table.
    if (location < 1 || location > 8)
        return location;
    return kVerticalPositions[std::size_t(location - 1)];
}

// Inverse of storedPositionForSheetLocation, found by linear search. For example, a stored 4 gives
// sheet location 1. The table holds each of 1-8 once, so a round trip through both functions
// returns any value from 1 to 8 unchanged. A value not in the table comes back as it is.
qint64 LBGraphicView::sheetLocationForStoredPosition(qint64 position)
{
    for (std::size_t i = 0; i < kVerticalPositions.size(); ++i) {
        if (kVerticalPositions[i] == position)
            return qint64(i) + 1;
    }
    return position;
}

// ==== Defining and undefining =============================================================

void LBGraphicView::defineAsPlaceholder(QObject* sender)
{
    // On when the first selected graphic is a placeholder: the menu item's tick or the
    // pane's check box.
    const bool on = platform::senderState(sender);
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    // Turning the state off: the whole selection stops being placeholders. A graphic that still
    // draws its placeholder text is unfilled, so its fill image (the sheet's pattern) is dropped.
    // A filled placeholder has stopped drawing that text, so it keeps its picture.
    if (on) {
        for (const LBGraphicPtr& g : selection) {
            if (g->drawsPlaceholderText()) {
                g->setImageFilePath(QString(), false, false, LBGraphic::FillImageType);
                g->setImage(nullptr, LBGraphic::FillImageType);
            }
            g->setIsPlaceholder(false);
            g->setDrawPlaceholderText(false);
            g->refreshGraphic(true);
        }
        setUndoActionName(QStringLiteral("Define as Image Placeholder"));
        return;
    }
    if (selection.isEmpty())
        return;
    // The first selected graphic decides which dialog opens. A text box gets a three-button
    // question with Cancel as index 2, and the answer comes back in textPlaceholderSheetDidEnd.
    if (selection.first()->isTextBox()) {
        postHUD(LBHideHUD);
        platform::Alert alert;
        alert.messageText = dialogString("What kind of text placeholder do you want?");
        alert.informativeText = dialogString(
            "A REGULAR TEXT placeholder is a text box where users can enter their own "
            "text.\r\rA TEXT+IMAGE placeholder is a text box onto which an image can be "
            "dropped. The image will then be cropped to the outlines of the characters in the "
            "text.");
        alert.buttons = {dialogString("Regular Text"), dialogString("Text+Image"),
                         dialogString("Cancel")};
        alert.cancelButton = 2;
        // The QPointer lets the callback do nothing if the view is destroyed before the sheet
        // ends.
        const QPointer<LBGraphicView> view(this);
        alert.beginSheetModalForWindow(_windowController ? _windowController->window() : nullptr,
                                       [view](const platform::Alert::Response& response) {
                                           if (view)
                                               view->textPlaceholderSheetDidEnd(
                                                   response.returnCode);
                                       });
        return;
    }
    // Other graphics need the settings sheet.
    openPlaceholderSheet();
}

// Returns null and opens nothing when the shell provides no sheet. Otherwise the view owns the
// sheet in _placeholderSheet and is its delegate. The sheet lives until
// placeholderSheetDidDismissWithSave resets it.
LBPlaceholderSettings* LBGraphicView::openPlaceholderSheet()
{
    // The shell provides the sheet.
    std::unique_ptr<LBPlaceholderSettings> sheet = LBPlaceholderSettings::make(false);
    if (!sheet)
        return nullptr;
    postHUD(LBHideHUD);
    _placeholderSheet = std::move(sheet);
    _placeholderSheet->setDelegate(this);
    _placeholderSheet->beginSheetForWindow(_windowController ? _windowController->window()
                                                             : nullptr);
    return _placeholderSheet.get();
}

// Text boxes get the same question as when defining one. For other graphics the sheet opens
// preloaded from the first selected graphic, and saving applies it to the whole selection.
void LBGraphicView::editPlaceholderSettings(QObject* sender)
{
    Q_UNUSED(sender);
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.isEmpty())
        return;
    const LBGraphicPtr& g = selection.first();
    if (g->isTextBox()) {
        // The same question as for defining one.
        defineAsPlaceholder(nullptr);
        return;
    }
    LBPlaceholderSettings* sheet = openPlaceholderSheet();
    if (!sheet)
        return;
    LBPlaceholderSettings& s = *sheet;
    s.setTypeString(g->placeholderTypeString());
    s.setPromptString(g->placeholderLabel());
    // A vertical prompt's position is stored in the table's order, so it is turned back into the
    // sheet's location before display. A horizontal one goes to the sheet as it is.
    s.setPromptLocation(g->placeholderLabelIsVertical()
                            ? sheetLocationForStoredPosition(g->placeholderLabelPosition())
                            : g->placeholderLabelPosition());
    s.setPromptIsVertical(g->placeholderLabelIsVertical());
    s.setColor(g->placeholderColor());
    s.setPatternIndex(g->placeholderPatternIndex());
    s.setImageIndex(g->placeholderImageIndex());
    s.setLabelColor(g->placeholderLabelColor());
    s.setHideOutline(g->hidePlaceholderOutline());
}

// The first button makes the selected text boxes regular-text placeholders and the second makes
// them Text+Image ones. Cancel changes nothing. Other selected graphics are skipped. The HUD is
// shown again on every outcome, to match the hide made before the alert.
void LBGraphicView::textPlaceholderSheetDidEnd(int returnCode)
{
    if (returnCode == platform::Alert::FirstButtonReturn
        || returnCode == platform::Alert::SecondButtonReturn) {
        const QString type = returnCode == platform::Alert::FirstButtonReturn
                                 ? QStringLiteral("RegularText")
                                 : QStringLiteral("Text+Image");
        for (const LBGraphicPtr& g : selectedGraphics(false)) {
            if (!g->isTextBox())
                continue;
            g->setIsPlaceholder(true);
            g->setPlaceholderTypeString(type);
            g->refreshGraphic(true);
        }
    }
    postHUD(LBShowHUD);
}

// On save, every selected graphic takes the sheet's settings, and its old fill image path is
// cleared.
void LBGraphicView::placeholderSheetDidDismissWithSave(LBPlaceholderSettings* sheet, bool saved)
{
    if (saved && sheet) {
        const LBPlaceholderSettings& s = *sheet;
        const bool vertical = s.promptIsVertical();
        // A vertical prompt is stored in the table's order and a horizontal one as its sheet
        // location.
        const qint64 position =
            vertical ? storedPositionForSheetLocation(s.promptLocation()) : s.promptLocation();
        const qint64 pattern = s.patternIndex();
        for (const LBGraphicPtr& g : selectedGraphics(false)) {
            g->setIsPlaceholder(true);
            g->setPlaceholderTypeString(s.typeString());
            g->setImageFilePath(QString(), false, false, LBGraphic::FillImageType);
            // A nonzero pattern index becomes a tiled named image; for example, pattern 3 loads
            // "PlaceholderPattern3". With no pattern, a Photo placeholder keeps its current fill
            // image and any other type loses it.
            if (pattern != 0) {
                g->setFillImageScaling(LBGraphic::FillImageTiled);
                g->setImage(namedImage(QStringLiteral("PlaceholderPattern%1").arg(pattern)),
                            LBGraphic::FillImageType);
            } else if (s.typeString() != QLatin1String("Photo")) {
                g->setImage(nullptr, LBGraphic::FillImageType);
            }
            g->setPlaceholderColor(s.color());
            g->setPlaceholderLabel(s.promptString());
            g->setPlaceholderLabelColor(s.labelColor());
            g->setPlaceholderPatternIndex(pattern);
            g->setPlaceholderImageIndex(s.imageIndex());
            g->setPlaceholderLabelPosition(position);
            g->setPlaceholderLabelIsVertical(vertical);
            g->setDrawPlaceholderText(true);
            // A graphic without a stroke, or one whose outline is to be hidden, is given a visible
            // 1-point black dashed stroke. The hide flag saved below later turns that stroke off
            // when an image placeholder is filled.
            if (!g->drawsStroke() || s.hideOutline()) {
                g->setDrawsStroke(true);
                g->setStrokeLineWidth(1.0);
                g->setStrokeColor(QColor(Qt::black));
                g->setLineDash({5.0, 5.0, 0.0, 0.0}, 2);
            }
            g->setHidePlaceholderOutline(s.hideOutline());
            g->refreshGraphic(true);
        }
        setUndoActionName(QStringLiteral("Define as Image Placeholder"));
    }
    postHUD(LBShowHUD);
    // The sheet calls this last thing before it returns, so it may go now.
    _placeholderSheet.reset();
}

// ==== Filling =============================================================================

QRectF LBGraphicView::placeholderPhotoRect(const QSizeF& s, const QRectF& b, bool aspectFill)
{
    // The photo's aspect ratio. Callers pass only non-empty picture sizes.
    const double r = s.width() / s.height();
    const double wh = b.height() * r; // the photo's width at the graphic's height
    const double hw = b.width() / r;  // its height at the graphic's width
    // Picks the axis the photo spans fully. With cover (aspectFill) the photo overfills the
    // rectangle; otherwise it fits inside it. Example: s is 400x200 (r=2) and b is (0,0,100,100),
    // so wh=200 and hw=50. Cover gives (-50,0,200,100). Fit has b.width() > wh false, so it gives
    // (0,25,100,50). Either way the photo is centred on the other axis.
    const bool fullHeight = aspectFill ? wh > b.width() : b.width() > wh;
    if (fullHeight)
        return QRectF(b.x() - (wh - b.width()) / 2.0, b.y(), wh, b.height());
    return QRectF(b.x(), b.y() - (hw - b.height()) / 2.0, b.width(), hw);
}

// Returns true when nothing happens or an image graphic was filled here. Returns false when the
// work goes to preparation or to an alert, and also when the fill is finished through
// finishReplacingPlaceholderGraphic. whenDone is called only on the prepared path, and only when
// the retry returns true.
bool LBGraphicView::replacePlaceholderGraphic(const LBGraphicPtr& g,
                                              const LBGraphic::ImagePtr& image,
                                              const QString& imagePath, const QPointF& dropPoint,
                                              const std::function<void()>& whenDone)
{
    if (!g || !document())
        return true;
    // Only a file path can need preparation. The retry runs later with the same path and drop
    // point, once the prepared data is placed.
    if (QByteArray data; !image && needsPreparation(imagePath, &data)) {
        placeWhenPrepared({imagePath,
                           [this, g, imagePath, dropPoint, whenDone] {
                               if (replacePlaceholderGraphic(g, nullptr, imagePath, dropPoint)
                                   && whenDone)
                                   whenDone();
                               return true;
                           }},
                          data);
        return false;
    }
    // A picture that does not read leaves the placeholder as it was.
    if (!image) {
        // Only the size is read, to check that the file gives a picture of non-empty size before
        // anything changes.
        const platform::ImagePtr read =
            platform::Image::fromFile(imagePath, nullptr, platform::Image::SizeOnly);
        if (!read || !read->size().isValid() || read->size().isEmpty())
            return true;
    }
    // Downsampling stays off while the picture is placed and sized. It is turned back on and
    // applied once the placement is done.
    g->setDownsampleFillImage(false);

    // Image placeholders take the picture directly. It is scaled to cover the old bounds, and the
    // graphic is then cropped to those bounds.
    if (const auto photo = std::dynamic_pointer_cast<LBImage>(g)) {
        if (photo->hidePlaceholderOutline())
            photo->setDrawsStroke(false);
        LBGraphic::ImagePtr picture = image;
        if (picture) {
            photo->setImage(picture, LBGraphic::FillImageType);
        } else {
            photo->setImageFilePath(imagePath, true, true, LBGraphic::FillImageType);
            picture = photo->imageOfType(LBGraphic::FillImageType);
        }
        const QRectF b = photo->bounds();
        if (picture && !picture->size().isEmpty()) {
            // Scaled to cover the placeholder, centred on it.
            const QSizeF s = picture->size();
            // Cover scale. Example: a picture of 400x200 and bounds of 100x100 give k=0.25, but 50
            // is under 100, so k=0.5. The size is then 200x100, placed at x-50 to centre it.
            double k = b.width() / s.width();
            if (b.height() > s.height() * k)
                k = b.height() / s.height();
            const QSizeF size(s.width() * k, s.height() * k);
            photo->setBounds(QRectF(b.x() - (size.width() - b.width()) / 2.0,
                                    b.y() - (size.height() - b.height()) / 2.0, size.width(),
                                    size.height()));
        }
        photo->setDownsampleFillImage(true);
        photo->downsampleFillImage(false);
        // g must lead the selection before cropping. It is selected alone unless it is already
        // first.
        const QList<LBGraphicPtr> selection = selectedGraphics(false);
        if (selection.isEmpty() || selection.first() != g) {
            clearSelection();
            selectGraphic(g);
        }
        // b is still the placeholder's bounds from before the scaling, so the crop keeps the frame
        // the user drew.
        cropWithRect(b);
        return true;
    }

    // A straight line, or a curve that is not closed, has no inside to fill, so nothing changes.
    const auto* curve = dynamic_cast<const LBCurvedLine*>(g.get());
    if (dynamic_cast<const LBLine*>(g.get()) && !(curve && curve->closedPath()))
        return true; // nothing to fill

    // The replacement carries either the picture or its path, never both. A given picture wins.
    const PendingReplacement replacement{g, image, image ? QString() : imagePath, dropPoint};
    // An unfilled placeholder, or a text box with no fill image yet, is filled at once. Anything
    // already showing a picture asks first.
    if (g->drawsPlaceholderText()
        || (g->isTextBox() && !g->imageOfType(LBGraphic::FillImageType))) {
        finishReplacingPlaceholderGraphic(replacement);
        return false;
    }
    platform::Alert alert;
    alert.messageText = dialogString("Do you want to replace the current placeholder image?");
    alert.informativeText = dialogString("If you choose not to replace the current placeholder "
                                         "image, this image will be placed on the canvas.");
    alert.buttons = {dialogString("Replace Placeholder Image"), dialogString("Place On Canvas")};
    const QPointer<LBGraphicView> view(this);
    // The replacement is captured by value, so it outlives this call until the alert ends.
    alert.beginSheetModalForWindow(_windowController ? _windowController->window() : nullptr,
                                   [view, replacement](const platform::Alert::Response& response) {
                                       if (view)
                                           view->replacePlaceholderImageSheetDidEnd(
                                               response.returnCode, replacement);
                                   });
    return false;
}

// Sets the picture, then places it. Types that are empty, Photo or Paper cover the graphic; other
// types fit inside it. An external mask is reapplied over the new picture. Placeholder text is
// turned off, which marks the placeholder as filled for defineAsPlaceholder and for the next drop.
void LBGraphicView::finishReplacingPlaceholderGraphic(const PendingReplacement& d)
{
    const LBGraphicPtr& g = d.placeholder;
    if (!g)
        return;
    if (d.image)
        g->setImage(d.image, LBGraphic::FillImageType);
    else
        g->setImageFilePath(d.imagePath, true, true, LBGraphic::FillImageType);

    if (const LBGraphic::ImagePtr fill = g->imageOfType(LBGraphic::FillImageType);
        fill && !fill->size().isEmpty()) {
        const QString type = g->placeholderTypeString();
        const bool aspectFill =
            type.isEmpty() || type == QLatin1String("Photo") || type == QLatin1String("Paper");
        const QRectF b = g->bounds();
        g->setCropImageBounds(placeholderPhotoRect(fill->size(), b, aspectFill), b);
    }
    if (const LBGraphic::ImagePtr mask = g->imageOfType(LBGraphic::ExternalMaskType))
        g->applyMask(mask, false);
    g->setDownsampleFillImage(true);
    g->downsampleFillImage(false);
    if (g->drawsPlaceholderText())
        g->setDrawPlaceholderText(false);
    recropFilledPlaceholder(g);
}

// Starts an interactive re-crop of an image-crop graphic. A grouped graphic is taken out of its
// group under its own undo group. _cropUndoGroups counts the open groups, and
// _postCropGroupedGraphics keeps the former members so the end of the crop can regroup them.
void LBGraphicView::recropFilledPlaceholder(const LBGraphicPtr& g)
{
    if (!g->isImageCrop())
        return;
    platform::UndoManager* undo = undoManager();
    if (g->isGrouped() && undo) {
        // The shape leaves its group while the user places the photo; the end of the crop
        // groups it again and closes this group.
        undo->beginUndoGrouping();
        ++_cropUndoGroups;
        clearSelection();
        selectGraphic(g);
        ungroup(nullptr);
        _postCropGroupedGraphics = selectedGraphics(true);
    }
    clearSelection();
    selectGraphic(g);
    recrop();
    // std::exchange also clears _postCropGroupedGraphics, so the members are not regrouped a
    // second time later.
    if (!_imageGraphicForCrop && _postCropGroupedGraphics) {
        // No crop started: put the group back at once.
        const QList<LBGraphicPtr> members = *std::exchange(_postCropGroupedGraphics, {});
        for (const LBGraphicPtr& member : members)
            selectGraphic(member);
        group(nullptr);
        closeCropUndoGroups();
    }
}

// The first button fills the placeholder. Any other answer places the picture on the canvas
// centred at the drop point. A given picture keeps its own size; for example, 300x200 dropped at
// (500,400) gets bounds (350,300,300,200). A path goes through makeNewImageFromContentsOfFile with
// a zero size.
void LBGraphicView::replacePlaceholderImageSheetDidEnd(int returnCode, const PendingReplacement& d)
{
    if (returnCode == platform::Alert::FirstButtonReturn) {
        finishReplacingPlaceholderGraphic(d);
        return;
    }
    const QPointF p = d.dropPoint;
    if (d.image) {
        LBDocument* doc = document();
        if (!doc)
            return;
        const QSizeF s = d.image->size();
        auto image = std::make_shared<LBImage>();
        image->setDocument(doc);
        image->setBounds(
            QRectF(p.x() - s.width() / 2.0, p.y() - s.height() / 2.0, s.width(), s.height()));
        image->setImage(d.image, LBGraphic::FillImageType);
        image->setZoomFactor(zoomFactor());
        setVisiblePageOriginForGraphic(image.get());
        insertAtFrontOfSelectedLayer(image);
        clearSelection();
        selectGraphic(image);
    } else {
        makeNewImageFromContentsOfFile(d.imagePath, p, QSizeF(0.0, 0.0));
    }
}
