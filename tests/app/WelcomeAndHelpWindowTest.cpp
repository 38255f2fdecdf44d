// The welcome window (its pages, its check box, its launch) and the help window of smart
// templates.

#include "app/LBAppController.h"
#include "app/LBHelpWindowController.h"
#include "app/LBWelcomeWindowController.h"
#include "controls/DSClickableURLTextField.h"
#include "document/LBDocument.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Responder.h"
#include "window/LBWindowController.h"

#include "StandardDefaults.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the welcome window tests. Each test starts with the launch keys cleared, a zero
// launch delay, a count of welcome-window-closed notifications and a URL opener that records URLs
// instead of opening them. Each test ends with the app controller gone and every document closed,
// so the next test starts with no windows.
class WelcomeWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LBAppController::registerDefaults();
        // With no delay, the launch steps follow one another as posted events, so launch() only
        // has to poll and then drain the queue.
        LBAppController::setLaunchDelay(0);
        // Clearing runs after registration, so keys written by an earlier test or an earlier
        // launch do not carry into this one.
        clearKeys();
        // The nullptr object means posts from any sender are counted. Tests compare closedPosts
        // with 1 to show the close is posted exactly once, however the window goes away.
        closedObserver = platform::NotificationCenter::defaultCenter().addObserver(
            LBWelcomeWindowDidCloseNotification, nullptr,
            [this](const platform::Notification&) { ++closedPosts; });
        // Page links end up in `opened`, in the order they were asked for, so the button tests can
        // compare URLs without starting a browser.
        LBWelcomeWindowController::setURLOpener([this](const QUrl& url) { opened << url; });
    }

    void TearDown() override
    {
        // The controller goes first, while the documents are still open, and then the documents
        // close. The DeferredDelete pass destroys widgets scheduled with deleteLater, since no
        // event loop runs between tests.
        app.reset();
        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The opener and the test page URLs are set through static setters, so they are restored
        // here and cannot reach a later test.
        LBWelcomeWindowController::setURLOpener(nullptr);
        LBWelcomeWindowController::setPageURLsForTesting(QString(), QString());
        clearKeys();
    }

    // Removes the five keys these tests set or expect the launch to write. A launch in a test then
    // sees none of them unless the test sets one itself.
    static void clearKeys()
    {
        for (const char* key : {"SkipWelcomeWindow", "WelcomeWindowAlreadyShown", "LBLaunchCount",
                                "New Preferences", "Second Launch"})
            defaults().removeObjectForKey(QLatin1String(key));
    }

    void launch()
    {
        // A new controller stands for a new program start. The defaults persist across calls,
        // which lets one test run several launches in a row.
        app = std::make_unique<LBAppController>();
        app->applicationDidFinishLaunching();
        // The untitled document, then the welcome window, each after the (zero) delay.
        ASSERT_TRUE(waitFor([] {
            return !platform::DocumentController::sharedDocumentController().documents().isEmpty();
        })) << "the launch made no document";
        // The welcome window is queued after the untitled document, so the queue is drained once
        // that document exists.
        runPostedEvents();
    }

    LBWelcomeWindowController* shownWelcomeWindow()
    {
        // The callers assert on the window returned; nullptr says it never came.
        static_cast<void>(waitFor([this] { return app->welcomeWindowController() != nullptr; }));
        return app->welcomeWindowController();
    }

    // Does the same as the first three steps of TearDown but keeps the defaults, so a later
    // launch() in the same test sees what this one wrote.
    void quit()
    {
        app.reset();
        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    platform::ObserverToken closedObserver;
    // Counts welcome-window-closed notifications since SetUp; it is never reset within a test.
    int closedPosts = 0;
    QList<QUrl> opened;
    // Null between quit() and the next launch(); helpers that read app->welcomeWindowController()
    // need a launch first.
    std::unique_ptr<LBAppController> app;
};

} // namespace

TEST_F(WelcomeWindow, ContinueSlidesTheSecondPageInAndThenCloses)
{
    // Only the download page URL is given, so the link checks below have a known target while the
    // video page stays unset.
    LBWelcomeWindowController::setPageURLsForTesting(QString(),
                                                     QStringLiteral("https://example.com/kits"));
    LBWelcomeWindowController controller(true);
    controller.showWindow();
    // The first showing offers no check box; the box is ticked (show at launch).
    EXPECT_FALSE(controller.showAtLaunchCheckBox()->isVisibleTo(controller.window()));
    // The box starts ticked, so leaving it alone must not set SkipWelcomeWindow, as checked at the
    // end.
    EXPECT_TRUE(controller.showAtLaunchCheckBox()->isChecked());
    QWidget* page1 = controller.page1();
    ASSERT_NE(page1, nullptr);
    // Page 1 shares a parent with the Continue button, which shows it is placed in the window
    // rather than shown on its own.
    EXPECT_EQ(page1->parentWidget(), controller.continueButton()->parentWidget());
    EXPECT_EQ(page1->pos(), QPoint(0, 0));
    EXPECT_EQ(controller.continueButton()->text(), QStringLiteral("Continue"));

    // Started just before Continue, so the elapsed time measures the slide alone, checked against
    // 500 ms below.
    QElapsedTimer clock;
    clock.start();
    controller.continueAction();
    EXPECT_EQ(controller.continueButton()->text(), QStringLiteral("Close"));
    // Both pages show while they slide.
    EXPECT_EQ(page1->parentWidget(), controller.page2()->parentWidget());
    // The download text is one link, in the link colour.
    const platform::AttributedString link = controller.downloadLinkField()->attributedStringValue();
    // The link is checked at the first and at the last character, which shows the whole text
    // carries the URL and not only part of it.
    EXPECT_EQ(link.attribute(platform::LinkAttributeName, 0).toUrl(),
              QUrl(QStringLiteral("https://example.com/kits")));
    EXPECT_EQ(link.attribute(platform::LinkAttributeName, link.length() - 1).toUrl(),
              QUrl(QStringLiteral("https://example.com/kits")));
    const QColor colour = link.attribute(platform::ForegroundColorAttributeName, 0).value<QColor>();
    EXPECT_NEAR(colour.redF(), 0.098, 0.002);
    EXPECT_NEAR(colour.greenF(), 0.384, 0.002);
    EXPECT_NEAR(colour.blueF(), 0.6, 0.002);
    // After half a second page 1 is gone and page 2 in its place.
    ASSERT_TRUE(waitFor([page1] { return page1->parentWidget() == nullptr; }));
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_EQ(controller.page2()->pos(), QPoint(0, 0));
    // Sliding to page 2 must not count as closing.
    EXPECT_EQ(closedPosts, 0);

    // On page 2 the button closes; the close is posted once, however the window goes.
    controller.continueAction();
    // On page 2 the same action hides the window and detaches page 2 as well.
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(controller.page2()->parentWidget(), nullptr);
    // A second, explicit close after the hide must leave the count at 1, so the notification is
    // not posted twice.
    controller.window()->close();
    EXPECT_EQ(closedPosts, 1);
    // Closing records that the window has been shown; that key is what makes the next launch offer
    // the check box.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("WelcomeWindowAlreadyShown")));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("SkipWelcomeWindow")));
}

TEST_F(WelcomeWindow, PagesOpenThroughTheOpenerAndMissingPagesHideTheirButtons)
{
    {
        // This block runs with the page URLs TearDown leaves, so neither the video page nor the
        // download page is known.
        LBWelcomeWindowController controller(false);
        controller.window();
        controller.continueAction();
        EXPECT_FALSE(controller.videoTutorialsButton()->isVisibleTo(controller.window()));
        EXPECT_FALSE(controller.downloadButton()->isVisibleTo(controller.window()));
        // No download page: the page mentions none (and its text has no link).
        EXPECT_FALSE(controller.downloadLinkField()->isVisibleTo(controller.window()));
        const platform::AttributedString text =
            controller.downloadLinkField()->attributedStringValue();
        // With no link at character 0 the text is plain, so an invisible field still holds no
        // link.
        EXPECT_FALSE(text.attribute(platform::LinkAttributeName, 0).isValid());
        controller.videoTutorialsAction();
        // With no video page, the action passes nothing to the opener.
        EXPECT_TRUE(opened.isEmpty());
    }
    LBWelcomeWindowController::setPageURLsForTesting(QStringLiteral("https://example.com/video"),
                                                     QStringLiteral("https://example.com/kits"));
    LBWelcomeWindowController controller(false);
    controller.window();
    controller.continueAction();
    EXPECT_TRUE(controller.videoTutorialsButton()->isVisibleTo(controller.window()));
    EXPECT_TRUE(controller.downloadButton()->isVisibleTo(controller.window()));
    EXPECT_TRUE(controller.downloadLinkField()->isVisibleTo(controller.window()));
    // Clicking the buttons goes through their signal connections, not the action methods, and the
    // order in `opened` ties each button to its own URL.
    controller.videoTutorialsButton()->click();
    controller.downloadButton()->click();
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.com/video")),
                                   QUrl(QStringLiteral("https://example.com/kits"))}));

    int guideRequests = 0;
    // The token is kept to the end of the test so the observer stays registered while
    // userGuideAction runs.
    const platform::ObserverToken guide = platform::NotificationCenter::defaultCenter().addObserver(
        KXOpenUserGuide, nullptr, [&](const platform::Notification&) { ++guideRequests; });
    controller.userGuideAction();
    // The user guide is requested by notification, once per action.
    EXPECT_EQ(guideRequests, 1);
}

// Three launches share the defaults, because quit() leaves the keys written by each launch in
// place.
TEST_F(WelcomeWindow, ClearingTheBoxMakesTheNextLaunchSkipIt)
{
    // A first launch: the untitled document, then the welcome window.
    launch();
    ASSERT_EQ(platform::DocumentController::sharedDocumentController().documents().size(), 1);
    LBWelcomeWindowController* welcome = shownWelcomeWindow();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->atAppLaunch());
    EXPECT_TRUE(welcome->window()->isVisible());
    // The window goes away through the app controller dropping its pointer, so the test polls for
    // that rather than for the window.
    welcome->closeWelcomeWindowAction();
    ASSERT_TRUE(waitFor([this] { return app->welcomeWindowController() == nullptr; }))
        << "the welcome window stays";
    EXPECT_EQ(closedPosts, 1);
    quit();

    // The next launch offers the box; cleared, it keeps the window away after that.
    launch();
    welcome = shownWelcomeWindow();
    ASSERT_NE(welcome, nullptr);
    // After one launch that showed the window, the box is offered.
    EXPECT_TRUE(welcome->showAtLaunchCheckBox()->isVisibleTo(welcome->window()));
    welcome->showAtLaunchCheckBox()->setChecked(false);
    welcome->closeWelcomeWindowAction();
    // Drained so the close has finished before the key is read.
    runPostedEvents();
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("SkipWelcomeWindow")));
    quit();

    launch();
    // SkipWelcomeWindow, written by the previous launch, keeps the window from opening.
    EXPECT_EQ(app->welcomeWindowController(), nullptr);
    // The Help menu still opens it, once however often it is asked for.
    QAction item;
    // The selector string is what the responder chain dispatches on; here the chain holds only the
    // app controller.
    platform::setActionSelector(&item, QStringLiteral("openWelcomeWindow:"));
    EXPECT_TRUE(platform::Responder::sendAction({app.get()}, &item));
    welcome = app->welcomeWindowController();
    ASSERT_NE(welcome, nullptr);
    // Opened from the menu, the window is not the launch window.
    EXPECT_FALSE(welcome->atAppLaunch());
    EXPECT_TRUE(platform::Responder::sendAction({app.get()}, &item));
    // A second request returns the same controller instead of making another.
    EXPECT_EQ(app->welcomeWindowController(), welcome);
}

// The first start reads as one path: the new document's window asking for its layout, the
// welcome window in front of it saying so (its box to stop it not offered yet), and once it
// is closed the layout chooser takes the keys.
TEST_F(WelcomeWindow, TheFirstStartLeadsFromTheWelcomeWindowToTheLayoutChooser)
{
    launch();
    const QList<platform::Document*> documents =
        platform::DocumentController::sharedDocumentController().documents();
    ASSERT_EQ(documents.size(), 1);
    QWidget* documentWindow = documents.first()->appropriateWindowForDocModalOperations();
    ASSERT_NE(documentWindow, nullptr);
    QDialog* chooser = nullptr;
    // Several visible dialogs may exist; the loop keeps the last visible one found among the
    // document window's children.
    ASSERT_TRUE(waitFor([&] {
        for (QDialog* sheet : documentWindow->findChildren<QDialog*>())
            if (sheet->isVisible())
                chooser = sheet;
        return chooser != nullptr;
    })) << "the new document shows no layout chooser";
    LBWelcomeWindowController* welcome = shownWelcomeWindow();
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(waitFor([&] { return welcome->window()->isVisible(); }))
        << "the welcome window does not show";
    QStringList texts;
    for (QLabel* label : welcome->page1()->findChildren<QLabel*>())
        texts << label->text();
    // The labels are joined with spaces for the search and with bars in the failure message, so
    // label boundaries show when it fails.
    EXPECT_TRUE(texts.join(u' ').contains(QLatin1String("waits behind this window")))
        << texts.join(u'|').toStdString();
    // The first start does not offer the box.
    EXPECT_FALSE(welcome->showAtLaunchCheckBox()->isVisibleTo(welcome->window()));

    // Continue, then Close: the chooser has the keys.
    welcome->continueButton()->click();
    welcome->continueButton()->click();
    ASSERT_TRUE(waitFor([this] { return app->welcomeWindowController() == nullptr; }))
        << "the welcome window stays";
    // Focus passing back to the chooser is checked by polling, since activation arrives from the
    // window system some time after the close.
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == chooser; }))
        << "the layout chooser did not take the keys";
}

// The welcome window waits for the untitled document's window to be drawn, and then comes.
TEST_F(WelcomeWindow, FollowsTheDocumentWindowsFirstPaint)
{
    // Holds back the document window's paints (the only main window until the welcome
    // window exists) while asked to.
    struct PaintBlocker : QObject
    {
        // Starts on, so the very first paint of the document window is caught.
        bool blocking = true;
        int held = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Only Paint events to a QMainWindow are held; every other event passes, so the launch
            // otherwise goes on.
            const bool hold = blocking && event->type() == QEvent::Paint
                              && qobject_cast<QMainWindow*>(watched) != nullptr;
            // The bool adds 0 or 1, counting the held paints.
            held += hold;
            // Returning true makes the application drop the event, so the window is never drawn
            // while blocking is on.
            return hold;
        }
    } blocker;
    // Installed on the application before the controller exists, so it sees the first paint of any
    // window the launch makes.
    qApp->installEventFilter(&blocker);
    app = std::make_unique<LBAppController>();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(waitFor([] {
        return !platform::DocumentController::sharedDocumentController().documents().isEmpty();
    })) << "the launch made no document";
    // The window's first paint came and was held back: still no welcome window.
    ASSERT_TRUE(waitFor([&blocker] { return blocker.held > 0; })) << "the window never painted";
    // Even with the queue drained, no welcome window appears: it waits for a paint that got
    // through.
    runPostedEvents();
    EXPECT_EQ(app->welcomeWindowController(), nullptr);

    blocker.blocking = false;
    const auto& documents = platform::DocumentController::sharedDocumentController().documents();
    ASSERT_EQ(documents.size(), 1);
    // repaint() paints at once, and with blocking off that paint now reaches the window and lets
    // the welcome window come.
    documents.first()->appropriateWindowForDocModalOperations()->repaint();
    // Removed only after the repaint, so the filter sees that paint and lets it through.
    qApp->removeEventFilter(&blocker);
    LBWelcomeWindowController* welcome = shownWelcomeWindow();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->atAppLaunch());
    EXPECT_TRUE(welcome->window()->isVisible());
}

TEST_F(WelcomeWindow, ClosingItBeforeTheLaunchEndedRunsTheLaunch)
{
    app = std::make_unique<LBAppController>();
    // The window opens before applicationDidFinishLaunching has run, as the flag below shows.
    app->openWelcomeWindowAction(true);
    ASSERT_FALSE(app->applicationDidFinishLaunchingFlag());
    app->welcomeWindowController()->closeWelcomeWindowAction();
    // Closing the window runs the launch that was held back.
    EXPECT_TRUE(app->applicationDidFinishLaunchingFlag());
    // SetUp cleared LBLaunchCount, so 1 shows the launch ran exactly once.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("LBLaunchCount")), 1);
}

// The welcome window has no menus, but the program's menu keys work in it as in a window
// with them: each runs through the welcome window, so Close closes it.
TEST_F(WelcomeWindow, TheProgramsMenuKeysWorkInIt)
{
    launch();
    LBWelcomeWindowController* welcome = shownWelcomeWindow();
    ASSERT_NE(welcome, nullptr);
    QWidget* window = welcome->window();
    // Activation is asynchronous, so the lambda polls for the active window and returns the result
    // for each ASSERT.
    const auto activate = [window] {
        window->activateWindow();
        return waitFor([window] { return QApplication::activeWindow() == window; });
    };
    ASSERT_TRUE(activate());
    const auto& documents = platform::DocumentController::sharedDocumentController().documents();
    ASSERT_EQ(documents.size(), 1);
    QPushButton* focused = welcome->continueButton();

    // File > New by its keys.
    QTest::keyClick(focused, Qt::Key_N, Qt::ControlModifier);
    // `documents` is a reference taken above, so the poll sees the list grow.
    ASSERT_TRUE(waitFor([&documents] { return documents.size() == 2; }));
    EXPECT_EQ(welcome->mainWindow()->menuWidget(), nullptr) << "the window got a menu bar";

    // File > Close closes the welcome window, not a document.
    ASSERT_TRUE(activate());
    // A QPointer becomes null if the window is deleted, so the wait accepts either deletion or
    // hiding.
    const QPointer<QWidget> closing = window;
    QTest::keyClick(focused, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&closing] { return !closing || !closing->isVisible(); }))
        << "the welcome window stays";
    EXPECT_EQ(closedPosts, 1);
    EXPECT_EQ(app->welcomeWindowController(), nullptr);
    // The close went to the welcome window, so both documents are still open.
    EXPECT_EQ(documents.size(), 2);
}

// Return goes on as the Continue button does whatever has the keys, Enter too: on a later
// start the check box is offered and has them first.
TEST_F(WelcomeWindow, ReturnGoesOnAsContinueDoes)
{
    // Set in advance, so this launch counts as a later start and offers the check box.
    defaults().setBool(true, QStringLiteral("WelcomeWindowAlreadyShown"));
    launch();
    LBWelcomeWindowController* welcome = shownWelcomeWindow();
    ASSERT_NE(welcome, nullptr);
    QWidget* window = welcome->window();
    window->activateWindow();
    ASSERT_TRUE(waitFor([window] { return QApplication::activeWindow() == window; }));
    QCheckBox* box = welcome->showAtLaunchCheckBox();
    ASSERT_TRUE(box->isVisibleTo(window));
    box->setFocus();

    // Return on a focused check box would otherwise be the box's key; the checks show it turns the
    // page and leaves the box ticked.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(welcome->continueButton()->text(), QStringLiteral("Close"))
        << "Return did not turn to the second page";
    EXPECT_TRUE(box->isChecked()) << "Return changed the box";
    const QPointer<QWidget> closing = window;
    // Keypad Enter goes to whatever holds focus after the page turn, or to the window if nothing
    // does.
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Enter,
                    Qt::KeypadModifier);
    EXPECT_TRUE(waitFor([&closing] { return !closing || !closing->isVisible(); }))
        << "Enter did not close the window";
}

// With no window of menus open (the user cancelled the new document's chooser), the
// welcome window still has the program's keys.
TEST_F(WelcomeWindow, ItsMenuKeysWorkWithNoOtherWindowOpen)
{
    launch();
    LBWelcomeWindowController* welcome = shownWelcomeWindow();
    ASSERT_NE(welcome, nullptr);
    auto& controller = platform::DocumentController::sharedDocumentController();
    // With every document closed, the welcome window is the only window left to receive the keys.
    controller.closeAllDocuments();
    runPostedEvents();
    ASSERT_TRUE(controller.documents().isEmpty());
    QWidget* window = welcome->window();
    window->activateWindow();
    ASSERT_TRUE(waitFor([window] { return QApplication::activeWindow() == window; }));

    QTest::keyClick(welcome->continueButton(), Qt::Key_N, Qt::ControlModifier);
    // The new document is made through Ctrl+N sent to the welcome window alone.
    EXPECT_TRUE(waitFor([&controller] { return controller.documents().size() == 1; }));
}

// ==== Help window =======================================================================

namespace {

// Fixture that clears the help window's disable key and its saved frame, which is stored under the
// key derived from the autosave name SmartTemplateHelp. TearDown runs the same clearing.
class HelpWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        defaults().removeObjectForKey(QStringLiteral("DisableSmartTemplateHelp"));
        defaults().removeObjectForKey(
            platform::WindowController::frameDefaultsKey(QStringLiteral("SmartTemplateHelp")));
    }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(HelpWindow, ShowsTheChosenViewUnderItsTitle)
{
    struct Case
    {
        qint64 index;
        QString title;
        QSize size;
    };
    // Index 0 gets the shorter view; index 1 and the out-of-range index 7 both get 440 by 300.
    for (const Case& c : {Case{0, QStringLiteral("Templates"), QSize(440, 240)},
                          Case{1, QStringLiteral("Smart Template Instructions"), QSize(440, 300)},
                          Case{7, QStringLiteral("Other"), QSize(440, 300)}}) {
        LBHelpWindowController controller;
        controller.showViewIndex(c.index, c.title);
        QMainWindow* window = controller.mainWindow();
        EXPECT_EQ(window->windowTitle(), c.title) << c.index;
        EXPECT_EQ(window->centralWidget(), controller.helpView()) << c.index;
        EXPECT_EQ(controller.helpView()->size(), c.size) << c.index;
        // The window's size equals the view's, so the window is sized to its central widget.
        EXPECT_EQ(window->size(), c.size) << c.index;
        EXPECT_EQ(controller.windowFrameAutosaveName(), QStringLiteral("SmartTemplateHelp"));
    }
}

TEST_F(HelpWindow, RestoresItsFrameAndItsBoxWritesTheKey)
{
    QPoint placed;
    {
        LBHelpWindowController controller;
        controller.showViewIndex(1, QStringLiteral("Help"));
        controller.showWindow();
        ASSERT_TRUE(waitFor([&controller] { return controller.window()->isVisible(); }));
        // The offset is relative to wherever the window first appears, so the test holds on any
        // screen layout.
        const QPoint target = controller.window()->pos() + QPoint(37, 23);
        controller.window()->move(target);
        // Moves reach the window system asynchronously, so the test polls for the new position
        // before recording it.
        ASSERT_TRUE(waitFor([&] { return controller.window()->pos() == target; }))
            << "the window did not move";
        placed = target;
        // The box writes the key both ways.
        controller.dontShowAgainCheckBox()->click();
        EXPECT_TRUE(defaults().boolForKey(QStringLiteral("DisableSmartTemplateHelp")));
        controller.dontShowAgainCheckBox()->click();
        EXPECT_FALSE(defaults().boolForKey(QStringLiteral("DisableSmartTemplateHelp")));
        // A third click leaves the box ticked, which the second window must read back from the
        // key.
        controller.dontShowAgainCheckBox()->click();
        controller.doneButton()->click();
        EXPECT_FALSE(controller.window()->isVisible());
    }
    LBHelpWindowController again;
    again.showViewIndex(1, QStringLiteral("Help"));
    again.showWindow();
    ASSERT_TRUE(waitFor([&again] { return again.window()->isVisible(); }));
    // Drained so any queued frame restore has been applied before the position is compared.
    runPostedEvents();
    EXPECT_EQ(again.window()->pos(), placed);
    EXPECT_TRUE(again.dontShowAgainCheckBox()->isChecked());
}

TEST_F(HelpWindow, TheDocumentWindowShowsTheProgramsOneHelpWindow)
{
    LBAppController::registerDefaults();
    auto app = std::make_unique<LBAppController>();
    auto document = std::make_unique<LBDocument>();
    // The window controller is made with new and handed to the document; the test does not delete
    // it.
    auto* window = new LBWindowController;
    document->addWindowController(window);

    window->showSmartTemplateHelp();
    // The help window controller is reached through a static accessor, so there is one for the
    // whole program, not one per document.
    LBHelpWindowController* help = LBAppController::helpWindowController();
    EXPECT_TRUE(help->window()->isVisible());
    EXPECT_EQ(help->window()->windowTitle(), QStringLiteral("Smart Template Instructions"));
    // showSmartTemplateHelp chooses view 1, the instructions view.
    EXPECT_EQ(help->viewIndex(), 1);
    help->doneAction();
    // Turned off: nothing shows; the window stays the same one.
    defaults().setBool(true, QStringLiteral("DisableSmartTemplateHelp"));
    // With the key set, the call shows nothing and keeps the same controller.
    window->showSmartTemplateHelp();
    EXPECT_FALSE(help->window()->isVisible());
    EXPECT_EQ(LBAppController::helpWindowController(), help);
    document->close();
}
