// Speed of the graphics list: the mixed graphics (support/MixedGraphics.h) written as the
// text a document or the pasteboard carries, and made again from it. The writing is paired
// with the same text copied a line at a time into memory fresh from the system (nothing
// formatted): most of the text is the colours' archives in hexadecimal, some 10 MB for the
// 1,000 graphics, and the first touch of that much fresh memory is most of what writing it
// costs on a virtual machine (into memory used before, the copy takes some 3 ms).

#include "support/MixedGraphics.h"
#include "support/PlainText.h"

#include "document/LBDocument.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DataForGraphics(benchmark::State& state)
{
    const LBDocument::Layer graphics = mixedGraphics();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data = LBDocument::dataForGraphics(graphics);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["text_bytes"] = double(bytes);
}

void BM_DataForGraphics_Baseline(benchmark::State& state)
{
    const QByteArray text = LBDocument::dataForGraphics(mixedGraphics());
    for (auto _ : state) {
        if (!linesWrittenToFreshMemory(text))
            state.SkipWithError("no memory for the text");
    }
    state.counters["text_bytes"] = double(text.size());
}

void BM_GraphicsForData(benchmark::State& state)
{
    const QByteArray data = LBDocument::dataForGraphics(mixedGraphics());
    for (auto _ : state)
        benchmark::DoNotOptimize(LBDocument::graphicsForData(data));
}

} // namespace

BENCHMARK(BM_DataForGraphics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataForGraphics_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphicsForData)->Unit(benchmark::kMillisecond);
