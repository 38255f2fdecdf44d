#include "platform/ui/PrintOperation.h"

#include "platform/core/Error.h"
#include "platform/core/Replacement.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/ui/Printers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

PrintOperation::PanelHandler& panelHandler()
{
    static PrintOperation::PanelHandler handler;
    return handler;
}

// The paper chooser of the panel's printer properties, when that window is one.
QComboBox* paperChooser(const QObject* window)
{
    return window->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
}

// Keeps the job's paper in the print panel. The panel's printer properties, made when the
// user opens them or when the panel is accepted, start on the printer's own default paper,
// which the panel then gives the job: a Letter sheet went out on a printer's A4. The
// properties are shown on the job's paper instead, and the job keeps its page unless the
// user chose in them.
class PanelPaper : public QObject
{
public:
    // (The properties are a window of the panel's own, watched as they show.)
    PanelPaper(QDialog& panel, const QPageSize& paper) : _panel(panel), _paper(paper)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Whether the user accepted the printer properties, paper and orientation with them.
    bool chosenByTheUser() const
    {
        for (const QDialog* window : _panel.findChildren<QDialog*>())
            if (paperChooser(window) && window->result() == QDialog::Accepted)
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->parent() == &_panel
            && !_shown.contains(QPointer(watched))) {
            _shown.append(watched);
            if (QComboBox* chooser = paperChooser(watched)) {
                // The paper itself, else one of its size under another name.
                int index = chooser->findData(QVariant::fromValue(_paper));
                for (int i = 0; index < 0 && i < chooser->count(); ++i) {
                    const QVariant data = chooser->itemData(i);
                    if (data.canConvert<QPageSize>()
                        && data.value<QPageSize>().isEquivalentTo(_paper))
                        index = i;
                }
                if (index >= 0)
                    chooser->setCurrentIndex(index);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& _panel;
    const QPageSize _paper;
    // The windows set up already (the properties of another printer are another window).
    QList<QPointer<QObject>> _shown;
};

} // namespace

PrintOperation::PrintOperation(PrintableView& view, const PrintInfo& printInfo)
    : _view(view), _printInfo(printInfo)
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

bool PrintOperation::applyPageLayout(QPrinter& printer) const
{
    // A standard paper goes by the name Qt gives it, or on a printer by the printer's own
    // paper of that size and name (its driver may list one size under several names, the
    // panel shows the one it finds). The settings' name, the printer's key for the paper,
    // stays on papers of no standard size.
    const QSizeF paper = _printInfo.paperSize();
    QPageSize size(paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    if (size.id() == QPageSize::Custom)
        size = QPageSize(paper, QPageSize::Point, _printInfo.paperName(), QPageSize::FuzzyMatch);
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        std::optional<QPageSize> own;
        for (const QPageSize& candidate : QPrinterInfo(printer).supportedPageSizes()) {
            if (!candidate.isEquivalentTo(size))
                continue;
            if (!own || candidate.key() == _printInfo.paperName())
                own = candidate;
        }
        if (own)
            size = *own;
    }
    // The whole sheet, margins included: a printer that takes no paper of any size refused
    // a layout reaching into the margins it cannot print on, and kept its default paper.
    QPageLayout layout(size,
                       _printInfo.orientation() == PrintInfo::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return printer.setPageLayout(layout);
}

PrintOperation::Result PrintOperation::run()
{
    PrintInfo::waitForDefaultPrinterQuery();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);

    if (_showsPrintPanel) {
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
        if (!accepted)
            return Result::Cancelled;
        if (printer.outputFormat() == QPrinter::NativeFormat)
            _printInfo.setPrinterName(printer.printerName());
        _printInfo.setOrientation(printer.pageLayout().orientation() == QPageLayout::Landscape
                                      ? PrintInfo::Landscape
                                      : PrintInfo::Portrait);
    }

    qint64 first = 1;
    qint64 count = 0;
    // A job saved as a file still names the printer it was set up for (calibration).
    const QString printerName = printer.outputFormat() == QPrinter::PdfFormat
                                    ? _printInfo.printerName()
                                    : printer.printerName();
    if (!_view.knowsPageRange(printerName, &first, &count) || count < 1) {
        _errorString = QStringLiteral("nothing to print");
        return Result::Failed;
    }
    qint64 last = first + count - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max<qint64>(first, printer.fromPage());
        last = std::min<qint64>(last, printer.toPage() > 0 ? printer.toPage() : last);
    }

    const QString file = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty())
        return printPages(printer, printer, first, last);
    // A PDF file is written as a save is, beside its place, every write checked: Qt's PDF
    // writer goes on past a full disk, and a file cut short would pass for whole.
    bool drawn = true;
    Error error;
    const bool written = replaceItem(
        file,
        [&](const QString& sibling, Error* writeError) {
            NewFileDevice device(sibling);
            if (!device.create(writeError))
                return false;
            QPdfWriter writer(&device);
            writer.setPageLayout(printer.pageLayout());
            writer.setResolution(printer.resolution());
            writer.setTitle(_jobTitle);
            writer.setCreator(QCoreApplication::applicationName());
            drawn = printPages(writer, printer, first, last) == Result::Printed;
            if (!drawn)
                return Error::fail(writeError, QString(), 0, _errorString);
            return device.finish(writeError);
        },
        &error);
    if (written)
        return Result::Printed;
    if (drawn) // else the drawing said why
        _errorString = error.description;
    return Result::Failed;
}

PrintOperation::Result PrintOperation::printPages(QPagedPaintDevice& device,
                                                  const QPrinter& printer, qint64 first,
                                                  qint64 last)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (printer.outputFormat() == QPrinter::NativeFormat)
            _errorString = QStringLiteral("cannot print to %1").arg(printer.printerName());
        else if (!printer.outputFileName().isEmpty())
            _errorString = QStringLiteral("cannot write %1").arg(printer.outputFileName());
        else // without any printer Qt's printer is a PDF writer with no file to write
            _errorString = QStringLiteral("No printer is set up. Add one in the system's printer "
                                          "settings, or export the sheets as a PDF.");
        return Result::Failed;
    }
    // Pictures go into a PDF without loss unless they came as JPEG (Image), and so do the
    // bitmaps drawing makes (shadows, effects).
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // One unit a point, whatever the printer's resolution (the PDF writer's is the same).
    const double scale = printer.resolution() / 72.0;
    for (qint64 page = first; page <= last; ++page) {
        if (page > first && !device.newPage()) {
            _errorString = QStringLiteral("the printer refused a page");
            painter.end();
            return Result::Failed;
        }
        const QRectF rect = _view.rectForPage(page);
        painter.save();
        painter.scale(scale, scale);
        painter.translate(-rect.topLeft());
        {
            GraphicsContext context(&painter, false);
            context.setBaseTransform(painter.transform());
            GraphicsContext::Scope scope(context);
            _view.drawPage(rect);
        }
        painter.restore();
        _view.endPage();
    }
    if (!painter.end()) {
        _errorString = QStringLiteral("the job could not be finished");
        return Result::Failed;
    }
    return Result::Printed;
}

} // namespace platform
