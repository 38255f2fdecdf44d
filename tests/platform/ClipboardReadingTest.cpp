// Another program's clipboard read over a display of the test's own (Xvfb), the other
// program a client of the test's: whether it sends its answer whole or in parts, no more of
// it is read than the bound or the time limit allows, and an answer within both is read
// whole.

#include "platform/ui/ClipboardReading.h"

#include "WaitFor.h"
#include "XcbClient.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// An X display of the test's own, which DISPLAY names while it lives; `whyNot` says why
// there is none (no Xvfb on the machine, or it did not come up).
class ClipboardTestDisplay
{
public:
    ClipboardTestDisplay()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty()) {
            whyNot = QStringLiteral("no Xvfb on this machine");
            return;
        }
        // The display ends with the test program, however that ends.
        _server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // It picks a free display number and tells it on its output; it keeps going (no
        // reset) between one case's clients and the next's.
        _server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("64x64x24")});
        if (!waitFor(
                [this] { return _server.canReadLine() || _server.state() == QProcess::NotRunning; })
            || !_server.canReadLine()) {
            whyNot = QStringLiteral("Xvfb did not come up: ") + _server.errorString();
            return;
        }
        _previous = qEnvironmentVariableIsSet("DISPLAY")
                        ? std::optional<QByteArray>(qgetenv("DISPLAY"))
                        : std::nullopt;
        qputenv("DISPLAY", ':' + _server.readLine().trimmed());
        _named = true;
    }

    ~ClipboardTestDisplay()
    {
        if (_named) {
            if (_previous)
                qputenv("DISPLAY", *_previous);
            else
                qunsetenv("DISPLAY");
        }
        if (_server.state() == QProcess::NotRunning)
            return;
        _server.terminate();
        if (!_server.waitForFinished(generousDeadlineMs))
            _server.kill();
        _server.waitForFinished(generousDeadlineMs);
    }

    QString whyNot;
    QProcess _server;
    std::optional<QByteArray> _previous;
    bool _named = false;
};

// Another program holding the clipboard on the display, on a thread of its own, offering
// "image/png" (filled with one byte value): as one value of `whole` bytes, or in `parts`
// parts of `partBytes` after a first value that says the answer is at least
// `claimedBytes`. It counts the bytes it has handed over.
class PartWiseClipboardOwner
{
public:
    struct Offer
    {
        qint64 whole = -1; // -1: in parts
        qint64 claimedBytes = 0;
        qint64 partBytes = 0;
        int parts = 0;
        bool formatsAsText = false; // its list of formats as 8-bit text, not atoms
        // Its first part handed over while it holds the display (no other program is
        // served), added to three times, and the display let go only once the time given
        // to holdFirstPartUntil() is up; it answers no more then.
        bool stallsInFirstPart = false;
        // Each part (the empty last one too) written in two steps, as some programs write
        // them: the property replaced with the part's first half, then its second half added
        // (the display held between the two, so that the requestor is told of both before
        // it can take the part).
        bool writesPartsInTwoSteps = false;
        // The program ends (its connection to the display closed) once it has handed over
        // this many parts (0: when asked for its data, before answering); -1: it stays.
        int endsAfterParts = -1;
    };

    explicit PartWiseClipboardOwner(Offer offer) : _offer(offer)
    {
        _connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        _window = xcb_generate_id(_connection);
        xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        _clipboard = atom("CLIPBOARD");
        _targets = atom("TARGETS");
        _incr = atom("INCR");
        _png = atom("image/png");
        xcb_set_selection_owner(_connection, _window, _clipboard, XCB_CURRENT_TIME);
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(
                _connection, xcb_get_selection_owner(_connection, _clipboard), nullptr),
            &std::free);
        _owns = owner && owner->owner == _window;
        if (_owns)
            _thread = std::thread([this] { answer(); });
    }

    ~PartWiseClipboardOwner()
    {
        {
            const std::lock_guard<std::mutex> lock(_holdGuard);
            _stop = true;
        }
        _holdChanged.notify_all();
        if (_thread.joinable())
            _thread.join();
        if (_connection)
            xcb_disconnect(_connection);
    }

    bool owns() const { return _owns; }
    qint64 bytesSent() const { return _sent; }
    void holdFirstPartUntil(const QDeadlineTimer& until)
    {
        {
            const std::lock_guard<std::mutex> lock(_holdGuard);
            _holdUntil = until.deadline();
        }
        _holdChanged.notify_all();
    }

private:
    xcb_atom_t atom(const char* name) { return xcbclient::atom(_connection, QByteArray(name)); }

    void put(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
             const void* data, std::uint32_t units)
    {
        xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, window, property, type, format,
                            units, data);
    }

    void handOver(qint64 bytes, std::uint8_t mode = XCB_PROP_MODE_REPLACE)
    {
        const QByteArray data(bytes, 'v');
        xcb_change_property(_connection, mode, _requestor, _property, _png, 8, std::uint32_t(bytes),
                            data.constData());
        _sent += bytes;
    }

    // The first part, added to while the display is held: the requestor is told of each
    // addition, and cannot take the part until the time is up.
    void stallInFirstPart()
    {
        xcb_grab_server(_connection);
        handOver(_offer.partBytes);
        for (int more = 0; more < 3; ++more)
            handOver(_offer.partBytes, XCB_PROP_MODE_APPEND);
        std::free(
            xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
        // Woken when the test gives the time or ends, then held until that time is up.
        std::unique_lock<std::mutex> lock(_holdGuard);
        _holdChanged.wait(lock, [this] { return _stop || _holdUntil != 0; });
        QDeadlineTimer until;
        until.setDeadline(_holdUntil);
        if (!_stop)
            _holdChanged.wait_for(lock, std::chrono::milliseconds(until.remainingTime()),
                                  [this] { return _stop.load(); });
        lock.unlock();
        xcb_ungrab_server(_connection);
    }

    void answer()
    {
        int partsSent = 0;
        bool ended = false;
        while (!_stop && !xcb_connection_has_error(_connection)) {
            xcb_flush(_connection);
            xcb_generic_event_t* event = xcb_poll_for_event(_connection);
            if (!event) {
                // Looks at the stop flag between events.
                pollfd display{xcb_get_file_descriptor(_connection), POLLIN, 0};
                ::poll(&display, 1, 20);
                continue;
            }
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event,
                                                                                   &std::free);
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                _requestor = request->requestor;
                _property = request->property;
                if (request->target == _targets && _offer.formatsAsText) {
                    put(_requestor, _property, XCB_ATOM_STRING, 8, "image/png", 9);
                } else if (request->target == _targets) {
                    const xcb_atom_t offered[] = {_targets, _png};
                    put(_requestor, _property, XCB_ATOM_ATOM, 32, offered, 2);
                } else if (_offer.endsAfterParts == 0) {
                    xcb_disconnect(std::exchange(_connection, nullptr));
                    return;
                } else if (_offer.whole >= 0) {
                    handOver(_offer.whole);
                } else {
                    // Told when the requestor takes each part.
                    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(_connection, _requestor, XCB_CW_EVENT_MASK,
                                                 &events);
                    const auto claimed = std::uint32_t(_offer.claimedBytes);
                    put(_requestor, _property, _incr, 32, &claimed, 1);
                }
                xcbclient::notifyRequestor(_connection, *request, request->property);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->window != _requestor || change->atom != _property
                    || change->state != XCB_PROPERTY_DELETE || ended)
                    continue;
                if (_offer.stallsInFirstPart) {
                    stallInFirstPart();
                    ended = true;
                    continue;
                }
                if (partsSent == _offer.endsAfterParts) {
                    // Gone as a program that ends is: its window with its connection.
                    xcb_disconnect(std::exchange(_connection, nullptr));
                    return;
                }
                // The next part, or the empty one that ends the answer.
                ended = partsSent == _offer.parts;
                const qint64 bytes = ended ? 0 : _offer.partBytes;
                if (_offer.writesPartsInTwoSteps) {
                    xcb_grab_server(_connection);
                    handOver(bytes / 2);
                    handOver(bytes - bytes / 2, XCB_PROP_MODE_APPEND);
                    xcb_ungrab_server(_connection);
                } else {
                    handOver(bytes);
                }
                ++partsSent;
            }
        }
    }

    Offer _offer;
    xcb_connection_t* _connection = nullptr;
    xcb_window_t _window = XCB_NONE;
    xcb_atom_t _clipboard = XCB_NONE, _targets = XCB_NONE, _incr = XCB_NONE, _png = XCB_NONE;
    // The request being answered: who asked, and where the answer goes.
    xcb_window_t _requestor = XCB_NONE;
    xcb_atom_t _property = XCB_NONE;
    bool _owns = false;
    std::atomic<bool> _stop{false};
    std::atomic<qint64> _sent{0};
    std::mutex _holdGuard;
    std::condition_variable _holdChanged;
    qint64 _holdUntil = 0; // a deadline's milliseconds; 0 until it is given (under _holdGuard)
    std::thread _thread;
};

// A display of the test's own with another program on it; the reading's limits as they were
// once the test ends.
class ClipboardReadingTest : public ::testing::Test
{
protected:
    using Answer = platform::ClipboardOwner::Answer;

    void SetUp() override
    {
        if (!_display.whyNot.isEmpty())
            GTEST_SKIP() << _display.whyNot.toStdString();
    }

    void TearDown() override
    {
        platform::ClipboardReading::setAnswerLimitMs(_answerLimit);
        platform::ClipboardReading::setLargestAnswerBytes(_largestAnswer);
    }

    // How a paste's reading of "image/png" from the program holding the clipboard ended, and
    // what it gave; no answer when it did not end.
    struct Read
    {
        std::optional<Answer> answer;
        QByteArray given;
    };
    static Read readPicture(const std::function<void()>& started = {})
    {
        // Asked on a worker, as a paste's operation asks.
        platform::ClipboardExchange exchange({QStringLiteral("image/png")});
        std::atomic<bool> stop = false;
        std::atomic<bool> ended = false;
        std::thread asking([&] {
            exchange.ask(stop);
            ended = true;
        });
        if (started)
            started();
        Read read;
        if (waitFor([&ended] { return ended.load(); })) {
            read.answer = exchange.answer;
            read.given = exchange.data;
        }
        stop = true;
        asking.join();
        return read;
    }

private:
    const ClipboardTestDisplay _display;
    const int _answerLimit = platform::ClipboardReading::answerLimitMs();
    const qint64 _largestAnswer = platform::ClipboardReading::largestAnswerBytes();
};

} // namespace

// Answers whole and in parts, within the bound and beyond it: beyond it, reading stops at
// the bound (within one part past it) long before the time limit, and nothing is given; nor
// is anything asked for or given after a list of formats that is not one.
TEST_F(ClipboardReadingTest, AnotherProgramsAnswerIsReadNoFurtherThanTheBound)
{
    constexpr qint64 bound = 64 * 1024;
    constexpr qint64 part = 16 * 1024;
    // Long: each answer here ends by its bytes, never by the time limit.
    platform::ClipboardReading::setAnswerLimitMs(10 * 60 * 1000);
    platform::ClipboardReading::setLargestAnswerBytes(bound);
    const struct
    {
        const char* offered;
        PartWiseClipboardOwner::Offer offer;
        Answer answer;
        qint64 mostSent;
    } cases[] = {
        {"one value of the bound", {bound}, Answer::Given, bound},
        {"parts that come to the bound",
         {-1, bound, part, int(bound / part)},
         Answer::Given,
         bound},
        {"one value past the bound", {bound + 1}, Answer::TooLarge, bound + 1},
        {"parts going on far past the bound", {-1, 0, part, 1000}, Answer::TooLarge, bound + part},
        {"parts said to come to more than the bound",
         {-1, bound + 1, part, 100},
         Answer::TooLarge,
         part},
        {"a list of formats that is no list of atoms",
         {bound, 0, 0, 0, true},
         Answer::Malformed,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        const PartWiseClipboardOwner owner(c.offer);
        ASSERT_TRUE(owner.owns());
        const Read read = readPicture();
        ASSERT_TRUE(read.answer.has_value()) << "the reading did not end";
        EXPECT_EQ(*read.answer, c.answer);
        EXPECT_LE(owner.bytesSent(), c.mostSent);
        EXPECT_EQ(read.given, c.answer == Answer::Given ? QByteArray(bound, 'v') : QByteArray());
    }
}

// A program handing over its answer in parts, still adding to a part when the time for
// the paste is up: the reading ends at the time limit, takes nothing more of what the
// program said was coming, is told as unfinished, and gives nothing. The program holds the
// display while it adds, so that the part cannot be taken before the time is up. (A
// machine too busy to see even the first part within the limit asks again with a longer
// one.)
TEST_F(ClipboardReadingTest, AnAnswerStillComingInPartsWhenTheTimeIsUpIsUnfinished)
{
    // Far beyond what comes in the time: the answer ends by the clock, not by its size.
    platform::ClipboardReading::setLargestAnswerBytes(qint64(1) << 40);
    for (int limitMs = 250;; limitMs *= 2) {
        SCOPED_TRACE(limitMs);
        platform::ClipboardReading::setAnswerLimitMs(limitMs);
        PartWiseClipboardOwner::Offer offer{-1, 0, 4096, std::numeric_limits<int>::max()};
        offer.stallsInFirstPart = true;
        PartWiseClipboardOwner owner(offer);
        ASSERT_TRUE(owner.owns());
        // (Up no earlier than the reading's own time, which starts before.)
        const Read read = readPicture([&] { owner.holdFirstPartUntil(QDeadlineTimer(limitMs)); });
        ASSERT_TRUE(read.answer.has_value()) << "the reading did not end";
        if (*read.answer == Answer::Silent && limitMs < 16000)
            continue;
        EXPECT_EQ(*read.answer, Answer::Unfinished);
        EXPECT_GT(owner.bytesSent(), 0);
        EXPECT_TRUE(read.given.isEmpty());
        break;
    }
}

// Answers in parts that come whole or not: one whose parts are each written in two steps
// (two notices a part, the second for a part already taken) is read whole; one that ends
// with less than the program said was coming, or whose program ends before handing it all
// over, is told as cut short at once, and nothing is given.
TEST_F(ClipboardReadingTest, AnAnswerInPartsIsTakenWholeOrToldAsCutShort)
{
    constexpr qint64 part = 4096;
    constexpr int parts = 64;
    // Long: each answer here ends by its parts or its program, never by the time limit.
    platform::ClipboardReading::setAnswerLimitMs(10 * 60 * 1000);
    PartWiseClipboardOwner::Offer twoSteps{-1, parts * part, part, parts};
    twoSteps.writesPartsInTwoSteps = true;
    PartWiseClipboardOwner::Offer fewer{-1, parts * part, part, parts / 2};
    PartWiseClipboardOwner::Offer ends{-1, parts * part, part, parts};
    ends.endsAfterParts = parts / 2;
    PartWiseClipboardOwner::Offer endsInTwoSteps = ends;
    endsInTwoSteps.writesPartsInTwoSteps = true;
    PartWiseClipboardOwner::Offer endsWhenAsked = ends;
    endsWhenAsked.endsAfterParts = 0;
    const struct
    {
        const char* offered;
        PartWiseClipboardOwner::Offer offer;
        Answer answer;
    } cases[] = {
        {"parts written in two steps", twoSteps, Answer::Given},
        {"parts that come to half what was said", fewer, Answer::CutShort},
        {"a program that ends halfway", ends, Answer::CutShort},
        {"a program writing in two steps that ends halfway", endsInTwoSteps, Answer::CutShort},
        {"a program that ends when asked", endsWhenAsked, Answer::CutShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        const PartWiseClipboardOwner owner(c.offer);
        ASSERT_TRUE(owner.owns());
        const Read read = readPicture();
        ASSERT_TRUE(read.answer.has_value()) << "the reading did not end";
        EXPECT_EQ(*read.answer, c.answer);
        EXPECT_EQ(read.given,
                  c.answer == Answer::Given ? QByteArray(parts * part, 'v') : QByteArray());
    }
}
