/*
 * Tests that a Document's edited state, undo and redo menu titles and change counts follow the
 * closed steps of its UndoManager, that window controllers are attached to it, marked by it and
 * closed with it, that deferred calls run from the event loop, and how Save, Revert and the shared
 * print settings behave. The fixture holds a Document and a Value whose setter registers its own
 * inverse with that document's undo manager. `step()` wraps one set in a named group, so each call
 * yields one named undo step. Event grouping is turned off, so groups open and close only where a
 * test says so.
 */
#include "platform/ui/Document.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/Responder.h"
#include "platform/ui/WindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using platform::Document;
using platform::UndoManager;

namespace {

// A value whose setter records its own inverse, as document state does.
struct Value
{
    // Must point at a live manager before `set` is called, since `set` dereferences it unchecked.
    UndoManager* undo = nullptr;
    int value = 0;

    // The old value is captured by copy, so undo restores what was there at registration time.
    // Because the undo closure calls `set` again, undoing registers the opposite change, which is
    // what redo replays. Example: `set(1)` from 0 registers `set(0)`, and undoing runs `set(0)`,
    // which registers `set(1)` for redo.
    void set(int v)
    {
        const int old = value;
        undo->registerUndo(this, [this, old] { set(old); });
        value = v;
    }
};

// A controller with a real (hidden) window.
class WindowedController : public platform::WindowController
{
public:
    // The widget is owned here and stays hidden until a test shows it.
    WindowedController() : _window(std::make_unique<QWidget>()) {}
    QWidget* window() const override { return _window.get(); }

private:
    std::unique_ptr<QWidget> _window;
};

class DocumentTest : public ::testing::Test
{
protected:
    // Without this, steps would be grouped per event, and the explicit begin and end pairs below
    // would not alone decide where steps close.
    DocumentTest() { document.undoManager()->setGroupsByEvent(false); }

    // The name is set before the group ends, so the step already carries it when the close is
    // reported.
    void step(int v, const QString& name = QStringLiteral("Change"))
    {
        UndoManager* undo = document.undoManager();
        undo->beginUndoGrouping();
        value.set(v);
        undo->setActionName(name);
        undo->endUndoGrouping();
    }

    Document document;
    // Declared after `document` so that, by member initialisation order, the undo manager it
    // points to already exists.
    Value value{document.undoManager(), 0};
};

} // namespace

TEST(UndoManagerSteps, AreReportedWithTheirFinalNames)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Value value{&undo, 0};
    QStringList events;
    QObject::connect(&undo, &UndoManager::willCloseStep,
                     [&](const QString& name) { events << QStringLiteral("will close ") + name; });
    QObject::connect(&undo, &UndoManager::didCloseStep,
                     [&](const QString& name) { events << QStringLiteral("closed ") + name; });
    QObject::connect(&undo, &UndoManager::didUndoStep,
                     [&](const QString& name) { events << QStringLiteral("undid ") + name; });
    QObject::connect(&undo, &UndoManager::didRedoStep,
                     [&](const QString& name) { events << QStringLiteral("redid ") + name; });

    // Only the outermost group's closing makes a step. The name given after the inner group ends
    // is the one reported, because the step is named when the outer group closes.
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    value.set(1);
    undo.endUndoGrouping();                     // an inner group is no step
    undo.setActionName(QStringLiteral("Move")); // named last, as callers do
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    undo.endUndoGrouping(); // an empty group is no step either
    undo.undo();
    undo.redo();
    undo.undo();
    // The trace gives five events: closing "Move" gives two, then one each for undo, redo and
    // undo. This last undo adds nothing.
    undo.undo(); // nothing left to undo: no report
    EXPECT_EQ(events, QStringList({"will close Move", "closed Move", "undid Move", "redid Move",
                                   "undid Move"}));
}

TEST(UndoManagerSteps, AStepMarkedWhileClosingLeavesTheDocumentStateAlone)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Value value{&undo, 0};
    // The handler runs before the step closes, so it can still mark the group as not changing the
    // document.
    QObject::connect(&undo, &UndoManager::willCloseStep, [&](const QString& name) {
        if (name == QStringLiteral("Selection Change"))
            undo.setCurrentGroupChangesDocument(false);
    });
    const quint64 before = undo.documentState();
    undo.beginUndoGrouping();
    value.set(1);
    undo.setActionName(QStringLiteral("Selection Change"));
    undo.endUndoGrouping();
    EXPECT_EQ(undo.documentState(), before);
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_TRUE(undo.canUndo());
    // Undoing such a step restores the value but leaves the document state where it was.
    undo.undo();
    EXPECT_EQ(undo.documentState(), before);
    EXPECT_EQ(value.value, 0);
}

TEST_F(DocumentTest, EditedStateFollowsTheUndoHistoryFromTheLastClearing)
{
    EXPECT_FALSE(document.isDocumentEdited());
    step(1);
    EXPECT_TRUE(document.isDocumentEdited());
    document.undoManager()->undo();
    EXPECT_FALSE(document.isDocumentEdited()); // back at the state of the file
    document.undoManager()->redo();
    EXPECT_TRUE(document.isDocumentEdited());

    // Clearing takes the current undo position as the saved one. From there, undoing moves away
    // from it and counts as edited, while redoing returns to it.
    document.updateChangeCount(Document::ChangeCleared); // saved
    EXPECT_FALSE(document.isDocumentEdited());
    document.undoManager()->undo();
    EXPECT_TRUE(document.isDocumentEdited()); // the file has the undone change
    document.undoManager()->redo();
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(DocumentTest, TheUndoAndRedoItemsNameTheirSteps)
{
    QAction undo(QStringLiteral("Undo"));
    QAction redo(QStringLiteral("Redo"));
    platform::setActionSelector(&undo, QStringLiteral("undo:"));
    platform::setActionSelector(&redo, QStringLiteral("redo:"));
    const auto titles = [&] {
        const bool canUndo = document.validateMenuItem(&undo);
        const bool canRedo = document.validateMenuItem(&redo);
        return QStringList{undo.text() + (canUndo ? "" : " (off)"),
                           redo.text() + (canRedo ? "" : " (off)")};
    };
    EXPECT_EQ(titles(), QStringList({"Undo (off)", "Redo (off)"}));
    step(1, QStringLiteral("Move"));
    step(2, QStringLiteral("Delete"));
    EXPECT_EQ(titles(), QStringList({"Undo Delete", "Redo (off)"}));
    document.undoManager()->undo();
    EXPECT_EQ(titles(), QStringList({"Undo Move", "Redo Delete"}));
    document.undoManager()->undo();
    EXPECT_EQ(titles(), QStringList({"Undo (off)", "Redo Move"}));
}

TEST_F(DocumentTest, ChangesNoStepRecordsStayEditedUntilCleared)
{
    // Marked inside a step: the step's state decides.
    document.undoManager()->beginUndoGrouping();
    value.set(1);
    // The change is marked inside a group that registers an undo, so that step carries it. Undoing
    // the step returns to the unedited state.
    document.updateChangeCount(Document::ChangeDone);
    document.undoManager()->endUndoGrouping();
    document.undoManager()->undo();
    EXPECT_FALSE(document.isDocumentEdited());

    // Marked inside a group that records nothing: no step holds it, so it stays a change.
    document.undoManager()->beginUndoGrouping();
    // This group registers nothing, so no step holds the change and only a clearing removes it.
    document.updateChangeCount(Document::ChangeDone);
    document.undoManager()->endUndoGrouping();
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(Document::ChangeCleared);
    // An empty group after a save marks nothing by itself.
    document.undoManager()->beginUndoGrouping();
    document.undoManager()->endUndoGrouping();
    EXPECT_FALSE(document.isDocumentEdited());

    // Marked with registration off: nothing can undo it.
    document.undoManager()->disableUndoRegistration();
    // With registration off, the set leaves no undo. Undoing the later `step(3)` therefore cannot
    // reach an unedited state.
    value.set(2);
    document.updateChangeCount(Document::ChangeDone);
    document.undoManager()->enableUndoRegistration();
    EXPECT_TRUE(document.isDocumentEdited());
    step(3);
    document.undoManager()->undo();
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(Document::ChangeCleared);
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(DocumentTest, CountsEveryStepThroughUpdateChangeCount)
{
    class Counting : public Document
    {
    public:
        // Undo and redo reach the document through this virtual call too, so an override sees one
        // kind per step: done, undone, redone.
        void updateChangeCount(ChangeType change) override
        {
            kinds << change;
            Document::updateChangeCount(change);
        }
        QList<ChangeType> kinds;
    } counting;
    counting.undoManager()->setGroupsByEvent(false);
    Value v{counting.undoManager(), 0};
    counting.undoManager()->beginUndoGrouping();
    v.set(1);
    counting.undoManager()->endUndoGrouping();
    counting.undoManager()->undo();
    counting.undoManager()->redo();
    EXPECT_EQ(counting.kinds,
              QList<Document::ChangeType>(
                  {Document::ChangeDone, Document::ChangeUndone, Document::ChangeRedone}));
}

TEST_F(DocumentTest, WindowControllersShowTheEditedMarkAndCloseWithTheDocument)
{
    auto* windowless = new platform::WindowController;
    auto* windowed = new WindowedController;
    // With no controllers there is no window to attach sheets or dialogs to.
    EXPECT_EQ(document.appropriateWindowForDocModalOperations(), nullptr);
    document.addWindowController(windowless);
    document.addWindowController(windowed);
    // A second add of the same controller is ignored, which leaves two.
    document.addWindowController(windowed); // once only
    ASSERT_EQ(document.windowControllers().size(), 2);
    EXPECT_EQ(windowed->document(), &document);
    EXPECT_EQ(windowed->parent(), &document);
    // The windowless controller was added first, yet the window returned is the one from the
    // controller that has a window.
    EXPECT_EQ(document.appropriateWindowForDocModalOperations(), windowed->window());

    step(1);
    EXPECT_TRUE(windowed->window()->isWindowModified());
    document.updateChangeCount(Document::ChangeCleared);
    EXPECT_FALSE(windowed->window()->isWindowModified());

    // Removing a controller detaches it both as document and as parent, so the test must delete it
    // itself.
    document.removeWindowController(windowless);
    EXPECT_EQ(windowless->document(), nullptr);
    EXPECT_EQ(windowless->parent(), nullptr);
    delete windowless;

    windowed->window()->show();
    QPointer<platform::WindowController> gone = windowed;
    // Closing hides each window and empties the list, but deletes the controllers later. The
    // guarded pointer stays set until the deferred-delete events are sent.
    document.close();
    EXPECT_TRUE(document.windowControllers().isEmpty());
    ASSERT_FALSE(gone.isNull());
    EXPECT_FALSE(windowed->window()->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(DocumentTest, DeferredCallsRunLaterUnlessCancelledOrTheDocumentIsGone)
{
    QStringList calls;
    // Requests are queued in order and run only when the event loop processes events.
    document.performAfterDelay([&] { calls << QStringLiteral("first"); });
    document.performAfterDelay([&] { calls << QStringLiteral("second"); });
    EXPECT_TRUE(calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList({"first", "second"}));

    document.performAfterDelay([&] { calls << QStringLiteral("cancelled"); });
    // Cancelling drops only requests already queued, so "after" still runs.
    document.cancelPreviousPerformRequests();
    document.performAfterDelay([&] { calls << QStringLiteral("after"); });
    {
        // This document is destroyed before the loop runs, and its request never runs.
        auto gone = std::make_unique<Document>();
        gone->performAfterDelay([&] { calls << QStringLiteral("gone"); });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList({"first", "second", "after"}));
}

TEST_F(DocumentTest, SaveAndRevertAreOfferedByFileAndEditedState)
{
    struct Case
    {
        bool hasFile;
        bool edited;
        bool save;
        bool revert;
    };
    // Save is offered unless there is a file and no edit. Revert is offered only with both a file
    // and an edit. Other actions are always enabled.
    for (const Case& c : {Case{false, false, true, false}, Case{false, true, true, false},
                          Case{true, false, false, false}, Case{true, true, true, true}}) {
        Document d;
        d.setFileName(c.hasFile ? QStringLiteral("/tmp/Card.quarnlb") : QString());
        if (c.edited)
            d.updateChangeCount(Document::ChangeDone);
        EXPECT_EQ(d.validateMenuItem(Document::MenuAction::SaveDocument), c.save) << c.hasFile;
        EXPECT_EQ(d.validateMenuItem(Document::MenuAction::RevertDocumentToSaved), c.revert)
            << c.hasFile << c.edited;
        EXPECT_TRUE(d.validateMenuItem(Document::MenuAction::Other));
    }
}

TEST(PrintInfo, SharedSettingsStartFromAPaperAndCanBePinned)
{
    // A default PrintInfo is US Letter, 612 by 792 points, which is 8.5 by 11 inches at 72 points
    // per inch.
    const platform::PrintInfo letter;
    EXPECT_EQ(letter.paperName(), QStringLiteral("Letter"));
    EXPECT_EQ(letter.paperSize(), QSizeF(612, 792));
    EXPECT_EQ(letter.orientation(), platform::PrintInfo::Portrait);
    EXPECT_TRUE(letter.printerName().isEmpty());

    // Whatever the machine's default printer, the shared settings have a paper.
    const platform::PrintInfo machine = platform::PrintInfo::sharedPrintInfo();
    EXPECT_FALSE(machine.paperName().isEmpty());
    EXPECT_GT(machine.paperSize().width(), 0.0);

    platform::PrintInfo a4;
    a4.setPaperName(QStringLiteral("A4"));
    // A4 is 210 by 297 millimetres. Divided by 25.4 and times 72, that gives about 595.28 by
    // 841.89 points.
    a4.setPaperSize(QSizeF(595.2755907, 841.88976399));
    platform::PrintInfo::setSharedPrintInfo(a4);
    EXPECT_EQ(platform::PrintInfo::sharedPrintInfo(), a4);
    // Left as a new start finds it: nothing shared, no answer kept.
    platform::PrintInfo::forgetSharedPrintInfo();
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(
        QStringLiteral("LBDefaultPrinterPaper"));
}
