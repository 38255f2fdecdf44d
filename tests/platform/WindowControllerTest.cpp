// The document window: made on first use, closing (with the question about an edited
// document), key and main activation, frame autosave.

#include "platform/ui/WindowController.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"

#include "RecordedAlerts.h"
#include "WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A document whose edited state, saving and closing the tests choose and see.
class RecordingDocument : public platform::Document
{
public:
    // Reports the flag the test set, so whether closing asks first depends on this field alone.
    bool isDocumentEdited() const override { return edited; }
    // Counts each save request and answers at once with saveSucceeds, so a close that waits for
    // the save result goes on within the same call.
    void saveDocumentWithDelegate(std::function<void(bool)> didSave) override
    {
        ++saves;
        didSave(saveSucceeds);
    }
    void close() override
    {
        ++closes;
        // Counts first, then lets the base class close the document, after which the document has
        // no window controllers left.
        platform::Document::close();
    }

    // Tests flip this; a case whose window stayed open clears it so the second close goes through
    // without a question.
    bool edited = false;
    bool saveSucceeds = true;
    // Each case expects 0 or 1 of these.
    int saves = 0;
    int closes = 0;
};

// A window controller that logs what its window tells it.
class LoggingController : public platform::WindowController
{
public:
    // The log is borrowed, not owned, and must outlive the controller; every instance passes the
    // same "MainWindow" argument to the base.
    explicit LoggingController(QStringList* log, const QString& name = QStringLiteral("W"))
        : platform::WindowController(QStringLiteral("MainWindow"), nullptr), _log(log), _name(name)
    {}

protected:
    // Each hook appends "<name> <event>", so one list shows the order of events across two
    // controllers.
    void windowDidLoad() override { _log->append(_name + QStringLiteral(" load")); }
    void windowDidBecomeKey() override { _log->append(_name + QStringLiteral(" key")); }
    void windowDidBecomeMain() override { _log->append(_name + QStringLiteral(" main")); }
    void windowDidResignMain() override { _log->append(_name + QStringLiteral(" resign main")); }
    void windowWillClose() override { _log->append(_name + QStringLiteral(" close")); }

private:
    // Borrowed pointer; nothing here deletes it.
    QStringList* _log;
    QString _name;
};

} // namespace

TEST(WindowController, MakesItsWindowOnFirstUse)
{
    // A default-made controller has nothing to load, so window() stays null rather than making a
    // window.
    platform::WindowController windowless;
    EXPECT_EQ(windowless.window(), nullptr);

    QStringList log;
    RecordingDocument document;
    auto* controller = new LoggingController(&log);
    document.addWindowController(controller);
    // Adding the controller to a document does not load the window; the first mainWindow() call
    // does, and windowDidLoad runs once.
    EXPECT_FALSE(controller->isWindowLoaded());
    QMainWindow* window = controller->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(log, QStringList{QStringLiteral("W load")});
    // "[*]" is Qt's placeholder for the modified mark in a window title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*]"));
    EXPECT_EQ(document.appropriateWindowForDocModalOperations(), window);

    // The controller owns the window.
    QPointer<QMainWindow> kept(window);
    // Removed before deletion so the document keeps no pointer to a deleted controller.
    document.removeWindowController(controller);
    delete controller;
    // QPointer turns null once its QMainWindow is destroyed, so this shows that deleting the
    // controller deleted its window.
    EXPECT_TRUE(kept.isNull());
}

TEST(WindowController, ClosingAnEditedDocumentsWindowAsksFirst)
{
    struct Case
    {
        const char* name;
        bool edited;
        int answer; // the button chosen
        bool saveSucceeds;
        bool asked;
        int saves;
        bool closed;
    };
    // Example row "save fails": edited, Save chosen, save returns false, so one question and one
    // save are made, and the window stays open.
    const Case cases[] = {
        {"clean", false, 0, true, false, 0, true},
        {"save", true, platform::Alert::FirstButtonReturn, true, true, 1, true},
        {"save fails", true, platform::Alert::FirstButtonReturn, false, true, 1, false},
        {"don't save", true, platform::Alert::SecondButtonReturn, true, true, 0, true},
        {"cancel", true, platform::Alert::ThirdButtonReturn, true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every alert shown while this object lives returns c.answer at once, so no real dialog
        // waits for input.
        RecordedAlerts asked(platform::Alert::Response{c.answer, false});
        QStringList log;
        RecordingDocument document;
        document.edited = c.edited;
        document.saveSucceeds = c.saveSucceeds;
        auto* controller = new LoggingController(&log);
        document.addWindowController(controller);
        controller->window()->show();
        // close() on the widget takes the same path as the title bar's close button, so the
        // controller's question runs here.
        controller->window()->close(); // the close button

        EXPECT_EQ(asked.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked.messages().value(0),
                      platform::WindowController::closeQuestionMessage(QStringLiteral("Untitled")));
        }
        EXPECT_EQ(document.saves, c.saves);
        EXPECT_EQ(document.closes, c.closed ? 1 : 0);
        // windowWillClose is logged only when the window really closes; cancel and a failed save
        // leave it out.
        EXPECT_EQ(log.contains(QStringLiteral("W close")), c.closed);
        if (!c.closed) {
            EXPECT_TRUE(controller->window()->isVisible());
            // With the document clean again, the second close cannot ask, so every case ends with
            // exactly one document close.
            document.edited = false;
            controller->window()->close();
            EXPECT_EQ(document.closes, 1);
        }
        EXPECT_TRUE(document.windowControllers().isEmpty());
        for (const RecordedAlerts::Shown& shown : asked.shown()) {
            EXPECT_NE(shown.window, nullptr); // on the window, as a sheet
            EXPECT_EQ(shown.alert.buttons,
                      (QStringList{QStringLiteral("Save"), QStringLiteral("Don\u2019t Save"),
                                   QStringLiteral("Cancel")}));
            // Zero-based index 2 is "Cancel", the third button.
            EXPECT_EQ(shown.alert.cancelButton, 2);
        }
        // Runs inside the loop so each case's controller is gone before its document and log leave
        // scope at the end of the iteration.
        runPostedEvents(); // the controller goes
    }
}

TEST(WindowController, ToolWindowsAndSheetsKeepTheMainWindowMain)
{
    QStringList log;
    LoggingController a(&log, QStringLiteral("A"));
    LoggingController b(&log, QStringLiteral("B"));
    a.window()->show();
    b.window()->show();
    log.clear();

    // setActiveWindow posts activation events; running them makes the hooks log before the next
    // check.
    auto activate = [&](QWidget* window) {
        QApplication::setActiveWindow(window);
        runPostedEvents();
    };
    // Making B main first lets the next activation show the full handover from B to A.
    activate(b.window());
    log.clear();
    activate(a.window());
    // The new window becomes key before the old main window resigns, and becomes main last.
    EXPECT_EQ(log, (QStringList{QStringLiteral("A key"), QStringLiteral("B resign main"),
                                QStringLiteral("A main")}));
    EXPECT_EQ(platform::WindowController::mainWindowController(), &a);

    // A tool window and a sheet of A leave A main.
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    log.clear();
    // A Qt::Tool window is no document window, so activating it changes neither key nor main and
    // logs nothing.
    activate(&tool);
    // A QDialog parented to A's window counts as A's sheet, so A stays main while the dialog is
    // active.
    QDialog sheet(a.window());
    sheet.show();
    activate(&sheet);
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();
    EXPECT_EQ(platform::WindowController::mainWindowController(), &a);

    // Back to A: key again, main already.
    activate(a.window());
    // A never resigned main, so only "key" is logged and no second "A main".
    EXPECT_EQ(log, QStringList{QStringLiteral("A key")});

    // Another document window takes main.
    log.clear();
    activate(b.window());
    EXPECT_EQ(log, (QStringList{QStringLiteral("B key"), QStringLiteral("A resign main"),
                                QStringLiteral("B main")}));
    EXPECT_EQ(platform::WindowController::mainWindowController(), &b);

    // A sheet of A is no sheet of B: B resigns main.
    log.clear();
    QDialog sheetOfA(a.window());
    sheetOfA.show();
    activate(&sheetOfA);
    EXPECT_EQ(log, QStringList{QStringLiteral("B resign main")});
    // B has resigned and A's sheet does not make A main, so no controller is main until A's own
    // window is active.
    EXPECT_EQ(platform::WindowController::mainWindowController(), nullptr);
    // Clears activation so a later test does not start with A's sheet active.
    QApplication::setActiveWindow(nullptr);
}

TEST(WindowController, SavesAndRestoresItsFrameByName)
{
    // Removing the stored value first keeps a frame saved by an earlier run from being restored
    // here.
    const QString key = platform::WindowController::frameDefaultsKey(QStringLiteral("Frames"));
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(key);
    const QRect frame(40, 50, 520, 410);
    {
        QStringList log;
        LoggingController first(&log);
        first.window()->setGeometry(100, 100, 300, 200);
        // With nothing stored, naming the frame leaves the current geometry as it is.
        first.setWindowFrameAutosaveName(QStringLiteral("Frames")); // nothing saved yet
        EXPECT_EQ(first.window()->geometry(), QRect(100, 100, 300, 200));
        first.window()->show();
        first.window()->setGeometry(frame);
        // The frame is written once the move has been processed, so posted events run before the
        // defaults are read.
        runPostedEvents();
        EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().stringForKey(key).isEmpty());
    }
    QStringList log;
    LoggingController second(&log);
    second.setWindowFrameAutosaveName(QStringLiteral("Frames"));
    // Only the size is compared: the second window restores the 520 by 410 size the first one
    // saved.
    EXPECT_EQ(second.window()->geometry().size(), frame.size());
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(key);
}

// A second window under the name, opened while the first is open (a second document's),
// takes the saved size a step down and to the right, not the first one's place, and keeps
// its frame to itself; once the first has closed, the next window takes the first's frame.
TEST(WindowController, ASecondWindowOfTheNameOpensBesideTheFirst)
{
    const QString name = QStringLiteral("Cascade");
    const QString key = platform::WindowController::frameDefaultsKey(name);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(key);
    const QRect frame(60, 70, 400, 300);
    QStringList log;
    auto first = std::make_unique<LoggingController>(&log);
    // Named while no other window holds the name, so this window owns it and writes its frame
    // under the key.
    first->setWindowFrameAutosaveName(name);
    first->window()->show();
    first->window()->setGeometry(frame);
    runPostedEvents();
    const QString firstFrame = defaults.stringForKey(key);
    ASSERT_FALSE(firstFrame.isEmpty());

    LoggingController second(&log);
    second.setWindowFrameAutosaveName(name);
    second.window()->show();
    runPostedEvents();
    // Opened while the first owns the name, the second is moved one 22-point step: (60, 70)
    // becomes (82, 92), size 400 by 300.
    EXPECT_EQ(second.window()->geometry(), frame.translated(22, 22));
    // A third goes a step further.
    LoggingController third(&log);
    third.setWindowFrameAutosaveName(name);
    // Two steps from the saved frame: (104, 114).
    EXPECT_EQ(third.window()->geometry(), frame.translated(44, 44));
    second.window()->setGeometry(200, 210, 500, 350);
    runPostedEvents();
    // Moving the second writes nothing, so the stored frame is still the first window's.
    EXPECT_EQ(defaults.stringForKey(key), firstFrame);

    // Closed (and not deleted yet), the first keeps the name no longer.
    first->window()->close();
    runPostedEvents();
    LoggingController next(&log);
    next.setWindowFrameAutosaveName(name);
    // With the first window closed, the next one takes the stored frame exactly, (60, 70, 400,
    // 300), with no step.
    EXPECT_EQ(next.window()->geometry(), frame);
    defaults.removeObjectForKey(key);
}

// Windows of the name as tall as the screen's room: each new one still lies on the screen
// whole, none exactly over another.
TEST(WindowController, WindowsOfTheNameAsTallAsTheScreenStillFitIt)
{
    const QString name = QStringLiteral("Tall");
    const QString key = platform::WindowController::frameDefaultsKey(name);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(key);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // As tall as the available area, so moving the next window a full step down would push its
    // bottom past the screen.
    const QRect frame(area.x() + 30, area.y(), 400, area.height());
    QStringList log;
    auto first = std::make_unique<LoggingController>(&log);
    first->setWindowFrameAutosaveName(name);
    first->window()->show();
    first->window()->setGeometry(frame);
    runPostedEvents();

    std::vector<std::unique_ptr<LoggingController>> more;
    // Top-left corners of the windows opened so far, starting with the first one's.
    QList<QPoint> places = {frame.topLeft()};
    for (int n = 0; n < 3; ++n) {
        more.push_back(std::make_unique<LoggingController>(&log));
        more.back()->setWindowFrameAutosaveName(name);
        more.back()->window()->show();
        runPostedEvents();
        // frameGeometry includes the window decoration, so the whole outer frame must lie inside
        // the available area.
        const QRect opened = more.back()->window()->frameGeometry();
        EXPECT_TRUE(area.contains(opened)) << "window " << n + 2 << " runs off the screen";
        // Even where the screen edge limits the step, each new window must get a corner no earlier
        // window has.
        EXPECT_FALSE(places.contains(opened.topLeft())) << "window " << n + 2 << " covers another";
        places << opened.topLeft();
    }
    defaults.removeObjectForKey(key);
}
