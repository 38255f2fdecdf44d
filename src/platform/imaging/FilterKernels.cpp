#include "platform/imaging/FilterKernels.h"

#include "platform/imaging/ImageFilter.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace platform::kernels {

namespace {

std::atomic<int> maximumThreads{0};
thread_local bool insideBand = false;

QThreadPool& pool()
{
    static QThreadPool* threads = [] {
        auto* created = new QThreadPool; // lives for the run; its threads end when idle
        created->setExpiryTimeout(30000);
        return created;
    }();
    return *threads;
}

} // namespace

int threadCount()
{
    const int set = maximumThreads.load();
    return set > 0 ? set : std::max(1, QThread::idealThreadCount());
}

void setThreadCount(int count)
{
    maximumThreads.store(std::max(0, count));
}

void forEachBand(int count, const std::function<void(int begin, int end)>& work)
{
    if (count <= 0)
        return;
    const int threads = std::min(threadCount(), count);
    if (threads <= 1 || insideBand) {
        work(0, count);
        return;
    }
    // More bands than threads, so a thread slowed by others' work is made up for.
    const int bands = std::min(count, threads * 4);
    std::atomic<int> next{0};
    const auto runBands = [&] {
        insideBand = true;
        for (int band = next++; band < bands; band = next++)
            work(int(qint64(count) * band / bands), int(qint64(count) * (band + 1) / bands));
        insideBand = false;
    };
    QThreadPool& threadsPool = pool();
    if (threadsPool.maxThreadCount() < threads - 1)
        threadsPool.setMaxThreadCount(threads - 1);
    QSemaphore finished;
    for (int i = 1; i < threads; ++i) {
        threadsPool.start([&] {
            runBands();
            finished.release();
        });
    }
    runBands();
    finished.acquire(threads - 1);
}

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

// The large buffers handed out, with their sizes, and those freed while buffers are
// reused, kept for the next ones asked for.
struct LargeBuffers
{
    struct Buffer
    {
        void* memory;
        std::size_t bytes;
    };
    // What a chain of filters on a 12-megapixel photo drops while it runs: a bound on the
    // memory kept beside what the chain holds.
    static constexpr std::size_t MostKept = std::size_t(256) << 20;

    QMutex mutex;
    int reusers = 0;
    std::vector<Buffer> live;
    std::vector<Buffer> kept;
    std::size_t keptBytes = 0;
    void* lastDropped = nullptr;

    // The kept buffer of the smallest class that holds `bytes` (a size class) handed out;
    // nullptr when there is none. When none of that class is kept, one of the next class up,
    // but only the buffer dropped last: a larger buffer kept a while is the one the chain's
    // next step of that size wants (a second blur's samples), and lending it to a smaller
    // picture has that step clear fresh pages twice its size. The mutex is held.
    void* takeKept(std::size_t bytes)
    {
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->bytes >= bytes && it->bytes < 2 * bytes
                && (best == kept.end() || it->bytes < best->bytes))
                best = it;
        }
        if (best == kept.end() && !kept.empty() && kept.back().memory == lastDropped
            && kept.back().bytes >= bytes && kept.back().bytes <= 2 * bytes)
            best = kept.end() - 1;
        if (best == kept.end())
            return nullptr;
        const Buffer taken = *best;
        kept.erase(best);
        keptBytes -= taken.bytes;
        live.push_back(taken);
        return taken.memory;
    }
};

LargeBuffers& largeBuffers()
{
    static LargeBuffers* buffers = new LargeBuffers; // lives for the run
    return *buffers;
}

// Sizes go up by powers of two (whole huge pages, of which only those written are ever
// taken from the system), so that the pictures of a chain, which differ in size by a
// blur's reach, fit each other's buffers.
std::size_t sizeClass(std::size_t bytes)
{
    std::size_t size = HugePage;
    while (size < bytes)
        size *= 2;
    return size;
}

} // namespace

void* allocateLarge(std::size_t bytes)
{
    if (bytes < 4 * HugePage)
        return std::malloc(std::max<std::size_t>(bytes, 1));
    LargeBuffers& buffers = largeBuffers();
    // Whole huge pages; while buffers are reused, those that could be kept in size classes.
    std::size_t whole = (bytes + HugePage - 1) / HugePage * HugePage;
    {
        const QMutexLocker locker(&buffers.mutex);
        if (buffers.reusers > 0 && bytes <= LargeBuffers::MostKept) {
            whole = sizeClass(bytes);
            if (void* kept = buffers.takeKept(whole))
                return kept;
        }
    }
    void* buffer = nullptr;
    if (posix_memalign(&buffer, HugePage, whole) != 0)
        return nullptr;
    // Only a hint: where the system has no huge pages, ordinary ones.
    ::madvise(buffer, whole, MADV_HUGEPAGE);
    const QMutexLocker locker(&buffers.mutex);
    buffers.live.push_back({buffer, whole});
    return buffer;
}

void freeLarge(void* buffer)
{
    if (!buffer)
        return;
    LargeBuffers& buffers = largeBuffers();
    {
        const QMutexLocker locker(&buffers.mutex);
        const auto it = std::find_if(
            buffers.live.begin(), buffers.live.end(),
            [buffer](const LargeBuffers::Buffer& live) { return live.memory == buffer; });
        if (it != buffers.live.end()) {
            const LargeBuffers::Buffer freed = *it;
            buffers.live.erase(it);
            if (buffers.reusers > 0 && buffers.keptBytes + freed.bytes <= LargeBuffers::MostKept) {
                buffers.kept.push_back(freed);
                buffers.keptBytes += freed.bytes;
                buffers.lastDropped = freed.memory;
                return;
            }
        }
    }
    std::free(buffer);
}

void beginBufferReuse()
{
    LargeBuffers& buffers = largeBuffers();
    const QMutexLocker locker(&buffers.mutex);
    ++buffers.reusers;
}

void endBufferReuse()
{
    LargeBuffers& buffers = largeBuffers();
    std::vector<LargeBuffers::Buffer> kept;
    {
        const QMutexLocker locker(&buffers.mutex);
        if (--buffers.reusers > 0)
            return;
        kept.swap(buffers.kept);
        buffers.keptBytes = 0;
        buffers.lastDropped = nullptr;
    }
    for (const LargeBuffers::Buffer& buffer : kept)
        std::free(buffer.memory);
}

QImage newPixels(const QSize& size)
{
    if (size.isEmpty())
        return {};
    const qsizetype stride = qsizetype(size.width()) * 4;
    uchar* bits =
        static_cast<uchar*>(allocateLarge(std::size_t(stride) * std::size_t(size.height())));
    if (!bits)
        return {};
    QImage image(bits, size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied,
                 freeLarge, bits);
    if (image.isNull())
        freeLarge(bits);
    return image;
}

// clampByte() in single precision, exactly (checked for every float): a value is clamped to
// 0-255 first (NaN and what is below 0 made 0, where clampByte() gives 0 too), and its whole
// part goes up by one where its fraction (exact: a whole part taken from a float below 256)
// is a half or more; v + 0.5 rounded to a float would round 0.49999997 up. Eight values
// at a time, in the lanes of a vector; each pixel takes its channels out of them (colours
// at most alpha, and placed blue, green, red, alpha in memory). (Written out in each loop
// rather than in a helper: a vector passed to a function made for another vector unit, as
// unoptimised builds do, is passed differently.)
VELTRIN_VECTOR_CLONES void
pixelsFromSums(const float* sums, int channels, QRgb* to, int count)
{
    // Lanes of the width the narrower vector units have, whose shuffles they make at once.
    using Floats = float __attribute__((vector_size(8 * sizeof(float))));
    using Ints = std::int32_t __attribute__((vector_size(8 * sizeof(std::int32_t))));
    using Words = std::uint32_t __attribute__((vector_size(4 * sizeof(std::uint32_t))));
    using Bytes = std::uint8_t __attribute__((vector_size(8)));
    int x = 0;
    if (channels == 2) {
        // Four pixels of grey and alpha.
        for (; x + 4 <= count; x += 4) {
            Floats v;
            std::memcpy(&v, sums + std::size_t(x) * 2, sizeof(v));
            Floats c = v > 0.0f ? v : 0.0f;
            c = c < 255.0f ? c : 255.0f;
            const Ints whole = __builtin_convertvector(c, Ints);
            // (A comparison gives -1 where it holds.)
            const Ints b = whole - (c - __builtin_convertvector(whole, Floats) >= 0.5f);
            const Words grey =
                __builtin_convertvector(__builtin_shufflevector(b, b, 0, 2, 4, 6), Words);
            const Words alpha =
                __builtin_convertvector(__builtin_shufflevector(b, b, 1, 3, 5, 7), Words);
            const Words capped = grey < alpha ? grey : alpha;
            const Words pixels = (alpha << 24) | (capped << 16) | (capped << 8) | capped;
            std::memcpy(to + x, &pixels, sizeof(pixels));
        }
        for (; x < count; ++x) {
            const float* s = sums + std::size_t(x) * 2;
            to[x] = premultipliedPixel(s[0], s[0], s[0], s[1]);
        }
        return;
    }
    // Two pixels of red, green, blue and alpha.
    for (; x + 2 <= count; x += 2) {
        Floats v;
        std::memcpy(&v, sums + std::size_t(x) * 4, sizeof(v));
        Floats c = v > 0.0f ? v : 0.0f;
        c = c < 255.0f ? c : 255.0f;
        const Ints whole = __builtin_convertvector(c, Ints);
        const Ints b = whole - (c - __builtin_convertvector(whole, Floats) >= 0.5f);
        const Ints alpha = __builtin_shufflevector(b, b, 3, 3, 3, 3, 7, 7, 7, 7);
        const Ints capped = b < alpha ? b : alpha;
        const Ints placed = __builtin_shufflevector(capped, capped, 2, 1, 0, 3, 6, 5, 4, 7);
        const Bytes pixels = __builtin_convertvector(placed, Bytes);
        std::memcpy(to + x, &pixels, sizeof(pixels));
    }
    for (; x < count; ++x) {
        const float* s = sums + std::size_t(x) * 4;
        to[x] = premultipliedPixel(s[0], s[1], s[2], s[3]);
    }
}

VELTRIN_VECTOR_CLONES void addWeighted(float* __restrict sum, const float* __restrict in,
                                       float weight, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        sum[i] += weight * in[i];
}

WriteOver writeOver(const ImageFilter& filter, const QString& key, FilterImage& input)
{
    const QPoint origin = input.origin();
    return {filter.pixelsToWriteOver(key, input), origin};
}

QRgb Sampler::nearest(double x, double y) const
{
    const double u = std::clamp(std::floor(x - _origin.x()), 0.0, double(_width - 1));
    const double v = std::clamp(std::floor(y - _origin.y()), 0.0, double(_height - 1));
    return at(int(u), int(v));
}

// --- Gaussian blur ---
//
// The pixels become sixteen-bit samples (each byte times 256, four interleaved channels a
// pixel), padded by the blur's reach. Bands of rows are blurred along their rows by
// passing down the columns of their transposes (so the passes run side by side over the
// band's samples), then laid into strips of columns, which are blurred down their columns
// the same way. Bands and strips are each small and whole in memory, so every pass reads
// memory in order. Small deviations are convolved with the Gaussian itself; larger ones go
// through five box passes whose ends carry a fractional weight, so their variances add up
// to sigma² exactly and their succession stays within a byte step of the Gaussian.
// Pixels blurred from a deviation of 10 on are blurred at a reduced scale instead (below):
// the passes' work grows with the pixels padded by a reach of four deviations, and two such
// blurs of a photo were most of an effects chain's time.
//
// A box pass sums whole numbers, so each of its samples depends on the samples within its
// reach alone, wherever the pass starts: a band whose rows all lie beyond a transparent
// picture's edge blurs to zeros, and is written as such without a pass.

namespace {

using Sample = std::uint16_t;
constexpr int kChannels = 4;
constexpr double kDirectLimit = 3.0; // up to this deviation the Gaussian is convolved
constexpr int kBoxPasses = 5;
constexpr int kBand = BlurredPlane::kStripPixels; // rows of a band, columns of a strip
constexpr int kBandSamples = BlurredPlane::kStripSamples;

// One pass of the blur along a column: an extended box or a direct kernel.
struct BlurPass
{
    int radius = 0;            // box: samples each side of the centre at full weight
    float inner = 0, edge = 0; // box: weights of the run and of its two end samples
    std::vector<float> kernel; // direct: weights from -radius to radius
    int reach() const { return kernel.empty() ? radius + (edge > 0.0f ? 1 : 0) : radius; }
};

// The Gaussian's own weights from -reach to reach, made to sum to 1.
std::vector<float> gaussianWeights(double sigma, int reach)
{
    double total = 0.0;
    std::vector<double> exact;
    for (int k = -reach; k <= reach; ++k) {
        exact.push_back(std::exp(-double(k) * k / (2.0 * sigma * sigma)));
        total += exact.back();
    }
    std::vector<float> weights;
    for (const double w : exact)
        weights.push_back(float(w / total));
    return weights;
}

std::vector<BlurPass> blurPasses(double sigma)
{
    std::vector<BlurPass> passes;
    if (!(sigma > 0.0))
        return passes;
    if (sigma <= kDirectLimit) {
        BlurPass pass;
        pass.radius = int(std::ceil(3.0 * sigma));
        pass.kernel = gaussianWeights(sigma, pass.radius);
        passes.push_back(std::move(pass));
        return passes;
    }
    // Each pass carries a fifth of the variance: a run of n = 2r + 1 samples at weight 1
    // and one sample each side at weight alpha, so (S + 2 alpha (r + 1)²) / (n + 2 alpha)
    // = v with S = r (r + 1) (2r + 1) / 3.
    const double v = sigma * sigma / kBoxPasses;
    const int r = int(std::floor((std::sqrt(12.0 * v + 1.0) - 1.0) / 2.0));
    const double n = 2.0 * r + 1.0;
    const double s = r * (r + 1.0) * (2.0 * r + 1.0) / 3.0;
    const double alpha =
        std::clamp((v * n - s) / (2.0 * (r + 1.0) * (r + 1.0) - 2.0 * v), 0.0, 1.0);
    BlurPass pass;
    pass.radius = r;
    pass.inner = float(1.0 / (n + 2.0 * alpha));
    pass.edge = float(alpha / (n + 2.0 * alpha));
    passes.assign(kBoxPasses, pass);
    return passes;
}

// A row of zeros standing for the samples beyond a block's first and last row.
alignas(64) constexpr Sample kZeroRow[kBandSamples] = {};

// One row of an extended-box pass: each output is float(run) inner + float(ends) edge +
// 0.5 truncated, run the sum of the 2 radius + 1 samples centred on it (the running sum
// the row entering it makes) and ends the sum of the two just outside; then the row a
// radius above leaves the running sum. The conversions go through signed 32-bit integers,
// which vector units convert (the sums stay far below 2^31, the result below 65536). The
// source file is built without fused multiply-adds, which would round the two products
// differently where the processor has them.
inline void boxRow(std::uint32_t* __restrict sums, const Sample* __restrict entering,
                   const Sample* __restrict leaving, const Sample* __restrict above,
                   const Sample* __restrict below, Sample* __restrict out, float inner, float edge)
{
    for (int x = 0; x < kBandSamples; ++x) {
        const std::uint32_t run = sums[x] + entering[x];
        const std::uint32_t ends = std::uint32_t(above[x]) + below[x];
        out[x] = Sample(std::int32_t(float(std::int32_t(run)) * inner
                                     + float(std::int32_t(ends)) * edge + 0.5f));
        sums[x] = run - leaving[x];
    }
}

// One extended-box pass down the kBandSamples columns of a block of h rows, into another
// block (samples beyond the block's rows count as 0): the running sums of the runs are
// kept in one array, and each row is gone over once.
inline void boxPass(const Sample* source, Sample* target, int h, const BlurPass& pass)
{
    const int radius = pass.radius;
    const auto line = [source, h](int row) {
        return row >= 0 && row < h ? source + std::size_t(row) * kBandSamples : kZeroRow;
    };
    alignas(64) std::uint32_t sums[kBandSamples] = {};
    for (int y = 0; y < radius && y < h; ++y) {
        const Sample* in = line(y);
        for (int x = 0; x < kBandSamples; ++x)
            sums[x] += in[x];
    }
    for (int y = 0; y < h; ++y)
        boxRow(sums, line(y + radius), line(y - radius), line(y - radius - 1), line(y + radius + 1),
               target + std::size_t(y) * kBandSamples, pass.inner, pass.edge);
}

void convolveColumns(const Sample* source, Sample* target, int h, const BlurPass& pass)
{
    float sums[kBandSamples];
    for (int y = 0; y < h; ++y) {
        std::fill(sums, sums + kBandSamples, 0.0f);
        for (int k = -pass.radius; k <= pass.radius; ++k) {
            if (y + k < 0 || y + k >= h)
                continue;
            const float weight = pass.kernel[std::size_t(k + pass.radius)];
            const Sample* in = source + std::size_t(y + k) * kBandSamples;
            for (int x = 0; x < kBandSamples; ++x)
                sums[x] += weight * float(in[x]);
        }
        Sample* out = target + std::size_t(y) * kBandSamples;
        for (int x = 0; x < kBandSamples; ++x)
            out[x] = Sample(sums[x] + 0.5f);
    }
}

// Every pass down the columns of a block of h rows of kBandSamples samples, between the
// block and the scratch of the same size; returns where the result is.
VELTRIN_VECTOR_CLONES Sample*
blurBlock(Sample* block, Sample* scratch, int h, const std::vector<BlurPass>& passes)
{
    Sample* from = block;
    Sample* to = scratch;
    for (const BlurPass& pass : passes) {
        if (!pass.kernel.empty())
            convolveColumns(from, to, h, pass);
        else
            boxPass(from, to, h, pass);
        std::swap(from, to);
    }
    return from;
}

// Blocks for the passes, for the length of one blur: each band or strip takes its blocks
// while it works and gives them back, so the blur asks the system for as many as threads
// run it, not for fresh pages at every band.
class BlockPairs
{
public:
    // Each taking `blocks` blocks of `samples` samples, side by side.
    BlockPairs(std::size_t samples, int blocks) : _samples(samples * std::size_t(blocks)) {}
    // The blocks; null when memory cannot be had.
    Sample* take()
    {
        {
            const QMutexLocker locker(&_mutex);
            if (!_free.empty()) {
                Sample* pair = _free.back();
                _free.pop_back();
                return pair;
            }
        }
        auto pair = std::unique_ptr<Sample[]>(new (std::nothrow) Sample[_samples]);
        if (!pair)
            return nullptr;
        const QMutexLocker locker(&_mutex);
        _free.reserve(_all.size() + 1);
        _all.push_back(std::move(pair));
        return _all.back().get();
    }
    void giveBack(Sample* pair)
    {
        const QMutexLocker locker(&_mutex);
        _free.push_back(pair); // room reserved when the pair was made
    }

private:
    std::size_t _samples;
    QMutex _mutex;
    std::vector<std::unique_ptr<Sample[]>> _all;
    std::vector<Sample*> _free;
};

// Blocks held for the time of a band's work.
class HeldPair
{
public:
    explicit HeldPair(BlockPairs& pairs) : _pairs(pairs), _pair(pairs.take()) {}
    ~HeldPair()
    {
        if (_pair)
            _pairs.giveBack(_pair);
    }
    HeldPair(const HeldPair&) = delete;
    HeldPair& operator=(const HeldPair&) = delete;
    Sample* first() const { return _pair; }
    // The second of blocks of `samples` samples.
    Sample* second(std::size_t samples) const { return _pair + samples; }

private:
    BlockPairs& _pairs;
    Sample* _pair;
};

// A pixel's four samples, red, green, blue and alpha, each byte times 256, as the eight
// bytes they take in memory: one store where there would be four.
static_assert(std::endian::native == std::endian::little);
inline std::uint64_t samplesOf(QRgb p)
{
    const std::uint64_t v = p;
    return ((v >> 8) & 0xff00u) | ((v << 16) & 0xff000000u) | ((v & 0xffu) << 40)
           | ((v & 0xff000000u) << 32);
}

// A blur under way: its passes, the pixels padded by its reach, and the strips of columns
// (ph rows of kBandSamples samples each) that its rows are blurred into: `strips` of them
// from `firstStrip`, those the result is made from.
struct PlaneBlur
{
    std::vector<BlurPass> passes;
    Edge edge = Edge::Transparent;
    int reach = 0;
    int w = 0, h = 0;   // the pixels
    int pw = 0, ph = 0; // padded
    int firstStrip = 0;
    int strips = 0;
    Sample* samples = nullptr;

    Sample* strip(int index) const
    {
        return samples + std::size_t(index - firstStrip) * std::size_t(ph) * kBandSamples;
    }

    // Along the rows: a band of kBand padded rows, transposed into a block of a row of
    // samples per column, blurred, and laid into the strips. False when memory ran out.
    bool blurRows(const QImage& pixels) const
    {
        BlockPairs pairs(std::size_t(pw) * kBandSamples, 2);
        std::atomic<bool> failed{false};
        forEachBand((ph + kBand - 1) / kBand, [&](int begin, int end) {
            for (int band = begin; band < end; ++band) {
                const int top = band * kBand;
                const int rows = std::min(kBand, ph - top);
                if (edge == Edge::Transparent && (top + rows - 1 - reach < 0 || top - reach >= h)) {
                    // Beyond the picture's top or bottom: transparent, blurred or not.
                    for (int s = firstStrip; s < firstStrip + strips; ++s)
                        std::memset(strip(s) + std::size_t(top) * kBandSamples, 0,
                                    sizeof(Sample) * kBandSamples * std::size_t(rows));
                    continue;
                }
                const HeldPair pair(pairs);
                if (!pair.first()) {
                    failed = true;
                    return;
                }
                Sample* block = pair.first();
                transposeBand(pixels, top, rows, block);
                const Sample* blurred =
                    blurBlock(block, pair.second(std::size_t(pw) * kBandSamples), pw, passes);
                layIntoStrips(blurred, top, rows);
            }
        });
        return !failed;
    }

    // The band's padded rows into its block, each into its lane (its pixel at padded column
    // px to lane + px kBandSamples), a run of columns of every row at a time, so that the
    // block's lines being filled stay in the nearest cache. Rows beyond the band or, when
    // transparent, beyond the picture are zeros.
    void transposeBand(const QImage& pixels, int top, int rows, Sample* block) const
    {
        const int width = w, padded = pw, before = reach;
        const QRgb* lines[kBand];
        for (int j = 0; j < kBand; ++j) {
            int sy = top + j - reach;
            if (edge == Edge::Clamp)
                sy = std::clamp(sy, 0, h - 1);
            lines[j] = j < rows && sy >= 0 && sy < h
                           ? reinterpret_cast<const QRgb*>(pixels.constScanLine(sy))
                           : nullptr;
        }
        constexpr int kRun = 64;
        for (int px0 = 0; px0 < padded; px0 += kRun) {
            const int px1 = std::min(padded, px0 + kRun);
            // The run's columns before, within and after the picture.
            const int in0 = std::clamp(before, px0, px1);
            const int in1 = std::clamp(before + width, px0, px1);
            for (int j = 0; j < kBand; ++j) {
                Sample* lane = block + j * kChannels;
                const auto put = [lane](int px, std::uint64_t samples) {
                    std::memcpy(lane + std::size_t(px) * kBandSamples, &samples, sizeof(samples));
                };
                const QRgb* line = lines[j];
                if (!line) {
                    for (int px = px0; px < px1; ++px)
                        put(px, 0);
                    continue;
                }
                const bool clamp = edge == Edge::Clamp;
                const std::uint64_t first = clamp ? samplesOf(line[0]) : 0;
                const std::uint64_t last = clamp ? samplesOf(line[width - 1]) : 0;
                for (int px = px0; px < in0; ++px)
                    put(px, first);
                for (int px = in0; px < in1; ++px)
                    put(px, samplesOf(line[px - before]));
                for (int px = in1; px < px1; ++px)
                    put(px, last);
            }
        }
    }

    // A band's blurred block (a row of samples per padded column) laid into the strips'
    // rows top to top + rows; columns of the last strip beyond the padded ones hold zeros.
    void layIntoStrips(const Sample* blurred, int top, int rows) const
    {
        constexpr std::size_t kPixelBytes = sizeof(Sample) * kChannels;
        const int first = firstStrip, end = firstStrip + strips, padded = pw;
        for (int s = first; s < end; ++s) {
            const int columns = std::min(kBand, padded - s * kBand);
            const Sample* from = blurred + std::size_t(s) * kBand * kBandSamples;
            Sample* to = strip(s) + std::size_t(top) * kBandSamples;
            for (int j = 0; j < rows; ++j, to += kBandSamples) {
                for (int i = 0; i < columns; ++i)
                    std::memcpy(to + i * kChannels, from + i * kBandSamples + j * kChannels,
                                kPixelBytes);
                if (columns < kBand)
                    std::memset(to + columns * kChannels, 0, kPixelBytes * (kBand - columns));
            }
        }
    }

    // Down the columns: each strip blurred, then handed to done(strip, samples), its
    // result (ph rows of kBandSamples, in the strip or a scratch block). False when memory
    // ran out.
    template <typename Done>
    bool blurColumns(Done done) const
    {
        BlockPairs pairs(std::size_t(ph) * kBandSamples, 1);
        std::atomic<bool> failed{false};
        forEachBand(strips, [&](int begin, int end) {
            const HeldPair pair(pairs);
            if (!pair.first()) {
                failed = true;
                return;
            }
            for (int s = firstStrip + begin; s < firstStrip + end; ++s)
                done(s, blurBlock(strip(s), pair.first(), ph, passes));
        });
        return !failed;
    }
};

// Samples rounded to premultiplied pixels: each byte (sample + 128) / 256, alpha at most
// 255 and each colour at most alpha. Four pixels at a time, in sixteen-bit lanes, where
// (s + 128) >> 8 is (s >> 8) plus the bit below the top byte (no lane overflows); the
// channels then go to their places in a pixel (blue, green, red, alpha in memory).
VELTRIN_VECTOR_CLONES void
roundedPixels(const Sample* in, QRgb* to, int count)
{
    using Lanes = Sample __attribute__((vector_size(16 * sizeof(Sample))));
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    int x = 0;
    for (; x + 4 <= count; x += 4, in += 4 * kChannels) {
        Lanes samples;
        std::memcpy(&samples, in, sizeof(samples));
        const Lanes whole = (samples >> 8) + ((samples >> 7) & 1);
        Lanes alpha = __builtin_shufflevector(whole, whole, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11,
                                              15, 15, 15, 15);
        alpha = alpha < 255 ? alpha : 255;
        const Lanes capped = whole < alpha ? whole : alpha;
        const Lanes placed = __builtin_shufflevector(capped, capped, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9,
                                                     8, 11, 14, 13, 12, 15);
        const Bytes pixels = __builtin_convertvector(placed, Bytes);
        std::memcpy(to + x, &pixels, sizeof(pixels));
    }
    for (; x < count; ++x, in += kChannels) {
        const int alpha = std::min(255, (in[3] + 128) >> 8);
        to[x] = qRgba(std::min(alpha, (in[0] + 128) >> 8), std::min(alpha, (in[1] + 128) >> 8),
                      std::min(alpha, (in[2] + 128) >> 8), alpha);
    }
}

// The blur's passes and padding for the pixels; the plane's memory not yet had.
PlaneBlur planeBlur(const QImage& pixels, double sigma, Edge edge)
{
    PlaneBlur blur;
    blur.passes = blurPasses(sigma);
    blur.edge = edge;
    for (const BlurPass& pass : blur.passes)
        blur.reach += pass.reach();
    blur.w = pixels.width();
    blur.h = pixels.height();
    blur.pw = blur.w + 2 * blur.reach;
    blur.ph = blur.h + 2 * blur.reach;
    blur.strips = (blur.pw + kBand - 1) / kBand;
    return blur;
}

// A large deviation blurred at a reduced scale. Its Gaussian holds no detail finer than a
// fifth of the deviation, so the pixels are averaged in blocks of d × d (d that fifth,
// whole), the blocks blurred with a Gaussian, and the result read between the blocks'
// centres, linearly. The variances of the three add up to sigma²; the reading between
// centres departs from the Gaussian by at most d² / 12 times the blur's curvature, a fifth
// of a byte step at a hard edge of full contrast with d a fifth of sigma. Each output pixel
// is the same whatever part of the blur is made and however the work is shared: the blocks
// lie on a grid fixed at the picture's origin and every sum is taken in one order.
constexpr double kScaledFrom = 10.0;

// Each pixel's four bytes added to the four sums of its column, in the order they lie in
// memory (blue, green, red, alpha).
VELTRIN_VECTOR_CLONES void
addedRow(const QRgb* row, std::uint32_t* __restrict sums, int count)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
    for (int k = 0; k < count * kChannels; ++k)
        sums[k] += bytes[k];
}

// Whole blocks' means from their columns' sums (four a column): block b is the d columns
// from b d, each sum times `scale`.
VELTRIN_VECTOR_CLONES void
blockMeans(const std::uint32_t* __restrict columns, int d, int blocks, float scale,
           float* __restrict to)
{
    for (int b = 0; b < blocks; ++b) {
        std::uint32_t sum[kChannels] = {};
        const std::uint32_t* column = columns + std::size_t(b) * std::size_t(d) * kChannels;
        for (int x = 0; x < d; ++x)
            for (int k = 0; k < kChannels; ++k)
                sum[k] += column[std::size_t(x) * kChannels + std::size_t(k)];
        for (int k = 0; k < kChannels; ++k)
            to[std::size_t(b) * kChannels + std::size_t(k)] = float(sum[k]) * scale;
    }
}

// out[j][e] = the sum over k of weights[k] in[j + k][e], in that order, for the `width`
// samples of `rows` rows (rows `stride` samples apart).
constexpr int kColumnRun = 64;
VELTRIN_VECTOR_CLONES void
weightedColumns(const float* __restrict in, std::size_t stride, const float* __restrict weights,
                int taps, float* __restrict out, int rows, int width)
{
    for (int j = 0; j < rows; ++j) {
        float sums[kColumnRun] = {};
        if (width == kColumnRun) {
            for (int k = 0; k < taps; ++k) {
                const float* row = in + std::size_t(j + k) * stride;
                const float weight = weights[k];
                for (int e = 0; e < kColumnRun; ++e)
                    sums[e] += weight * row[e];
            }
        } else {
            for (int k = 0; k < taps; ++k) {
                const float* row = in + std::size_t(j + k) * stride;
                const float weight = weights[k];
                for (int e = 0; e < width; ++e)
                    sums[e] += weight * row[e];
            }
        }
        std::memcpy(out + std::size_t(j) * stride, sums, sizeof(float) * std::size_t(width));
    }
}

// Pixels read between two blurred blocks each, rounded to premultiplied bytes (alpha at
// most 255, each colour at most alpha): pixel c is before[c] times the block at row +
// block[c] and past[c] times the next one (each weight given for its four channels), plus
// a half, truncated. Four pixels at a time in the lanes of a vector; the same operations,
// unfused, for the pixels left over.
VELTRIN_VECTOR_CLONES void
interpolatedPixels(const float* row, const int* block, const float* before, const float* past,
                   QRgb* to, int count)
{
    using Floats = float __attribute__((vector_size(16 * sizeof(float))));
    using Ints = std::int32_t __attribute__((vector_size(16 * sizeof(std::int32_t))));
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Four = float __attribute__((vector_size(4 * sizeof(float))));
    using Eight = float __attribute__((vector_size(8 * sizeof(float))));
    int c = 0;
    for (; c + 4 <= count; c += 4) {
        // The four pixels' blocks side by side in lanes, put together in registers (written
        // to memory in parts and read back whole, they would wait on each other). (Written
        // out rather than in a helper: a vector returned by a function made for another
        // vector unit, as unoptimised builds make it, is returned differently.)
        Four l[4], r[4];
        for (int k = 0; k < 4; ++k) {
            std::memcpy(&l[k], row + block[c + k], sizeof(Four));
            std::memcpy(&r[k], row + block[c + k] + kChannels, sizeof(Four));
        }
        const Eight leftLow = __builtin_shufflevector(l[0], l[1], 0, 1, 2, 3, 4, 5, 6, 7);
        const Eight leftHigh = __builtin_shufflevector(l[2], l[3], 0, 1, 2, 3, 4, 5, 6, 7);
        const Eight rightLow = __builtin_shufflevector(r[0], r[1], 0, 1, 2, 3, 4, 5, 6, 7);
        const Eight rightHigh = __builtin_shufflevector(r[2], r[3], 0, 1, 2, 3, 4, 5, 6, 7);
        const Floats left = __builtin_shufflevector(leftLow, leftHigh, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                    9, 10, 11, 12, 13, 14, 15);
        const Floats right = __builtin_shufflevector(rightLow, rightHigh, 0, 1, 2, 3, 4, 5, 6, 7,
                                                     8, 9, 10, 11, 12, 13, 14, 15);
        Floats w0, w1;
        std::memcpy(&w0, before + std::size_t(c) * kChannels, sizeof(w0));
        std::memcpy(&w1, past + std::size_t(c) * kChannels, sizeof(w1));
        const Floats v = w0 * left + w1 * right + 0.5f;
        const Ints whole = __builtin_convertvector(v, Ints);
        Ints alpha = __builtin_shufflevector(whole, whole, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11,
                                             15, 15, 15, 15);
        alpha = alpha < 255 ? alpha : 255;
        const Ints capped = whole < alpha ? whole : alpha;
        const Bytes pixels = __builtin_convertvector(capped, Bytes);
        std::memcpy(to + c, &pixels, sizeof(pixels));
    }
    for (; c < count; ++c) {
        int v[kChannels];
        for (int k = 0; k < kChannels; ++k) {
            const std::size_t at = std::size_t(c) * kChannels + std::size_t(k);
            v[k] = int(before[at] * row[block[c] + k] + past[at] * row[block[c] + kChannels + k]
                       + 0.5f);
        }
        const int alpha = std::min(255, v[3]);
        const std::uint8_t bytes[4] = {std::uint8_t(std::min(alpha, v[0])),
                                       std::uint8_t(std::min(alpha, v[1])),
                                       std::uint8_t(std::min(alpha, v[2])), std::uint8_t(alpha)};
        std::memcpy(to + c, bytes, sizeof(bytes));
    }
}

// floor(a / b) for b > 0.
int floorDivided(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The size of the blocks, the deviation of their Gaussian and its reach, in blocks.
struct BlockBlur
{
    int d = 0;
    double sigma = 0.0;
    int reach = 0;
};

BlockBlur blockBlur(double sigma)
{
    BlockBlur blur;
    blur.d = std::max(2, int(std::floor(sigma / 5.0)));
    const double dd = double(blur.d) * blur.d;
    blur.sigma = std::sqrt((sigma * sigma - (dd - 1.0) / 12.0 - dd / 6.0) / dd);
    blur.reach = int(std::ceil(4.0 * blur.sigma));
    return blur;
}

// `at` is where the pixels' top-left pixel lies in the picture they come from: the blocks
// lie on a grid from the picture's origin, so that parts of one picture blurred apart meet
// without a seam.
QImage scaledGaussianBlur(const QImage& pixels, double sigma, Edge edge, const QRect& made,
                          const QPoint& grown, const QPoint& at)
{
    // Beyond any picture's size; the grid's positions stay far within whole numbers.
    if (!(sigma < 1e6))
        return {};
    const BlockBlur block = blockBlur(sigma);
    const int d = block.d, reach = block.reach;
    const std::vector<float> weights = gaussianWeights(block.sigma, reach);
    // Block i covers the pixels' columns i d to i d + d - 1; pixel x lies between the
    // centres of blocks floor((2x - d + 1) / 2d) and the next.
    const auto blockBefore = [d](int x) { return floorDivided(2 * x - d + 1, 2 * d); };
    const auto past = [d](int x, int block) {
        return float(double(2 * x - d + 1 - 2 * d * block) / double(2 * d));
    };
    // In the picture's coordinates; the pixels' own column x is the picture's x - at.x().
    const QRect area = made.translated(at - grown);
    const int ib0 = blockBefore(area.left()), ib1 = blockBefore(area.right()) + 1;
    const int jb0 = blockBefore(area.top()), jb1 = blockBefore(area.bottom()) + 1;
    const int is0 = ib0 - reach, js0 = jb0 - reach;
    const int bw = ib1 - ib0 + 1, bh = jb1 - jb0 + 1;
    const int sw = bw + 2 * reach, sh = bh + 2 * reach;
    const int w = pixels.width(), h = pixels.height();
    const bool clamp = edge == Edge::Clamp;

    // Every value is written before it is read (and first by the thread that works on it).
    QImage out = newPixels(made.size());
    const LargeArray<float> blocks =
        largeArray<float>(std::size_t(sw) * std::size_t(sh) * kChannels);
    const LargeArray<float> across =
        largeArray<float>(std::size_t(bw) * std::size_t(sh) * kChannels);
    const LargeArray<float> blurred =
        largeArray<float>(std::size_t(bw) * std::size_t(bh) * kChannels);
    if (out.isNull() || !blocks || !across || !blurred)
        return {};

    // The blocks' means: each block row's pixel rows added column by column (rows beyond
    // the pixels repeating the edge one, or nothing), then each block's columns. The blocks
    // within the pixels' columns, from the first whose first column is at or past theirs to
    // the last whose last column is within them, at once; those at or beyond their edges
    // a column at a time, alike.
    const float perPixel = float(1.0 / (double(d) * d));
    const int inside0 = std::clamp(floorDivided(at.x() - 1, d) + 1 - is0, 0, sw);
    const int inside1 = std::clamp(floorDivided(at.x() + w, d) - is0, inside0, sw);
    forEachBand(sh, [&](int begin, int end) {
        std::vector<std::uint32_t> columns(std::size_t(w) * kChannels);
        const auto edgeBlock = [&](int i, float* to) {
            std::uint32_t sum[kChannels] = {};
            const int x0 = (is0 + i) * d - at.x();
            for (int x = x0; x < x0 + d; ++x) {
                const int sx = clamp ? std::clamp(x, 0, w - 1) : x;
                if (sx < 0 || sx >= w)
                    continue;
                for (int k = 0; k < kChannels; ++k)
                    sum[k] += columns[std::size_t(sx) * kChannels + std::size_t(k)];
            }
            for (int k = 0; k < kChannels; ++k)
                to[std::size_t(i) * kChannels + std::size_t(k)] = float(sum[k]) * perPixel;
        };
        for (int j = begin; j < end; ++j) {
            std::fill(columns.begin(), columns.end(), 0u);
            for (int y = (js0 + j) * d - at.y(); y < (js0 + j + 1) * d - at.y(); ++y) {
                const int sy = clamp ? std::clamp(y, 0, h - 1) : y;
                if (sy >= 0 && sy < h)
                    addedRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(sy)),
                             columns.data(), w);
            }
            float* to = blocks.get() + std::size_t(j) * sw * kChannels;
            for (int i = 0; i < inside0; ++i)
                edgeBlock(i, to);
            if (inside1 > inside0)
                blockMeans(columns.data()
                               + std::size_t((is0 + inside0) * d - at.x()) * kChannels,
                           d, inside1 - inside0, perPixel, to + std::size_t(inside0) * kChannels);
            for (int i = inside1; i < sw; ++i)
                edgeBlock(i, to);
        }
    });
    // Blurred along the rows, then down the columns, each sum in the order of its weights.
    const std::size_t acrossRow = std::size_t(bw) * kChannels;
    forEachBand(sh, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const float* from = blocks.get() + std::size_t(j) * sw * kChannels;
            float* to = across.get() + std::size_t(j) * acrossRow;
            std::fill(to, to + acrossRow, 0.0f);
            for (int k = 0; k <= 2 * reach; ++k)
                addWeighted(to, from + std::size_t(k) * kChannels, weights[std::size_t(k)],
                            acrossRow);
        }
    });
    // Down the columns a few at a time, so that the rows of a run of columns stay in a near
    // cache through all the sums.
    const int runs = int((acrossRow + kColumnRun - 1) / kColumnRun);
    forEachBand(runs, [&](int begin, int end) {
        for (int run = begin; run < end; ++run) {
            const std::size_t first = std::size_t(run) * kColumnRun;
            weightedColumns(across.get() + first, acrossRow, weights.data(), 2 * reach + 1,
                            blurred.get() + first, bh,
                            int(std::min<std::size_t>(kColumnRun, acrossRow - first)));
        }
    });
    // Read between the blocks' centres.
    std::vector<int> columnBlock(std::size_t(made.width()));
    std::vector<float> columnBefore(columnBlock.size() * kChannels),
        columnPast(columnBlock.size() * kChannels);
    for (int c = 0; c < made.width(); ++c) {
        const int x = area.left() + c;
        const int block = blockBefore(x);
        const float after = past(x, block);
        columnBlock[std::size_t(c)] = (block - ib0) * kChannels;
        std::fill_n(columnPast.begin() + std::ptrdiff_t(c) * kChannels, kChannels, after);
        std::fill_n(columnBefore.begin() + std::ptrdiff_t(c) * kChannels, kChannels,
                    1.0f - after);
    }
    uchar* const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    forEachBand(made.height(), [&](int begin, int end) {
        std::vector<float> row(acrossRow);
        for (int r = begin; r < end; ++r) {
            const int y = area.top() + r;
            const int block = blockBefore(y);
            const float below = past(y, block), above = 1.0f - below;
            const float* a = blurred.get() + std::size_t(block - jb0) * acrossRow;
            const float* b = a + acrossRow;
            for (std::size_t e = 0; e < acrossRow; ++e)
                row[e] = above * a[e] + below * b[e];
            interpolatedPixels(row.data(), columnBlock.data(), columnBefore.data(),
                               columnPast.data(), reinterpret_cast<QRgb*>(bits + r * stride),
                               made.width());
        }
    });
    return out;
}

} // namespace

BlurredPlane gaussianBlurPlane(const QImage& pixels, double sigma, Edge edge, int* grownBy)
{
    PlaneBlur blur = planeBlur(pixels, sigma, edge);
    if (grownBy)
        *grownBy = edge == Edge::Transparent ? blur.reach : 0;
    if (pixels.isNull())
        return {};

    BlurredPlane plane;
    plane.samples =
        largeArray<Sample>(std::size_t(blur.strips) * std::size_t(blur.ph) * kBandSamples);
    if (!plane.samples)
        return {};
    plane.rows = blur.ph;
    plane.offset = edge == Edge::Clamp ? QPoint(blur.reach, blur.reach) : QPoint();
    plane.size = edge == Edge::Clamp ? QSize(blur.w, blur.h) : QSize(blur.pw, blur.ph);
    blur.samples = plane.samples.get();
    if (!blur.blurRows(pixels))
        return {};
    const bool blurred = blur.blurColumns([&blur](int s, const Sample* result) {
        Sample* strip = blur.strip(s);
        if (result != strip)
            std::memcpy(strip, result, sizeof(Sample) * std::size_t(blur.ph) * kBandSamples);
    });
    if (!blurred)
        return {};
    return plane;
}

int gaussianBlurInfluence(double sigma)
{
    const int reach = planeBlur(QImage(), sigma, Edge::Transparent).reach;
    if (!(sigma >= kScaledFrom))
        return reach;
    // A block's pixels, its Gaussian's reach in blocks, and a block more read between.
    const BlockBlur block = blockBlur(sigma);
    return std::max(reach, (block.reach + 2) * block.d);
}

QImage gaussianBlur(const QImage& pixels, double sigma, Edge edge, int* grownBy, QRect* part,
                    const QPoint& at)
{
    if (!(sigma > 0.0)) {
        if (grownBy)
            *grownBy = 0;
        if (part)
            *part = pixels.rect();
        return pixels;
    }
    PlaneBlur blur = planeBlur(pixels, sigma, edge);
    if (grownBy)
        *grownBy = edge == Edge::Transparent ? blur.reach : 0;
    if (pixels.isNull())
        return {};
    const QPoint offset = edge == Edge::Clamp ? QPoint(blur.reach, blur.reach) : QPoint();
    const QSize size = edge == Edge::Clamp ? QSize(blur.w, blur.h) : QSize(blur.pw, blur.ph);
    // What is made, in the result's pixels: the part asked for (a transparent blur's result
    // starts its reach above and left of the pixels), else all of it.
    const QPoint grown = edge == Edge::Transparent ? QPoint(blur.reach, blur.reach) : QPoint();
    QRect made(QPoint(0, 0), size);
    if (part) {
        const QRect asked = part->translated(grown) & made;
        if (!asked.isEmpty())
            made = asked;
        *part = made.translated(-grown);
    }
    if (sigma >= kScaledFrom)
        return scaledGaussianBlur(pixels, sigma, edge, made, grown, at);
    // Only the strips holding its columns.
    blur.firstStrip = (made.left() + offset.x()) / kBand;
    blur.strips = (made.right() + offset.x()) / kBand - blur.firstStrip + 1;
    const LargeArray<Sample> samples =
        largeArray<Sample>(std::size_t(blur.strips) * std::size_t(blur.ph) * kBandSamples);
    if (!samples)
        return {};
    blur.samples = samples.get();
    QImage out = newPixels(made.size());
    if (out.isNull() || !blur.blurRows(pixels))
        return {};
    // Each strip's columns rounded to bytes as soon as they are blurred, straight into the
    // picture's rows.
    uchar* const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const bool blurred = blur.blurColumns([&](int s, const Sample* result) {
        const int x0 = std::max(made.left(), s * kBand - offset.x());
        const int x1 = std::min(made.right() + 1, (s + 1) * kBand - offset.x());
        for (int y = made.top(); y <= made.bottom(); ++y) {
            const Sample* in = result + std::size_t(y + offset.y()) * kBandSamples
                               + std::size_t(x0 + offset.x() - s * kBand) * kChannels;
            roundedPixels(
                in, reinterpret_cast<QRgb*>(bits + (y - made.top()) * stride) + (x0 - made.left()),
                x1 - x0);
        }
    });
    if (!blurred)
        return {};
    return out;
}

} // namespace platform::kernels
