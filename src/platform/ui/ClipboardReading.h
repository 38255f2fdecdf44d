#pragma once

// The clipboard read for a paste without the window waiting on the program that holds it.
// When this program copied last (or the platform keeps the clipboard in this process), the
// contents are at hand and the general pasteboard reads them at once. Another program's are
// asked for on a worker thread (an operation of the document controller that shows
// nothing), as one exchange bounded by answerLimitMs(): the formats it offers, once, then
// the data of the first of the caller's formats it offers, once. (The platform's own
// clipboard asks the program again for each format looked at and blocks the window several
// seconds for each when it does not answer.) The window goes on answering meanwhile, and a
// program that does not answer in time is told as such: nothing is read.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Pasteboard;

// The program that holds the clipboard, as a worker thread asks it. Each request answers by
// its deadline, or soon after `stop` is set: nullopt when no answer came.
class VELTRIN_PLATFORM_EXPORT ClipboardOwner
{
public:
    virtual ~ClipboardOwner() = default;
    // The MIME types it offers; an empty list when nobody holds the clipboard.
    virtual std::optional<QStringList> formats(const QDeadlineTimer& deadline,
                                               const std::atomic<bool>& stop) = 0;
    // Its data in one of them; empty when it refuses to give it.
    virtual std::optional<QByteArray> data(const QString& mimeType, const QDeadlineTimer& deadline,
                                           const std::atomic<bool>& stop) = 0;
};

class VELTRIN_PLATFORM_EXPORT ClipboardReading : public QObject
{
public:
    // Whether the clipboard's contents are at hand: this program holds them, or the platform
    // keeps them in this process.
    static bool contentsAtHand();

    // How long the whole exchange with another program may take; tests shorten it.
    static int answerLimitMs();
    static void setAnswerLimitMs(int ms);
    // For tests: stands in for another program holding the clipboard; null for none.
    static void setOtherOwner(std::shared_ptr<ClipboardOwner> owner);

    // answered: false when the program did not answer in time (the pasteboard then holds
    // nothing). The pasteboard offers the format read, if any; it lives for the call.
    using Done = std::function<void(bool answered, Pasteboard& contents)>;

    // Asks for the first of `mimeTypes`, in their order of preference, that is offered.
    explicit ClipboardReading(QStringList mimeTypes, QObject* parent = nullptr);
    // Stops the worker and waits for it; `done` is not called.
    ~ClipboardReading() override;
    ClipboardReading(const ClipboardReading&) = delete;
    ClipboardReading& operator=(const ClipboardReading&) = delete;

    // Starts the exchange; `done` is called once on this object's thread when it has ended.
    void start(Done done);

private:
    struct Outcome;
    void finish(const Outcome& outcome);

    QStringList _mimeTypes;
    Done _done;
    std::shared_ptr<std::atomic<bool>> _stop;
    quint64 _running = 0; // its operation
};

} // namespace platform
