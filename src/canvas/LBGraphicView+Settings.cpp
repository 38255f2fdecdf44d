// The canvas's grid, snap, trim and postal-guideline settings, nudging the selection with
// the momentary hiding of its handles, and the space bar that scrolls by hand.

#include "canvas/LBGraphicView.h"

#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"

#include <QCursor>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

void LBGraphicView::setSnapsToGrid(bool snaps)
{
    _gvFlags.snapsToGrid = snaps;
}

// Returns 1 for grid above the graphics, 2 for below and 0 for none. Above wins if both flags were
// set.
qint64 LBGraphicView::showsGrid() const
{
    if (_gvFlags.showsGridAbove)
        return 1;
    return _gvFlags.showsGridBelow ? 2 : 0;
}

// Any mode other than 1 or 2 turns both flags off, which hides the grid.
void LBGraphicView::setShowsGrid(qint64 mode)
{
    _gvFlags.showsGridAbove = mode == 1;
    _gvFlags.showsGridBelow = mode == 2;
    update();
}

// The open document's spacing wins. Without a document, the "Grid Spacing" user default is used.
double LBGraphicView::gridSpacing() const
{
    if (const LBDocument* doc = document())
        return doc->gridSpacing();
    return platform::UserDefaults::standardUserDefaults().floatForKey(
        QStringLiteral("Grid Spacing"));
}

// Same precedence as gridSpacing, falling back to the "Grid Guide Spacing" default.
qint64 LBGraphicView::guideSpacing() const
{
    if (const LBDocument* doc = document())
        return doc->guideSpacing();
    return platform::UserDefaults::standardUserDefaults().integerForKey(
        QStringLiteral("Grid Guide Spacing"));
}

QColor LBGraphicView::gridColor() const
{
    // An unset (invalid) colour falls back to a light grey with each component at 0.8.
    return _gridColor.isValid() ? _gridColor : QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
}

void LBGraphicView::setGridColor(const QColor& color)
{
    // An unchanged colour causes no repaint.
    if (color == _gridColor)
        return;
    _gridColor = color;
    update();
}

void LBGraphicView::trimToPageAction(QObject* sender)
{
    Q_UNUSED(sender);
    toggleSetting(_trimToPage, QStringLiteral("Trim To Page"));
}

void LBGraphicView::postalGuidelinesAction(QObject* sender)
{
    Q_UNUSED(sender);
    toggleSetting(_drawPostalGuidelines, QStringLiteral("DrawPostalGuidelines"));
}

// Flips the view's own flag, saves the new value under the key, and repaints. Trim-to-page and
// postal guidelines both go through here.
void LBGraphicView::toggleSetting(bool& setting, const QString& key)
{
    setting = !setting;
    platform::UserDefaults::standardUserDefaults().setBool(setting, key);
    update();
}

// ==== Nudging =============================================================================

void LBGraphicView::moveSelectedGraphicsByPoint(const QPointF& delta)
{
    // Nudges the selection. A curve with selected control points moves only those points, walking
    // the indexes from last to first; every other graphic moves whole.
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.isEmpty())
        return;
    hideKnobsMomentarily();
    for (const LBGraphicPtr& graphic : selection) {
        auto* curve = dynamic_cast<LBCurvedLine*>(graphic.get());
        if (curve && !curve->selectedControlPoints().isEmpty()) {
            const QList<qsizetype> points = curve->selectedControlPoints();
            for (qsizetype i = points.size() - 1; i >= 0; --i)
                curve->moveControlPointAtIndex(points.at(i), delta.x(), delta.y());
        } else {
            graphic->moveBy(delta);
        }
    }

    // Snap to the guides only by less than a point either way: a nudge stays a nudge. The
    // search takes the size on screen.
    const QRectF bounds = document() ? LBDocument::boundsForGraphics(selection) : QRectF();
    // The guide search runs on the moved selection's bounds, with the size converted to screen
    // units and a 0.99 snap distance. Each axis of the correction is applied only if it is under a
    // point. For example, a guide 0.4 away pulls the selection onto it, while 1.5 away is ignored.
    // Without a document the bounds are empty and their corner is the origin.
    const QPointF snapped = checkDynamicGuidesAtPoint(
        bounds.topLeft(), QPointF(), bounds.size() * zoomFactor(), 0.99, selection);
    QPointF correction = snapped - bounds.topLeft();
    if (std::abs(correction.x()) >= 1.0)
        correction.setX(0.0);
    if (std::abs(correction.y()) >= 1.0)
        correction.setY(0.0);
    if (!correction.isNull()) {
        for (const LBGraphicPtr& graphic : selection)
            graphic->moveBy(correction);
    }

    // The dynamic guides shown by the search are hidden again when this timer fires.
    if (platform::UserDefaults::standardUserDefaults().boolForKey(
            QStringLiteral("Draw Dynamic Guides")))
        _hideDynamicGuidesTimer->start();
    setUndoActionName(QStringLiteral("Nudge"));
}

// Hides the selection's handles and the inspector during a nudge. Starting the single timer again
// on each nudge pushes its timeout back, so a run of arrow keys keeps them hidden.
void LBGraphicView::hideKnobsMomentarily()
{
    _unhideKnobsTimer->start();
    _gvFlags.knobsHidden = true;
    invalidateGraphics(selectedGraphics(false));
    orderOutInspectorWindow();
}

// Undoes hideKnobsMomentarily: handles come back, the timer stops and the inspector is refreshed
// from the canvas.
void LBGraphicView::unhideKnobs()
{
    _gvFlags.knobsHidden = false;
    invalidateGraphics(selectedGraphics(false));
    _unhideKnobsTimer->stop();
    updateInspectorFromCanvas();
}

void LBGraphicView::refreshSelectedGraphics()
{
    for (const LBGraphicPtr& graphic : selectedGraphics(false)) {
        graphic->refreshGraphic(true);
        graphic->didChange();
    }
}

// ==== Keys ================================================================================

namespace {

// A key that types: a letter or digit, punctuation or a symbol.
bool isTypingKey(const QKeyEvent* event)
{
    // Only the first character of the key's text decides whether it counts as typing. Keys with no
    // text, such as arrows, never count.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    return c.isLetterOrNumber() || c.isPunct() || c.isSymbol();
}

} // namespace

void LBGraphicView::keyPressEvent(QKeyEvent* event)
{
    // The Control modifier is forced on at the press and off at the release, whatever the event
    // reports, so flagsChanged always sees the new state.
    if (event->key() == Qt::Key_Control) {
        flagsChanged(event->modifiers() | Qt::ControlModifier);
        return;
    }
    keyDown(event);
}

void LBGraphicView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        flagsChanged(event->modifiers() & ~Qt::ControlModifier);
        return;
    }
    keyUp(event);
}

void LBGraphicView::keyDown(QKeyEvent* event)
{
    const QList<LBGraphicPtr> selection = selectedGraphics(true);
    // A typing key on a single selected text box that is not being edited is held until its
    // release, which starts the editing. The same key is not handled as a shortcut here.
    _typingKeyDown = selection.size() == 1 && selection.first()->isTextBox() && !_editingGraphic
                     && isTypingKey(event);
    if (_typingKeyDown)
        return; // the key up starts the editing
    if (event->key() == Qt::Key_Space) {
        // Auto-repeat presses are ignored, so holding the space bar sets the hand cursor only
        // once.
        if (!event->isAutoRepeat()) {
            _spaceKeyIsDown = true;
            invalidateCursorRects();
            setCursor(Qt::OpenHandCursor);
        }
        return;
    }
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // Arrows nudge by one point, or by the larger shift step with Shift held. Keys not listed go
    // to QWidget's default handling.
    switch (event->key()) {
    case Qt::Key_Left: return shift ? moveLeftAndModifySelection(this) : moveLeft(this);
    case Qt::Key_Right: return shift ? moveRightAndModifySelection(this) : moveRight(this);
    case Qt::Key_Up: return shift ? moveUpAndModifySelection(this) : moveUp(this);
    case Qt::Key_Down: return shift ? moveDownAndModifySelection(this) : moveDown(this);
    case Qt::Key_Backspace: return deleteBackward(this);
    case Qt::Key_Delete: return deleteForward(this);
    case Qt::Key_Escape: return cancelOperation(this);
    case Qt::Key_Return:
    case Qt::Key_Enter: return insertNewline(this);
    default: QWidget::keyPressEvent(event);
    }
}

void LBGraphicView::keyUp(QKeyEvent* event)
{
    const QList<LBGraphicPtr> selection = selectedGraphics(true);
    // Only the release of a key this canvas took as typing: the release of a key pressed
    // while a box was being edited (a menu's key that ended the editing) starts nothing.
    if (_typingKeyDown && selection.size() == 1 && selection.first()->isTextBox()
        && !_editingGraphic && isTypingKey(event)) {
        _typingKeyDown = false;
        startEditingGraphic(selection.first(), nullptr, true);
        invalidateCursorRects();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        // On release the cursor is recomputed for the zone under the pointer, taken from the
        // global position and converted to canvas coordinates.
        if (!event->isAutoRepeat()) {
            _spaceKeyIsDown = false;
            invalidateCursorRects();
            updateCursorFromZones(convertFromWidget(mapFromGlobal(QCursor::pos())));
        }
        return;
    }
    QWidget::keyReleaseEvent(event);
}

namespace {

double shiftStep(double gridSpacing)
{
    // The Shift step is the grid spacing, or 10 points when the spacing is 1 or less. For example,
    // a spacing of 18 gives 18 and a spacing of 0.5 gives 10.
    return gridSpacing <= 1.0 ? 10.0 : gridSpacing;
}

} // namespace

void LBGraphicView::moveLeft(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(-1.0, 0.0));
}

void LBGraphicView::moveRight(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(1.0, 0.0));
}

void LBGraphicView::moveUp(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(0.0, -1.0));
}

void LBGraphicView::moveDown(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(0.0, 1.0));
}

void LBGraphicView::moveLeftAndModifySelection(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(-shiftStep(gridSpacing()), 0.0));
}

void LBGraphicView::moveRightAndModifySelection(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(shiftStep(gridSpacing()), 0.0));
}

void LBGraphicView::moveUpAndModifySelection(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(0.0, -shiftStep(gridSpacing())));
}

void LBGraphicView::moveDownAndModifySelection(QObject*)
{
    moveSelectedGraphicsByPoint(QPointF(0.0, shiftStep(gridSpacing())));
}

// Delete and Backspace both delete the selection.
void LBGraphicView::deleteForward(QObject* sender)
{
    delete_(sender);
}

void LBGraphicView::deleteBackward(QObject* sender)
{
    delete_(sender);
}

void LBGraphicView::cancelOperation(QObject*)
{
    // The first case that applies ends text editing, after which the method returns.
    if (_editingGraphic && _editorView) {
        // Escape ends the editing of a text, as a click beside it does, but leaves its box
        // selected: the keys come to the canvas again.
        const LBGraphicPtr edited = sharedGraphic(_editingGraphic);
        endEditing();
        platform::NotificationCenter::defaultCenter().post(LBStopEditingTextDuringDrag, this);
        if (edited && !graphicIsSelected(edited.get()))
            selectGraphic(edited);
        invalidateGraphic(edited.get());
        setFocus();
        return;
    }
    // A re-crop is taken back whole by cancelCrop().
    if (_imageGraphicForCrop)
        cancelCrop();
    // In Bezier mode, Escape ends the curve being drawn. finishBezierCurve keeps it if it has two
    // or more points.
    if (_windowController && _windowController->bezierMode()) {
        // A curve of fewer than two points goes without a redo step.
        finishBezierCurve();
        invalidateCursorRects();
    }
}

void LBGraphicView::insertNewline(QObject*)
{
    // Return only finishes a crop in progress; otherwise it does nothing.
    if (_imageGraphicForCrop)
        finishCroppingImage();
}
