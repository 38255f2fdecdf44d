// The document window's life cycle and mode switch, driven with recording mode
// controllers: the order of the calls, the state kept across switches, the zoom reset,
// the drawer split, the layers view and undo registration.

#include "../document/DocumentTestSupport.h"
#include "ModeControllerFakes.h"

#include "controls/LBCompImageButton.h"
#include "controls/LBSplitView.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Slider.h"
#include "window/ApplicationServices.h"
#include "window/LBWindowController.h"

#include "StandardDefaults.h"
#include "WaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A window controller that logs the chooser it schedules.
class LoggingWindowController : public LBWindowController
{
public:
    // The log is borrowed and belongs to the fixture.
    explicit LoggingWindowController(QStringList* log) : _log(log) {}
    // This records the call instead of opening a sheet, and notes whether the controller itself
    // was the sender, as it is when it schedules the chooser.
    void openLayoutSheet(QObject* sender) override
    {
        _log->append(sender == this ? QStringLiteral("W openLayoutSheet self")
                                    : QStringLiteral("W openLayoutSheet"));
    }

private:
    QStringList* _log;
};

class WindowModes : public DocumentTest
{
protected:
    WindowModes()
    {
        // "Graphics Drawer Open" is registered as −1, next to the drawer width and two column
        // widths.
        defaults().registerDefaults({
            {QStringLiteral("Graphics Drawer Width"), 250.0},
            {QStringLiteral("Graphics Drawer Open"), -1},
            {QStringLiteral("Column 1 Width"), 100.0},
            {QStringLiteral("Column 2 Width"), 150.0},
        });
        // These keys are written by tests such as the layers one, so they are cleared to let each
        // test start with the drawer and layers state unset.
        for (const char* key :
             {"LBDrawerIsClosed", "LayersViewIsClosed", "LayersViewHeight", "New Preferences"})
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }
    ~WindowModes() override
    {
        // The window controller goes with the document, while the log is there.
        if (document)
            document->close();
        document.reset();
    }

    // The document's window, loaded: the log holds what the load did.
    LBWindowController* open(bool fromFile = false)
    {
        // This choice decides what the load does: a new document schedules the layout chooser,
        // while one from a file zooms to fit instead.
        document->setOpenedExistingFile(fromFile);
        // A fresh controller is made for each open, and the document takes it; the fixture keeps
        // only a raw pointer.
        controller = new LoggingWindowController(&log);
        document->addWindowController(controller);
        // A fixed 1000×700 window gives the layouts in the tests one known size.
        controller->window()->resize(1000, 700);
        controller->window()->show();
        QApplication::processEvents();
        return controller;
    }
    // The log since the last take.
    QStringList take() { return std::exchange(log, {}); }

    QStringList log;
    LBWindowController* controller = nullptr;
};

} // namespace

TEST_F(WindowModes, SwitchesInTheirOrder)
{
    RecordingFactories factories(&log, true, true, false);
    open();
    const QStringList opening = take();
    // Preview loads in this order and ends at zoom 1, the zoom of slider value 6.
    EXPECT_EQ(opening, (QStringList{"P setWindowController", "P showPage", "P updateView YES",
                                    "P pageCount", "P restoreState", "P zoom 1"}))
        << opening.join(u'\n').toStdString();
    EXPECT_EQ(controller->mode(), LBWindowController::PreviewMode);
    EXPECT_EQ(controller->zoomFactor(), 1.0);
    // A layout chosen meanwhile builds the preview's bar again, where the preview shows.
    controller->addQuarnLabelControls();
    EXPECT_EQ(take(), QStringList{"P labelControls"});

    struct Case
    {
        const char* name;
        qint64 to;
        double slider; // set before the switch
        QStringList calls;
    };
    // Leaving preview hides the live-address icons; the first design entry opens the
    // drawer without the layers view, which opens by itself 0.1 s later.
    const Case cases[] = {
        {"1->2",
         2,
         7.3,
         {"P liveIcons NO", "P saveState 7.3", "P zoom 1", "P hidePage", "D setWindowController",
          "D showPage", "D openDrawer YES YES NO", "D drawerMode 0", "D updateView",
          "D restoreState", "D zoom 1"}},
        {"2->1",
         1,
         4.37,
         {"D saveState 4.37", "D zoom 1", "D hidePage NO", "P setWindowController", "P showPage",
          "P updateView YES", "P pageCount", "P restoreState", "P zoom 2.00138"}},
        {"1->2 again",
         2,
         6.0,
         {"P liveIcons NO", "P saveState 6", "P zoom 1", "P hidePage", "D setWindowController",
          "D showPage", "D openDrawer YES YES YES", "D drawerMode 0", "D updateView",
          "D restoreState", "D zoom 0.501581"}},
        // The same mode again: the page is hidden and shown without keeping state.
        {"2->2",
         2,
         8.328,
         {"D hidePage NO", "D setWindowController", "D showPage", "D openDrawer YES YES YES",
          "D drawerMode 0", "D updateView", "D restoreState", "D zoom 0.501581"}},
    };
    LBSplitView* drawerSplit = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slider is set and the log emptied first, so only the switch's calls are compared.
        controller->setZoomSliderValue(c.slider);
        take();
        // The flag is set before every switch so the check after it shows whether that switch
        // cleared it.
        controller->shouldAddQuarnLabelControls(true);
        controller->setMode(c.to, false);
        const QStringList calls = take();
        EXPECT_EQ(calls, c.calls) << calls.join(u'\n').toStdString();
        EXPECT_EQ(controller->mode(), c.to);
        // Preview clears the label-controls flag; design leaves it.
        EXPECT_EQ(controller->addsQuarnLabelControls(), c.to == 2);
        // The drawer button is shown in design mode only.
        EXPECT_EQ(controller->drawerButton()->isHidden(), c.to != 2);
        // The switch shows the mode.
        const auto picture = [](const char* name) {
            return platform::Image::imageNamed(QString::fromLatin1(name));
        };
        // Images ending in 1 mark the active mode's cap and those ending in 0 the inactive one.
        // Index 3 of the design button is the same in both modes.
        EXPECT_EQ(controller->designButton()->componentImages()[0],
                  picture(c.to == 2 ? "TBCapLeft1" : "TBCapLeft0"));
        EXPECT_EQ(controller->previewButton()->componentImages()[2],
                  picture(c.to == 1 ? "TBCapRight1" : "TBCapRight0"));
        EXPECT_EQ(controller->designButton()->componentImages()[3], picture("TBCapLeftH"));
        if (c.to == 2) {
            // The drawer's split is built once.
            ASSERT_NE(controller->drawerSplitView(), nullptr);
            if (drawerSplit) {
                EXPECT_EQ(controller->drawerSplitView(), drawerSplit);
            }
            drawerSplit = controller->drawerSplitView();
            // The first-entry flag is already cleared once any design entry is over.
            EXPECT_FALSE(controller->firstTimeInEditView());
        }
    }

    // Closing in design: the design page goes as a closing window's, nothing is shown.
    take();
    document->close();
    document.reset();
    // Events are run after the reset so whatever the close posts is in the log before it is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(log, (QStringList{"D hidePage YES", "D setWindowController null"}))
        << log.join(u'\n').toStdString();
}

TEST_F(WindowModes, OpensInDesignModeWithoutPreview)
{
    struct Case
    {
        const char* name;
        bool design;
        QStringList calls;
    };
    const Case cases[] = {
        {"design controller",
         true,
         {"D setWindowController", "D showPage", "D openDrawer YES YES NO", "D drawerMode 0",
          "D updateView", "D restoreState", "D zoom 1"}},
        {"empty design area", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first flag is false, so there is no preview controller; the second decides whether
        // there is a design one.
        RecordingFactories factories(&log, false, c.design, false);
        // A new document per case replaces the fixture's, and the unique_ptr destroys the old one.
        document = std::make_unique<LBDocument>();
        open();
        const QStringList calls = take();
        EXPECT_EQ(calls, c.calls) << calls.join(u'\n').toStdString();
        EXPECT_EQ(controller->mode(), LBWindowController::DesignMode);
        // With no preview controller, switching to view mode is refused and logs nothing.
        EXPECT_FALSE(controller->canSwitchToViewMode());
        controller->switchToViewMode(nullptr); // no preview: nothing happens
        EXPECT_EQ(controller->mode(), LBWindowController::DesignMode);
        EXPECT_TRUE(take().isEmpty());
        // The chooser is scheduled for a new document, 0.25 s after the window loaded.
        const auto* opening =
            controller->findChild<QTimer*>(QStringLiteral("layoutChooserOpening"));
        ASSERT_NE(opening, nullptr) << "no chooser scheduled";
        EXPECT_TRUE(opening->isActive());
        EXPECT_EQ(opening->interval(), 250);
        // When the timer fires, the controller calls openLayoutSheet with itself as the sender.
        ASSERT_TRUE(waitFor([&] { return log.contains("W openLayoutSheet self"); }));
        EXPECT_EQ(take(), QStringList{"W openLayoutSheet self"});
        // The document is closed before this iteration's factories go out of scope at the end of
        // the loop body.
        document->close();
        document.reset();
        take();
    }
}

TEST_F(WindowModes, AFileZoomsToFitOnceAMode)
{
    RecordingFactories factories(&log, true, true, false);
    // The page is 252×144, the same label page that the zoom-to-fit table fits at 7.7 in an
    // 800×600 view.
    document->dimensionInfo()[QStringLiteral("pageWidth")] = 252;
    document->dimensionInfo()[QStringLiteral("pageHeight")] = 144;
    open(true);
    // Opened from a file: zoomed to fit, no chooser.
    const double fitted = controller->zoomSliderValue();
    EXPECT_GT(fitted, 6.0);
    // Opening from a file arms a zoom to fit for the next mode change.
    EXPECT_TRUE(controller->zoomToFitOnModeChange());
    EXPECT_EQ(controller->findChild<QTimer*>(QStringLiteral("layoutChooserOpening")), nullptr);
    EXPECT_FALSE(log.contains("W openLayoutSheet self"));

    take();
    controller->switchToDesignMode(nullptr);
    QStringList calls = take();
    // The first design entry zooms to fit instead of restoring saved state, and it uses up the
    // flag.
    EXPECT_FALSE(calls.contains("D restoreState")) << calls.join(u'\n').toStdString();
    EXPECT_FALSE(controller->zoomToFitOnModeChange());
    EXPECT_GT(controller->zoomSliderValue(), 6.0);

    controller->switchToViewMode(nullptr);
    controller->switchToDesignMode(nullptr);
    calls = take();
    // Later entries restore state as usual, once per entry.
    EXPECT_EQ(calls.count("D restoreState"), 1) << calls.join(u'\n').toStdString();
}

TEST_F(WindowModes, UndoRegistrationFollowsTheSwitchCommands)
{
    RecordingFactories factories(&log, true, true, false);
    open();
    platform::UndoManager* undo = document->undoManager();
    // The pair of switches is done twice, so a second pair must give the same states as the first.
    for (int round = 0; round < 2; ++round) {
        controller->switchToViewMode(nullptr);
        EXPECT_FALSE(undo->isUndoRegistrationEnabled());
        EXPECT_EQ(controller->mode(), LBWindowController::PreviewMode);
        controller->switchToDesignMode(nullptr);
        EXPECT_TRUE(undo->isUndoRegistrationEnabled());
        EXPECT_EQ(controller->mode(), LBWindowController::DesignMode);
    }
}

TEST_F(WindowModes, TheLayersViewOpensAfterTheFirstDesignEntry)
{
    struct Case
    {
        const char* name;
        bool drawerClosed;
        bool layersClosed;
        bool layersOpen;
        QString openDrawer; // the openDrawer call of the first entry, empty for none
    };
    const Case cases[] = {
        {"both open", false, false, true, "D openDrawer YES YES NO"},
        {"layers closed", false, true, false, "D openDrawer YES YES YES"},
        {"drawer closed", true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the third flag true, a layers controller can be made.
        RecordingFactories factories(&log, true, true, true);
        defaults().setBool(c.drawerClosed, QStringLiteral("LBDrawerIsClosed"));
        defaults().setBool(c.layersClosed, QStringLiteral("LayersViewIsClosed"));
        document = std::make_unique<LBDocument>();
        open();
        take();
        controller->switchToDesignMode(nullptr);
        const QStringList calls = take();
        EXPECT_EQ(calls.filter("openDrawer").value(0), c.openDrawer);
        EXPECT_EQ(controller->designDrawerIsOpen(), !c.drawerClosed);
        // The switch itself never creates the layers controller, whatever the settings.
        EXPECT_EQ(controller->layersController(), nullptr); // not at once
        if (c.layersOpen) {
            // A moment (0.1 s) after the entry.
            const auto* opening =
                controller->findChild<QTimer*>(QStringLiteral("layersViewOpening"));
            ASSERT_NE(opening, nullptr) << "no layers view scheduled";
            EXPECT_TRUE(opening->isActive());
            // The layers view is opened by a 100 ms timer found by name, not by the switch.
            EXPECT_EQ(opening->interval(), 100);
            ASSERT_TRUE(waitFor([&] { return controller->layersController() != nullptr; }));
            const QStringList layers = take().filter(QRegularExpression("^L "));
            // The first four layers calls come in this order, and later ones are not checked.
            EXPECT_EQ(layers.mid(0, 4),
                      (QStringList{"L setSplitter", "L setDocument", "L setEditController",
                                   "L minWidths 150 300"}));
            EXPECT_EQ(controller->layersButton()->text(), QStringLiteral("Hide Layers"));
            // The height key was removed in the fixture, so the view opens at the default 150, as
            // layersViewOpeningHeight(0, 600) gives.
            EXPECT_EQ(controller->drawerBottomView()->height(), 150);
        } else {
            EXPECT_EQ(controller->findChild<QTimer*>(QStringLiteral("layersViewOpening")), nullptr);
            EXPECT_EQ(controller->layersController(), nullptr);
        }
        // The closed drawer is honoured on the first entry only.
        if (c.drawerClosed) {
            controller->openDesignDrawer(true);
            controller->switchToViewMode(nullptr);
            controller->switchToDesignMode(nullptr);
            EXPECT_TRUE(controller->designDrawerIsOpen());
        }
        document->close();
        document.reset();
        QApplication::processEvents();
    }
    // The fixture clears these at the start of each test as well, so no later test sees them.
    defaults().removeObjectForKey(QStringLiteral("LBDrawerIsClosed"));
    defaults().removeObjectForKey(QStringLiteral("LayersViewIsClosed"));
}

TEST_F(WindowModes, TheCurrentWindowControllerIsTheKeyWindows)
{
    RecordingFactories factories(&log, true, true, false);
    open();
    LBWindowController* first = controller;
    auto second = std::make_unique<LBDocument>();
    auto* other = new LoggingWindowController(&log);
    second->addWindowController(other);
    other->window()->show();
    // The activation that showing brings comes first, so that it cannot undo the next ones.
    ASSERT_TRUE(QTest::qWaitForWindowActive(other->window()));

    QApplication::setActiveWindow(first->window());
    // The posted activation events are run so the controller sees the change before it is checked.
    runPostedEvents();
    EXPECT_EQ(LBWindowController::currentWindowController(), first);
    QApplication::setActiveWindow(other->window());
    runPostedEvents();
    EXPECT_EQ(LBWindowController::currentWindowController(), other);

    // Closing a window in the background leaves the key window's controller current.
    document->close();
    QApplication::processEvents();
    EXPECT_EQ(LBWindowController::currentWindowController(), other);
    // Closing the key window leaves none.
    second->close();
    QApplication::processEvents();
    EXPECT_EQ(LBWindowController::currentWindowController(), nullptr);
    // The active window is cleared so no later test starts with one.
    QApplication::setActiveWindow(nullptr);
}

TEST_F(WindowModes, ShiftIsToldToDesignModeWhileItIsDown)
{
    RecordingFactories factories(&log, true, true, false);
    open();
    // With no design controller yet, Shift reaches nothing and leaves the thumbnails off.
    controller->processFlagsChanged(Qt::ShiftModifier); // no design controller yet
    EXPECT_FALSE(controller->showingDetailThumbnails());
    controller->switchToDesignMode(nullptr);
    take();
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
        bool showing;
    } steps[] = {
        {Qt::ShiftModifier, {"D shift YES"}, true},
        {Qt::ShiftModifier | Qt::ControlModifier, {"D shift YES"}, true},
        {Qt::ControlModifier, {"D shift NO"}, false},
        {Qt::NoModifier, {}, false},
    };
    for (const auto& step : steps) {
        controller->processFlagsChanged(step.modifiers);
        EXPECT_EQ(take(), step.calls);
        EXPECT_EQ(controller->showingDetailThumbnails(), step.showing);
    }
}

TEST_F(WindowModes, PagesTakeTheColourOfTheCurrentFace)
{
    RecordingFactories factories(&log, true, true, false);
    open();
    controller->switchToDesignMode(nullptr);
    LBPageView* pageView = controller->editController()->pageView();
    ASSERT_NE(pageView, nullptr);
    struct Case
    {
        const char* name;
        bool drawColor;
        bool placeholder;
        bool drawPlaceholder;
        QColor expected;
    };
    const QColor background(200, 20, 20), placeholder(20, 200, 20);
    // Drawing the background colour wins. Otherwise the placeholder colour is used only if it both
    // exists and is drawn, and in every other case the page is white.
    const Case cases[] = {
        {"background colour", true, true, true, background},
        {"placeholder colour", false, true, true, placeholder},
        {"placeholder hidden", false, true, false, Qt::white},
        {"no placeholder", false, false, true, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These settings are made with undo registration off, so they do not land on the undo
        // stack, and it is turned back on before the view is set up again.
        document->undoManager()->disableUndoRegistration();
        document->setBackgroundColor(background, 0);
        document->setHasBackgroundColor(true, 0);
        document->setDrawBackgroundColor(c.drawColor, 0);
        document->setHasBackgroundPlaceholder(c.placeholder, 0);
        document->setPlaceholderColor(placeholder, 0);
        document->setDrawBackgroundPlaceholder(c.drawPlaceholder, 0);
        document->undoManager()->enableUndoRegistration();
        // This reapplies the document's colours to the page view, which is what the case checks.
        controller->setupForDocument();
        EXPECT_EQ(pageView->pageColor(), c.expected);
    }
}

TEST_F(WindowModes, TellsTheShellThatAWindowOpened)
{
    struct Shell : ApplicationServices
    {
        void setDocumentWasOpened(bool opened) override { told.append(opened); }
        QList<bool> told;
    } shell;
    ApplicationServices::setShared(&shell);
    LBWindowController controller;
    // Constructing a controller tells the shell exactly once that a document was opened.
    EXPECT_EQ(shell.told, QList<bool>{true});
    // The shared pointer is cleared before the local shell goes out of scope.
    ApplicationServices::setShared(nullptr);
}

// The search field shows, but the keyboard stays with the page: a field takes the keys
// only once the user clicks into it (it would take Ctrl+E, say, as a move to its end).
TEST_F(WindowModes, TheSearchFieldShowsButLeavesTheKeyboardToThePage)
{
    RecordingFactories factories(&log, true, true, false);
    // The preview toolbar is made to show so that its search field appears.
    defaults().setBool(false, QStringLiteral("PreviewModeToolbarIsHidden"));
    open();
    QLineEdit* search = nullptr;
    ASSERT_TRUE(waitFor([&] {
        search = controller->searchField();
        return search && search->isVisible();
    })) << "the search field does not show";
    // Posted events are run so any focus change the showing posts has arrived before focus is
    // checked.
    runPostedEvents();
    EXPECT_TRUE(search->isEnabled());
    // The field is visible and enabled, but it does not hold the window's focus.
    EXPECT_NE(controller->window()->focusWidget(), search);
    defaults().removeObjectForKey(QStringLiteral("PreviewModeToolbarIsHidden"));
}
