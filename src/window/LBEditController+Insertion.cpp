// The design defaults that new shapes and lines get, learning them from the selection, and
// creating and inserting new graphics.

#include "window/LBEditController.h"

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "graphics/LBGraphic.h"
#include "graphics/LBTextArea.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FontManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "shapes/LBArcEndRect.h"
#include "shapes/LBArrow.h"
#include "shapes/LBArrowHead.h"
#include "shapes/LBCircle.h"
#include "shapes/LBCloud.h"
#include "shapes/LBCross.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBDiamond.h"
#include "shapes/LBFlowDocument.h"
#include "shapes/LBGear.h"
#include "shapes/LBImage.h"
#include "shapes/LBIsocelesTrapezoid.h"
#include "shapes/LBLine.h"
#include "shapes/LBOneRoundCorner.h"
#include "shapes/LBPolygon.h"
#include "shapes/LBRectangle.h"
#include "shapes/LBReverseRoundedRect.h"
#include "shapes/LBReverseTwoRoundCorner.h"
#include "shapes/LBRightTriangle.h"
#include "shapes/LBRoundedRect.h"
#include "shapes/LBSemiCircle.h"
#include "shapes/LBSpeechBubble.h"
#include "shapes/LBStar.h"
#include "shapes/LBStarPolygon.h"
#include "shapes/LBThreeRoundCorner.h"
#include "shapes/LBTriangle.h"
#include "shapes/LBTwoRoundCorner.h"
#include "shapes/LBTwoRoundCorner2.h"
#include "shapes/LBWedge.h"
#include "window/LBWindowController.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>

#include <cmath>

namespace {

// The key for the size of a rounded rectangle whose alternate shape is on. It is kept apart from
// the plain "LBRoundedRect" entry, so each form keeps its own last size. It starts at 50 by 20.
const QString AlternateRoundedRect = QStringLiteral("LBRoundedRect1");

// The shape classes whose last selected size new shapes of the class take, in the order
// learning asks "is the graphic a kind of it?"; a rounded rectangle's size goes to the
// alternate entry when its alternate form is on.
struct SizeKind
{
    // The class name. It is the key into the remembered sizes, and it is the same string that
    // createShapeOfClass receives as className.
    const char* name;
    // Tells whether a graphic is of the class or of a class derived from it.
    bool (*isKind)(const LBGraphic&);
};

// True for a T and for anything derived from T, because it uses dynamic_cast rather than comparing
// exact classes.
template <typename T>
bool isKind(const LBGraphic& graphic)
{
    return dynamic_cast<const T*>(&graphic) != nullptr;
}

// learnDefaultsFromGraphic stops at the first entry that matches. A class derived from an earlier
// entry's class therefore has its size stored under that earlier name. Every entry also gets the
// 50 by 50 start size in setRememberedSizesToStartValues.
const SizeKind LearningOrder[] = {
    {"LBRectangle", isKind<LBRectangle>},
    {"LBCircle", isKind<LBCircle>},
    {"LBTriangle", isKind<LBTriangle>},
    {"LBDiamond", isKind<LBDiamond>},
    {"LBPolygon", isKind<LBPolygon>},
    {"LBRoundedRect", isKind<LBRoundedRect>},
    {"LBSemiCircle", isKind<LBSemiCircle>},
    {"LBWedge", isKind<LBWedge>},
    {"LBStar", isKind<LBStar>},
    {"LBStarPolygon", isKind<LBStarPolygon>},
    {"LBGear", isKind<LBGear>},
    {"LBCross", isKind<LBCross>},
    {"LBIsocelesTrapezoid", isKind<LBIsocelesTrapezoid>},
    {"LBArcEndRect", isKind<LBArcEndRect>},
    {"LBFlowDocument", isKind<LBFlowDocument>},
    {"LBCloud", isKind<LBCloud>},
    {"LBRightTriangle", isKind<LBRightTriangle>},
    {"LBArrowHead", isKind<LBArrowHead>},
    {"LBArrow", isKind<LBArrow>},
    {"LBReverseRoundedRect", isKind<LBReverseRoundedRect>},
    {"LBOneRoundCorner", isKind<LBOneRoundCorner>},
    {"LBTwoRoundCorner", isKind<LBTwoRoundCorner>},
    {"LBTwoRoundCorner2", isKind<LBTwoRoundCorner2>},
    {"LBThreeRoundCorner", isKind<LBThreeRoundCorner>},
    {"LBReverseTwoRoundCorner", isKind<LBReverseTwoRoundCorner>},
    {"LBSpeechBubble", isKind<LBSpeechBubble>},
};

// The warning category for failed shape creation and for background commands that find no picture.
Q_LOGGING_CATEGORY(lcDesign, "veltrin.design")

} // namespace

// Resets all learned sizes: each LearningOrder class and "LBLine" first get 50 by 50. The inserts
// after the loop replace the value already under their key, which gives those shapes their own
// proportions.
void LBEditController::setRememberedSizesToStartValues()
{
    const QSizeF square(50, 50);
    for (const SizeKind& kind : LearningOrder)
        _rememberedSizes.insert(QString::fromLatin1(kind.name), square);
    // "LBLine" is not in LearningOrder, so learning never changes this entry. Only new straight
    // lines read it, because curves take a fixed 8 by 8.
    _rememberedSizes.insert(QStringLiteral("LBLine"), square);
    _rememberedSizes.insert(AlternateRoundedRect, QSizeF(50, 20));
    // Replaces the loop's square: a half circle starts twice as wide as it is tall.
    _rememberedSizes.insert(QStringLiteral("LBSemiCircle"), QSizeF(50, 25));
    _rememberedSizes.insert(QStringLiteral("LBArrow"), QSizeF(100, 50));
    // A speech bubble made before any was selected starts as large as the other shapes.
    _rememberedSizes.insert(QStringLiteral("LBSpeechBubble"), square);
}

// A class that was never set gives 0 by 0, so a shape of a class outside the table starts with
// empty bounds.
QSizeF LBEditController::rememberedSize(const QString& className) const
{
    return _rememberedSizes.value(className, QSizeF(0, 0));
}

// Locked graphics teach nothing. Closed curves teach shape colours and stroke but no size. Lines
// teach only line width and colour. Images and text boxes teach nothing. Other graphics teach
// shape settings and, when listed in LearningOrder, their size.
void LBEditController::learnDefaultsFromGraphic(const LBGraphic& graphic)
{
    if (graphic.locked())
        return;
    const QRectF bounds = graphic.bounds();
    // Shared by closed curves and ordinary shapes. It copies stroke and fill so that the next new
    // shape looks like this one.
    const auto learnShapeSettings = [&] {
        _defaults.shapeFillType = graphic.fillType();
        _defaults.shapeStrokeWidth = graphic.strokeLineWidth();
        _defaults.shapeStrokeOn = graphic.drawsStroke();
        _defaults.shapeStrokeColor = graphic.strokeColor();
        _defaults.shapeFillColor = graphic.fillColor();
        _defaults.shapeFillColor1 = graphic.fillColor1();
    };
    // Tested before the line check, so a closed curve teaches shape settings and returns before
    // any size is stored.
    if (const auto* curve = dynamic_cast<const LBCurvedLine*>(&graphic);
        curve && curve->closedPath()) {
        learnShapeSettings();
        return;
    }
    if (isKind<LBLine>(graphic)) {
        _defaults.lineStrokeWidth = graphic.strokeLineWidth();
        _defaults.lineStrokeColor = graphic.strokeColor();
        return;
    }
    // Returns before learnShapeSettings, so selecting an image or a text box leaves every default
    // as it was.
    if (isKind<LBImage>(graphic) || graphic.isTextBox())
        return;
    learnShapeSettings();
    // Example: an 80 by 40 rounded rectangle with alternate shape 2 stores 80 by 40 under
    // "LBRoundedRect1". The next createShapeOfClass("LBRoundedRect", 2) starts at that size, while
    // plain rounded rectangles keep theirs.
    for (const SizeKind& kind : LearningOrder) {
        if (!kind.isKind(graphic))
            continue;
        QString name = QString::fromLatin1(kind.name);
        // The alternate key is used for any rounded rectangle, or graphic derived from one, that
        // has a non-zero alternate shape, whichever entry matched.
        if (const auto* rounded = dynamic_cast<const LBRoundedRect*>(&graphic);
            rounded && rounded->alternateShape() != 0)
            name = AlternateRoundedRect;
        _rememberedSizes.insert(name, bounds.size());
        return;
    }
}

// Returns an unplaced graphic at the origin with the remembered size, the current defaults and the
// editor's zoom. An unregistered class name gives nullptr after a warning. Callers then hand the
// graphic to insertGraphic.
LBGraphicPtr LBEditController::createShapeOfClass(const QString& className, qint64 alternateShape)
{
    LBGraphicPtr graphic = platform::ClassRegistry<LBGraphic>::create(className);
    if (!graphic) {
        qCWarning(lcDesign) << "No graphic class named" << className;
        return nullptr;
    }
    // The alternate shape is applied only to graphics that are LBModifiedShape. For other classes
    // the value is dropped without notice.
    if (alternateShape != 0) {
        if (auto* modified = dynamic_cast<LBModifiedShape*>(graphic.get()))
            modified->setAlternateShape(alternateShape);
    }
    QSizeF size;
    const bool curve = className == QStringLiteral("LBCurvedLine");
    if (className == QStringLiteral("LBLine") || curve) {
        const double width = _defaults.lineStrokeWidth;
        // A stored width of 0 or less, or of 1000 or more, counts as unset and gives 1. For
        // example, a learned width of 0 draws at 1.
        graphic->setStrokeLineWidth(width <= 0.0 || width >= 1000.0 ? 1.0 : width);
        graphic->setStrokeColor(_defaults.lineStrokeColor);
        graphic->setDrawsStroke(true);
        size = rememberedSize(QStringLiteral("LBLine"));
        // The static_cast relies on the registry making an LBCurvedLine for that name. A new curve
        // starts with one control point at the origin and a fixed 8 by 8 frame, whatever line size
        // was learned.
        if (curve) {
            static_cast<LBCurvedLine*>(graphic.get())
                ->addControlPointAndModifiersAtPoint(QPointF(0, 0));
            size = QSizeF(8, 8);
        }
    } else {
        // Uses the stored width untruncated, whereas applyDefaultShapeSettingsToGraphic truncates
        // it.
        applyShapeSettings(*graphic, _defaults.shapeStrokeWidth);
        // The alternate size key applies only to rounded rectangles. Other classes with an
        // alternate shape use their class's size.
        const bool alternate = className == QStringLiteral("LBRoundedRect") && alternateShape != 0;
        size = rememberedSize(alternate ? AlternateRoundedRect : className);
    }
    // The graphic sits at 0,0. Its position is left to the view when it is inserted.
    graphic->setBoundsNoOtherChanges(QRectF(QPointF(0, 0), size));
    graphic->setZoomFactor(zoomFactor());
    return graphic;
}

// Shared by creation and applyDefaultShapeSettingsToGraphic; the caller picks the stroke width.
void LBEditController::applyShapeSettings(LBGraphic& graphic, double strokeWidth) const
{
    graphic.setStrokeLineWidth(strokeWidth);
    graphic.setStrokeColor(_defaults.shapeStrokeColor);
    const qint64 fillType = _defaults.shapeFillType;
    // A new shape is never invisible: without a fill it draws its stroke.
    graphic.setDrawsStroke(_defaults.shapeStrokeOn || fillType == LBGraphic::NoFill);
    graphic.setFillColor(_defaults.shapeFillColor);
    // The fill type is set after the fill colour. The check below reads the type back from the
    // graphic, so the second colour is set only for gradient types or higher. A solid fill keeps
    // whatever second colour the graphic already had.
    graphic.setFillType(fillType);
    if (graphic.fillType() >= LBGraphic::LinearGradientFill)
        graphic.setFillColor1(_defaults.shapeFillColor1);
}

void LBEditController::applyDefaultShapeSettingsToGraphic(LBGraphic& graphic) const
{
    // The width is cut to a whole number, so 2.7 becomes 2.
    applyShapeSettings(graphic, std::trunc(_defaults.shapeStrokeWidth));
    graphic.setZoomFactor(zoomFactor());
}

// Does nothing without a selected view or a graphic. The undo name is set before the view inserts,
// so the insertion step carries it. A curved line goes straight into bezier editing instead of
// being selected.
void LBEditController::insertGraphic(const LBGraphicPtr& graphic, bool originatedInShapesMatrix)
{
    LBGraphicView* view = _selectedGraphicView;
    if (!view || !graphic)
        return;
    // The step is named here; the canvas renames it when a paper becomes the background.
    if (LBDocument* document = this->document(); document && document->undoManager())
        document->undoManager()->setActionName(platform::LocalizedString(
            QStringLiteral("Insert Object"), QStringLiteral("UndoStrings")));
    view->insertGraphic(graphic, QPointF(-1, -1), originatedInShapesMatrix, 1);
    if (auto curve = std::dynamic_pointer_cast<LBCurvedLine>(graphic)) {
        if (_windowController)
            _windowController->setBezierMode(true);
        view->setEditingBezierGraphic(curve);
    } else {
        view->selectGraphic(graphic);
    }
}

void LBEditController::insertGraphics(const QList<LBGraphicPtr>& graphics,
                                      bool originatedInShapesMatrix)
{
    // Unlike insertGraphic, this names no undo step and selects nothing afterward.
    if (_selectedGraphicView)
        _selectedGraphicView->insertGraphics(graphics, QPointF(-1, -1), originatedInShapesMatrix);
}

// Only a single selected placeholder is filled, and with photoOnly its type must be "Photo".
// Returns true once the path has gone to the view.
bool LBEditController::fillSelectedPlaceholderWithImagePath(const QString& path, bool photoOnly)
{
    LBGraphicView* view = _selectedGraphicView;
    if (!view)
        return false;
    const QList<LBGraphicPtr> selection = view->selectedGraphics(false);
    if (selection.size() != 1 || !selection.first()->isPlaceholder())
        return false;
    if (photoOnly && selection.first()->placeholderTypeString() != QStringLiteral("Photo"))
        return false;
    // Example: a visible rect of 0,0 800 by 600 and a page of 100,50 400 by 300 meet in 100,50 400
    // by 300. The replacement is given the centre 300,200.
    const QRectF visible = view->visibleRect().intersected(view->visiblePageRect());
    view->replacePlaceholderGraphic(selection.first(), nullptr, path, visible.center());
    return true;
}

// The placeholder is tried first, so a selected photo placeholder takes the image instead of a new
// image being added beside it.
void LBEditController::insertImageAtPath(const QString& path)
{
    LBGraphicView* view = _selectedGraphicView;
    if (!view || fillSelectedPlaceholderWithImagePath(path, true))
        return;
    if (view->makeNewImageFromContentsOfFile(path, QPointF(-1, -1), QSizeF(-1, -1)))
        return;
    // A photo the design cannot take (damaged, too large, or no picture at all) is refused
    // aloud.
    LBGraphicView::alertPictureFileRefused(path, designWindow());
}

// Example: with a required size of 40 by 12, tag 1 gives 100 by 24 and any other tag gives a 40 by
// 40 square. Auto-resizing boxes keep 40 by 12.
QSizeF LBEditController::newTextBoxSize(const QSizeF& required, qint64 tag, bool autoResize)
{
    if (autoResize)
        return required;
    if (tag == 1)
        return QSizeF(required.width() * 2.5, required.height() * 2.0);
    return QSizeF(required.width(), required.width());
}

// Tag 1 starts with "Text" and any other tag with "Curved Text". The font is the font manager's
// selected font when there is one; otherwise no font attribute is set.
void LBEditController::createTextBoxAction(qint64 tag)
{
    const QString text =
        platform::LocalizedString(tag == 1 ? QStringLiteral("Text") : QStringLiteral("Curved Text"),
                                  QStringLiteral("Miscellaneous"));
    QVariantMap attributes;
    if (const std::optional<QFont> font = platform::FontManager::sharedFontManager().selectedFont())
        attributes.insert(platform::FontAttributeName, *font);
    insertTextBox(platform::AttributedString(text, attributes), tag);
}

void LBEditController::insertTextBox(const platform::AttributedString& text, qint64 tag)
{
    auto textBox = std::make_shared<LBTextArea>();
    textBox->setContents(text);
    textBox->setZoomFactor(zoomFactor());
    if (tag == 2) {
        textBox->setConstrainProportions(true);
        textBox->setIsCurved(true);
    }
    // Measured with a limit of 1000000, far wider than any page, before the box is sized by
    // newTextBoxSize.
    const QSizeF required = textBox->requiredSize(1000000.0);
    textBox->setBoundsNoOtherChanges(
        QRectF(QPointF(0, 0), newTextBoxSize(required, tag, textBox->autoResizeTextBox())));
    insertNewTextBox(textBox);
}

// Centres the box in the visible part of the page, keeps it inside the page, then leaves text mode
// and replaces the selection. It inserts the box at index 0 of the selected layer and starts
// editing it. Without a view or document, only the bounds are set and nothing is inserted.
void LBEditController::insertNewTextBox(const std::shared_ptr<LBTextArea>& textBox)
{
    LBGraphicView* view = _selectedGraphicView;
    LBDocument* document = this->document();
    if (!textBox)
        return;
    const QRectF visible =
        view ? view->visibleRect().intersected(view->visiblePageRect()) : QRectF();
    const QRectF bounds = textBox->bounds();
    // Example: with a visible area of 100,50 400 by 300 and a box of 0,0 100 by 40, the box is
    // placed at 250,180.
    QRectF placed(bounds.topLeft() + visible.topLeft()
                      + QPointF((visible.width() - bounds.width()) * 0.5,
                                (visible.height() - bounds.height()) * 0.5),
                  bounds.size());
    // A text from the library larger than a small label shrinks to fit it, and none lands
    // beside the page.
    if (view)
        placed = view->rectInsidePage(*textBox, placed);
    textBox->setBoundsNoOtherChanges(placed);
    if (!view || !document)
        return;
    const QRectF page = view->visiblePageRect();
    textBox->setVisiblePageOrigin(
        QPointF(page.x() + view->faceOffset().width(), page.y() + view->faceOffset().height()));
    setTextMode(false);
    view->clearSelection();
    document->insertGraphic(textBox, 0, document->selectedLayerIndex());
    view->selectGraphic(textBox);
    view->startEditingGraphic(textBox, nullptr, true);
}

// Makes the first selected graphic's picture the current page's background. A transformed image is
// saved as a JPEG of quality 80 in a temporary file that the document remembers. Without one, the
// graphic's own image file path is used. Returns true only when the background was set.
bool LBEditController::useSelectedImageAsBackgroundAction(bool fromMenu)
{
    LBDocument* document = this->document();
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (!document || selection.isEmpty())
        return false;
    const LBGraphicPtr& graphic = selection.first();
    // The page index is read before any file is written or any alert is shown.
    const qint64 page = document->pageIndex();

    QString path;
    const QImage processed = graphic->transformedCImage(false);
    if (!processed.isNull()) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        // The buffer collects the JPEG bytes in memory. writeWorkingFile then puts them on disk.
        buffer.open(QIODevice::WriteOnly);
        const QString candidate = LBDocument::newTemporaryFilePath(QStringLiteral("jpg"));
        QString error;
        if (processed.save(&buffer, "JPEG", 80)
            && LBDocument::writeWorkingFile(candidate, jpeg, &error)) {
            document->rememberTemporaryFileName(candidate);
            path = candidate;
        } else {
            // No room or no right to write: the page keeps its background and the user
            // hears why, instead of a beep that says the picture was none.
            platform::removeFile(candidate);
            platform::Alert alert;
            alert.messageText =
                platform::LocalizedString(
                    QStringLiteral("The file \u201c%@\u201d cannot be used as the background."),
                    QStringLiteral("DialogStrings"))
                    .replace(QLatin1String("%@"),
                             document->pictureName(document->imageFilePathForGraphic(*graphic)));
            alert.informativeText = error;
            alert.beginSheetModalForWindow(designWindow());
            return false;
        }
    } else {
        path = document->imageFilePathForGraphic(*graphic);
    }
    // Empty when there is no transformed image and the graphic has no image file path.
    if (path.isEmpty()) {
        // Nothing to make a background of: the page keeps the background it has.
        qCWarning(lcDesign) << "The selected graphic has no picture to use as background";
        platform::beep();
        return false;
    }
    if (platform::UndoManager* undo = document->undoManager())
        undo->setActionName(platform::LocalizedString(QStringLiteral("Set Background Image"),
                                                      QStringLiteral("UndoStrings")));
    // Shown and printed, as a paper made the background is: a new page draws no background
    // picture, and the command would otherwise change nothing to be seen.
    document->makeBackgroundImage(path, page);
    // From the menu, the scaling call is skipped. From elsewhere, the page's scaling is set to 3.
    if (!fromMenu)
        document->setBackgroundImageScaling(3, page);
    // Marks the document as edited once the background has been set.
    document->updateChangeCount(platform::Document::ChangeDone);
    return true;
}
