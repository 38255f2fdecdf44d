// Pasting plain text into a text view being edited, as into a text box on the canvas: the
// text stored with its undo step, laid out at a label's width and drawn once.
// - BM_PasteText/100000: one paste of 100,000 characters, the most a text box takes;
// - BM_PasteText_Baseline/100000: ten pastes of 10,000 characters, each into a view of its
//   own. A paste that grew faster than its text would show as a ratio well above 1.
// Each view is drawn as far as the picture it is drawn into shows, as a window shows a
// long text in part.
//
// Both run with the C library's allocator as the program has it, its limits left to move as
// the blocks freed make them move: that is what a user's paste meets. Before the first case
// one short paste is made, so that fonts and shaping are ready for whichever runs first.
#include "platform/core/UndoManager.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString pastedText(qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("Words of a label's text box, wrapped in lines.\n");
    text.truncate(length);
    return text;
}

struct UndoingDelegate : platform::TextViewDelegate
{
    platform::UndoManager undo;
    platform::UndoManager* undoManagerForTextView(platform::TextView*) override { return &undo; }
};

// An empty view of a label's width, the clipboard's text pasted into it, laid out and drawn;
// false when nothing was pasted.
bool pasteIntoNewView()
{
    UndoingDelegate delegate;
    platform::TextStorage storage;
    platform::TextView view(QRectF(0, 0, 260, 40));
    view.textContainer()->setContainerSize(QSizeF(260, 1e7));
    view.setDelegate(&delegate);
    view.setAllowsUndo(true);
    storage.addLayoutManager(view.layoutManager());
    view.paste();
    view.layoutManager()->ensureLayoutForTextContainer(view.textContainer());
    QImage image(260, 400, QImage::Format_ARGB32_Premultiplied);
    view.render(&image, QPoint(), QRegion(image.rect()));
    benchmark::DoNotOptimize(image.constBits());
    return storage.length() > 0;
}

// Warm fonts for every case, whatever ran before it.
void warmFonts(const benchmark::State&)
{
    static bool warm = false;
    if (warm)
        return;
    warm = true;
    QApplication::clipboard()->setText(pastedText(1000));
    pasteIntoNewView();
}

void BM_PasteText(benchmark::State& state)
{
    QApplication::clipboard()->setText(pastedText(state.range(0)));
    for (auto _ : state) {
        if (!pasteIntoNewView())
            state.SkipWithError("nothing was pasted");
    }
}
BENCHMARK(BM_PasteText)->Arg(100000)->Setup(warmFonts)->Unit(benchmark::kMillisecond);

void BM_PasteText_Baseline(benchmark::State& state)
{
    QApplication::clipboard()->setText(pastedText(state.range(0) / 10));
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            if (!pasteIntoNewView())
                state.SkipWithError("nothing was pasted");
        }
    }
}
BENCHMARK(BM_PasteText_Baseline)
    ->Arg(100000)
    ->Setup(warmFonts)
    ->Unit(benchmark::kMillisecond);

} // namespace
