// Pasting the program's own graphics in a document window in design mode, its menus the
// program's: n filled rectangles on the page, all selected and copied (Edit > Copy), then
// Edit > Paste, timed until the pasted rectangles are placed and selected (a paste that
// large is read while the window goes on answering: timed to its end). The pasted ones are
// taken away again between iterations, untimed.
// BM_PasteRectangles/n against BM_PasteRectangles_Baseline/n, which pastes a quarter as many:
// a paste that costs as many rectangles as it holds takes 4 times as long, at 20,000 (against
// 5,000) as at 80,000 (against 20,000).
// Goals: bench/targets.txt.

#include "support/BusyPageGraphics.h"

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/PrintInfo.h"
#include "shapes/ShapeClasses.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"
#include "window/WindowMenus.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void pasteRectangles(benchmark::State& state, int count)
{
    registerShapeClasses();
    QTemporaryDir folder;
    LBProcessState::setTemporaryFolderPath(folder.path() + QLatin1Char('/'));
    platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
    DesignModeController::setFactory([] { return std::make_unique<LBEditController>(); });
    WindowMenus::table() = WindowMenus::defaultTable();
    auto document = std::make_unique<LBDocument>();
    auto* window = new LBWindowController;
    document->addWindowController(window);
    window->window()->resize(1200, 800);
    window->window()->show();
    QApplication::processEvents();
    auto* edit = static_cast<LBEditController*>(window->editController());
    LBGraphicView* canvas = window->commandCanvas();
    const qint64 layer = document->selectedLayerIndex();
    platform::UndoManager* undo = document->undoManager();
    undo->disableUndoRegistration();
    const QSizeF page = edit->paperSize();
    for (int i = 0; i < count; ++i) {
        const QRectF bounds(std::fmod(i * 7.0, page.width() - 20),
                            std::fmod(i * 3.0, page.height() - 12), 15, 10);
        document->insertGraphic(busyPageGraphic(i, false, bounds), 0, layer);
    }
    undo->enableUndoRegistration();
    const LBDocument::Layer originals = document->pageGraphics().at(layer);
    canvas->selectAll(nullptr);
    canvas->copy(nullptr);
    undo->removeAllActions();
    QApplication::processEvents();
    for (auto _ : state) {
        canvas->paste(nullptr);
        while (canvas->isPasting())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();

        state.PauseTiming();
        if (document->pageGraphics().at(layer).size() != 2 * originals.size())
            state.SkipWithError("the paste did not insert every graphic");
        canvas->clearSelection();
        undo->disableUndoRegistration();
        document->pageGraphics()[layer] = originals;
        undo->enableUndoRegistration();
        undo->removeAllActions();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    document->close();
    document.reset();
    WindowMenus::table().clear();
    DesignModeController::setFactory({});
    LBProcessState::setTemporaryFolderPath(QString());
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

} // namespace
