#pragma once

// The printers of the system: each queue's name, its type (the make and model the driver
// states) and the papers it takes (its driver's paper list, each paper's key the name the
// driver gives it). The system's printers come from Qt's printer information; tests put a
// source of their own in its place.
//
// Qt's look-up asks the print server on the calling thread and waits for as long as the
// server takes: a stopped server froze the window. Whatever lists printers for the user
// asks with listPrinters(), which checks off the window's thread first that the server
// answers, and then asks Qt itself off that thread too, within the answer limit: a server
// that stops between the two is told as one that does not answer.

#include "platform/core/VeltrinPlatformExport.h"

#include <QList>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace platform {

class VELTRIN_PLATFORM_EXPORT Printers
{
public:
    struct Printer
    {
        QString name;
        QString type;
        bool operator==(const Printer&) const = default;
    };

    // Where the printers come from.
    class Source
    {
    public:
        virtual ~Source() = default;
        // Every printer, in the system's order.
        virtual QList<Printer> printers() const = 0;
        // The papers of the named printer; empty for an unknown printer.
        virtual QList<QPageSize> paperSizes(const QString& printerName) const = 0;
    };

    Printers() = delete;

    // Asked at once, on the calling thread: only once the server answered (listPrinters()).
    static QList<Printer> printers();
    static QList<QPageSize> paperSizes(const QString& printerName);

    // How long the check before a look-up may wait for the print server.
    static constexpr int serverCheckLimitMs = 3000;
    // What the user hears when the print server does not answer.
    static QString serverDoesNotAnswer();
    // The printers, without holding the window's thread: the print server is asked off it
    // (PrintConnection::checkServer()), within the check's limit, and the printers are listed once it
    // answers (or once nothing answers at its address: Qt then finds none at once).
    // `listed` is told on the context's thread with the printers and no trouble, or with
    // none and serverDoesNotAnswer(); nothing once the context is gone. A source put in
    // place of the system's asks no server: it is told at once.
    using Listed = std::function<void(const QList<Printer>& printers, const QString& trouble)>;
    static void listPrinters(QObject* context, Listed listed);

    // Qt's own look-ups (its printers and its default printer, what its print panel and
    // its printer ask first) made on the worker of an operation of the program
    // (DocumentController::run()), once the default printer's query is done, and waited for
    // at most limitMs: `asked` is told on the context's thread with the printers and true
    // when Qt had its answers in time, else with none and false (the worker is then left to
    // end when the server answers, or let go by a quit; the look-ups that follow
    // meanwhile wait for that same one, Qt's print system being asked from one thread at a
    // time). Nothing once the context is gone. A source put in place of the system's asks
    // no server: it is told at once.
    using Asked = std::function<void(const QList<Printer>& printers, bool answered)>;
    static void askQt(QObject* context, int limitMs, Asked asked);

    // Replaces the system's printers by the source's; nullptr puts the system's back.
    static void setSource(std::shared_ptr<const Source> source);
};

} // namespace platform
