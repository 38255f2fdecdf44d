// Pasting the program's own graphics in a document window in design mode, its menus the
// program's: n filled rectangles on the page, all selected and copied (Edit > Copy), then
// Edit > Paste, timed until the pasted rectangles are placed and selected (a paste that
// large is read while the window goes on answering: timed to its end). The pasted ones are
// taken away again between iterations, untimed.
// - BM_PasteRectangles/n against BM_PasteRectangles_Baseline/n, which pastes a quarter as
//   many: a paste that costs as many rectangles as it holds takes 4 times as long, at 20,000
//   (against 5,000) as at 80,000 (against 20,000).
// - BM_PasteLongestGap/20000: the longest the window's event loop went without turning, from
//   the command (chosen from the event loop) to the pasted rectangles placed and selected
//   (manual time; paste_s: how long that took, text_MiB: how much text it read). Their
//   drawing is the canvas's, as for any change of that many graphics, and is not counted.
// Goals: bench/targets.txt.

#include "support/DesignWindow.h"
#include "support/LoopWatch.h"

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Pasteboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// A design window in design mode holding `count` rectangles, all selected and copied.
class PasteScene
{
public:
    explicit PasteScene(int count) : _design(DesignWindow::ProgramMenus)
    {
        canvas = _design.window->commandCanvas();
        layer = _design.fillWithRectangles(count);
        originals = _design.document->pageGraphics().at(layer);
        canvas->selectAll(nullptr);
        canvas->copy(nullptr);
        _design.document->undoManager()->removeAllActions();
        QApplication::processEvents();
    }
    PasteScene(const PasteScene&) = delete;
    PasteScene& operator=(const PasteScene&) = delete;

    bool pastedAll() const
    {
        return _design.document->pageGraphics().at(layer).size() == 2 * originals.size();
    }
    // The pasted rectangles taken away again.
    void takeBack()
    {
        canvas->clearSelection();
        platform::UndoManager* undo = _design.document->undoManager();
        undo->disableUndoRegistration();
        _design.document->pageGraphics()[layer] = originals;
        undo->enableUndoRegistration();
        undo->removeAllActions();
        QApplication::processEvents();
    }
    // Lays out and draws the window now, as the event loop would once it came round, so
    // that nothing of it is left for the next paste's turns: what the last change posted
    // (the undo step's end, the toolbar's validation, its layout), then the window drawn,
    // twice, for what the first round posted in turn.
    void drawn()
    {
        for (int round = 0; round < 2; ++round) {
            QApplication::sendPostedEvents();
            canvas->window()->repaint();
        }
    }

    LBGraphicView* canvas = nullptr;
    qint64 layer = 0;
    LBDocument::Layer originals;

private:
    DesignWindow _design;
};

void pasteRectangles(benchmark::State& state, int count)
{
    PasteScene scene(count);
    for (auto _ : state) {
        scene.canvas->paste(nullptr);
        while (scene.canvas->isPasting())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();

        state.PauseTiming();
        if (!scene.pastedAll())
            state.SkipWithError("the paste did not insert every graphic");
        scene.takeBack();
        state.ResumeTiming();
    }
}

void BM_PasteRectangles(benchmark::State& state)
{
    pasteRectangles(state, int(state.range(0)));
}
BENCHMARK(BM_PasteRectangles)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PasteRectangles_Baseline(benchmark::State& state)
{
    pasteRectangles(state, int(state.range(0)) / 4);
}
BENCHMARK(BM_PasteRectangles_Baseline)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_PasteLongestGap(benchmark::State& state)
{
    PasteScene scene(int(state.range(0)));
    // One paste first, untimed: the window lays out and draws what its set-up changed
    // (thousands of graphics inserted and selected) only as its timers come round.
    scene.canvas->paste(nullptr);
    if (!turnUntil([&] { return !scene.canvas->isPasting(); }) || !scene.pastedAll()) {
        state.SkipWithError("the first paste did not insert every graphic");
        return;
    }
    scene.takeBack();
    scene.drawn();
    const qsizetype bytes =
        platform::Pasteboard::generalPasteboard().dataForType(LBPrintLinePboardType).size();
    double took = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const LoopWatch watch;
        // (Chosen from the menu: the command runs in a turn of the event loop.)
        bool asked = false;
        QTimer::singleShot(0, scene.canvas, [&] {
            scene.canvas->paste(nullptr);
            asked = true;
        });
        if (!turnUntil([&] { return asked && !scene.canvas->isPasting(); })) {
            state.SkipWithError("the paste did not end");
            return;
        }
        state.SetIterationTime(watch.longestSeconds());
        took = double(clock.elapsed()) / 1000.0;

        state.PauseTiming();
        if (!scene.pastedAll())
            state.SkipWithError("the paste did not insert every graphic");
        scene.takeBack();
        scene.drawn();
        state.ResumeTiming();
    }
    state.counters["paste_s"] = took;
    state.counters["text_MiB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PasteLongestGap)
    ->Arg(20000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
