// Speed of the contacts and the merge: reading 30,000 vCards from one file and from 300
// files (with the peak resident memory), reading a 30,000-row and a 100,000-row CSV, the
// search "ann smi" and each people order over 30,000 people, and merging a text box of
// three fields for one record (copy, substitution, layout). Goals: bench/targets.txt.

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "merge/LBMergeServices.h"
#include "merge/LBRenderingView.h"
#include "merge/MergeClasses.h"
#include "platform/core/ContactStore.h"
#include "platform/core/DelimitedText.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UndoManager.h"
#include "platform/core/VCardReader.h"
#include "platform/text/AttributedString.h"
#include "window/LBWindowController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <benchmark/benchmark.h>

#include "support/PeakMemory.h"

namespace {

// The count each vCard benchmark and the shared store are checked against; both vCard folders hold
// exactly this many cards.
constexpr int kPeople = 30000;

// 21 first names: with the 18 last names below they give 378 name pairs before a pair repeats.
const char* const kFirst[] = {"Ann",  "Bob", "Cy",   "Dana", "Eli", "Fay",  "Gus",
                              "Hana", "Ivo", "Jade", "Kim",  "Lou", "Mia",  "Ned",
                              "Ola",  "Pia", "Quin", "Rae",  "Sol", "Tess", "Uma"};
const char* const kLast[] = {"Smith", "Jones",  "Brown", "Lee",   "Cole",  "Young",
                             "Adams", "Baker",  "Clark", "Davis", "Evans", "Fox",
                             "Green", "Harris", "Irwin", "Jacks", "King",  "Lopez"};

// One vCard 3.0 text, CRLF-ended, whose names, phones and UID all differ by index. The number on
// the last name is i / 378, so names stay distinct: for i = 400, "Bob" (400 % 21 = 1), "Jones"
// ((400 / 21) % 18 = 1) and 400 / 378 = 1 give "Bob Jones1".
QByteArray card(int i)
{
    const QByteArray first = kFirst[i % 21];
    const QByteArray last = QByteArray(kLast[(i / 21) % 18]) + QByteArray::number(i / 378);
    QByteArray c = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:person-" + QByteArray::number(i)
                   + "\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last + "\r\n";
    // Only every seventh person has an organisation, so the reader meets cards with and without
    // that line.
    if (i % 7 == 0)
        c += "ORG:Example Works " + QByteArray::number(i % 50) + ";Sales\r\n";
    c += "TEL;TYPE=work:+1 555 " + QByteArray::number(1000000 + i) + "\r\n";
    c += "TEL;TYPE=cell:+1 555 " + QByteArray::number(2000000 + i) + "\r\n";
    c += "EMAIL;TYPE=INTERNET,HOME:" + first.toLower() + "." + last.toLower() + "@example.org\r\n";
    // The street number cycles every 900 people and the ZIP code every 999, so addresses repeat
    // while names do not.
    c += "ADR;TYPE=home:;;" + QByteArray::number(i % 900 + 1) + " Market Street;Springfield;IL;"
         + QByteArray::number(60000 + i % 999) + ";USA\r\n";
    // The comma is written backslash-escaped, as vCard text values require, so the reader's
    // unescaping is part of every card.
    c += "NOTE:Met at the fair\\, said hello\r\nEND:VCARD\r\n";
    return c;
}

const QByteArray& allCards()
{
    // Built once, on the first call, and then shared by every store made from it.
    static const QByteArray data = [] {
        QByteArray d;
        for (int i = 0; i < kPeople; ++i)
            d += card(i);
        return d;
    }();
    return data;
}

// Reads the folder of 30,000 people. Besides the time: peak_MiB, the process's peak resident
// memory, Qt's libraries and everything before included; start_MiB, that peak before the
// first reading; and where the C library says, store_B_per_person, the heap a store keeps
// for each person read. The time is the reading's alone: each store is freed untimed.
void readFolder(benchmark::State& state, const QString& folder)
{
    // Read before the first iteration, so it shows what the process held before any store existed.
    state.counters["start_MiB"] = peakResidentMiB();
    for (auto _ : state) {
#ifdef __GLIBC__
        // Bytes the allocator has handed out; only the difference across the read counts, and the
        // counter keeps the last iteration's value.
        const size_t before = mallinfo2().uordblks;
#endif
        auto store = platform::ContactStore::readFolder(folder, nullptr, nullptr);
        // A missing store or a short count marks the run as failed instead of timing a partial
        // read.
        if (!store || store->people().size() != kPeople)
            state.SkipWithError("not every card was read");
#ifdef __GLIBC__
        state.counters["store_B_per_person"] =
            double(mallinfo2().uordblks - before) / double(kPeople);
#endif
        // The contacts show once the store is read; freeing one is no part of that wait.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peakResidentMiB();
}

// The folders of the two benchmarks, written once.
QString oneFileFolder()
{
    // Static, so the folder and its file last for the whole run and are written on the first call
    // only.
    static QTemporaryDir folder;
    static const bool written = [] {
        QFile file(folder.filePath(QStringLiteral("all.vcf")));
        file.open(QIODevice::WriteOnly);
        // All 30,000 cards go into this one file.
        for (int i = 0; i < kPeople; ++i)
            file.write(card(i));
        return true;
    }();
    Q_UNUSED(written);
    return folder.path();
}

QString manyFilesFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        // File f holds cards f × 100 to f × 100 + 99, so the 300 files carry the same 30,000
        // people as the single file.
        for (int f = 0; f < 300; ++f) {
            QFile file(folder.filePath(QStringLiteral("people-%1.vcf").arg(f)));
            file.open(QIODevice::WriteOnly);
            for (int i = f * 100; i < (f + 1) * 100; ++i)
                file.write(card(i));
        }
        return true;
    }();
    Q_UNUSED(written);
    return folder.path();
}

void BM_ReadVCardsOneFile(benchmark::State& state)
{
    readFolder(state, oneFileFolder());
}

void BM_ReadVCards300Files(benchmark::State& state)
{
    readFolder(state, manyFilesFolder());
}

void BM_ReadCSV(benchmark::State& state)
{
    // Built outside the timed loop; each row has four fields, the second quoted because it holds a
    // comma.
    QByteArray data;
    for (qint64 r = 0; r < state.range(0); ++r)
        data += QByteArray::number(100000 + r) + ",\"Example, Jordan " + QByteArray::number(r)
                + "\"," + QByteArray::number(r % 997 + 1) + " Market Street,Springfield\r\n";
    for (auto _ : state) {
        const auto text = platform::DelimitedText::read(data, QLatin1Char(','));
        if (!text || text->recordCount() != state.range(0))
            state.SkipWithError("not every record was read");
        benchmark::DoNotOptimize(text->flattened());
    }
    // Together with the two Args and Complexity(oN), this lets the library fit the time against
    // the row count.
    state.SetComplexityN(state.range(0));
}

// Parses the shared text directly rather than a folder, so the search, sort and merge benchmarks
// start from the same people.
std::unique_ptr<platform::ContactStore> bigStore()
{
    auto store = std::make_unique<platform::ContactStore>();
    for (const auto& person :
         platform::VCardReader::read(allCards(), QStringLiteral("all.vcf"), nullptr))
        store->addPerson(person);
    return store;
}

void BM_SearchAnnSmi(benchmark::State& state)
{
    // Static: the store is parsed once and kept for every later run of this benchmark.
    static const auto store = bigStore();
    LBWindowController* controller = new LBWindowController;
    LBMergeServices services(*controller);
    services.setContactStore(store.get());
    qsizetype found = 0;
    for (auto _ : state)
        found =
            services.recordsMatchingSearchStr(QStringLiteral("ann smi"), store->people()).size();
    // Taken from the last iteration; it confirms the search found people without its result being
    // optimised away.
    state.counters["found"] = double(found);
    delete controller;
}

void BM_SortPeople(benchmark::State& state)
{
    static const auto store = bigStore();
    for (auto _ : state) {
        // A fresh copy each iteration, so every sort starts from the store's order and not from
        // the previous result.
        QList<platform::ContactPersonPtr> people = store->people();
        LBMergeServices::sortPeople(people, state.range(0));
        benchmark::DoNotOptimize(people);
    }
}

QVariantList fieldList(const QString& resource)
{
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    const auto list = platform::PropertyList::read(file.readAll(), nullptr);
    // A file that does not parse gives an empty field list.
    return list ? list->toList() : QVariantList();
}

// One label of a three-field box (first name, last name, city) merged for a record.
void BM_MergeThreeFieldBox(benchmark::State& state)
{
    using List = LBProcessState::FieldsList;
    // The three field lists are process-wide and must be filled before the field attributes below
    // are looked up.
    LBProcessState::fieldsList(List::Standard) = fieldList(QStringLiteral(":/Fields.plist"));
    LBProcessState::fieldsList(List::My) = fieldList(QStringLiteral(":/MyFields.plist"));
    LBProcessState::fieldsList(List::Misc) = fieldList(QStringLiteral(":/MiscFields.plist"));
    static const auto store = bigStore();
    registerMergeClasses();
    // Every merge service made for a window gets the shared store with its first 100 people
    // selected; this is cleared at the end so later benchmarks do not inherit it.
    MergeServices::setFactory([](LBWindowController& window) {
        auto made = std::make_unique<LBMergeServices>(window);
        made->setContactStore(store.get());
        made->setSelectedPeople(store->people().mid(0, 100));
        return made;
    });
    LBDocument document;
    auto* controller = new LBWindowController;
    document.addWindowController(controller);
    controller->scanGraphicsForContactFields();
    platform::AttributedString text;
    const QVariantMap font{
        {platform::FontAttributeName, QFont(QStringLiteral("Liberation Sans"), 12)}};
    // Each field name carries its field attribute and is followed by a newline carrying only the
    // font, giving three lines.
    for (const char* name : {"First Name", "Last Name", "City"}) {
        QVariantMap attributes = font;
        attributes.insert(LBQFieldAttributeName,
                          LBMergeServices::fieldAttributeForFieldString(QLatin1String(name)));
        text.appendAttributedString(platform::AttributedString(QLatin1String(name), attributes));
        text.appendAttributedString(platform::AttributedString(QStringLiteral("\n"), font));
    }
    auto box = std::make_shared<LBTextArea>();
    box->setBoundsNoOtherChanges(QRectF(8, 6, 150, 60));
    box->setContents(text);
    LBRenderingView view(QRectF(0, 0, 612, 792), document.documentGraphics());
    view.setContactServer(controller);
    qint64 record = 0;
    for (auto _ : state) {
        // Cycles through the 100 selected people, so record 100 merges the same person as record
        // 0.
        view.setContactIndex(record++ % 100);
        const LBGraphicPtr drawn = view.textObjectForDrawing(box);
        // The layout the drawing needs.
        benchmark::DoNotOptimize(static_cast<LBTextArea&>(*drawn).textHeight());
    }
    MergeServices::setFactory({});
}

} // namespace

// Three iterations are fixed because each one reads 30,000 cards.
BENCHMARK(BM_ReadVCardsOneFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadVCards300Files)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCSV)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SearchAnnSmi)->Unit(benchmark::kMillisecond);
// Runs orders 0, 1, 2 and 3, one benchmark each.
BENCHMARK(BM_SortPeople)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeThreeFieldBox)->Unit(benchmark::kMicrosecond);
