#include "platform/ui/Printers.h"

#include "platform/core/Error.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/PrintConnection.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintJob.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPrinterInfo>
#include <QTimer>

#include <memory>

namespace platform {

namespace {

// Qt's printers, asked on the calling thread.
QList<Printers::Printer> qtPrinters()
{
    QList<Printers::Printer> list;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        list.append({info.printerName(), info.makeAndModel()});
    return list;
}

class SystemPrinters : public Printers::Source
{
public:
    QList<Printers::Printer> printers() const override
    {
        PrintInfo::waitForDefaultPrinterQuery();
        return qtPrinters();
    }

    QList<QPageSize> paperSizes(const QString& printerName) const override
    {
        PrintInfo::waitForDefaultPrinterQuery();
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        return info.isNull() ? QList<QPageSize>() : info.supportedPageSizes();
    }
};

std::shared_ptr<const Printers::Source>& installed()
{
    static std::shared_ptr<const Printers::Source> source;
    return source;
}

const Printers::Source& source()
{
    static const SystemPrinters system;
    const std::shared_ptr<const Printers::Source>& replacement = installed();
    return replacement ? *replacement : system;
}

// One round of Qt's look-ups on a thread of its own, and who waits for its answer (main
// thread only, but for what the thread fills in before it says it is done).
using Told = std::shared_ptr<std::function<void(const QList<Printers::Printer>&, bool)>>;
struct QtLookUp
{
    QList<Printers::Printer> printers;
    // The waiting callers' ends, each told once: by the answer or by its own limit.
    QList<Told> waiting;
};

// The round under way, and those who asked after it began: an answer the server gave before
// they asked tells them nothing of it now, so a round of their own follows.
std::shared_ptr<QtLookUp>& lookUpUnderWay()
{
    static std::shared_ptr<QtLookUp> lookUp;
    return lookUp;
}
QList<Told>& askedMeanwhile()
{
    static QList<Told> asked;
    return asked;
}

void startLookUp(QList<Told> waiting);

// The round's answer told to those who wait for it, and a round of their own for those who
// asked after it began.
void endLookUp(const std::shared_ptr<QtLookUp>& lookUp)
{
    lookUpUnderWay().reset();
    for (const Told& told : std::as_const(lookUp->waiting)) {
        if (*told)
            std::exchange(*told, {})(lookUp->printers, true);
    }
    QList<Told> next = std::exchange(askedMeanwhile(), {});
    next.removeIf([](const Told& told) { return !*told; });
    if (!next.isEmpty())
        startLookUp(std::move(next));
}

void startLookUp(QList<Told> waiting)
{
    auto lookUp = std::make_shared<QtLookUp>();
    lookUp->waiting = std::move(waiting);
    lookUpUnderWay() = lookUp;
    std::function<void()> waitForDefaultPrinter = PrintInfo::waiterForDefaultPrinterQuery();
    // Long work of the program. A stopped server may hold Qt's look-up for as long as it
    // likes, and nothing stops it: a quit lets its worker go. Whoever asked hears it by
    // their own limit meanwhile; the round itself ends when its worker does, since Qt's print
    // system is asked from one thread at a time: the next round waits for this one.
    DocumentController::LongWork asking;
    asking.shown = false;
    asking.title = QStringLiteral("The look-up of the printers");
    asking.work = [lookUp, waitForDefaultPrinter = std::move(waitForDefaultPrinter)](WorkProgress&,
                                                                                     Error*) {
        waitForDefaultPrinter();
        lookUp->printers = qtPrinters();
        QPrinterInfo::defaultPrinter();
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [lookUp] { endLookUp(lookUp); }, Qt::QueuedConnection);
        return true;
    };
    DocumentController::sharedDocumentController().run(std::move(asking));
}

} // namespace

QList<Printers::Printer> Printers::printers()
{
    return source().printers();
}

QList<QPageSize> Printers::paperSizes(const QString& printerName)
{
    return source().paperSizes(printerName);
}

QString Printers::serverDoesNotAnswer()
{
    return QStringLiteral("The print server does not answer (it may be stopped, or too busy), "
                          "so its printers cannot be listed.");
}

void Printers::listPrinters(QObject* context, Listed listed)
{
    if (installed()) {
        listed(printers(), QString());
        return;
    }
    QPointer<QObject> asking(context);
    PrintConnection::checkServer(
        context, serverCheckLimitMs,
        [asking, listed = std::move(listed)](PrintConnection::Outcome outcome, const QString&) {
            // Only a server that keeps a request waiting holds Qt up; where none runs, or
            // the library is missing, Qt finds no printers at once.
            if (outcome == PrintConnection::Outcome::NoAnswer) {
                listed({}, serverDoesNotAnswer());
                return;
            }
            askQt(asking, PrintJob::answerLimitMs(),
                  [listed](const QList<Printer>& printers, bool answered) {
                      listed(printers, answered ? QString() : serverDoesNotAnswer());
                  });
        });
}

void Printers::askQt(QObject* context, int limitMs, Asked asked)
{
    if (!context)
        return;
    if (installed()) {
        asked(printers(), true);
        return;
    }
    auto told = std::make_shared<std::function<void(const QList<Printer>&, bool)>>(
        [context = QPointer<QObject>(context),
         asked = std::move(asked)](const QList<Printer>& printers, bool answered) {
            if (context)
                asked(printers, answered);
        });
    if (lookUpUnderWay())
        askedMeanwhile().append(told);
    else
        startLookUp({told});
    QTimer::singleShot(limitMs, context, [told] {
        if (*told)
            std::exchange(*told, {})({}, false);
    });
}

void Printers::setSource(std::shared_ptr<const Source> newSource)
{
    installed() = std::move(newSource);
}

} // namespace platform
