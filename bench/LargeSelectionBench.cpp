// The commands a user applies to a large selection, in a document window in design mode
// with the program's menus: n filled rectangles on the page, all selected, each command
// chosen from its menu (the menu validated as it opens) or typed (an arrow key), then the
// window brought up to date and drawn once, then Edit > Undo and Edit > Redo, each brought
// up to date and drawn likewise: the three are timed together. An untimed Edit > Undo
// puts the page back for the next iteration.
// - BM_<Command>/n against BM_<Command>_Baseline/n, which works on a tenth as many: a
//   command that costs as many graphics as it touches takes 10 times as long.
// - BM_BringToFront/n, BM_SendToBack/n: the same with every other rectangle selected (all
//   of them would not move).
// - BM_RepaintSelection/n: the canvas drawn whole with the n selected, handles and all.
// Goals: bench/targets.txt.

#include "support/DesignWindow.h"

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "window/LBWindowController.h"
#include "window/WindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// A design window in design mode holding `count` rectangles, all selected, or with `every`
// one in so many (the first among them).
class SelectionScene
{
public:
    explicit SelectionScene(int count, int every = 1) : _design(DesignWindow::ProgramMenus)
    {
        // As the program starts: a nudge looks for guides among the graphics it leaves.
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            {{QStringLiteral("Draw Dynamic Guides"), true}});
        document = _design.document.get();
        window = _design.window;
        canvas = window->commandCanvas();
        layer = _design.fillWithRectangles(count);
        canvas->selectAll(nullptr);
        if (every > 1) {
            canvas->clearSelection();
            const LBDocument::Layer graphics = document->pageGraphics().at(layer);
            for (qsizetype i = 0; i < graphics.size(); i += every)
                canvas->selectGraphic(graphics.at(i));
        }
        document->undoManager()->removeAllActions();
        settled();
    }
    SelectionScene(const SelectionScene&) = delete;
    SelectionScene& operator=(const SelectionScene&) = delete;

    // The menu bar's item chosen as a user does: its menu validated as it opens.
    bool choose(const char* selector)
    {
        window->validateMenus();
        QAction* item = window->menuItemWithSelector(QLatin1String(selector));
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        settled();
        return true;
    }
    void type(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(canvas, &release);
        settled();
    }
    // What the change posted, then the window drawn, as the event loop would once it came
    // round.
    void settled()
    {
        for (int round = 0; round < 2; ++round) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            canvas->window()->repaint();
        }
    }

private:
    DesignWindow _design;

public:
    LBDocument* document = nullptr;
    LBWindowController* window = nullptr;
    LBGraphicView* canvas = nullptr;
    qint64 layer = 0;
};

// The command, Edit > Undo and Edit > Redo timed; Edit > Undo again untimed.
void roundTrip(benchmark::State& state, int count,
               const std::function<bool(SelectionScene&)>& command, int every = 1)
{
    SelectionScene scene(count, every);
    for (auto _ : state) {
        if (!command(scene) || !scene.choose("undo:") || !scene.choose("redo:")) {
            state.SkipWithError("a command was not available");
            return;
        }
        state.PauseTiming();
        scene.choose("undo:");
        state.ResumeTiming();
    }
}

#define SELECTION_BENCHMARK(Name, Command)                                                         \
    void BM_##Name(benchmark::State& state)                                                        \
    {                                                                                              \
        roundTrip(state, int(state.range(0)), Command);                                            \
    }                                                                                              \
    BENCHMARK(BM_##Name)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);                \
    void BM_##Name##_Baseline(benchmark::State& state)                                             \
    {                                                                                              \
        roundTrip(state, int(state.range(0)) / 10, Command);                                       \
    }                                                                                              \
    BENCHMARK(BM_##Name##_Baseline)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

SELECTION_BENCHMARK(Delete, [](SelectionScene& s) { return s.choose("delete:"); })
SELECTION_BENCHMARK(Cut, [](SelectionScene& s) { return s.choose("cut:"); })
SELECTION_BENCHMARK(Deselect, [](SelectionScene& s) { return s.choose("deselectAll:"); })
SELECTION_BENCHMARK(Group, [](SelectionScene& s) { return s.choose("group:"); })
SELECTION_BENCHMARK(AlignLeft, [](SelectionScene& s) { return s.choose("alignLeftEdges:"); })

// Every other rectangle selected (all of them would stay where they are): moved in front of
// the others, or behind them.
#define STACKING_BENCHMARK(Name, Selector)                                                         \
    void BM_##Name(benchmark::State& state)                                                        \
    {                                                                                              \
        roundTrip(                                                                                 \
            state, int(state.range(0)), [](SelectionScene& s) { return s.choose(Selector); }, 2);  \
    }                                                                                              \
    BENCHMARK(BM_##Name)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);                \
    void BM_##Name##_Baseline(benchmark::State& state)                                             \
    {                                                                                              \
        roundTrip(                                                                                 \
            state, int(state.range(0)) / 10, [](SelectionScene& s) { return s.choose(Selector); }, \
            2);                                                                                    \
    }                                                                                              \
    BENCHMARK(BM_##Name##_Baseline)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

STACKING_BENCHMARK(BringToFront, "bringToFront:")
STACKING_BENCHMARK(SendToBack, "sendToBack:")
SELECTION_BENCHMARK(Nudge, [](SelectionScene& s) {
    s.type(Qt::Key_Right);
    return true;
})

// The canvas drawn whole with every graphic selected: the graphics and their handles.
void BM_RepaintSelection(benchmark::State& state)
{
    SelectionScene scene(int(state.range(0)));
    for (auto _ : state)
        scene.canvas->repaint();
}
BENCHMARK(BM_RepaintSelection)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
