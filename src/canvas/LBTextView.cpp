/*
 * Field wholeness rests on adjustRangeToFieldBoundaries, which is reached from three places:
 * selectionRangeForProposedRange for selections the view proposes, the selection observer set up
 * in initCommon for selections made any other way, and rangeForUserTextChange and
 * shouldChangeTextInRange for edits. Two flags steer it. _keyWasPressed holds only during
 * keyPressEvent and lets keyboard moves step past or stop before a field. _doingDrop holds only
 * inside concludeDragOperation and collapses the selection to a caret before the first field.
 * selectUnchecked clears _checkSelection so that a range it sets is taken as it is. Paste and drop
 * rebuild the field attribute from the pasteboard's field list before the text reaches the
 * storage.
 */
#include "canvas/LBTextView.h"

#include "canvas/LBFieldRanges.h"
#include "canvas/LBGraphicView.h"

#include "platform/text/AttributedString.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Pasteboard.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

using platform::AttributedString;
using platform::Range;

namespace {

// The rich text of a pasteboard with the fields of its field list, and only those.
std::optional<AttributedString> textWithFields(const platform::Pasteboard& pasteboard,
                                               std::optional<AttributedString> text)
{
    // An absent text stays absent, so callers can pass a failed pasteboard read straight through.
    if (!text)
        return std::nullopt;
    // Field attributes already in the rich text are dropped first, so only the ranges listed in
    // the pasteboard's field data become fields.
    text->removeAttribute(LBQFieldAttributeName, Range(0, text->length()));
    LBApplyFieldRangeData(pasteboard.dataForType(LBQFieldPboardType), *text);
    return text;
}

} // namespace

LBTextView::LBTextView(const QRectF& frame, platform::TextContainer* container, QWidget* parent)
    : TextView(frame, container, parent)
{
    initCommon();
}

LBTextView::LBTextView(const QRectF& frame, std::unique_ptr<platform::LayoutManager> layoutManager,
                       QWidget* parent)
    : TextView(frame, std::move(layoutManager), parent)
{
    initCommon();
}

LBTextView::LBTextView(const QRectF& frame, QWidget* parent) : TextView(frame, parent)
{
    initCommon();
}

void LBTextView::initCommon()
{
    // Selection changes posted with this view as the object go to updateSelection; the token is
    // kept in _selectionObserver.
    _selectionObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::TextViewDidChangeSelectionNotification, this,
        [this](const platform::Notification& notification) { updateSelection(notification); });
}

// --- Fields ---

Range LBTextView::fieldRangeAtIndex(qsizetype index) const
{
    const platform::TextStorage* storage = textStorage();
    // An index at the text's length (a caret at the end) or outside the text gives an empty range.
    if (!storage || index < 0 || index >= storage->length())
        return Range();
    Range field;
    // attribute() fills field with the whole run carrying the attribute, searched over all the
    // text, so any character of a field yields the full field.
    const QVariant value = storage->attributedString().attribute(
        LBQFieldAttributeName, index, &field, Range(0, storage->length()));
    return value.isValid() ? field : Range();
}

QList<Range> LBTextView::fieldsOverlappingRange(const Range& range) const
{
    const platform::TextStorage* storage = textStorage();
    return storage ? LBTextArea::fieldsOverlappingRange(storage->attributedString(), range)
                   : QList<Range>();
}

Range LBTextView::adjustRangeToFieldBoundaries(const Range& newRange, const Range& oldRange) const
{
    const QList<Range> fields = fieldsOverlappingRange(newRange);
    if (fields.isEmpty())
        return newRange;
    const Range& first = fields.first();
    const Range& last = fields.last();
    const qsizetype end = newRange.end();
    const qsizetype oldEnd = oldRange.end();
    // During a drop the selection collapses to a caret at the first field's start, so the dropped
    // text lands before the field and not inside it.
    if (_doingDrop)
        return Range(first.location, 0);
    if (newRange.isEmpty() && fields.size() == 1)
        return first; // a caret inside a field selects it

    Range result;
    // With a key pressed, the direction of the change decides the result. For example, old (2,8)
    // and new (5,5) both end at 10, and the start has moved right into field (4,3), so the result
    // starts past the field at 7 with length 10-7=3.
    if (_keyWasPressed) {
        if (oldEnd == end && oldRange.location < newRange.location
            && first.location < newRange.location) {
            // The start moved right into a field: past it.
            result = Range(first.end(), std::max(qsizetype(0), oldEnd - first.end()));
        } else if (fields.size() == 1 && oldRange.location == newRange.location && end < oldEnd
                   && end < first.end()) {
            // The end moved left into a field: just before it.
            result = Range(oldRange.location, first.location - oldRange.location);
        } else {
            // Any other overlap, and every selection made without keys, grows to take in the first
            // field whole.
            result = Range::unionRange(newRange, first);
        }
    } else {
        result = Range::unionRange(newRange, first);
    }
    // A selection touching two or more fields must also settle its last field: an end that keys
    // shrank stops just before it, and otherwise the last field is taken in too.
    if (fields.size() >= 2) {
        if (_keyWasPressed && oldRange.location == newRange.location && end < oldEnd
            && result.end() < last.end())
            result.length = last.location - result.location;
        else
            result = Range::unionRange(result, last);
    }
    return result;
}

QByteArray LBTextView::fieldRangeDataForPasteboard() const
{
    const platform::TextStorage* storage = textStorage();
    return storage ? LBFieldRangeData(storage->attributedString(), selectedRange()) : QByteArray();
}

// --- Selection ---

Range LBTextView::selectionRangeForProposedRange(const Range& proposedRange,
                                                 SelectionGranularity granularity) const
{
    const Range range = TextView::selectionRangeForProposedRange(proposedRange, granularity);
    // With the check off (inside selectUnchecked) the inherited range is used unchanged.
    if (!_checkSelection)
        return range;
    return adjustRangeToFieldBoundaries(range, selectedRange());
}

void LBTextView::selectUnchecked(const Range& range)
{
    // The flag is cleared around the call so this range is not adjusted, and restored afterwards
    // so later selections are checked again.
    _checkSelection = false;
    setSelectedRange(range);
    _checkSelection = true;
}

void LBTextView::updateSelection(const platform::Notification& notification)
{
    // A drop sets the selection itself once the text is in.
    if (_checkSelection && !_doingDrop) {
        // The previous selection arrives as a string in the user info; it is parsed back so the
        // adjustment can tell which way the selection moved.
        const Range old = platform::rangeFromString(
            notification.userInfo.value(platform::TextViewOldSelectedRangeKey).toString());
        const Range selection = selectedRange();
        const Range adjusted = adjustRangeToFieldBoundaries(selection, old);
        // Only a changed range is reselected, and through selectUnchecked, so that the reselection
        // is not adjusted again.
        if (adjusted != selection)
            selectUnchecked(adjusted);
    }
    // Typing next to a field never extends it (typingAttributes() leaves it out too).
    QVariantMap attributes = TextView::typingAttributes();
    // setTypingAttributes is called only when the field attribute is present, sparing a reset on
    // every selection change.
    if (attributes.contains(LBQFieldAttributeName)) {
        attributes.remove(LBQFieldAttributeName);
        setTypingAttributes(attributes);
    }
}

QVariantMap LBTextView::typingAttributes() const
{
    QVariantMap attributes = TextView::typingAttributes();
    attributes.remove(LBQFieldAttributeName);
    return attributes;
}

void LBTextView::mousePressEvent(QMouseEvent* event)
{
    // Shift-clicks extend the selection as usual and never open a sheet.
    if (event->button() == Qt::LeftButton && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        const Range field = fieldAtPoint(convertPointFromSuperview(mapToParent(event->position())));
        auto* canvas = qobject_cast<LBGraphicView*>(parentWidget());
        // The click is consumed only when the canvas actually opened a sheet. Otherwise, or when
        // the parent is no LBGraphicView, normal text handling gets it.
        if (!field.isEmpty() && canvas && canvas->openCounterSheetForEditedField(field)) {
            event->accept();
            return;
        }
    }
    TextView::mousePressEvent(event);
}

Range LBTextView::fieldAtPoint(const QPointF& viewPoint) const
{
    const platform::TextStorage* storage = textStorage();
    const platform::LayoutManager* manager = layoutManager();
    if (!storage || !manager)
        return Range();
    // Glyph rectangles are in text-container coordinates, so the container origin is subtracted
    // first.
    const QPointF point = viewPoint - textContainerOrigin();
    // Fields are tested in the order returned, and the first one containing the point wins. A
    // field wrapped over several lines is hit on any of its rectangles.
    for (const Range& field : fieldsOverlappingRange(Range(0, storage->length()))) {
        for (const QRectF& rect : manager->rectArrayForCharacterRange(field, textContainer())) {
            if (rect.contains(point))
                return field;
        }
    }
    return Range();
}

void LBTextView::keyPressEvent(QKeyEvent* event)
{
    // The flag holds only while the inherited key handling runs, so the selection changes it makes
    // count as keyboard moves.
    _keyWasPressed = true;
    TextView::keyPressEvent(event);
    _keyWasPressed = false;
}

// --- Editing ---

Range LBTextView::rangeForUserTextChange() const
{
    Range range = TextView::rangeForUserTextChange();
    for (const Range& field : fieldsOverlappingRange(range)) {
        // A caret is left alone, while a non-empty change range is widened to whole fields so that
        // an edit never leaves part of a field behind.
        if (!range.isEmpty())
            range = Range::unionRange(range, field);
    }
    return range;
}

bool LBTextView::shouldChangeTextInRange(const Range& range, const QString& replacementString)
{
    if (!TextView::shouldChangeTextInRange(range, replacementString))
        return false;
    if (range.length == 1) {
        // One character of a field: the first delete selects the field.
        const QList<Range> fields = fieldsOverlappingRange(range);
        // A one-character field is deleted at once. For longer fields the edit is refused after
        // the field is selected.
        if (!fields.isEmpty() && fields.first().length >= 2) {
            selectUnchecked(fields.first());
            return false;
        }
    }
    return true;
}

// --- Clipboard and drags ---

bool LBTextView::writeSelectionToPasteboard(platform::Pasteboard& pasteboard) const
{
    const QByteArray fields = fieldRangeDataForPasteboard();
    // With no fields in the selection, the inherited copy is used unchanged.
    if (fields.isNull())
        return TextView::writeSelectionToPasteboard(pasteboard);
    // The rich text carries the characters and styling, and the field data says which of its
    // ranges are fields.
    pasteboard.declareTypes({LBQFieldPboardType, platform::RTFDPboardType});
    pasteboard.setAttributedString(
        textStorage()->attributedString().attributedSubstringFromRange(selectedRange()));
    pasteboard.setData(fields, LBQFieldPboardType);
    return true;
}

void LBTextView::paste()
{
    const platform::Pasteboard& pasteboard = platform::Pasteboard::generalPasteboard();
    // A pasteboard without field data takes the inherited paste.
    if (pasteboard.availableTypeFromArray({LBQFieldPboardType}).isNull()) {
        TextView::paste();
        return;
    }
    // Field text needs its rich text; without it nothing is pasted.
    if (pasteboard.availableTypeFromArray({platform::RTFDPboardType}).isNull())
        return;
    // The closure returns false, changing nothing, when the source or the pasted length is refused
    // or the text is not rich.
    guardedPaste([this, &pasteboard] {
        const Range range = selectedRange();
        if (!acceptsPasteFrom(pasteboard, range))
            return false;
        bool rich = false;
        std::optional<AttributedString> text = pasteboard.attributedString(&rich);
        if (!rich || !acceptsPastedLength(text->length(), range))
            return false;
        text = textWithFields(pasteboard, std::move(text));
        // Straight into the storage, so the view's own field rules cannot cut the new fields.
        replaceCharactersWithoutChecks(range, *text, pasteActionName());
        return true;
    });
}

void LBTextView::draggedImageBeganAt(const QPointF&)
{
    platform::NotificationCenter::defaultCenter().post(LBDragStartedInTextViewNotification, this);
}

void LBTextView::draggedImageEndedAt(const QPointF&, Qt::DropAction)
{
    platform::NotificationCenter::defaultCenter().post(LBDragEndedInTextViewNotification, this);
}

void LBTextView::dragEnterEvent(QDragEnterEvent* event)
{
    // The canvas opens the editor over a text box that files are dragged over, and places
    // the files where they are let go. Taken here, a file manager's or a browser's picture
    // would be typed into the box as its address: ignored, the drag goes on to the canvas.
    if (!platform::Pasteboard(const_cast<QMimeData*>(event->mimeData())).filenames().isEmpty()) {
        event->ignore();
        return;
    }
    TextView::dragEnterEvent(event);
}

bool LBTextView::concludeDragOperation(platform::DraggingInfo& info)
{
    platform::Pasteboard& pasteboard = info.draggingPasteboard();
    // A drop is handled here only when field data travels with rich or plain text.
    const bool carriesFields =
        !pasteboard.availableTypeFromArray({LBQFieldPboardType}).isNull()
        && !pasteboard
                .availableTypeFromArray({platform::RTFDPboardType, platform::StringPboardType})
                .isNull();
    // _doingDrop is set before the inherited drop and cleared on every return path, so selections
    // made during the drop collapse before fields instead of growing over them.
    _doingDrop = true;
    if (!carriesFields) {
        const bool done = TextView::concludeDragOperation(info);
        _doingDrop = false;
        return done;
    }
    const bool fromHere = info.draggingSource() == this;
    // A drop from this view skips the paste check.
    if (!fromHere && !acceptsPasteFrom(pasteboard, Range(0, 0))) {
        _doingDrop = false;
        return false;
    }
    const std::optional<AttributedString> text =
        textWithFields(pasteboard, textFromPasteboard(pasteboard));
    // The inherited drop still inserts the characters; the field-bearing text is prepared
    // beforehand and applied afterwards.
    const bool done = text && TextView::concludeDragOperation(info);
    _doingDrop = false;
    if (!done)
        return false;
    // The inherited drop inserted the characters; put the fields on them.
    Range dropped = selectedRange();
    // A caret left by the inherited drop is taken to sit just after the inserted text. For
    // example, a caret at 12 after 5 characters gives (7,5), and the clamp keeps the range inside
    // the storage.
    if (dropped.isEmpty())
        dropped = Range(std::max(qsizetype(0), dropped.location - text->length()), text->length());
    platform::TextStorage* storage = textStorage();
    dropped = dropped.clampedTo(storage->length());
    // The inserted characters are replaced, directly in the storage, by the same text carrying its
    // fields, so the view's field checks cannot trim them.
    storage->replaceCharactersInRange(dropped, *text);
    // The new text is selected without adjustment, using the field-bearing text's length.
    selectUnchecked(Range(dropped.location, text->length()));
    return true;
}
