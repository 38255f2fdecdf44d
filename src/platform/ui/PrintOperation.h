#pragma once

// Printing a view: the print panel (optional, window-modal over the document's window),
// then the view's pages one after the other, each drawn into the printer through the
// current graphics context and handed to the printer before the next is drawn. Pages
// are in points: the printer's device is scaled so one unit is one point, and the page
// is the paper of the print settings, turned by their orientation, with no margins,
// unless the user chose another paper or orientation in the panel's printer properties.
//
// A print settings job disposition of Save writes the pages as a PDF file at the
// settings' saving path instead of sending them to a printer (a QPrinter given an unknown
// printer name would silently do the same: the saving path is set explicitly). A PDF file
// is put in place as a save puts a document (replaceItem()), and fails whole, the file
// there before untouched, when any write fails (a full disk).
//
// A job for a printer of the print system is written as a PDF file into the temporary
// folder, every write checked as for a PDF file saved (a full disk fails the job rather
// than sending it cut short), and handed to the printer's queue by the program itself
// (PrintJob, on a worker): Qt's engine answers success whatever the print system made of
// the job, so a refused or failed job went unreported.
//
// Qt's printer, its panel and its printer look-ups ask the print server on the window's
// thread and wait for as long as it takes: a print server that is stopped froze the window.
// Commands check first that the server answers (checkPrintSystem(), off the window's
// thread). A PDF file saved without the panel asks the print system nothing.

#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/Printers.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QObject;
class QPageLayout;
class QPainter;
class QPageSize;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace platform {

struct Error;

// What a printed view answers: the pagination hooks of a print operation.
class VELTRIN_PLATFORM_EXPORT PrintableView
{
public:
    virtual ~PrintableView() = default;
    // The pages the view prints, 1-based from *first, *count of them; false when the view
    // does not know (nothing is printed). The printer the job goes to is given by name.
    virtual bool knowsPageRange(const QString& printerName, qint64* first, qint64* count) = 0;
    // The area of page k in the view's coordinates; the view makes k its page to draw.
    virtual QRectF rectForPage(qint64 page) = 0;
    // Draws the area of the page made current into the current graphics context.
    virtual void drawPage(const QRectF& rect) = 0;
    // After a page went to the printer: what the view made for it alone can go.
    virtual void endPage() {}
};

class VELTRIN_PLATFORM_EXPORT PrintOperation
{
public:
    enum class Result { Printed, Cancelled, Failed };

    PrintOperation(PrintableView& view, const PrintInfo& printInfo);
    // A job whose view is given later (setView()), once its panel has run (runPanel()).
    explicit PrintOperation(const PrintInfo& printInfo);
    ~PrintOperation();
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

    void setShowsPrintPanel(bool shows) { _showsPrintPanel = shows; }
    // The window the print panel is modal over; none makes it application-modal.
    void setWindow(QWidget* window) { _window = window; }
    // What the job is called: the print queue's job name, a PDF's title (whose creator is
    // the program).
    void setJobTitle(const QString& title) { _jobTitle = title; }

    void setView(PrintableView& view) { _view = &view; }

    // Runs the job: the panel when asked (Cancelled when the user cancels it), then every
    // page of the range the view states, limited to what the panel chose. Failed, with
    // errorString(), when the printer or the file cannot be written; Printed for a job for
    // a printer once its pages are written and it is on its way (printJob()).
    Result run();
    // The panel alone, before the job is set up to draw (what drawing sets for the whole
    // process is then not set while the panel waits for the user and other windows draw):
    // Cancelled when the user cancels it, else Printed; run() then prints what it chose
    // without showing it again. Nothing when the job shows no panel.
    Result runPanel();
    QString errorString() const { return _errorString; }
    // The job handed to the print system on its worker, then followed there until it ends
    // (whenFailed() hears of the end of a job that did not print, a job the print system
    // would not take included); nullptr for a file, or once the job ended.
    PrintJob* printJob() const { return _printJob; }
    // The settings as the panel left them (printer, paper, orientation).
    const PrintInfo& printInfo() const { return _printInfo; }

    // The job's pages written as a PDF into the device a page at a time, for a job drawn
    // between the event loop's other events (the caller puts the file in place): the paper
    // of the settings, their resolution (1200 when they have none), the range the view
    // states for the settings' printer. beginPdfSteps() false with errorString() when the
    // view has no pages or the PDF cannot be begun; drawNextPdfPage() draws the next page,
    // true while pages are left; endPdfSteps() ends the PDF, false with errorString() when a
    // page or its end failed (the device keeps its own write failures).
    bool beginPdfSteps(QIODevice& device);
    bool drawNextPdfPage();
    qint64 pdfPageCount() const;
    qint64 pdfPagesDrawn() const;
    bool endPdfSteps();

    // Tests answer the panel in place of the user: the handler gets the printer the panel
    // would show and returns whether to print. An empty handler shows the real panel.
    using PanelHandler = std::function<bool(QPrinter& printer)>;
    static void setPanelHandler(PanelHandler handler);

    // How long the check before a print may wait for the print server.
    static constexpr int serverCheckLimitMs = Printers::serverCheckLimitMs;
    // Asks the print server, off the window's thread, whether it answers, then calls
    // `proceed` on the context's thread: with no reason when printing may go on (the
    // server answers; or there is none, which Qt finds at once), with the reason in plain
    // words when the server does not answer. Nothing is called once the context is gone.
    static void checkPrintSystem(QObject* context,
                                 std::function<void(const QString& trouble)> proceed);

private:
    bool setUpPrinter(QPrinter& printer);
    // The settings' paper and orientation, the whole sheet: a paper of the printer's
    // own of that size when it has one.
    QPageLayout pageLayout(const QList<QPageSize>& printerPapers) const;
    bool applyPageLayout(QPrinter& printer) const;
    // The pages the view prints for the printer of that name; false with _errorString.
    bool pageRange(const QString& printerName, qint64* first, qint64* last);
    // A PDF file of the settings' paper, without a printer.
    Result saveWithoutPrinter();
    // Writes the file at the settings' saving path as a save is written, beside its place.
    Result replaceFile(const QString& file, const QPageLayout& layout, int resolution, qint64 first,
                       qint64 last);
    // Hands the spooled PDF file to the printer's queue; false with _errorString when the
    // print system does not take it.
    bool submit(QPrinter& printer, const QString& spoolPath);
    // Draws the pages first ... last into the device at the resolution (dots an inch);
    // Failed with an empty _errorString when the device cannot be drawn into.
    Result printPages(QPagedPaintDevice& device, int resolution, qint64 first, qint64 last);
    // Draws one page with the painter begun on the device, on a new page of it unless it
    // is the first; false with _errorString when the device takes no new page.
    bool drawPage(QPainter& painter, QPagedPaintDevice& device, int resolution, qint64 page,
                  bool newPage);
    // Writes the pages first ... last as a new PDF file at the path on the page; false
    // with the reason when the drawing or any write fails (the file is removed).
    bool writePdf(const QString& path, const QPageLayout& layout, int resolution, qint64 first,
                  qint64 last, Error* error);

    PrintableView* _view = nullptr;
    PrintInfo _printInfo;
    // The printer set up and chosen in the panel, once runPanel() ran.
    std::unique_ptr<QPrinter> _printer;
    // The PDF being written a page at a time.
    struct PdfSteps;
    std::unique_ptr<PdfSteps> _pdfSteps;
    bool _failedPdfSteps = false;
    bool _showsPrintPanel = true;
    QWidget* _window = nullptr;
    QString _jobTitle;
    QString _errorString;
    QPointer<PrintJob> _printJob;
};

} // namespace platform
