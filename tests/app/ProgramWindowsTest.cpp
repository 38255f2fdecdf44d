// The program's windows as a user handles them: a document window whose saved frame was
// made on a larger screen, the preferences window closed from the keyboard, and the design
// window's resolution and zoom pop-ups.

#include "ProgramFixture.h"
#include "WaitFor.h"

#include "controls/LBPopUpImageButton.h"
#include "platform/core/TextForms.h"
#include "platform/ui/KXControlBar.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/PreferencesWindow.h"
#include "platform/ui/WindowController.h"

#include <QFontMetricsF>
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

// The design's display resolution pop-up at the foot of the window says the resolution, never
// a name cut off before it.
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

// The foot of the design's window holds the program's own image pop-ups: the title inset by
// the offsets the window gives (left, top, right), shortened when too long by one ellipsis
// at its end. The resolution pop-up is wide enough for every resolution's name.
TEST_F(ProgramWindows, TheResolutionAndZoomPopUpsAreTheProgramsImagePopUps)
{
    openDocument();
    enterDesign();
    const struct
    {
        const char* name;
        platform::KXPopUpImageButton* popup;
        QRectF offsets;
    } popups[] = {{"resolution", window->dpiPopupButton(), QRectF(19, 6, 12, 0)},
                  {"zoom", window->zoomPopupButton(), QRectF(8, 6, 1, 0)}};
    for (const auto& [name, popup, offsets] : popups) {
        SCOPED_TRACE(name);
        auto* own = dynamic_cast<LBPopUpImageButton*>(popup);
        ASSERT_NE(own, nullptr) << "not the program's image pop-up";
        ASSERT_TRUE(own->isVisible());
        const QRectF room = own->titleRect();
        EXPECT_EQ(room, QRectF(offsets.x(), offsets.y(),
                               own->width() - offsets.x() - offsets.width(), own->height()));
        for (int i = 0; i < own->numberOfItems(); ++i) {
            const QString title = own->itemTitleAtIndex(i);
            EXPECT_EQ(own->fittedTitle(title, room.width()), title) << title.toStdString();
        }
        const QString longer = own->displayedTitle() + QStringLiteral(" and a long tail");
        const QString shortened =
            own->fittedTitle(longer, QFontMetricsF(own->font()).horizontalAdvance(longer) / 2);
        EXPECT_TRUE(shortened.endsWith(QChar(0x2026))) << shortened.toStdString();
        EXPECT_EQ(shortened.count(QChar(0x2026)), 1) << shortened.toStdString();
        EXPECT_TRUE(longer.startsWith(shortened.chopped(1))) << shortened.toStdString();
    }
}
