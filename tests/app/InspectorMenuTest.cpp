#include "app/LBAppController.h"
#include "canvas/LBGraphicView.h"
#include "controls/LBImageButton.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDWindow.h"
#include "inspector/HUDWindowController.h"
#include "merge/LBFieldsController.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/FontManager.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/WindowController.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/ShapeClasses.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"

#include "KeyboardSteps.h"
#include "StandardDefaults.h"
#include "WaitFor.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFont>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

platform::DocumentController& documentController()
{
    return platform::DocumentController::sharedDocumentController();
}

QString misc(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("Miscellaneous"));
}

class InspectorMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LBAppController::registerDefaults();
        LBAppController::setLaunchDelay(0);
        LBAppController::initializeGlobalPaths();
        HUDWindowController::setAnimationsEnabled(false);
        defaults().setBool(true, QStringLiteral("SkipWelcomeWindow"));
        for (const char* key : {"Standalone Inspector Array", "Standalone Inspector Location",
                                "Show Contextual Inspector"})
            defaults().removeObjectForKey(QLatin1String(key));
    }
    void TearDown() override
    {
        controller.reset();
        documentController().closeAllDocuments();
        runPostedEvents();
        for (const char* key : {"Standalone Inspector Array", "Standalone Inspector Location",
                                "Show Contextual Inspector", "LBLaunchCount", "Second Launch",
                                "New Preferences", "SkipWelcomeWindow"})
            defaults().removeObjectForKey(QLatin1String(key));
        // A font picked in a palette stays the font panel's choice for the whole process:
        // the text boxes of later tests would start in it.
        platform::FontManager::sharedFontManager().setSelectedFont(std::nullopt);
    }
    void launch()
    {
        controller = std::make_unique<LBAppController>();
        controller->applicationDidFinishLaunching();
        ASSERT_TRUE(waitFor([] { return !documentController().documents().isEmpty(); }))
            << "the launch opened no untitled document";
    }
    void relaunch()
    {
        controller.reset();
        documentController().closeAllDocuments();
        runPostedEvents();
        launch();
    }

    std::unique_ptr<LBAppController> controller;
};

} // namespace

// The launch draws its window without the smart palette: it is made when first asked for,
// by a window's design canvas or the Inspector menu, and is then the one the menu drives.
TEST_F(InspectorMenu, TheSmartPaletteIsMadeAtItsFirstUse)
{
    const auto palettes = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.cbegin(), windows.cend(),
                             [](QWidget* w) { return dynamic_cast<HUDWindow*>(w) != nullptr; });
    };
    const auto designWindow = [] {
        const QList<platform::Document*> open =
            platform::DocumentController::sharedDocumentController().documents();
        return open.isEmpty()
                   ? nullptr
                   : dynamic_cast<LBWindowController*>(open.first()->windowControllers().value(0));
    };

    // A document window entering design mode.
    launch();
    EXPECT_EQ(palettes(), 0);
    LBWindowController* window = designWindow();
    ASSERT_NE(window, nullptr);
    window->switchToDesignMode(nullptr);
    EXPECT_TRUE(waitFor([&] { return palettes() == 1; })) << "design mode made no palette";
    EXPECT_EQ(palettes(), 1);
    ASSERT_NE(controller->smartInspector(), nullptr);
    EXPECT_EQ(LBProcessState::inspectorPalette(), controller->smartInspector());
    EXPECT_NE(LBProcessState::curveStatusWindow(), nullptr);

    // The Inspector menu's toggle, the first thing asked.
    relaunch();
    EXPECT_EQ(palettes(), 0);
    controller->toggleContextualInspector();
    ASSERT_NE(controller->smartInspector(), nullptr);
    EXPECT_EQ(controller->smartInspector()->inspectorMode(), HUDWindowController::SmartHidden);
    EXPECT_EQ(palettes(), 1);
}

TEST_F(InspectorMenu, StandalonePalettesComeBackInOrderAtTheirPlaces)
{
    launch();
    ASSERT_NE(controller->smartInspector(), nullptr);
    EXPECT_EQ(controller->smartInspector()->inspectorMode(), HUDWindowController::SmartShown);
    EXPECT_EQ(LBProcessState::inspectorPalette(), controller->smartInspector());

    HUDWindowController* first = controller->newStandaloneInspector();
    HUDWindowController* second = controller->newStandaloneInspector();
    EXPECT_EQ(controller->standaloneInspectors(), (QList<HUDWindowController*>{first, second}));
    EXPECT_EQ(first->toolTag(), HUDWindowController::SizeTools);
    first->window()->move(50, 60);
    second->toolsPopupAction(HUDWindowController::ShadowTools);
    second->window()->move(200, 220);
    controller->saveStandaloneInspectors();

    relaunch();
    const QList<HUDWindowController*> palettes = controller->standaloneInspectors();
    ASSERT_EQ(palettes.size(), 2);
    EXPECT_EQ(palettes.at(0)->inspectorMode(), HUDWindowController::Standalone);
    EXPECT_EQ(palettes.at(0)->toolTag(), HUDWindowController::SizeTools);
    EXPECT_EQ(palettes.at(0)->window()->pos(), QPoint(50, 60));
    EXPECT_EQ(palettes.at(1)->toolTag(), HUDWindowController::ShadowTools);
    EXPECT_EQ(palettes.at(1)->window()->pos(), QPoint(200, 220));

    // Closing both: they leave the list and the next quit writes an empty array.
    palettes.at(0)->collapseButtonAction(true);
    palettes.at(1)->collapseButtonAction(true);
    EXPECT_TRUE(waitFor([&] { return controller->standaloneInspectors().isEmpty(); }))
        << "the closed palettes stayed in the list";
    EXPECT_EQ(platform::pointFromString(
                  defaults().stringForKey(QStringLiteral("Standalone Inspector Location"))),
              QPointF(200, 220));
    controller->saveStandaloneInspectors();
    EXPECT_TRUE(defaults().objectForKey(QStringLiteral("Standalone Inspector Array")).isValid());
    EXPECT_TRUE(defaults().arrayForKey(QStringLiteral("Standalone Inspector Array")).isEmpty());
    relaunch();
    EXPECT_TRUE(controller->standaloneInspectors().isEmpty());
}

TEST_F(InspectorMenu, SavedEntriesNamingNoPaneAreSkippedAndOffScreenOriginsMoveOn)
{
    defaults().setObject(QVariantList{QVariantMap{{QStringLiteral("ToolTag"), 3},
                                                  {QStringLiteral("XLoc"), 10.0},
                                                  {QStringLiteral("YLoc"), 10.0}},
                                      QVariantMap{{QStringLiteral("ToolTag"), 4},
                                                  {QStringLiteral("XLoc"), -90000.0},
                                                  {QStringLiteral("YLoc"), 10.0}}},
                         QStringLiteral("Standalone Inspector Array"));
    launch();
    const QList<HUDWindowController*> palettes = controller->standaloneInspectors();
    ASSERT_EQ(palettes.size(), 1);
    EXPECT_EQ(palettes.first()->toolTag(), HUDWindowController::RotateFlipTools);
    EXPECT_GT(palettes.first()->window()->x(), -1000);
}

TEST_F(InspectorMenu, NewPalettesStepDownFromTheLastOne)
{
    launch();
    defaults().setObject(platform::stringFromPoint(QPointF(40, 30)),
                         QStringLiteral("Standalone Inspector Location"));
    HUDWindowController* first = controller->newStandaloneInspector();
    EXPECT_EQ(first->window()->pos(), QPoint(40, 30));
    HUDWindowController* second = controller->newStandaloneInspector();
    EXPECT_EQ(second->window()->pos(), QPoint(40, 30 + 149));
}

TEST_F(InspectorMenu, ToggleSwitchesTheSmartPaletteAndItsTitle)
{
    launch();
    // The toggle's title, as the window's item is validated.
    const auto toggleTitle = [this] {
        QAction toggle;
        platform::setActionSelector(&toggle, QStringLiteral("toggleContextualInspector:"));
        controller->validateMenuItem(&toggle);
        return toggle.text();
    };
    EXPECT_EQ(toggleTitle(), misc("Hide Smart Inspector"));
    controller->toggleContextualInspector();
    EXPECT_EQ(toggleTitle(), misc("Show Smart Inspector"));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Show Contextual Inspector")));
    EXPECT_EQ(controller->smartInspector()->inspectorMode(), HUDWindowController::SmartHidden);
    EXPECT_FALSE(controller->smartInspector()->window()->isVisible());
    // The next launch starts hidden, with the title to show it.
    relaunch();
    EXPECT_EQ(controller->smartInspector()->inspectorMode(), HUDWindowController::SmartHidden);
    EXPECT_EQ(toggleTitle(), misc("Show Smart Inspector"));
    controller->toggleContextualInspector();
    EXPECT_EQ(toggleTitle(), misc("Hide Smart Inspector"));
    EXPECT_EQ(controller->smartInspector()->inspectorMode(), HUDWindowController::SmartShown);
}

TEST_F(InspectorMenu, ToolsItemsGoToStandalonesOrOpenOrCollapseTheSmartPalette)
{
    launch();
    HUDWindowController* smart = controller->smartInspector();
    QAction shadow;
    shadow.setData(int(HUDWindowController::ShadowTools));

    // Standalone palettes and the smart one out of sight: every standalone switches.
    HUDWindowController* standalone = controller->newStandaloneInspector();
    smart->window()->hide();
    controller->inspectorToolsAction(&shadow);
    EXPECT_EQ(standalone->toolTag(), HUDWindowController::ShadowTools);
    standalone->collapseButtonAction(true);
    ASSERT_TRUE(waitFor([&] { return controller->standaloneInspectors().isEmpty(); }))
        << "the closed palette stayed in the list";

    // Otherwise the smart palette opens on the pane, and the same item again collapses it.
    smart->setInspectorMode(HUDWindowController::SmartHidden);
    controller->inspectorToolsAction(&shadow);
    EXPECT_TRUE(smart->window()->isVisible());
    EXPECT_EQ(smart->selectedToolsTag(), HUDWindowController::ShadowTools);
    smart->setInspectorMode(HUDWindowController::SmartShown);
    controller->inspectorToolsAction(&shadow);
    EXPECT_EQ(smart->selectedToolsTag(), HUDWindowController::CollapsedTools);
}

TEST_F(InspectorMenu, EveryWindowShowsThePalettesPaneItems)
{
    launch();
    const QList<platform::Document*> open =
        platform::DocumentController::sharedDocumentController().documents();
    ASSERT_FALSE(open.isEmpty());
    platform::WindowController* window = open.first()->windowControllers().value(0);
    ASSERT_NE(window, nullptr);
    // The palette offers a pane: the window's Inspector menu follows on the next turn.
    QAction* pane = controller->inspectorMenu()->addAction(QStringLiteral("Shadow"));
    pane->setData(int(HUDWindowController::ShadowTools));
    pane->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    ASSERT_TRUE(waitFor([&] {
        return window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:")) != nullptr;
    })) << "the window's Inspector menu does not offer the pane";
    QAction* item = window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"));
    EXPECT_EQ(item->text(), "Shadow");
    EXPECT_EQ(platform::actionTag(item), HUDWindowController::ShadowTools);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    EXPECT_TRUE(item->isEnabled());
    // Chosen: the smart palette opens on that pane.
    item->trigger();
    EXPECT_EQ(controller->smartInspector()->selectedToolsTag(), HUDWindowController::ShadowTools);
    // Gone from the palette: gone from the window.
    controller->inspectorMenu()->removeAction(pane);
    delete pane;
    EXPECT_TRUE(waitFor([&] {
        return window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:")) == nullptr;
    })) << "the window's Inspector menu kept the pane the palette gave up";
}

namespace {

// Every item of the menus under the bar, submenus included.
void collectItems(const QList<QAction*>& actions, QList<QAction*>& items)
{
    for (QAction* action : actions) {
        if (action->menu())
            collectItems(action->menu()->actions(), items);
        else if (!action->isSeparator())
            items.append(action);
    }
}

// A design window of a document of its own (the untitled one waits behind its layout
// chooser), shown in design mode. Closing the document deletes both.
LBWindowController* openDesignWindow()
{
    // The smart palette folds to its button half a second after it is made: first that.
    auto* smart = dynamic_cast<HUDWindowController*>(LBProcessState::inspectorPalette());
    EXPECT_TRUE(waitFor([smart] {
        return !smart || smart->selectedToolsTag() == HUDWindowController::CollapsedTools;
    })) << "the smart palette did not fold to its button";
    // The launch's untitled window opens its layout chooser a moment after it appears: a
    // sheet that takes the activation when it shows. Let it show before the design window
    // comes, not between two keys typed there.
    const auto chooserPending = [] {
        for (platform::Document* document :
             platform::DocumentController::sharedDocumentController().documents()) {
            for (platform::WindowController* controller : document->windowControllers()) {
                auto* window = dynamic_cast<LBWindowController*>(controller);
                if (window && window->document() && !window->document()->openedExistingFile()
                    && !window->layoutSheetController())
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitFor([&] { return !chooserPending(); }))
        << "the untitled window's layout chooser did not come";
    auto* document = new LBDocument;
    document->setOpenedExistingFile(true);
    platform::DocumentController::sharedDocumentController().addDocument(document);
    auto* window = new LBWindowController;
    document->addWindowController(window);
    window->window()->show();
    EXPECT_TRUE(activateWindow(window->window())) << "the design window is not in front";
    window->switchToDesignMode(nullptr);
    runPostedEvents();
    EXPECT_EQ(window->mode(), LBWindowController::DesignMode);
    return window;
}

// The design window of a document of its own with its main window and edit controller
// (either null when the window has none).
struct DesignWindow
{
    LBWindowController* window = nullptr;
    QMainWindow* mainWindow = nullptr;
    LBEditController* edit = nullptr;
};

DesignWindow openDesignWindowWithEditor()
{
    DesignWindow design;
    design.window = openDesignWindow();
    design.mainWindow = qobject_cast<QMainWindow*>(design.window->window());
    design.edit = dynamic_cast<LBEditController*>(design.window->editController());
    return design;
}

} // namespace

TEST_F(InspectorMenu, EveryKeyOfTheMenuBarIsBoundOnce)
{
    registerShapeClasses();
    launch();
    const DesignWindow opened = openDesignWindowWithEditor();
    ASSERT_NE(opened.mainWindow, nullptr);
    ASSERT_NE(opened.edit, nullptr);
    // A rectangle selected: the Inspector menu offers its panes with their keys.
    opened.edit->insertGraphic(opened.edit->createShapeOfClass(QStringLiteral("LBRectangle"), 0),
                               true);
    // The palette fills its menu once the selection settles, the window's menu on the turn
    // after.
    ASSERT_TRUE(waitFor([&] {
        return opened.window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"))
               != nullptr;
    })) << "the Inspector menu offers no pane of the rectangle";

    // Qt fires neither of two items bound to one key: every key has one item.
    QList<QAction*> items;
    collectItems(opened.mainWindow->menuBar()->actions(), items);
    QHash<QKeySequence, QString> owners;
    for (QAction* item : std::as_const(items)) {
        if (item->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(owners.contains(item->shortcut()))
            << item->shortcut().toString().toStdString() << ": "
            << owners.value(item->shortcut()).toStdString() << " and "
            << item->text().toStdString();
        owners.insert(item->shortcut(), item->text());
    }
    // The mode switch stays in the View menu, without the panes' keys.
    QAction* design = opened.window->menuItemWithSelector(QStringLiteral("switchToDesignMode:"));
    ASSERT_NE(design, nullptr);
    EXPECT_TRUE(design->shortcut().isEmpty());

    opened.window->document()->close(); // which deletes it
    runPostedEvents();
}

// The panes of what is selected, a rectangle or a barcode, come from their keys as the user
// types them in the design window and from the Inspector menu's items: each shows its pane
// in the smart palette.
TEST_F(InspectorMenu, ThePanesOfTheSelectionComeFromTheirKeysAndMenuItems)
{
    registerShapeClasses();
    launch();
    const DesignWindow opened = openDesignWindowWithEditor();
    ASSERT_NE(opened.mainWindow, nullptr);
    ASSERT_NE(opened.edit, nullptr);
    const LBGraphicPtr rectangle =
        opened.edit->createShapeOfClass(QStringLiteral("LBRectangle"), 0);
    const LBGraphicPtr barcode =
        LBFieldsController::barcodeImageForPropertyName(QStringLiteral("kLBCode128Property"));
    opened.edit->insertGraphic(rectangle, true);
    opened.edit->insertGraphic(barcode, true);
    HUDWindowController* smart = controller->smartInspector();
    ASSERT_NE(smart, nullptr);
    LBGraphicView* canvas = opened.edit->selectedGraphicView();
    ASSERT_NE(canvas, nullptr);
    struct Case
    {
        const char* what;
        LBGraphicPtr selected;
        QKeySequence key; // none: the Inspector menu's item
        HUDWindowController::ToolsTag pane;
    };
    const Case cases[] = {
        {"Ctrl+2, a rectangle", rectangle, QKeySequence(Qt::CTRL | Qt::Key_2),
         HUDWindowController::RotateFlipTools},
        {"Ctrl+1, a rectangle", rectangle, QKeySequence(Qt::CTRL | Qt::Key_1),
         HUDWindowController::SizeTools},
        {"Ctrl+Shift+1, a barcode", barcode, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_1),
         HUDWindowController::BarcodeTools},
        {"Inspector > Barcode, a barcode", barcode, QKeySequence(),
         HUDWindowController::BarcodeTools},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->clearSelection();
        canvas->selectGraphic(c.selected);
        // The palette fills its menu once the selection settles, the window's menu on the
        // turn after.
        QAction* item = nullptr;
        ASSERT_TRUE(waitFor([&] {
            opened.window->validateMenus();
            item = opened.window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"),
                                                       c.pane);
            return item != nullptr;
        })) << "the Inspector menu does not offer the pane";
        smart->toolsPopupAction(HUDWindowController::ArrangeTools);
        if (c.key.isEmpty()) {
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
        } else {
            EXPECT_EQ(item->shortcut(), c.key);
            ASSERT_TRUE(activateWindow(opened.mainWindow)) << "the design window is not in front";
            ASSERT_EQ(QGuiApplication::focusWindow(), opened.mainWindow->windowHandle());
            QTest::keySequence(opened.mainWindow->windowHandle(), c.key);
        }
        EXPECT_TRUE(waitFor([&] { return smart->selectedToolsTag() == c.pane; }))
            << "showed pane " << smart->selectedToolsTag();
    }

    opened.window->document()->close(); // which deletes it
    runPostedEvents();
}

// A barcode selected, the canvas's contextual menu, the palette's pane list, opens on its
// first pane (the list's title is the palette's button, no row of it).
TEST_F(InspectorMenu, ABarcodesContextualMenuOpensOnItsFirstPane)
{
    registerShapeClasses();
    launch();
    const DesignWindow opened = openDesignWindowWithEditor();
    ASSERT_NE(opened.edit, nullptr);
    opened.edit->insertGraphic(
        LBFieldsController::barcodeImageForPropertyName(QStringLiteral("kLBCode128Property")),
        true);
    HUDWindowController* smart = controller->smartInspector();
    ASSERT_NE(smart, nullptr);
    ASSERT_TRUE(waitFor([&] {
        opened.window->validateMenus();
        return opened.window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"),
                                                   HUDWindowController::BarcodeTools)
               != nullptr;
    })) << "the Inspector menu offers no Barcode";

    LBGraphicView* canvas = opened.edit->selectedGraphicView();
    ASSERT_NE(canvas, nullptr);
    const QList<LBGraphicPtr> selected = canvas->selectedGraphics(false);
    ASSERT_EQ(selected.size(), 1);
    QMenu* menu = canvas->menuForEvent(selected.first()->bounds().center());
    ASSERT_NE(menu, nullptr);
    QStringList rows;
    for (QAction* row : menu->actions()) {
        if (row->isVisible() && !row->isSeparator())
            rows << row->text();
    }
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_FALSE(rows.first().trimmed().isEmpty()) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rows.contains(smart->toolTitles().value(0)));

    opened.window->document()->close(); // which deletes it
    runPostedEvents();
}

// The smart palette folded by its own button opens again from the small button it folds
// to: a click shows the pane it had, and a double click there does no more. The key of a
// pane shows that pane, from the folded button too; the key of the pane shown folds it, as
// the Inspector menu's second choice of a pane does.
TEST_F(InspectorMenu, TheFoldedPaletteOpensFromItsButtonAndThePaneKeysShowTheirPane)
{
    registerShapeClasses();
    launch();
    const DesignWindow opened = openDesignWindowWithEditor();
    ASSERT_NE(opened.mainWindow, nullptr);
    ASSERT_NE(opened.edit, nullptr);
    opened.edit->insertGraphic(opened.edit->createShapeOfClass(QStringLiteral("LBRectangle"), 0),
                               true);
    HUDWindowController* smart = controller->smartInspector();
    ASSERT_NE(smart, nullptr);
    ASSERT_TRUE(waitFor([&] {
        return opened.window->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"))
               != nullptr;
    })) << "the Inspector menu offers no pane of the rectangle";
    const auto pressKeys = [&](const QKeySequence& keys) {
        ASSERT_TRUE(activateWindow(opened.mainWindow)) << "the design window is not in front";
        QTest::keySequence(opened.mainWindow->windowHandle(), keys);
        runPostedEvents();
    };
    const auto shows = [&](int tag) {
        return waitFor([&] { return smart->selectedToolsTag() == tag; });
    };
    // A click or a double click where the folded palette's button is drawn.
    const auto onTheButton = [&](bool twice) {
        QWidget* palette = smart->window();
        ASSERT_TRUE(palette->isVisible());
        const QPoint middle = palette->rect().center();
        QWidget* under = palette->childAt(middle);
        QWidget* target = under ? under : palette;
        const QPoint at = target->mapFrom(palette, middle);
        if (twice)
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
        runPostedEvents();
    };
    const auto foldWithItsButton = [&] {
        LBImageButton* fold = smart->closeButton();
        ASSERT_NE(fold, nullptr);
        QTest::mouseClick(fold, Qt::LeftButton, {}, fold->rect().center());
        ASSERT_TRUE(shows(HUDWindowController::CollapsedTools)) << "the palette did not fold";
    };

    pressKeys(QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(shows(HUDWindowController::SizeTools));
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "double click" : "click");
        foldWithItsButton();
        ASSERT_LT(smart->window()->width(), 60);
        onTheButton(twice);
        EXPECT_TRUE(shows(HUDWindowController::SizeTools))
            << "the folded palette's button showed pane " << smart->selectedToolsTag();
        EXPECT_GT(smart->window()->width(), 60);
    }

    // Ctrl+3 shows Color; again, folds the palette; again, shows Color from the button.
    const QKeySequence color(Qt::CTRL | Qt::Key_3);
    pressKeys(color);
    EXPECT_TRUE(shows(HUDWindowController::ShapeColorTools));
    pressKeys(color);
    EXPECT_TRUE(shows(HUDWindowController::CollapsedTools));
    pressKeys(color);
    EXPECT_TRUE(shows(HUDWindowController::ShapeColorTools));
    EXPECT_TRUE(smart->window()->isVisible());

    opened.window->document()->close(); // which deletes it
    runPostedEvents();
}

TEST_F(InspectorMenu, ThePalettesShowWhatAnotherPaletteChanged)
{
    launch();
    LBWindowController* window = openDesignWindow();
    auto* edit = dynamic_cast<LBEditController*>(window->editController());
    ASSERT_NE(edit, nullptr);
    LBGraphicView* canvas = edit->selectedGraphicView();
    ASSERT_NE(canvas, nullptr);
    auto text = std::make_shared<LBTextArea>();
    text->setBounds(QRectF(60, 60, 200, 60));
    text->setContents(QStringLiteral("Ann Smith"));
    auto* document = dynamic_cast<LBDocument*>(window->document());
    document->insertGraphic(text, 0, document->selectedLayerIndex());
    canvas->selectGraphic(text);
    runPostedEvents();

    // The smart palette and a standalone one both on the Font pane of the text box.
    HUDWindowController* smart = controller->smartInspector();
    // The user works in the design window.
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
    HUDWindowController* standalone = controller->newStandaloneInspector();
    smart->toolsPopupAction(HUDWindowController::FontTools);
    standalone->toolsPopupAction(HUDWindowController::FontTools);
    ASSERT_TRUE(waitFor([&] {
        return qobject_cast<HUDFontTools*>(smart->currentTools())
               && qobject_cast<HUDFontTools*>(standalone->currentTools());
    })) << "the palettes do not show the Font pane";
    auto* smartFont = qobject_cast<HUDFontTools*>(smart->currentTools());
    auto* standaloneFont = qobject_cast<HUDFontTools*>(standalone->currentTools());
    ASSERT_NE(smartFont, nullptr);
    ASSERT_NE(standaloneFont, nullptr);
    ASSERT_NE(smartFont->_textSizeBox->currentText(), "30");

    // Size typed and colour picked in the standalone palette: the smart one shows them.
    QLineEdit* size = standaloneFont->_textSizeBox->lineEdit();
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("30"));
    QTest::keyClick(size, Qt::Key_Return);
    QTest::mouseClick(standaloneFont->_textColorButton, Qt::LeftButton);
    platform::ColorPanel::sharedColorPanel()->setCurrentColor(Qt::red);
    EXPECT_TRUE(waitFor([&] {
        return smartFont->_textSizeBox->currentText() == "30"
               && smartFont->_textColorButton->color() == QColor(Qt::red);
    })) << "the smart palette does not show the size and colour";
    EXPECT_EQ(text->contents()
                  ->attributedString()
                  .attribute(platform::FontAttributeName, 0)
                  .value<QFont>()
                  .pointSizeF(),
              30.0);
    EXPECT_EQ(smartFont->_textSizeBox->currentText(), "30");
    EXPECT_EQ(smartFont->_textColorButton->color(), QColor(Qt::red));

    // And the other way round.
    QTest::mouseClick(smartFont->_textColorButton, Qt::LeftButton);
    platform::ColorPanel::sharedColorPanel()->setCurrentColor(Qt::blue);
    EXPECT_TRUE(waitFor([&] { return standaloneFont->_textColorButton->color() == Qt::blue; }))
        << "the standalone palette does not show the colour";

    smartFont->_textColorButton->deactivate();
    platform::ColorPanel::sharedColorPanel()->hide();
    standalone->collapseButtonAction(true);
    document->close(); // which deletes it
    runPostedEvents();
}
