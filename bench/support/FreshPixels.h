#pragma once

// The floor of a filter over a big picture: its pixels copied into a new picture, memory
// fresh from the system, in bands over the filters' own threads. On a virtual machine the
// first touch of that memory is most of what such a filter costs, and both slow alike with
// the machine's load, which a goal in milliseconds cannot follow.

#include "platform/imaging/ImageFilter.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

inline QImage pixelsCopiedInBands(const QImage& source)
{
    QImage copy(source.size(), source.format());
    if (copy.isNull())
        return copy;
    // Rows are reached through the bits, not scanLine(), which is not for several threads.
    const uchar* const from = source.constBits();
    uchar* const to = copy.bits();
    const qsizetype fromStride = source.bytesPerLine();
    const qsizetype toStride = copy.bytesPerLine();
    const size_t row = size_t(std::min(fromStride, toStride));
    platform::ImageFilter::forEachBand(source.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            std::memcpy(to + y * toStride, from + y * fromStride, row);
    });
    return copy;
}

// The pair of a filter benchmark on state.range(0) threads: the pixels copied in bands.
inline void copyPixelsInBands(benchmark::State& state, const QImage& pixels)
{
    platform::ImageFilter::setMaximumThreadCount(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pixelsCopiedInBands(pixels).constBits());
    platform::ImageFilter::setMaximumThreadCount(0);
}
