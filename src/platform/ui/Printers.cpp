#include "platform/ui/Printers.h"

#include "platform/ui/PrintConnection.h"
#include "platform/ui/PrintInfo.h"

#include <QPrinterInfo>

namespace platform {

namespace {

class SystemPrinters : public Printers::Source
{
public:
    QList<Printers::Printer> printers() const override
    {
        PrintInfo::waitForDefaultPrinterQuery();
        QList<Printers::Printer> list;
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
            list.append({info.printerName(), info.makeAndModel()});
        return list;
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
    PrintConnection::checkServer(
        context, serverCheckLimitMs,
        [listed = std::move(listed)](PrintConnection::Outcome outcome, const QString&) {
            // Only a server that keeps a request waiting holds Qt up; where none runs, or
            // the library is missing, Qt finds no printers at once.
            if (outcome == PrintConnection::Outcome::NoAnswer)
                listed({}, serverDoesNotAnswer());
            else
                listed(printers(), QString());
        });
}

void Printers::setSource(std::shared_ptr<const Source> newSource)
{
    installed() = std::move(newSource);
}

} // namespace platform
