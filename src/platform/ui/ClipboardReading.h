#pragma once

// The clipboard read for a paste without the window waiting on the program that holds it.
// When this program copied last (or the platform keeps the clipboard in this process), the
// contents are at hand and the general pasteboard reads them at once. Another program's are
// asked for on a worker thread, as the first step of the paste's operation of the document
// controller (ClipboardExchange), in one exchange bounded by answerLimitMs(): the formats it
// offers, once, then the data of the first of the caller's formats it offers, once. (The
// platform's own clipboard asks the program again for each format looked at and blocks the
// window several seconds for each when it does not answer.) The window goes on answering
// meanwhile, and a program that does not answer in time is told as such: nothing is read.
// Nor is an answer larger than largestAnswerBytes(): no more of it is taken than that, and
// it is told as too large; nor one still coming in parts when the time is up, told as
// unfinished; nor one that ended short of what the program said was coming, or whose
// program went away while handing it over, told as cut short.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QDeadlineTimer>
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
    // was not read on; one begun in parts and still coming when the time was up; a list of
    // formats that is no list of formats; or one in parts that ended with less than the
    // program said was coming, or one whose program went away before its end (nothing of
    // the last four is given).
    enum class Answer { Given, Silent, TooLarge, Unfinished, Malformed, CutShort };

    virtual ~ClipboardOwner() = default;
    // The MIME types it offers into *offered; none when nobody holds the clipboard.
    virtual Answer formats(qint64 largestBytes, const QDeadlineTimer& deadline,
                           const std::atomic<bool>& stop, QStringList* offered) = 0;
    // Its data in one of them into *data; empty when it refuses to give it.
    virtual Answer data(const QString& mimeType, qint64 largestBytes,
                        const QDeadlineTimer& deadline, const std::atomic<bool>& stop,
                        QByteArray* data) = 0;
};

// One such exchange, for a worker that reads the clipboard as part of its own work (a
// paste's operation): made on the window's thread, where it takes the stand-in owner, if any,
// the time limit from then on and the largest answer; ask() then runs on the worker.
class VELTRIN_PLATFORM_EXPORT ClipboardExchange
{
public:
    // For the first of `mimeTypes`, in their order of preference, that is offered.
    explicit ClipboardExchange(QStringList mimeTypes);

    // Asks the program holding the clipboard, on the calling thread: the formats it offers,
    // then the data of the first one wanted; ends by the time limit, or soon after `stop` is
    // set (then Silent). Sets what it learnt below.
    void ask(const std::atomic<bool>& stop);

    // How it ended: Given when the program answered in time with no more than the largest
    // answer; then the type read (null when it offers none of those wanted) and its data,
    // otherwise nothing.
    ClipboardOwner::Answer answer = ClipboardOwner::Answer::Silent;
    QString mimeType;
    QByteArray data;

private:
    QStringList _wanted;
    std::shared_ptr<ClipboardOwner> _standIn;
    QDeadlineTimer _deadline;
    qint64 _largest = 0;
};

// Where the clipboard is read from, and the limits of another program's answer.
class VELTRIN_PLATFORM_EXPORT ClipboardReading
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

    // What an exchange read (its answer, the type read and its data), as a pasteboard
    // offering that type with its data (nothing for an answer not given, or no data); it
    // lives for the call.
    static void withContents(ClipboardOwner::Answer answer, const QString& mimeType,
                             const QByteArray& data,
                             const std::function<void(Pasteboard& contents)>& use);
};

} // namespace platform
