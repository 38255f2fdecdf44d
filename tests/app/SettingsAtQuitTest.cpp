// The settings a user changed while another program holds their lock (a program stopped
// while it wrote them, one of another machine on a shared home) or while their folder cannot
// be written: closing a design window goes on at once, File > Quit waits for them once,
// within one bound, the window answering meanwhile, and tells the user why they could not be
// kept; a write once the folder can be written again keeps every change.

#include "ProgramFixture.h"

#include "EventLoopWatch.h"
#include "ReadOnlyFolder.h"
#include "SettingsLockHolder.h"

#include "platform/core/UserDefaults.h"
#include "window/DesignModeController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What keeps the settings from being written, for as long as it lives.
using SettingsBlock = std::shared_ptr<void>;

struct UnwritableSettingsCase
{
    const char* name;
    std::function<SettingsBlock(QString* whyNot)> block;
    // What the user is told of it.
    QString told;
};

class SettingsAtQuit : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        lockWaitLimit = platform::UserDefaults::lockWaitLimitMs();
    }

    void TearDown() override
    {
        platform::UserDefaults::setLockWaitLimitMs(lockWaitLimit);
        defaults().removeObjectForKey(QLatin1String(changedKey));
        ProgramFixture::TearDown();
    }

    // The saved design open in its window, in design, its drawer open.
    void openDesignWithDrawer()
    {
        openDocument();
        enterDesign();
        ASSERT_TRUE(window->editController()->drawerIsOpen());
    }

    // File > Quit chosen from the window's menu bar, the event loop then run until the quit
    // ends it; whether it did.
    bool quitFromTheMenu()
    {
        window->validateMenus();
        QAction* quit = window->menuItemWithSelector(QStringLiteral("terminate:"));
        if (!quit || !quit->isEnabled())
            return false;
        return programEndsTheLoop([quit] {
            quit->trigger();
            return true;
        });
    }

    static constexpr const char* changedKey = "Settings At Quit Test";
    int lockWaitLimit = 0;
};

} // namespace

TEST_F(SettingsAtQuit, QuitWaitsOnceForSettingsItCannotWriteAndSaysWhy)
{
    // (Long enough for every other step of the quit to fit beside it.)
    constexpr int waitLimitMs = 4000;
    const UnwritableSettingsCase cases[] = {
        {"another program holds their lock",
         [](QString*) {
             // (Let go as a program does, not killed.)
             return SettingsBlock(settingsLockHolder().release(), [](QProcess* holder) {
                 holder->closeWriteChannel();
                 holder->waitForFinished(generousDeadlineMs);
                 delete holder;
             });
         },
         QStringLiteral("another program holds \"%1.lock\"").arg(settingsFile())},
        {"their folder is read-only",
         [](QString* whyNot) {
             auto folder = std::make_shared<ReadOnlyFolder>(settingsFolder());
             *whyNot = folder->whyNot();
             return SettingsBlock(folder);
         },
         QStringLiteral("\"%1\"").arg(settingsFolder())},
    };
    qint64 value = 0;
    for (const UnwritableSettingsCase& unwritable : cases) {
        SCOPED_TRACE(unwritable.name);
        if (!app)
            app = std::make_unique<LBAppController>();
        ASSERT_NO_FATAL_FAILURE(openDesignWithDrawer());
        ASSERT_TRUE(defaults().synchronize());
        defaults().setInteger(++value, QLatin1String(changedKey));
        QString whyNot;
        SettingsBlock block = unwritable.block(&whyNot);
        if (!whyNot.isEmpty())
            GTEST_SKIP() << whyNot.toStdString();
        platform::UserDefaults::setLockWaitLimitMs(waitLimitMs);
        alerts.clear();

        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(quitFromTheMenu()) << "the quit did not end";
        EXPECT_LT(clock.elapsed(), 2 * waitLimitMs) << "the quit waited more than once";
        window = nullptr;
        ASSERT_EQ(alerts.messages(), QStringList{"The settings could not be saved."});
        EXPECT_TRUE(alerts.first().informativeText.contains(unwritable.told))
            << alerts.first().informativeText.toStdString();
        EXPECT_EQ(alerts.shown().first().window, nullptr);

        // Once they can be written, nothing of what was changed is lost.
        block.reset();
        platform::UserDefaults::setLockWaitLimitMs(lockWaitLimit);
        EXPECT_TRUE(defaults().synchronize());
        EXPECT_EQ(platform::UserDefaults(settingsFile()).integerForKey(changedKey), value);
        app.reset();
    }
}

// Closing a design window stores its drawer's width; while another program holds the
// settings' lock, the window goes and the program goes on answering at once, and the width
// reaches the file once that program lets go.
TEST_F(SettingsAtQuit, ClosingADesignWindowDoesNotWaitForTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(openDesignWithDrawer());
    const auto holder = settingsLockHolder();
    // A wait for the lock now would last longer than the test waits for anything.
    platform::UserDefaults::setLockWaitLimitMs(2 * generousDeadlineMs);
    const auto holding = [&holder] { return holder->state() == QProcess::Running; };
    const EventLoopWatch watch(holding);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(choose("performClose:"));
    window = nullptr;
    ASSERT_TRUE(waitFor([] {
        return platform::DocumentController::sharedDocumentController().documents().isEmpty();
    }));
    runPostedEvents();
    EXPECT_LT(clock.elapsed(), generousDeadlineMs) << "closing the window waited for the lock";
    EXPECT_TRUE(waitFor([&watch] { return watch.answered(); }))
        << "the program did not answer while the lock was held";
    const qint64 width = defaults().integerForKey(QStringLiteral("Graphics Drawer Width"));
    EXPECT_GT(width, 0);

    holder->closeWriteChannel();
    ASSERT_TRUE(holder->waitForFinished(generousDeadlineMs));
    EXPECT_TRUE(waitFor([width] {
        return platform::UserDefaults(settingsFile())
                   .integerForKey(QStringLiteral("Graphics Drawer Width"))
               == width;
    })) << "the drawer's width never reached the file";
}
