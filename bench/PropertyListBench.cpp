// Speed of the old-style property-list text reader and writer on a document the size of
// a large design: a graphics list of pages of layers of graphic dictionaries. The reader
// is paired with a plain tokenizer over the same bytes (no values built), the floor any
// reader of the form stands on. The same document in the XML form is read too, paired with
// expat passing over it with handlers that do nothing.

#include "support/PlainText.h"

#include "platform/core/PropertyList.h"
#include "platform/core/TextForms.h"
#include "platform/core/XmlParser.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <benchmark/benchmark.h>

namespace {

// Builds one graphic dictionary whose values depend on n, so graphics differ from one another
// while all share the same keys and size.
QVariantMap graphic(int n)
{
    // 60 keys. Each gets a value by its position in this list, not by its meaning: "Class", for
    // example, gets a rectangle string.
    static const char* const names[] = {"Class",
                                        "Bounds",
                                        "FillColor",
                                        "StrokeColor",
                                        "Rotation",
                                        "Text",
                                        "Name",
                                        "Hidden",
                                        "Locked",
                                        "StrokeWidth",
                                        "Alpha",
                                        "ShadowInfo",
                                        "GroupBounds",
                                        "GroupMember",
                                        "GroupCount",
                                        "ImagePath",
                                        "ImageData",
                                        "Flipped",
                                        "ReflectionHeight",
                                        "ReflectionAlpha",
                                        "Modifier1",
                                        "Modifier2",
                                        "Mask",
                                        "CornerRadius",
                                        "DashPattern",
                                        "LineCap",
                                        "LineJoin",
                                        "ArrowStart",
                                        "ArrowEnd",
                                        "ArrowSize",
                                        "Font",
                                        "FontSize",
                                        "Alignment",
                                        "Kerning",
                                        "TextResizeMask",
                                        "TextHeight",
                                        "FieldName",
                                        "FieldType",
                                        "BarcodeType",
                                        "BarcodeData",
                                        "Filter",
                                        "FilterAmount",
                                        "Brightness",
                                        "Contrast",
                                        "Saturation",
                                        "Hue",
                                        "Exposure",
                                        "Sharpen",
                                        "Blur",
                                        "Crop",
                                        "Original Bounds",
                                        "Special Image Type",
                                        "Image Kind",
                                        "Scale",
                                        "Opacity",
                                        "Gradient",
                                        "GradientAngle",
                                        "GradientStart",
                                        "GradientEnd",
                                        "Tag"};
    QVariantMap map;
    int i = 0;
    for (const char* name : names) {
        const QString key = QString::fromLatin1(name);
        // The kind of value cycles through six in turn. With 60 keys, each kind is used exactly 10
        // times per graphic.
        switch (i++ % 6) {
        // The rectangle's x is offset by n, so no two graphics write the same bounds text.
        case 0: map.insert(key, platform::stringFromRect(QRectF(10 + n, 20, 100, 50.5))); break;
        case 1:
            // The same fixed bytes go into every graphic, so the writer and reader handle data
            // values as well as strings.
            map.insert(key, QByteArray::fromHex("040b747970656473747265616d8103e88401"
                                                "40848484074e53436f6c6f7200848408"));
            break;
        // n % 360 keeps this number in 0..359, whatever n is.
        case 2: map.insert(key, platform::format2f(n % 360)); break;
        case 3: map.insert(key, QString::number(n)); break;
        case 4: map.insert(key, QStringLiteral("LBTextArea")); break;
        default:
            // Text outside ASCII, with typographic quotes, makes the writer quote and escape it.
            // %1 is filled with n.
            map.insert(
                key,
                QString::fromUtf8("Caf\u00e9 \u201cMain Street\u201d %1, K\u00f8benhavn").arg(n));
            break;
        }
    }
    return map;
}

// Builds a GraphicsList of 4 pages of 2 layers, sized to roughly targetBytes of text. For 5 MiB:
// 5242880 / 3900 = 1344 graphics, 168 per layer. Integer division drops any remainder, and a
// target under 31,200 bytes gives empty layers.
QVariantMap document(qsizetype targetBytes)
{
    // One graphic takes about 3.9 KB of text; 4 pages of 2 layers share them out.
    const int graphics = int(targetBytes / 3900);
    QVariantList pages;
    int n = 0;
    for (int page = 0; page < 4; ++page) {
        QVariantList layers;
        for (int layer = 0; layer < 2; ++layer) {
            QVariantList list;
            // n keeps counting across layers and pages, so every graphic in the document is
            // distinct.
            for (int i = 0; i < graphics / 8; ++i)
                list.append(graphic(n++));
            layers.append(QVariant(list));
        }
        pages.append(QVariant(layers));
    }
    return QVariantMap{{QStringLiteral("GraphicsList"), pages}};
}

const QVariantMap& sampleDocument()
{
    // Built once on first use and shared by every benchmark, so building the document is never
    // timed.
    static const QVariantMap map = document(5 * 1024 * 1024);
    return map;
}

void BM_WriteText(benchmark::State& state)
{
    // Wrapped once outside the loop, so only the writing is timed.
    const QVariant value(sampleDocument());
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = platform::PropertyList::toText(value);
        // The output is the same size on every iteration, so the last size stands for all of them.
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    // Turns the timing into a throughput figure: bytes written per second.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["document_bytes"] = double(bytes);
}

void BM_ReadText(benchmark::State& state)
{
    // The reader is given exactly what the writer produces, made before timing starts.
    const QByteArray text = platform::PropertyList::toText(QVariant(sampleDocument()));
    for (auto _ : state) {
        std::optional<QVariant> value = platform::PropertyList::fromText(text);
        // A failed read marks the benchmark as skipped and leaves the loop at once, rather than
        // timing further failures.
        if (!value) {
            state.SkipWithError("the document did not read");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["document_bytes"] = double(text.size());
}

void BM_ReadText_Baseline(benchmark::State& state)
{
    const QByteArray text = platform::PropertyList::toText(QVariant(sampleDocument()));
    // Counts tokens over the same bytes without building any values. The count goes to
    // DoNotOptimize so the pass cannot be dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(plainTokenCount(text));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["document_bytes"] = double(text.size());
}

void BM_ReadXml(benchmark::State& state)
{
    // The same document in XML form, made once, untimed.
    const QByteArray xml = platform::PropertyList::toXml(QVariant(sampleDocument()));
    for (auto _ : state) {
        std::optional<QVariant> value = platform::PropertyList::fromXml(xml);
        if (!value) {
            state.SkipWithError("the document did not read");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
    state.counters["document_bytes"] = double(xml.size());
}

// Its three handlers do nothing, so a parse through it costs only the parser's own pass over the
// bytes.
class IgnoringParser : public platform::XmlParser
{
    void startElement(QByteArrayView, const platform::XmlAttributes&) override {}
    void endElement(QByteArrayView) override {}
    void characters(QByteArrayView) override {}
};

void BM_ReadXml_Baseline(benchmark::State& state)
{
    const QByteArray xml = platform::PropertyList::toXml(QVariant(sampleDocument()));
    IgnoringParser parser;
    // One parser is reused for every iteration. Its result is kept live so the parse is not
    // optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parse(xml));
    state.SetBytesProcessed(state.iterations() * xml.size());
    state.counters["document_bytes"] = double(xml.size());
}

} // namespace

// All five benchmarks share one document, so writing, reading and the baselines can be compared in
// milliseconds and bytes per second.
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXml_Baseline)->Unit(benchmark::kMillisecond);
