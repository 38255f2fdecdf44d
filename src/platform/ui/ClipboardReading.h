#pragma once

// The clipboard read for a paste without the window waiting on the program that holds it.
// When this program copied last (or the platform keeps the clipboard in this process), the
// contents are at hand and the general pasteboard reads them at once. Another program's are
// asked for on a worker thread (an operation of the document controller that shows
// nothing), as one exchange bounded by answerLimitMs(): the formats it offers, once, then
// the data of the first of the caller's formats it offers, once. (The platform's own
// clipboard asks the program again for each format looked at and blocks the window several
// seconds for each when it does not answer.) The window goes on answering meanwhile, and a
// program that does not answer in time is told as such: nothing is read. Nor is an answer
// larger than largestAnswerBytes(): no more of it is taken than that, and it is told as
// too large; nor one still coming in parts when the time is up, told as unfinished.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

class Pasteboard;

// The program that holds the clipboard, as a worker thread asks it. Each request ends by its
// deadline, or soon after `stop` is set, and takes no more than `largestBytes` of an answer:
// a program can send one in parts without end.
class VELTRIN_PLATFORM_EXPORT ClipboardOwner
{
public:
    // How a request ended: its answer given; none in time; one larger than the bound, which
    // was not read on; one begun in parts and still coming when the time was up; or a list
    // of formats that is no list of formats (nothing of the last three is given).
    enum class Answer { Given, Silent, TooLarge, Unfinished, Malformed };

    virtual ~ClipboardOwner() = default;
    // The MIME types it offers into *offered; none when nobody holds the clipboard.
    virtual Answer formats(qint64 largestBytes, const QDeadlineTimer& deadline,
                           const std::atomic<bool>& stop, QStringList* offered) = 0;
    // Its data in one of them into *data; empty when it refuses to give it.
    virtual Answer data(const QString& mimeType, qint64 largestBytes,
                        const QDeadlineTimer& deadline, const std::atomic<bool>& stop,
                        QByteArray* data) = 0;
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
    // The largest answer taken from another program: what a paste reads at the most, as
    // graphics or as a picture; tests lower it.
    static qint64 largestAnswerBytes();
    static void setLargestAnswerBytes(qint64 bytes);
    // For tests: stands in for another program holding the clipboard; null for none.
    static void setOtherOwner(std::shared_ptr<ClipboardOwner> owner);

    // How the exchange ended: Given when the program answered in time with no more than
    // largestAnswerBytes(); otherwise the pasteboard holds nothing. The pasteboard offers the
    // format read, if any; it lives for the call.
    using Done = std::function<void(ClipboardOwner::Answer answer, Pasteboard& contents)>;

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
