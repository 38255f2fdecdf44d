/*
 * Edits text boxes in place on the canvas. startEditingWithEvent takes the shared editor, made on
 * first use, or a fresh one while the shared one is busy. setupEditor joins that editor to the
 * box's text, the view and the box as delegate, and registers an observer of the box's changes
 * that calls placeEditor each time. textDidChange grows the box and places the editor again.
 * endEditingInView and editedBoxWillBeDeleted drop the observer and detach the editor through
 * releaseEditor, which frees a private editor and marks the shared one free.
 */
#include "canvas/TextEditingController.h"

#include "graphics/CanvasView.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/FontManager.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"

#include <QMouseEvent>

using platform::Range;

namespace {

// Used as a container or maximum size so that lines run with no wrapping width and the height
// never limits the text.
constexpr double Unlimited = 1000000.0;

// Turns other than the right angles leave the editor upright.
bool isObliqueAngle(double degrees)
{
    // Only these exact values count as right angles: 89.999 is oblique and leaves the editor
    // upright.
    for (double right : {0.0, 90.0, 180.0, 270.0, -90.0, -180.0, -270.0})
        if (degrees == right)
            return false;
    return true;
}

} // namespace

TextEditingController& TextEditingController::shared()
{
    // Built on the first call and kept for the life of the process; the private constructor allows
    // no other controller.
    static TextEditingController controller;
    return controller;
}

LBTextView* TextEditingController::textAreaFieldEditor()
{
    // Every call makes a new editor, with unlimited text space, no inset and undo on. Its 100×100
    // frame is replaced by setupEditor's setFrame.
    auto layoutManager = std::make_unique<platform::LayoutManager>();
    layoutManager->setTextContainer(
        std::make_unique<platform::TextContainer>(QSizeF(Unlimited, Unlimited)));
    auto* editor = new LBTextView(QRectF(0, 0, 100, 100), std::move(layoutManager));
    editor->setTextContainerInset(QSizeF(0, 0));
    editor->setAllowsUndo(true);
    return editor;
}

bool TextEditingController::textAreaFieldEditorInUse() const
{
    // The QPointer is null once the shared editor is destroyed, so a destroyed editor never counts
    // as busy.
    return _sharedEditorInUse && _sharedEditor;
}

void TextEditingController::startEditingWithEvent(LBTextArea& box, QMouseEvent* event,
                                                  CanvasView& view, bool selectContents)
{
    LBTextView* editor = nullptr;
    if (textAreaFieldEditorInUse()) {
        // Not equal to _sharedEditor, so releaseEditor frees it when its edit ends.
        editor = textAreaFieldEditor();
    } else {
        if (!_sharedEditor) {
            _sharedEditor = textAreaFieldEditor();
            // A canvas that goes away takes its subviews with it.
            QObject::connect(_sharedEditor.data(), &QObject::destroyed,
                             [this] { _sharedEditorInUse = false; });
        }
        editor = _sharedEditor;
        _sharedEditorInUse = true;
    }
    setupEditor(box, editor, view);

    // An empty box only, so the text already there keeps its own font.
    if (const auto font = platform::FontManager::sharedFontManager().selectedFont();
        font && box.contents()->length() == 0)
        editor->setFont(*font);

    box.didChange();
    editor->makeFirstResponder();
    // Passed after the editor becomes first responder so the click sets the caret in the text.
    if (event)
        editor->mouseDown(event);
    platform::NotificationCenter::defaultCenter().post(LBStartEditingText, &box);
    // This comes after the click, so the whole-text selection replaces the caret the click placed.
    if (selectContents && box.textEditor())
        box.textEditor()->setSelectedRange(Range(0, box.contents()->length()));
}

void TextEditingController::setupEditor(LBTextArea& box, platform::TextView* editor,
                                        CanvasView& view)
{
    const QRectF b = box.bounds();
    platform::TextContainer* container = editor->textContainer();
    // An auto-resizing box, or one at most one unit wider than the minimum, gets an editor that
    // grows sideways. Otherwise a 200-wide box gets a 200 × Unlimited container, and lines wrap at
    // the box's width.
    if (box.autoResizeTextBox() || b.width() <= LBTextArea::minSize().width() + 1) {
        container->setContainerSize(QSizeF(Unlimited, Unlimited));
        editor->setHorizontallyResizable(true);
    } else {
        container->setContainerSize(QSizeF(b.width(), Unlimited));
        editor->setHorizontallyResizable(false);
    }
    editor->setMinSize(QSizeF(1, 1));
    editor->setMaxSize(QSizeF(Unlimited, Unlimited));
    editor->setVerticallyResizable(true);
    editor->setFrame(b);

    // Merge fields show as the canvas names them (an imported column by its title), as
    // they do when the box is not edited; the text keeps them as they are.
    editor->layoutManager()->setShownTextOfRuns(
        LBQFieldAttributeName,
        [&view](const QString& fieldText) { return view.shownFieldName(fieldText); });
    // Added as a layout manager of the box's own text, so typing changes the box's contents
    // directly; a box with no contents shares nothing.
    if (box.contents())
        box.contents()->addLayoutManager(editor->layoutManager());
    view.addSubview(editor);
    view.setEditingGraphic(&box, editor);
    box.setTextEditor(editor, &view);
    // Caret at the start; startEditingWithEvent replaces it when asked to select everything.
    editor->setSelectedRange(Range(0, 0));
    editor->setDelegate(&box);

    placeEditor(box, *editor);
    // The text, the block alignment, the bounds and the turn may change while the box is
    // edited (typing, the inspector's panes, undo): the editor goes where the text goes.
    box.setEditorFollower(platform::NotificationCenter::defaultCenter().addObserver(
        LBGraphicDidChange, static_cast<const LBGraphic*>(&box),
        [this, &box](const platform::Notification&) {
            // The editor is looked up at each change, so a change after the box lost its editor
            // moves nothing.
            if (platform::TextView* current = box.textEditor())
                placeEditor(box, *current);
        }));
}

void TextEditingController::placeEditor(LBTextArea& box, platform::TextView& editor)
{
    const QRectF b = box.bounds();
    // Only a fixed-width editor follows the box's width; a sideways-growing one is widened by
    // textDidChange.
    if (!editor.isHorizontallyResizable()) {
        // Lines break where the box breaks them.
        platform::TextContainer* container = editor.textContainer();
        // Set only when the width differs, leaving the layout alone otherwise.
        if (container && container->containerSize().width() != b.width())
            container->setContainerSize(QSizeF(b.width(), Unlimited));
        if (editor.frame().width() != b.width())
            editor.setFrameSize(QSizeF(b.width(), editor.frame().height()));
    }
    const QSizeF delta = box.contents()
                             ? box.blockAlignmentDeltaForText(box.contents()->attributedString())
                             : QSizeF();
    // For bounds at (50, 100) and an alignment delta of (0, 30), the editor's origin is (50, 130).
    const QPointF origin = b.topLeft() + QPointF(delta.width(), delta.height());
    // For example, 30° of its own plus 60° from its group is 90°, and the editor turns; 45° in all
    // leaves it upright.
    const double rho = box.rotation() + box.groupRotation();
    if (rho != 0 && !isObliqueAngle(rho)) {
        // The box turns its drawing about its centre; the editor turns about its origin.
        editor.setFrameOrigin(box.rotatedPoint(origin, false));
        editor.setFrameRotation(rho);
    } else {
        editor.setFrameRotation(0);
        editor.setFrameOrigin(origin);
    }
}

void TextEditingController::endEditingInView(LBTextArea& box, CanvasView* view)
{
    // Dropped before the check, so a box not edited by this view also stops being followed.
    box.setEditorFollower({});
    if (!view || view->editingGraphic() != &box)
        return;
    platform::NotificationCenter::defaultCenter().post(LBEndEditingTextNotification, &box);
    if (platform::TextView* editor = view->editorView())
        releaseEditor(box, editor);
    view->setEditingGraphic(nullptr, nullptr);
}

void TextEditingController::releaseEditor(LBTextArea& box, platform::TextView* editor)
{
    box.setEditorFollower({});
    // Put back upright at the box's top-left, so the shared editor starts its next edit unturned.
    if (editor->frameRotation() != 0) {
        editor->setFrameOrigin(box.bounds().topLeft());
        editor->setFrameRotation(0);
    }
    editor->setDelegate(nullptr);
    editor->removeFromSuperview();
    // Removes the field-name function, which captured the view by reference.
    editor->layoutManager()->setShownTextOfRuns(QString(), nullptr);
    if (box.contents())
        box.contents()->removeLayoutManager(editor->layoutManager());
    if (editor != _sharedEditor)
        editor->deleteLater(); // it may be the one handling the event that ends the edit
    else
        _sharedEditorInUse = false;
}

void TextEditingController::editedBoxWillBeDeleted(LBTextArea& box)
{
    box.setEditorFollower({});
    platform::TextView* editor = box.textEditor();
    if (!editor)
        return;
    CanvasView* view = box.editingView();
    releaseEditor(box, editor);
    // The view is cleared only if it still edits this box.
    if (view && view->editingGraphic() == &box)
        view->setEditingGraphic(nullptr, nullptr);
}

void TextEditingController::textDidChange(LBTextArea& box, platform::TextView* editor)
{
    const bool horizontallyResizable = editor->isHorizontallyResizable();
    const std::optional<LBTextArea::EditingGrowth> growth =
        box.growthToFitEditedText(horizontallyResizable);
    // No growth means the box already fits its text, and nothing moves.
    if (!growth)
        return;

    if (horizontallyResizable) {
        if (box.textEditor() && growth->widthGrowth != 0) {
            // The frame and container widen by the same amount; a 120-wide editor that grows by 15
            // becomes 135 wide, and so does its container.
            editor->setFrameSize(editor->frame().size() + QSizeF(growth->widthGrowth, 0));
            platform::TextContainer* container = editor->textContainer();
            container->setContainerSize(container->containerSize()
                                        + QSizeF(growth->widthGrowth, 0));
        }
        // Reached whenever a sideways-growing editor brings growth, even with no width change.
        box.cancelAutoResizeBounds();
    }
    box.setBounds(growth->bounds);
    // The box grew from its left edge moved by the shift, and a turned box turns about its
    // new centre: the editor goes with its text.
    placeEditor(box, *editor);

    // The palette may not exist, and then nothing moves.
    if (InspectorPalette* palette = LBProcessState::inspectorPalette())
        palette->centerWindowUnderSelectedGraphics();
}
