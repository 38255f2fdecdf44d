/*
 * Drives the inspector's HUD widgets with Qt's test tools and hand-built events, then checks what
 * they paint, post, store and emit. Each test builds its widget on the stack and feeds it mouse,
 * key or focus events. It reads the results back through getters, signal spies, image grabs, the
 * shared user defaults or the notification centre. Tests that need real keyboard focus show and
 * activate a window and poll with waitFor, while the others send events straight to the widget.
 * Keys written to the standard user defaults are removed at the end, so later tests start without
 * them.
 */
#include "inspector/HUDControls.h"
#include "inspector/HUDStatusController.h"
#include "inspector/HUDWindow.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include "WaitFor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

// Expanded, the view treats a double click as a request to collapse. It posts
// LBCollapseInspectorNotification once, while a single click posts nothing and the
// collapsed-button signal stays silent.
TEST(HUDContentView, DoubleClickPostsCollapseSingleClickDoesNot)
{
    HUDContentView view;
    view.resize(100, 60);
    view.setCollapsed(false);
    int posts = 0;
    int opens = 0;
    // The observer is registered with the view as its object, and the returned token is held for
    // the whole test.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        LBCollapseInspectorNotification, &view, [&](const platform::Notification&) { ++posts; });
    QObject::connect(&view, &HUDContentView::collapsedButtonClicked, [&] { ++opens; });
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(posts, 0);
    // The count is checked after each gesture, so a post from the single click would already show
    // as 1 before the double click.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(opens, 0);
}

// Collapsed, the view is a button: a click asks for the panel to open, and the double click
// whose first click that was asks no more (the panel, opened, is not collapsed again). The
// events come as the window system sends them, a double click's within its interval.
TEST(HUDContentView, TheCollapsedButtonOpensOnAClick)
{
    const QPointF at(20, 9);
    // Events are built by hand so their timestamps can be set. The second press comes 80 ms after
    // the first release, and a release event carries no pressed buttons.
    const auto send = [&](QWidget& view, QEvent::Type type, quint64 time) {
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(&view, &event);
    };
    // One pass sends a lone click and one sends the full double-click sequence. Both must end with
    // exactly one open and no collapse post.
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "double click" : "click");
        HUDContentView view;
        view.resize(40, 19);
        view.setCollapsed(true);
        int posts = 0;
        int opens = 0;
        auto token = platform::NotificationCenter::defaultCenter().addObserver(
            LBCollapseInspectorNotification, &view,
            [&](const platform::Notification&) { ++posts; });
        // The handler expands the view, so the double-click event that follows reaches an expanded
        // view; it must not be taken as the expanded view's collapse gesture.
        QObject::connect(&view, &HUDContentView::collapsedButtonClicked, [&] {
            ++opens;
            view.setCollapsed(false); // as the palette opens
        });
        send(view, QEvent::MouseButtonPress, 1000);
        send(view, QEvent::MouseButtonRelease, 1040);
        if (twice) {
            send(view, QEvent::MouseButtonPress, 1120);
            send(view, QEvent::MouseButtonDblClick, 1120);
            send(view, QEvent::MouseButtonRelease, 1160);
        }
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(posts, 0);
    }
}

TEST(HUDContentView, KeyAndNonKeyTitleRowsDiffer)
{
    HUDContentView view;
    view.resize(120, 60);
    view.setCollapsed(false);
    // The view is painted once with override 1 and once with 0, so the two title-row looks can be
    // compared without activating a real window.
    view.setKeyOverride(1);
    const QImage key = view.grab().toImage();
    view.setKeyOverride(0);
    const QImage other = view.grab().toImage();
    // The title row changes, the body does not.
    EXPECT_NE(key.copy(0, 0, key.width(), 20 * key.height() / 60),
              other.copy(0, 0, other.width(), 20 * other.height() / 60));
    // A 4-row strip at half height, below the title row, must come out identical in both grabs.
    EXPECT_EQ(key.copy(0, key.height() / 2, key.width(), 4),
              other.copy(0, other.height() / 2, other.width(), 4));
    // Collapsed: only the button's picture, at its own size.
    view.setCollapsed(true);
    const QImage collapsed = view.grab().toImage();
    // A zero alpha in the grab's bottom-right pixel shows that nothing is painted in that corner
    // once the view is collapsed.
    EXPECT_EQ(collapsed.pixelColor(collapsed.width() - 1, collapsed.height() - 1).alpha(), 0);
}

TEST(HUDTextPopUpButton, WidthIsTitlePlusSevenPlusArrowAroundItsCentre)
{
    QWidget parent;
    HUDTextPopUpButton button(false, &parent);
    // The button starts 20 wide with its centre at x 110. Selecting an item resizes it to fit the
    // title and moves it so that centre stays put, within a pixel of rounding.
    button.setGeometry(100, 0, 20, 16);
    button.addItem(QStringLiteral("Dimensions"), 2);
    button.addItem(QStringLiteral("Rotation"), 4);
    button.selectItemWithTag(2);
    // The expected width is the title measured in a bold 10-pixel copy of the button's font, plus
    // 7 pixels, plus the width of the pop-up arrow picture.
    QFont bold = button.font();
    bold.setBold(true);
    bold.setPixelSize(10);
    const int arrow = qRound(hudImageSize(QStringLiteral("HUDPopUpArrow")).width());
    const int needed =
        QFontMetrics(bold).horizontalAdvance(QStringLiteral("Dimensions")) + 7 + arrow;
    EXPECT_EQ(button.width(), needed);
    EXPECT_NEAR(button.geometry().center().x(), 110, 1);
    const int centre = button.geometry().center().x();
    button.selectItemWithTag(4);
    EXPECT_EQ(button.width(),
              QFontMetrics(bold).horizontalAdvance(QStringLiteral("Rotation")) + 7 + arrow);
    EXPECT_NEAR(button.geometry().center().x(), centre, 1);
}

TEST(HUDResizeBox, ClampsAtTheMinimumAndStoresTheSize)
{
    const QRectF frame(100, 100, 600, 400);
    // Dragged far up and left: the minimum, top edge kept.
    const QRectF small = HUDResizeBox::resizedFrame(frame, QPointF(120, 90), QPointF(0, 5), 10);
    EXPECT_EQ(small, QRectF(100, 100, 495, 148));
    // The width is mouse x minus the frame's left plus the last argument, and the height is mouse
    // y plus the offset's y minus the frame's top: 800 − 100 + 10 = 710 and 600 + 5 − 100 = 505.
    const QRectF big = HUDResizeBox::resizedFrame(frame, QPointF(800, 600), QPointF(0, 5), 10);
    EXPECT_EQ(big, QRectF(100, 100, 800 - 100 + 10, 600 + 5 - 100));

    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    HUDResizeBox grip(&window);
    // The grip sits at 580,370 in the 600×400 window, so a press and release at its 5,5 land
    // inside it and make a drag without movement.
    grip.move(580, 370);
    window.show();
    QTest::mousePress(&grip, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&grip, Qt::LeftButton, {}, QPoint(5, 5));
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Releasing the grip writes the window size into the standard user defaults. The width must be
    // stored as a double and equal the window's width.
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("LBFontPreviewWindowWidth")).typeId(),
              QMetaType::Double);
    EXPECT_DOUBLE_EQ(defaults.floatForKey(QStringLiteral("LBFontPreviewWindowWidth")),
                     window.width());
    // Both keys are removed because every test in the run shares the standard defaults.
    defaults.removeObjectForKey(QStringLiteral("LBFontPreviewWindowWidth"));
    defaults.removeObjectForKey(QStringLiteral("LBFontPreviewWindowHeight"));
}

// Checks the picture name each cell's static helper picks for a state. A mixed checkbox gives MN
// or MH depending on the flag, and among three segments the first gets a pop-up left cap and the
// middle one a pop-up centre.
TEST(HUDControls, PictureNamesOfTheirStates)
{
    EXPECT_EQ(HUDCheckboxCell::checkboxImage(Qt::PartiallyChecked, false),
              QStringLiteral("HUDCheckboxMN"));
    EXPECT_EQ(HUDCheckboxCell::checkboxImage(Qt::PartiallyChecked, true),
              QStringLiteral("HUDCheckboxMH"));
    EXPECT_EQ(HUDCheckboxCell::checkboxImage(Qt::Checked, false), QStringLiteral("HUDCheckbox1N"));
    EXPECT_EQ(HUDRadioButtonCell::buttonImage(false, true), QStringLiteral("HUDRadioButton0H"));
    EXPECT_EQ(HUDPopUpButtonCell::buttonImages(true, true).right,
              QStringLiteral("HUDPullDownButtonRight1"));
    EXPECT_EQ(HUDSegmentedCell::buttonImages(0, 3, false).left,
              QStringLiteral("HUDPopUpButtonLeft0"));
    EXPECT_EQ(HUDSegmentedCell::buttonImages(2, 3, true).right,
              QStringLiteral("HUDSegmentedControlRight1"));
    EXPECT_EQ(HUDSegmentedCell::buttonImages(1, 3, false).right,
              QStringLiteral("HUDPopUpButtonCenter0"));
    // Every picture the controls and panels name exists.
    for (const QString& name :
         {HUDSliderCell::barImages().left, HUDSliderCell::barImages().center,
          HUDSliderCell::barImages().right, HUDSliderCell::knobImageHilited(true),
          HUDStepperCell::stepperImage(true, false), HUDComboBoxCell::images(true).right,
          HUDTextFieldCell::fieldImages().center, HUDSegmentedCell::dividerImage(),
          QStringLiteral("HUDCollapsed"), QStringLiteral("HUDTopLeft2"),
          QStringLiteral("HUDResizeIcon"), QStringLiteral("HUDMinimizeButton1")})
        EXPECT_FALSE(hudImageSize(name).isEmpty()) << name.toStdString();
}

TEST(HUDControls, MixedCheckboxPaintsTheMixedPicture)
{
    HUDCheckbox box(QStringLiteral("Mixed"));
    box.setTristate(true);
    box.setCheckState(Qt::PartiallyChecked);
    box.resize(80, 18);
    const QImage mixed = box.grab().toImage();
    box.setCheckState(Qt::Checked);
    const QImage on = box.grab().toImage();
    // Whole grabs can be compared because the check state is the only thing that differs between
    // them.
    EXPECT_NE(mixed, on);
}

TEST(HUDControls, SliderKnobSitsAtTheBarEnds)
{
    const QSize knob = hudImageSize(HUDSliderCell::knobImageHilited(false)).toSize();
    const QRect bar(10, 0, 200, 16);
    // knobRect puts the knob's left edge on the bar's left at the minimum and its right edge on
    // the bar's right at the maximum, with no inset.
    EXPECT_EQ(HUDStyle::knobRect(bar, 0, 100, 0, knob).left(), bar.left());
    EXPECT_EQ(HUDStyle::knobRect(bar, 0, 100, 100, knob).right(), bar.right());
    HUDSlider slider;
    slider.setRange(0, 100);
    slider.resize(200, 16);
    slider.setValue(100);
    // The style option is filled by hand with the slider's own range and position, so the style
    // can be asked directly for the handle rectangle.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = 100;
    option.orientation = Qt::Horizontal;
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderHandle, &slider);
    EXPECT_EQ(handle.right(), slider.rect().right());
}

TEST(HUDControls, StepperStepsByTheHalfPressed)
{
    HUDStepper stepper;
    stepper.setRange(0, 10);
    stepper.setValue(5);
    QSignalSpy changed(&stepper, &HUDStepper::valueChanged);
    // A press at y 2 hits the upper half. It raises the value by one at press time and shows the
    // top-pressed picture until the release.
    QTest::mousePress(&stepper, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_EQ(stepper.value(), 6);
    EXPECT_EQ(stepper.currentImage(), QStringLiteral("HUDStepperT"));
    QTest::mouseRelease(&stepper, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_EQ(stepper.currentImage(), QStringLiteral("HUDStepper0"));
    // A press two pixels above the bottom hits the lower half and steps back down to 5, showing
    // the bottom-pressed picture.
    QTest::mousePress(&stepper, Qt::LeftButton, {}, QPoint(5, stepper.height() - 2));
    EXPECT_EQ(stepper.value(), 5);
    EXPECT_EQ(stepper.currentImage(), QStringLiteral("HUDStepperB"));
    QTest::mouseRelease(&stepper, Qt::LeftButton, {}, QPoint(5, stepper.height() - 2));
    // There is one valueChanged per press; the releases emit nothing.
    EXPECT_EQ(changed.count(), 2);
}

TEST(HUDControls, FirstClickSelectsAllSecondPlacesTheCaret)
{
    QWidget window;
    HUDTextField other(&window);
    HUDTextField field(&window);
    field.move(0, 30);
    field.resize(120, 18);
    field.setText(QStringLiteral("12.5"));
    window.show();
    // The focus a click gives the field (sent directly: offscreen windows are never
    // active), then the click itself.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&field, &focusIn);
    // Focus given for a mouse reason sets a flag asking the next click to select all, and that
    // click clears the flag.
    EXPECT_TRUE(field.selectAllText());
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(60, 9));
    EXPECT_EQ(field.selectedText(), QStringLiteral("12.5"));
    EXPECT_FALSE(field.selectAllText());
    // The selection shows on the field's dark ground.
    const QColor ground = field.palette().color(QPalette::Base);
    const QColor selection = field.palette().color(QPalette::Highlight);
    // The summed RGB difference between highlight and base must be over 120.
    EXPECT_GT(std::abs(selection.red() - ground.red())
                  + std::abs(selection.green() - ground.green())
                  + std::abs(selection.blue() - ground.blue()),
              120);
    // With the flag cleared, a click near the left edge places the caret and drops the selection.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(2, 9));
    EXPECT_FALSE(field.hasSelectedText());
}

// A click into an editable box selects its whole text, as a click into a field does, so
// that what is typed replaces it; the next click places the caret.
TEST(HUDControls, FirstClickIntoABoxSelectsAllSecondPlacesTheCaret)
{
    QWidget window;
    HUDComboBox box(&window);
    box.setGeometry(0, 0, 160, 22);
    box.showValue(QStringLiteral("Sans Serif"));
    window.show();
    // Real focus is needed here, so the window is activated and the test waits until it is active
    // before clicking.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* field = box.lineEdit();
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    // waitFor polls until the line edit has focus; if it never does the test stops, since the
    // checks that follow would mean nothing.
    ASSERT_TRUE(waitFor([field] { return field->hasFocus(); })) << "the click gave no focus";
    EXPECT_EQ(field->selectedText(), QStringLiteral("Sans Serif"));
    // The typed text replaces the selected text as a whole.
    QTest::keyClicks(field, QStringLiteral("Mono"));
    EXPECT_EQ(field->text(), QStringLiteral("Mono"));
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
    EXPECT_FALSE(field->hasSelectedText());
}

// In a palette, Tab goes from a field past a slider to the next field, a text field or an
// editable box, and selects its whole value; a reload of the pane showing another value
// there keeps the whole value selected, so that what is typed replaces it, while a field
// whose caret the user placed keeps the caret where the text ends.
TEST(HUDControls, TabSelectsTheNextFieldsValueWholeAndAReloadKeepsItSo)
{
    // Each pass swaps the kind of the second field. second is the line edit that takes focus and
    // text, and next is the widget placed in the window.
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "combo box" : "text field");
        HUDWindow window;
        window.resize(200, 100);
        HUDTextField first(&window);
        first.setGeometry(4, 4, 80, 20);
        HUDSlider slider(&window);
        slider.setGeometry(4, 30, 80, 16);
        HUDTextField field;
        HUDComboBox combo;
        QLineEdit* second = box ? combo.lineEdit() : &field;
        QWidget* next = box ? static_cast<QWidget*>(&combo) : &field;
        // Parented after the slider, the second widget follows it in Qt's default focus chain, so
        // Tab from first reaches it only by passing the slider.
        next->setParent(&window);
        next->setGeometry(4, 52, 80, 20);
        const auto show = [&](const QString& value) {
            box ? combo.showValue(value) : field.showValue(value);
        };
        show(QStringLiteral("3 pt"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first.setFocus();
        ASSERT_TRUE(waitFor([&] { return first.hasFocus(); }));

        QTest::keyClick(&first, Qt::Key_Tab);
        ASSERT_TRUE(waitFor([&] { return second->hasFocus(); })) << "Tab went elsewhere";
        EXPECT_EQ(second->selectedText(), QStringLiteral("3 pt"));
        // A reload while the whole value is selected selects the new value whole.
        show(QStringLiteral("4 pt"));
        EXPECT_EQ(second->selectedText(), QStringLiteral("4 pt"));
        QTest::keyClicks(second, QStringLiteral("7"));
        EXPECT_EQ(second->text(), QStringLiteral("7"));

        // Moving the caret to 0 ends the whole-value selection, so the next reload must leave the
        // text unselected.
        second->setCursorPosition(0);
        show(QStringLiteral("8 pt"));
        EXPECT_FALSE(second->hasSelectedText());
        // Shift+Tab goes back past the slider.
        QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(waitFor([&] { return first.hasFocus(); })) << "Shift+Tab went elsewhere";
    }
}

TEST(HUDControls, SegmentedControlSelectsTheClickedSegment)
{
    HUDSegmentedControl control({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    control.resize(90, 18);
    QSignalSpy clicked(&control, &HUDSegmentedControl::segmentClicked);
    // With three segments across 90 pixels, x 75 lies in the last third, index 2, and the spy must
    // see exactly one segmentClicked.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(75, 9));
    EXPECT_EQ(control.selectedSegment(), 2);
    ASSERT_EQ(clicked.count(), 1);
}

TEST(HUDStatusController, TakesTheSizeOfItsKindsView)
{
    HUDStatusController path(HUDStatusController::PathWindow);
    HUDStatusController group(HUDStatusController::GroupWindow);
    // frameSize follows whichever view the kind shows, and the two kinds show different views.
    EXPECT_EQ(path.frameSize(), path.shownView()->size());
    EXPECT_EQ(group.frameSize(), group.shownView()->size());
    EXPECT_NE(path.shownView(), group.shownView());
    // showAtScreenPoint puts the window's top-left corner at the given point, and close hides it
    // again.
    path.showAtScreenPoint(QPoint(30, 40));
    EXPECT_TRUE(path.window()->isVisible());
    EXPECT_EQ(path.window()->pos(), QPoint(30, 40));
    path.close();
    EXPECT_FALSE(path.window()->isVisible());
}
