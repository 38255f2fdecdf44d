// Barcodes filled from records: the text each record gives them, what the design shows of
// them, and what the window tells before printing or exporting when a record's barcode
// would not come out whole. A record's barcode is drawn where the design's stands, at the
// design's scale, so a longer text makes a wider barcode: past the label's left or right
// edge its bars are cut, and no reader reads a barcode with bars missing. Its height is the
// same for every text. The design shows the barcode of one record as it prints (the first,
// or the one whose label the user clicked in the preview) and marks how far the widest
// record's reaches. A text that is no barcode of its kind makes none.

#include "merge/LBMergeServices.h"

#include "canvas/LBGraphicView.h"
#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "merge/LBExportPanel.h"
#include "merge/LBRenderingView.h"
#include "platform/core/Error.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "shapes/LBBarcodeImage.h"
#include "window/DesignModeController.h"
#include "window/LBWindowController.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace {

QString barcodeDialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// A picture edge a rounding past the label's is still on it.
constexpr double kEdgeTolerance = 0.01;
// Records named in the alert for one barcode; the others are counted.
constexpr qsizetype kNamedRecords = 5;
// Characters of a record's text shown; a longer one is cut short.
constexpr qsizetype kShownTextLength = 40;

// The kind of barcode as the user knows it.
QString kindName(qint32 barcodeType)
{
    static constexpr std::array<const char*, 16> names{"Code 39",
                                                       "Code 128",
                                                       "Code 39 Extended",
                                                       "Interleaved 2 of 5",
                                                       "Industrial 2 of 5",
                                                       "UPC-A",
                                                       "UPC-E",
                                                       "EAN-13",
                                                       "EAN-8",
                                                       "POSTNET",
                                                       "Modified Plessey",
                                                       "Modified Plessey Hex",
                                                       "Codabar",
                                                       "Royal Mail",
                                                       "PLANET",
                                                       "Japan Post"};
    if (barcodeType < 0 || barcodeType >= qint32(names.size()))
        return barcodeDialogString(QStringLiteral("barcode"));
    return QString::fromLatin1(names[std::size_t(barcodeType)]);
}

// "record 2 (“LAB-2026-000123”), record 7 (“”) and 12 more": numbered from 1, as the user
// counts the rows of the records, with the text each gives.
QString namedRecords(const QList<qint64>& records, const std::function<QString(qint64)>& textOf)
{
    QStringList named;
    for (qsizetype i = 0; i < records.size() && i < kNamedRecords; ++i) {
        QString text = textOf(records[i]);
        if (text.size() > kShownTextLength)
            text = text.left(kShownTextLength - 1) + QChar(0x2026);
        // (All at once: a text holding "%2" is shown as it is.)
        named << barcodeDialogString(QStringLiteral("record %1 (\u201c%2\u201d)"))
                     .arg(QString::number(records[i] + 1), text);
    }
    QString list = named.join(QStringLiteral(", "));
    if (records.size() > kNamedRecords)
        list = barcodeDialogString(QStringLiteral("%1 and %2 more"))
                   .arg(list, QString::number(records.size() - kNamedRecords));
    return list;
}

// What a check measures of a barcode of the design: its kind, where its text comes from,
// where its pictures begin on the label and how much wider they are drawn than they are.
using BarcodeMeasured = std::tuple<qint32, qint32, qint64, qint64, double, double>;
BarcodeMeasured measuredOf(const LBBarcodeImage& barcode)
{
    return {barcode.barcodeType(),
            barcode.barcodeDataSource(),
            barcode.importFieldIndex(),
            barcode.addressBookFieldIndex(),
            barcode.bounds().x() - barcode.visiblePageOrigin().x(),
            barcode.drawnSizeOfPicture(QSizeF(1.0, 1.0)).width()};
}

// Tests only: what holds the steps of a long check (setBarcodeCheckGate()).
std::function<bool()>& barcodeCheckGate()
{
    static std::function<bool()> gate;
    return gate;
}

} // namespace

void LBMergeServices::setBarcodeCheckGate(std::function<bool()> mayStep)
{
    barcodeCheckGate() = std::move(mayStep);
}

qint64 LBMergeServices::mergedRecordCount()
{
    const LBDocument* doc = document();
    qint64 columns = 0;
    const QStringList records = doc ? doc->importTextArrayAndColumnCount(&columns) : QStringList();
    if (!records.isEmpty() && columns > 0)
        return records.size() / columns;
    return _window.foundOtherContactField() ? _selectedPeople.size() : 0;
}

std::optional<QString> LBMergeServices::barcodeTextOfRecord(const LBBarcodeImage& barcode,
                                                            qint64 record)
{
    QString text;
    if (barcode.barcodeDataSource() == LBBarcodeImage::ImportField) {
        if (const auto field = fieldForFieldName(barcode.importFieldStr(), nullptr))
            text = stringForImportField(*field, record);
    } else if (barcode.barcodeDataSource() == LBBarcodeImage::ContactCodeField) {
        if (const auto field = fieldForFieldName(barcode.addressBookFieldStr(), nullptr))
            for (const QChar c : stringForStandardField(*field, record))
                if (c.isDigit())
                    text.append(c);
    } else {
        return std::nullopt;
    }
    return text;
}

bool LBMergeServices::recordMakesNoBarcode(const LBGraphic& graphic, qint64 record)
{
    const auto* barcode = dynamic_cast<const LBBarcodeImage*>(&graphic);
    if (!barcode || barcode->barcodeDataSource() == LBBarcodeImage::FixedText || record < 0
        || record >= mergedRecordCount())
        return false;
    const std::optional<QString> text = barcodeTextOfRecord(*barcode, record);
    return text && !_barcodePictures.picture(barcode->barcodeType(), *text);
}

QList<LBMergeServices::BarcodeMisfit> LBMergeServices::barcodesFilledFromRecords()
{
    QList<BarcodeMisfit> barcodes;
    const LBDocument* doc = document();
    if (!doc || doc->documentGraphics().isEmpty())
        return barcodes;
    // The sheets draw the first face's layers that print, each graphic where it stands on
    // the page (a design canvas may show them moved).
    const LBDocument::Page& page = doc->documentGraphics().first();
    for (qint64 l = 0; l < page.size(); ++l) {
        if (!doc->layerAtIndexIsVisible(l, 0) || !doc->layerAtIndexWillPrint(l, 0))
            continue;
        for (const LBGraphicPtr& graphic : page[l]) {
            auto barcode = std::dynamic_pointer_cast<LBBarcodeImage>(graphic);
            if (barcode && barcode->barcodeDataSource() != LBBarcodeImage::FixedText)
                barcodes.append(BarcodeMisfit{barcode, {}, {}});
        }
    }
    return barcodes;
}

// ==== What the design shows of barcodes filled from records ==============================

bool LBMergeServices::RecordsStamp::operator==(const RecordsStamp& other) const
{
    return document.data() == other.document.data() && importRevision == other.importRevision
           && peopleRevision == other.peopleRevision && count == other.count;
}

LBMergeServices::RecordsStamp LBMergeServices::recordsStamp()
{
    // Imported records stand for the people, whichever are chosen; the people count only
    // while the design has contact fields (which the count tells).
    LBDocument* doc = document();
    qint64 columns = 0;
    const bool imported =
        doc && !doc->importTextArrayAndColumnCount(&columns).isEmpty() && columns > 0;
    return RecordsStamp{doc, imported ? doc->importTextRevision() : 0,
                        imported ? 0 : _peopleRevision, mergedRecordCount()};
}

void LBMergeServices::setRecordShownInDesign(qint64 record)
{
    _recordShownInDesign = std::max<qint64>(0, record);
    _recordShownStamp = recordsStamp();
}

qint64 LBMergeServices::recordShownInDesign()
{
    const RecordsStamp stamp = recordsStamp();
    return _recordShownStamp == stamp && _recordShownInDesign < stamp.count ? _recordShownInDesign
                                                                            : 0;
}

void LBMergeServices::redrawDesignForRecords()
{
    if (const DesignModeController* design = _window.editController())
        for (LBGraphicView* view : design->graphicViews())
            if (view)
                view->update();
}

std::optional<LBBarcodeImage::RecordPictures>
LBMergeServices::recordPicturesOfBarcode(const LBBarcodeImage& barcode)
{
    if (barcode.barcodeDataSource() == LBBarcodeImage::FixedText)
        return std::nullopt;
    const RecordsStamp stamp = recordsStamp();
    if (stamp.count <= 0)
        return std::nullopt;
    LBBarcodeImage::RecordPictures pictures;
    pictures.shown = substituteImageForGraphic(barcode, recordShownInDesign());

    if (!(_widestScansStamp == stamp)) {
        // Other records: what was being looked through is of no use.
        stopWidestScan();
        _widestScans.clear();
        _widestScansStamp = stamp;
    }
    const bool fromImport = barcode.barcodeDataSource() == LBBarcodeImage::ImportField;
    const auto key =
        std::make_tuple(barcode.barcodeType(), barcode.barcodeDataSource(),
                        fromImport ? barcode.importFieldIndex() : barcode.addressBookFieldIndex());
    auto [entry, added] = _widestScans.try_emplace(key);
    WidestScan& scan = entry->second;
    if (added) {
        scan.probe = std::make_shared<LBBarcodeImage>();
        scan.probe->setBarcodeType(barcode.barcodeType());
        scan.probe->setBarcodeDataSource(barcode.barcodeDataSource());
        scan.probe->setImportFieldIndex(barcode.importFieldIndex());
        scan.probe->setAddressBookFieldIndex(barcode.addressBookFieldIndex());
        scanForWidest(scan, std::min(stamp.count, WidestScanAtOnce));
    }
    if (scan.next < stamp.count && !_widestScan)
        startWidestScan();
    pictures.widest = scan.widest;
    return pictures;
}

void LBMergeServices::scanForWidest(WidestScan& scan, qint64 end)
{
    for (; scan.next < end; ++scan.next) {
        const std::optional<QString> text = barcodeTextOfRecord(*scan.probe, scan.next);
        if (!text)
            continue;
        const platform::ImagePtr picture =
            _widestScanPictures.picture(scan.probe->barcodeType(), *text);
        if (picture && picture->size().width() > scan.widest.width())
            scan.widest = picture->size();
    }
}

void LBMergeServices::startWidestScan()
{
    // The rest of the records a slice a step, unseen: an operation of the document that
    // leaves it free, stopped when the records change or the window goes.
    auto running = std::make_shared<quint64>(0);
    const QPointer<LBMergeServices> self(this);
    const auto ended = [self, running] {
        if (self && self->_widestScan == running)
            self->_widestScan.reset();
    };
    platform::DocumentController::LongWork scanning;
    scanning.document = document();
    scanning.owner = this;
    scanning.shown = false;
    scanning.holdsDocument = false;
    scanning.step = [this, ended](platform::WorkProgress&) {
        using Step = platform::DocumentController::Step;
        if (scanForWidestStep())
            return Step::More;
        ended();
        return Step::Done;
    };
    scanning.ended = [ended](const platform::Error&) { ended(); };
    _widestScan = running;
    *running = platform::DocumentController::sharedDocumentController().run(std::move(scanning));
    if (!*running)
        _widestScan.reset();
}

void LBMergeServices::stopWidestScan()
{
    if (const std::shared_ptr<quint64> running = std::exchange(_widestScan, {}))
        platform::DocumentController::sharedDocumentController().stop(*running);
}

bool LBMergeServices::scanForWidestStep()
{
    // Records that changed meanwhile are looked through again when the design next asks.
    const RecordsStamp stamp = recordsStamp();
    if (!(_widestScansStamp == stamp)) {
        _widestScans.clear();
        return false;
    }
    // A few milliseconds of records, then the window's other events.
    constexpr qint64 stepMilliseconds = 8;
    constexpr qint64 slice = 16;
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    bool pending = false;
    for (auto& [key, scan] : _widestScans) {
        if (scan.next >= stamp.count)
            continue;
        while (scan.next < stamp.count && clock.elapsed() < stepMilliseconds)
            scanForWidest(scan, std::min(stamp.count, scan.next + slice));
        if (scan.next < stamp.count)
            pending = true;
        else
            ended = true;
    }
    if (ended)
        redrawDesignForRecords();
    return pending;
}

bool LBMergeServices::scanningForWidestBarcodes() const
{
    return _widestScan != nullptr;
}

void LBMergeServices::checkBarcodeOfRecord(BarcodeMisfit& misfit, qint64 record, double labelWidth)
{
    const LBBarcodeImage& barcode = *misfit.barcode;
    const platform::ImagePtr picture = substituteImageForGraphic(barcode, record);
    const double left = barcode.bounds().x() - barcode.visiblePageOrigin().x();
    if (!picture)
        misfit.noBarcode.append(record);
    else if (left < -kEdgeTolerance
             || left + barcode.drawnSizeOfPicture(picture->size()).width()
                    > labelWidth + kEdgeTolerance)
        misfit.pastTheEdge.append(record);
}

QList<LBMergeServices::BarcodeMisfit> LBMergeServices::barcodeMisfits(qint64 firstRecord,
                                                                      qint64 lastRecord)
{
    QList<BarcodeMisfit> misfits;
    const LBDocument* doc = document();
    const qint64 first = std::max<qint64>(firstRecord, 0);
    const qint64 last = std::min(lastRecord, mergedRecordCount() - 1);
    if (!doc || last < first)
        return misfits;
    const double labelWidth = doc->editableDocumentSize().width();
    for (BarcodeMisfit& misfit : barcodesFilledFromRecords()) {
        for (qint64 r = first; r <= last; ++r)
            checkBarcodeOfRecord(misfit, r, labelWidth);
        if (!misfit.pastTheEdge.isEmpty() || !misfit.noBarcode.isEmpty())
            misfits.append(misfit);
    }
    return misfits;
}

// A check of the barcodes of many records. The steps, on the window's thread (the records
// and the design are the window's), hand the worker each record's text a slice at a time;
// the worker encodes each distinct text once, measures its picture against the label and
// keeps the records that do not fit. The pictures it made are handed to the job that
// follows (up to HeldPictureBytes of them), so that the job encodes none of them again.
struct LBMergeServices::BarcodeCheck
{
    // What the worker needs of a barcode of the design to tell whether a picture fits.
    struct Measure
    {
        qint32 type = 0;
        // Where its pictures begin on the label, and how much wider they are drawn than
        // they are.
        double left = 0.0;
        double scale = 1.0;
    };
    // Where the steps and the worker meet.
    struct Meeting
    {
        std::mutex mutex;
        std::condition_variable changed;
        // Texts given and not yet taken, in the order of the records, barcode after barcode.
        QStringList texts;
        bool allGiven = false;
        bool stopped = false;
    };
    // Handed to the worker; read on the window's thread once it has ended.
    struct Found
    {
        QList<Measure> measures;
        qint64 first = 0;
        qint64 records = 0;
        double labelWidth = 0.0;
        // Per barcode, the records that do not fit.
        QList<QList<qint64>> pastTheEdge;
        QList<QList<qint64>> noBarcode;
        BarcodePictureCache::Pictures pictures;
    };

    qint64 first = 0;
    qint64 last = -1;
    RecordRange range;
    QString title;
    QString goOn;
    std::function<void()> proceed;
    // The records and every barcode filled from them, as the check began.
    RecordsStamp stamp;
    QList<BarcodeMisfit> barcodes;
    QList<BarcodeMeasured> measured;
    // The next text the steps give: the barcode, and its record.
    qsizetype barcode = 0;
    qint64 record = 0;
    std::shared_ptr<Meeting> meeting = std::make_shared<Meeting>();
    std::shared_ptr<Found> found = std::make_shared<Found>();
    // Its operation of the document controller.
    quint64 running = 0;

    qint64 records() const { return last - first + 1; }

    // On the worker: every text the steps give, measured; false when it was stopped.
    static bool measure(Meeting& meeting, Found& found, platform::WorkProgress& progress,
                        platform::Error* error);
};

bool LBMergeServices::BarcodeCheck::measure(Meeting& meeting, Found& found,
                                            platform::WorkProgress& progress,
                                            platform::Error* error)
{
    const qint64 total = found.measures.size() * found.records;
    found.pastTheEdge.resize(found.measures.size());
    found.noBarcode.resize(found.measures.size());
    // The width of each text's picture (negative for none) is its held picture's; apart for
    // the texts whose pictures are not held.
    QHash<BarcodePictureCache::Key, double> widths;
    qint64 heldBytes = 0;
    qint64 done = 0;
    for (;;) {
        QStringList texts;
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(meeting.mutex);
            meeting.changed.wait(lock, [&meeting] {
                return !meeting.texts.isEmpty() || meeting.allGiven || meeting.stopped;
            });
            if (meeting.stopped)
                break;
            texts.swap(meeting.texts);
            last = meeting.allGiven;
        }
        for (const QString& text : std::as_const(texts)) {
            if (progress.isCancelled())
                break;
            const qsizetype b = qsizetype(done / found.records);
            const Measure& measure = found.measures[b];
            const BarcodePictureCache::Key key(measure.type, text);
            double width = -1.0;
            if (const auto held = found.pictures.constFind(key); held != found.pictures.cend()) {
                width = *held ? (*held)->size().width() : -1.0;
            } else if (const auto apart = widths.constFind(key); apart != widths.cend()) {
                width = *apart;
            } else {
                qint64 bytes = 0;
                platform::ImagePtr picture =
                    BarcodePictureCache::encode(measure.type, text, &bytes);
                width = picture ? picture->size().width() : -1.0;
                // With its entry.
                bytes += qint64(sizeof(key) + sizeof(picture)) + text.size() * 2;
                if (heldBytes + bytes <= HeldPictureBytes) {
                    heldBytes += bytes;
                    found.pictures.insert(key, std::move(picture));
                } else {
                    widths.insert(key, width);
                }
            }
            const qint64 record = found.first + done % found.records;
            if (width < 0.0)
                found.noBarcode[b].append(record);
            else if (measure.left < -kEdgeTolerance
                     || measure.left + width * measure.scale > found.labelWidth + kEdgeTolerance)
                found.pastTheEdge[b].append(record);
            // As each text is done: the steps hand the worker most texts in its first takes.
            if (++done % 64 == 0)
                progress.setFraction(double(done) / double(total));
        }
        progress.setFraction(total > 0 ? double(done) / double(total) : 1.0);
        if (progress.isCancelled())
            break;
        if (last && done >= total)
            return true;
    }
    return platform::Error::fail(error, platform::CancelledErrorDomain, 0,
                                 QStringLiteral("The check was stopped."));
}

void LBMergeServices::confirmBarcodesFit(const RecordRange& records, const QString& title,
                                         const QString& goOn, std::function<void()> proceed)
{
    // (One at a time: its progress is on the window.)
    if (_barcodeCheck)
        return;
    // The pictures a check made ahead served the job they were made for.
    _barcodePictures.release();
    LBDocument* doc = document();
    const auto [firstRecord, lastRecord] = records();
    const qint64 first = std::max<qint64>(firstRecord, 0);
    const qint64 last = std::min(lastRecord, mergedRecordCount() - 1);
    const QList<BarcodeMisfit> barcodes =
        doc && last >= first ? barcodesFilledFromRecords() : QList<BarcodeMisfit>();
    if (barcodes.isEmpty()) {
        proceed();
        return;
    }
    if (barcodes.size() * (last - first + 1) < LongBarcodeCheck) {
        tellBarcodeMisfits(barcodeMisfits(first, last), last - first + 1, goOn, std::move(proceed));
        return;
    }
    auto check = std::make_shared<BarcodeCheck>();
    check->first = first;
    check->last = last;
    check->record = first;
    check->range = records;
    check->title = title;
    check->goOn = goOn;
    check->proceed = std::move(proceed);
    check->stamp = recordsStamp();
    check->barcodes = barcodes;
    for (const BarcodeMisfit& misfit : barcodes)
        check->measured.append(measuredOf(*misfit.barcode));
    BarcodeCheck::Found& found = *check->found;
    found.first = first;
    found.records = check->records();
    found.labelWidth = doc->editableDocumentSize().width();
    for (const BarcodeMisfit& misfit : barcodes) {
        const LBBarcodeImage& barcode = *misfit.barcode;
        found.measures.append(BarcodeCheck::Measure{
            barcode.barcodeType(), barcode.bounds().x() - barcode.visiblePageOrigin().x(),
            barcode.drawnSizeOfPicture(QSizeF(1.0, 1.0)).width()});
    }
    _barcodeCheck = check;
    const QPointer<LBMergeServices> self(this);
    platform::DocumentController::LongWork checking;
    checking.document = doc;
    checking.owner = this;
    checking.title = title;
    checking.message =
        barcodeDialogString(QStringLiteral("Checking the barcodes of %1 records\u2026"))
            .arg(check->records());
    checking.busy =
        barcodeDialogString(QStringLiteral("The barcodes of \u201c%1\u201d are being checked."))
            .arg(doc->displayName());
    // Window's thread: the records' texts, a slice a step.
    checking.step = [this, check](platform::WorkProgress&) {
        using Step = platform::DocumentController::Step;
        return giveBarcodeTexts(*check) ? Step::More : Step::Done;
    };
    // Worker: each text encoded once and measured.
    checking.work = [meeting = check->meeting, found = check->found](
                        platform::WorkProgress& progress, platform::Error* error) {
        return BarcodeCheck::measure(*meeting, *found, progress, error);
    };
    checking.stopping = [meeting = check->meeting] {
        {
            const std::lock_guard<std::mutex> lock(meeting->mutex);
            meeting->stopped = true;
        }
        meeting->changed.notify_all();
    };
    checking.ended = [self, check](const platform::Error& error) {
        if (self)
            self->endBarcodeCheck(check, error);
    };
    check->running =
        platform::DocumentController::sharedDocumentController().run(std::move(checking));
    // Another operation of the document runs (it was told): nothing goes on.
    if (!check->running)
        _barcodeCheck.reset();
}

bool LBMergeServices::giveBarcodeTexts(BarcodeCheck& check)
{
    if (const std::function<bool()>& gate = barcodeCheckGate(); gate && !gate())
        return true;
    // A few milliseconds of records, then the window's other events.
    constexpr qint64 stepMilliseconds = 8;
    QElapsedTimer clock;
    clock.start();
    QStringList texts;
    while (check.barcode < check.barcodes.size()) {
        texts.append(barcodeTextOfRecord(*check.barcodes[check.barcode].barcode, check.record)
                         .value_or(QString()));
        if (++check.record > check.last) {
            ++check.barcode;
            check.record = check.first;
        }
        if (clock.elapsed() >= stepMilliseconds)
            break;
    }
    const bool more = check.barcode < check.barcodes.size();
    {
        const std::lock_guard<std::mutex> lock(check.meeting->mutex);
        check.meeting->texts.append(texts);
        check.meeting->allGiven = !more;
    }
    check.meeting->changed.notify_all();
    return more;
}

void LBMergeServices::endBarcodeCheck(const std::shared_ptr<BarcodeCheck>& done,
                                      const platform::Error& error)
{
    if (_barcodeCheck != done)
        return;
    _barcodeCheck.reset();
    // Cancelled, or the program quitting: nothing goes on, and nothing to say.
    if (!error.domain.isEmpty() || !error.description.isEmpty())
        return;
    // The records or the barcodes changed while they were checked (an undo in the
    // inspector, other people chosen): what was found would speak of what is no longer
    // there, and the job would draw what was not checked. What is there is checked.
    if (!barcodeCheckHolds(*done)) {
        confirmBarcodesFit(done->range, done->title, done->goOn, std::exchange(done->proceed, {}));
        return;
    }
    BarcodeCheck::Found& found = *done->found;
    QList<BarcodeMisfit> misfits;
    for (qsizetype b = 0; b < done->barcodes.size(); ++b) {
        BarcodeMisfit misfit = done->barcodes[b];
        misfit.pastTheEdge = found.pastTheEdge.value(b);
        misfit.noBarcode = found.noBarcode.value(b);
        if (!misfit.pastTheEdge.isEmpty() || !misfit.noBarcode.isEmpty())
            misfits.append(misfit);
    }
    // The job draws the pictures the check made.
    _barcodePictures.hold(std::exchange(found.pictures, {}));
    tellBarcodeMisfits(misfits, done->records(), done->goOn, std::exchange(done->proceed, {}));
}

bool LBMergeServices::barcodeCheckHolds(const BarcodeCheck& check)
{
    const auto [firstRecord, lastRecord] = check.range();
    if (!(recordsStamp() == check.stamp) || std::max<qint64>(firstRecord, 0) != check.first
        || std::min(lastRecord, mergedRecordCount() - 1) != check.last)
        return false;
    const QList<BarcodeMisfit> barcodes = barcodesFilledFromRecords();
    if (barcodes.size() != check.barcodes.size())
        return false;
    for (qsizetype b = 0; b < barcodes.size(); ++b) {
        if (barcodes[b].barcode != check.barcodes[b].barcode
            || measuredOf(*barcodes[b].barcode) != check.measured[b])
            return false;
    }
    return true;
}

void LBMergeServices::stopBarcodeCheck()
{
    // The window goes: the check stops, and nothing goes on.
    if (const std::shared_ptr<BarcodeCheck> check = std::exchange(_barcodeCheck, {}))
        platform::DocumentController::sharedDocumentController().stop(check->running);
}

void LBMergeServices::tellBarcodeMisfits(const QList<BarcodeMisfit>& misfits, qint64 records,
                                         const QString& goOn, std::function<void()> proceed)
{
    if (misfits.isEmpty()) {
        proceed();
        return;
    }
    const LBDocument* doc = document();
    const QStringList titles = doc ? doc->importColumnTitles() : QStringList();
    QStringList paragraphs;
    for (const BarcodeMisfit& misfit : misfits) {
        const LBBarcodeImage& barcode = *misfit.barcode;
        // Where its text comes from: the imported column's title when it has one.
        QString source = barcode.barcodeDataSource() == LBBarcodeImage::ImportField
                             ? barcode.importFieldStr()
                             : barcode.addressBookFieldStr();
        if (barcode.barcodeDataSource() == LBBarcodeImage::ImportField
            && barcode.importFieldIndex() < titles.size()
            && !titles.value(barcode.importFieldIndex()).isEmpty())
            source = titles.value(barcode.importFieldIndex());
        const auto textOf = [this, &barcode](qint64 r) {
            return barcodeTextOfRecord(barcode, r).value_or(QString());
        };
        if (!misfit.pastTheEdge.isEmpty())
            paragraphs << barcodeDialogString(
                              QStringLiteral("The %1 barcode from \u201c%2\u201d runs past the "
                                             "edge of the label for %3 of %4 records: %5. Its "
                                             "bars would be cut there, and no reader could "
                                             "read it."))
                              .arg(kindName(barcode.barcodeType()), source,
                                   QString::number(misfit.pastTheEdge.size()),
                                   QString::number(records),
                                   namedRecords(misfit.pastTheEdge, textOf));
        if (!misfit.noBarcode.isEmpty())
            paragraphs << barcodeDialogString(
                              QStringLiteral("The %1 barcode from \u201c%2\u201d cannot be made "
                                             "from the text of %3 of %4 records: %5. Their "
                                             "labels would have no barcode."))
                              .arg(kindName(barcode.barcodeType()), source,
                                   QString::number(misfit.noBarcode.size()),
                                   QString::number(records),
                                   namedRecords(misfit.noBarcode, textOf));
    }
    paragraphs << barcodeDialogString(
        QStringLiteral("Cancel to change the design or the records first."));

    platform::Alert alert;
    alert.messageText =
        barcodeDialogString(QStringLiteral("Some labels would not get a readable barcode."));
    alert.informativeText = paragraphs.join(QStringLiteral("\n\n"));
    // Going on makes labels that cannot be used: Return and Escape cancel.
    alert.buttons = {barcodeDialogString(QStringLiteral("Cancel")), goOn};
    alert.cancelButton = 0;
    alert.beginSheetModalForWindow(
        _window.window(), [self = QPointer<LBMergeServices>(this),
                           proceed = std::move(proceed)](const platform::Alert::Response& answer) {
            if (!self)
                return;
            if (answer.returnCode == platform::Alert::SecondButtonReturn)
                proceed();
            else
                self->_barcodePictures.release();
        });
}

void LBMergeServices::confirmPrinting(std::function<void()> proceed)
{
    // The calibration page holds marks, not labels.
    if (LBRenderingView::printingCalibrationPage()) {
        proceed();
        return;
    }
    const QString goOn = barcodeDialogString(QStringLiteral("Print Anyway"));
    confirmPicturesPresent(goOn, [self = QPointer<LBMergeServices>(this), goOn,
                                  proceed = std::move(proceed)]() mutable {
        if (!self)
            return;
        const LBDocument* doc = self->document();
        LBMergeServices* services = self;
        self->confirmBarcodesFit(
            [services] { return std::pair<qint64, qint64>(0, services->mergedRecordCount() - 1); },
            barcodeDialogString(QStringLiteral("Printing \u201c%1\u201d"))
                .arg(doc ? doc->displayName() : QString()),
            goOn, std::move(proceed));
    });
}

std::pair<qint64, qint64> LBMergeServices::exportedRecords(qint64 formatType, bool fullSheet)
{
    const qint64 records = mergedRecordCount();
    const LBDocument* doc = document();
    if (!doc || records <= 0)
        return {-1, -1};
    fullSheet = fullSheet || exportsFullSheetOnly();
    // Every sheet in a PDF; one label holds the first record.
    if (fullSheet && formatType == LBExportPanel::PDF)
        return {0, records - 1};
    if (!fullSheet)
        return {0, 0};
    // A picture holds the first sheet: the records its labels show.
    const QVariantMap& layout = doc->dimensionInfo();
    const bool sheet = DimensionInfo::isSheetDocumentType(doc->dimensionType());
    const qint64 cells = sheet ? DimensionInfo::integer(layout, DimensionInfo::numRows)
                                     * DimensionInfo::integer(layout, DimensionInfo::numColumns)
                               : 1;
    const qint64 start =
        sheet ? std::max<qint64>(1, DimensionInfo::integer(layout, DimensionInfo::startLabel)) : 1;
    const qint64 repeat = std::max<qint64>(1, doc->labelRepeatCount());
    if (cells < start)
        return {-1, -1};
    return {0, std::min(records - 1, (cells - start) / repeat)};
}
