// Design mode's controller in a real document window: selection and inspector hand-off,
// text mode, saving and restoring the view, the drawer, the design defaults and inserting,
// and the view's geometry, zoom, pop-ups, grid and sheets.

#include "RecordedAlerts.h"
#include "SmallDisk.h"
#include "WindowTestSupport.h"

#include "StandardDefaults.h"
#include "canvas/LBGraphicView.h"
#include "canvas/LBRulerView.h"
#include "document/LBDocument.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "platform/core/TextForms.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "shapes/LBCircle.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"
#include "shapes/LBLine.h"
#include "shapes/LBRectangle.h"
#include "shapes/LBRoundedRect.h"
#include "shapes/ShapeClasses.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counts what design mode asks of a palette.
class RecordingPalette : public InspectorPalette
{
public:
    // The tag the tools pane reports, 2 unless a test sets it; the drag test sets 20, the one tag
    // for which the controller skips updateSelectedTools.
    qint64 selectedToolsTag() const override { return tag; }
    void updateSelectedTools() override { ++toolUpdates; }
    qint64 tag = 2;
    int toolUpdates = 0;
    // Crop tool selection is not counted; no test here checks it.
    void forceSelectCropTools(bool, bool) override {}
    void centerWindowUnderSelectedGraphics() override { ++centred; }
    void updateFromGraphicView(CanvasView*) override { ++refreshes; }
    void addTextView(platform::TextView*) override { ++textViews; }
    // Resets to zero rather than subtracting one, so a count of 0 after text mode ends shows that
    // the controller cleared the editors.
    void clearTextViews() override { textViews = 0; }
    void updateFontTools() override { ++fontReloads; }
    // These counters only ever grow, and showing the window may already call the palette, so each
    // test zeroes the counter it checks just before the step it measures.
    int refreshes = 0;
    int centred = 0;
    int textViews = 0;
    int fontReloads = 0;
};

// Gives the whole text the font in place, as the palette's Font pane does for the selected
// characters: the editor's selection stays where it is, and undo and redo come back the same
// way.
void giveFont(platform::TextStorage& text, platform::UndoManager& undo, const QFont& font)
{
    // Only the font at character 0 is kept, and undoing puts that one font back over the whole
    // text.
    const QFont old =
        text.attributedString().attribute(platform::FontAttributeName, 0).value<QFont>();
    // The undo step calls giveFont again with the old font, and that call registers the opposite
    // step in turn; redo comes back the same way because of that. The lambda holds references, so
    // the text and the undo manager must outlive the registered step.
    undo.registerUndo(&text, [&text, &undo, old] { giveFont(text, undo, old); });
    // The range is set explicitly rather than taken from the editor, so the selection in the text
    // view is never moved.
    text.addAttribute(platform::FontAttributeName, QVariant::fromValue(font),
                      platform::Range(0, text.length()));
}

// A counter sheet that logs what it is asked to edit.
class LoggingCounterSheet : public CounterSheet
{
public:
    // The log is not owned; the caller's list must outlive the sheet.
    explicit LoggingCounterSheet(QStringList* log) : _log(log) {}
    void customizeCounterField(const QVariantMap&, LBTextArea*, QWidget* parent) override
    {
        // Logs whether the controller gave a parent widget; the counter test expects one on every
        // call.
        _log->append(parent ? QStringLiteral("counter on window") : QStringLiteral("counter"));
    }

private:
    QStringList* _log;
};

// A drawer that logs the calls made of it.
class LoggingDrawer : public DesignDrawer
{
public:
    // As with the sheet, the log belongs to the fixture and must outlive the drawer.
    explicit LoggingDrawer(QStringList* log) : _log(log) {}
    // The drawer's widget is a member, so it lives exactly as long as the drawer object.
    QWidget* view() override { return &_view; }
    void setEditController(LBEditController*) override { _log->append("setEditController"); }
    // The mode is logged as "mode N"; the placeholder tests compare whole entries in this form.
    void setMode(qint64 mode) override { _log->append(QStringLiteral("mode %1").arg(mode)); }
    void importCorbeil(const QString&, qint64, qint64) override { _log->append("import"); }
    void setShiftKeyDown(bool) override {}
    void setOutlineHeightFromPreferences() override {}
    void removeDarkLine() override { _log->append("removeDarkLine"); }
    // Logged as "type " followed by the type, so a Logo placeholder gives "type Logo".
    void selectCorbeilImageType(const QString& type) override { _log->append("type " + type); }

private:
    QStringList* _log;
    QWidget _view;
};

// Each test gets a document shown in a real window whose design mode is a real LBEditController,
// with a logging drawer and the recording palette installed process-wide.
class DesignController : public DocumentTest
{
protected:
    DesignController()
    {
        // Shape classes are registered first, since createShapeOfClass looks classes up by name.
        registerShapeClasses();
        // Settings left behind by an earlier test or run are removed before the window reads them.
        forgetSettings();
        defaults().setBool(true, QStringLiteral("LayersViewIsClosed"));
        // Both factories are set before the window is shown, because entering design makes the
        // controller and its drawer through them; the first test checks that a controller exists.
        DesignModeController::setFactory([] { return std::make_unique<LBEditController>(); });
        // Every drawer made through this factory logs into drawerLog, including the drawer of a
        // controller a test builds on its own.
        DesignDrawer::setFactory([this] { return std::make_unique<LoggingDrawer>(&drawerLog); });
        // The palette is installed before the window shows, so the controller's refreshes and
        // text-view hand-offs reach the counters.
        LBProcessState::setInspectorPalette(&palette);
        document->setOpenedExistingFile(true); // no layout chooser
        window = showWindowOnDocument(*document);
        // The factory above only makes LBEditController objects, so this downcast holds.
        edit = static_cast<LBEditController*>(window->editController());
    }
    ~DesignController() override
    {
        // A test may have closed or reset the document itself already.
        if (document)
            document->close();
        document.reset();
        // The palette and the factory lambdas point into this fixture, so they are cleared before
        // it is destroyed, and the settings go back to their registered values for the next test.
        LBProcessState::setInspectorPalette(nullptr);
        DesignModeController::setFactory({});
        DesignDrawer::setFactory({});
        forgetSettings();
    }

    // The settings the tests change, back to their registered values.
    static void forgetSettings()
    {
        // The list must name every key a test sets, or the value carries over into later tests.
        for (const char* key :
             {"LBDrawerIsClosed", "LayersViewIsClosed", "Units Type", "Graphics Drawer Width",
              "DisableImageResolutionChangeAlert", "Image Quality", "Show Grid", "Show Grid Below",
              "Snap To Grid", "Draw Dynamic Guides"})
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }

    // A graphic of the class on the selected layer, of that frame.
    template <typename T>
    std::shared_ptr<T> add(const QRectF& bounds)
    {
        // Each call makes a new graphic shared between the test and the document.
        auto graphic = std::make_shared<T>();
        graphic->setBoundsNoOtherChanges(bounds);
        // The bounds are where the canvas shows it, as the canvas places a graphic.
        edit->selectedGraphicView()->setVisiblePageOriginForGraphic(graphic.get());
        // Inserted at index 0 of the selected layer, so it lands on the layer the canvas is
        // showing.
        document->insertGraphic(graphic, 0, document->selectedLayerIndex());
        // The returned pointer is the same object the document holds, so tests can compare it with
        // the canvas's selection.
        return graphic;
    }

    // A 20 x 10 red picture "picture.png", placed from its file and selected; false when
    // that fails.
    bool placeSelectedPicture()
    {
        // The file is written into the process's temporary folder, joined with QDir so the
        // separator is right.
        const QString path = QDir(LBProcessState::temporaryFolderPath()).filePath("picture.png");
        QImage pixels(20, 10, QImage::Format_RGB32);
        pixels.fill(Qt::red);
        // The && stops early: if the pixels cannot be saved, no import is tried and the result is
        // false.
        return pixels.save(path)
               && edit->selectedGraphicView()->makeNewImageFromContentsOfFile(path, QPointF(-1, -1),
                                                                              QSizeF(-1, -1));
    }

    RecordingPalette palette;
    // Shared by every drawer the factory makes during a test; tests clear it before the step they
    // check.
    QStringList drawerLog;
    LBWindowController* window = nullptr; // owned by the document
    LBEditController* edit = nullptr;     // owned by the window controller
};

TEST_F(DesignController, IsMadeOnEntryWithItsCanvasOnThePageView)
{
    // Construction already went through the factory; if it returned nothing, every later check
    // would dereference null.
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->graphicViews().size(), 1);
    LBGraphicView* canvas = edit->graphicViews().first();
    EXPECT_EQ(edit->selectedGraphicView(), canvas);
    EXPECT_EQ(canvas->parentWidget(), edit->pageView());
    EXPECT_EQ(edit->scrollView()->documentView(), edit->pageView());
    EXPECT_NE(edit->horizontalRuler(), nullptr);
    EXPECT_NE(edit->verticalRuler(), nullptr);
    // Checks the chain canvas, page view, scroll view, then main view inside the window's design
    // view.
    EXPECT_EQ(edit->mainView()->parentWidget(), window->designView());
    EXPECT_EQ(canvas->windowController(), window);
}

TEST_F(DesignController, ABurstOfSelectionChangesRefreshesTheInspectorOnce)
{
    auto a = add<LBRectangle>(QRectF(10, 10, 40, 40));
    auto b = add<LBRectangle>(QRectF(60, 10, 40, 40));
    // Adding graphics may already have queued refreshes; draining them first keeps them out of the
    // count.
    QApplication::processEvents();
    palette.refreshes = 0;
    LBGraphicView* canvas = edit->selectedGraphicView();
    canvas->selectGraphic(a);
    canvas->selectGraphic(b);
    canvas->deselectGraphic(a);
    // Three changes only mark the controller as needing an update; the palette is refreshed once
    // when the event loop runs.
    EXPECT_TRUE(edit->needsUpdate());
    EXPECT_EQ(palette.refreshes, 0);
    QApplication::processEvents();
    EXPECT_EQ(palette.refreshes, 1);
    EXPECT_FALSE(edit->needsUpdate());

    // Without a notification the update still runs when one is due.
    canvas->selectGraphic(a);
    // A null notification still runs the update that the selection change made due, so this
    // refresh does not wait for the queued event.
    edit->windowDidUpdate(nullptr);
    EXPECT_EQ(palette.refreshes, 2);
}

TEST_F(DesignController, IgnoresTheSelectionOfAnotherDocument)
{
    LBDocument other;
    LBGraphicView foreign;
    // The foreign canvas is not one of this controller's canvases, so its selection change marks
    // nothing.
    platform::NotificationCenter::defaultCenter().post(LBGraphicViewSelectionDidChange, &foreign);
    EXPECT_FALSE(edit->needsUpdate());
}

TEST_F(DesignController, SelectingTheSelectedCanvasRegistersNoUndoStep)
{
    platform::UndoManager* undo = document->undoManager();
    undo->removeAllActions();
    // Selecting the canvas that is already selected must not add an undo action, or Edit > Undo
    // would offer an empty step.
    edit->selectGraphicView(edit->selectedGraphicView());
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(DesignController, ThePaletteFollowsTheSelectionAStepUndoneOrRedoneMoves)
{
    auto box = add<LBRectangle>(QRectF(10, 10, 60, 40));
    LBGraphicView* canvas = edit->selectedGraphicView();
    canvas->selectGraphic(box);
    platform::UndoManager* undo = document->undoManager();
    // The grouping makes the move one undo step, so a single undo puts the box back at 10, 10.
    undo->beginUndoGrouping();
    box->setBounds(QRectF(200, 150, 60, 40));
    undo->endUndoGrouping();
    QApplication::processEvents();
    palette.centred = 0;
    // Each undo and each redo of a step that moves selected graphics centres the palette once
    // more.
    undo->undo();
    EXPECT_EQ(box->bounds().topLeft(), QPointF(10, 10));
    EXPECT_EQ(palette.centred, 1);
    undo->redo();
    EXPECT_EQ(palette.centred, 2);
    // A command that changes the selected graphics: Arrange > Natural Size (squaring it).
    QAction natural;
    // The action carries only a selector; with the canvas focused, performAction sends it down the
    // window's responder chain to the canvas.
    platform::setActionSelector(&natural, QStringLiteral("makeNaturalSize:"));
    canvas->setFocus();
    palette.centred = 0;
    ASSERT_TRUE(window->performAction(&natural));
    QApplication::processEvents();
    // At least once, since the command may notify more than once.
    EXPECT_GE(palette.centred, 1);
}

TEST_F(DesignController, TextModeFollowsTheNotifications)
{
    auto text = add<LBTextArea>(QRectF(20, 20, 100, 30));
    text->setContents(QStringLiteral("Hello"));
    // A null sender is accepted and still turns text mode on.
    edit->startEditingText(nullptr);
    EXPECT_TRUE(edit->textMode());
    edit->setTextMode(false);

    // Editing a text graphic directly also enters text mode and hands its editor to the palette.
    edit->selectedGraphicView()->startEditingGraphic(text, nullptr, true);
    EXPECT_TRUE(edit->textMode());
    EXPECT_EQ(palette.textViews, 1);

    // Another document's drag changes nothing; this document's ends text mode.
    LBDocument other;
    platform::NotificationCenter::defaultCenter().post(LBStopEditingTextDuringDrag, &other);
    EXPECT_TRUE(edit->textMode());
    // Only a drag notification sent by this controller's own document ends text mode and clears
    // the palette's editors.
    platform::NotificationCenter::defaultCenter().post(LBStopEditingTextDuringDrag, document.get());
    EXPECT_FALSE(edit->textMode());
    EXPECT_EQ(palette.textViews, 0);
}

TEST_F(DesignController, UndoAndRedoWhileEditingTextReloadTheTextPanes)
{
    auto text = add<LBTextArea>(QRectF(20, 20, 100, 30));
    text->setContents(QStringLiteral("Hello"));
    edit->selectedGraphicView()->startEditingGraphic(text, nullptr, true);
    platform::TextView* editor = text->textEditor();
    ASSERT_TRUE(edit->textMode());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QApplication::processEvents(); // the steps of the set-up end here
    platform::UndoManager* undo = document->undoManager();
    giveFont(*editor->textStorage(), *undo, QFont(QStringLiteral("DejaVu Serif"), 20));
    QApplication::processEvents();
    const platform::Range selection = editor->selectedRange();
    // The count starts after the font change, so the two checks below count only the reloads that
    // undo and redo cause.
    palette.fontReloads = 0;

    undo->undo();
    EXPECT_EQ(editor->selectedRange(), selection); // so the editor has nothing to tell
    EXPECT_EQ(palette.fontReloads, 1);
    undo->redo();
    EXPECT_EQ(palette.fontReloads, 2);
}

TEST_F(DesignController, RestoresWithoutASaveToActualSize)
{
    // A zoom is set first so that a restore with nothing saved visibly moves it back to 6.0.
    window->setZoomSliderValue(8.0);
    edit->restoreState();
    EXPECT_DOUBLE_EQ(window->zoomSliderValue(), 6.0);
}

TEST_F(DesignController, SavesAndRestoresSelectionZoomAndScroll)
{
    auto kept = add<LBRectangle>(QRectF(10, 10, 40, 40));
    auto gone = add<LBRectangle>(QRectF(60, 10, 40, 40));
    window->setZoomSliderValue(8.0);
    QApplication::processEvents();
    LBGraphicView* canvas = edit->selectedGraphicView();
    canvas->selectGraphic(kept);
    canvas->selectGraphic(gone);
    // The visible rect is read back after scrolling rather than taken from the requested point,
    // since the scroll view may place it differently.
    edit->scrollView()->scrollToPoint(QPoint(40, 30));
    const QRect visible = edit->scrollView()->documentVisibleRect();
    // The state is saved with the window's current slider value, here 8.0.
    edit->saveState(window->zoomSliderValue());
    edit->deselectAll();
    // Removing one of the two saved graphics shows that restoring selects only graphics still in
    // the document.
    document->removeGraphic(gone, document->selectedLayerIndex());
    edit->scrollView()->scrollToPoint(QPoint(0, 0));
    window->setZoomSliderValue(6.0);

    edit->restoreState();
    EXPECT_DOUBLE_EQ(window->zoomSliderValue(), 8.0);
    const QList<LBGraphicPtr> selection = canvas->selectedGraphics(true);
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(selection.first(), kept);
    // Only the origin is compared, since the size of the visible rect follows the window, not the
    // saved state.
    EXPECT_EQ(edit->scrollView()->documentVisibleRect().topLeft(), visible.topLeft());
}

TEST_F(DesignController, CardStockLines)
{
    struct Case
    {
        QString name;
        qint64 labelType;
        QString expected;
    } cases[] = {
        {"Kraft", 5, "Envelope - Kraft"},    {"Kraft", 2, "Kraft"},
        {"", 7, "Letterhead (custom size)"}, {"", 0, "Label (custom size)"},
        {"", 6, "Envelope (custom size)"},   {"", 9, " (custom size)"},
    };
    // Cases traced: label type 5 prefixes "Envelope - " to the name, type 2 gives the name alone,
    // and an empty name gives the type's word plus " (custom size)"; type 9 has no word, which
    // leaves the leading space.
    for (const Case& c : cases)
        EXPECT_EQ(LBEditController::documentDescription(c.name, c.labelType), c.expected)
            << c.labelType;
}

TEST_F(DesignController, PlaceholderDoubleClickOpensTheRightBrowser)
{
    // The drawer starts open, so this call closes it; the first double-click must then open it
    // again, which may log more, and only its last entry is checked.
    edit->openDrawer(false, true, false);
    drawerLog.clear();
    edit->placeholderDoubleClicked(QStringLiteral("Photo"));
    EXPECT_EQ(drawerLog.last(), "mode 2");
    drawerLog.clear();
    edit->placeholderDoubleClicked(QStringLiteral("Logo"));
    // A Logo placeholder switches to mode 3 and then chooses the Logo image type, in that order.
    EXPECT_EQ(drawerLog, QStringList({"mode 3", "type Logo"}));
    drawerLog.clear();
    edit->placeholderDoubleClicked(QString());
    // With no placeholder type, the result is the same as for Photo.
    EXPECT_EQ(drawerLog, QStringList({"mode 2"}));
}

TEST_F(DesignController, APlaceholderDoubleClickOpensADrawerThatNeverWas)
{
    // A controller with no window still has no drawer until a placeholder asks for one.
    LBEditController fresh;
    EXPECT_FALSE(fresh.drawerIsOpen());
    fresh.placeholderDoubleClicked(QStringLiteral("Photo"));
    EXPECT_TRUE(fresh.drawerIsOpen());
    ASSERT_NE(fresh.drawerController(), nullptr);
    // The new drawer comes from the fixture's factory, so its log entries land in drawerLog too.
    EXPECT_EQ(drawerLog.last(), "mode 2");
}

TEST_F(DesignController, ClosingTheDrawerStoresItsWidthAndTheSetting)
{
    ASSERT_TRUE(edit->drawerIsOpen());
    // Resizing the drawer's widget sets the width that closing must remember.
    edit->drawerController()->view()->resize(233, 300);
    edit->openDrawer(false, true, false);
    EXPECT_FALSE(edit->drawerIsOpen());
    // Closing stores the width in Graphics Drawer Width and sets LBDrawerIsClosed to true.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Graphics Drawer Width")), 233);
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("LBDrawerIsClosed")));
    EXPECT_TRUE(drawerLog.contains("removeDarkLine"));
    edit->openDrawer(true, true, false);
    EXPECT_TRUE(edit->drawerIsOpen());
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("LBDrawerIsClosed")));
    // Reopening clears the setting and puts the drawer's widget back under the window's drawer top
    // view.
    EXPECT_EQ(edit->drawerController()->view()->parentWidget(), window->drawerTopView());
}

TEST_F(DesignController, TheDrawerFillsItsPaneAtEveryWindowSize)
{
    QWidget* drawer = edit->drawerController()->view();
    ASSERT_EQ(drawer->parentWidget(), window->drawerTopView());
    // The window sizes are chosen to grow, shrink and then grow again, so the drawer has to follow
    // changes in both directions.
    for (const QSize size : {QSize(1600, 900), QSize(700, 500), QSize(1000, 700)}) {
        window->window()->resize(size);
        // Events are drained three times so that any deferred resizes have landed before the
        // geometry is compared.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(drawer->geometry(), window->drawerTopView()->rect()) << size.width();
        EXPECT_EQ(window->drawerTopView()->width(), window->drawerSuperview()->width())
            << size.width();
    }
}

TEST_F(DesignController, AHiddenPaletteWaitsForAnyWindowToShowIt)
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    {
        // A second design controller (another window's) observes the same names.
        LBEditController other;
        // With two controllers observing, one LBHideHUD removes the palette from process state and
        // keeps it as the controllers' shared hidden inspector.
        center.post(QStringLiteral("LBHideHUD"));
        EXPECT_EQ(LBProcessState::inspectorPalette(), nullptr);
        EXPECT_EQ(LBEditController::hiddenInspector(), &palette);
    }
    // The other one went; the palette still waits, and comes back once.
    palette.refreshes = 0;
    // The hidden palette outlived the controller that was destroyed; the remaining one shows it
    // again, refreshed exactly once rather than once per observer.
    center.post(QStringLiteral("LBShowHUD"));
    EXPECT_EQ(LBProcessState::inspectorPalette(), &palette);
    EXPECT_EQ(LBEditController::hiddenInspector(), nullptr);
    EXPECT_EQ(palette.refreshes, 1);
}

TEST_F(DesignController, AHiddenPaletteThatGoesAwayIsNotShownAgain)
{
    // The palette a sheet hid is destroyed before the sheet ends (the program quitting, a
    // test's palette): the next LBShowHUD finds no palette rather than the one that went.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    auto hidden = std::make_unique<RecordingPalette>();
    LBProcessState::setInspectorPalette(hidden.get());
    center.post(QStringLiteral("LBHideHUD"));
    ASSERT_EQ(LBEditController::hiddenInspector(), hidden.get());
    // Destroying the palette clears the hidden inspector as well, so the next LBShowHUD finds
    // nothing to reinstall.
    hidden.reset();
    EXPECT_EQ(LBEditController::hiddenInspector(), nullptr);
    center.post(QStringLiteral("LBShowHUD"));
    EXPECT_EQ(LBProcessState::inspectorPalette(), nullptr);
    // No palette remains in the process list either.
    EXPECT_TRUE(LBProcessState::allInspectorPalettes().isEmpty());
}

TEST_F(DesignController, DraggingAGraphicUpdatesThePaletteToolsUnlessTag20)
{
    auto shape = add<LBRectangle>(QRectF(10, 10, 20, 20));
    LBRectangle foreign;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // A graphic that is not in this document updates no tools.
    center.post(LBDraggingGraphicNotification, &foreign);
    EXPECT_EQ(palette.toolUpdates, 0);
    center.post(LBDraggingGraphicNotification, shape.get());
    EXPECT_EQ(palette.toolUpdates, 1);
    // With tag 20 the palette's tools are left alone, even for this document's own graphic.
    palette.tag = 20;
    center.post(LBDraggingGraphicNotification, shape.get());
    EXPECT_EQ(palette.toolUpdates, 1);
}

TEST_F(DesignController, TheCounterSheetIsMadeOnFirstUse)
{
    LBTextArea text;
    // Without a factory there is no sheet, and the call does nothing.
    edit->customizeCounterField({}, &text); // no factory: nothing opens
    int made = 0;
    QStringList log;
    CounterSheet::setFactory([&] {
        ++made;
        return std::make_unique<LoggingCounterSheet>(&log);
    });
    edit->customizeCounterField({}, &text);
    edit->customizeCounterField({}, &text);
    CounterSheet::setFactory({});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log, QStringList({"counter on window", "counter on window"}));
}

TEST_F(DesignController, MouseDownSelectsOnlyItsOwnCanvases)
{
    LBGraphicView foreign;
    // A mouse-down in a canvas this controller does not own leaves its own canvas selected.
    platform::NotificationCenter::defaultCenter().post(LBMouseDownInGraphicViewNotification,
                                                       &foreign);
    EXPECT_EQ(edit->selectedGraphicView(), edit->graphicView());
}

TEST_F(DesignController, PaperSizeFromTheCanvasNotification)
{
    // The notification carries the paper size as a string under "paperSize"; only its sender
    // decides whether the controller acts.
    const auto post = [&](const void* sender) {
        platform::NotificationCenter::defaultCenter().post(
            QStringLiteral("LBUpdateEditingView"), sender,
            {{QStringLiteral("paperSize"), platform::stringFromSize(QSizeF(2000, 1500))}});
    };
    LBGraphicView foreign;
    post(&foreign);
    // The foreign sender is ignored, so the page stays smaller than 2000 points at the current
    // zoom.
    EXPECT_LT(edit->pageView()->pageSize().width(), 2000 * edit->zoomFactor());
    post(edit->graphicView());
    const double z = edit->zoomFactor();
    // The zoomed size is truncated, not rounded: at zoom 0.5, 2000 by 1500 becomes 1000 by 750,
    // and 1999.9 would become 1999.
    EXPECT_EQ(edit->pageView()->pageSize(), QSizeF(std::trunc(2000 * z), std::trunc(1500 * z)));
    // The page view is at least 14 wider than the zoomed page.
    EXPECT_GE(edit->pageView()->width(), int(std::trunc(2000 * z) + 14));
}

TEST_F(DesignController, PreviewImageOfTheFirstCanvasIsThePageSize)
{
    const QImage image = edit->previewImageFromGraphicView();
    const QRectF page = edit->graphicView()->visiblePageRect();
    // The preview is the page rect, with each side truncated to whole pixels.
    EXPECT_EQ(image.size(), QSize(int(page.width()), int(page.height())));
}

// ==== Design defaults and inserting ======================================================

TEST_F(DesignController, LearnsSizesAndSettingsFromTheSelection)
{
    auto rounded = std::make_shared<LBRoundedRect>();
    // The remembered size is kept per class and alternate shape, so shape 1 gets 120 by 80 while
    // shape 0 keeps the 50 by 50 default.
    rounded->setAlternateShape(1);
    rounded->setBoundsNoOtherChanges(QRectF(0, 0, 120, 80));
    edit->learnDefaultsFromGraphic(*rounded);
    EXPECT_EQ(edit->createShapeOfClass("LBRoundedRect", 1)->bounds().size(), QSizeF(120, 80));
    EXPECT_EQ(edit->createShapeOfClass("LBRoundedRect", 0)->bounds().size(), QSizeF(50, 50));

    auto circle = std::make_shared<LBCircle>();
    circle->setBoundsNoOtherChanges(QRectF(0, 0, 30, 30));
    circle->setStrokeLineWidth(3);
    edit->learnDefaultsFromGraphic(*circle);
    auto text = std::make_shared<LBTextArea>();
    text->setStrokeLineWidth(7);
    // A text area's stroke width does not count as a shape's: shapeStrokeWidth stays 3, learned
    // from the circle.
    edit->learnDefaultsFromGraphic(*text);
    EXPECT_EQ(edit->rememberedSize("LBCircle"), QSizeF(30, 30));
    EXPECT_DOUBLE_EQ(edit->defaults().shapeStrokeWidth, 3);

    auto line = std::make_shared<LBLine>();
    line->setStrokeLineWidth(0);
    edit->learnDefaultsFromGraphic(*line);
    // A width of 0 is learned as it stands, yet a new line is made with 1.0, so a zero width is
    // never used when creating.
    EXPECT_DOUBLE_EQ(edit->defaults().lineStrokeWidth, 0);
    EXPECT_DOUBLE_EQ(edit->createShapeOfClass("LBLine", 0)->strokeLineWidth(), 1.0);
}

TEST_F(DesignController, CreatesShapesWithTheDefaults)
{
    const struct
    {
        const char* name;
        QSizeF size;
    } sizes[] = {{"LBRectangle", {50, 50}},
                 {"LBSemiCircle", {50, 25}},
                 {"LBArrow", {100, 50}},
                 {"LBSpeechBubble", {50, 50}},
                 {"LBCurvedLine", {8, 8}}};
    // Each shape is made at the origin with its class's default size.
    for (const auto& s : sizes) {
        LBGraphicPtr graphic = edit->createShapeOfClass(s.name, 0);
        ASSERT_NE(graphic, nullptr) << s.name;
        EXPECT_EQ(graphic->bounds(), QRectF(QPointF(0, 0), s.size)) << s.name;
    }
    auto curve =
        std::dynamic_pointer_cast<LBCurvedLine>(edit->createShapeOfClass("LBCurvedLine", 0));
    // A new curved line has one control point.
    EXPECT_EQ(curve->numControlPoints(), 1);
    // An unknown class name gives null rather than a default shape.
    EXPECT_EQ(edit->createShapeOfClass("NoSuchClass", 0), nullptr);

    // Stroke off and no fill: the new shape still shows its stroke.
    edit->defaults().shapeStrokeOn = false;
    edit->defaults().shapeFillType = 0;
    EXPECT_TRUE(edit->createShapeOfClass("LBRectangle", 0)->drawsStroke());
    edit->defaults().shapeFillType = 1;
    LBGraphicPtr filled = edit->createShapeOfClass("LBRectangle", 0);
    EXPECT_EQ(filled->fillType(), 1);
    EXPECT_FALSE(filled->drawsStroke());

    edit->defaults().shapeStrokeWidth = 2.75;
    LBRectangle shape;
    edit->applyDefaultShapeSettingsToGraphic(shape);
    // 2.75 comes out as 2.0, so the width is cut down to a whole number here, not rounded to the
    // nearest.
    EXPECT_DOUBLE_EQ(shape.strokeLineWidth(), 2.0);
}

TEST_F(DesignController, NewTextBoxSizes)
{
    // From 40 by 15: kind 1 gives 100 by 30, kind 2 gives 40 by 40, and true keeps the given size
    // unchanged.
    EXPECT_EQ(LBEditController::newTextBoxSize(QSizeF(40, 15), 1, false), QSizeF(100, 30));
    EXPECT_EQ(LBEditController::newTextBoxSize(QSizeF(40, 15), 2, false), QSizeF(40, 40));
    EXPECT_EQ(LBEditController::newTextBoxSize(QSizeF(40, 15), 1, true), QSizeF(40, 15));
}

TEST_F(DesignController, ANewTextBoxIsCentredInsertedAndEdited)
{
    // One action inserts the box, selects it, starts editing it and enters text mode.
    edit->createTextBoxAction(1);
    LBGraphicView* canvas = edit->selectedGraphicView();
    const QList<LBGraphicPtr> selection = canvas->selectedGraphics(true);
    ASSERT_EQ(selection.size(), 1);
    EXPECT_TRUE(selection.first()->isTextBox());
    EXPECT_EQ(canvas->editingGraphic(), selection.first().get());
    EXPECT_TRUE(edit->textMode());
    // The box is centred on the part of the page that is visible, to within half a point.
    const QRectF visible = canvas->visibleRect().intersected(canvas->visiblePageRect());
    EXPECT_NEAR(selection.first()->bounds().center().x(), visible.center().x(), 0.5);
    EXPECT_NEAR(selection.first()->bounds().center().y(), visible.center().y(), 0.5);
}

TEST_F(DesignController, InsertingACurveEntersPointEditing)
{
    // Inserting a curved line with true puts the window in point editing on that curve.
    edit->insertGraphic(edit->createShapeOfClass("LBCurvedLine", 0), true);
    EXPECT_TRUE(window->bezierMode());
    EXPECT_NE(edit->selectedGraphicView()->editingBezierGraphic(), nullptr);

    // Escape, as the hint says, finishes the line.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the canvas, which ends point editing.
    QApplication::sendEvent(edit->selectedGraphicView(), &escape);
    EXPECT_FALSE(window->bezierMode());
    LBGraphicPtr rectangle = edit->createShapeOfClass("LBRectangle", 0);
    edit->insertGraphic(rectangle, true);
    EXPECT_TRUE(edit->selectedGraphicView()->graphicIsSelected(rectangle.get()));
    // Edit > Undo names what it takes back (a double-click in the shapes drawer).
    QApplication::processEvents();
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Insert Object"));
}

TEST_F(DesignController, AnImageFileFillsOneSelectedPhotoPlaceholder)
{
    const QString path = QDir(LBProcessState::temporaryFolderPath()).filePath("photo.png");
    QImage pixels(40, 30, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(path));
    auto placeholder = add<LBRectangle>(QRectF(10, 10, 100, 100));
    placeholder->setIsPlaceholder(true);
    placeholder->setPlaceholderTypeString(QStringLiteral("Photo"));
    placeholder->setDrawPlaceholderText(true);
    auto other = add<LBRectangle>(QRectF(150, 10, 20, 20));
    LBGraphicView* canvas = edit->selectedGraphicView();
    // Counts the graphics on the selected layer.
    const auto count = [&] {
        return canvas->graphics()->value(document->selectedLayerIndex()).size();
    };
    const qsizetype before = count();

    // Two selected: a new image.
    canvas->selectGraphic(placeholder);
    canvas->selectGraphic(other);
    // With two graphics selected, no single placeholder is chosen, so a new image graphic is
    // added.
    edit->insertImageAtPath(path);
    EXPECT_EQ(count(), before + 1);

    // The placeholder alone: it takes the picture, nothing is added.
    canvas->clearSelection();
    canvas->selectGraphic(placeholder);
    // A lone selected placeholder takes the picture itself and stops drawing its placeholder text.
    edit->insertImageAtPath(path);
    EXPECT_FALSE(placeholder->drawsPlaceholderText());
    // A shape placeholder places its photo by a re-crop; Return ends it.
    ASSERT_NE(canvas->croppingImage(), nullptr);
    canvas->insertNewline(nullptr);
    // Ending the crop adds nothing: the only graphic added is still the one from the first insert.
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(placeholder->isImageCrop());
}

TEST_F(DesignController, ReturnAndEscapeEndACropStartedFromTheToolbarWhereverTheFocusWas)
{
    QImage pixels(60, 40, QImage::Format_RGB32);
    pixels.fill(Qt::green);
    LBGraphicView* canvas = edit->selectedGraphicView();
    QAction* crop = nullptr;
    // The Crop item is found by its toolbar identifier "LBCropID".
    for (QAction* item : window->toolbar()->items())
        if (platform::Toolbar::itemIdentifier(item) == QLatin1String("LBCropID"))
            crop = item;
    ASSERT_NE(crop, nullptr);
    // The focus is in a field of the window (as in the drawer's browser after a
    // double-click) when the toolbar's Crop is clicked.
    auto* elsewhere = new QLineEdit(window->window());
    elsewhere->show();
    // Escape runs first, so the photo it keeps stays on the layer; the Return pass then adds a new
    // photo of its own.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        auto photo = add<LBImage>(QRectF(20, 20, 60, 40));
        photo->setImage(platform::Image::fromBitmap(pixels, QSizeF(60, 40)),
                        LBGraphic::FillImageType);
        canvas->clearSelection();
        canvas->selectGraphic(photo);
        elsewhere->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), elsewhere);
        // Validation updates the item's enabled state for the new selection before it is
        // triggered.
        window->toolbar()->validateVisibleItems();
        ASSERT_TRUE(crop->isEnabled());
        crop->trigger();
        ASSERT_NE(canvas->croppingImage(), nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The key goes to whatever has focus, which should be the crop rather than the field it
        // started in.
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        EXPECT_EQ(canvas->croppingImage(), nullptr) << key;
        // Finished, the photo went into its crop; cancelled, it stays as it was.
        EXPECT_EQ(canvas->graphics()->value(document->selectedLayerIndex()).contains(photo),
                  key == Qt::Key_Escape)
            << key;
    }
}

TEST_F(DesignController, APhotoThatIsNoPictureIsRefusedAloud)
{
    // A file named as a picture that holds none, double-clicked in the photos drawer.
    const QString path = QDir(LBProcessState::temporaryFolderPath()).filePath("broken.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // Alerts are recorded for the lifetime of this object, so only those raised below are checked.
    RecordedAlerts said;
    LBGraphicView* canvas = edit->selectedGraphicView();
    const qsizetype before = canvas->graphics()->value(document->selectedLayerIndex()).size();
    edit->insertImageAtPath(path);
    // Nothing is added, and the user gets two lines of text: the file's name in the first and the
    // reason in the second.
    EXPECT_EQ(canvas->graphics()->value(document->selectedLayerIndex()).size(), before);
    EXPECT_EQ(said.allTexts(),
              (QStringList{QStringLiteral("The file \u201cbroken.png\u201d cannot be imported."),
                           QStringLiteral("The file is not a picture Veltrin can read.")}));
}

TEST_F(DesignController, BackgroundFromTheSelectedImage)
{
    ASSERT_TRUE(placeSelectedPicture());
    LBGraphicView* canvas = edit->selectedGraphicView();
    const qint64 page = document->pageIndex();
    // As on a new page, which draws and prints no background picture.
    document->setDrawBackgroundImage(false, page);
    document->setPrintBackgroundImage(false, page);
    EXPECT_TRUE(edit->useSelectedImageAsBackgroundAction(false));
    EXPECT_FALSE(document->backgroundImagePath(page).isEmpty());
    // Using the picture also sets this page's background scaling to 3.
    EXPECT_EQ(document->backgroundImageScaling(page), 3);
    // The picture is to be seen and printed.
    EXPECT_TRUE(document->drawBackgroundImage(page));
    EXPECT_TRUE(document->printBackgroundImage(page));

    // A picture with its brightness changed gives the picture as shown, written as one of
    // the document's working files (gone when the document closes).
    canvas->selectedGraphics(false).first()->setBrightness(0.3);
    EXPECT_TRUE(edit->useSelectedImageAsBackgroundAction(false));
    const QString shown = document->backgroundImagePath(page);
    EXPECT_NE(QFileInfo(shown).fileName(), "picture.png");
    // The temporary folder path ends with a separator, so appending "x" and taking absolutePath
    // gives the folder itself, for example "/tmp/w/" plus "x" gives "/tmp/w".
    EXPECT_EQ(QFileInfo(shown).absolutePath(),
              QFileInfo(LBProcessState::temporaryFolderPath() + "x").absolutePath());
    // The document counts the new file among its working files in use.
    EXPECT_TRUE(document->temporaryFileIsInUse(shown));
    EXPECT_FALSE(QImage(shown).isNull());

    // A shape has no picture to use: nothing changes, a beep.
    document->setBackgroundImagePath(QString(), false, page);
    canvas->clearSelection();
    auto shape = add<LBRectangle>(QRectF(10, 10, 20, 20));
    canvas->selectGraphic(shape);
    const quint64 beeps = platform::beepCount();
    // A rectangle has no picture: the action fails with one beep and the page keeps no background.
    EXPECT_FALSE(edit->useSelectedImageAsBackgroundAction(true));
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_TRUE(document->backgroundImagePath(page).isEmpty());
}

// With no room for the picture as shown, the page keeps its background, nothing is left in
// the working folder, and the user is told why.
TEST_F(DesignController, ABackgroundThatCannotBeWrittenIsToldAndChangesNothing)
{
    // A disk of 256 is mounted for the test; the test is skipped where mounting is not possible.
    SmallDisk disk(256);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    ASSERT_TRUE(placeSelectedPicture());
    LBGraphicView* canvas = edit->selectedGraphicView();
    // The brightness change means the background must be written out, which is what the full disk
    // prevents.
    canvas->selectedGraphics(false).first()->setBrightness(0.3);
    const qint64 page = document->pageIndex();
    const QString background = document->backgroundImagePath(page);
    RecordedAlerts said;

    const QString working = LBProcessState::temporaryFolderPath();
    // The working folder points at the small disk only for this call and is put back before any
    // check runs.
    LBProcessState::setTemporaryFolderPath(disk.path() + '/');
    // Filling leaves no free space at all, so writing the picture as shown fails.
    ASSERT_TRUE(disk.fillLeaving(0));
    const bool used = edit->useSelectedImageAsBackgroundAction(true);
    LBProcessState::setTemporaryFolderPath(working);

    EXPECT_FALSE(used);
    EXPECT_EQ(said.allTexts(),
              (QStringList{QStringLiteral("The file \u201cpicture.png\u201d cannot be used "
                                          "as the background."),
                           QStringLiteral("No space left on device")}));
    // The failure leaves the page's earlier background path as it was.
    EXPECT_EQ(document->backgroundImagePath(page), background);
    // Only the filler remains, so the failed write left no partial file behind.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{"filler"});
}

// ==== View, zoom, grid and sheets ========================================================

TEST_F(DesignController, ASmallPaperFillsTheArea)
{
    // Page width 100 with paper 100 by 80 is far smaller than the area, so the page view fills the
    // area.
    document->dimensionInfo()["pageWidth"] = 100;
    edit->updateViewForPaperSize(QSizeF(100, 80));
    const double allowanceV = edit->rulersAreVisible() ? edit->verticalRuler()->ruleThickness() : 0;
    // The width is the main view minus 2 and, when rulers show, the vertical ruler's thickness: a
    // main view 800 wide with a ruler 20 thick gives 778.
    EXPECT_EQ(edit->pageView()->width(), int(edit->mainView()->width() - 2 - allowanceV));
    // The canvas takes the page view's size.
    EXPECT_EQ(edit->graphicViews().first()->size(), edit->pageView()->size());
}

TEST_F(DesignController, ZoomKeepsTheCentre)
{
    window->setZoomSliderValue(9.0);
    QApplication::processEvents();
    platform::ScrollView* scroll = edit->scrollView();
    scroll->scrollToPoint(QPoint(300, 200));
    const QRect before = scroll->documentVisibleRect();
    const QSize sizeBefore = edit->pageView()->size();
    // The centre of the visible rect is measured as a fraction of the page size, which zooming
    // must keep.
    const QPointF fraction(before.center().x() / double(sizeBefore.width()),
                           before.center().y() / double(sizeBefore.height()));
    window->setZoomSliderValue(9.5);
    const QRect after = scroll->documentVisibleRect();
    const QSize sizeAfter = edit->pageView()->size();
    EXPECT_NEAR(after.center().x() / double(sizeAfter.width()), fraction.x(), 0.01);
    // Both axes are compared to within 1%, since the scroll offsets are whole pixels.
    EXPECT_NEAR(after.center().y() / double(sizeAfter.height()), fraction.y(), 0.01);
}

TEST_F(DesignController, ZoomPopupItems)
{
    // Traced mappings: index 4 gives 6.0, 11 gives 9.537, and -1 gives 2.0.
    EXPECT_DOUBLE_EQ(LBEditController::zoomSliderValueForPopupIndex(4), 6.0);
    EXPECT_DOUBLE_EQ(LBEditController::zoomSliderValueForPopupIndex(11), 9.537);
    EXPECT_DOUBLE_EQ(LBEditController::zoomSliderValueForPopupIndex(-1), 2.0);
    window->setZoomSliderValue(6.0);
    // Index 14 leaves the zoom as it was; index 12 sets 9.786.
    edit->zoomPopupAction(14);
    EXPECT_DOUBLE_EQ(window->zoomSliderValue(), 6.0);
    edit->zoomPopupAction(12);
    EXPECT_DOUBLE_EQ(window->zoomSliderValue(), 9.786);

    // The window's pop-up reaches design only while design shows.
    platform::KXPopUpImageButton* zoom = window->zoomPopupButton();
    zoom->chooseItemAtIndex(4);
    EXPECT_DOUBLE_EQ(window->zoomSliderValue(), 6.0);
    // After hidePage the window's pop-up no longer reaches this controller, so index 12 changes
    // nothing.
    edit->hidePage(false);
    zoom->chooseItemAtIndex(12);
    EXPECT_DOUBLE_EQ(window->zoomSliderValue(), 6.0);
}

TEST_F(DesignController, DpiPopup)
{
    // A resolution of 200 matches no preset, so the pop-up shows it as the custom item.
    LBProcessState::setImageDisplayResolution(200);
    edit->updateDpiPopup();
    platform::KXPopUpImageButton* popup = window->dpiPopupButton();
    // Seven items in all: presets at 0 to 2, a separator, the custom value at 4, a separator, and
    // Other... at 6.
    ASSERT_EQ(popup->numberOfItems(), 7);
    EXPECT_EQ(popup->itemTitleAtIndex(4), "Custom (200 dpi)");
    EXPECT_EQ(popup->indexOfSelectedItem(), 4);
    EXPECT_EQ(popup->itemTitleAtIndex(6), "Other...");
    // Pictures before the presets and the custom value; separator lines between.
    for (int i : {0, 1, 2, 4})
        EXPECT_NE(popup->itemImage(i), nullptr) << i;
    EXPECT_EQ(popup->itemImage(6), nullptr);
    EXPECT_TRUE(popup->isSeparatorItem(3));
    EXPECT_TRUE(popup->isSeparatorItem(5));
    // Choosing a separator leaves the custom item selected.
    popup->chooseItemAtIndex(3); // never chosen
    EXPECT_EQ(popup->indexOfSelectedItem(), 4);

    // "Other..." changes nothing.
    edit->dpiPopupAction(6);
    EXPECT_EQ(LBProcessState::imageDisplayResolution(), 200);
    EXPECT_EQ(popup->indexOfSelectedItem(), 4);

    // The recorded alert answers with its first button and its box ticked.
    RecordedAlerts alerts(platform::Alert::Response{platform::Alert::FirstButtonReturn, true});
    edit->dpiPopupAction(0);
    EXPECT_EQ(LBProcessState::imageDisplayResolution(), 72);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Image Quality")), 72);
    EXPECT_EQ(alerts.size(), 1);
    // The ticked box is stored as DisableImageResolutionChangeAlert, so the next change raises no
    // alert.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("DisableImageResolutionChangeAlert")));
    edit->dpiPopupAction(2);
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(DesignController, GridToggles)
{
    LBGraphicView* canvas = edit->selectedGraphicView();
    // Grid states as traced here: 0 none, 1 above and 2 below.
    canvas->setShowsGrid(2);
    // From below, toggling above switches to above (1) instead of turning the grid off; a second
    // toggle turns it off.
    edit->toggleGridAbove();
    EXPECT_EQ(canvas->showsGrid(), 1);
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("Show Grid")));
    edit->toggleGridAbove();
    EXPECT_EQ(canvas->showsGrid(), 0);
    edit->toggleGridBelow();
    EXPECT_EQ(canvas->showsGrid(), 2);
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("Show Grid Below")));
    edit->hideGrid();
    EXPECT_EQ(canvas->showsGrid(), 0);
}

TEST_F(DesignController, GridSheetShowsUnitsAndRefusesTinySpacings)
{
    document->setGridSpacing(36, false);
    defaults().setInteger(0, QStringLiteral("Units Type"));
    edit->gridSettingsAction();
    // Spacing 36 points shown in unit 0 is 36 / 72 = 0.5.
    EXPECT_EQ(edit->gridSpacingField()->text(), "0.500000");
    edit->gridSettingsUnitsChanged(1);
    // In unit 1 the same spacing is 36 / 28.3464567 = 1.27, shown with six decimals.
    EXPECT_EQ(edit->gridSpacingField()->text(), "1.270000");

    const quint64 beeps = platform::beepCount();
    edit->gridSettingsUnitsChanged(2);
    edit->gridSpacingField()->setText("0.5");
    // In unit 2 a spacing of 0.5 is refused with one beep, and the document keeps 36.
    EXPECT_FALSE(edit->gridSettingsButtonAction(1));
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_DOUBLE_EQ(document->gridSpacing(), 36);

    edit->gridSpacingField()->setText("18");
    edit->guideSpacingField()->setText("4");
    edit->printGridCheckbox()->setChecked(true);
    EXPECT_TRUE(edit->gridSettingsButtonAction(1));
    // In unit 2, "18" is stored as 18, with guide spacing and print grid saved in the same step.
    EXPECT_DOUBLE_EQ(document->gridSpacing(), 18);
    EXPECT_EQ(document->guideSpacing(), 4);
    EXPECT_TRUE(document->printGrid());
}

TEST_F(DesignController, MovingOneInchMovesSeventyTwoPoints)
{
    auto shape = add<LBRectangle>(QRectF(10, 10, 20, 20));
    edit->selectedGraphicView()->selectGraphic(shape);
    defaults().setInteger(0, QStringLiteral("Units Type"));
    edit->moveGraphicsAction();
    // In unit 0 the sheet labels the distances "in".
    EXPECT_EQ(edit->moveGraphicsXUnitsText()->text(), "in");
    edit->moveGraphicsDeltaXField()->setText("1");
    edit->moveGraphicsDeltaYField()->setText("0");
    const double x = shape->bounds().x();
    edit->moveGraphicsButtonAction(1);
    // One inch moves 72 points, to within one point.
    EXPECT_NEAR(shape->bounds().x() - x, 72.0, 1.0);

    // What the user types over the selected distances: a comma is a decimal point too, and
    // what is not a number is refused as typed, never taken silently as no move.
    struct Case
    {
        const char* typed;
        const char* shown;
        double points;
    };
    for (const Case c : {Case{"0,5", "0,5", 36}, Case{"0.25", "0.25", 18}, Case{"-1", "-1", -72},
                         Case{"2 in", "2", 144}, Case{"", "", 0}}) {
        edit->moveGraphicsAction();
        QLineEdit* field = edit->moveGraphicsDeltaYField();
        // When the sheet opens, the X field's text is selected, or the field is empty.
        EXPECT_TRUE(edit->moveGraphicsDeltaXField()->hasSelectedText()
                    || edit->moveGraphicsDeltaXField()->text().isEmpty());
        edit->moveGraphicsDeltaXField()->setText("0");
        // The field is emptied and then typed into one character at a time, so the field's checks
        // see each keystroke.
        field->selectAll();
        field->del();
        for (const QChar typed : QString::fromUtf8(c.typed))
            field->insert(typed);
        // Characters that are not part of a number are dropped as they are typed: "2 in" stays "2"
        // and moves 144 points, while an empty field moves nothing.
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown)) << c.typed;
        const double y = shape->bounds().y();
        edit->moveGraphicsButtonAction(1);
        EXPECT_NEAR(shape->bounds().y() - y, c.points, 0.01) << c.typed;
    }
}

TEST_F(DesignController, BackgroundSheetTransparencyIsTheInverseOfTheSlider)
{
    edit->backgroundImageTransparencyChanged(0.25);
    // Transparency is stored as one minus the slider's fraction: 0.25 becomes 0.75.
    EXPECT_DOUBLE_EQ(document->backgroundImageTransparency(document->pageIndex()), 0.75);
    edit->backgroundImageScalingChanged(2);
    EXPECT_EQ(document->backgroundImageScaling(document->pageIndex()), 2);

    // The canvas asks the window for the sheet; it opens on the design window.
    window->backgroundImageSheetAction(nullptr);
    EXPECT_TRUE(edit->backgroundImageSheet()->isVisible());
    EXPECT_EQ(edit->backgroundImageScalingPopup()->currentIndex(), 2);
    // The slider shows the fraction scaled to 100, so 0.25 is 25.
    EXPECT_EQ(edit->backgroundImageTransparencySlider()->value(), 25);
    // Button 1 closes the sheet.
    edit->backgroundImageSettingsButton(1);
    EXPECT_FALSE(edit->backgroundImageSheet()->isVisible());

    document->setBackgroundImagePath(QStringLiteral("/nowhere/picture.png"), false,
                                     document->pageIndex());
    // Button 2 removes the page's background picture.
    edit->backgroundImageSettingsButton(2);
    EXPECT_TRUE(document->backgroundImagePath(document->pageIndex()).isEmpty());
}

TEST_F(DesignController, RulersTakeTheUnits)
{
    defaults().setInteger(1, QStringLiteral("Units Type"));
    edit->changeDisplayUnits();
    // Unit 1 names the rulers "Centimeters".
    EXPECT_EQ(edit->horizontalRuler()->measurementUnits(), "Centimeters");
    // 72 / 2.54 = 28.3464567 points per centimetre.
    EXPECT_DOUBLE_EQ(LBEditController::pointsPerUnit(1), 28.3464567);
}

} // namespace
