// Pasting plain text into a text view being edited, as into a text box on the canvas: the
// text stored with its undo step, laid out at a label's width and drawn once.
// - BM_PasteText/100000: one paste of 100,000 characters, the most a text box takes;
// - BM_PasteText_Baseline/100000: ten pastes of 10,000 characters, each into a view of its
//   own. A paste that grew faster than its text would show as a ratio well above 1.
// Each view is drawn as far as the picture it is drawn into shows, as a window shows a
// long text in part.
//
// The two measure the same in either order. The C library's allocator otherwise moves its
// limits (above which a block is mapped from the system, and beyond which free memory at
// the top of the heap is given back) up to the largest block freed so far: the case run
// second found them raised by the first, and every paste of the case run first had its
// memory mapped and cleared by the system anew (the baseline alone took 4 times as long
// as after the long paste, and the long paste twice as long as after the baseline).
// Before each case the limits are set where they would rise to, the same for both, and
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

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// Same allocator limits and warm fonts for every case, whatever ran before it.
void sameStartForEveryCase(const benchmark::State&)
{
#ifdef __GLIBC__
    // The ceiling the allocator's own limits rise to on 64-bit systems, and twice it.
    constexpr int MappedFrom = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, MappedFrom);
    mallopt(M_TRIM_THRESHOLD, 2 * MappedFrom);
    malloc_trim(0);
#endif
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
BENCHMARK(BM_PasteText)->Arg(100000)->Setup(sameStartForEveryCase)->Unit(benchmark::kMillisecond);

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
    ->Setup(sameStartForEveryCase)
    ->Unit(benchmark::kMillisecond);

} // namespace
