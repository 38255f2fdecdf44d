// The program's windows as a user handles them: a document window whose saved frame was
// made on a larger screen, and the preferences window closed from the keyboard.

#include "ProgramFixture.h"
#include "WaitFor.h"

#include "platform/core/TextForms.h"
#include "platform/ui/KXControlBar.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/PreferencesWindow.h"
#include "platform/ui/WindowController.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

namespace {

class ProgramWindows : public ProgramFixture
{
protected:
    void TearDown() override
    {
        defaults().removeObjectForKey(frameKey());
        defaults().removeObjectForKey(QStringLiteral("New Preferences"));
        ProgramFixture::TearDown();
    }

    static QString frameKey()
    {
        return platform::WindowController::frameDefaultsKey(QStringLiteral("DocumentWindow"));
    }

    // The widget's place on the screen.
    static QRect onScreen(const QWidget* widget)
    {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
};

} // namespace

TEST_F(ProgramWindows, AFrameSavedOnALargerScreenFitsTheScreenItOpensOn)
{
    // Not the first run, which centres the window.
    defaults().setBool(false, QStringLiteral("New Preferences"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect saved(screen.x() + 60, screen.y() + 40, screen.width() + 120,
                      screen.height() + 120);
    defaults().setObject(platform::stringFromRect(QRectF(saved)), frameKey());
    openDocument();
    QMainWindow* main = window->mainWindow();
    // Once it shows, with its decorations round it.
    EXPECT_TRUE(waitFor([&] {
        return main->isVisible() && screen.contains(main->frameGeometry());
    })) << main->frameGeometry().x()
        << "," << main->frameGeometry().y() << " " << main->frameGeometry().width() << "x"
        << main->frameGeometry().height();
    // What the user reaches at the window's edges: the preview's bar at the foot and the
    // toolbar's Unlock Text at the right.
    ASSERT_NE(window->controlBar(), nullptr);
    EXPECT_TRUE(screen.contains(onScreen(window->controlBar())));
    QAction* unlock = window->lockTextToolbarItem();
    ASSERT_NE(unlock, nullptr);
    QWidget* unlockButton = nullptr;
    for (QToolBar* bar : main->findChildren<QToolBar*>()) {
        if (QWidget* button = bar->widgetForAction(unlock); button && button->isVisible())
            unlockButton = button;
    }
    ASSERT_NE(unlockButton, nullptr) << "Unlock Text is not on the toolbar";
    EXPECT_TRUE(screen.contains(onScreen(unlockButton)));

    // A frame that fits is taken as it was saved.
    document->close();
    runPostedEvents();
    const QRect fits(screen.x() + 20, screen.y() + 60, 640, 500);
    defaults().setObject(platform::stringFromRect(QRectF(fits)), frameKey());
    openDocument();
    EXPECT_EQ(window->mainWindow()->geometry(), fits);
}

TEST_F(ProgramWindows, PreferencesCloseWithEscapeAndCtrlW)
{
    openDocument();
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        ASSERT_TRUE(choose("showPreferences:"));
        platform::PreferencesWindow* preferences = app->preferencesWindow();
        ASSERT_NE(preferences, nullptr);
        ASSERT_TRUE(waitFor([&] {
            preferences->activateWindow();
            return QApplication::activeWindow() == preferences;
        }));
        // Typed in a field of the Me pane, as the user's keys go where the focus is.
        ASSERT_TRUE(preferences->selectPaneNamed(QStringLiteral("MePrefs")));
        QWidget* focus = preferences;
        for (QLineEdit* field : preferences->findChildren<QLineEdit*>()) {
            if (field->isVisible()) {
                field->setFocus();
                focus = field;
                break;
            }
        }
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        EXPECT_TRUE(waitFor([&] { return !preferences->isVisible(); }))
            << QKeySequence(key).toString().toStdString() << " left the preferences open";
        // The document's window stays.
        EXPECT_TRUE(window->mainWindow()->isVisible());
    }
}

// The design's display resolution pop-up at the foot of the window is too narrow for the
// items' names: it says the resolution rather than a cut-off name.
TEST_F(ProgramWindows, TheResolutionPopUpSaysItsValueWhenItsNameDoesNotFit)
{
    openDocument();
    enterDesign();
    platform::KXPopUpImageButton* resolution = window->dpiPopupButton();
    ASSERT_NE(resolution, nullptr);
    ASSERT_TRUE(resolution->isVisible());
    const QString title = resolution->displayedTitle();
    ASSERT_TRUE(title.endsWith(QLatin1String("dpi)"))) << title.toStdString();
    const qreal room = resolution->titleRect().width();
    const QString shown = resolution->fittedTitle(title, room);
    EXPECT_TRUE(shown == title || title.contains(QLatin1Char('(') + shown + QLatin1Char(')')))
        << shown.toStdString() << " for " << title.toStdString();
    EXPECT_LE(QFontMetricsF(resolution->font()).horizontalAdvance(shown), room);
}
