// Long work as an operation of the document controller: a worker and steps on the window's
// thread that meet through what they share, each waiting for the other's signal; one end,
// told once, whatever stops it; one operation the user waits for a document at a time.

#include "platform/ui/DocumentController.h"

#include "platform/core/Error.h"
#include "platform/core/ThreadsLetGo.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/Document.h"
#include "platform/ui/ProgressWindow.h"

#include "EventLoopWatch.h"
#include "HungFolder.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include <QApplication>
#include <QPushButton>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

namespace {

using LongWork = platform::DocumentController::LongWork;
using Step = platform::DocumentController::Step;

platform::DocumentController& longWorkController()
{
    return platform::DocumentController::sharedDocumentController();
}

// What a worker and its steps share: a value handed each way, behind one lock.
struct Handover
{
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<int> toSteps;
    std::optional<int> toWorker;
    bool stopped = false;

    void give(std::optional<int> Handover::*to, int value)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            this->*to = value;
        }
        changed.notify_all();
    }
};

// A worker that hands 20 to the steps, then waits for what they give back; steps that wait
// for the worker's value and give back its double.
LongWork handingOver(const std::shared_ptr<Handover>& shared, std::optional<platform::Error>* end)
{
    LongWork work;
    work.title = QStringLiteral("Handing over");
    work.work = [shared](platform::WorkProgress& progress, platform::Error* error) {
        shared->give(&Handover::toSteps, 20);
        progress.wakeSteps();
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->toWorker || shared->stopped; });
        if (shared->stopped)
            return platform::Error::fail(error, platform::CancelledErrorDomain, 0, "stopped");
        return *shared->toWorker == 40
               || platform::Error::fail(error, QStringLiteral("Test"), 1, QStringLiteral("odd"));
    };
    work.step = [shared](platform::WorkProgress&) {
        std::optional<int> given;
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            given = shared->toSteps;
        }
        if (!given)
            return Step::Wait;
        shared->give(&Handover::toWorker, *given * 2);
        return Step::Done;
    };
    work.stopping = [shared] {
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->stopped = true;
        }
        shared->changed.notify_all();
    };
    work.ended = [end](const platform::Error& error) {
        EXPECT_FALSE(end->has_value()) << "told twice";
        *end = error;
    };
    return work;
}

class LongWorkTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        longWorkController().stopOperations();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::DocumentController::setStopLimitMs(_stopLimit);
    }
    RecordedAlerts alerts;
    const int _stopLimit = platform::DocumentController::stopLimitMs();
};

// The Cancel button of a progress window of its own.
QPushButton* progressCancel()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QPushButton* button : top->findChildren<QPushButton*>())
            if (top->isVisible() && button->text() == QLatin1String("Cancel"))
                return button;
    }
    return nullptr;
}

} // namespace

TEST_F(LongWorkTest, TheWorkerAndTheStepsMeetThroughWhatTheyShareAndEndOnce)
{
    const auto shared = std::make_shared<Handover>();
    std::optional<platform::Error> end;
    const quint64 number = longWorkController().run(handingOver(shared, &end));
    ASSERT_NE(number, 0u);
    EXPECT_TRUE(longWorkController().isRunning(number));
    ASSERT_TRUE(waitFor([&] { return end.has_value(); })) << "the two never met";
    EXPECT_TRUE(end->description.isEmpty()) << end->description.toStdString();
    EXPECT_EQ(shared->toWorker, 40);
    EXPECT_FALSE(longWorkController().isRunning(number));
}

// However it is stopped, the worker waiting for the steps is woken and the end told once,
// cancelled; the owner's going tells nobody.
TEST_F(LongWorkTest, WhateverStopsItWakesTheWorkerAndTellsTheEndOnce)
{
    enum class Stop { Cancel, StopCall, Quit, OwnerGoes };
    for (const Stop how : {Stop::Cancel, Stop::StopCall, Stop::Quit, Stop::OwnerGoes}) {
        SCOPED_TRACE(int(how));
        const auto shared = std::make_shared<Handover>();
        std::optional<platform::Error> end;
        LongWork work = handingOver(shared, &end);
        // Steps that never answer: the worker waits for them until it is stopped.
        work.step = [](platform::WorkProgress&) { return Step::Wait; };
        auto owner = std::make_unique<QObject>();
        work.owner = owner.get();
        platform::ProgressWindow* shown = nullptr;
        platform::ProgressWindow::setMonitor(
            [&shown](const platform::ProgressWindow& window, platform::ProgressWindow::Change c) {
                if (c == platform::ProgressWindow::Change::Started)
                    shown = const_cast<platform::ProgressWindow*>(&window);
            });
        const quint64 number = longWorkController().run(std::move(work));
        platform::ProgressWindow::setMonitor(nullptr);
        ASSERT_TRUE(waitFor([&] {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            return shared->toSteps.has_value();
        }));
        switch (how) {
        case Stop::Cancel: {
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(shown->isCancellable());
            // The progress is a window of its own: the document has no window.
            QPushButton* cancel = progressCancel();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
            break;
        }
        case Stop::StopCall: longWorkController().stop(number); break;
        case Stop::Quit: longWorkController().stopOperations(); break;
        case Stop::OwnerGoes: owner.reset(); break;
        }
        if (how == Stop::OwnerGoes) {
            EXPECT_FALSE(longWorkController().isRunning(number));
            runPostedEvents();
            EXPECT_FALSE(end.has_value()) << "told after its owner went";
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return end.has_value(); })) << "never ended";
        EXPECT_EQ(end->domain, platform::CancelledErrorDomain);
        EXPECT_FALSE(longWorkController().isRunning(number));
        runPostedEvents();
    }
}

// A worker held in a call nothing interrupts (a network folder that does not answer) holds
// neither Cancel, nor a quit, nor a window that closes, nor its owner's going: each waits a
// bounded time, then lets the worker go while the window answers; its end is told once,
// cancelled, and after a Cancel the user hears why nothing came of it. What it does once the
// folder answers is dropped, and what it held goes.
TEST_F(LongWorkTest, AWorkerHeldInACallNothingInterruptsIsLetGoWhileTheWindowAnswers)
{
    enum class Stop { Cancel, StopCall, Quit, WindowCloses, OwnerGoes };
    platform::DocumentController::setStopLimitMs(300);
    for (const Stop how :
         {Stop::Cancel, Stop::StopCall, Stop::Quit, Stop::WindowCloses, Stop::OwnerGoes}) {
        SCOPED_TRACE(int(how));
        HungFolder folder;
        ASSERT_TRUE(folder.made());
        platform::Document document;
        auto owner = std::make_unique<QObject>();
        std::optional<platform::Error> end;
        int ends = 0;
        auto held = std::make_shared<QByteArray>("what the worker was handed");
        const std::weak_ptr<QByteArray> handed = held;
        LongWork work;
        work.title = QStringLiteral("Reading the network folder");
        work.document = &document;
        work.owner = owner.get();
        work.work = [read = folder.reader(), held = std::move(held)](platform::WorkProgress&,
                                                                     platform::Error*) {
            const bool done = read();
            held->append(" and read");
            return done;
        };
        work.ended = [&](const platform::Error& error) {
            ++ends;
            end = error;
        };
        QStringList said;
        platform::ProgressWindow::setMonitor(
            [&said](const platform::ProgressWindow& window, platform::ProgressWindow::Change c) {
                if (c == platform::ProgressWindow::Change::Message)
                    said << window.message();
            });
        const int alertsBefore = int(alerts.size());
        const quint64 number = longWorkController().run(std::move(work));
        ASSERT_NE(number, 0u);
        ASSERT_TRUE(waitFor([&] { return folder.inCall(); }));

        const EventLoopWatch watch([&] { return longWorkController().isRunning(number); });
        switch (how) {
        case Stop::Cancel: {
            QPushButton* cancel = progressCancel();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
            ASSERT_TRUE(waitFor([&] { return end.has_value(); })) << "Cancel never ended it";
            EXPECT_TRUE(watch.answered()) << watch.firingsWhileRunning();
            break;
        }
        case Stop::StopCall: longWorkController().stop(number); break;
        case Stop::Quit: longWorkController().stopOperations(); break;
        case Stop::WindowCloses: longWorkController().stopDocumentOperations(&document); break;
        case Stop::OwnerGoes: owner.reset(); break;
        }
        platform::ProgressWindow::setMonitor(nullptr);
        EXPECT_TRUE(folder.inCall()) << "the stop waited for the folder to answer";
        EXPECT_FALSE(longWorkController().isRunning(number));
        EXPECT_EQ(platform::ThreadsLetGo::running(), 1);
        EXPECT_TRUE(said.contains(QStringLiteral("Stopping\u2026")))
            << said.join(u'|').toStdString();
        if (how == Stop::OwnerGoes) {
            EXPECT_EQ(ends, 0) << "told after its owner went";
        } else {
            ASSERT_EQ(ends, 1);
            EXPECT_EQ(end->domain, platform::CancelledErrorDomain);
        }
        runPostedEvents();
        const QStringList told = alerts.messages().mid(alertsBefore);
        if (how == Stop::Cancel)
            EXPECT_EQ(told,
                      QStringList{QStringLiteral("Reading the network folder does not stop.")});
        else
            EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();

        // The folder answers: the worker ends on its own, its result dropped, what it held
        // released.
        folder.answer();
        ASSERT_TRUE(waitFor([&] { return platform::ThreadsLetGo::running() == 0; }));
        ASSERT_TRUE(waitFor([&] { return handed.expired(); })) << "what it held is kept";
        runPostedEvents();
        EXPECT_EQ(ends, how == Stop::OwnerGoes ? 0 : 1);
    }
}

// A worker that fails ends the operation, steps still to come or not, with its reason.
TEST_F(LongWorkTest, AWorkerThatFailsEndsItWithItsReason)
{
    std::optional<platform::Error> end;
    LongWork work;
    work.title = QStringLiteral("Failing");
    work.work = [](platform::WorkProgress&, platform::Error* error) {
        return platform::Error::fail(error, QStringLiteral("Test"), 3, QStringLiteral("no room"));
    };
    work.step = [](platform::WorkProgress&) { return Step::Wait; };
    work.ended = [&end](const platform::Error& error) { end = error; };
    longWorkController().run(std::move(work));
    ASSERT_TRUE(waitFor([&] { return end.has_value(); }));
    EXPECT_EQ(end->description, QStringLiteral("no room"));
}

// One operation the user waits for a document at a time: another one is refused and says
// why; work nobody waits for runs beside it; only work that holds the document refuses
// the document's commands.
TEST_F(LongWorkTest, ADocumentHasOneOperationTheUserWaitsForAtATime)
{
    platform::Document document;
    const auto held = std::make_shared<Handover>();
    std::optional<platform::Error> firstEnd;
    LongWork first = handingOver(held, &firstEnd);
    first.document = &document;
    first.holdsDocument = false;
    first.busy = QStringLiteral("The document is being handed over.");
    first.step = [](platform::WorkProgress&) { return Step::Wait; };
    ASSERT_NE(longWorkController().run(std::move(first)), 0u);
    EXPECT_FALSE(longWorkController().isBusy(&document));
    EXPECT_FALSE(longWorkController().refuseWhileBusy(&document, QStringLiteral("Save")));
    EXPECT_TRUE(alerts.isEmpty());

    const auto other = std::make_shared<Handover>();
    std::optional<platform::Error> otherEnd;
    LongWork second = handingOver(other, &otherEnd);
    second.document = &document;
    second.title = QStringLiteral("Exporting");
    EXPECT_EQ(longWorkController().run(second), 0u);
    ASSERT_EQ(alerts.messages(), QStringList{QStringLiteral("The document is being handed over.")});
    EXPECT_TRUE(alerts.first().informativeText.startsWith(QStringLiteral("Exporting ")));
    EXPECT_FALSE(otherEnd.has_value());

    std::optional<platform::Error> unseenEnd;
    LongWork unseen = handingOver(other, &unseenEnd);
    unseen.document = &document;
    unseen.shown = false;
    ASSERT_NE(longWorkController().run(std::move(unseen)), 0u);
    ASSERT_TRUE(waitFor([&] { return unseenEnd.has_value(); }));
    EXPECT_TRUE(unseenEnd->description.isEmpty());

    longWorkController().stopDocumentOperations(&document);
    ASSERT_TRUE(firstEnd.has_value());
    EXPECT_EQ(firstEnd->domain, platform::CancelledErrorDomain);
}
