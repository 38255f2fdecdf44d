#include "merge/LBMergeServices.h"

#include "canvas/LBGraphicView.h"
#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "document/SheetRenderer.h"
#include "graphics/LBProcessState.h"
#include "merge/LBEnvelopeFeedSheet.h"
#include "merge/LBExportPanel.h"
#include "merge/LBPrintCalibrationController.h"
#include "merge/LBPrintOnlineController.h"
#include "merge/LBRenderingView.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkProgress.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/Printers.h"
#include "platform/ui/ShownText.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBImage.h"
#include "window/DesignModeController.h"
#include "window/LBWindowController.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// For the time of drawing an output: the graphics selected on each design canvas of the
// window are selected again when it ends (the output is drawn with them deselected, without
// handles), and what the drawing changes and puts back is nothing the user did: no undo
// step is recorded.
class OutputOfDesign
{
public:
    OutputOfDesign(LBWindowController& window, LBDocument& document) : _document(document)
    {
        if (const DesignModeController* design = window.editController()) {
            for (LBGraphicView* view : design->graphicViews()) {
                if (view && !view->selectedGraphics(true).isEmpty())
                    _kept.append({view, view->selectedGraphics(true)});
            }
        }
        if (platform::UndoManager* undo = _document.undoManager())
            undo->disableUndoRegistration();
    }
    OutputOfDesign(const OutputOfDesign&) = delete;
    OutputOfDesign& operator=(const OutputOfDesign&) = delete;
    ~OutputOfDesign()
    {
        for (const auto& [view, graphics] : std::as_const(_kept)) {
            if (!view)
                continue;
            for (const LBGraphicPtr& graphic : graphics)
                view->selectGraphic(graphic);
        }
        if (platform::UndoManager* undo = _document.undoManager())
            undo->enableUndoRegistration();
    }

private:
    LBDocument& _document;
    QList<std::pair<QPointer<LBGraphicView>, QList<LBGraphicPtr>>> _kept;
};

// The process-wide state that drawing reads (printing, a job running, pictures at print
// resolution): the job's while one of its sheets is drawn, the screen's in between, when the
// window's own drawing and every other window's come.
struct DrawingState
{
    bool printing = false;
    bool jobRunning = false;
    bool fullResolution = false;
    qint64 displayResolution = 0;

    static DrawingState now()
    {
        return {LBProcessState::isPrinting(), LBProcessState::isPrintJobRunning(),
                LBProcessState::useFullResolutionImages(),
                LBProcessState::imageDisplayResolution()};
    }
    void apply() const
    {
        LBProcessState::setPrinting(printing);
        LBProcessState::setPrintJobRunning(jobRunning);
        LBProcessState::setUseFullResolutionImages(fullResolution);
        LBProcessState::setImageDisplayResolution(displayResolution);
    }
};

void showAlert(QWidget* window, const QString& message, const QString& information)
{
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = information;
    alert.buttons = {dialogString(QStringLiteral("OK"))};
    alert.beginSheetModalForWindow(window);
}

// Tests only: what holds the steps of a long export (setSheetsExportGate()).
std::function<bool()>& sheetsExportGate()
{
    static std::function<bool()> gate;
    return gate;
}

// The renderer's sheet drawn into a PDF of its size, one point a unit, titled, made by the
// program.
QByteArray pdfOfSheet(SheetRenderer& renderer, const QString& title)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const QSizeF size = renderer.bounds().size();
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(QCoreApplication::applicationName());
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait,
                                     QMarginsF(), QPageLayout::Point));
    QPainter painter(&writer);
    // (Pictures read from JPEG files stay JPEG: Image.)
    painter.setRenderHint(QPainter::LosslessImageRendering);
    {
        platform::GraphicsContext context(&painter, false);
        platform::GraphicsContext::Scope scope(context);
        renderer.drawRect(renderer.bounds());
    }
    painter.end();
    return data;
}

// The sheet drawn into pixels at `scale` per point over white, stating `dpi`.
QImage bitmapOfSheet(SheetRenderer& renderer, double scale, qint64 dpi)
{
    const QSizeF size = renderer.bounds().size();
    const QSize pixels(std::max(1, int(std::lround(size.width() * scale))),
                       std::max(1, int(std::lround(size.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    const int dpm = int(std::lround(double(dpi) / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    {
        platform::GraphicsContext context(&painter, false);
        context.setBaseTransform(painter.transform());
        platform::GraphicsContext::Scope scope(context);
        renderer.drawRect(renderer.bounds());
    }
    painter.end();
    return image;
}

} // namespace

LBMergeServices::LBMergeServices(LBWindowController& window) : _window(window)
{}

LBMergeServices::~LBMergeServices()
{
    stopRecordsImport();
    stopSheetsExport();
    stopBarcodeCheck();
    stopWidestScan();
    // The contact tables read this model: they go first.
    delete _contactColumns;
    delete _calibrationController;
    delete _envelopeSheet;
    delete _exportPanel;
    delete _printOnlineController;
}

void LBMergeServices::windowWillClose()
{
    stopRecordsImport();
    stopSheetsExport();
    stopBarcodeCheck();
    stopWidestScan();
}

LBPrintCalibrationController* LBMergeServices::calibrationController() const
{
    return _calibrationController;
}

LBEnvelopeFeedSheet* LBMergeServices::envelopeFeedSheet() const
{
    return _envelopeSheet;
}

LBExportPanel* LBMergeServices::exportPanel() const
{
    return _exportPanel;
}

LBPrintOnlineController* LBMergeServices::printOnlineController() const
{
    return _printOnlineController;
}

LBDocument* LBMergeServices::document() const
{
    return _window.document();
}

// ==== Records ===========================================================================

qint64 LBMergeServices::numSelectedPeople()
{
    const LBDocument* doc = document();
    if (!doc)
        return 1;
    qint64 columns = 0;
    const QStringList records = doc->importTextArrayAndColumnCount(&columns);
    if (!records.isEmpty() && columns > 0)
        return records.size() / columns;
    return _window.foundOtherContactField() ? _selectedPeople.size() : 1;
}

QString LBMergeServices::contactUIDForIndex(qint64 index, const QString& currentUID)
{
    Q_UNUSED(currentUID); // a value: nothing is handed over
    if (!_window.foundOtherContactField())
        return QString();
    const platform::ContactPersonPtr person = contactAtIndex(index);
    return person ? person->uniqueId() : QString();
}

std::shared_ptr<platform::Image>
LBMergeServices::substituteImageForGraphic(const LBGraphic& graphic, qint64 fromContact)
{
    const auto picture = [](const platform::ContactPersonPtr& person) {
        const QByteArray data = person ? person->imageData() : QByteArray();
        return data.isEmpty() ? nullptr : platform::Image::fromData(data);
    };
    const auto userImage = [](const char* key) {
        const QByteArray data = defaults().dataForKey(QLatin1String(key));
        return data.isEmpty() ? nullptr : platform::Image::fromData(data);
    };
    switch (graphic.specialImageType()) {
    case LBImage::ContactPicture:
        return fromContact >= 0 ? picture(contactAtIndex(fromContact)) : nullptr;
    case LBImage::MyPicture: return picture(mePerson());
    case LBImage::LogoPicture: return userImage("My Logo");
    case LBImage::SignaturePicture: return userImage("My Signature");
    case LBImage::BarcodePicture: {
        const auto* barcode = dynamic_cast<const LBBarcodeImage*>(&graphic);
        if (!barcode || fromContact < 0)
            return nullptr;
        // The record's text as the barcode's own; the design's barcode stays as it is.
        const std::optional<QString> text = barcodeTextOfRecord(*barcode, fromContact);
        return text ? _barcodePictures.picture(barcode->barcodeType(), *text) : nullptr;
    }
    default: return nullptr;
    }
}

bool LBMergeServices::checkRecordsForOutput()
{
    if (!_window.foundOtherContactField() || numSelectedPeople() > 0)
        return true;
    showAlert(_window.window(), dialogString(QStringLiteral("There are no records to print.")),
              dialogString(QStringLiteral("Select the contacts or import the records to fill the "
                                          "labels with, then try again.")));
    return false;
}

// ==== Printer calibration ===============================================================

void LBMergeServices::openPrinterCalibrationSheet()
{
    if (!_keptCalibrationArray)
        _keptCalibrationArray =
            defaults().arrayForKey(LBPrintCalibrationController::CalibrationArrayKey);
    // The sheet lists the printers, which the print server is asked for first, off the
    // window's thread; the command chosen again meanwhile waits for the same answer.
    if (_listingPrinters)
        return;
    _listingPrinters = true;
    platform::Printers::listPrinters(
        this, [this](const QList<platform::Printers::Printer>& printers, const QString& trouble) {
            _listingPrinters = false;
            if (!trouble.isEmpty()) {
                showAlert(_window.window(),
                          dialogString(QStringLiteral("The printers cannot be calibrated now.")),
                          trouble + u' '
                              + dialogString(QStringLiteral("Try again once it answers.")));
                return;
            }
            QStringList names;
            for (const platform::Printers::Printer& printer : printers)
                names << printer.name;
            // The sheet before may be the one whose button got here: it goes once that is
            // done.
            if (_calibrationController)
                _calibrationController->deleteLater();
            _calibrationController = new LBPrintCalibrationController(names, this);
            _calibrationController->beginSheetForWindowController(this, _window.window());
            _calibrationController->selectPrinterAtIndex(_selectedPrinterIndex);
        });
}

void LBMergeServices::printCalibrationSheet(qint64 printerIndex)
{
    _selectedPrinterIndex = printerIndex;
    if (_calibrationController)
        _calibrationController->deleteLater();
    LBRenderingView::setPrintingCalibrationPage(true);
    if (LBDocument* doc = document())
        doc->printShowingPrintPanel(true);
    else
        printOpDidRun();
}

void LBMergeServices::printOpDidRun()
{
    // The job drew the pictures the check before it made.
    _barcodePictures.release();
    if (!LBRenderingView::printingCalibrationPage())
        return;
    LBRenderingView::setPrintingCalibrationPage(false);
    openPrinterCalibrationSheet();
}

void LBMergeServices::savePrinterCalibration()
{
    _keptCalibrationArray.reset();
    if (_calibrationController) {
        _selectedPrinterIndex = _calibrationController->indexOfSelectedPrinter();
        _calibrationController->deleteLater();
    }
}

void LBMergeServices::cancelPrinterCalibration()
{
    if (_keptCalibrationArray)
        defaults().setObject(*_keptCalibrationArray,
                             LBPrintCalibrationController::CalibrationArrayKey);
    _keptCalibrationArray.reset();
    if (_calibrationController) {
        _selectedPrinterIndex = _calibrationController->indexOfSelectedPrinter();
        _calibrationController->deleteLater();
    }
}

// ==== Envelope feed =====================================================================

void LBMergeServices::openEnvelopeFeedSheet()
{
    if (!_envelopeSheet)
        _envelopeSheet = new LBEnvelopeFeedSheet(_window);
    _envelopeSheet->openEnvelopeFeedSheet();
}

// ==== Export ============================================================================

bool LBMergeServices::exportsFullSheetOnly() const
{
    const LBDocument* doc = document();
    if (!doc)
        return false;
    const qint64 kind = DimensionInfo::integer(doc->dimensionInfo(), DimensionInfo::labelType);
    return DimensionInfo::isEnvelopeType(kind) || DimensionInfo::isLetterheadType(kind)
           || DimensionInfo::isDiscLabelType(kind);
}

void LBMergeServices::exportAction()
{
    // (The check of the barcodes before a print or an export runs: its progress is on the
    // window.)
    if (_barcodeCheck)
        return;
    if (_exportPanel)
        _exportPanel->deleteLater();
    // Beside the document once it has a file.
    const LBDocument* doc = document();
    const QString folder =
        doc && !doc->fileName().isEmpty() ? QFileInfo(doc->fileName()).absolutePath() : QString();
    _exportPanel = new LBExportPanel(exportsFullSheetOnly(), _window.window(), folder,
                                     doc ? doc->documentName() : QString());
    _exportPanel->setWindowModality(_window.window() ? Qt::WindowModal : Qt::ApplicationModal);
    LBExportPanel* panel = _exportPanel;
    connect(panel, &QFileDialog::fileSelected, this, [this, panel](const QString& path) {
        // The choices as the panel closed; the window tells first what would not come out
        // as designed, and the user may stop there.
        const qint64 resolution = panel->resolution();
        const qint64 format = panel->formatType();
        const qint64 compression = panel->tiffCompression();
        const double quality = panel->jpgQuality();
        const bool fullSheet = panel->fullSheet();
        const QString goOn = dialogString(QStringLiteral("Export Anyway"));
        const QPointer<LBMergeServices> self(this);
        confirmPicturesPresent(
            goOn, [self, goOn, path, resolution, format, compression, quality, fullSheet] {
                if (!self)
                    return;
                LBMergeServices* services = self;
                const LBDocument* shown = self->document();
                self->confirmBarcodesFit(
                    [services, format, fullSheet] {
                        return services->exportedRecords(format, fullSheet);
                    },
                    dialogString(QStringLiteral("Exporting \u201c%1\u201d"))
                        .arg(shown ? shown->displayName() : QString()),
                    goOn,
                    [self, path, resolution, format, compression, quality, fullSheet] {
                        if (self)
                            self->exportChosen(path, resolution, format, compression, quality,
                                               fullSheet);
                    });
            });
    });
    panel->open();
}

void LBMergeServices::confirmPicturesPresent(const QString& goOn, std::function<void()> proceed)
{
    const LBDocument* doc = document();
    const QStringList missing = doc ? doc->picturesMissingFromOutput() : QStringList();
    if (missing.isEmpty()) {
        proceed();
        return;
    }
    // As the open told them: which pictures, by the graphics that show them.
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    const bool one = missing.size() == 1;
    alert.messageText =
        one ? dialogString(QStringLiteral("A picture of the document \u201c%1\u201d would be "
                                          "left out."))
                  .arg(doc->titleShown())
            : dialogString(QStringLiteral("%1 pictures of the document \u201c%2\u201d would be "
                                          "left out."))
                  .arg(missing.size())
                  .arg(doc->titleShown());
    alert.informativeText =
        missing.join(u'\n') + QStringLiteral("\n\n")
        + dialogString(one ? QStringLiteral("Cancel to put it back or place it again first.")
                           : QStringLiteral("Cancel to put them back or place them again first."));
    // Going on makes labels without them: Return and Escape cancel.
    alert.buttons = {dialogString(QStringLiteral("Cancel")), goOn};
    alert.cancelButton = 0;
    alert.beginSheetModalForWindow(
        _window.window(), [self = QPointer<LBMergeServices>(this),
                           proceed = std::move(proceed)](const platform::Alert::Response& answer) {
            if (self && answer.returnCode == platform::Alert::SecondButtonReturn)
                proceed();
        });
}

void LBMergeServices::exportChosen(const QString& path, qint64 resolution, qint64 formatType,
                                   qint64 tiffCompression, double jpgQuality, bool fullSheet)
{
    const auto told = [this, path](bool exported, const QString& error) {
        // The export drew the pictures the check before it made.
        _barcodePictures.release();
        if (exported) {
            // A picture holds one sheet: the user learns that the others are not in it.
            if (_sheetsOfLastPicture > 1) {
                platform::Alert alert;
                alert.style = platform::Alert::Informational;
                alert.messageText =
                    dialogString(QStringLiteral("The picture holds the first of %1 sheets."))
                        .arg(_sheetsOfLastPicture);
                alert.informativeText = dialogString(
                    QStringLiteral("To export every sheet, choose PDF as the format."));
                alert.buttons = {dialogString(QStringLiteral("OK"))};
                alert.beginSheetModalForWindow(_window.window());
            }
            return;
        }
        if (error.isEmpty())
            return; // cancelled (no records, or by the user)
        QString message =
            dialogString(QStringLiteral("The file \u201c%@\u201d could not be exported."));
        message.replace(QStringLiteral("%@"), QFileInfo(path).fileName());
        // The reason as the other alerts give theirs: the system's and the writers' words
        // come without a full stop.
        showAlert(_window.window(), message, platform::sentence(error));
    };
    // Every sheet as a PDF: many of them are long work.
    if (formatType == LBExportPanel::PDF && (fullSheet || exportsFullSheetOnly())) {
        exportSheetsToFile(path, told);
        return;
    }
    QString error;
    const bool exported =
        exportToFile(path, resolution, formatType, tiffCompression, jpgQuality, fullSheet, &error);
    told(exported, error);
}

bool LBMergeServices::writeExportFile(const QString& path, const QByteArray& data, QString* error)
{
    platform::Error failure;
    const bool written = platform::replaceFile(path, data, &failure);
    if (!written && error)
        *error = failure.description;
    return written;
}

QByteArray LBMergeServices::exportDataForResolution(qint64 resolution, qint64 formatType,
                                                    qint64 tiffCompression, double jpgQuality,
                                                    bool fullSheet, QString* error)
{
    QByteArray data;
    makeExport(QString(), &data, resolution, formatType, tiffCompression, jpgQuality, fullSheet,
               error);
    return data;
}

bool LBMergeServices::exportToFile(const QString& path, qint64 resolution, qint64 formatType,
                                   qint64 tiffCompression, double jpgQuality, bool fullSheet,
                                   QString* error)
{
    return makeExport(path, nullptr, resolution, formatType, tiffCompression, jpgQuality, fullSheet,
                      error);
}

bool LBMergeServices::makeExport(const QString& path, QByteArray* data, qint64 resolution,
                                 qint64 formatType, qint64 tiffCompression, double jpgQuality,
                                 bool fullSheet, QString* error)
{
    LBDocument* doc = document();
    if (!doc || !SheetRenderer::hasFactory()) {
        if (error)
            *error = QStringLiteral("Nothing draws the sheets.");
        return false;
    }
    if (!checkRecordsForOutput())
        return false;
    const OutputOfDesign output(_window, *doc);
    fullSheet = fullSheet || exportsFullSheetOnly();
    const double keptZoom = _window.zoomSliderValue();
    _window.setZoomSliderValue(DocumentWindowController::ActualSizeZoomSliderValue);
    const qint64 r = std::clamp<qint64>(resolution, 10, 2400);
    const double scale = double(r) / LBProcessState::imageScaleFactor() / 72.0;

    QByteArray result;
    bool made = false;
    _sheetsOfLastPicture = 0;
    if (fullSheet && formatType == LBExportPanel::PDF) {
        // The print road into the PDF file, which the job writes as a save writes; for the
        // data alone, a file of the temporary folder, read and removed. The document's own
        // print settings stay as they are.
        const QString file =
            !path.isEmpty()
                ? path
                : LBProcessState::temporaryFolderPath()
                      + QString::number(QDateTime::currentMSecsSinceEpoch() / 1000.0, 'f', 6);
        platform::PrintInfo info = doc->printInfo();
        info.setJobDisposition(platform::PrintInfo::Save);
        info.setJobSavingPath(file);
        made = doc->runPrintJob(info, false, error) == platform::PrintOperation::Result::Printed;
        if (made && path.isEmpty()) {
            QString reason;
            *data = platform::readFile(file, &reason);
            if (data->isNull() && error)
                *error = reason;
            platform::removeFile(file);
        }
    } else {
        // One label, or the first sheet as a picture: drawn straight into the output.
        const bool picture = formatType != LBExportPanel::PDF;
        doc->prepareForPrinting(false, picture ? r : 0);
        const QSizeF size = fullSheet ? doc->documentSize() : doc->editableDocumentSize();
        std::unique_ptr<SheetRenderer> renderer =
            doc->makePrintRenderer(QRectF(QPointF(), size), false);
        if (!fullSheet && DimensionInfo::isSheetDocumentType(doc->dimensionType()))
            renderer->setZeroMargins();
        renderer->setPageNum(0);
        if (picture && fullSheet)
            _sheetsOfLastPicture = renderer->numberOfPages();
        LBProcessState::setPrintJobRunning(true);
        if (!picture) {
            result = pdfOfSheet(*renderer, doc->documentName());
        } else {
            const QImage bitmap = bitmapOfSheet(*renderer, scale, r);
            // The size the whole pixels make at the scale, not the sheet's own: the file's
            // resolution is then exactly the one chosen, not one bent by the rounding of the
            // pixel count.
            const platform::ImagePtr image =
                bitmap.isNull()
                    ? nullptr
                    : platform::Image::fromBitmap(
                        bitmap, QSizeF(bitmap.width() / scale, bitmap.height() / scale));
            if (image) {
                if (formatType == LBExportPanel::TIFF)
                    result = image->TIFFRepresentationUsingCompression(int(tiffCompression));
                else if (formatType == LBExportPanel::JPEG)
                    result = image->jpegData(jpgQuality);
                else
                    result = image->pngData();
            }
            if (result.isEmpty() && error)
                *error = QStringLiteral("The picture of %1 \u00d7 %2 points at %3 dpi could not "
                                        "be made.")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(r);
        }
        LBProcessState::setPrintJobRunning(false);
        renderer.reset(); // completes the output: positions, zoom and resolution come back
    }
    _window.setZoomSliderValue(keptZoom);
    if (result.isEmpty())
        return made;
    if (!path.isEmpty())
        return writeExportFile(path, result, error);
    *data = result;
    return true;
}

// ==== Every sheet as a PDF file =========================================================

// An export of every sheet as a PDF file, from its start to its end: the window at 100 %, its
// design's selection kept and no undo recorded, the document set up for the job and its
// renderer, the job, and the file being written. The sheets are drawn on the window's thread
// (their renderer and graphics are the window's) a sheet at a time; the file is put in place
// by a worker, which makes its hidden sibling, waits for the sheets, and writes it out to the
// disk and into its place as a save does. The two meet in `meeting`.
struct LBMergeServices::SheetsExport
{
    struct Meeting
    {
        std::mutex mutex;
        std::condition_variable changed;
        // Set by the worker: the file to write, beside its place.
        QString sibling;
        // Set on the window's thread.
        enum class Pages { Drawing, Drawn, Failed };
        Pages pages = Pages::Drawing;
        QString failure;
        // Made and drawn into on the window's thread; once the pages are drawn, the worker
        // writes it out. It goes with the meeting, on the window's thread.
        std::unique_ptr<platform::NewFileDevice> device;

        void end(Pages how, const QString& why = QString())
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (pages != Pages::Drawing)
                    return;
                pages = how;
                failure = why;
            }
            changed.notify_all();
        }
    };

    SheetsExport(LBWindowController& window, LBDocument& document, const QString& path)
        : window(window),
          document(document),
          path(path),
          output(window, document),
          keptZoom(window.zoomSliderValue())
    {
        window.setZoomSliderValue(DocumentWindowController::ActualSizeZoomSliderValue);
        // The job's settings: the document's own, saving a PDF file (no printer asked).
        platform::PrintInfo info = document.printInfo();
        info.setJobDisposition(platform::PrintInfo::Save);
        info.setJobSavingPath(path);
        screen = DrawingState::now();
        window.printOpWillRun();
        document.prepareForPrinting(false, 0);
        if (info.resolution() <= 0)
            info.setResolution(int(LBProcessState::printResolution()));
        renderer = document.makePrintRenderer(QRectF(QPointF(), document.documentSize()), false);
        LBProcessState::setPrintJobRunning(true);
        job = DrawingState::now();
        screen.apply();
        if (renderer) {
            operation = std::make_unique<platform::PrintOperation>(*renderer, info);
            operation->setShowsPrintPanel(false);
            operation->setWindow(window.window());
            operation->setJobTitle(document.documentName());
        }
    }
    SheetsExport(const SheetsExport&) = delete;
    SheetsExport& operator=(const SheetsExport&) = delete;
    ~SheetsExport() { release(); }

    qint64 sheets() const { return renderer ? renderer->numberOfPages() : 0; }

    // The job at once, on this thread: whether the file was written, and why not.
    bool runAtOnce(QString* error)
    {
        if (!operation)
            return false;
        job.apply();
        const bool printed = operation->run() == platform::PrintOperation::Result::Printed;
        screen.apply();
        if (!printed && error)
            *error = operation->errorString();
        return printed;
    }

    using Step = platform::DocumentController::Step;

    // One step on the window's thread: the file begun once the worker has made its place
    // (until then the steps wait for it), then a sheet; Done once none is left, or the
    // export cannot go on.
    Step step(platform::WorkProgress& progress)
    {
        if (!operation)
            return fail(QString());
        if (const std::function<bool()>& gate = sheetsExportGate(); gate && !gate())
            return Step::More;
        if (!meeting->device) {
            QString sibling;
            {
                const std::lock_guard<std::mutex> lock(meeting->mutex);
                sibling = meeting->sibling;
            }
            // (The worker wakes the steps once it has made the place.)
            if (sibling.isEmpty())
                return Step::Wait;
            meeting->device = std::make_unique<platform::NewFileDevice>(sibling);
            platform::Error error;
            if (!meeting->device->create(&error))
                return fail(error.description);
            job.apply();
            const bool begun = operation->beginPdfSteps(*meeting->device);
            screen.apply();
            return begun ? Step::More : fail(operation->errorString());
        }
        job.apply();
        const bool more = operation->drawNextPdfPage();
        screen.apply();
        const qint64 count = operation->pdfPageCount();
        progress.setFraction(count > 0 ? double(operation->pdfPagesDrawn()) / double(count) : 1.0);
        if (more)
            return Step::More;
        job.apply();
        const bool ended = operation->endPdfSteps();
        screen.apply();
        if (!ended)
            return fail(operation->errorString());
        meeting->end(Meeting::Pages::Drawn);
        return Step::Done;
    }

    Step fail(const QString& reason)
    {
        meeting->end(Meeting::Pages::Failed,
                     reason.isEmpty() ? QStringLiteral("the sheets cannot be drawn") : reason);
        return Step::Done;
    }

    // On the worker: the file put at the path as a save puts it, once its pages are drawn;
    // false and the reason when it cannot be, or when the export was stopped (nothing is
    // then left at the path or beside it). It waits for the steps' end of the pages, which
    // the operation's stopping ends too.
    static bool putInPlace(const std::shared_ptr<Meeting>& meeting, const QString& path,
                           platform::WorkProgress& progress, platform::Error* error)
    {
        return platform::replaceItem(
            path,
            [&](const QString& written, platform::Error* writeError) {
                std::unique_lock<std::mutex> lock(meeting->mutex);
                meeting->sibling = written;
                progress.wakeSteps();
                meeting->changed.wait(lock,
                                      [&] { return meeting->pages != Meeting::Pages::Drawing; });
                if (progress.isCancelled())
                    return platform::Error::fail(writeError, platform::CancelledErrorDomain, 0,
                                                 QStringLiteral("The export was stopped."));
                if (meeting->pages == Meeting::Pages::Failed)
                    return platform::Error::fail(writeError, QString(), 0, meeting->failure);
                lock.unlock();
                return meeting->device->finish(writeError);
            },
            error);
    }

    // What the export set up put back, once (the file's device waits for the worker).
    void release()
    {
        if (std::exchange(released, true))
            return;
        meeting->end(Meeting::Pages::Failed, QStringLiteral("The export was stopped."));
        job.apply();
        if (operation)
            operation->endPdfSteps();
        operation.reset();
        // The renderer completes the job: positions, zoom, resolution and state come back.
        renderer.reset();
        LBProcessState::setPrintJobRunning(false);
        window.printOpDidRun();
        window.setZoomSliderValue(keptZoom);
    }

    LBWindowController& window;
    LBDocument& document;
    const QString path;
    const OutputOfDesign output;
    const double keptZoom;
    DrawingState screen;
    DrawingState job;
    std::unique_ptr<SheetRenderer> renderer;
    std::unique_ptr<platform::PrintOperation> operation;
    std::shared_ptr<Meeting> meeting = std::make_shared<Meeting>();
    std::function<void(bool, const QString&)> didExport;
    bool released = false;
    // Its operation of the document controller.
    quint64 running = 0;
};

void LBMergeServices::setSheetsExportGate(std::function<bool()> mayStep)
{
    sheetsExportGate() = std::move(mayStep);
}

void LBMergeServices::exportSheetsToFile(const QString& path,
                                         std::function<void(bool, const QString&)> didExport)
{
    _sheetsOfLastPicture = 0;
    LBDocument* doc = document();
    // (One at a time: its progress is on the window.)
    if (_sheetsExport)
        return;
    if (!doc || !SheetRenderer::hasFactory()) {
        didExport(false, QStringLiteral("Nothing draws the sheets."));
        return;
    }
    if (!checkRecordsForOutput()) {
        didExport(false, QString());
        return;
    }
    auto job = std::make_shared<SheetsExport>(_window, *doc, path);
    if (job->sheets() < LongExportSheets) {
        QString error;
        const bool exported = job->runAtOnce(&error);
        job.reset();
        didExport(exported, error);
        return;
    }
    _sheetsExport = job;
    job->didExport = std::move(didExport);
    const QPointer<LBMergeServices> self(this);
    platform::DocumentController::LongWork exporting;
    exporting.document = doc;
    exporting.owner = this;
    exporting.title =
        dialogString(QStringLiteral("Exporting \u201c%1\u201d")).arg(doc->displayName());
    exporting.message = dialogString(QStringLiteral("Writing the sheets into \u201c%1\u201d\u2026"))
                            .arg(QFileInfo(path).fileName());
    exporting.busy =
        dialogString(QStringLiteral("\u201c%1\u201d is being exported.")).arg(doc->displayName());
    exporting.step = [job](platform::WorkProgress& progress) { return job->step(progress); };
    exporting.work = [meeting = job->meeting, path](platform::WorkProgress& progress,
                                                    platform::Error* error) {
        return SheetsExport::putInPlace(meeting, path, progress, error);
    };
    exporting.stopping = [meeting = job->meeting] {
        meeting->end(SheetsExport::Meeting::Pages::Failed,
                     QStringLiteral("The export was stopped."));
    };
    exporting.ended = [self, job](const platform::Error& error) {
        if (self)
            self->endSheetsExport(job, error);
    };
    job->running =
        platform::DocumentController::sharedDocumentController().run(std::move(exporting));
    // Another operation of the document runs (it was told): nothing is exported.
    if (!job->running) {
        _sheetsExport.reset();
        std::exchange(job->didExport, {})(false, QString());
    }
}

void LBMergeServices::endSheetsExport(const std::shared_ptr<SheetsExport>& done,
                                      const platform::Error& error)
{
    if (_sheetsExport != done)
        return;
    _sheetsExport.reset();
    const std::function<void(bool, const QString&)> didExport = std::exchange(done->didExport, {});
    done->release();
    if (!didExport)
        return;
    if (error.domain.isEmpty() && error.description.isEmpty())
        didExport(true, QString());
    else
        didExport(false,
                  error.domain == platform::CancelledErrorDomain ? QString() : error.description);
}

void LBMergeServices::stopSheetsExport()
{
    // The window goes: the export stops (its file is not put in place), and what it set up
    // on the window is put back now.
    if (const std::shared_ptr<SheetsExport> job = std::exchange(_sheetsExport, {})) {
        platform::DocumentController::sharedDocumentController().stop(job->running);
        job->release();
    }
}

void LBMergeServices::importAction()
{
    auto* panel = new QFileDialog(_window.window());
    platform::openInUsersFolder(panel);
    platform::keepOutOfDocuments(panel);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilter(platform::imagesNameFilter(LBGraphicView::imageFileTypes()));
    panel->setWindowModality(_window.window() ? Qt::WindowModal : Qt::ApplicationModal);
    connect(panel, &QFileDialog::filesSelected, this,
            [this](const QStringList& paths) { importFiles(paths); });
    panel->open();
}

void LBMergeServices::importFiles(const QStringList& paths)
{
    LBGraphicView* canvas = _window.commandCanvas();
    if (!canvas || _window.mode() != LBWindowController::DesignMode)
        return;
    QStringList refused;
    for (const QString& path : paths) {
        if (!canvas->makeNewImageFromContentsOfFile(path, QPointF(-1.0, -1.0), QSizeF(0.0, 0.0)))
            refused.append(path);
    }
    if (refused.isEmpty())
        return;
    // The files the design could take are placed; the user hears of the first it could not.
    LBGraphicView::alertPictureFileRefused(refused.first(), _window.window());
}

// ==== Online printing, one copy ==========================================================

void LBMergeServices::printOnline()
{
    if (_printOnlineController)
        _printOnlineController->deleteLater();
    _printOnlineController = new LBPrintOnlineController(this);
    _printOnlineController->beginSheetForWindowController(this, _window.window());
}

void LBMergeServices::doneOnlinePrinting()
{
    if (_printOnlineController)
        _printOnlineController->deleteLater();
}

void LBMergeServices::printOneCopy()
{
    if (LBDocument* doc = document())
        doc->printShowingPrintPanel(false);
}
