#include "platform/ui/PrintOperation.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/Replacement.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/ui/PrintConnection.h"
#include "platform/ui/Printers.h"

#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <mutex>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

PrintOperation::PanelHandler& panelHandler()
{
    static PrintOperation::PanelHandler handler;
    return handler;
}

// The panel's printer properties: the one window of the panel's own in which the user
// chooses the paper and orientation (the only other one it opens chooses a file).
bool isPrinterProperties(const QObject* object, const QDialog& panel)
{
    const auto* window = qobject_cast<const QDialog*>(object);
    return window && window->parent() == &panel && !qobject_cast<const QFileDialog*>(window);
}

// Keeps the job's paper in the print panel. The panel's printer properties, made when the
// user opens them or when the panel is accepted, start on the printer's own default paper,
// which the panel then gives the job: a Letter sheet went out on a printer's A4. The
// properties are shown on the job's paper instead, and the job keeps its page unless the
// user accepted the properties.
class PanelPaper : public QObject
{
public:
    // (The properties are a window of the panel's own, made after the panel: each window
    // the panel makes is watched as it shows.)
    PanelPaper(QDialog& panel, const QPageSize& paper) : _panel(panel), _paper(paper)
    {
        panel.installEventFilter(this);
        for (QObject* child : panel.children())
            child->installEventFilter(this);
    }

    // Whether the user accepted the printer properties, paper and orientation with them.
    bool chosenByTheUser() const
    {
        const QList<QDialog*> windows = _panel.findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        return std::any_of(windows.cbegin(), windows.cend(), [this](const QDialog* window) {
            return isPrinterProperties(window, _panel) && window->result() == QDialog::Accepted;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &_panel && event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        else if (event->type() == QEvent::Show && isPrinterProperties(watched, _panel)
                 && !_shown.contains(QPointer(watched))) {
            _shown.append(watched);
            showPaper(*watched);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Qt's paper chooser of the properties, found by its name: no public interface sets the
    // paper they start on. (A test fails when the name is not found.)
    void showPaper(const QObject& properties) const
    {
        auto* chooser = properties.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        if (!chooser) {
            qWarning("The printer properties have no paper chooser: they show the printer's "
                     "own paper, not the job's");
            return;
        }
        // The paper itself, else one of its size under another name.
        int index = chooser->findData(QVariant::fromValue(_paper));
        for (int i = 0; index < 0 && i < chooser->count(); ++i) {
            const QVariant data = chooser->itemData(i);
            if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(_paper))
                index = i;
        }
        if (index >= 0)
            chooser->setCurrentIndex(index);
    }

    QDialog& _panel;
    const QPageSize _paper;
    // The windows set up already (the properties of another printer are another window).
    QList<QPointer<QObject>> _shown;
};

// The job's settings for the print system, as Qt's print engine states them: paper,
// copies, sides and orientation, then what the panel's job options and printer properties
// chose (kept by Qt's engine under a key of its own).
QList<PrintJob::Option> jobOptions(QPrinter& printer)
{
    QList<PrintJob::Option> options;
    const auto add = [&options](const QByteArray& name, const QByteArray& value) {
        options.append({name, value});
    };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: add("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    }
    if (!portrait)
        add("landscape", "");
    // The job is drawn in colour: a grey job is the printer's to make.
    if (printer.colorMode() == QPrinter::GrayScale)
        add("print-color-mode", "monochrome");
    constexpr auto panelOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    const QStringList chosen = printer.printEngine()->property(panelOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        add(chosen.at(i).toUtf8(), chosen.at(i + 1).toUtf8());
    return options;
}

// Why nothing can be printed where Qt's printer has no printer at all.
QString noPrinterReason()
{
    QString missing;
    if (!PrintConnection::loadLibrary(&missing))
        return missing
               + QStringLiteral(
                   " Install the print system to print, or export the sheets as a PDF.");
    return QStringLiteral("No printer is set up. Add one in the system's printer settings, or "
                          "export the sheets as a PDF.");
}

// Qt's PDF writer compresses each page through two buffers of 16 MiB that it frees again
// at once. Freed at the top of the heap, they are given back to the system, and the next
// page has the system map and clear their memory anew: on a sheet of labels that took
// most of the job's time. While pages are written, the heap keeps that much free memory
// at its top for the next page (the C library's top pad), and gives it back once the last
// job writing pages has ended. (Any thread; jobs may overlap.)
class HeapKeptForPages
{
public:
    HeapKeptForPages()
    {
        const std::lock_guard lock(mutex());
        if (holders()++ == 0)
            setTopPad(KeptBytes);
    }
    ~HeapKeptForPages()
    {
        const std::lock_guard lock(mutex());
        if (--holders() == 0)
            setTopPad(LibraryDefault);
    }
    HeapKeptForPages(const HeapKeptForPages&) = delete;
    HeapKeptForPages& operator=(const HeapKeptForPages&) = delete;

    // What the drawing touched of the memory kept stays with the process: as a long job
    // goes on, its allocations wander over more of it. Every so many pages the heap gives
    // back all it holds free, so that a job of any length holds no more than a short one.
    static void pageWritten(qint64 page)
    {
#ifdef __GLIBC__
        if (page % PagesBetweenReleases == 0)
            malloc_trim(0);
#else
        Q_UNUSED(page);
#endif
    }

private:
    // Both buffers, with room for what a page draws besides.
    static constexpr int KeptBytes = 48 * 1024 * 1024;
    static constexpr int LibraryDefault = 128 * 1024;
    static constexpr qint64 PagesBetweenReleases = 20;

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& holders()
    {
        static int count = 0;
        return count;
    }
    static void setTopPad([[maybe_unused]] int bytes)
    {
#ifdef __GLIBC__
        mallopt(M_TOP_PAD, bytes);
#endif
    }
};

} // namespace

PrintOperation::PrintOperation(PrintableView& view, const PrintInfo& printInfo)
    : _view(&view), _printInfo(printInfo)
{}

PrintOperation::PrintOperation(const PrintInfo& printInfo) : _printInfo(printInfo)
{}

PrintOperation::~PrintOperation() = default;

void PrintOperation::setPanelHandler(PanelHandler handler)
{
    panelHandler() = std::move(handler);
}

bool PrintOperation::setUpPrinter(QPrinter& printer)
{
    if (_printInfo.jobDisposition() == PrintInfo::Save) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(_printInfo.jobSavingPath());
    } else if (!_printInfo.printerName().isEmpty()) {
        printer.setPrinterName(_printInfo.printerName());
    }
    if (_printInfo.resolution() > 0)
        printer.setResolution(_printInfo.resolution());
    printer.setDocName(_jobTitle);
    printer.setCreator(QCoreApplication::applicationName());
    printer.setFullPage(true);
    return applyPageLayout(printer);
}

QPageLayout PrintOperation::pageLayout(const QList<QPageSize>& printerPapers) const
{
    // A standard paper goes by the name Qt gives it, or on a printer by the printer's own
    // paper of that size and name (its driver may list one size under several names, the
    // panel shows the one it finds). The settings' name, the printer's key for the paper,
    // stays on papers of no standard size.
    const QSizeF paper = _printInfo.paperSize();
    QPageSize size(paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    if (size.id() == QPageSize::Custom)
        size = QPageSize(paper, QPageSize::Point, _printInfo.paperName(), QPageSize::FuzzyMatch);
    std::optional<QPageSize> own;
    for (const QPageSize& candidate : printerPapers) {
        if (!candidate.isEquivalentTo(size))
            continue;
        if (!own || candidate.key() == _printInfo.paperName())
            own = candidate;
    }
    if (own)
        size = *own;
    // The whole sheet, margins included: a printer that takes no paper of any size refused
    // a layout reaching into the margins it cannot print on, and kept its default paper.
    QPageLayout layout(size,
                       _printInfo.orientation() == PrintInfo::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

bool PrintOperation::applyPageLayout(QPrinter& printer) const
{
    return printer.setPageLayout(pageLayout(printer.outputFormat() == QPrinter::NativeFormat
                                                ? QPrinterInfo(printer).supportedPageSizes()
                                                : QList<QPageSize>()));
}

bool PrintOperation::pageRange(const QString& printerName, qint64* first, qint64* last)
{
    qint64 count = 0;
    if (!_view->knowsPageRange(printerName, first, &count) || count < 1) {
        _errorString = QStringLiteral("nothing to print");
        return false;
    }
    *last = *first + count - 1;
    return true;
}

PrintOperation::Result PrintOperation::saveWithoutPrinter()
{
    qint64 first = 1;
    qint64 last = 0;
    // (The printer the job was set up for still counts: its calibration.)
    if (!pageRange(_printInfo.printerName(), &first, &last))
        return Result::Failed;
    // The resolution of Qt's printer in its high resolution mode, unless the settings have one.
    const int resolution = _printInfo.resolution() > 0 ? _printInfo.resolution() : 1200;
    return replaceFile(_printInfo.jobSavingPath(), pageLayout({}), resolution, first, last);
}

PrintOperation::Result PrintOperation::replaceFile(const QString& file, const QPageLayout& layout,
                                                   int resolution, qint64 first, qint64 last)
{
    Error error;
    if (replaceItem(
            file,
            [&](const QString& sibling, Error* writeError) {
                return writePdf(sibling, layout, resolution, first, last, writeError);
            },
            &error))
        return Result::Printed;
    _errorString = error.description;
    return Result::Failed;
}

PrintOperation::Result PrintOperation::runPanel()
{
    if (!_showsPrintPanel || _printer)
        return Result::Printed;
    PrintInfo::waitForDefaultPrinterQuery();
    _printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *_printer;
    setUpPrinter(printer);
    {
        bool accepted = false;
        if (panelHandler()) {
            accepted = panelHandler()(printer);
        } else {
            QPrintDialog dialog(&printer, _window);
            dialog.setWindowModality(_window ? Qt::WindowModal : Qt::ApplicationModal);
            const QPageSize paper = printer.pageLayout().pageSize();
            const PanelPaper kept(dialog, paper);
            accepted = dialog.exec() == QDialog::Accepted;
            if (accepted && !kept.chosenByTheUser())
                applyPageLayout(printer);
        }
        if (!accepted) {
            _printer.reset();
            return Result::Cancelled;
        }
        if (printer.outputFormat() == QPrinter::NativeFormat)
            _printInfo.setPrinterName(printer.printerName());
        _printInfo.setOrientation(printer.pageLayout().orientation() == QPageLayout::Landscape
                                      ? PrintInfo::Landscape
                                      : PrintInfo::Portrait);
    }
    return Result::Printed;
}

PrintOperation::Result PrintOperation::run()
{
    Q_ASSERT(_view);
    // A PDF file without the panel needs no printer, and asks the print system nothing.
    if (!_showsPrintPanel && _printInfo.jobDisposition() == PrintInfo::Save)
        return saveWithoutPrinter();

    if (!_printer && runPanel() == Result::Cancelled)
        return Result::Cancelled;
    if (!_printer) {
        // (No panel: the printer of the settings.)
        PrintInfo::waitForDefaultPrinterQuery();
        _printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        setUpPrinter(*_printer);
    }
    QPrinter& printer = *_printer;

    qint64 first = 1;
    qint64 last = 0;
    // A job saved as a file still names the printer it was set up for (calibration).
    const QString printerName = printer.outputFormat() == QPrinter::PdfFormat
                                    ? _printInfo.printerName()
                                    : printer.printerName();
    if (!pageRange(printerName, &first, &last))
        return Result::Failed;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max<qint64>(first, printer.fromPage());
        last = std::min<qint64>(last, printer.toPage() > 0 ? printer.toPage() : last);
    }

    // A job for a printer of the print system is written first as a PDF file in a folder of
    // its own, then handed to its queue.
    const bool toQueue = printer.outputFormat() == QPrinter::NativeFormat
                         && printer.outputFileName().isEmpty() && !printer.printerName().isEmpty();
    if (toQueue) {
        const TemporaryFolder spoolFolder(scratchFolder() + QStringLiteral("/print-XXXXXX"));
        if (!spoolFolder.isValid()) {
            _errorString = QStringLiteral("cannot make a folder for the job in %1: %2")
                               .arg(shownPath(scratchFolder()), spoolFolder.errorString());
            return Result::Failed;
        }
        const QString spool = spoolFolder.filePath(QStringLiteral("job.pdf"));
        Error error;
        if (!writePdf(spool, printer.pageLayout(), printer.resolution(), first, last, &error)) {
            _errorString = error.description;
            return Result::Failed;
        }
        // (The job has the file open: the folder may go.)
        return submit(printer, spool) ? Result::Printed : Result::Failed;
    }

    const QString file = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty()) {
        const Result result = printPages(printer, printer.resolution(), first, last);
        if (result == Result::Failed && _errorString.isEmpty()) {
            if (printer.outputFormat() == QPrinter::NativeFormat)
                _errorString = QStringLiteral("cannot print to %1").arg(printer.printerName());
            else if (!file.isEmpty())
                _errorString = QStringLiteral("cannot write %1").arg(file);
            else // without any printer Qt's printer is a PDF writer with no file to write
                _errorString = noPrinterReason();
        }
        return result;
    }
    // A PDF file is written as a save is, beside its place.
    return replaceFile(file, printer.pageLayout(), printer.resolution(), first, last);
}

bool PrintOperation::writePdf(const QString& path, const QPageLayout& layout, int resolution,
                              qint64 first, qint64 last, Error* error)
{
    // Every write checked: Qt's PDF writer goes on past a full disk, and a file cut short
    // would pass for whole (and a job of one would go to the printer).
    NewFileDevice device(path);
    if (!device.create(error))
        return false;
    QPdfWriter writer(&device);
    writer.setPageLayout(layout);
    writer.setResolution(resolution);
    writer.setTitle(_jobTitle);
    writer.setCreator(QCoreApplication::applicationName());
    if (printPages(writer, resolution, first, last) != Result::Printed)
        return Error::fail(error, QString(), 0,
                           _errorString.isEmpty() ? QStringLiteral("cannot write %1").arg(path)
                                                  : _errorString);
    return device.finish(error);
}

PrintOperation::Result PrintOperation::printPages(QPagedPaintDevice& device, int resolution,
                                                  qint64 first, qint64 last)
{
    _errorString.clear();
    const HeapKeptForPages kept;
    QPainter painter;
    if (!painter.begin(&device))
        return Result::Failed;
    // Pictures go into a PDF without loss unless they came as JPEG (Image), and so do the
    // bitmaps drawing makes (shadows, effects).
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (qint64 page = first; page <= last; ++page) {
        if (!drawPage(painter, device, resolution, page, page > first)) {
            painter.end();
            return Result::Failed;
        }
    }
    if (!painter.end()) {
        _errorString = QStringLiteral("the job could not be finished");
        return Result::Failed;
    }
    return Result::Printed;
}

bool PrintOperation::drawPage(QPainter& painter, QPagedPaintDevice& device, int resolution,
                              qint64 page, bool newPage)
{
    if (newPage && !device.newPage()) {
        _errorString = QStringLiteral("the printer refused a page");
        return false;
    }
    // One unit a point, whatever the device's resolution.
    const double scale = resolution / 72.0;
    const QRectF rect = _view->rectForPage(page);
    painter.save();
    painter.scale(scale, scale);
    painter.translate(-rect.topLeft());
    {
        GraphicsContext context(&painter, false);
        context.setBaseTransform(painter.transform());
        GraphicsContext::Scope scope(context);
        _view->drawPage(rect);
    }
    painter.restore();
    _view->endPage();
    HeapKeptForPages::pageWritten(page);
    return true;
}

// A PDF file of the job being written a page at a time.
struct PrintOperation::PdfSteps
{
    HeapKeptForPages kept;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    int resolution = 0;
    qint64 first = 1;
    qint64 last = 0;
    qint64 next = 1;
};

bool PrintOperation::beginPdfSteps(QIODevice& device)
{
    Q_ASSERT(_view);
    _pdfSteps = std::make_unique<PdfSteps>();
    PdfSteps& steps = *_pdfSteps;
    // (The printer the job was set up for still counts: its calibration.)
    if (!pageRange(_printInfo.printerName(), &steps.first, &steps.last)) {
        _pdfSteps.reset();
        return false;
    }
    steps.next = steps.first;
    steps.resolution = _printInfo.resolution() > 0 ? _printInfo.resolution() : 1200;
    steps.writer = std::make_unique<QPdfWriter>(&device);
    steps.writer->setPageLayout(pageLayout({}));
    steps.writer->setResolution(steps.resolution);
    steps.writer->setTitle(_jobTitle);
    steps.writer->setCreator(QCoreApplication::applicationName());
    if (!steps.painter.begin(steps.writer.get())) {
        _errorString = QStringLiteral("the PDF file cannot be begun");
        _pdfSteps.reset();
        return false;
    }
    steps.painter.setRenderHint(QPainter::LosslessImageRendering);
    return true;
}

bool PrintOperation::drawNextPdfPage()
{
    if (!_pdfSteps || _pdfSteps->next > _pdfSteps->last)
        return false;
    PdfSteps& steps = *_pdfSteps;
    const qint64 page = steps.next++;
    if (!drawPage(steps.painter, *steps.writer, steps.resolution, page, page > steps.first)) {
        steps.next = steps.last + 1;
        steps.painter.end();
        _failedPdfSteps = true;
        return false;
    }
    return steps.next <= steps.last;
}

qint64 PrintOperation::pdfPageCount() const
{
    return _pdfSteps ? _pdfSteps->last - _pdfSteps->first + 1 : 0;
}

qint64 PrintOperation::pdfPagesDrawn() const
{
    return _pdfSteps ? _pdfSteps->next - _pdfSteps->first : 0;
}

bool PrintOperation::endPdfSteps()
{
    if (!_pdfSteps)
        return false;
    bool ended = !std::exchange(_failedPdfSteps, false);
    if (_pdfSteps->painter.isActive() && !_pdfSteps->painter.end() && ended) {
        _errorString = QStringLiteral("the job could not be finished");
        ended = false;
    }
    _pdfSteps.reset();
    return ended;
}

bool PrintOperation::submit(QPrinter& printer, const QString& spoolPath)
{
    _printJob = PrintJob::submit(printer.printerName(), spoolPath, _jobTitle, jobOptions(printer),
                                 _window, &_errorString);
    return _printJob;
}

void PrintOperation::checkPrintSystem(QObject* context,
                                      std::function<void(const QString& trouble)> proceed)
{
    const auto trouble = [] {
        return Printers::serverDoesNotAnswer()
               + QStringLiteral(" Try again once it answers, or export the sheets as a PDF.");
    };
    QPointer<QObject> asking(context);
    PrintConnection::checkServer(
        context, serverCheckLimitMs,
        [asking, trouble, proceed = std::move(proceed)](PrintConnection::Outcome outcome,
                                                        const QString&) {
            // Only a server that keeps a request waiting holds Qt up; where none runs, or
            // the library is missing, Qt finds no printers at once and says so.
            if (outcome == PrintConnection::Outcome::NoAnswer) {
                proceed(trouble());
                return;
            }
            // Qt's printer and its panel ask the server again, first of all for its printers
            // and its default printer: asked off the window's thread first, so that a server
            // that stopped since the check holds up no window.
            Printers::askQt(asking, PrintJob::answerLimitMs(),
                            [trouble, proceed](const QList<Printers::Printer>&, bool answered) {
                                proceed(answered ? QString() : trouble());
                            });
        });
}

} // namespace platform
