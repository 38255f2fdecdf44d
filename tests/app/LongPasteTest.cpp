// A paste of many of the program's own graphics, as a user makes one: Edit > Select All,
// Edit > Copy, Edit > Paste. A long one is read while the window goes on, with a progress
// sheet whose Cancel pastes nothing; let go, it pastes every graphic where a paste puts it,
// selected, as one step that Edit > Undo takes back.

#include "ProgramFixture.h"

#include "WaitFor.h"
#include "platform/ui/ProgressWindow.h"
#include "shapes/LBRectangle.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>

namespace {

class LongPaste : public ProgramFixture
{
protected:
    // A design of `count` rectangles, opened in design, all selected and copied.
    void copyRectangles(int count)
    {
        LBDocument design;
        for (int i = 0; i < count; ++i) {
            auto rectangle = std::make_shared<LBRectangle>();
            rectangle->setBoundsNoOtherChanges(
                QRectF(10 + (i % 10) * 20, 10 + (i / 10) * 12, 15, 8));
            design.insertGraphic(rectangle, design.numGraphicsOnLayer(1), 1);
        }
        openDocument(&design);
        enterDesign();
        originals = layer();
        ASSERT_EQ(originals.size(), count);
        ASSERT_TRUE(choose("selectAll:"));
        ASSERT_TRUE(choose("copy:"));
    }

    QList<LBGraphicPtr> originals;
};

} // namespace

TEST_F(LongPaste, CancelPastesNothingAndThePasteLetGoPastesEveryGraphic)
{
    copyRectangles(60);
    LBGraphicView* view = canvas();
    ASSERT_NE(view, nullptr);
    view->setLongPasteBytes(1);
    view->setLongPasteProgressDelay(0);
    // The worker waits before each graphic it reads until the test lets it go, or the paste
    // is cancelled.
    QSemaphore go;
    std::atomic<bool> letGo = false;
    std::atomic<int> stopped = 0;
    view->setLongPasteHook([&](const std::atomic<bool>& cancelled) {
        while (!letGo && !cancelled)
            go.tryAcquire(1, 20);
        if (cancelled)
            ++stopped;
    });
    const auto unhooked = qScopeGuard([view] { view->setLongPasteHook({}); });

    ASSERT_TRUE(choose("paste:"));
    ASSERT_TRUE(view->isPasting());
    ASSERT_TRUE(waitFor([this] {
        return steps::progressCancelButton(window->window()) != nullptr;
    })) << "no progress sheet";
    // Nothing pasted while it reads, and the window's own commands go on.
    EXPECT_EQ(layer(), originals);
    ASSERT_TRUE(choose("deselectAll:"));
    EXPECT_TRUE(view->selectedGraphics(true).isEmpty());
    const QString undoBefore = document->undoManager()->undoActionName();
    steps::progressCancelButton(window->window())->click();
    ASSERT_TRUE(waitFor([view] { return !view->isPasting(); })) << "Cancel did not stop it";
    runPostedEvents();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(steps::progressCancelButton(window->window()), nullptr);
    EXPECT_EQ(layer(), originals) << "the cancelled paste changed the design";
    EXPECT_EQ(document->undoManager()->undoActionName(), undoBefore);

    // Let go, every graphic is pasted in front in its order, one cascade step on, selected.
    letGo = true;
    go.release();
    ASSERT_TRUE(choose("paste:"));
    ASSERT_TRUE(waitFor([view] { return !view->isPasting(); }));
    const QList<LBGraphicPtr> after = layer();
    ASSERT_EQ(after.size(), 2 * originals.size());
    EXPECT_EQ(after.mid(originals.size()), originals);
    for (qsizetype i = 0; i < originals.size(); ++i) {
        EXPECT_EQ(after.at(i)->bounds(), originals.at(i)->bounds().translated(10, 10)) << i;
        EXPECT_NE(after.at(i), originals.at(i));
    }
    const QList<LBGraphicPtr> selected = view->selectedGraphics(true);
    EXPECT_EQ(QSet<LBGraphicPtr>(selected.cbegin(), selected.cend()),
              QSet<LBGraphicPtr>(after.cbegin(), after.cbegin() + originals.size()));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Paste"));
    ASSERT_TRUE(choose("undo:"));
    EXPECT_EQ(layer(), originals);
    EXPECT_TRUE(view->selectedGraphics(true).isEmpty());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
