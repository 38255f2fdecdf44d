// The entry to printing: the job's preparation (pictures at print resolution, zoom 1, page
// positions, an envelope fitted to the feed), the renderer over every graphic, the
// printer, and everything put back once the renderer goes.

#include "document/LBDocument.h"

#include "document/DimensionInfo.h"
#include "document/DocumentWindowController.h"
#include "document/SheetRenderer.h"
#include "graphics/LBProcessState.h"
#include "graphics/PrintPictures.h"
#include "platform/core/Error.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Printers.h"

#include <QPainter>
#include <QPointer>

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// The label printers' makers and the beginnings of their printers' types.
QStringList labelPrinterTypePrefixes(const QString& maker)
{
    if (maker == QLatin1String("DYMO"))
        return {QStringLiteral("DYMO")};
    if (maker == QLatin1String("Seiko"))
        return {QStringLiteral("SII")};
    if (maker == QLatin1String("Brother"))
        return {QStringLiteral("QL"), QStringLiteral("PT")};
    return {};
}

// The document's child that stands for a print command waiting for the print server's
// answer (the command's job runs once it comes).
QString printServerCheckName()
{
    return QStringLiteral("printServerCheck");
}

} // namespace

bool LBDocument::layerAtIndexIsVisible(qint64 index, qint64 onPage) const
{
    if (onPage < 0 || onPage >= _layerVisibility.size() || index < 0
        || index >= _layerVisibility[onPage].size())
        return true;
    return _layerVisibility[onPage][index];
}

bool LBDocument::layerAtIndexWillPrint(qint64 index, qint64 onPage) const
{
    if (onPage < 0 || onPage >= _layerPrinting.size() || index < 0
        || index >= _layerPrinting[onPage].size())
        return true;
    return _layerPrinting[onPage][index];
}

void LBDocument::printShowingPrintPanel(bool showPanels)
{
    DocumentWindowController* controller = windowController();
    if (!controller) {
        _origPrintInfo.reset();
        ourPrintShowingPrintPanel(showPanels);
        return;
    }
    // The window first tells what would not come out as designed; the user may stop there.
    controller->confirmPrinting([self = QPointer<LBDocument>(this), showPanels] {
        if (!self)
            return;
        self->_origPrintInfo.reset();
        DocumentWindowController* window = self->windowController();
        if (showPanels && self->isEnvelope() && window) {
            self->_origPrintInfo = self->printInfo();
            window->openEnvelopeFeedSheet();
            return;
        }
        self->ourPrintShowingPrintPanel(showPanels);
    });
}

double LBDocument::setZoomFactorForAllGraphics(double zoom)
{
    double previous = 1.0;
    for (const Page& page : _documentGraphics)
        for (const Layer& layer : page)
            for (const LBGraphicPtr& graphic : layer) {
                previous = graphic->zoomFactor();
                graphic->setZoomFactor(zoom);
            }
    return previous;
}

void LBDocument::setupForEnvelopePrinting()
{
    if (defaults().boolForKey(QStringLiteral("Envelope Automatic Alignment")))
        return;
    _origDimensionInfo = _dimensionInfo;
    const bool letter =
        DimensionInfo::text(_dimensionInfo, DimensionInfo::paperSize) == QLatin1String("Letter");
    const double shortSide = letter ? 612.0 : 595.2755907;
    const double longSide = letter ? 792.0 : 841.88976399;
    const qint64 kind = DimensionInfo::integer(_dimensionInfo, DimensionInfo::labelType);
    const bool vertical = kind == DimensionInfo::VerticalEnvelope;
    _dimensionInfo.insert(DimensionInfo::pageWidth, vertical ? shortSide : longSide);
    _dimensionInfo.insert(DimensionInfo::pageHeight, vertical ? longSide : shortSide);

    const bool front = defaults().boolForKey(QStringLiteral("Printer Loads Envelopes From Front"));
    const bool faceUp = defaults().boolForKey(QStringLiteral("Envelopes Are Face Up"));
    const qint64 position = defaults().integerForKey(QStringLiteral("Envelope Feed Position"));
    const double envelope = DimensionInfo::real(
        _dimensionInfo, vertical ? DimensionInfo::labelWidth : DimensionInfo::labelHeight);
    const QString marginKey = vertical ? DimensionInfo::leftMargin : DimensionInfo::topMargin;
    if (position == 1) {
        _dimensionInfo.insert(marginKey, (shortSide - envelope) * 0.5);
        return;
    }
    const bool same = front == faceUp;
    const bool keeps = vertical ? (position == 0 && same) || (position == 2 && !same)
                                : (position == 2 && same) || (position == 0 && !same);
    if (!keeps)
        _dimensionInfo.insert(marginKey, shortSide - envelope);
}

platform::PrintOperation::Result LBDocument::ourPrintShowingPrintPanel(bool showPanels,
                                                                       QString* error)
{
    using Result = platform::PrintOperation::Result;
    if (error)
        return runPrintJob(printInfo(), showPanels, error);
    // A command. Qt's printer and its panel ask the print server on the window's thread and
    // wait as long as it takes: the server is asked first, off the window's thread, and the
    // job runs once it answers (the command is then under way; a second one meanwhile does
    // nothing). The user hears why nothing came out of the printer.
    if (findChild<QObject*>(printServerCheckName(), Qt::FindDirectChildrenOnly))
        return Result::Cancelled;
    auto* check = new QObject(this);
    check->setObjectName(printServerCheckName());
    platform::PrintOperation::checkPrintSystem(
        check, [this, check, showPanels](const QString& trouble) {
            check->setObjectName(QString());
            check->deleteLater();
            QString reason = trouble;
            if (reason.isEmpty() && runPrintJob(printInfo(), showPanels, &reason) != Result::Failed)
                return;
            if (!trouble.isEmpty()) {
                // The job did not run: what was set up for it goes back, and the window hears
                // that it is over (the calibration sheet comes back).
                if (_origPrintInfo) {
                    ourSetPrintInfo(*_origPrintInfo);
                    _origPrintInfo.reset();
                }
                if (DocumentWindowController* controller = windowController())
                    controller->printOpDidRun();
            }
            presentError(Failure::Printing, platform::Error{QString(), 0, reason});
        });
    return Result::Printed;
}

void LBDocument::prepareForPrinting(bool envelopeFeed, qint64 resolution)
{
    DocumentWindowController* controller = windowController();
    // No auxiliary information on single items; pictures at print resolution; the
    // graphics unselected at zoom 1, an envelope fitted to its feed, at page positions.
    resetDrawAuxiliaryInfoFlagIfNecessary();
    LBProcessState::setPrintResolution(resolution);
    LBProcessState::setUseFullResolutionImages(true);
    LBProcessState::setImageDisplayResolution(LBProcessState::printResolution());
    // Each picture from a file is read at the print resolution as the job draws it, a few
    // at a time: all at once, a sheet of large photos would take gigabytes.
    _printPictures.reset();
    _printPictures = std::make_unique<PrintPictures>();
    for (const Page& page : std::as_const(_documentGraphics))
        for (const Layer& layer : page)
            for (const LBGraphicPtr& graphic : layer)
                _printPictures->adopt(graphic);
    if (controller)
        controller->deselectAll();
    _prePrintZoomFactor = setZoomFactorForAllGraphics(1.0);
    if (envelopeFeed)
        setupForEnvelopePrinting();
    if (controller)
        controller->moveGraphicsToActualPosition();
    setPrinting(true);
    _preparedForPrinting = true;
}

std::unique_ptr<SheetRenderer> LBDocument::makePrintRenderer(const QRectF& frame, bool rotated)
{
    std::unique_ptr<SheetRenderer> renderer = SheetRenderer::make(frame, _documentGraphics);
    if (!renderer)
        return nullptr;
    DocumentWindowController* controller = windowController();
    if (rotated)
        renderer->rotateView();
    renderer->setPrintingDocument(this);
    if (controller)
        controller->deselectAll();
    renderer->setContactServer(controller);
    renderer->updateLabelSettings();
    renderer->setPostnetBarcodeLocation(_postnetBarcodeLocation);
    renderer->setFIMType(_FIMType);
    renderer->setDrawAuxiliaryInfo(_drawAuxiliaryInfo);
    renderer->setDrawLabelOutlines(defaults().boolForKey(QStringLiteral("Draw Label Outlines")));
    renderer->preloadHiResImages();
    return renderer;
}

platform::PrintOperation::Result LBDocument::runPrintJob(const platform::PrintInfo& printInfo,
                                                         bool showPanels, QString* error)
{
    using Result = platform::PrintOperation::Result;
    DocumentWindowController* controller = windowController();
    if (!SheetRenderer::hasFactory()) {
        if (error)
            *error = QStringLiteral("nothing draws the sheets");
        return Result::Failed;
    }
    if (controller && !controller->checkRecordsForOutput())
        return Result::Cancelled;

    const bool envelope = showPanels && isEnvelope();
    // The job's settings; the renderer is turned when the envelope prints the other way
    // than the paper (the job then prints in the other orientation).
    platform::PrintInfo jobInfo = printInfo;
    using Orientation = platform::PrintInfo::Orientation;
    const bool turned =
        envelope && _envelopePrintLandscape != (jobInfo.orientation() == Orientation::Landscape);
    if (turned)
        jobInfo.setOrientation(jobInfo.orientation() == Orientation::Landscape
                                   ? Orientation::Portrait
                                   : Orientation::Landscape);
    jobInfo.setPrinterName(printerNameForPrinting(jobInfo.printerName()));
    if (jobInfo.resolution() <= 0)
        jobInfo.setResolution(int(LBProcessState::printResolution()));

    // The panel first: what the job sets up for drawing (the process's printing state, the
    // graphics at their page positions) is the job's alone, not set while the panel waits
    // for the user and the program's windows go on drawing.
    platform::PrintOperation operation(jobInfo);
    operation.setShowsPrintPanel(showPanels);
    operation.setWindow(controller ? controller->window() : nullptr);
    operation.setJobTitle(documentName());
    if (operation.runPanel() == Result::Cancelled) {
        if (_origPrintInfo) {
            ourSetPrintInfo(*_origPrintInfo);
            _origPrintInfo.reset();
        }
        if (controller)
            controller->printOpDidRun();
        return Result::Cancelled;
    }

    // The job; the window hears that it ran.
    if (controller)
        controller->printOpWillRun();
    prepareForPrinting(envelope, 0);
    _printRenderingView = makePrintRenderer(QRectF(QPointF(), documentSize()), turned);
    operation.setView(*_printRenderingView);
    setPrintJobRunning(true);
    const Result result = operation.run();
    setPrintJobRunning(false);
    if (result == Result::Failed && error)
        *error = operation.errorString();
    // A job the print system took may still fail there: the user hears why, later.
    if (platform::PrintJob* job = operation.printJob())
        job->whenFailed(this, [this](const QString& reason) {
            presentError(Failure::Printing, platform::Error{QString(), 0, reason});
        });
    if (controller)
        controller->printOpDidRun();

    // The settings before the envelope sheet; the renderer goes, which completes.
    if (_origPrintInfo) {
        ourSetPrintInfo(*_origPrintInfo);
        _origPrintInfo.reset();
    }
    std::unique_ptr<SheetRenderer> done = std::move(_printRenderingView);
    done.reset();
    return result;
}

QString LBDocument::printerNameForPrinting(const QString& current) const
{
    const QStringList prefixes = labelPrinterTypePrefixes(
        DimensionInfo::text(_dimensionInfo, DimensionInfo::paperManufacturer));
    const qint64 preferred = defaults().integerForKey(QStringLiteral("Preferred Printer"));
    // (A PDF file of a plain design asks the print system nothing.)
    if (prefixes.isEmpty() && preferred <= 0)
        return current;
    const QList<platform::Printers::Printer> printers = platform::Printers::printers();
    for (const platform::Printers::Printer& printer : printers)
        if (std::any_of(prefixes.cbegin(), prefixes.cend(),
                        [&](const QString& p) { return printer.type.startsWith(p); }))
            return printer.name;
    if (preferred > 0 && preferred <= printers.size())
        return printers.at(preferred - 1).name;
    return current;
}

void LBDocument::printingComplete()
{
    _preparedForPrinting = false;
    if (_origDimensionInfo) {
        _dimensionInfo = *_origDimensionInfo;
        _origDimensionInfo.reset();
        for (DocumentWindowController* controller : documentWindowControllers())
            controller->setupForDocument();
    }
    setZoomFactorForAllGraphics(_prePrintZoomFactor);
    if (DocumentWindowController* controller = windowController())
        controller->moveGraphicsToDisplayPosition();
    setPrinting(false);
    LBProcessState::setPrintResolution(0);
    LBProcessState::setImageDisplayResolution(
        defaults().integerForKey(QStringLiteral("Image Quality")));
    LBProcessState::setUseFullResolutionImages(false);
    // The pictures the screen had come back as they were, unless the image quality changed
    // meanwhile: then every picture is brought to the new one.
    _printPictures.reset();
    if (std::exchange(_imageQualityChangedWhilePrepared, false)) {
        imageQualityChanged(nullptr);
        markEdited();
    }
}

QByteArray LBDocument::TIFFRepresentationForPage(qint64 page)
{
    const ImagePtr picture = pictureOfPage(page);
    return picture ? picture->TIFFRepresentationUsingLZW() : QByteArray();
}

LBDocument::ImagePtr LBDocument::pictureOfPage(qint64 page)
{
    DocumentWindowController* controller = windowController();
    std::unique_ptr<SheetRenderer> renderer =
        controller
            ? SheetRenderer::make(QRectF(QPointF(), editableDocumentSize()), _documentGraphics)
            : nullptr;
    if (!renderer)
        return plainPictureOfPage(page);
    if (page < 0 || page >= numPages())
        return nullptr;
    // The page from its first label on.
    const std::optional<QVariant> startLabel =
        _dimensionInfo.contains(DimensionInfo::startLabel)
            ? std::optional<QVariant>(_dimensionInfo.value(DimensionInfo::startLabel))
            : std::nullopt;
    if (startLabel)
        _dimensionInfo.insert(DimensionInfo::startLabel, 1);
    renderer->setContactServer(controller);
    renderer->updateLabelSettings();
    renderer->preloadHiResImages();
    renderer->setPostnetBarcodeLocation(_postnetBarcodeLocation);
    renderer->setFIMType(_FIMType);
    renderer->setDrawAuxiliaryInfo(_drawAuxiliaryInfo);
    renderer->setDrawLabelOutlines(defaults().boolForKey(QStringLiteral("Draw Label Outlines")));
    if (DimensionInfo::isSheetDocumentType(dimensionType()))
        renderer->setZeroMargins();
    renderer->setPageNum(page);

    const QSizeF size = renderer->bounds().size();
    platform::OffscreenContext offscreen(platform::OffscreenContext::pixelsFor(size, 1.0), 1.0);
    if (offscreen.isActive()) {
        offscreen.painter()->setRenderHints(QPainter::Antialiasing
                                            | QPainter::SmoothPixmapTransform);
        renderer->drawRect(renderer->bounds());
    }
    if (startLabel)
        _dimensionInfo.insert(DimensionInfo::startLabel, *startLabel);
    const QImage image = offscreen.image();
    return image.isNull() ? nullptr : platform::Image::fromBitmap(image, size);
}
