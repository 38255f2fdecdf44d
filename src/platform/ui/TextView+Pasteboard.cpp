// The text view's clipboard, its drags of the selection and drops of text into it.

#include "platform/ui/TextView.h"

#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Pasteboard.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <new>

namespace platform {

// Paste and Paste and Match Style both name their undo step with this string, taken from the
// UndoStrings table.
QString TextView::pasteActionName()
{
    return LocalizedString(QStringLiteral("Paste"), QStringLiteral("UndoStrings"));
}

// --- Clipboard ---

bool TextView::writeSelectionToPasteboard(Pasteboard& pasteboard) const
{
    const TextStorage* storage = textStorage();
    const Range selection = selectedRange();
    // Returning false leaves the pasteboard untouched; dragSelection relies on this to give up
    // before starting a drag.
    if (!storage || selection.isEmpty())
        return false;
    // Both the rich and the plain type are declared before the selected substring is written with
    // its attributes.
    pasteboard.declareTypes({RTFDPboardType, StringPboardType});
    pasteboard.setAttributedString(
        storage->attributedString().attributedSubstringFromRange(selection));
    return true;
}

void TextView::copy()
{
    writeSelectionToPasteboard(Pasteboard::generalPasteboard());
}

void TextView::cut()
{
    // Without this check, an empty selection would still send an empty change through
    // replaceCharactersAsUser.
    if (selectedRange().isEmpty())
        return;
    copy();
    // The cut goes through the same user replacement path that paste uses, applied to
    // rangeForUserTextChange.
    replaceCharactersAsUser(rangeForUserTextChange(), AttributedString());
}

std::optional<AttributedString> TextView::textFromPasteboard(const Pasteboard& pasteboard) const
{
    bool rich = false;
    // The pasteboard sets rich to say whether the text arrived with styles of its own.
    std::optional<AttributedString> text = pasteboard.attributedString(&rich);
    // An empty text counts as nothing to paste, so both paste and a drop fail on it.
    if (!text || text->isEmpty())
        return std::nullopt;
    if (!rich) // plain text takes the style typed text would have
        return AttributedString(text->string(), typingAttributes());
    return text;
}

bool TextView::acceptsPastedLength(qsizetype length, const Range& range)
{
    const TextStorage* storage = textStorage();
    // kept is the part of the text that survives the replacement: a 100-character text with the
    // range (10, 30) keeps 70. The range is clamped first, so a stale range cannot make kept
    // larger than the text.
    const qsizetype now = storage ? storage->length() : 0;
    return acceptsPastedLength(length, now - range.clampedTo(now).length, window());
}

bool TextView::acceptsPastedLength(qsizetype length, qsizetype kept, QWidget* window)
{
    // The test is written as a subtraction so that length + kept cannot overflow; with kept 70,
    // any length up to the limit minus 70 passes.
    if (length <= MaximumPastedTextLength - kept)
        return true;
    // The numbers are formatted with the user's locale, and the function returns false as soon as
    // the sheet has been started.
    const QLocale locale;
    Alert alert;
    alert.messageText = LocalizedString(QStringLiteral("The text is too long to paste."),
                                        QStringLiteral("DialogStrings"));
    alert.informativeText =
        LocalizedString(QStringLiteral("A text box holds at most %1 characters; with the %2 "
                                       "characters pasted, this one would hold %3."),
                        QStringLiteral("DialogStrings"))
            .arg(locale.toString(MaximumPastedTextLength), locale.toString(length),
                 locale.toString(kept + length));
    alert.beginSheetModalForWindow(window);
    return false;
}

bool TextView::acceptsPasteFrom(const Pasteboard& pasteboard, const Range& range)
{
    // A pasteboard with no plain string is not refused here; its length is checked later, on the
    // text actually read from it.
    if (pasteboard.availableTypeFromArray({StringPboardType}).isNull())
        return true;
    // The plain string's length is checked before any rich text is decoded.
    return acceptsPastedLength(pasteboard.stringForType(StringPboardType).size(), range);
}

bool TextView::guardedPaste(const std::function<bool()>& work)
{
    // Only std::bad_alloc is caught; any other exception passes on to the caller.
    try {
        return work();
    } catch (const std::bad_alloc&) {
        Alert alert;
        alert.messageText = LocalizedString(QStringLiteral("The text could not be pasted."),
                                            QStringLiteral("DialogStrings"));
        alert.informativeText = LocalizedString(
            QStringLiteral("There is not enough memory for it. The text is as it was before."),
            QStringLiteral("DialogStrings"));
        alert.beginSheetModalForWindow(window());
        return false;
    }
}

void TextView::paste()
{
    // paste discards the result; a refusal shows only through the alerts raised along the way.
    guardedPaste([this] {
        const Pasteboard& pasteboard = Pasteboard::generalPasteboard();
        const Range range = rangeForUserTextChange();
        // Told by its length before any of it is read: a text too long for a text box costs
        // nothing to refuse.
        if (!acceptsPasteFrom(pasteboard, range))
            return false;
        const std::optional<AttributedString> text = textFromPasteboard(pasteboard);
        // The length is checked a second time on the decoded text, which may differ in length from
        // the plain string measured earlier.
        if (!text || !acceptsPastedLength(text->length(), range)
            || !replaceCharactersAsUser(range, *text))
            return false;
        // The name is set after the replacement, for the undo step that replacement registered.
        setUndoActionName(pasteActionName());
        return true;
    });
}

void TextView::pasteAndMatchStyle()
{
    const Pasteboard& pasteboard = Pasteboard::generalPasteboard();
    // When neither text type is on offer, an ordinary paste takes over and reads whatever
    // attributedString yields.
    if (!pasteboardOffersText(pasteboard)) {
        paste();
        return;
    }
    guardedPaste([this, &pasteboard] {
        const Range range = rangeForUserTextChange();
        if (!acceptsPasteFrom(pasteboard, range))
            return false;
        QString string;
        // The plain string is preferred; rich text is read only when there is no plain string, and
        // only its characters are kept, styled with typingAttributes.
        if (!pasteboard.availableTypeFromArray({StringPboardType}).isNull())
            string = pasteboard.stringForType(StringPboardType);
        else if (const std::optional<AttributedString> rich = pasteboard.attributedString())
            string = rich->string();
        if (string.isEmpty() || !acceptsPastedLength(string.size(), range)
            || !replaceCharactersAsUser(range, AttributedString(string, typingAttributes())))
            return false;
        setUndoActionName(pasteActionName());
        return true;
    });
}

bool TextView::pasteboardOffersText(const Pasteboard& pasteboard)
{
    // availableTypeFromArray returns a null string when none of the types is present, so this is
    // true when either text type is available.
    return !pasteboard.availableTypeFromArray({StringPboardType, RTFDPboardType}).isNull();
}

bool TextView::validateMenuItem(MenuAction action) const
{
    // Only Paste and Match Style depends on the clipboard; every other MenuAction stays enabled.
    if (action == MenuAction::PasteAndMatchStyle)
        return pasteboardOffersText(Pasteboard::generalPasteboard());
    return true;
}

bool TextView::validateMenuItem(QAction* item)
{
    // Cut, copy and delete need a selection, paste needs text on the clipboard, and any other
    // selector stays enabled.
    const QString selector = actionSelector(item);
    if (selector == QLatin1String("cut:") || selector == QLatin1String("copy:")
        || selector == QLatin1String("delete:"))
        return !selectedRange().isEmpty();
    if (selector == QLatin1String("paste:"))
        return pasteboardOffersText(Pasteboard::generalPasteboard());
    if (selector == QLatin1String("pasteAndMatchStyle:"))
        return validateMenuItem(MenuAction::PasteAndMatchStyle);
    return true;
}

void TextView::setUndoActionName(const QString& actionName)
{
    if (!_allowsUndo)
        return;
    // No name is set when undo is turned off or when there is no undo manager.
    if (UndoManager* manager = const_cast<TextView*>(this)->undoManager())
        manager->setActionName(actionName);
}

void TextView::replaceCharactersWithoutChecks(const Range& proposed, const AttributedString& text,
                                              const QString& actionName)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return;
    // Clamping keeps a stale proposed range from reaching past the end of the storage.
    const Range range = proposed.clampedTo(storage->length());
    // The old text is captured before the change, because the undo registered below needs it to
    // restore the text.
    const AttributedString old = storage->attributedString().attributedSubstringFromRange(range);
    _typingRun.reset();
    ++_userEditDepth;
    storage->replaceCharactersInRange(range, text);
    --_userEditDepth;
    if (_allowsUndo) {
        if (UndoManager* manager = undoManager()) {
            // The undo records the range of the new text: replacing (5, 3) with 10 characters
            // registers (5, 10) together with the 3 old characters.
            registerReplacementUndo(manager, storage, Range(range.location, text.length()), old);
            manager->setActionName(actionName);
        }
    }
    // The caret lands just after the inserted text, at 15 in that example.
    applySelection(Range(range.location + text.length(), 0), false, true);
    didChangeText();
}

// --- Dragging the selection out ---

void TextView::draggedImageBeganAt(const QPointF&)
{}

// These two hooks run at the start and end of a drag of the selection; here both do nothing.
void TextView::draggedImageEndedAt(const QPointF&, Qt::DropAction)
{}

void TextView::dragSelection(const QPointF& viewPoint)
{
    TextStorage* storage = textStorage();
    LayoutManager* manager = layoutManager();
    const Range selection = selectedRange();
    // The drag image is drawn from the layout, so there is no drag without a layout manager.
    if (!storage || !manager || selection.isEmpty())
        return;
    Drag drag(this);
    // The drag carries the same rich and plain types that a copy writes.
    if (!writeSelectionToPasteboard(drag.pasteboard()))
        return;
    // This copy of the dragged text is compared after the drag to tell whether the text changed in
    // the meantime.
    const AttributedString dragged =
        storage->attributedString().attributedSubstringFromRange(selection);

    // The image: the selected text, half transparent, where it lies under the pointer.
    const QRectF bounds = manager
                              ->boundingRectForGlyphRange(
                                  manager->glyphRangeForCharacterRange(selection), _textContainer)
                              .translated(textContainerOrigin());
    // Each side is at least 1 pixel, so an empty box still makes a valid image, and at most 2000
    // pixels; a box of 2400 by 0.4 becomes 2000 by 1.
    const QSize size(std::clamp(int(std::ceil(bounds.width())), 1, 2000),
                     std::clamp(int(std::ceil(bounds.height())), 1, 2000));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.5);
        dragged.drawAtPoint(QPointF(0, 0), painter);
    }
    // The hot spot is the pointer's position relative to the text box, clamped to the image; a
    // pointer 30 pixels left of the box gets x = 0.
    const QPointF hot = viewPoint - bounds.topLeft();
    drag.setImage(image, QPoint(std::clamp(int(hot.x()), 0, size.width()),
                                std::clamp(int(hot.y()), 0, size.height())));

    // The mouse grab taken on the press is released before exec starts its own event loop.
    if (_grabbed) {
        releaseMouse();
        _grabbed = false;
    }
    // _draggingOut lets a drop onto this same view recognise that it comes from here, and
    // _movedWithinDuringDrag records a move that such a drop has already done.
    _dragging = false;
    _draggingOut = true;
    _movedWithinDuringDrag = false;
    // exec runs a nested event loop in which the view can be deleted; alive then turns null and
    // every later step is skipped.
    const QPointer<TextView> alive(this);
    draggedImageBeganAt(viewPoint);
    // Copy and move are offered, with move as the default; the result is whatever the destination
    // reports.
    const Qt::DropAction action = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!alive)
        return;
    _draggingOut = false;
    // Moved to another destination: the text leaves here (unless it changed meanwhile).
    if (action == Qt::MoveAction && !_movedWithinDuringDrag && textStorage() == storage
        && selection.end() <= storage->length()
        && storage->attributedString().attributedSubstringFromRange(selection) == dragged)
        replaceCharactersAsUser(selection, AttributedString());
    // Removing the text can set off further changes, so alive is checked again before the end hook
    // runs.
    if (!alive)
        return;
    // The end point is the pointer's current screen position, mapped through the parent widget
    // into the view's coordinates.
    draggedImageEndedAt(convertPointFromSuperview(mapToParent(mapFromGlobal(QCursor::pos()))),
                        action);
}

// --- Drops into the text ---

bool TextView::concludeDragOperation(DraggingInfo& info)
{
    TextStorage* storage = textStorage();
    // Both conditions are needed, so a drop from this view counts as fromHere only while its own
    // drag is still running.
    const bool fromHere = info.draggingSource() == this && _draggingOut;
    // A drop brings text as a paste does, and is bounded alike (a move within the text
    // brings none).
    if (!fromHere && !acceptsPasteFrom(info.draggingPasteboard(), Range(0, 0)))
        return false;
    const std::optional<AttributedString> text = textFromPasteboard(info.draggingPasteboard());
    if (!storage || !text || (!fromHere && !acceptsPastedLength(text->length(), Range(0, 0))))
        return false;
    // The drop point becomes a caret index, adjusted at character granularity just as a click
    // would be.
    const qsizetype index =
        selectionRangeForProposedRange(Range(characterIndexForPoint(info.draggingLocation()), 0),
                                       SelectionGranularity::Character)
            .location;
    const Range source = selectedRange();
    // Holding Control over a drop from this view copies the text instead of moving it.
    if (fromHere && !info.modifiers().testFlag(Qt::ControlModifier)) {
        // A move within the text: the covering range rearranged, as one change.
        if (index >= source.location && index <= source.end())
            return false;
        const AttributedString& all = storage->attributedString();
        AttributedString moved;
        Range covering;
        Range landed;
        // Moving right: with source (2, 3) and index 8, the covering range is (2, 6), the new text
        // is characters 5 to 7 followed by the source, and the source lands at (5, 3).
        if (index > source.end()) {
            covering = Range(source.location, index - source.location);
            moved = all.attributedSubstringFromRange(Range(source.end(), index - source.end()));
            moved.appendAttributedString(all.attributedSubstringFromRange(source));
            landed = Range(index - source.length, source.length);
        } else {
            // Moving left: with source (6, 2) and index 1, the covering range is (1, 7), the new
            // text is the source followed by characters 1 to 5, and the source lands at (1, 2).
            covering = Range(index, source.end() - index);
            moved = all.attributedSubstringFromRange(source);
            moved.appendAttributedString(
                all.attributedSubstringFromRange(Range(index, source.location - index)));
            landed = Range(index, source.length);
        }
        // A single replacement of the covering range makes the move one undo step and leaves the
        // text outside that range untouched.
        if (!replaceCharactersAsUser(covering, moved))
            return false;
        // This flag tells dragSelection, after exec returns, that the source text must not be
        // deleted.
        _movedWithinDuringDrag = true;
        applySelection(landed, false, true);
        return true;
    }
    // A copy, or a drop from elsewhere, inserts at the index and selects exactly what was
    // inserted.
    if (!replaceCharactersAsUser(Range(index, 0), *text))
        return false;
    applySelection(Range(index, text->length()), false, true);
    return true;
}

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag's data is wrapped so the same text test that enables the Paste item can be applied;
    // a view without storage refuses the drag.
    const Pasteboard pasteboard(const_cast<QMimeData*>(event->mimeData()));
    if (!textStorage() || !pasteboardOffersText(pasteboard)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The move handler runs at once so the drop caret shows as soon as the drag enters.
    dragMoveEvent(event);
}

void TextView::dragMoveEvent(QDragMoveEvent* event)
{
    const qsizetype index =
        selectionRangeForProposedRange(
            Range(characterIndexForPoint(widgetToView().map(event->position())), 0),
            SelectionGranularity::Character)
            .location;
    // The view is repainted only when the caret index changes, not on every movement.
    if (index != _dropIndex) {
        _dropIndex = index;
        update();
    }
    event->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*)
{
    // -1 means that no drop caret is drawn.
    _dropIndex = -1;
    update();
}

void TextView::dropEvent(QDropEvent* event)
{
    // The drop caret is cleared before the drop is handled, whatever the outcome.
    _dropIndex = -1;
    update();
    DraggingInfo info(event, widgetToView().map(event->position()));
    // fromHere is read before the drop is concluded; alive is checked afterwards, because the
    // changes a drop makes can delete the view.
    const bool fromHere = info.draggingSource() == this && _draggingOut;
    const QPointer<TextView> alive(this);
    // A drop that runs out of memory gets the same alert a paste would.
    const bool done = guardedPaste([this, &info] { return concludeDragOperation(info); });
    if (!alive)
        return;
    if (!done) {
        event->ignore(); // the source sees a failed drop
        return;
    }
    // A move within this view is finished: the source has nothing left to delete.
    if (fromHere && _movedWithinDuringDrag) {
        // Setting the drop action before accepting makes exec in dragSelection return MoveAction.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->acceptProposedAction();
    makeFirstResponder();
}

} // namespace platform
