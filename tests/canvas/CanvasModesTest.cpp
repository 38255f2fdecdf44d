// The canvas outside mouse tracking: which cursor shows where, what the keys do, which
// commands the menus offer, the contextual menu, the questions before a quick page or a
// paper is placed, and graphics dropped into the favourites during a drag.

#include "CanvasTestSupport.h"
#include "RecordedAlerts.h"

#include "canvas/LBPlaceholderSettings.h"
#include "graphics/InspectorPalette.h"

#include "platform/core/TextForms.h"
#include "platform/drawing/Image.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TextView.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"
#include "shapes/LBRoundedRect.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>

namespace {

using Kind = LBGraphicView::CursorKind;

class CanvasModes : public CanvasTest
{
protected:
    // Builds one key event of the given type and delivers it with sendEvent, so the canvas has
    // finished handling it when this returns. The text defaults to empty and the modifiers to
    // none.
    void key(QEvent::Type type, int code, const QString& text = {},
             Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(type, code, modifiers, text);
        QApplication::sendEvent(canvas, &event);
    }
    // Sends a press and then its release. The order matters:
    // TypingOnOneTextBoxStartsEditingOnRelease shows that some actions happen only on the release.
    void typeKey(int code, const QString& text = {}, Qt::KeyboardModifiers modifiers = {})
    {
        key(QEvent::KeyPress, code, text, modifiers);
        key(QEvent::KeyRelease, code, text, modifiers);
    }
    // The alerts asked from now on, each answered with the response.
    void answerAlerts(platform::Alert::Response response)
    {
        // Clearing first means the record holds only the alerts raised after this call, which the
        // size() and first() checks in the quick page and paper tests rely on.
        _alerts.clear();
        _alerts.answerEvery(response);
    }
    // Shared by every test in the fixture, and reset by answerAlerts.
    RecordedAlerts _alerts;

    // A kit picture (a quick page or a paper) waiting to be placed.
    std::shared_ptr<LBImage> kitPicture(qint64 type)
    {
        auto image = std::make_shared<LBImage>();
        // Fixed 100 by 80 bounds give the picture a size before insertGraphic places it.
        image->setBounds(QRectF(0, 0, 100, 80));
        image->setSpecialImageType(type);
        return image;
    }
    // Removes both remembered quick page answers from the standard user defaults, so each quick
    // page case starts with no answer. The defaults are not reset per test, so the quick page test
    // also calls this at its end.
    static void clearQuickPageDefaults()
    {
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(QStringLiteral("DisableQuickPageConfirmation"));
        defaults.removeObjectForKey(QStringLiteral("AutoQuickPageConformation"));
    }
};

} // namespace

// ==== Cursors ============================================================================

TEST_F(CanvasModes, HandleZonesShowResizeOrWithCtrlRotateCursors)
{
    // The rectangle spans x 100 to 300 and y 100 to 200. The rows probe one unit inside each
    // corner and the middle of each edge.
    auto r = add("r", QRectF(100, 100, 200, 100));
    canvas->selectGraphic(r);
    struct Row
    {
        QPointF at;
        Kind resize;
        Kind rotate;
    };
    // Each row gives the cursor expected with no modifier and with Control held. The edge
    // midpoints expect VResize or HResize. The lower corners expect the diagonal kind named for
    // the opposite upper corner: lower-left gives UpperRightResize and lower-right gives
    // UpperLeftResize. Each rotate kind is named for its own zone.
    const Row rows[] = {
        {{101, 101}, Kind::UpperLeftResize, Kind::UpperLeftRotate},
        {{200, 100}, Kind::VResize, Kind::UpperMiddleRotate},
        {{299, 101}, Kind::UpperRightResize, Kind::UpperRightRotate},
        {{101, 150}, Kind::HResize, Kind::MiddleLeftRotate},
        {{299, 150}, Kind::HResize, Kind::MiddleRightRotate},
        {{101, 199}, Kind::UpperRightResize, Kind::LowerLeftRotate},
        {{200, 199}, Kind::VResize, Kind::LowerMiddleRotate},
        {{299, 199}, Kind::UpperLeftResize, Kind::LowerRightRotate},
    };
    for (const Row& row : rows)
        EXPECT_EQ(canvas->cursorKindAtPoint(row.at), row.resize) << row.at.x() << "," << row.at.y();
    // Reporting Control through flagsChanged switches the same zones from resize to rotate kinds,
    // so every row is checked again.
    canvas->flagsChanged(Qt::ControlModifier);
    for (const Row& row : rows)
        EXPECT_EQ(canvas->cursorKindAtPoint(row.at), row.rotate) << row.at.x() << "," << row.at.y();
    // Clearing the modifiers must bring the resize cursor back, checked on the upper-left corner.
    canvas->flagsChanged({});
    EXPECT_EQ(canvas->cursorKindAtPoint(rows[0].at), Kind::UpperLeftResize);

    // Inside, away from the handles, the arrow.
    EXPECT_EQ(canvas->cursorKindAtPoint(QPointF(200, 150)), Kind::Arrow);
    // Two selected graphics show no handle zones.
    canvas->selectGraphic(add("s", QRectF(400, 400, 50, 50)));
    // This point was a handle zone while one graphic was selected. Now it shows the arrow.
    EXPECT_EQ(canvas->cursorKindAtPoint(QPointF(101, 101)), Kind::Arrow);
}

TEST_F(CanvasModes, KnobCurveFieldTextAndHandZones)
{
    // A rounded rectangle's corner knob.
    auto rounded = std::make_shared<LBRoundedRect>();
    rounded->setBounds(QRectF(100, 100, 100, 60));
    // Undo registration is off while inserting, so the set-up leaves no undo step. The same
    // pattern is used wherever this file inserts a graphic directly.
    undo()->disableUndoRegistration();
    document->insertGraphic(rounded, 0, 1);
    undo()->enableUndoRegistration();
    canvas->selectGraphic(rounded);
    // The knob point goes through rotatedPoint before the lookup, so the probe uses the point
    // returned after rotation rather than the raw knob point.
    const QPointF knob = rounded->rotatedPoint(rounded->modifierKnob1Point(), false);
    EXPECT_EQ(canvas->cursorKindAtPoint(knob), Kind::ModifierKnob);
    canvas->clearSelection();

    // A curve's points and their handles.
    auto curve = std::make_shared<LBCurvedLine>();
    curve->addControlPointAndModifiersAtPoint(QPointF(300, 300));
    curve->addControlPointAndModifiersAtPoint(QPointF(330, 350)); // on an edge, off its handles
    curve->addControlPointAndModifiersAtPoint(QPointF(400, 320));
    undo()->disableUndoRegistration();
    document->insertGraphic(curve, 0, 1);
    undo()->enableUndoRegistration();
    canvas->selectGraphic(curve);
    // The probe point comes from the curve itself rather than from a fixed coordinate.
    EXPECT_EQ(canvas->cursorKindAtPoint(curve->controlPointAtIndex(1, true)), Kind::BezierControl);
    canvas->clearSelection();

    // In text mode a text box shows the I-beam, and its merge field the field cursor.
    auto box = addTextBox(QRectF(50, 400, 200, 40), QStringLiteral("Hello"));
    // Outside text mode the box shows the arrow. Setting host->text turns text mode on, and
    // invalidateCursorRects makes the canvas rebuild its cursor zones before the next lookup.
    EXPECT_EQ(canvas->cursorKindAtPoint(QPointF(100, 410)), Kind::Arrow);
    host->text = true;
    canvas->invalidateCursorRects();
    EXPECT_EQ(canvas->cursorKindAtPoint(QPointF(100, 410)), Kind::IBeam);
    // Text mode is switched off again so the space bar checks start from the arrow.
    host->text = false;

    // The space bar: the open hand everywhere.
    key(QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(canvas->cursorKindAtPoint(QPointF(100, 410)), Kind::OpenHand);
    key(QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(canvas->cursorKindAtPoint(QPointF(100, 410)), Kind::Arrow);

    // Every picture cursor is made from its picture.
    for (int k = int(Kind::BezierTool); k <= int(Kind::UpperLeftRotate); ++k) {
        const QCursor cursor = LBGraphicView::cursorForKind(Kind(k));
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << k;
        EXPECT_EQ(cursor.pixmap().devicePixelRatio(), 2.0) << k;
    }
    // The field popup cursor's hot spot is checked on its own, at (8,5).
    EXPECT_EQ(LBGraphicView::cursorForKind(Kind::FieldPopup).hotSpot(), QPoint(8, 5));
}

TEST_F(CanvasModes, FieldRunsGetTheFieldCursor)
{
    auto box = addTextBox(QRectF(100, 100, 300, 60), QStringLiteral("To FIELD end"));
    // Range(3, 5) covers "FIELD" in "To FIELD end". The map gives the field a property name and a
    // date format index.
    box->contents()->addAttribute(
        LBQFieldAttributeName,
        QVariantMap{{QStringLiteral("LBPropertyName"), QStringLiteral("Date")},
                    {QStringLiteral("LBDateFormatIndex"), 1}},
        platform::Range(3, 5));
    // The box lists rollover rectangles for its field runs as strings in box coordinates. The
    // first rectangle of the first entry is parsed, then moved by the box's top-left to give
    // canvas coordinates.
    const QVariantMap entry = box->fieldRolloverArray()->value(0);
    const QRectF run =
        platform::rectFromString(
            entry.value(QStringLiteral("LBRolloverRectArray")).toList().value(0).toString())
            .translated(box->bounds().topLeft());
    // Rebuilds the cursor zones after the attribute was added, so the field zone exists for the
    // lookup below.
    canvas->invalidateCursorRects();
    EXPECT_EQ(canvas->cursorKindAtPoint(run.center()), Kind::FieldPopup);
    // The box spans y 100 to 160, so (105,150) lies inside the box but off the field run, and it
    // shows the arrow.
    EXPECT_EQ(canvas->cursorKindAtPoint(QPointF(105, 150)), Kind::Arrow);
    // Not while the box is edited.
    canvas->startEditingGraphic(box, nullptr, false);
    canvas->invalidateCursorRects();
    EXPECT_EQ(canvas->cursorKindAtPoint(run.center()), Kind::Arrow);
}

// ==== Keys ===============================================================================

TEST_F(CanvasModes, TypingOnOneTextBoxStartsEditingOnRelease)
{
    auto box = addTextBox(QRectF(100, 100, 200, 40), QStringLiteral("Hello"));
    canvas->selectGraphic(box);
    key(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(canvas->editingGraphic(), nullptr); // nothing on the press
    key(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
    ASSERT_EQ(canvas->editingGraphic(), box.get());
    // Editing starts with the whole text selected, Range(0, 5) for "Hello".
    EXPECT_EQ(canvas->editorView()->selectedRange(), platform::Range(0, 5));
    EXPECT_EQ(box->contents()->string(), QStringLiteral("Hello")); // no "a" typed
}

TEST_F(CanvasModes, KeysGoToTheirActions)
{
    // Two text boxes: typing goes to the key map (nothing), arrows nudge.
    auto a = addTextBox(QRectF(100, 100, 200, 40), QStringLiteral("A"));
    auto b = addTextBox(QRectF(100, 200, 200, 40), QStringLiteral("B"));
    canvas->selectGraphic(a);
    // Both boxes end up selected; with two selected, typing starts no editing.
    canvas->selectGraphic(b);
    typeKey(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(canvas->editingGraphic(), nullptr);

    struct Row
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QPointF moved;
    };
    // Each row gives the offset one stroke should move the first box. Plain arrows move it by 1,
    // and Shift moves it by 9 under the document's grid at this point.
    const Row rows[] = {
        {Qt::Key_Left, {}, {-1, 0}},
        {Qt::Key_Right, {}, {1, 0}},
        {Qt::Key_Up, {}, {0, -1}},
        {Qt::Key_Down, {}, {0, 1}},
        {Qt::Key_Left, Qt::ShiftModifier, {-9, 0}},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 9}},
    };
    for (const Row& row : rows) {
        // The offset is measured from the top-left before each stroke, so the rows do not depend
        // on earlier moves.
        const QPointF before = a->bounds().topLeft();
        typeKey(row.key, {}, row.modifiers);
        EXPECT_EQ(a->bounds().topLeft() - before, row.moved) << row.key;
    }
    // With the grid spacing set to 1, the same Shift stroke moves the box by 10 instead, so the
    // Shift step follows the document's grid.
    document->setGridSpacing(1.0, false);
    const QPointF before = a->bounds().topLeft();
    typeKey(Qt::Key_Right, {}, Qt::ShiftModifier);
    EXPECT_EQ(a->bounds().topLeft() - before, QPointF(10, 0));

    // Backspace deletes the selection.
    typeKey(Qt::Key_Backspace);
    EXPECT_EQ(document->pageGraphics().at(1).size(), 0);
}

TEST_F(CanvasModes, EscapeAndReturnEndCropAndCurveDrawing)
{
    auto photo = std::make_shared<LBImage>();
    photo->setBounds(QRectF(0, 0, 300, 150));
    // The photo gets a 30 by 15 bitmap shown at 300 by 150.
    photo->setImage(
        platform::Image::fromBitmap(QImage(30, 15, QImage::Format_RGB32), QSizeF(300, 150)),
        LBGraphic::FillImageType);
    undo()->disableUndoRegistration();
    document->insertGraphic(photo, 0, 1);
    undo()->enableUndoRegistration();
    canvas->selectGraphic(photo);

    // crop() puts the selected photo into crop mode, and croppingImage reports it. Escape leaves
    // crop mode and the page is back to the photo alone.
    canvas->crop();
    ASSERT_EQ(canvas->croppingImage(), photo.get());
    typeKey(Qt::Key_Escape);
    EXPECT_EQ(canvas->croppingImage(), nullptr);
    EXPECT_EQ(document->pageGraphics().at(1).size(), 1); // the made rectangle went

    // A second crop, ended with Return, leaves one graphic that is an image crop, and no undo
    // group stays open.
    canvas->crop();
    typeKey(Qt::Key_Return);
    EXPECT_EQ(canvas->croppingImage(), nullptr);
    ASSERT_EQ(document->pageGraphics().at(1).size(), 1);
    EXPECT_TRUE(document->pageGraphics().at(1).first()->isImageCrop());
    EXPECT_EQ(undo()->groupingLevel(), 0);

    // Escape on a curve of one point removes it without a redo step.
    auto curve = std::make_shared<LBCurvedLine>();
    curve->addControlPointAndModifiersAtPoint(QPointF(10, 10));
    undo()->disableUndoRegistration();
    document->insertGraphic(curve, 0, 1);
    undo()->enableUndoRegistration();
    // The curve has a single point and is put into Bézier editing with host->bezier set. Escape
    // must end the mode, remove the curve from the page and leave nothing to redo.
    host->bezier = true;
    canvas->setEditingBezierGraphic(curve);
    typeKey(Qt::Key_Escape);
    EXPECT_FALSE(host->bezier);
    EXPECT_EQ(document->indexOfGraphic(curve, 1), -1);
    EXPECT_FALSE(undo()->canRedo());
}

// ==== Menus ==============================================================================

TEST_F(CanvasModes, MenuValidationFollowsTheSelection)
{
    auto a = add("a", QRectF(10, 10, 50, 50));
    auto b = add("b", QRectF(100, 10, 50, 50));
    auto c = add("c", QRectF(200, 10, 50, 50));
    auto photo = std::make_shared<LBImage>();
    photo->setBounds(QRectF(300, 300, 100, 100));
    undo()->disableUndoRegistration();
    document->insertGraphic(photo, 0, 1);
    undo()->enableUndoRegistration();

    // One QAction is reused for every check. check sets its object name to the selector string and
    // blanks its text before validating, so any text read afterwards was set by that validation.
    QAction item;
    const auto check = [&](const char* action) {
        item.setObjectName(QLatin1String(action));
        item.setText(QString());
        return canvas->validateMenuItem(&item);
    };
    // Nothing selected.
    EXPECT_FALSE(check("delete:"));
    EXPECT_FALSE(check("makeSameWidth:"));
    EXPECT_TRUE(check("selectAll:"));
    EXPECT_FALSE(check("cropUncrop:"));
    EXPECT_FALSE(check("postalGuidelinesAction:"));
    // Validation sets the item's title even when it returns false.
    EXPECT_EQ(item.text(), QStringLiteral("Show Postal Guidelines"));
    // Trim to Page is enabled with nothing selected, and it is left unchecked.
    EXPECT_TRUE(check("trimToPageAction:"));
    EXPECT_FALSE(item.isChecked());

    // A photo: crop titled "Crop Image", masks, but no placeholder sheet to define with.
    canvas->selectGraphic(photo);
    EXPECT_TRUE(check("cropUncrop:"));
    EXPECT_EQ(item.text(), QStringLiteral("Crop Image"));
    EXPECT_TRUE(check("maskImage:"));
    EXPECT_FALSE(check("defineAsPlaceholder:"));
    canvas->clearSelection();

    // Three graphics, one of them grouped with another.
    for (const auto& g : {a, b, c})
        canvas->selectGraphic(g);
    EXPECT_TRUE(check("makeSameWidth:"));
    EXPECT_TRUE(check("distributeEvenly:"));
    EXPECT_TRUE(check("group:"));
    EXPECT_FALSE(check("ungroup:"));
    EXPECT_FALSE(check("unlock:"));
    EXPECT_FALSE(check("maskImage:"));
    canvas->clearSelection();
    canvas->selectGraphic(a);
    canvas->selectGraphic(b);
    // group(nullptr) groups a and b. Adding c makes the selection a group plus one graphic.
    canvas->group(nullptr);
    canvas->selectGraphic(c);
    // With a group in the selection, the size commands and cropping with a shape are disabled, and
    // ungroup is enabled.
    EXPECT_FALSE(check("makeSameWidth:"));
    EXPECT_FALSE(check("makeNaturalSize:"));
    EXPECT_TRUE(check("ungroup:"));
    EXPECT_FALSE(check("cropWithShape:"));

    // An image crop: "Uncrop Image"; a text box placeholder can be edited by its question.
    canvas->clearSelection();
    // After c is given an image fill, its crop item validates as enabled and reads "Uncrop Image".
    c->setImage(platform::Image::fromBitmap(QImage(10, 10, QImage::Format_RGB32), QSizeF(10, 10)),
                LBGraphic::FillImageType);
    canvas->selectGraphic(c);
    EXPECT_TRUE(check("cropUncrop:"));
    EXPECT_EQ(item.text(), QStringLiteral("Uncrop Image"));
    canvas->clearSelection();
    auto box = addTextBox(QRectF(10, 400, 100, 30), QStringLiteral("x"));
    // A box marked as a placeholder gets its define item enabled and checked, and its settings can
    // be edited.
    box->setIsPlaceholder(true);
    canvas->selectGraphic(box);
    EXPECT_TRUE(check("defineAsPlaceholder:"));
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(check("editPlaceholderSettings:"));

    // With a settings sheet registered, other graphics can be defined.
    canvas->clearSelection();
    canvas->selectGraphic(photo);
    // The factory is static, so it is cleared right after the check to keep later tests without
    // one.
    LBPlaceholderSettings::setFactory(
        [](bool background) { return std::make_unique<LBPlaceholderSettings>(background); });
    EXPECT_TRUE(check("defineAsPlaceholder:"));
    LBPlaceholderSettings::setFactory({});
}

// Define as Placeholder, for each kind of graphic selected alone, and for a mix: barcodes,
// the sample pictures and lines other than closed curves cannot become placeholders.
TEST_F(CanvasModes, WhatCanBecomeAPlaceholderDecidesDefineAsPlaceholder)
{
    LBPlaceholderSettings::setFactory(
        [](bool background) { return std::make_unique<LBPlaceholderSettings>(background); });
    // The scope guard clears the factory however the test ends, including when an assertion fails.
    const auto noFactory = qScopeGuard([] { LBPlaceholderSettings::setFactory({}); });
    const auto picture = [](qint64 type) {
        auto image = std::make_shared<LBImage>();
        image->setSpecialImageType(type);
        return image;
    };
    const auto curve = [](bool closed) {
        auto line = std::make_shared<LBCurvedLine>();
        line->setClosedPath(closed);
        return line;
    };
    // Each case lists the graphics selected together and whether the item should be enabled. The
    // last case shows that one graphic that cannot be a placeholder disables the item for the
    // whole mix.
    const struct
    {
        const char* kind;
        QList<LBGraphicPtr> selected;
        bool enabled;
    } cases[] = {
        {"a text box", {std::make_shared<LBTextArea>()}, true},
        {"a rectangle", {filledRectangle(QRectF())}, true},
        {"a closed curve", {curve(true)}, true},
        {"a picture", {picture(LBImage::OrdinaryImage)}, true},
        {"a quick page", {picture(LBImage::QuickPageToConfirm)}, true},
        {"a straight line", {std::make_shared<LBLine>()}, false},
        {"an open curve", {curve(false)}, false},
        {"the contact's sample picture", {picture(LBImage::ContactPicture)}, false},
        {"the signature's sample picture", {picture(LBImage::SignaturePicture)}, false},
        {"a barcode", {std::make_shared<LBBarcodeImage>()}, false},
        {"a rectangle and a line", {filledRectangle(QRectF()), std::make_shared<LBLine>()}, false},
    };
    QAction item(QStringLiteral("Define as Placeholder"));
    item.setObjectName(QStringLiteral("defineAsPlaceholder:"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Graphics from earlier cases stay in the document, unselected.
        canvas->clearSelection();
        for (qsizetype i = 0; i < c.selected.size(); ++i) {
            const LBGraphicPtr& graphic = c.selected.at(i);
            // Each graphic gets a 40 by 30 box stepped 60 apart in x, so the two graphics of a mix
            // sit at x 20 and x 80 without overlapping.
            graphic->setBounds(QRectF(20 + 60 * i, 20, 40, 30));
            undo()->disableUndoRegistration();
            document->insertGraphic(graphic, 0, 1);
            undo()->enableUndoRegistration();
            canvas->selectGraphic(graphic);
        }
        EXPECT_EQ(canvas->validateMenuItem(&item), c.enabled);
    }
}

TEST_F(CanvasModes, ContextualMenuWithNothingSelectedListsTheGraphicsUnderIt)
{
    add("a", QRectF(10, 10, 100, 100));
    add("b", QRectF(50, 50, 100, 100));
    // Both graphics lie under (60,60): a spans 10 to 110 and b spans 50 to 150. So the menu must
    // have at least two actions.
    std::unique_ptr<QMenu> menu(canvas->menuForEvent(QPointF(60, 60)));
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->actions().size(), 2);
    // With no graphic under (900,900), menuForEvent returns no menu.
    EXPECT_EQ(canvas->menuForEvent(QPointF(900, 900)), nullptr); // nothing under it
}

TEST_F(CanvasModes, ThePalettesMenuGainsNoListOfGraphicsPerClick)
{
    // The palette keeps one contextual menu; the canvas adds the graphics under the mouse.
    struct Palette : InspectorPalette
    {
        void forceSelectCropTools(bool, bool) override {}
        void centerWindowUnderSelectedGraphics() override {}
        QMenu* contextualMenuForView(CanvasView*) override
        {
            menu.clear();
            menu.addAction(QStringLiteral("Dimensions"));
            return &menu;
        }
        QMenu menu;
    } palette;
    LBProcessState::setInspectorPalette(&palette);
    add("a", QRectF(10, 10, 100, 100));
    canvas->selectGraphic(add("b", QRectF(50, 50, 100, 100)));
    // On each click the canvas must return the palette's menu. Emitting aboutToHide closes it
    // without a choice, and sending the posted DeferredDelete events runs any deleteLater calls
    // queued on closing.
    for (int click = 0; click < 3; ++click) {
        QMenu* menu = canvas->menuForEvent(QPointF(60, 60));
        ASSERT_EQ(menu, &palette.menu);
        Q_EMIT menu->aboutToHide(); // closed without a choice
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // After three clicks the palette's menu holds no submenu, so whatever the canvas added to it
    // was removed each time.
    EXPECT_TRUE(palette.menu.findChildren<QMenu*>().isEmpty());
    // Reset before the palette on the stack is destroyed, so no dangling pointer is left behind.
    LBProcessState::setInspectorPalette(nullptr);
}

// ==== Quick pages and papers ==============================================================

TEST_F(CanvasModes, QuickPageQuestionAndItsRememberedAnswer)
{
    clearQuickPageDefaults();
    auto& defaults = platform::UserDefaults::standardUserDefaults();

    // Disabled, with the answer NO: added to the current layer without a question.
    defaults.setBool(true, QStringLiteral("DisableQuickPageConfirmation"));
    defaults.setBool(false, QStringLiteral("AutoQuickPageConformation"));
    answerAlerts({platform::Alert::FirstButtonReturn, false});
    const qint64 layers = document->layerCount();
    auto first = kitPicture(LBImage::QuickPageToConfirm);
    canvas->insertGraphic(first, QPointF(100, 200), false, 0);
    EXPECT_TRUE(_alerts.isEmpty());
    EXPECT_EQ(first->specialImageType(), LBImage::QuickPageOnCurrentLayer);
    EXPECT_EQ(document->indexOfGraphic(first, 1), 0);
    EXPECT_EQ(document->layerCount(), layers);

    // Asked, with the box: "Add To Current Layer" is remembered as NO.
    clearQuickPageDefaults();
    // The second button is chosen with the suppression box ticked. Exactly one alert is asked, it
    // offers the box, and "Add To Current Layer" stores the confirmation as disabled with the
    // answer "no".
    answerAlerts({platform::Alert::SecondButtonReturn, true});
    canvas->insertGraphic(kitPicture(LBImage::QuickPageToConfirm), QPointF(100, 200), false, 0);
    ASSERT_EQ(_alerts.size(), 1);
    EXPECT_TRUE(_alerts.first().showsSuppressionButton);
    EXPECT_TRUE(_alerts.first().informativeText.endsWith(QStringLiteral("current layer. ")));
    EXPECT_EQ(_alerts.first().buttons, QStringList({QStringLiteral("Insert On New Layer"),
                                                    QStringLiteral("Add To Current Layer")}));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("DisableQuickPageConfirmation")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("AutoQuickPageConformation")));

    // "Insert On New Layer": a new top layer, selected, holding the quick page, which
    // lands centred on the drop point of the first call.
    clearQuickPageDefaults();
    // The first button, "Insert On New Layer", adds one layer at index layers. That layer is
    // selected, named "New Layer", and holds the quick page at index 0.
    answerAlerts({platform::Alert::FirstButtonReturn, false});
    auto onTop = kitPicture(LBImage::QuickPageToConfirm);
    canvas->insertGraphic(onTop, QPointF(100, 200), false, 0);
    EXPECT_EQ(document->layerCount(), layers + 1);
    EXPECT_EQ(document->selectedLayerIndex(), layers);
    EXPECT_EQ(document->layerNameAtIndex(layers), QStringLiteral("New Layer"));
    EXPECT_EQ(document->indexOfGraphic(onTop, layers), 0);
    EXPECT_EQ(onTop->specialImageType(), LBImage::QuickPageOnNewLayer);
    // The remembered answers are cleared so other tests start without them.
    clearQuickPageDefaults();
}

TEST_F(CanvasModes, PaperQuestionAndOtherPictures)
{
    // The paper question has no suppression box. The second button turns the picture into
    // PaperAsGraphic, inserted at index 0.
    answerAlerts({platform::Alert::SecondButtonReturn, false});
    auto paper = kitPicture(LBImage::PaperToConfirm);
    canvas->insertGraphic(paper, QPointF(100, 200), false, 0);
    ASSERT_EQ(_alerts.size(), 1);
    EXPECT_FALSE(_alerts.first().showsSuppressionButton);
    EXPECT_EQ(paper->specialImageType(), LBImage::PaperAsGraphic);
    EXPECT_EQ(document->indexOfGraphic(paper, 1), 0);

    // A page that shows a background placeholder takes the paper as its background at once.
    document->setHasBackgroundPlaceholder(true, 0);
    document->setDrawBackgroundPlaceholder(true, 0);
    answerAlerts({platform::Alert::SecondButtonReturn, false});
    auto background = kitPicture(LBImage::PaperToConfirm);
    background->setLazyImagePath(QStringLiteral("/nonexistent/paper.png"));
    canvas->confirmInsertSpecialGraphic(background);
    EXPECT_TRUE(_alerts.isEmpty());
    EXPECT_EQ(background->specialImageType(), LBImage::PaperAsBackground);
    EXPECT_EQ(document->indexOfGraphic(background, 1), -1); // not inserted as a graphic
    EXPECT_FALSE(document->hasBackgroundPlaceholder(0));

    // Any other kind is neither asked about nor inserted.
    auto plain = kitPicture(LBImage::OrdinaryImage);
    canvas->confirmInsertSpecialGraphic(plain);
    EXPECT_TRUE(_alerts.isEmpty());
    EXPECT_EQ(document->indexOfGraphic(plain, 1), -1);
}

// ==== Favourites =========================================================================

TEST_F(CanvasModes, AGraphicDraggedOutOfTheCanvasStaysWhereItWas)
{
    auto r = add("r", QRectF(100, 100, 50, 50));
    canvas->selectGraphic(r);
    const QRectF before = r->bounds();
    // The graphic follows the pointer to the canvas's edge, then the drag leaves and is
    // dropped on something else (a library, another window), or given up.
    for (const Qt::DropAction elsewhere : {Qt::CopyAction, Qt::IgnoreAction}) {
        // The runner stands in for the platform drag loop. It sends enter, move and leave events
        // to the canvas at the widget point for (300,120), then returns the given action: first a
        // copy, then an ignored drop.
        platform::Drag::setRunner([this, elsewhere](platform::Drag& drag) {
            const QPoint at = canvas->convertToWidget(QPointF(300, 120)).toPoint();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(),
                                  Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(),
                                Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &move);
            QDragLeaveEvent leave;
            QApplication::sendEvent(canvas, &leave);
            return elsewhere;
        });
        // Pressing inside the selected graphic and dragging from (120,120) to (140,140) starts the
        // drag.
        press(QPointF(120, 120));
        drag(QPointF(140, 140));
        release(QPointF(140, 140));
        platform::Drag::setRunner({});
        // After each run the bounds are unchanged, the layer still holds only "r", and the undo
        // grouping level is back to 0.
        EXPECT_EQ(r->bounds(), before) << elsewhere;
        EXPECT_EQ(layer(), QStringList({"r"}));
        EXPECT_EQ(undo()->groupingLevel(), 0);
    }
    // A drag that leaves at once moved nothing: the change before it stays.
    r->setBounds(QRectF(110, 110, 50, 50));
    closeStep();
    const QString lastStep = undoName();
    // This runner sends no events before returning a copy. The bounds and the last undo step name
    // must stay as they were.
    platform::Drag::setRunner([](platform::Drag&) { return Qt::CopyAction; });
    press(QPointF(130, 130));
    drag(QPointF(150, 150));
    release(QPointF(150, 150));
    platform::Drag::setRunner({});
    EXPECT_EQ(r->bounds(), QRectF(110, 110, 50, 50));
    EXPECT_EQ(undoName(), lastStep);

    // Dropped on the canvas itself, it moves.
    moveSelection(QPointF(130, 130), {QPointF(300, 120)});
    EXPECT_NE(r->bounds(), QRectF(110, 110, 50, 50));
}

TEST_F(CanvasModes, AnAltDragIntoTheFavouritesLeavesNoCopy)
{
    auto r = add("r", QRectF(100, 100, 50, 50));
    canvas->selectGraphic(r);
    // The runner posts LBGraphicAddedToFavorites, the notice this test treats as a drop into the
    // favourites, and then reports a copy.
    const auto dropIntoFavourites = [this](Qt::KeyboardModifiers modifiers) {
        platform::Drag::setRunner([](platform::Drag&) {
            platform::NotificationCenter::defaultCenter().post(LBGraphicAddedToFavorites);
            return Qt::CopyAction;
        });
        press(QPointF(120, 120), modifiers);
        drag(QPointF(140, 140), modifiers);
        release(QPointF(140, 140), modifiers);
        platform::Drag::setRunner({});
    };
    // With Alt held, the layer afterwards still holds only "r", and no undo group stays open.
    dropIntoFavourites(Qt::AltModifier);
    EXPECT_EQ(layer(), QStringList({"r"}));
    EXPECT_EQ(undo()->groupingLevel(), 0);

    // A plain drag changes nothing, and another canvas ignores the notice.
    const QRectF before = r->bounds();
    canvas->selectGraphic(r);
    // The plain drag leaves both the layer and the bounds unchanged.
    dropIntoFavourites({});
    EXPECT_EQ(layer(), QStringList({"r"}));
    EXPECT_EQ(r->bounds(), before);
    // Posting the notice again with no drag under way leaves the layer unchanged.
    platform::NotificationCenter::defaultCenter().post(LBGraphicAddedToFavorites);
    EXPECT_EQ(layer(), QStringList({"r"}));
}
