/*
 * Shows and edits the text of a TextStorage through a LayoutManager and TextContainer, and maps
 * its own frame, bounds, rotation and superview scale onto a Qt widget's geometry. Keys, mouse
 * presses, input-method events and named commands move the selection through setSelection and
 * applySelection. They edit through replaceCharacters, which asks shouldChangeTextInRange, changes
 * the storage, registers undo, places the insertion point and calls didChangeText. _userEditDepth
 * is raised around the view's own changes, so the storage and container callbacks only repaint and
 * leave selection and sizing to that path. Consecutive typing shares one undo step held in
 * _typingRun; each setSelection call, each non-typing edit and focus moving elsewhere drops it.
 */
#include "platform/ui/TextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/WindowController.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QFont>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPolygonF>
#include <QRegion>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// True for the characters treated as ending a paragraph; lineEndIndex and lineBoundary use it to
// keep the insertion point before the break rather than after it.
bool isParagraphBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2029);
}

// Letters, digits, combining marks and the underscore make up a word for wordRange; marks count so
// that an accented letter written as base plus mark stays inside its word.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Angles as the transform takes them exactly: 90, 180 and 270 give exact quarter turns.
double normalizedDegrees(double degrees)
{
    // fmod keeps the dividend's sign, so -90 yields -90 here and the next step lifts it to 270,
    // while 450 yields 90.
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360.0;
    return d;
}

// The remainder is compared exactly, so -180 becomes 180 with remainder 0 and counts, but 45 or
// 90.5 do not, and updateGeometryFromFrame then masks the widget to the rotated shape.
bool isQuarterTurn(double degrees)
{
    return std::fmod(normalizedDegrees(degrees), 90.0) == 0.0;
}

// Builds a layout manager that owns a new, empty text container; the frame-only constructor passes
// it to the owning constructor.
std::unique_ptr<LayoutManager> newTextSystem()
{
    auto layoutManager = std::make_unique<LayoutManager>();
    layoutManager->setTextContainer(std::make_unique<TextContainer>());
    return layoutManager;
}

// The view that shows the storage's text, if any.
TextView* viewShowing(TextStorage* storage)
{
    // Returns the view of the first layout manager in the storage's list whose container has one,
    // so undo and redo in replaceForUndo can update whichever view shows the storage, or none.
    for (LayoutManager* manager : storage->layoutManagers()) {
        if (manager->textContainer() && manager->textContainer()->textView())
            return manager->textContainer()->textView();
    }
    return nullptr;
}

// Compared against a whole key combination, both in yieldsToShortcuts and in handleKey, since no
// standard key covers it.
constexpr QKeyCombination
    pasteAndMatchStyleKeys(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_V);

// A key the view can handle still goes to an application shortcut when the window controller puts
// menu keys first, except paste-and-match-style, which stays with the view.
bool yieldsToShortcuts(const QKeyEvent* event)
{
    return WindowController::menuKeyComesFirst(event)
           && event->keyCombination() != pasteAndMatchStyleKeys;
}

} // namespace

// --- Construction ---

TextView::TextView(const QRectF& frame, TextContainer* container, QWidget* parent)
    : QWidget(parent), _textContainer(container)
{
    // The container is not owned here: _ownedLayoutManager stays empty, and init takes the
    // container over from any view that showed it before.
    init(frame);
}

TextView::TextView(const QRectF& frame, std::unique_ptr<LayoutManager> layoutManager,
                   QWidget* parent)
    : QWidget(parent), _ownedLayoutManager(std::move(layoutManager))
{
    // A null layout manager leaves _textContainer null and the view without a text system; a
    // manager without a container is given a new one so the view has something to attach to.
    if (_ownedLayoutManager) {
        if (!_ownedLayoutManager->textContainer())
            _ownedLayoutManager->setTextContainer(std::make_unique<TextContainer>());
        _textContainer = _ownedLayoutManager->textContainer();
    }
    init(frame);
}

TextView::TextView(const QRectF& frame, QWidget* parent) : TextView(frame, newTextSystem(), parent)
{}

// Releases a grab left from mouseDown, and detaches from the container only if it still points at
// this view, since init may have handed the container to a later view.
TextView::~TextView()
{
    if (_grabbed)
        releaseMouse();
    if (_textContainer && _textContainer->_textView == this)
        _textContainer->_textView = nullptr;
    _textContainer = nullptr;
    // Frees the container too; nothing reports back to this view any more.
    _ownedLayoutManager.reset();
}

// The container's previous view loses its pointer, so its layoutManager() and textStorage() return
// null and it stops reaching the shared text system.
void TextView::init(const QRectF& frame)
{
    if (_textContainer) {
        if (TextView* previous = _textContainer->_textView)
            previous->_textContainer = nullptr;
        _textContainer->_textView = this;
    }
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // Each tick flips caret visibility and repaints; resetCaretBlink runs it at half the flash
    // time, so one on-off cycle lasts the style's whole flash time.
    _caretTimer = new QTimer(this);
    connect(_caretTimer, &QTimer::timeout, this, [this] {
        _caretVisible = !_caretVisible;
        update();
    });
    // _frame is set before geometry and sizing run because both read it.
    _frame = frame;
    updateGeometryFromFrame();
    textStorageChanged();
    // Named actions invoked by command name; each ignores its sender. delete: does nothing when
    // the selection is empty, unlike deleteBackward and deleteForward.
    addCommand(QStringLiteral("cut:"), [this](QObject*) { cut(); });
    addCommand(QStringLiteral("copy:"), [this](QObject*) { copy(); });
    addCommand(QStringLiteral("paste:"), [this](QObject*) { paste(); });
    addCommand(QStringLiteral("pasteAndMatchStyle:"), [this](QObject*) { pasteAndMatchStyle(); });
    addCommand(QStringLiteral("selectAll:"), [this](QObject*) { selectAll(); });
    addCommand(QStringLiteral("delete:"), [this](QObject*) {
        if (!selectedRange().isEmpty())
            replaceCharactersAsUser(rangeForUserTextChange(), AttributedString());
    });
}

// --- The text system ---

LayoutManager* TextView::layoutManager() const
{
    // Every text-system accessor goes through the container, so a view whose container was
    // destroyed or taken over yields null here and skips layout and drawing.
    return _textContainer ? _textContainer->layoutManager() : nullptr;
}

TextStorage* TextView::textStorage() const
{
    LayoutManager* manager = layoutManager();
    return manager ? manager->textStorage() : nullptr;
}

// Starts at the inset; when the width follows the text, the used rect's left edge is subtracted,
// so with inset 2 and a used rect starting at -4 the origin's x is 6 and the text still begins at
// the inset.
QPointF TextView::textContainerOrigin() const
{
    QPointF origin(_textContainerInset.width(), _textContainerInset.height());
    LayoutManager* manager = layoutManager();
    if (_horizontallyResizable && manager && textStorage())
        origin.rx() -= manager->usedRectForTextContainer(_textContainer).left();
    return origin;
}

void TextView::setTextContainerInset(const QSizeF& inset)
{
    // sizeToFit adds the inset on both sides, so changing it can change the fitted size.
    _textContainerInset = inset;
    sizeToFit();
    update();
}

void TextView::textStorageChanged()
{
    // Runs when a storage is attached: the composition is dropped, and the old anchor and focus
    // are clamped into the new text without asking the delegate.
    _preedit.clear();
    setSelection(_anchor, _focus, SelectionGranularity::Character, Direction::None, false);
    sizeToFit();
    update();
}

void TextView::textStorageEdited(int mask, const Range& editedRange, qsizetype changeInLength)
{
    // A change the view makes itself sets the selection and fits the frame afterwards.
    if (_userEditDepth > 0) {
        update();
        return;
    }
    // The selection follows the edit: indices at or before its start stay, those at or after the
    // old end shift by the length change, and those inside the replaced span go to the new end.
    // Example: 3 characters at 5 replaced by 1 (edited range 5+1, change -2, old end 8) keeps 4 at
    // 4, turns 10 into 8 and 6 into 6.
    qsizetype anchor = _anchor;
    qsizetype focus = _focus;
    if (mask & TextStorage::EditedCharacters) {
        const qsizetype oldEnd = editedRange.end() - changeInLength;
        auto moved = [&](qsizetype index) {
            if (index <= editedRange.location)
                return index;
            if (index >= oldEnd)
                return index + changeInLength;
            return editedRange.end();
        };
        anchor = moved(anchor);
        focus = moved(focus);
    }
    // An attribute-only edit keeps anchor and focus, but they are still clamped, and sizing reruns
    // because attributes can change the layout.
    setSelection(anchor, focus, SelectionGranularity::Character, Direction::None, false);
    sizeToFit();
    update();
}

void TextView::textContainerChangedGeometry()
{
    // During the view's own edits didChangeText fits the frame once after the delegate has run, so
    // fitting here as well would fit against a state the delegate may still change.
    if (_userEditDepth == 0)
        sizeToFit();
    update();
}

void TextView::textContainerDestroyed()
{
    // The container reports its own destruction; with the pointer cleared, later calls find no
    // layout manager and skip the text system.
    _textContainer = nullptr;
    update();
}

// --- Geometry ---

void TextView::removeFromSuperview()
{
    // Drops any grab and drag before leaving the parent, so neither outlives the view's place in
    // the window.
    if (_grabbed) {
        releaseMouse();
        _grabbed = false;
    }
    _dragging = false;
    hide();
    setParent(nullptr);
}

void TextView::setFrame(const QRectF& frame)
{
    // setFrameOrigin and setFrameSize funnel through here; an unchanged frame skips the geometry
    // update.
    if (frame == _frame)
        return;
    _frame = frame;
    updateGeometryFromFrame();
}

void TextView::setFrameOrigin(const QPointF& origin)
{
    setFrame(QRectF(origin, _frame.size()));
}

void TextView::setFrameSize(const QSizeF& size)
{
    setFrame(QRectF(_frame.topLeft(), size));
}

// Bounds that differ from the frame's size make viewToSuperview scale the content by frame over
// bounds on each axis.
void TextView::setBoundsSize(const QSizeF& size)
{
    if (size == _boundsSize)
        return;
    _boundsSize = size;
    updateGeometryFromFrame();
}

void TextView::setFrameRotation(double degrees)
{
    if (degrees == _frameRotation)
        return;
    _frameRotation = degrees;
    updateGeometryFromFrame();
}

void TextView::setSuperviewScale(double scale)
{
    // Zero or negative scales fall back to 1, which keeps viewToSuperview invertible for the event
    // mapping.
    scale = scale > 0 ? scale : 1;
    if (scale == _superviewScale)
        return;
    _superviewScale = scale;
    updateGeometryFromFrame();
}

void TextView::setMinSize(const QSizeF& size)
{
    _minSize = size;
    sizeToFit();
}

void TextView::setMaxSize(const QSizeF& size)
{
    _maxSize = size;
    sizeToFit();
}

// Horizontal resizing also changes textContainerOrigin, hence the repaint here and not in
// setVerticallyResizable.
void TextView::setHorizontallyResizable(bool resizable)
{
    _horizontallyResizable = resizable;
    sizeToFit();
    update();
}

void TextView::setVerticallyResizable(bool resizable)
{
    _verticallyResizable = resizable;
    sizeToFit();
}

// Lays out the whole container, then sets each resizable axis to the used rect plus the inset on
// both sides, clamped between the minimum and the larger of minimum and maximum. Example: used
// width 100, inset 5, min 50, max 80 gives 80; with max 30 the upper bound becomes 50 and so does
// the width.
void TextView::sizeToFit()
{
    LayoutManager* manager = layoutManager();
    if ((!_horizontallyResizable && !_verticallyResizable) || !manager || !textStorage())
        return;
    manager->ensureLayoutForTextContainer(_textContainer);
    const QRectF used = manager->usedRectForTextContainer(_textContainer);
    QSizeF size = boundsSize();
    if (_horizontallyResizable)
        size.setWidth(std::clamp(used.width() + 2 * _textContainerInset.width(), _minSize.width(),
                                 std::max(_minSize.width(), _maxSize.width())));
    // Height uses the used rect's bottom rather than its height, so space above the first line is
    // counted too.
    if (_verticallyResizable)
        size.setHeight(std::clamp(used.bottom() + 2 * _textContainerInset.height(),
                                  _minSize.height(),
                                  std::max(_minSize.height(), _maxSize.height())));
    if (!_boundsSize.isEmpty()) {
        // A scaled view keeps its scale.
        const QSizeF frame(size.width() * _frame.width() / _boundsSize.width(),
                           size.height() * _frame.height() / _boundsSize.height());
        // Example: bounds 200×100 shown in a 400×200 frame, refitted to bounds 300×100, get a
        // 600×200 frame, keeping the factor of 2 on both axes.
        _boundsSize = size;
        _frame.setSize(frame);
        updateGeometryFromFrame();
        return;
    }
    // With _boundsSize empty the fitted size is applied to the frame itself.
    setFrameSize(size);
}

QTransform TextView::viewToSuperview() const
{
    // A point is transformed by the last call first: bounds-to-frame scale, rotation about the
    // frame's top-left, the frame offset, then the superview scale. Example: scale 2, frame at
    // (10,0), no rotation and matching bounds map view point (5,5) to (30,10).
    QTransform transform;
    transform.scale(_superviewScale, _superviewScale);
    transform.translate(_frame.x(), _frame.y());
    transform.rotate(normalizedDegrees(_frameRotation));
    const QSizeF bounds = boundsSize();
    if (bounds != _frame.size() && bounds.width() > 0 && bounds.height() > 0)
        transform.scale(_frame.width() / bounds.width(), _frame.height() / bounds.height());
    return transform;
}

QPointF TextView::convertPointToSuperview(const QPointF& point) const
{
    return viewToSuperview().map(point);
}

// Maps a superview point, as mouseDown receives it, back into view coordinates by inverting the
// whole transform.
QPointF TextView::convertPointFromSuperview(const QPointF& point) const
{
    return viewToSuperview().inverted().map(point);
}

QTransform TextView::viewToWidget() const
{
    // The widget sits at the aligned box around the transformed bounds in its parent, so removing
    // its position turns superview coordinates into the widget's own; painting and event mapping
    // rely on this.
    return viewToSuperview() * QTransform::fromTranslate(-x(), -y());
}

QTransform TextView::widgetToView() const
{
    return viewToWidget().inverted();
}

void TextView::updateGeometryFromFrame()
{
    const QRectF local(QPointF(0, 0), boundsSize());
    const QRectF covered = viewToSuperview().mapRect(local);
    // toAlignedRect rounds outward, and the 1-pixel minimum keeps a zero-sized view an actual
    // widget with a geometry.
    QRect rect = covered.toAlignedRect();
    rect.setWidth(std::max(rect.width(), 1));
    rect.setHeight(std::max(rect.height(), 1));
    setGeometry(rect);
    // Away from quarter turns the widget's box is larger than the view: clicks in its
    // corners belong to what lies below.
    if (isQuarterTurn(_frameRotation))
        clearMask();
    else
        setMask(QRegion(viewToWidget().map(QPolygonF(local)).toPolygon()));
    update();
}

// --- Font and typing ---

QFont TextView::font() const
{
    // Reads the first character's font when there is text, otherwise the typing attributes; a
    // missing value, or one that is not a QFont, gives the default font.
    const TextStorage* storage = textStorage();
    QVariant value;
    if (storage && storage->length() > 0)
        value = storage->attributedString().attribute(FontAttributeName, 0);
    else
        value = _typingAttributes.value(FontAttributeName);
    if (value.metaType() == QMetaType::fromType<QFont>())
        return value.value<QFont>();
    return AttributedString::defaultFont();
}

void TextView::setFont(const QFont& font)
{
    // The font goes to the whole text and to the typing attributes, so an empty view's first typed
    // characters use it too.
    if (TextStorage* storage = textStorage(); storage && storage->length() > 0)
        storage->addAttribute(FontAttributeName, font, Range(0, storage->length()));
    _typingAttributes.insert(FontAttributeName, font);
}

QVariantMap TextView::typingAttributes() const
{
    return _typingAttributes;
}

void TextView::setTypingAttributes(const QVariantMap& attributes)
{
    _typingAttributes = attributes;
}

void TextView::updateTypingAttributesFromText()
{
    // New text copies the attributes of the character before a caret, or of the first selected
    // character, so it matches what it joins; a caret at 0 takes the first character's.
    const TextStorage* storage = textStorage();
    if (!storage || storage->length() == 0)
        return;
    const Range selection = selectedRange();
    qsizetype index = selection.location;
    if (selection.isEmpty() && index > 0)
        --index;
    _typingAttributes = storage->attributedString().attributesAtIndex(index);
}

// --- Selection ---

Range TextView::selectedRange() const
{
    // Anchor and focus may come in either order: anchor 7 with focus 3 gives location 3, length 4.
    return Range(std::min(_anchor, _focus), std::abs(_focus - _anchor));
}

void TextView::setSelectedRange(const Range& range)
{
    // A range given from outside puts the focus at its end and lets the delegate adjust it.
    setSelection(range.location, range.end(), SelectionGranularity::Character, Direction::None,
                 true);
}

void TextView::selectAll()
{
    const TextStorage* storage = textStorage();
    setSelectedRange(Range(0, storage ? storage->length() : 0));
}

// Clamps both ends into the text, lets a caret or a directed move settle its focus through
// insertionPointForProposedIndex, widens to the granularity and clears the typing run. Whether the
// focus came before the anchor is kept and reapplied to the widened range.
void TextView::setSelection(qsizetype anchor, qsizetype focus, SelectionGranularity granularity,
                            Direction direction, bool askDelegate)
{
    const TextStorage* storage = textStorage();
    const qsizetype length = storage ? storage->length() : 0;
    anchor = std::clamp(anchor, qsizetype(0), length);
    focus = std::clamp(focus, qsizetype(0), length);
    const bool caret = anchor == focus;
    if (caret || direction != Direction::None)
        focus = insertionPointForProposedIndex(focus, direction);
    if (caret)
        anchor = focus;
    const Range range = selectionRangeForProposedRange(
        Range(std::min(anchor, focus), std::abs(focus - anchor)), granularity);
    _typingRun.reset(); // typing after a click or a move is a new step
    applySelection(range, focus < anchor, askDelegate);
}

void TextView::applySelection(const Range& proposed, bool focusAtStart, bool askDelegate)
{
    const Range old = selectedRange();
    // _goalX is cleared on every change except vertical moves, so up and down arrows keep their
    // column across short lines, and any other move makes the next vertical move measure from the
    // new caret.
    if (!_movingVertically)
        _goalX = -1;
    Range range = proposed;
    // The delegate may substitute another range; whatever it returns is clamped to the text and
    // oriented as the caller asked.
    if (askDelegate && _delegate)
        range = _delegate->textViewWillChangeSelectionFromCharacterRangeToCharacterRange(this, old,
                                                                                         range);
    const TextStorage* storage = textStorage();
    range = range.clampedTo(storage ? storage->length() : 0);
    _anchor = focusAtStart ? range.end() : range.location;
    _focus = focusAtStart ? range.location : range.end();
    updateTypingAttributesFromText();
    resetCaretBlink();
    update();
    // The delegate and the notification hear of the change only when the range really differs,
    // with the old range passed as a string.
    if (range != old) {
        if (_delegate)
            _delegate->textViewDidChangeSelection(this);
        NotificationCenter::defaultCenter().post(
            TextViewDidChangeSelectionNotification, this,
            {{TextViewOldSelectedRangeKey, stringFromRange(old)}});
    }
}

Range TextView::selectionRangeForProposedRange(const Range& proposedRange,
                                               SelectionGranularity granularity) const
{
    const TextStorage* storage = textStorage();
    if (!storage)
        return Range();
    const Range range = proposedRange.clampedTo(storage->length());
    switch (granularity) {
    case SelectionGranularity::Character: return range;
    // Unions the word at the start with the word holding the last selected character, so a drag
    // from inside one word into another covers both whole words; an empty range uses the first
    // word only.
    case SelectionGranularity::Word: {
        const Range first = wordRange(range.location);
        const Range last = range.isEmpty() ? first : wordRange(range.end() - 1);
        return Range::unionRange(first, last);
    }
    case SelectionGranularity::Paragraph: {
        if (storage->length() == 0)
            return Range();
        const AttributedString& text = storage->attributedString();
        const Range first = text.paragraphRange(range.location);
        // max keeps an empty range from asking for the paragraph before its location.
        const Range last = text.paragraphRange(std::max(range.location, range.end() - 1));
        return Range::unionRange(first, last);
    }
    }
    return range;
}

// Clamps only; the direction plays no part here.
qsizetype TextView::insertionPointForProposedIndex(qsizetype index, Direction) const
{
    const TextStorage* storage = textStorage();
    return std::clamp(index, qsizetype(0), storage ? storage->length() : 0);
}

// The span an edit replaces: the selection as it stands.
Range TextView::rangeForUserTextChange() const
{
    return selectedRange();
}

// On white space or punctuation, selects that one grapheme; otherwise extends both ways over word
// characters. Example: in "ab cd", index 2, the space just after "b", steps back to 1 and gives
// 0..2; index 5 is clamped to 4, the step-back is skipped because the index moved, and "cd" at
// 3..5 results.
Range TextView::wordRange(qsizetype index) const
{
    const TextStorage* storage = textStorage();
    const QString text = storage ? storage->string() : QString();
    if (text.isEmpty())
        return Range();
    qsizetype i = std::clamp(index, qsizetype(0), text.size() - 1);
    // A click just after a word selects that word.
    if (!isWordCharacter(text.at(i)) && i > 0 && i == index && isWordCharacter(text.at(i - 1)))
        --i;
    if (!isWordCharacter(text.at(i)))
        return Range(i, graphemeBoundary(i, true) - i);
    qsizetype start = i;
    while (start > 0 && isWordCharacter(text.at(start - 1)))
        --start;
    qsizetype end = i + 1;
    while (end < text.size() && isWordCharacter(text.at(end)))
        ++end;
    return Range(start, end - start);
}

// Steps one grapheme with Qt's boundary finder, so a letter with its marks or a surrogate pair is
// passed whole; at the text's edge it returns the clamped index, and a failed search gives the
// edge in that direction.
qsizetype TextView::graphemeBoundary(qsizetype index, bool forward) const
{
    const TextStorage* storage = textStorage();
    const QString text = storage ? storage->string() : QString();
    if (forward ? index >= text.size() : index <= 0)
        return std::clamp(index, qsizetype(0), text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(index);
    const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    return next < 0 ? (forward ? text.size() : 0) : next;
}

// Boundaries that neither end nor start a word, as between spaces and punctuation, are passed
// over; when no word remains in that direction the text's end or 0 is returned.
qsizetype TextView::wordBoundary(qsizetype index, bool forward) const
{
    const TextStorage* storage = textStorage();
    const QString text = storage ? storage->string() : QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(std::clamp(index, qsizetype(0), text.size()));
    // Forward to the end of the next word, backward to the start of the previous one.
    const auto wanted = forward ? QTextBoundaryFinder::EndOfItem : QTextBoundaryFinder::StartOfItem;
    while (true) {
        const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        if (next < 0)
            return forward ? text.size() : 0;
        if (finder.boundaryReasons() & wanted)
            return next;
    }
}

// The end of the line holding the range's characters, as the insertion point stands
// there: before a paragraph break, and before the white space a wrapped line ends with.
static qsizetype lineEndIndex(const QString& text, const Range& line)
{
    qsizetype end = line.end();
    if (end > line.location && isParagraphBreak(text.at(end - 1))) {
        --end;
        if (end > line.location && text.at(end) == u'\n' && text.at(end - 1) == u'\r')
            --end;
        return end;
    }
    // Only a line that wraps before the text's end drops its trailing white space, and it keeps at
    // least one character, so the caret can follow the spaces on the last line.
    if (end < text.size()) {
        while (end > line.location + 1 && text.at(end - 1).isSpace())
            --end;
    }
    return end;
}

// Finds the line fragment holding the character and returns its start or its end as lineEndIndex
// computes it; an index at the end falls back to the last character's line.
qsizetype TextView::lineBoundary(qsizetype index, bool end) const
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage)
        return 0;
    const QString text = storage->string();
    if (index >= text.size() && (text.isEmpty() || isParagraphBreak(text.back())))
        return text.size(); // the empty line after a final break
    // The index is clamped to the last character because an index at the end has no glyph of its
    // own.
    qsizetype glyph = manager->glyphIndexForCharacterAtIndex(std::min(index, text.size() - 1));
    Range lineGlyphs;
    manager->lineFragmentRectForGlyphAtIndex(glyph, &lineGlyphs);
    if (lineGlyphs.isEmpty())
        return end ? text.size() : 0;
    const Range line = manager->characterRangeForGlyphRange(lineGlyphs);
    return end ? lineEndIndex(text, line) : line.location;
}

qsizetype TextView::characterIndexForPoint(const QPointF& point) const
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage || storage->length() == 0)
        return 0;
    const QString text = storage->string();
    // Points arrive in view coordinates, so the container origin is removed first; a point on or
    // below the extra line fragment, the empty line after a final break, maps to the text's end.
    const QPointF p = point - textContainerOrigin();
    const Range glyphs = manager->glyphRangeForTextContainer(_textContainer);
    const QRectF extra = manager->extraLineFragmentRect();
    if (extra.height() > 0 && p.y() >= extra.top())
        return text.size();
    if (glyphs.isEmpty())
        return 0;

    // The line at that height: the first one reaching below it, or the last.
    Range line;
    qsizetype glyph = glyphs.location;
    while (true) {
        const QRectF fragment = manager->lineFragmentRectForGlyphAtIndex(glyph, &line);
        // An empty fragment ends the walk rather than leaving glyph where it was.
        if (line.isEmpty() || p.y() < fragment.bottom() || line.end() >= glyphs.end())
            break;
        glyph = line.end();
    }
    if (line.isEmpty())
        return 0;

    // The boundary before the first glyph whose middle lies right of the point.
    for (qsizetype g = line.location; g < line.end(); ++g) {
        const qsizetype character = manager->characterIndexForGlyphAtIndex(g);
        if (g > line.location && character == manager->characterIndexForGlyphAtIndex(g - 1))
            continue; // further glyphs of one cluster
        // Example: glyphs boxed at 0–8 and 8–16 return the first glyph's character for x=3, the
        // second's for x=10, and the line end for x=20.
        const QRectF box = manager->boundingRectForGlyphRange(Range(g, 1), _textContainer);
        if (p.x() < box.center().x())
            return character;
    }
    return lineEndIndex(text, manager->characterRangeForGlyphRange(line));
}

// Gives a zero-width rect at the insertion point in view coordinates, taken from the manager's box
// for an empty glyph range at the character's glyph.
QRectF TextView::insertionPointRect(qsizetype index) const
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    const QPointF origin = textContainerOrigin();
    if (!manager || !storage)
        return QRectF(origin, QSizeF(0, 0));
    manager->ensureLayoutForTextContainer(_textContainer);
    const QRectF extra = manager->extraLineFragmentRect();
    // At the end of text after a final break the caret sits on the extra line fragment, indented
    // by the container's line padding.
    if (index >= storage->length() && extra.height() > 0) {
        const QRectF used = manager->extraLineFragmentUsedRect();
        const qreal x = used.left() + _textContainer->lineFragmentPadding();
        return QRectF(x, extra.top(), 0, used.height()).translated(origin);
    }
    const qsizetype glyph = manager->glyphIndexForCharacterAtIndex(index);
    return manager->boundingRectForGlyphRange(Range(glyph, 0), _textContainer).translated(origin);
}

// Looks one point above or below the current line fragment at _goalX, the column from the first
// vertical move, so passing through a short line returns to the starting column. Up from a line at
// the top gives 0; down past the used rect gives the text's end.
qsizetype TextView::verticalNeighbour(qsizetype index, bool down)
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage)
        return 0;
    const qsizetype length = storage->length();
    const QRectF caret = insertionPointRect(index);
    if (_goalX < 0)
        _goalX = caret.x();

    QRectF fragment;
    const QRectF extra = manager->extraLineFragmentRect();
    if (index >= length && extra.height() > 0) {
        fragment = extra;
    } else {
        const qsizetype glyph = manager->glyphIndexForCharacterAtIndex(std::min(index, length - 1));
        fragment = manager->lineFragmentRectForGlyphAtIndex(glyph);
    }
    const QPointF origin = textContainerOrigin();
    // A line touching the container's top has nothing above it.
    if (!down && fragment.top() <= 0)
        return 0;
    const QRectF used = manager->usedRectForTextContainer(_textContainer);
    const qreal y = down ? fragment.bottom() + 1 : fragment.top() - 1;
    if (down && y >= used.bottom())
        return length;
    return characterIndexForPoint(QPointF(_goalX, y + origin.y()));
}

// --- Editing ---

UndoManager* TextView::undoManager()
{
    // Undo exists only through the delegate; with none, edits register nothing.
    return _delegate ? _delegate->undoManagerForTextView(this) : nullptr;
}

// The first query of an editing session sends textDidBeginEditing once; focusOutEvent clears the
// flag so the next session sends it again. Without storage nothing may change; without a delegate
// everything may.
bool TextView::shouldChangeTextInRange(const Range& range, const QString& replacementString)
{
    if (!textStorage())
        return false;
    if (!_didBeginEditing) {
        _didBeginEditing = true;
        if (_delegate)
            _delegate->textDidBeginEditing(this);
    }
    return !_delegate
           || _delegate->textViewShouldChangeTextInRangeReplacementString(this, range,
                                                                          replacementString);
}

void TextView::didChangeText()
{
    // What the delegate does to the frame and the container now is fitted afterwards.
    ++_userEditDepth;
    if (_delegate)
        _delegate->textDidChange(this);
    --_userEditDepth;
    // Fitting runs once here, after the depth is back down and the delegate's changes are in
    // place.
    sizeToFit();
    update();
}

// One undo step that consecutive typing extends: the storage and manager it belongs to, both
// checked before reuse, the step's id, the span typed so far and the text the first keystroke
// replaced, which undo puts back over the whole span.
struct TextView::TypingRun
{
    // Expires with the storage, so a run is not extended once its storage is gone even if the raw
    // pointer below compares equal.
    std::weak_ptr<const void> storageAlive;
    const TextStorage* storage = nullptr;
    QPointer<UndoManager> manager;
    quint64 step = 0;          // the undo step that holds the run (UndoManager::extensibleStep())
    Range range;               // the typed text
    AttributedString replaced; // the text the first character replaced
};

// Every edit other than typing comes here and so records its own undo step.
bool TextView::replaceCharactersAsUser(const Range& proposed, const AttributedString& text)
{
    return replaceCharacters(proposed, text, false);
}

bool TextView::replaceCharacters(const Range& proposed, const AttributedString& text, bool typing)
{
    // Any change but typing that goes on where the run ends starts afresh.
    std::shared_ptr<TypingRun> run = std::exchange(_typingRun, nullptr);
    if (!typing)
        run.reset();
    TextStorage* storage = textStorage();
    if (!storage)
        return false;
    const Range range = proposed.clampedTo(storage->length());
    // Replacing nothing with nothing is no change and reports false, like a refused change.
    if (range.isEmpty() && text.isEmpty())
        return false;
    if (!shouldChangeTextInRange(range, text.string()))
        return false;
    // The delegate may have changed the text meanwhile.
    const Range target = range.clampedTo(storage->length());
    const AttributedString old = storage->attributedString().attributedSubstringFromRange(target);
    UndoManager* manager = _allowsUndo ? undoManager() : nullptr;
    // Typing extends the run only when it inserts exactly where the run ends, into the same
    // storage and undo manager, and the manager can reopen the run's step; reopenStep comes last
    // so it is tried only once everything else matches.
    const bool extending = run && manager && run->manager == manager && run->storage == storage
                           && !run->storageAlive.expired() && target.isEmpty()
                           && target.location == run->range.end() && manager->reopenStep(run->step);
    // Raising the depth makes the storage callbacks only repaint; the selection is placed below.
    ++_userEditDepth;
    storage->replaceCharactersInRange(target, text);
    --_userEditDepth;
    if (extending) {
        run->range.length += text.length();
    } else if (manager && typing) {
        run = std::make_shared<TypingRun>();
        run->storageAlive = storage->lifetime();
        run->storage = storage;
        run->manager = manager;
        run->range = Range(target.location, text.length());
        run->replaced = old;
        registerTypingUndo(manager, storage, run);
        // The step id is read after registering so it names the step that holds this undo.
        run->step = manager->extensibleStep();
    } else if (manager) {
        registerReplacementUndo(manager, storage, Range(target.location, text.length()), old);
    }
    // The insertion point lands after the new text, and the delegate may move it.
    applySelection(Range(target.location + text.length(), 0), false, true);
    didChangeText();
    // What the delegate recorded for the change (a box growing to fit) joins the run's
    // step; a step of its own ends the run.
    if (typing && manager && run && manager == undoManager()
        && manager->extensibleStep() == run->step)
        _typingRun = std::move(run);
    return true;
}

// The undo holds the run itself rather than a copy of its range, and does nothing if the manager
// or the storage is gone by the time it runs.
void TextView::registerTypingUndo(UndoManager* undoManager, TextStorage* storage,
                                  const std::shared_ptr<const TypingRun>& run)
{
    const std::weak_ptr<const void> alive = storage->lifetime();
    const QPointer<UndoManager> manager(undoManager);
    undoManager->registerUndo(storage, [manager, alive, storage, run] {
        if (!manager || alive.expired())
            return;
        replaceForUndo(manager, storage, run->range, run->replaced);
    });
}

// Captures the range and the text to restore by value; like the typing undo, it is skipped when
// the manager or storage has gone.
void TextView::registerReplacementUndo(UndoManager* undoManager, TextStorage* storage,
                                       const Range& range, const AttributedString& replacement)
{
    const std::weak_ptr<const void> alive = storage->lifetime();
    const QPointer<UndoManager> manager(undoManager);
    undoManager->registerUndo(storage, [manager, alive, storage, range, replacement] {
        if (!manager || alive.expired())
            return;
        replaceForUndo(manager, storage, range, replacement);
    });
}

void TextView::replaceForUndo(UndoManager* undoManager, TextStorage* storage, const Range& range,
                              const AttributedString& replacement)
{
    const Range target = range.clampedTo(storage->length());
    const AttributedString old = storage->attributedString().attributedSubstringFromRange(target);
    TextView* view = viewShowing(storage);
    if (view)
        ++view->_userEditDepth;
    storage->replaceCharactersInRange(target, replacement);
    if (view)
        --view->_userEditDepth;
    registerReplacementUndo(undoManager, storage, Range(target.location, replacement.length()),
                            old);
    if (view) {
        // The restored text is selected without asking the delegate, and the delegate was not
        // asked before the change either.
        view->applySelection(Range(target.location, replacement.length()), false, false);
        view->didChangeText();
    }
}

// Typing goes through replaceCharacters with typing set, so it may extend the current undo run;
// the text takes the typing attributes.
void TextView::insertText(const QString& text)
{
    replaceCharacters(rangeForUserTextChange(), AttributedString(text, typingAttributes()), true);
}

// An empty or reversed span does nothing; adjust passes the span through
// selectionRangeForProposedRange at character granularity.
void TextView::deleteRange(qsizetype from, qsizetype to, bool adjust)
{
    if (to <= from)
        return;
    const Range range(from, to - from);
    replaceCharactersAsUser(
        adjust ? selectionRangeForProposedRange(range, SelectionGranularity::Character) : range,
        AttributedString());
}

// With a selection, deletes it; otherwise deletes the one grapheme before the caret, and nothing
// at 0 because deleteRange ignores the empty span.
void TextView::deleteBackward()
{
    const Range selection = selectedRange();
    if (!selection.isEmpty()) {
        replaceCharactersAsUser(rangeForUserTextChange(), AttributedString());
        return;
    }
    deleteRange(graphemeBoundary(selection.location, false), selection.location, false);
}

void TextView::deleteForward()
{
    const Range selection = selectedRange();
    if (!selection.isEmpty()) {
        replaceCharactersAsUser(rangeForUserTextChange(), AttributedString());
        return;
    }
    deleteRange(selection.location, graphemeBoundary(selection.location, true), false);
}

// --- Keys ---

bool TextView::handleKey(QKeyEvent* event, bool test)
{
    using Key = QKeySequence;
    // With test set, only reports whether the key would be handled, as ShortcutOverride needs;
    // otherwise performs it. The table maps Qt's standard bindings to a kind of move, a direction
    // and whether to extend the selection.
    enum Kind { Character, Word, Line, Vertical, Document };
    struct Move
    {
        Key::StandardKey key;
        Kind kind;
        bool forward;
        bool extend;
    };
    static const Move moves[] = {
        {Key::MoveToNextChar, Character, true, false},
        {Key::MoveToPreviousChar, Character, false, false},
        {Key::SelectNextChar, Character, true, true},
        {Key::SelectPreviousChar, Character, false, true},
        {Key::MoveToNextWord, Word, true, false},
        {Key::MoveToPreviousWord, Word, false, false},
        {Key::SelectNextWord, Word, true, true},
        {Key::SelectPreviousWord, Word, false, true},
        {Key::MoveToStartOfLine, Line, false, false},
        {Key::MoveToEndOfLine, Line, true, false},
        {Key::SelectStartOfLine, Line, false, true},
        {Key::SelectEndOfLine, Line, true, true},
        {Key::MoveToNextLine, Vertical, true, false},
        {Key::MoveToPreviousLine, Vertical, false, false},
        {Key::SelectNextLine, Vertical, true, true},
        {Key::SelectPreviousLine, Vertical, false, true},
        {Key::MoveToStartOfDocument, Document, false, false},
        {Key::MoveToEndOfDocument, Document, true, false},
        {Key::SelectStartOfDocument, Document, false, true},
        {Key::SelectEndOfDocument, Document, true, true},
    };
    const TextStorage* storage = textStorage();
    if (!storage)
        return false;

    for (const Move& move : moves) {
        if (!event->matches(move.key))
            continue;
        if (test)
            return true;
        const Range selection = selectedRange();
        const Direction direction = move.forward ? Direction::Forward : Direction::Backward;
        // A plain left or right move over a selection collapses it to that side instead of moving
        // one character past it.
        if (move.kind == Character && !move.extend && !selection.isEmpty()) {
            const qsizetype edge = move.forward ? selection.end() : selection.location;
            setSelection(edge, edge, SelectionGranularity::Character, direction, true);
            return true;
        }
        // Extending moves the focus itself; a plain move starts from the selection's side in the
        // direction of travel.
        const qsizetype from =
            move.extend ? _focus : (move.forward ? selection.end() : selection.location);
        qsizetype to = from;
        switch (move.kind) {
        case Character: to = graphemeBoundary(from, move.forward); break;
        case Word: to = wordBoundary(from, move.forward); break;
        case Line: to = lineBoundary(from, move.forward); break;
        case Vertical: to = verticalNeighbour(from, move.forward); break;
        case Document: to = move.forward ? storage->length() : 0; break;
        }
        // The flag keeps applySelection from clearing _goalX during up and down moves.
        _movingVertically = move.kind == Vertical;
        moveInsertionPoint(to, direction, move.extend);
        _movingVertically = false;
        return true;
    }

    // Runs the action only when not testing, and reports the key as handled either way.
    auto handled = [&](auto&& action) {
        if (!test)
            action();
        return true;
    };
    if (event->matches(Key::SelectAll))
        return handled([this] { selectAll(); });
    if (event->matches(Key::Copy))
        return handled([this] { copy(); });
    if (event->matches(Key::Cut))
        return handled([this] { cut(); });
    if (event->matches(Key::Paste))
        return handled([this] { paste(); });
    if (event->keyCombination() == pasteAndMatchStyleKeys)
        return handled([this] { pasteAndMatchStyle(); });
    // Undo keys count as handled only when an undo manager exists, so otherwise they reach
    // application shortcuts.
    if (event->matches(Key::Undo) || event->matches(Key::Redo)) {
        UndoManager* manager = _allowsUndo ? undoManager() : nullptr;
        if (!manager)
            return false;
        const bool redo = event->matches(Key::Redo);
        return handled([manager, redo] { redo ? manager->redo() : manager->undo(); });
    }
    if (event->matches(Key::DeleteStartOfWord)) {
        return handled([this] {
            const Range selection = selectedRange();
            if (!selection.isEmpty())
                deleteBackward();
            else
                deleteRange(wordBoundary(selection.location, false), selection.location, true);
        });
    }
    if (event->matches(Key::DeleteEndOfWord)) {
        return handled([this] {
            const Range selection = selectedRange();
            if (!selection.isEmpty())
                deleteForward();
            else
                deleteRange(selection.location, wordBoundary(selection.location, true), true);
        });
    }
    // The keypad modifier is dropped so keypad keys match; Backspace and Tab accept Shift but no
    // other modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == 0)
        return handled([this] { deleteBackward(); });
    if (event->matches(Key::Delete))
        return handled([this] { deleteForward(); });
    if (event->matches(Key::InsertParagraphSeparator) || event->matches(Key::InsertLineSeparator))
        return handled([this] { insertText(QStringLiteral("\n")); });
    if (event->key() == Qt::Key_Tab && (modifiers & ~Qt::ShiftModifier) == 0)
        return handled([this] { insertText(QStringLiteral("\t")); });

    const QString text = event->text();
    // Printable text without Control or Meta is typed; only its first character is checked for
    // printability.
    const bool commandKey = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    if (!text.isEmpty() && !commandKey && text.at(0).isPrint())
        return handled([this, text] { insertText(text); });
    // Keys left unhandled fall through to QWidget.
    return false;
}

// Extending keeps the anchor and moves the focus; otherwise both go to the new index.
void TextView::moveInsertionPoint(qsizetype focus, Direction direction, bool extend)
{
    if (extend)
        setSelection(_anchor, focus, SelectionGranularity::Character, direction, true);
    else
        setSelection(focus, focus, SelectionGranularity::Character, direction, true);
}

bool TextView::event(QEvent* event)
{
    // Keys the view edits with are not application shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a
        // matching shortcut.
        if (handleKey(key, true) && !yieldsToShortcuts(key)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event, false))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool TextView::focusNextPrevChild(bool)
{
    return false; // a tab is typed, not a move to the next widget
}

// --- Mouse ---

void TextView::startDrag(const QPointF& viewPoint, int clickCount)
{
    // A double click selects by word for the whole drag; the pressed index becomes the drag anchor
    // that dragTo reselects from.
    _dragging = true;
    _dragGranularity =
        clickCount >= 2 ? SelectionGranularity::Word : SelectionGranularity::Character;
    const qsizetype index = characterIndexForPoint(viewPoint);
    _dragAnchor = index;
    setSelection(index, index, _dragGranularity, Direction::None, true);
}

void TextView::dragTo(const QPointF& viewPoint)
{
    if (!_dragging)
        return;
    setSelection(_dragAnchor, characterIndexForPoint(viewPoint), _dragGranularity, Direction::None,
                 true);
}

// A plain press on selected text defers the decision: the point is kept so mouseMoveEvent can
// start dragSelection once the pointer moves far enough, and mouseReleaseEvent turns it into a
// click. Shift, double clicks or an empty selection give no deferral.
bool TextView::pressStartsDragOut(const QPointF& viewPoint, const QMouseEvent* event)
{
    _pressInSelection = false;
    const Range selection = selectedRange();
    LayoutManager* manager = layoutManager();
    if (selection.isEmpty() || !manager || (event->modifiers() & Qt::ShiftModifier)
        || event->type() == QEvent::MouseButtonDblClick)
        return false;
    const QPointF origin = textContainerOrigin();
    for (const QRectF& rect : manager->rectArrayForCharacterRange(selection, _textContainer)) {
        if (rect.translated(origin).contains(viewPoint)) {
            _pressInSelection = true;
            _pressPoint = viewPoint;
            return true;
        }
    }
    return false;
}

// Takes presses the superview forwards, with points in its coordinates; double clicks are told
// apart by event type, unlike in mousePressEvent.
void TextView::mouseDown(QMouseEvent* event)
{
    const QPointF point = convertPointFromSuperview(event->position());
    if (pressStartsDragOut(point, event)) {
        // Whether it is a drag or a click shows when the pointer moves or is released.
    } else if (event->modifiers() & Qt::ShiftModifier) {
        // Shift extends from the current anchor at character granularity.
        _dragging = true;
        _dragGranularity = SelectionGranularity::Character;
        _dragAnchor = _anchor;
        dragTo(point);
    } else {
        startDrag(point, event->type() == QEvent::MouseButtonDblClick ? 2 : 1);
    }
    // The press went to the superview; the rest of the drag comes here.
    if (isVisible() && !_grabbed) {
        grabMouse();
        _grabbed = true;
    }
}

// Buttons other than the left one are ignored so they reach the parent.
void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Widget coordinates are mapped back into view coordinates, undoing rotation and scale.
    const QPointF point = widgetToView().map(event->position());
    if (pressStartsDragOut(point, event))
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        _dragging = true;
        _dragGranularity = SelectionGranularity::Character;
        _dragAnchor = _anchor;
        dragTo(point);
    } else {
        startDrag(point, 1);
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    startDrag(widgetToView().map(event->position()), 2);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = widgetToView().map(event->position());
    if (_pressInSelection) {
        const QPointF moved = point - _pressPoint;
        // Example: with a drag distance of 10, a move of (6,8) is 10 away and starts dragging the
        // selection from the press point.
        if (std::hypot(moved.x(), moved.y())
            >= QGuiApplication::styleHints()->startDragDistance()) {
            _pressInSelection = false;
            dragSelection(_pressPoint);
        }
        return;
    }
    dragTo(point);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (_pressInSelection) {
        // A click in the selection without a drag places the insertion point there.
        _pressInSelection = false;
        startDrag(_pressPoint, 1);
    }
    // The release point updates the selection one last time before the drag ends.
    dragTo(widgetToView().map(event->position()));
    _dragging = false;
    if (_grabbed) {
        releaseMouse();
        _grabbed = false;
    }
}

// --- First responder ---

void TextView::makeFirstResponder()
{
    // A visible window is activated first so the focus takes effect in it.
    if (QWidget* top = window(); top && top->isVisible())
        top->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool TextView::isFirstResponder() const
{
    const QWidget* top = window();
    return top && top->focusWidget() == this;
}

void TextView::focusInEvent(QFocusEvent* event)
{
    resetCaretBlink();
    QWidget::focusInEvent(event);
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    // Stops the blink and repaints so the caret vanishes while unfocused.
    _caretTimer->stop();
    update();
    // Losing the active window keeps the editing going; the focus moving elsewhere ends it.
    const bool elsewhere =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (elsewhere)
        _typingRun.reset();
    if (elsewhere && _didBeginEditing) {
        _didBeginEditing = false;
        if (_delegate)
            _delegate->textDidEndEditing(this);
    }
    QWidget::focusOutEvent(event);
}

// Shows the caret at once and toggles it every half flash period while focused; with a flash time
// of zero it stays solid.
void TextView::resetCaretBlink()
{
    _caretVisible = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        _caretTimer->start(flash / 2);
    else
        _caretTimer->stop();
}

// --- Input methods ---

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Without storage the event is left for others.
    if (!textStorage()) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        Range range = rangeForUserTextChange();
        // Example: focus 10, replacement start -2, length 2 and commit "é" replace 8..10; a start
        // reaching before 0 is cut at 0. Without a replacement the commit replaces the selection.
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // The replacement is placed relative to the insertion point.
            range = selectionRangeForProposedRange(
                Range(std::max(qsizetype(0), _focus + event->replacementStart()),
                      event->replacementLength()),
                SelectionGranularity::Character);
        }
        // The preedit string below is only stored and drawn, never put into the storage.
        replaceCharactersAsUser(range, AttributedString(event->commitString(), typingAttributes()));
    }
    _preedit = event->preeditString();
    update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Positions are reported within the focus's paragraph, which is also the surrounding text.
    // Example: paragraph 20..30, focus 25 and anchor 5 give cursor 5 and anchor 0, since the
    // anchor is clamped into the paragraph.
    const TextStorage* storage = textStorage();
    const QString text = storage ? storage->string() : QString();
    const Range paragraph =
        storage && storage->length() > 0
            ? storage->attributedString().paragraphRange(std::min(_focus, text.size() - 1))
            : Range();
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle:
        // The caret rect is converted from view to widget coordinates, as Qt expects.
        return viewToWidget().mapRect(insertionPointRect(_focus)).toAlignedRect();
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return int(_focus - paragraph.location);
    case Qt::ImAnchorPosition:
        return int(std::clamp(_anchor, paragraph.location, paragraph.end()) - paragraph.location);
    case Qt::ImAbsolutePosition: return int(_focus);
    case Qt::ImSurroundingText: return text.mid(paragraph.location, paragraph.length);
    case Qt::ImCurrentSelection: {
        const Range selection = selectedRange();
        return text.mid(selection.location, selection.length);
    }
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    default: return QWidget::inputMethodQuery(query);
    }
}

// --- Drawing ---

Range TextView::glyphRangeToPaint(const QRect& exposed) const
{
    const LayoutManager* manager = layoutManager();
    const Range all = manager->glyphRangeForTextContainer(_textContainer);
    // The lines across the exposed band and two inches above and below it, across the
    // container's whole width, and one line more on either side, for ink that reaches past
    // its line (tall, raised or lowered glyphs, a large font's descent): a long text shown
    // in part, or a caret's blink, draws a few lines instead of all of them.
    constexpr qreal InkReach = 144;
    // The exposed widget rect is mapped back into container coordinates before the band is built.
    const QRectF band =
        viewToWidget().inverted().mapRect(QRectF(exposed)).translated(-textContainerOrigin());
    Range range = manager->glyphRangeForBoundingRect(
        QRectF(-1e9, band.top() - InkReach, 2e9, band.height() + 2 * InkReach), _textContainer);
    if (range.isEmpty())
        return range;
    Range line;
    // Widens to the whole line before the range's start and the whole line holding the glyph after
    // its end, each skipped at the container's edges. Example: a band starting at glyph 40 with
    // 35..40 as the previous line starts the range at 35.
    if (range.location > all.location) {
        manager->lineFragmentRectForGlyphAtIndex(range.location - 1, &line);
        range = Range(line.location, range.end() - line.location);
    }
    if (range.end() < all.end()) {
        manager->lineFragmentRectForGlyphAtIndex(range.end(), &line);
        range.length = line.end() - range.location;
    }
    return range;
}

// Draws in view coordinates clipped to the bounds: the selection highlight (inactive colours
// without focus), the glyphs near the exposed area, then the composition or the caret, then a drop
// marker.
void TextView::paintEvent(QPaintEvent* event)
{
    LayoutManager* manager = layoutManager();
    if (!manager || !textStorage())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setTransform(viewToWidget());
    painter.setClipRect(QRectF(QPointF(0, 0), boundsSize()));
    const QPointF origin = textContainerOrigin();

    const Range selection = selectedRange();
    if (!selection.isEmpty()) {
        const QColor highlight = palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                                 QPalette::Highlight);
        for (const QRectF& rect : manager->rectArrayForCharacterRange(selection, _textContainer))
            painter.fillRect(rect.translated(origin), highlight);
    }

    // save and restore keep whatever the layout manager sets on the painter from reaching the
    // caret drawing.
    painter.save();
    manager->drawGlyphsForGlyphRange(glyphRangeToPaint(event->rect()), origin, painter);
    painter.restore();

    const QRectF caret = insertionPointRect(_focus);
    if (!_preedit.isEmpty()) {
        // The composition floats at the insertion point, underlined, over what follows.
        QFont preeditFont = font();
        preeditFont.setUnderline(true);
        painter.setFont(preeditFont);
        const QRectF box =
            painter.boundingRect(QRectF(caret.topLeft(), QSizeF(0, caret.height())),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, _preedit);
        painter.fillRect(box, palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, _preedit);
    } else if (selection.isEmpty() && hasFocus() && _caretVisible) {
        painter.fillRect(QRectF(caret.x(), caret.y(), 1, caret.height()),
                         palette().color(QPalette::Text));
    }
    // A negative _dropIndex draws no marker.
    if (_dropIndex >= 0) {
        // Where a drop would insert.
        const QRectF drop = insertionPointRect(_dropIndex);
        painter.fillRect(QRectF(drop.x(), drop.y(), 1, drop.height()),
                         palette().color(QPalette::Text));
    }
}

} // namespace platform
