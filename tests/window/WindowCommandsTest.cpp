// The window's commands through the responder chain: menu validation per mode, the
// toolbars (sets, validation, retitling, hidden defaults), the two-way commands, the text
// lock with its sheets, the insert hint and routing between canvas, window and document.

#include "ModeControllerFakes.h"
#include "RecordedAlerts.h"
#include "WindowTestSupport.h"

#include "StandardDefaults.h"
#include "canvas/LBGraphicView.h"
#include "controls/LBCompImageButton.h"
#include "document/DimensionInfo.h"
#include "graphics/LBTextArea.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Toolbar.h"
#include "shapes/LBImage.h"
#include "shapes/LBRectangle.h"
#include "window/CanvasResponder.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"
#include "window/LayersPane.h"
#include "window/MergeServices.h"
#include "window/WindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The settings the commands read or write, cleared before and after each test.
const char* const touchedKeys[] = {"LBDrawerIsClosed",
                                   "LayersViewIsClosed",
                                   "New Preferences",
                                   "DesignModeToolbarIsHidden",
                                   "PreviewModeToolbarIsHidden",
                                   "Show Lock Info Sheet",
                                   "LBDisableUnlockInfoSheetKey",
                                   "DisableInsertMenuAlert",
                                   "DisableLiveAddresses",
                                   "LBHideFaceLayout",
                                   "Toolbar Configuration LBEditModeToolbarID2",
                                   "Trim To Page",
                                   "DrawPostalGuidelines",
                                   "Draw Dynamic Guides"};

// Fixture that installs a real LBEditController as the design controller and the default menu
// table, and clears every touched setting. Each test therefore starts from the same state. The
// fixture owns the log, the recording factories and the alert recorder that the tests inspect.
class WindowCommands : public DocumentTest
{
protected:
    // The recording factories are given the address of log, which is declared before them, so the
    // list already exists when the factories are built.
    WindowCommands() : factories(&log, true, false, false)
    {
        // Every design mode entered in these tests gets an LBEditController, unless a test
        // installs another factory before it opens the window.
        DesignModeController::setFactory([] { return std::make_unique<LBEditController>(); });
        // The menu table is process-wide and the destructor clears it, so each test copies the
        // defaults back in before anything validates menus.
        WindowMenus::table() = WindowMenus::defaultTable();
        for (const char* key : touchedKeys)
            defaults().removeObjectForKey(QString::fromLatin1(key));
        // Starting with the drawer closed means that a later drawerIsOpen check shows the insert
        // command opened it, rather than finding it already open.
        defaults().setBool(true, QStringLiteral("LBDrawerIsClosed"));
    }
    ~WindowCommands() override
    {
        // Clearing the shared table means no later test inherits this test's menu entries.
        WindowMenus::table().clear();
        // The document is closed before it is released, and only if the test created one.
        if (document)
            document->close();
        document.reset();
        // The keys are removed again, so values the commands wrote (a hidden toolbar, a disabled
        // sheet, a saved toolbar arrangement) do not reach the next test.
        for (const char* key : touchedKeys)
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }

    // The window, loaded and shown (in preview mode: a preview factory is installed).
    LBWindowController* open()
    {
        // The window opens in preview mode, and controller stays null until this runs, so every
        // helper below that reads controller must follow open.
        controller = showWindowOnDocument(*document);
        return controller;
    }
    LBWindowController* openInDesign()
    {
        // Processing events right after the switch lets any work queued by switchToDesignMode
        // finish before the test validates items or reads the canvas.
        open();
        controller->switchToDesignMode(nullptr);
        QApplication::processEvents();
        return controller;
    }
    // The view that canvas commands are aimed at, read fresh on each call.
    LBGraphicView* canvas() const { return controller->commandCanvas(); }
    // Puts the graphic on the canvas's page and selects it.
    LBGraphicPtr select(const LBGraphicPtr& g, bool locked = false)
    {
        // Every call gives its graphic the same bounds, so graphics selected one after another lie
        // over each other on the page.
        g->setBounds(QRectF(10, 10, 50, 50));
        // The insert is wrapped in its own undo group, so it forms a complete undo step before the
        // selection changes.
        document->undoManager()->beginUndoGrouping();
        document->insertGraphic(g, 0, 1);
        document->undoManager()->endUndoGrouping();
        // The lock is applied after the insert, so the graphic enters the document unlocked and is
        // marked only once it is in place.
        g->setLocked(locked);
        // selectGraphic adds to the selection. Two calls to select leave two graphics selected, so
        // tests clear the selection when they want one graphic alone.
        canvas()->selectGraphic(g);
        return g;
    }
    std::shared_ptr<LBRectangle> shape(bool withText)
    {
        auto rectangle = std::make_shared<LBRectangle>();
        // Contents on a rectangle are what the shape-text command reads to choose between adding
        // and removing text.
        if (withText)
            rectangle->setContents(QStringLiteral("text"));
        return rectangle;
    }
    // What the window's rules make of an item of that selector.
    struct Validated
    {
        // validateMenuItem's return value, then the item's text and check mark afterwards.
        // Validation may rewrite both on the item it is given.
        bool enabled;
        QString title;
        bool checked;
    };
    // The throwaway action starts with the placeholder title "title". A returned title other than
    // that shows that validation renamed the item.
    Validated validate(const char* selector, const QString& title = QStringLiteral("title"))
    {
        QAction item(title);
        platform::setActionSelector(&item, QLatin1String(selector));
        // Only the window's own rules decide here; the item belongs to no menu and goes through no
        // responder chain.
        const bool enabled = controller->validateMenuItem(&item);
        return {enabled, item.text(), item.isChecked()};
    }
    // Searches the current toolbar's actions by identifier. It returns null when the toolbar lacks
    // that item, and it dereferences the toolbar, so one must exist.
    QAction* toolbarItem(const char* identifier) const
    {
        for (QAction* item : controller->toolbar()->items()) {
            if (platform::Toolbar::itemIdentifier(item) == QLatin1String(identifier))
                return item;
        }
        return nullptr;
    }

    // Shared body of PreviewToolbarHiddenDefault and DesignToolbarHiddenDefault, parameterised by
    // the settings key and the mode to enter.
    void checkHiddenDefault(const char* key, qint64 mode);

    // Lines written by the recording factories and fakes, such as "P refresh" from the preview
    // side and "L delete …" from the layers pane. Tests clear it before the command they check.
    QStringList log;
    RecordingFactories factories;
    // The alerts, each answered with the button and the check box the test set.
    platform::Alert::Response alertAnswer;
    // The lambda reads alertAnswer each time an alert is shown, so a test changes the answer
    // between commands by assigning to it. alertAnswer is declared first, so it exists when the
    // recorder is built.
    RecordedAlerts alerts{[this](const platform::Alert&) { return alertAnswer; }};
    LBWindowController* controller = nullptr;
};

} // namespace

// In preview only output, zoom, text-import, toolbar toggling, layout and switch-to-design are
// enabled. Clearing imported text additionally needs records to be present.
TEST_F(WindowCommands, PreviewEnablesOnlyPrintingZoomImportToolbarLayoutAndDesign)
{
    open();
    // A freshly opened window must be in preview. Every expectation below assumes preview rules.
    ASSERT_EQ(controller->mode(), LBWindowController::PreviewMode);
    for (const char* on :
         {"openPrinterCalibrationSheet:", "printOnline:", "prePrintAction:", "exportAction:",
          "printOneCopy:", "exportPanelAccessoryAction:", "zoomToActualSize:", "zoomIn:",
          "zoomOut:", "importText:", "toggleToolbar:", "openLayoutSheet:", "switchToDesignMode:"})
        EXPECT_TRUE(validate(on).enabled) << on;
    for (const char* off :
         {"clearImportText:", "customizeToolbar:", "switchToViewMode:", "importAction:",
          "gridSettingsAction:", "createTextBoxAction:", "bringForward:", "snapToGrid:"})
        EXPECT_FALSE(validate(off).enabled) << off;
    // Giving the document imported records is what enables clearImportText:, which was disabled a
    // few lines above with no records.
    QStringList records{QStringLiteral("a"), QStringLiteral("b")};
    document->setImportTextArray(records, 1);
    EXPECT_TRUE(validate("clearImportText:").enabled);
    // The menu bar's items follow: the window answers the canvas commands and refuses
    // them outside design mode.
    controller->validateMenus();
    // The default menu table contains group:, so the menu bar has that item. Validation must grey
    // it out in preview while leaving zoomIn: enabled.
    ASSERT_NE(controller->menuItemWithSelector(QStringLiteral("group:")), nullptr);
    EXPECT_FALSE(controller->menuItemWithSelector(QStringLiteral("group:"))->isEnabled());
    EXPECT_TRUE(controller->menuItemWithSelector(QStringLiteral("zoomIn:"))->isEnabled());
}

// Runs every design-mode selector through validation, checking the enabled state, the title and
// the check mark. The grid and ruler expectations are read from the edit controller, so the table
// holds whatever state the controller starts in.
TEST_F(WindowCommands, DesignMenuRulesInTheirOrder)
{
    openInDesign();
    ASSERT_EQ(controller->mode(), LBWindowController::DesignMode);
    // The edit controller exists only after the switch to design. Its grid, snap and ruler state
    // feed the expected rows.
    LBEditController* edit = controller->designController();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(canvas(), nullptr);

    struct Row
    {
        const char* selector;
        bool enabled;
        const char* title; // null: unchanged
        bool checked;
    };
    // In each grid row the command is disabled exactly when showsGrid() equals that row's value: 0
    // for hideGrid:, 1 for toggleGridAbove:, 2 for toggleGridBelow:. anythingElse: checks that an
    // unknown selector falls through to disabled.
    const Row rows[] = {
        {"switchToViewMode:", true, nullptr, false},
        {"switchToDesignMode:", false, nullptr, false},
        {"customizeToolbar:", true, nullptr, false},
        {"toggleToolbar:", true, "Hide Toolbar", false},
        {"importAction:", true, nullptr, false},
        {"toggleTextPanel:", true, nullptr, false},
        {"snapToGrid:", true, nullptr, edit->snapToGrid()},
        {"drawAlignmentGuides:", true, "Show Alignment Guides", false},
        {"hideGrid:", edit->showsGrid() != 0, nullptr, false},
        {"toggleGridAbove:", edit->showsGrid() != 1, nullptr, false},
        {"toggleGridBelow:", edit->showsGrid() != 2, nullptr, false},
        {"gridSettingsAction:", true, nullptr, false},
        {"toggleRulers:", true, nullptr, edit->rulersAreVisible()},
        {"trimToPageAction:", true, nullptr, false},
        {"createTextBoxAction:", true, nullptr, false},
        {"insertShapeAction:", true, nullptr, false},
        {"insertPhotoAction:", true, nullptr, false},
        {"insertiCorbeilImageAction:", true, nullptr, false},
        {"moveGraphicsAction:", false, nullptr, false},
        {"toggleFaceLayout:", false, "Show Folded Document Layout", false},
        {"useSelectedImageAsBackgroundAction:", false, nullptr, false},
        {"clearBackgroundImageAction:", false, nullptr, false},
        {"cropWithShape:", false, nullptr, false},
        {"defineBackgroundPlaceholderAction:", true, nullptr, false},
        {"clearBackgroundPlaceholderAction:", false, nullptr, false},
        {"anythingElse:", false, nullptr, false},
    };
    for (const Row& row : rows) {
        const Validated v = validate(row.selector);
        EXPECT_EQ(v.enabled, row.enabled) << row.selector;
        // A null title in a row means validation must leave the placeholder "title" in place.
        EXPECT_EQ(v.title, row.title ? QString::fromUtf8(row.title) : QStringLiteral("title"))
            << row.selector;
        EXPECT_EQ(v.checked, row.checked) << row.selector;
    }

    // Titles and marks that follow the state.
    defaults().setBool(true, QStringLiteral("Draw Dynamic Guides"));
    EXPECT_EQ(validate("drawAlignmentGuides:").title, "Hide Alignment Guides");
    // The guides setting is turned back off at once, so it cannot affect the later checks in this
    // test.
    defaults().setBool(false, QStringLiteral("Draw Dynamic Guides"));
    // Per the row rule above, moving the grid to "above" disables only toggleGridAbove: and
    // re-enables hideGrid: and toggleGridBelow:.
    edit->toggleGridAbove();
    EXPECT_TRUE(validate("hideGrid:").enabled);
    EXPECT_FALSE(validate("toggleGridAbove:").enabled);
    EXPECT_TRUE(validate("toggleGridBelow:").enabled);
    // A nil sender still toggles trimming, so the trim item gains its check mark.
    canvas()->trimToPageAction(nullptr);
    EXPECT_TRUE(validate("trimToPageAction:").checked);
    // Multipage type 1 enables the folded layout command, titled "Hide…". The LBHideFaceLayout
    // setting then flips the title back to "Show…".
    document->setMultipageType(1);
    EXPECT_EQ(validate("toggleFaceLayout:").title, "Hide Folded Document Layout");
    EXPECT_TRUE(validate("toggleFaceLayout:").enabled);
    defaults().setBool(true, QStringLiteral("LBHideFaceLayout"));
    EXPECT_EQ(validate("toggleFaceLayout:").title, "Show Folded Document Layout");

    // One selected image: background and move.
    select(std::make_shared<LBImage>());
    EXPECT_TRUE(validate("useSelectedImageAsBackgroundAction:").enabled);
    EXPECT_TRUE(validate("moveGraphicsAction:").enabled);
    // The selection is cleared first because select only adds. The following check needs the
    // rectangle to be selected alone.
    canvas()->clearSelection();
    select(shape(false));
    EXPECT_FALSE(validate("useSelectedImageAsBackgroundAction:").enabled);

    // With the toolbar hidden, customising falls through to "disabled".
    controller->toggleToolbar(nullptr);
    EXPECT_FALSE(validate("customizeToolbar:").enabled);
    EXPECT_EQ(validate("toggleToolbar:").title, "Show Toolbar");
}

// The shape-text command chooses its direction from the selection. One plain shape offers to add
// text, two plain shapes disable the command, and a mix including a shape with text offers
// removal.
TEST_F(WindowCommands, ShapeTextCommandPicksItsDirection)
{
    openInDesign();
    const auto one = select(shape(false));
    EXPECT_EQ(validate("shapeWithTextAction:").title, "Add Text to Shape");
    EXPECT_TRUE(validate("shapeWithTextAction:").enabled);
    // The second select adds to the first, so two plain shapes are now selected and the command is
    // disabled.
    const auto two = select(shape(false));
    EXPECT_FALSE(validate("shapeWithTextAction:").enabled);
    canvas()->clearSelection();
    // The shape with text is selected first, then the plain one is added, giving a mixed selection
    // for which the command offers "Remove".
    select(shape(true));
    canvas()->selectGraphic(one);
    EXPECT_EQ(validate("shapeWithTextAction:").title, "Remove Text From Shape");
    EXPECT_TRUE(validate("shapeWithTextAction:").enabled);
    // Running the command through the window removes text from every selected shape, including the
    // one that had contents.
    controller->tryToPerform(QStringLiteral("shapeWithTextAction:"), nullptr);
    for (const LBGraphicPtr& g : canvas()->selectedGraphics(true))
        EXPECT_FALSE(g->isShapeWithText());
}

// group: and lock: each act in both directions, the selection deciding which. Design-only commands
// do nothing once the window is back in preview.
TEST_F(WindowCommands, TwoWayGroupAndLock)
{
    openInDesign();
    const auto a = select(shape(false));
    const auto b = select(shape(false));
    // Two ungrouped shapes enable grouping. The assertion makes sure the command below has
    // something to do.
    ASSERT_TRUE(canvas()->groupCommandEnabled());
    controller->tryToPerform(QStringLiteral("group:"), nullptr);
    EXPECT_TRUE(a->isGrouped());
    // The group alone: the same command ungroups.
    ASSERT_TRUE(canvas()->ungroupCommandEnabled());
    ASSERT_FALSE(canvas()->groupCommandEnabled());
    controller->tryToPerform(QStringLiteral("group:"), nullptr);
    EXPECT_FALSE(a->isGrouped());

    canvas()->clearSelection();
    canvas()->selectGraphic(a);
    // The unlocked graphic alone is selected, so lock: locks it.
    controller->tryToPerform(QStringLiteral("lock:"), nullptr);
    EXPECT_TRUE(a->locked());
    // Only locked graphics selected: lock unlocks.
    canvas()->clearSelection();
    canvas()->selectGraphic(a);
    controller->tryToPerform(QStringLiteral("lock:"), nullptr);
    EXPECT_FALSE(a->locked());

    // Design-only commands do nothing in preview.
    controller->switchToViewMode(nullptr);
    canvas()->clearSelection();
    canvas()->selectGraphic(b);
    controller->tryToPerform(QStringLiteral("lock:"), nullptr);
    EXPECT_FALSE(b->locked());
}

TEST_F(WindowCommands, ToolbarSetsAndIdentifiers)
{
    // The toolbars need no design of their own.
    DesignModeController::setFactory(
        [this] { return std::make_unique<RecordingDesignController>(&log); });
    // The recording controller installed above stands in for the edit controller. Only the
    // toolbars are under test.
    open();
    ASSERT_NE(controller->toolbar(), nullptr);
    // The serial grows each time a preview toolbar is built, so the test reads it rather than
    // assuming a value. Rebuilding the preview toolbar must add exactly one.
    const qint64 first = LBWindowController::previewToolbarSerial();
    EXPECT_EQ(controller->toolbar()->identifier(),
              QStringLiteral("LBViewModeToolbarID%1").arg(first));
    // The preview toolbar has a fixed item list and, checked next, cannot be customised by the
    // user.
    EXPECT_EQ(controller->toolbar()->itemIdentifiers(),
              (QStringList{"LBSearchID", "LBDesignPreviewID",
                           platform::Toolbar::SpaceItemIdentifier, "LBPrintID",
                           platform::Toolbar::FlexibleSpaceItemIdentifier, "LBUnlockTextID"}));
    EXPECT_FALSE(controller->toolbar()->allowsUserCustomization());
    controller->showPreviewModeToolbar();
    EXPECT_EQ(controller->toolbar()->identifier(),
              QStringLiteral("LBViewModeToolbarID%1").arg(first + 1));
    // The window's search field item is the toolbar's LBSearchID action itself, not a copy.
    EXPECT_EQ(controller->searchFieldToolbarItem(), toolbarItem("LBSearchID"));

    controller->switchToDesignMode(nullptr);
    platform::Toolbar* design = controller->toolbar();
    // The design toolbar's identifier is fixed. Its autosaved arrangement lives under a key built
    // from it, which the fixture clears before and after each test.
    EXPECT_EQ(design->identifier(), "LBEditModeToolbarID2");
    EXPECT_TRUE(design->allowsUserCustomization());
    EXPECT_TRUE(design->autosavesConfiguration());
    // A fresh design toolbar shows exactly its default set, which includes the postal guidelines
    // item.
    const QStringList defaultSet = controller->toolbarDefaultItemIdentifiers(design);
    EXPECT_EQ(design->itemIdentifiers(), defaultSet);
    EXPECT_TRUE(defaultSet.contains("LBPostalGuidelinesID"));
    // The allowed set omits the preview-only items and the postal guidelines item, even though the
    // latter is in the default set.
    const QStringList allowed = controller->toolbarAllowedItemIdentifiers(design);
    for (const char* absent : {"LBSearchID", "LBPrintID", "LBUnlockTextID", "LBPostalGuidelinesID"})
        EXPECT_FALSE(allowed.contains(QLatin1String(absent))) << absent;
    // Items that would do nothing are not offered.
    EXPECT_FALSE(allowed.contains("LBFontPanelID"));
    EXPECT_FALSE(allowed.contains("LBColorPanelID"));

    // The factory's rows.
    std::unique_ptr<QAction> grid(
        controller->toolbarItemForItemIdentifier(design, "LBShowGridID", true));
    // Each call to toolbarItemForItemIdentifier builds a new action. The test owns it through
    // unique_ptr, so it is deleted at the end of its scope.
    EXPECT_EQ(grid->text(), "Grid");
    EXPECT_EQ(grid->toolTip(), "Show or hide the grid");
    std::unique_ptr<QAction> forward(
        controller->toolbarItemForItemIdentifier(design, "LBBringForwardID", true));
    EXPECT_EQ(forward->text(), "Forward");
    // The item carries the selector it sends and the name of its image, and the image must
    // actually load.
    EXPECT_EQ(platform::actionSelector(forward.get()), "bringForward:");
    EXPECT_EQ(LBWindowController::toolbarItemImageName(forward.get()), "TBBringForward");
    EXPECT_FALSE(forward->icon().isNull());
    // Font and colour items come back with no text, icon or selector. This is why the allowed set
    // offers neither.
    for (const char* empty : {"LBFontPanelID", "LBColorPanelID"}) {
        std::unique_ptr<QAction> item(
            controller->toolbarItemForItemIdentifier(design, empty, true));
        EXPECT_TRUE(item->text().isEmpty()) << empty;
        EXPECT_TRUE(item->icon().isNull()) << empty;
        EXPECT_TRUE(platform::actionSelector(item.get()).isEmpty()) << empty;
    }

    // The arrangement is kept under the toolbar's identifier.
    design->removeItemAtIndex(0);
    controller->switchToViewMode(nullptr);
    controller->switchToDesignMode(nullptr);
    EXPECT_EQ(controller->toolbar()->itemIdentifiers(), defaultSet.mid(1));
}

TEST_F(WindowCommands, ToolbarValidationAndRetitling)
{
    open();
    // In preview every item is enabled, whatever it is.
    for (QAction* item : controller->toolbar()->items()) {
        if (!item->isSeparator()) {
            EXPECT_TRUE(controller->validateToolbarItem(item));
        }
    }
    controller->switchToDesignMode(nullptr);
    // The helper records a failure and returns false when the toolbar lacks the item, so one
    // missing identifier does not stop the test.
    const auto check = [&](const char* identifier) {
        QAction* item = toolbarItem(identifier);
        EXPECT_NE(item, nullptr) << identifier;
        return item ? controller->validateToolbarItem(item) : false;
    };
    // With nothing selected, the arrange, group, lock and crop items are disabled while the trim
    // item stays enabled.
    EXPECT_FALSE(check("LBBringForwardID"));
    EXPECT_FALSE(check("LBGroupID"));
    EXPECT_FALSE(check("LBLockID"));
    EXPECT_FALSE(check("LBCropID"));
    EXPECT_EQ(toolbarItem("LBCropID")->text(), "Crop");
    EXPECT_TRUE(check("LBTrimToPageID"));

    // Only locked graphics: the lock item unlocks.
    const auto locked = select(shape(false), true);
    EXPECT_TRUE(check("LBLockID"));
    EXPECT_EQ(toolbarItem("LBLockID")->text(), "Unlock");
    EXPECT_EQ(LBWindowController::toolbarItemImageName(toolbarItem("LBLockID")), "TBUnlock");
    std::unique_ptr<QAction> unlock(
        controller->toolbarItemForItemIdentifier(controller->toolbar(), "LBUnlockID", true));
    EXPECT_TRUE(controller->validateToolbarItem(unlock.get()));

    // A group alone: the group item ungroups.
    canvas()->clearSelection();
    // The locked shape was deselected, so these two unlocked shapes alone are grouped. The
    // resulting group is selected by itself.
    select(shape(false));
    select(shape(false));
    controller->tryToPerform(QStringLiteral("group:"), nullptr);
    EXPECT_TRUE(check("LBGroupID"));
    EXPECT_EQ(toolbarItem("LBGroupID")->text(), "Ungroup");
    EXPECT_EQ(LBWindowController::toolbarItemImageName(toolbarItem("LBGroupID")), "TBUngroup");
    EXPECT_TRUE(check("LBBringForwardID"));
    EXPECT_TRUE(check("LBLockID"));
    // The selected group is not locked, so the lock item is back to "Lock".
    EXPECT_EQ(toolbarItem("LBLockID")->text(), "Lock");

    // Trim on: "Trim Off" and seven spaces.
    canvas()->trimToPageAction(nullptr);
    EXPECT_TRUE(check("LBTrimToPageID"));
    EXPECT_EQ(toolbarItem("LBTrimToPageID")->text(), "Trim Off       ");
    EXPECT_EQ(LBWindowController::toolbarItemImageName(toolbarItem("LBTrimToPageID")), "TBTrimOff");

    // Postal guidelines only on an envelope, titled by the overlay.
    EXPECT_FALSE(check("LBPostalGuidelinesID"));
    // Writing the label type into the document's layout map makes the document an envelope, which
    // enables the postal guidelines item titled "Show…".
    document->dimensionInfo()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    EXPECT_TRUE(check("LBPostalGuidelinesID"));
    EXPECT_EQ(toolbarItem("LBPostalGuidelinesID")->text(), "Show Postal Guidelines");
    // Turning the overlay on and validating again renames the item "Hide Postal Guidelines". Only
    // the new title matters, so check's result is ignored.
    canvas()->postalGuidelinesAction(nullptr);
    check("LBPostalGuidelinesID");
    EXPECT_EQ(toolbarItem("LBPostalGuidelinesID")->text(), "Hide Postal Guidelines");
}

// With the mode's "...ToolbarIsHidden" on, entering the mode hides the toolbar and
// installs none; the toggle shows the mode's toolbar and writes the default back.
void WindowCommands::checkHiddenDefault(const char* key, qint64 mode)
{
    // A recording design controller is enough here, since only the toolbars are exercised and the
    // edit controller is not needed.
    DesignModeController::setFactory(
        [this] { return std::make_unique<RecordingDesignController>(&log); });
    // The key is set before the window opens, so entering the mode reads it and starts with its
    // toolbar hidden.
    defaults().setBool(true, QLatin1String(key));
    open();
    if (mode == LBWindowController::DesignMode)
        controller->switchToDesignMode(nullptr);
    // The other mode showed its toolbar (design); preview, first, has none.
    if (mode == LBWindowController::PreviewMode)
        EXPECT_EQ(controller->toolbar(), nullptr);
    else
        EXPECT_TRUE(controller->toolbar()->isHidden());
    // May be null in preview. The toggle must install a new toolbar rather than unhide the old
    // one.
    const platform::Toolbar* before = controller->toolbar();
    controller->toggleToolbar(nullptr);
    ASSERT_NE(controller->toolbar(), nullptr);
    EXPECT_FALSE(controller->toolbar()->isHidden());
    EXPECT_NE(controller->toolbar(), before);
    // The identifier's prefix tells which mode's toolbar was installed: the view-mode prefix for
    // preview, anything else for design.
    EXPECT_EQ(controller->toolbar()->identifier().startsWith(LBWindowController::ViewModeToolbarID),
              mode == LBWindowController::PreviewMode);
    // Showing the toolbar writes false back to the key, and hiding it again writes true.
    EXPECT_FALSE(defaults().boolForKey(QLatin1String(key)));
    controller->toggleToolbar(nullptr);
    EXPECT_TRUE(controller->toolbar()->isHidden());
    EXPECT_TRUE(defaults().boolForKey(QLatin1String(key)));
}

TEST_F(WindowCommands, PreviewToolbarHiddenDefault)
{
    // Preview is the mode a window opens in, so no switch is made before the checks.
    checkHiddenDefault("PreviewModeToolbarIsHidden", LBWindowController::PreviewMode);
}

TEST_F(WindowCommands, DesignToolbarHiddenDefault)
{
    // Design is entered from preview, whose toolbar was shown, so a hidden design toolbar already
    // exists when the checks start.
    checkHiddenDefault("DesignModeToolbarIsHidden", LBWindowController::DesignMode);
}

// A text area inserted in preview makes the window report its text as locked. The lock toolbar
// item then offers "Unlock Text", and each way of toggling the lock, with or without a sheet, is
// checked.
TEST_F(WindowCommands, TextLockWithItsSheets)
{
    open();
    ASSERT_EQ(controller->mode(), LBWindowController::PreviewMode);
    auto box = std::make_shared<LBTextArea>();
    box->setContents(QStringLiteral("Name"));
    document->undoManager()->beginUndoGrouping();
    document->insertGraphic(box, 0, 1);
    document->undoManager()->endUndoGrouping();
    // The window keeps a direct pointer to the text lock item. Its text, icon text and image
    // change in place as the lock toggles.
    QAction* item = controller->lockTextToolbarItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Unlock Text");
    EXPECT_EQ(LBWindowController::toolbarItemImageName(item), "TBLockText");
    ASSERT_TRUE(controller->textIsLocked());

    // A nil sender unlocks without a sheet.
    log.clear();
    controller->lockTextAction(nullptr);
    EXPECT_TRUE(alerts.messages().isEmpty());
    EXPECT_FALSE(controller->textIsLocked());
    EXPECT_FALSE(box->textIsLocked());
    EXPECT_EQ(item->text(), "Lock Text");
    EXPECT_EQ(item->iconText(), "Lock Text"); // what the toolbar shows
    EXPECT_EQ(LBWindowController::toolbarItemImageName(item), "TBUnlockText");
    // Unlocking closes the text editor and turns off the live icons and checkbox on the preview
    // side, then refreshes as the last step.
    EXPECT_TRUE(log.contains("P closeTextEditor"));
    EXPECT_TRUE(log.contains("P liveIcons NO"));
    EXPECT_TRUE(log.contains("P liveCheckbox NO"));
    EXPECT_EQ(log.last(), "P refresh");

    // Per-label edits made while unlocked.
    box->setEditedTextArray(LBTextArea::EntryArray{});
    // With this setting on, locking from the toolbar asks first instead of locking at once.
    defaults().setBool(true, QStringLiteral("Show Lock Info Sheet"));
    // Cancel (-1): nothing changes.
    alertAnswer.returnCode = platform::Alert::ThirdButtonReturn;
    // A cancelled question leaves the text unlocked and the edits in place.
    controller->lockTextAction(item);
    EXPECT_EQ(alerts.messages(), QStringList{"Are you sure you want to lock the text?"});
    EXPECT_FALSE(controller->textIsLocked());
    EXPECT_TRUE(box->editedTextArray().has_value());
    EXPECT_EQ(item->text(), "Lock Text");
    // "Lock text without asking" (0): locks, discards the edits, asks no more.
    alertAnswer.returnCode = platform::Alert::SecondButtonReturn;
    // The second button locks, discards the per-label edits and turns the question off, so the
    // next lock does not ask.
    controller->lockTextAction(item);
    EXPECT_TRUE(controller->textIsLocked());
    EXPECT_TRUE(box->textIsLocked());
    EXPECT_FALSE(box->editedTextArray().has_value());
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Show Lock Info Sheet")));
    EXPECT_EQ(item->text(), "Unlock Text");
    EXPECT_EQ(item->iconText(), "Unlock Text");

    // Unlocking with a sender explains in a sheet, the text already unlocked; its
    // alternate button stops the explanation.
    alerts.clear();
    // The unlock sheet's second button turns the sheet off. The text is unlocked regardless of the
    // answer.
    alertAnswer.returnCode = platform::Alert::SecondButtonReturn;
    controller->lockTextAction(item);
    EXPECT_EQ(alerts.messages(), QStringList{"Unlock Text"});
    EXPECT_FALSE(controller->textIsLocked());
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("LBDisableUnlockInfoSheetKey")));
    // Locking without the question (code 1 straight away).
    controller->lockTextAction(item);
    EXPECT_TRUE(controller->textIsLocked());
    // This unlock shows no sheet now that it is disabled, so the list still holds only the earlier
    // message.
    controller->lockTextAction(item);
    EXPECT_EQ(alerts.messages().size(), 1);
    EXPECT_FALSE(controller->textIsLocked());

    // Outside preview nothing happens.
    controller->switchToDesignMode(nullptr);
    // In design mode the text lock command is ignored, and the text stays as it was.
    controller->lockTextAction(item);
    EXPECT_FALSE(controller->textIsLocked());
}

// The first insert command opens the drawer and shows the hint. A checked suppression box is saved
// to DisableInsertMenuAlert, so the next insert shows no hint.
TEST_F(WindowCommands, InsertCommandsOpenTheDrawerAndTheHintUntilSuppressed)
{
    openInDesign();
    // Answering with the suppression box checked is what makes the window write the setting.
    alertAnswer.suppressed = true;
    controller->tryToPerform(QStringLiteral("insertPhotoAction:"), nullptr);
    EXPECT_EQ(alerts.messages(), QStringList{"Insert"});
    // The fixture closed the drawer, so seeing it open shows the command opened it.
    EXPECT_TRUE(controller->designController()->drawerIsOpen());
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("DisableInsertMenuAlert")));
    controller->tryToPerform(QStringLiteral("insertShapeAction:"), nullptr);
    // Still one message: the second insert command found the hint disabled.
    EXPECT_EQ(alerts.messages().size(), 1);
}

// The window's envelope rule combines the label type with the paper maker in the layout map. Each
// row gives a type, a maker or none, and the expected answer.
TEST_F(WindowCommands, EnvelopeRule)
{
    open();
    struct Case
    {
        qint64 labelType;
        const char* maker; // null: none
        bool envelope;
    };
    const Case cases[] = {{5, nullptr, true}, {6, "Avery", true},  {5, "Brother", false},
                          {6, "DYMO", false}, {5, "Seiko", false}, {1, nullptr, false}};
    for (const Case& c : cases) {
        // A reference into the document's layout, so each write is what the controller reads next.
        QVariantMap& layout = document->dimensionInfo();
        layout[DimensionInfo::labelType] = c.labelType;
        if (c.maker)
            layout[DimensionInfo::paperManufacturer] = QString::fromLatin1(c.maker);
        else
            layout.remove(DimensionInfo::paperManufacturer);
        EXPECT_EQ(controller->isEnvelope(), c.envelope)
            << c.labelType << " " << (c.maker ? c.maker : "");
    }
}

// The responder chain decides who answers a selector. Without canvas focus the window answers
// canvas commands and the document answers its own; with focus the canvas comes first.
TEST_F(WindowCommands, RoutingThroughTheChain)
{
    openInDesign();
    select(shape(false));
    // A second graphic is inserted but not selected, so select all has exactly two graphics to
    // select.
    const auto other = std::make_shared<LBRectangle>();
    document->undoManager()->beginUndoGrouping();
    document->insertGraphic(other, 0, 1);
    document->undoManager()->endUndoGrouping();

    // Without the focus on the canvas the window answers (and passes canvas commands on).
    canvas()->clearFocus();
    QList<platform::Responder*> chain = controller->responderChain();
    // With the canvas unfocused, the window itself is the target for a canvas command. It passes
    // the command on, while saveDocument: reaches the document.
    EXPECT_EQ(platform::Responder::targetForSelector(chain, QStringLiteral("bringForward:")),
              controller);
    EXPECT_EQ(platform::Responder::targetForSelector(chain, QStringLiteral("saveDocument:")),
              document.get());
    // The focused canvas comes first.
    canvas()->setFocus();
    chain = controller->responderChain();
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_EQ(chain.first(), CanvasResponder::forWidget(canvas()));
    QAction selectAll;
    platform::setActionSelector(&selectAll, QStringLiteral("selectAll:"));
    // performAction reports that a responder ran the command. Select all then covers both graphics
    // on the page.
    EXPECT_TRUE(controller->performAction(&selectAll));
    EXPECT_EQ(canvas()->selectedGraphics(true).size(), 2);
    // Nobody answers: disabled, nothing runs.
    QAction unknown;
    platform::setActionSelector(&unknown, QStringLiteral("noSuchCommand:"));
    // With no responder answering, validation both returns false and disables the action itself.
    EXPECT_FALSE(platform::Responder::validateItem(chain, &unknown));
    EXPECT_FALSE(unknown.isEnabled());
    EXPECT_FALSE(controller->performAction(&unknown));
    // The document's own items.
    QAction undo;
    platform::setActionSelector(&undo, QStringLiteral("undo:"));
    // Undo is answered further down the chain by the document, even with the canvas focused.
    EXPECT_TRUE(platform::Responder::validateItem(chain, &undo));
}

namespace {

// The merge's share of the window, recording the output commands it is sent.
class RecordingMergeServices : public MergeServices
{
public:
    // Appends to the caller's list, which it does not own.
    explicit RecordingMergeServices(QStringList* log) : _log(log) {}
    // Fixed answers: one selected person, no contact IDs or substitute images, and records
    // reported as ready for output.
    qint64 numSelectedPeople() override { return 1; }
    QString contactUIDForIndex(qint64, const QString&) override { return {}; }
    std::shared_ptr<platform::Image> substituteImageForGraphic(const LBGraphic&, qint64) override
    {
        return nullptr;
    }
    bool checkRecordsForOutput() override { return true; }
    // Each output command appends one fixed word, which the test matches against the row it chose.
    void openPrinterCalibrationSheet() override { _log->append(QStringLiteral("calibration")); }
    void printCalibrationSheet(qint64) override {}
    void printOpDidRun() override {}
    void savePrinterCalibration() override {}
    void cancelPrinterCalibration() override {}
    void openEnvelopeFeedSheet() override { _log->append(QStringLiteral("envelope feed")); }
    void exportAction() override { _log->append(QStringLiteral("export")); }
    QByteArray exportDataForResolution(qint64, qint64, qint64, double, bool, QString*) override
    {
        return {};
    }
    void importAction() override { _log->append(QStringLiteral("import")); }
    void printOnline() override { _log->append(QStringLiteral("print online")); }
    void doneOnlinePrinting() override {}
    void printOneCopy() override { _log->append(QStringLiteral("one copy")); }
    // Appends the text after "search ", so an empty search is logged as "search " with nothing
    // after it.
    void processContactSearchStr(const QString& text) override
    {
        _log->append(QStringLiteral("search ") + text);
    }

private:
    QStringList* _log;
};

} // namespace

// Output commands reach the merge services from the menu bar in both modes, the preview toolbar's
// Print and search field reach theirs, and design commands reach the canvas wherever the focus is.
// Close then asks about the changed document.
TEST_F(WindowCommands, MenuBarAndToolbarCommandsReachTheirHandlers)
{
    QStringList sent;
    // The factory captures the local list by reference and is reset at the end of the test, so
    // later windows do not use it.
    MergeServices::setFactory(
        [&sent](LBWindowController&) { return std::make_unique<RecordingMergeServices>(&sent); });
    // An envelope prints with the panel through its feed sheet: a print the test can see.
    document->dimensionInfo()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
    open();
    // The menu bar's own item, validated as the menu shows it, then chosen.
    const auto choose = [this](const char* selector) {
        // Validating the whole menu bar first mirrors a user opening the menu. A missing or
        // disabled item is reported as false rather than triggered.
        controller->validateMenus();
        QAction* item = controller->menuItemWithSelector(QLatin1String(selector));
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        return true;
    };
    struct Row
    {
        const char* selector;
        const char* reaches;
    };
    // On an envelope, prePrintAction: goes through the envelope feed sheet, which gives the test a
    // print it can observe.
    const Row outputs[] = {{"exportAction:", "export"},
                           {"printOneCopy:", "one copy"},
                           {"openPrinterCalibrationSheet:", "calibration"},
                           {"prePrintAction:", "envelope feed"}};
    // The same four output commands must reach the same handlers in preview and, after the switch,
    // in design.
    for (qint64 mode : {LBWindowController::PreviewMode, LBWindowController::DesignMode}) {
        if (mode == LBWindowController::DesignMode)
            controller->switchToDesignMode(nullptr);
        for (const Row& row : outputs) {
            sent.clear();
            EXPECT_TRUE(choose(row.selector)) << row.selector << " mode " << mode;
            EXPECT_EQ(sent, QStringList{QLatin1String(row.reaches)}) << row.selector;
        }
        // Close must be available in both modes, since the test closes the window at its end.
        EXPECT_TRUE(controller->menuItemWithSelector(QStringLiteral("performClose:"))->isEnabled());
    }
    // The preview toolbar's Print reaches the document, which prints with the panel.
    controller->switchToViewMode(nullptr);
    QAction* print = toolbarItem("LBPrintID");
    ASSERT_NE(print, nullptr);
    // Print is sent as printDocument:, which the document answers. On an envelope the document
    // prints through the feed sheet.
    EXPECT_EQ(platform::Responder::targetForSelector(controller->responderChain(),
                                                     QStringLiteral("printDocument:")),
              document.get());
    sent.clear();
    print->trigger();
    EXPECT_EQ(sent, QStringList{"envelope feed"});
    // Its search field sends its text on Return.
    QLineEdit* search = controller->searchField();
    ASSERT_NE(search, nullptr);
    search->setText(QStringLiteral("Ann"));
    sent.clear();
    // The signal is emitted directly, as a Return key press would emit it.
    Q_EMIT search->returnPressed();
    EXPECT_EQ(sent, QStringList{"search Ann"});
    // Emptied, it searches at once: everyone shows again.
    sent.clear();
    // Clearing the field searches at once, with empty text.
    search->clear();
    EXPECT_EQ(sent, QStringList{"search "});

    // Design: Image File… and the canvas's commands wherever the focus is.
    controller->switchToDesignMode(nullptr);
    sent.clear();
    EXPECT_TRUE(choose("importAction:"));
    EXPECT_EQ(sent, QStringList{"import"});
    // Two shapes are added and then deselected. With the window focused rather than the canvas,
    // select all must still reach the canvas through the window.
    select(shape(false));
    select(shape(false));
    canvas()->clearSelection();
    controller->window()->setFocus();
    ASSERT_NE(controller->responderChain().first(), CanvasResponder::forWidget(canvas()));
    EXPECT_TRUE(choose("selectAll:"));
    EXPECT_EQ(canvas()->selectedGraphics(true).size(), 2);
    // Both graphics are selected, so bring forward is enabled and runs. With the selection
    // cleared, it is disabled again.
    EXPECT_TRUE(choose("bringForward:"));
    canvas()->clearSelection();
    controller->validateMenus();
    EXPECT_FALSE(controller->menuItemWithSelector(QStringLiteral("bringForward:"))->isEnabled());

    // Close asks about the changed document; without saving, the window goes.
    QPointer<QWidget> window = controller->window();
    // The second button answers the save question with "don't save", so the close goes ahead.
    alertAnswer.returnCode = platform::Alert::SecondButtonReturn;
    EXPECT_TRUE(choose("performClose:"));
    // Processing events lets a deferred close finish before the test looks at the window.
    QApplication::processEvents();
    EXPECT_EQ(alerts.messages().size(), 1);
    EXPECT_TRUE(!window || !window->isVisible());
    // The factory is reset so later tests get the default merge services.
    MergeServices::setFactory({});
}

TEST_F(WindowCommands, PageCommandsGoThroughTheLayersView)
{
    // The recording layers pane logs each request it receives. The test matches those lines rather
    // than real layer changes.
    LayersPane::setFactory([this] { return std::make_unique<RecordingLayersPane>(&log); });
    openInDesign();
    // The temporary folder and the picture saved in it are removed when the test ends.
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("back.png"));
    // A small picture written to disk gives the page a real background image file.
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(picture));
    document->setBackgroundImagePath(picture, true, 0);
    controller->validateMenus();
    // The picture's settings while the page has a picture and no placeholder.
    EXPECT_TRUE(controller->menuItemWithSelector(QStringLiteral("backgroundImageSheetAction:"))
                    ->isEnabled());
    // Once the page also has a placeholder, the picture settings command is disabled.
    document->setHasBackgroundPlaceholder(true, 0);
    controller->validateMenus();
    EXPECT_FALSE(controller->menuItemWithSelector(QStringLiteral("backgroundImageSheetAction:"))
                     ->isEnabled());
    struct Row
    {
        const char* selector;
        const char* reaches;
    };
    // Each row pairs a page command with the line the recording pane writes when the command
    // reaches it through the layers view.
    const Row rows[] = {{"clearBackgroundImageAction:", "L delete 10001"},
                        {"clearBackgroundPlaceholderAction:", "L delete 10000"},
                        {"defineBackgroundPlaceholderAction:", "L define background placeholder"}};
    for (const Row& row : rows) {
        QAction* item = controller->menuItemWithSelector(QLatin1String(row.selector));
        ASSERT_NE(item, nullptr) << row.selector;
        EXPECT_TRUE(item->isEnabled()) << row.selector;
        // Triggering the menu item must send the request through the layers view, which writes the
        // expected line as its last entry.
        item->trigger();
        EXPECT_EQ(log.last(), QLatin1String(row.reaches));
    }
    // The layers view opened to show the change.
    EXPECT_NE(controller->layersController(), nullptr);
    // The factory is reset so later windows do not use the recording pane.
    LayersPane::setFactory({});
}

// The design/preview switch a user clicks: both halves show and name their mode, and a
// click on a half enters it, the new toolbar's switch showing that half chosen.
TEST_F(WindowCommands, TheToolbarSwitchShowsBothHalvesAndSwitchesModes)
{
    open();
    QMainWindow* main = controller->mainWindow();
    // The window is made large and shown, so the switch's halves are laid out at full size and
    // their visibility is meaningful.
    main->resize(1000, 700);
    main->show();
    QApplication::processEvents();
    // Re-reads the two halves each time, because switching modes installs a new toolbar with a new
    // switch widget.
    const auto halves = [this] {
        QAction* item = toolbarItem("LBDesignPreviewID");
        QWidget* view = item ? controller->toolbar()->widgetForAction(item) : nullptr;
        return view ? view->findChildren<LBCompImageButton*>() : QList<LBCompImageButton*>();
    };
    const auto click = [](LBCompImageButton* half) {
        half->click();
        QApplication::processEvents();
    };
    struct Step
    {
        int half;
        qint64 mode;
    };
    // From preview, the first half (Design) is clicked; from design, the second half (Preview).
    // Both halves are checked before each click.
    for (const Step step :
         {Step{0, LBWindowController::DesignMode}, Step{1, LBWindowController::PreviewMode}}) {
        const QList<LBCompImageButton*> before = halves();
        ASSERT_EQ(before.size(), 2);
        for (LBCompImageButton* half : before) {
            EXPECT_TRUE(half->isVisible());
            // Each half must be at least 20 pixels tall and wide enough for its whole title.
            EXPECT_GE(half->height(), 20);
            EXPECT_LE(half->titleWidth(), half->width()) << half->title().toStdString();
        }
        EXPECT_EQ(before[0]->title(), QStringLiteral("Design"));
        EXPECT_EQ(before[1]->title(), QStringLiteral("Preview"));
        click(before[step.half]);
        EXPECT_EQ(controller->mode(), step.mode);
        // The chosen half's title turns white on its blue face.
        const QList<LBCompImageButton*> after = halves();
        ASSERT_EQ(after.size(), 2);
        // Reads the foreground colour attribute of the title's first character. The chosen half is
        // white and the other is not.
        const auto colour = [](LBCompImageButton* half) {
            return half->attributedTitle()
                .attributesAtIndex(0)
                .value(platform::ForegroundColorAttributeName)
                .value<QColor>();
        };
        EXPECT_EQ(colour(after[step.half]), QColor(Qt::white));
        EXPECT_NE(colour(after[1 - step.half]), QColor(Qt::white));
    }
}

// Customise Toolbar…: an item added goes after the one chosen in the toolbar's list, shows
// chosen there, and the toolbar has it in that place once the dialog is accepted.
TEST_F(WindowCommands, CustomisingTheToolbarAddsAfterTheChosenItem)
{
    open();
    // The main window is shown so the customisation dialog opens as a modal over it.
    controller->mainWindow()->show();
    controller->switchToDesignMode(nullptr);
    QStringList before = controller->toolbar()->itemIdentifiers();
    ASSERT_EQ(before.value(0), QStringLiteral("LBDesignPreviewID"));
    QStringList shown;
    // The single-shot timer runs on a later turn of the event loop, when the modal dialog is the
    // active modal widget. It drives the dialog from there and accepts it.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed assertion here returns only from the lambda. The dialog is then never accepted,
        // and the outer checks fail.
        ASSERT_NE(dialog, nullptr);
        const QList<QListWidget*> lists = dialog->findChildren<QListWidget*>();
        ASSERT_EQ(lists.size(), 2);
        // The dialog's two lists are taken in the order findChildren returns them: the allowed
        // items first, then the toolbar's current items.
        QListWidget* allowed = lists[0];
        QListWidget* current = lists[1];
        const QList<QListWidgetItem*> front = allowed->findItems("Front", Qt::MatchExactly);
        ASSERT_EQ(front.size(), 1);
        allowed->setCurrentItem(front[0]);
        // The first current item, the mode switch, is chosen, so the added item must land at row 1
        // just after it.
        current->setCurrentRow(0);
        // Every button whose text starts with "Add" is clicked; the test expects one such button.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text().startsWith(QStringLiteral("Add")))
                button->click();
        }
        // Records what the current list shows chosen after the addition: the new item's title and
        // its row.
        shown.append(current->currentItem() ? current->currentItem()->text() : QString());
        shown.append(QString::number(current->currentRow()));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    controller->tryToPerform(QStringLiteral("customizeToolbar:"), nullptr);
    EXPECT_EQ(shown, (QStringList{"Front", "1"}));
    // Accepting the dialog puts the item behind "Front" at index 1 in the live toolbar. The rest
    // of the arrangement is kept.
    before.insert(1, QStringLiteral("LBBringToFrontID"));
    EXPECT_EQ(controller->toolbar()->itemIdentifiers(), before);
}

// Group, lock and undo run with the canvas first in the chain, from the toolbar or the menu bar.
// The toolbar items must still retitle and change image afterwards, even though the commands leave
// the selection unchanged.
TEST_F(WindowCommands, TheToolbarFollowsTheCommandsItRuns)
{
    openInDesign();
    const auto a = select(shape(false));
    select(shape(false));
    QAction* group = toolbarItem("LBGroupID");
    QAction* lock = toolbarItem("LBLockID");
    ASSERT_TRUE(group && lock);
    ASSERT_EQ(group->text(), "Group");
    // As after a click on the page: the canvas first in the chain, with its own one-way
    // group and lock commands.
    controller->window()->activateWindow();
    canvas()->setFocus();
    ASSERT_EQ(controller->responderChain().first(), CanvasResponder::forWidget(canvas()));
    // Each command leaves the selection as it was; the items must still follow.
    group->trigger();
    ASSERT_TRUE(a->isGrouped());
    EXPECT_EQ(group->text(), "Ungroup");
    EXPECT_EQ(LBWindowController::toolbarItemImageName(group), "TBUngroup");
    group->trigger();
    ASSERT_FALSE(a->isGrouped());
    EXPECT_EQ(group->text(), "Group");

    // The same through the menu bar, as its keys reach it, and undone there.
    controller->validateMenus();
    // The menu bar's group item must also refresh the toolbar item's title.
    controller->menuItemWithSelector(QStringLiteral("group:"))->trigger();
    ASSERT_TRUE(a->isGrouped());
    EXPECT_EQ(group->text(), "Ungroup");
    QApplication::processEvents(); // the turn of the loop that closes the undo step
    controller->validateMenus();
    // Undo comes from the menu bar after validation. Undoing the grouping must turn the toolbar
    // item back to "Group".
    controller->menuItemWithSelector(QStringLiteral("undo:"))->trigger();
    ASSERT_FALSE(a->isGrouped());
    EXPECT_EQ(group->text(), "Group");

    // Unlock, on a locked graphic chosen alone, unlocks it.
    canvas()->clearSelection();
    canvas()->selectGraphic(a);
    // The unlocked graphic alone is selected, so the lock item locks it.
    lock->trigger();
    ASSERT_TRUE(a->locked());
    // selectGraphic adds, so a remains the only graphic selected. The lock item must now read
    // "Unlock", and triggering it unlocks a.
    canvas()->selectGraphic(a);
    ASSERT_EQ(lock->text(), "Unlock");
    lock->trigger();
    EXPECT_FALSE(a->locked());
}
