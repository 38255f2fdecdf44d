// Alerts stay in front of the windows they block, on a display as the window system keeps
// it: a document window brought forward over the alert that blocks it (File > Open of the
// document again, a second start handing it over) or opened while an alert of the whole
// program waits (a file the launch opens behind its first alert) would hide the alert,
// and the window would take no click, right-clicks on its page included, until the user
// found it. At the launch the welcome window likewise stays in front of the windows that
// come after it, until the user turns to one. The display has no window manager: the
// windows stand as the program puts them.

#include "ProgramFixture.h"

#include "RecordedAlerts.h"
#include "app/LBWelcomeWindowController.h"
#include "shapes/LBRectangle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>

namespace {

// The display's top-level windows as another client sees them, bottom first.
class DisplayStacking
{
public:
    DisplayStacking() : _connection(xcb_connect(nullptr, nullptr)) {}
    ~DisplayStacking() { xcb_disconnect(_connection); }
    DisplayStacking(const DisplayStacking&) = delete;
    DisplayStacking& operator=(const DisplayStacking&) = delete;

    bool connected() const { return !xcb_connection_has_error(_connection); }

    QList<xcb_window_t> windows() const
    {
        QList<xcb_window_t> found;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(_connection, xcb_query_tree(_connection, screen->root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            found << children[i];
        free(tree);
        return found;
    }

    // Whether the window `front` stands above `back` on the display.
    bool isAbove(const QWidget* front, const QWidget* back) const
    {
        const QList<xcb_window_t> order = windows();
        const qsizetype f = order.indexOf(xcb_window_t(front->winId()));
        const qsizetype b = order.indexOf(xcb_window_t(back->winId()));
        return f >= 0 && b >= 0 && f > b;
    }

private:
    xcb_connection_t* _connection;
};

class AlertsInFront : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display of the tests' own (Xvfb)";
        ASSERT_TRUE(stacking.connected());
    }

    // The document's window shown on the display.
    void showOnDisplay(QWidget* shown)
    {
        shown->show();
        ASSERT_TRUE(waitFor([shown] {
            return shown->windowHandle() && shown->windowHandle()->isExposed();
        })) << "the window did not show on the display";
    }

    // A window the user called for, shown: it comes in front of the welcome window, and the
    // welcome window does not come over it again on later turns.
    void comesAndStaysInFrontOfTheWelcomeWindow(QWidget* asked, QWidget* welcome)
    {
        showOnDisplay(asked);
        EXPECT_TRUE(waitFor([&] { return stacking.isAbove(asked, welcome); }));
        runPostedEvents();
        runPostedEvents();
        EXPECT_TRUE(stacking.isAbove(asked, welcome)) << "the welcome window came over it again";
    }

    // The visible alert on the window, nullptr when none is.
    static QMessageBox* alertOn(const QWidget* window)
    {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    DisplayStacking stacking;
};

} // namespace

// An edited design closed: its "save changes" alert on the window. The same document is
// then opened again, which brings its window forward: the alert comes with it, in front.
TEST_F(AlertsInFront, TheSheetOfAWindowBroughtForwardStaysInFrontOfIt)
{
    RecordedAlerts shownToTheUser{RecordedAlerts::LeftToTheUser{}};
    auto shape = std::make_shared<LBRectangle>();
    shape->setBounds(QRectF(20, 20, 120, 80));
    openDesignWith(shape);
    QWidget* shown = window->window();
    showOnDisplay(shown);
    // Another rectangle drawn: closing asks.
    auto another = std::make_shared<LBRectangle>();
    another->setBounds(QRectF(60, 60, 40, 40));
    document->undoManager()->beginUndoGrouping();
    document->insertGraphic(another, 0, 1);
    document->undoManager()->endUndoGrouping();
    ASSERT_TRUE(waitFor([this] { return document->isDocumentEdited(); }));
    QTest::keyClick(shown, Qt::Key_W, Qt::ControlModifier);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = alertOn(shown)) != nullptr; }))
        << "closing the edited design asked nothing";
    ASSERT_TRUE(waitFor([&] { return stacking.isAbove(alert, shown); }));

    document->showWindows(); // what opening the document again does
    EXPECT_TRUE(waitFor([&] { return stacking.isAbove(alert, shown); }))
        << "the window came over the alert that blocks it";
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == QStringLiteral("Cancel"))
            button->click(); // the design stays open
    ASSERT_TRUE(waitFor([&] { return alertOn(shown) == nullptr; }));
}

// An alert of the whole program (no window of its own, as the launch's first alert) is up
// when a document's window opens: the window comes behind the alert.
TEST_F(AlertsInFront, AnAlertOfTheProgramStaysInFrontOfAWindowOpenedMeanwhile)
{
    RecordedAlerts shownToTheUser{RecordedAlerts::LeftToTheUser{}};
    QPointer<QMessageBox> alert;
    QWidget* opened = nullptr;
    bool alertInFront = false;
    QTimer::singleShot(0, [&] {
        alert = QApplication::activeModalWidget()
                    ? qobject_cast<QMessageBox*>(QApplication::activeModalWidget())
                    : nullptr;
        if (!alert || !waitFor([&] {
                return alert->windowHandle() && alert->windowHandle()->isExposed();
            }))
            return;
        openDocument();
        if (HasFatalFailure()) {
            alert->buttons().first()->click();
            return;
        }
        opened = window->window();
        showOnDisplay(opened);
        alertInFront = waitFor([&] { return stacking.isAbove(alert, opened); });
        alert->buttons().first()->click();
    });
    platform::Alert question = platform::Alert::fromDialogStrings(
        QStringLiteral("Open AutoRecover files?"), {},
        {QStringLiteral("Open Files"), QStringLiteral("Move Files to Trash")});
    question.runModal();
    ASSERT_NE(opened, nullptr) << "no document window opened under the alert";
    EXPECT_TRUE(alertInFront) << "the window opened came over the alert that blocks it";
}

// At the launch the welcome window comes first; a document the launch opens after it (one
// read for a while) comes behind it. Once the user clicks into that document's window, a
// document opened then comes in front as any window the user calls.
TEST_F(AlertsInFront, AtTheLaunchTheWelcomeWindowStaysInFrontOfTheWindowsAfterIt)
{
    app->openWelcomeWindowAction(true);
    LBWelcomeWindowController* welcome = app->welcomeWindowController();
    ASSERT_NE(welcome, nullptr);
    QWidget* front = welcome->window();
    showOnDisplay(front);

    openDocument(nullptr, "Late.quarnlb");
    QWidget* late = window->window();
    showOnDisplay(late);
    EXPECT_TRUE(waitFor([&] { return stacking.isAbove(front, late); }))
        << "the launch's document window hides the welcome window";

    QTest::mouseClick(late, Qt::LeftButton, {}, QPoint(late->width() / 2, late->height() / 2));
    openDocument(nullptr, "Asked.quarnlb");
    QWidget* asked = window->window();
    comesAndStaysInFrontOfTheWelcomeWindow(asked, front);
    welcome->closeWelcomeWindowAction();
    defaults().removeObjectForKey(QStringLiteral("WelcomeWindowAlreadyShown"));
}

// A window the user calls for with a command key typed in the welcome window (File > New
// by Ctrl+N) comes in front of it and stays there.
TEST_F(AlertsInFront, AWindowCalledForFromTheWelcomeWindowComesInFrontOfIt)
{
    app->openWelcomeWindowAction(true);
    LBWelcomeWindowController* welcome = app->welcomeWindowController();
    ASSERT_NE(welcome, nullptr);
    QWidget* front = welcome->window();
    showOnDisplay(front);
    // The launch's document behind it (its window brings the program's menus and keys).
    openDocument(nullptr, "Late.quarnlb");
    showOnDisplay(window->window());
    ASSERT_TRUE(waitFor([&] { return stacking.isAbove(front, window->window()); }));
    const auto& documents = platform::DocumentController::sharedDocumentController().documents();
    const qsizetype before = documents.size();

    front->activateWindow();
    ASSERT_TRUE(waitFor([front] { return QApplication::activeWindow() == front; }));
    QTest::keyClick(welcome->continueButton(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return documents.size() == before + 1; })) << "no new document";
    QWidget* asked = documents.last()->windowControllers().value(0)->window();
    comesAndStaysInFrontOfTheWelcomeWindow(asked, front);
    welcome->closeWelcomeWindowAction();
    defaults().removeObjectForKey(QStringLiteral("WelcomeWindowAlreadyShown"));
}
