// The canvas as drag destination. Its own selection dragged onto itself moves at every drag
// update (after the alignment guides had their say) and snaps to the first guides when
// dropped; graphics dragged from elsewhere are inserted where their image was let go;
// picture files become images centred on the drop (several cascade by 10 points), while
// web addresses are no files and leave the drop to its text or picture; text becomes a new
// text box, or is added to the box being edited; a colour fills the graphic under the
// drop; any other picture data becomes an image in the middle of the page. While text or
// files are dragged over a text box, its in-place editor opens so the text can land in it.
// A picture dragged over a placeholder targets it, and dropped there fills it; so it does
// over an image whose picture is missing, which it then shows in that place. A drop that
// inserts or changes nothing is refused.

#include "canvas/LBGraphicView.h"

#include "canvas/LBFieldRanges.h"
#include "canvas/LBTextView.h"
#include "graphics/LBTextArea.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Strings.h"
#include "platform/drawing/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Drag.h"
#include "platform/ui/OtherProgramDrop.h"
#include "shapes/LBImage.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// Within this many points of a guide a dropped selection's edge or middle lands on it.
constexpr double kDropSnapDistance = 4.0;

// The moved rectangle's new position along one axis, by the first guide: the start edge,
// the middle or the end edge, whichever is closest and close enough; unchanged otherwise.
double snappedToGuide(double start, double length, double guide)
{
    const double dStart = std::abs(start - guide);
    const double dMiddle = std::abs(start + length / 2.0 - guide);
    const double dEnd = std::abs(start + length - guide);
    if (dStart <= kDropSnapDistance && dStart < dMiddle && dStart < dEnd)
        return guide;
    if (dMiddle <= kDropSnapDistance && dMiddle < dStart && dMiddle < dEnd)
        return guide - length / 2.0;
    if (dEnd <= kDropSnapDistance)
        return guide - length;
    return start;
}

bool holdsText(const LBGraphic* graphic)
{
    return graphic && (graphic->isTextBox() || graphic->isShapeWithText());
}

QString dialogString(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

// Tells the user, on `window` once the drop is over, why nothing came of another program's
// drop: that program did not hand over what it dragged in time, offered more than a drop
// takes, stopped before its end, or handed over nothing.
void alertDropNotRead(QWidget* window, platform::ClipboardOwner::Answer answer)
{
    using Answer = platform::ClipboardOwner::Answer;
    platform::Alert alert;
    switch (answer) {
    case Answer::Given: // given, and empty
        alert.messageText = dialogString("The drop brought nothing to place.");
        alert.informativeText = dialogString(
            "The program it came from handed over none of what it dragged. Nothing was placed.");
        break;
    case Answer::Silent:
        alert.messageText = dialogString("The program the drop came from does not answer.");
        alert.informativeText = dialogString(
            "Nothing was placed. Once that program answers again, drag from there again.");
        break;
    case Answer::TooLarge:
        alert.messageText = dialogString("What was dropped is too large to place.");
        alert.informativeText =
            dialogString("The program it came from offers more than Veltrin places (%1). "
                         "Nothing was placed.")
                .arg(platform::readableFileSize(platform::ClipboardReading::largestAnswerBytes()));
        break;
    case Answer::Unfinished:
        alert.messageText = dialogString("What was dropped takes too long to come.");
        alert.informativeText =
            dialogString("The program it came from had not handed it all over in the few "
                         "seconds a drop waits. Nothing was placed.");
        break;
    case Answer::Malformed:
    case Answer::CutShort:
        alert.messageText = dialogString("What was dropped came cut short.");
        alert.informativeText =
            dialogString("The program it came from stopped handing it over before its end, "
                         "or quit. Nothing was placed.");
        break;
    }
    alert.buttons = {dialogString("OK")};
    QTimer::singleShot(0, window, [alert, window = QPointer<QWidget>(window)]() mutable {
        if (window)
            alert.beginSheetModalForWindow(window);
    });
}

} // namespace

QStringList LBGraphicView::registeredDraggedTypes()
{
    QStringList types{platform::ColorPboardType, platform::FilenamesPboardType,
                      LBPrintLinePboardType,     LBPrintLine1PboardType,
                      platform::RTFDPboardType,  platform::StringPboardType};
    for (const QString& type : platform::imagePasteboardTypes()) {
        if (!types.contains(type))
            types.append(type);
    }
    return types;
}

bool LBGraphicView::isLibraryDragSource(const QObject* source)
{
    // The favourites and shapes library and the text drawer live in higher layers; they
    // are known by their class names.
    return source
           && (source->inherits("LBLibraryMatrix") || source->inherits("LBTextDrawerTableView"));
}

void LBGraphicView::observeTextViewDrags()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto observer = [this](const platform::Notification& n) { draggingTextFromTextView(n); };
    _textDragStartedObserver =
        center.addObserver(LBDragStartedInTextViewNotification, nullptr, observer);
    _textDragEndedObserver =
        center.addObserver(LBDragEndedInTextViewNotification, nullptr, observer);
}

void LBGraphicView::draggingTextFromTextView(const platform::Notification& notification)
{
    _draggingTextFromTextView = notification.name == LBDragStartedInTextViewNotification;
}

void LBGraphicView::offerDropOfOtherProgram(platform::DraggingInfo& info, Qt::DropAction action)
{
    // This program's own drags come whole with their drop.
    if (action == Qt::IgnoreAction || info.draggingSource() || platform::Drag::current()) {
        platform::OtherProgramDrop::withdraw(this);
        return;
    }
    const bool fillsPlaceholder =
        placeholderTest(info.draggingPasteboard(), info.draggingLocation(), &info).target;
    platform::OtherProgramDrop::offer(
        this, document(),
        [fillsPlaceholder](const platform::Pasteboard& offered, const platform::Pasteboard& read) {
            return dropFormatsToRead(offered, read, fillsPlaceholder);
        },
        [this,
         location = info.draggingLocation()](const platform::OtherProgramDrop::Received& received) {
            if (received.answer != platform::ClipboardOwner::Answer::Given
                || received.broughtNothing) {
                alertDropNotRead(window(), received.answer);
                return false;
            }
            return takeDropOfOtherProgram(received.data, location);
        });
}

QStringList LBGraphicView::dropFormatsToRead(const platform::Pasteboard& offered,
                                             const platform::Pasteboard& read,
                                             bool fillsPlaceholder)
{
    const auto formats = [&offered](const QStringList& types) {
        QStringList list;
        for (const QString& type : types) {
            if (!offered.availableTypeFromArray({type}).isNull())
                list.append(platform::mimeTypeForPasteboardType(type));
        }
        return list;
    };
    const QString files = platform::mimeTypeForPasteboardType(platform::FilenamesPboardType);
    const bool filesRead = read.mimeData()->hasFormat(files);
    // A placeholder takes the first file, else the picture data.
    if (fillsPlaceholder) {
        if (!filesRead && !formats({platform::FilenamesPboardType}).isEmpty())
            return {files};
        return read.filenames().isEmpty() ? formats({platform::TIFFPboardType}) : QStringList();
    }
    // As performDragOperation() takes them: files only when they name one here.
    QStringList dropTypes{LBPrintLinePboardType,     LBPrintLine1PboardType,
                          platform::ColorPboardType, platform::FilenamesPboardType,
                          platform::RTFDPboardType,  platform::StringPboardType};
    if (offered.availableTypeFromArray(dropTypes) == platform::FilenamesPboardType) {
        if (!filesRead)
            return {files};
        if (!read.filenames().isEmpty())
            return {};
        dropTypes.removeOne(platform::FilenamesPboardType);
    }
    const QString type = offered.availableTypeFromArray(dropTypes);
    if (type.isNull()) {
        // A picture, as makeNewImageFromPasteboard() chooses it.
        QString picture =
            offered.availableTypeFromArray({platform::PDFPboardType, platform::PostScriptPboardType,
                                            platform::TIFFPboardType, platform::PNGPboardType});
        if (picture.isNull())
            picture = offered.availableImageType();
        return picture.isNull() ? QStringList() : formats({picture});
    }
    if (type == platform::RTFDPboardType || type == platform::StringPboardType)
        return formats({platform::RTFDPboardType, platform::StringPboardType, LBQFieldPboardType});
    return formats({type});
}

bool LBGraphicView::takeDropOfOtherProgram(platform::Pasteboard& read, const QPointF& location)
{
    // The window may have changed meanwhile: the design closed or taken by an operation.
    if (!_windowController || !document() || takesNoDropWhileBusy())
        return false;
    platform::DraggingInfo info(read.mimeData(), location);
    if (!prepareForDragOperation(info) || !performDragOperation(info))
        return false;
    return true;
}

Qt::DropAction LBGraphicView::draggingEntered(platform::DraggingInfo& info)
{
    _fieldTextSize = QSizeF(0.0, 0.0);
    if (!info.draggingPasteboard().availableTypeFromArray({LBQFieldPboardType}).isNull()
        && !info.draggedImageSize().isEmpty())
        _fieldTextSize = QSizeF(info.draggedImageSize());
    return dragOperationForDraggingInfo(info);
}

Qt::DropAction LBGraphicView::draggingUpdated(platform::DraggingInfo& info)
{
    if (!_editorView && _dragOriginatedInThisView) {
        const QPointF p = info.draggingLocation();
        const QPointF guided = checkDynamicGuidesAtPoint(
            p, _selOriginOffset, QSizeF(info.draggedImageSize().expandedTo(QSize(0, 0))), 4.0,
            selectedGraphics(true));
        performMoveLoop(guided, info.modifiers());
    }
    return dragOperationForDraggingInfo(info);
}

void LBGraphicView::draggingExited(platform::DraggingInfo* info)
{
    Q_UNUSED(info);
    if (_dragImageTarget) {
        deselectGraphic(_dragImageTarget);
        _dragImageTarget.reset();
    }
    resetDynamicGuides();
    if (rulersVisible())
        stopEchoingMoveToRulers();
}

bool LBGraphicView::prepareForDragOperation(platform::DraggingInfo& info)
{
    Q_UNUSED(info);
    return true;
}

bool LBGraphicView::isOwnDrag(const platform::DraggingInfo& info) const
{
    return _dragOriginatedInThisView && info.draggingSource() == this;
}

Qt::DropAction LBGraphicView::dragOperationForDraggingInfo(platform::DraggingInfo& info)
{
    const platform::Pasteboard& pasteboard = info.draggingPasteboard();
    const QPointF p = info.draggingLocation();
    // A picture dragged over a placeholder targets it: it alone is selected and marked.
    const PlaceholderHit hit = placeholderTest(pasteboard, p, &info);
    if (hit.target) {
        hit.graphic->setIsDragTarget(true);
        if (hit.graphic == _dragImageTarget)
            return Qt::CopyAction;
        resetDynamicGuides();
        if (rulersVisible())
            stopEchoingMoveToRulers();
        clearSelection();
        selectGraphic2(hit.graphic);
        _dragImageTarget = hit.graphic;
        invalidateGraphic(hit.graphic.get());
        return Qt::CopyAction;
    }
    if (_dragImageTarget) {
        deselectGraphic(_dragImageTarget);
        _dragImageTarget.reset();
    }
    const QString type = pasteboard.availableTypeFromArray(
        {platform::ColorPboardType, platform::FilenamesPboardType, platform::RTFDPboardType,
         LBPrintLinePboardType, LBPrintLine1PboardType, platform::StringPboardType,
         platform::TIFFPboardType});
    if (type.isNull()) {
        return pasteboard.availableTypeFromArray(platform::imagePasteboardTypes()).isNull()
                   ? Qt::IgnoreAction
                   : Qt::CopyAction;
    }
    if (type == platform::ColorPboardType) {
        if (graphicUnderPoint(p, false))
            return Qt::CopyAction; // generic: the colour is the destination's to use
        return pasteboard.availableTypeFromArray(platform::imagePasteboardTypes()).isNull()
                   ? Qt::IgnoreAction
                   : Qt::CopyAction;
    }
    if (type == LBPrintLinePboardType || type == LBPrintLine1PboardType)
        return isOwnDrag(info) ? Qt::MoveAction : Qt::CopyAction;

    // Text, files or a picture: over a text box its editor opens, so the drop lands in it.
    if (_draggingTextFromTextView)
        return Qt::CopyAction;
    const LBGraphicPtr g = graphicUnderPoint(p, false);
    LBGraphic* e = _editingGraphic;
    if (e && e != g.get()) {
        endEditing();
        clearSelection();
        invalidateGraphic(e);
        if (holdsText(e))
            platform::NotificationCenter::defaultCenter().post(LBStopEditingTextDuringDrag, this);
        e = nullptr;
    }
    if (!holdsText(g.get()) || g.get() == e)
        return Qt::CopyAction;
    selectGraphic(g);
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    startEditingGraphic(g, nullptr, false);
    if (focus)
        focus->setFocus();
    resetDynamicGuides();
    if (rulersVisible())
        stopEchoingMoveToRulers();
    return Qt::CopyAction;
}

LBGraphicView::PlaceholderHit
LBGraphicView::placeholderTest(const platform::Pasteboard& pasteboard, const QPointF& point,
                               const platform::DraggingInfo* whileDragging)
{
    PlaceholderHit hit;
    hit.checkForPlaceholder =
        !pasteboard.availableTypeFromArray({LBPrintLine1PboardType}).isNull()
        || (pasteboard.availableTypeFromArray({LBPrintLinePboardType}).isNull()
            && !pasteboard
                    .availableTypeFromArray(
                        {platform::TIFFPboardType, platform::FilenamesPboardType})
                    .isNull());
    hit.graphic = graphicUnderPoint(point, hit.checkForPlaceholder);
    const LBGraphic* g = hit.graphic.get();
    const bool textOnly =
        g && g->isTextBox() && g->placeholderTypeString() != QLatin1String("Text+Image");
    // An image whose picture is missing takes a picture as a placeholder does.
    const bool missing = dynamic_cast<const LBImage*>(g) && g->missesFillPicture();
    hit.target = g && (g->isPlaceholder() || missing) && !textOnly && hit.checkForPlaceholder
                 && !(whileDragging && isOwnDrag(*whileDragging));
    return hit;
}

QPointF LBGraphicView::draggedImageCorrectionForPoint(const QPointF& point,
                                                      const QPointF& draggedImageLocation) const
{
    if (_fieldTextSize.isNull())
        return {};
    return {point.x() - _fieldTextSize.width() / 2.0 - 4.0 - draggedImageLocation.x(),
            point.y() - _fieldTextSize.height() / 2.0 - 1.0 - draggedImageLocation.y()};
}

QPointF LBGraphicView::dropInsertionPoint(const platform::DraggingInfo& info) const
{
    // Where the dragged image's lower-left corner was let go; for a merge field, the point
    // from which a text box of the field's image comes out centred on the pointer.
    const QPointF L = info.draggedImageLocation();
    const QPointF k = draggedImageCorrectionForPoint(_dropPoint, L);
    const double e = _fieldTextSize.height() != 0.0 ? _fieldTextSize.height() + 2.0 : 0.0;
    return {L.x() + k.x(), L.y() + k.y() + e};
}

bool LBGraphicView::performDragOperation(platform::DraggingInfo& info)
{
    platform::Pasteboard& pasteboard = info.draggingPasteboard();
    _dropPoint = info.draggingLocation();
    const QPointF q = dropInsertionPoint(info);
    if (rulersVisible())
        stopEchoingMoveToRulers();

    if (const PlaceholderHit hit = placeholderTest(pasteboard, _dropPoint, nullptr); hit.target)
        return dropOnPlaceholder(pasteboard, hit.graphic);

    QStringList dropTypes{LBPrintLinePboardType,     LBPrintLine1PboardType,
                          platform::ColorPboardType, platform::FilenamesPboardType,
                          platform::RTFDPboardType,  platform::StringPboardType};
    // Addresses that name no file here (a link or a picture dragged out of a web page) are
    // no files to place: the drop takes what else it carries, its text or its picture, and
    // the user hears of the address when it carries nothing else.
    QStringList paths;
    QStringList addresses;
    if (pasteboard.availableTypeFromArray(dropTypes) == platform::FilenamesPboardType) {
        paths = pasteboard.filenames(&addresses);
        if (paths.isEmpty())
            dropTypes.removeOne(platform::FilenamesPboardType);
    }
    const QString type = pasteboard.availableTypeFromArray(dropTypes);
    const bool textDrop = type == platform::RTFDPboardType || type == platform::StringPboardType;
    endEditingForDrop(textDrop);

    if (type.isNull())
        return dropPictureData(pasteboard, q, addresses.value(0));
    bool changed = false;
    if (type == platform::ColorPboardType)
        changed = dropColor(pasteboard);
    else if (type == platform::FilenamesPboardType)
        changed = dropFiles(paths);
    else if (textDrop)
        changed = dropText(pasteboard, q);
    else
        changed = dropGraphics(info, q);
    QTimer::singleShot(50, this, &LBGraphicView::refreshSelectedGraphics);
    return changed;
}

bool LBGraphicView::dropOnPlaceholder(platform::Pasteboard& pasteboard, const LBGraphicPtr& g)
{
    const QString path = pasteboard.filenames().value(0);
    LBGraphic::ImagePtr image;
    if (path.isEmpty()
        && pasteboard.availableTypeFromArray(
               {platform::TIFFPboardType, platform::FilenamesPboardType})
               == platform::TIFFPboardType)
        image = platform::Image::fromData(pasteboard.dataForType(platform::TIFFPboardType));
    _dragImageTarget.reset();
    g->setIsDragTarget(false);
    // A picture that does not read changes nothing, not even the prompt. (One still to be
    // prepared is read once it is.)
    if (!image
        && (path.isEmpty()
            || (!needsPreparation(path)
                && !platform::Image::fromFile(path, nullptr, platform::Image::SizeOnly))))
        return false;
    if (!g->isPlaceholder())
        return dropInMissingPicture(g, path, image);
    setUndoActionName(QStringLiteral("Replace Placeholder Image"));
    const auto filled = [this, g] {
        if (g->drawsPlaceholderText())
            g->setDrawPlaceholderText(false);
        recropFilledPlaceholder(g);
    };
    if (replacePlaceholderGraphic(g, image, path, _dropPoint, filled))
        filled();
    // Otherwise it goes on by itself, or after the user's answer.
    return true;
}

bool LBGraphicView::dropInMissingPicture(const LBGraphicPtr& g, const QString& path,
                                         const LBGraphic::ImagePtr& image)
{
    // The picture goes in the missing one's place, fitted into it, its proportions kept (the
    // same picture again fills it as before).
    setUndoActionName(QStringLiteral("Place Picture"));
    const auto putInPlace = [this, g, path, image] {
        const QRectF place = g->bounds();
        if (image) {
            g->setImageFilePath(QString(), LBGraphic::FillImageType);
            g->setImage(image, LBGraphic::FillImageType);
        } else if (!g->setImageFile(path, LBGraphic::FillImageType)) {
            return false;
        }
        if (const LBGraphic::ImagePtr shown = g->imageOfType(LBGraphic::FillImageType);
            shown && !shown->size().isEmpty())
            g->setBounds(placeholderPhotoRect(shown->size(), place, false));
        g->downsampleFillImage(false);
        invalidateGraphic(g.get());
        return true;
    };
    if (QByteArray data; !image && needsPreparation(path, &data)) {
        placeWhenPrepared({path, putInPlace}, data);
        return true;
    }
    return putInPlace();
}

void LBGraphicView::endEditingForDrop(bool textDrop)
{
    // Editing ends unless text lands in the box being edited.
    LBGraphic* edited = _editingGraphic;
    if (!holdsText(edited)
        || (textDrop && _editorView && graphicUnderPoint(_dropPoint, false).get() == edited))
        return;
    endEditing();
    clearSelection();
    invalidateGraphic(edited);
    platform::NotificationCenter::defaultCenter().post(LBStopEditingTextDuringDrag, this);
    setFocus();
}

bool LBGraphicView::dropPictureData(platform::Pasteboard& pasteboard, const QPointF& at,
                                    const QString& address)
{
    QString refusal;
    const bool changed = makeNewImageFromPasteboard(pasteboard, at, &refusal);
    setFocus();
    _origPoint = QPointF();
    // Told once the drop is over.
    if (!refusal.isEmpty()) {
        QTimer::singleShot(0, this, [this, refusal] {
            alertPictureDataRefused(dialogString("The dropped picture cannot be placed."), refusal,
                                    window());
        });
    } else if (!changed && !address.isEmpty()) {
        QTimer::singleShot(0, this, [this, address] {
            alertPictureDataRefused(
                dialogString("The dropped address cannot be placed."),
                dialogString("“%1” is no file on this computer. Save what it leads to, and "
                             "place the saved file.")
                    .arg(address),
                window());
        });
    }
    return changed;
}

bool LBGraphicView::dropColor(const platform::Pasteboard& pasteboard)
{
    const LBGraphicPtr g = graphicUnderPoint(_dropPoint, false);
    QColor color = pasteboard.color();
    if (!g || !color.isValid())
        return false;
    color.setAlphaF(1.0f);
    g->setFillColor(color);
    setUndoActionName(QStringLiteral("Set Fill Color"));
    return true;
}

bool LBGraphicView::dropFiles(const QStringList& paths)
{
    if (paths.size() >= _manyFiles) {
        QList<PictureFilesPlacing::File> files;
        for (qsizetype i = 0; i < paths.size(); ++i)
            files.append({paths.at(i), _dropPoint + QPointF(10.0 * i, 10.0 * i)});
        setFocus();
        return placeManyFiles(files);
    }
    bool changed = false;
    QStringList refused;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QPointF at = _dropPoint + QPointF(10.0 * i, 10.0 * i);
        if (makeNewImageFromContentsOfFile(paths.at(i), at, QSizeF(0.0, 0.0)))
            changed = true;
        else
            refused << paths.at(i);
    }
    setFocus();
    // The files the design could take are placed; the user hears of the first it could not,
    // once the drop is over.
    if (!refused.isEmpty())
        QTimer::singleShot(
            0, this, [this, path = refused.first()] { alertPictureFileRefused(path, window()); });
    return changed;
}

bool LBGraphicView::dropText(platform::Pasteboard& pasteboard, const QPointF& at)
{
    const bool changed = makeNewTextObjectFromPasteboard(pasteboard, at);
    setFocus();
    return changed;
}

bool LBGraphicView::dropGraphics(platform::DraggingInfo& info, const QPointF& at)
{
    bool changed = true;
    if (isOwnDrag(info)) {
        // Moved all along the drag: what remains is to meet the guides.
        _dragDroppedHere = true;
        snapMovedSelectionToGuides();
    } else {
        QString unreadable;
        qsizetype leftOut = 0;
        changed = makeNewGraphicsFromPasteboard(info.draggingPasteboard(), at,
                                                isLibraryDragSource(info.draggingSource()),
                                                &unreadable, &leftOut);
        if (!unreadable.isEmpty() || leftOut > 0)
            alertGraphicsNotRead(window(), true, leftOut);
    }
    setFocus();
    return changed;
}

std::optional<platform::AttributedString>
LBGraphicView::textFromPasteboard(const platform::Pasteboard& pasteboard)
{
    std::optional<platform::AttributedString> text = pasteboard.attributedString();
    if (text && !pasteboard.availableTypeFromArray({LBQFieldPboardType}).isNull())
        LBApplyFieldRangeData(pasteboard.dataForType(LBQFieldPboardType), *text);
    return text;
}

bool LBGraphicView::makeNewTextObjectFromPasteboard(platform::Pasteboard& pasteboard,
                                                    const QPointF& atPoint)
{
    // Text for a text box, as a paste into one is: told by its length before it is read.
    const LBGraphicPtr under = graphicUnderPoint(_dropPoint, false);
    const bool intoEdited =
        _editorView && under && under.get() == _editingGraphic && holdsText(under.get());
    const auto* edited = intoEdited ? dynamic_cast<const LBTextArea*>(under.get()) : nullptr;
    const qsizetype kept = edited && edited->contents() ? edited->contents()->length() : 0;
    if (!pasteboard.availableTypeFromArray({platform::StringPboardType}).isNull()
        && !platform::TextView::acceptsPastedLength(
            pasteboard.stringForType(platform::StringPboardType).size(), kept, window()))
        return false;
    std::optional<platform::AttributedString> read = textFromPasteboard(pasteboard);
    if (!read || read->isEmpty()
        || !platform::TextView::acceptsPastedLength(read->length(), kept, window()))
        return false;
    const platform::AttributedString& text = *read;

    if (intoEdited) {
        const auto* box = edited;
        if (!box || !box->contents())
            return false;
        platform::TextStorage& storage = *box->contents();
        storage.replaceCharactersInRange(platform::Range(storage.length(), 0), text);
        return true;
    }
    if (!pasteboard.availableTypeFromArray({LBPrintLinePboardType, LBPrintLine1PboardType})
             .isNull()) {
        QString unreadable;
        qsizetype leftOut = 0;
        const bool made =
            makeNewGraphicsFromPasteboard(pasteboard, atPoint, false, &unreadable, &leftOut);
        if (!unreadable.isEmpty() || leftOut > 0)
            alertGraphicsNotRead(window(), true, leftOut);
        return made;
    }

    LBDocument* doc = document();
    if (!doc)
        return false;
    auto box = std::make_shared<LBTextArea>();
    box->setZoomFactor(zoomFactor());
    const QSizeF size = _fieldTextSize;
    box->setBounds(QRectF(atPoint.x(), atPoint.y() - size.height(), size.width(), size.height()));
    box->setContents(text);
    setVisiblePageOriginForGraphic(box.get());
    insertAtFrontOfSelectedLayer(box);
    const QSizeF s = box->requiredSize(1000000.0);
    box->setBounds(QRectF(atPoint.x(), atPoint.y() - size.height(), s.width() * 1.5, s.height()));
    clearSelection();
    selectGraphic(box);
    return true;
}

void LBGraphicView::snapMovedSelectionToGuides()
{
    if (_horizontalDynamicGuides.isEmpty() && _verticalDynamicGuides.isEmpty())
        return;
    const QRectF r = document() ? LBDocument::boundsForGraphics(selectedGraphics(false)) : QRectF();
    QPointF moved = r.topLeft();
    if (!_horizontalDynamicGuides.isEmpty())
        moved.setY(snappedToGuide(r.y(), r.height(), _horizontalDynamicGuides.first().y()));
    if (!_verticalDynamicGuides.isEmpty())
        moved.setX(snappedToGuide(r.x(), r.width(), _verticalDynamicGuides.first().x()));
    const QPointF delta = moved - r.topLeft();
    if (!delta.isNull())
        moveSelectedGraphicsByPoint(delta);
    resetDynamicGuides();
}

// ==== Qt's drag events ====================================================================

bool LBGraphicView::takesNoDropWhileBusy() const
{
    // What an operation set the document up as (an export's sheets drawn from it) stays as
    // it is until the operation ends: the drag's cursor says that nothing lands here.
    const LBDocument* doc = document();
    return doc && platform::DocumentController::sharedDocumentController().isBusy(doc);
}

void LBGraphicView::dragEnterEvent(QDragEnterEvent* event)
{
    platform::OtherProgramDrop::withdraw(this);
    if (!_windowController || takesNoDropWhileBusy())
        return event->ignore();
    platform::DraggingInfo info(event, convertFromWidget(event->position()), zoomFactor());
    if (info.draggingPasteboard().availableTypeFromArray(registeredDraggedTypes()).isNull())
        return event->ignore();
    const Qt::DropAction action = draggingEntered(info);
    offerDropOfOtherProgram(info, action);
    answerDrag(event, action);
}

void LBGraphicView::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesNoDropWhileBusy()) {
        platform::OtherProgramDrop::withdraw(this);
        return event->ignore();
    }
    platform::DraggingInfo info(event, convertFromWidget(event->position()), zoomFactor());
    const Qt::DropAction action = draggingUpdated(info);
    offerDropOfOtherProgram(info, action);
    answerDrag(event, action);
}

void LBGraphicView::answerDrag(QDragMoveEvent* event, Qt::DropAction action)
{
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void LBGraphicView::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event);
    platform::OtherProgramDrop::withdraw(this);
    draggingExited(nullptr);
}

void LBGraphicView::dropEvent(QDropEvent* event)
{
    platform::OtherProgramDrop::withdraw(this);
    if (!_windowController || takesNoDropWhileBusy())
        return event->ignore();
    platform::DraggingInfo info(event, convertFromWidget(event->position()), zoomFactor());
    const Qt::DropAction action = isOwnDrag(info) ? Qt::MoveAction : Qt::CopyAction;
    if (!prepareForDragOperation(info) || !performDragOperation(info)) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}
