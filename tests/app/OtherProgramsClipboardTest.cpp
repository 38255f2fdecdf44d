// Edit > Paste of what another program holds on the clipboard, as a user meets it: the
// program is asked once for the formats it offers and once for the data of the best one,
// the whole within one time limit, the window answering meanwhile; a program that does not
// answer in time is told as such, and nothing is pasted.

#include "ProgramFixture.h"

#include "EventLoopWatch.h"
#include "FileTestSupport.h"
#include "WaitFor.h"
#include "platform/core/OutsideFile.h"
#include "platform/ui/ClipboardReading.h"
#include "platform/ui/Pasteboard.h"
#include "shapes/LBRectangle.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>

#include <atomic>

namespace {

// Another program holding the clipboard, as the test makes it: it offers `offered` and
// answers each kind of request at once, never (until its deadline, or until told to stop),
// once the test lets it go, in parts still coming at its deadline, or in parts that end
// short of what it said was coming; held data larger than the bound it is given is too
// large. It keeps what it was asked, and the deadlines and bounds given.
class StandInClipboardOwner : public platform::ClipboardOwner
{
public:
    enum class Answer { AtOnce, Never, WhenLetGo, InPartsPastTheDeadline, InPartsCutShort };

    ClipboardOwner::Answer formats(qint64 largestBytes, const QDeadlineTimer& deadline,
                                   const std::atomic<bool>& stop, QStringList* list) override
    {
        {
            QMutexLocker locked(&_guard);
            ++_listsAsked;
            _deadlines.append(deadline);
            _bounds.append(largestBytes);
        }
        if (!answers(listAnswer, deadline, stop))
            return ClipboardOwner::Answer::Silent;
        *list = offered;
        return ClipboardOwner::Answer::Given;
    }

    ClipboardOwner::Answer data(const QString& mimeType, qint64 largestBytes,
                                const QDeadlineTimer& deadline, const std::atomic<bool>& stop,
                                QByteArray* data) override
    {
        {
            QMutexLocker locked(&_guard);
            _dataAsked.append(mimeType);
            _deadlines.append(deadline);
            _bounds.append(largestBytes);
        }
        if (dataAnswer == Answer::InPartsCutShort)
            return ClipboardOwner::Answer::CutShort;
        if (!answers(dataAnswer, deadline, stop))
            return dataAnswer == Answer::InPartsPastTheDeadline ? ClipboardOwner::Answer::Unfinished
                                                                : ClipboardOwner::Answer::Silent;
        if (held.value(mimeType).size() > largestBytes)
            return ClipboardOwner::Answer::TooLarge;
        *data = held.value(mimeType);
        return ClipboardOwner::Answer::Given;
    }

    void letGo() { _go.release(1000); }

    int listsAsked() const
    {
        QMutexLocker locked(&_guard);
        return _listsAsked;
    }
    QStringList dataAsked() const
    {
        QMutexLocker locked(&_guard);
        return _dataAsked;
    }
    QList<QDeadlineTimer> deadlines() const
    {
        QMutexLocker locked(&_guard);
        return _deadlines;
    }
    QList<qint64> bounds() const
    {
        QMutexLocker locked(&_guard);
        return _bounds;
    }

    QStringList offered;
    QHash<QString, QByteArray> held;
    Answer listAnswer = Answer::AtOnce;
    Answer dataAnswer = Answer::AtOnce;

private:
    bool answers(Answer answer, const QDeadlineTimer& deadline, const std::atomic<bool>& stop)
    {
        if (answer == Answer::AtOnce)
            return true;
        while (!stop && !deadline.hasExpired()) {
            if (answer == Answer::WhenLetGo && _go.tryAcquire(1, 5))
                return true;
            if (answer == Answer::Never || answer == Answer::InPartsPastTheDeadline)
                _go.tryAcquire(0, 5); // only looks again a moment later
        }
        return false;
    }

    mutable QMutex _guard;
    int _listsAsked = 0;
    QStringList _dataAsked;
    QList<QDeadlineTimer> _deadlines;
    QList<qint64> _bounds;
    QSemaphore _go;
};

class OtherProgramsClipboard : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        platform::ClipboardReading::setOtherOwner(owner);
    }

    void TearDown() override
    {
        platform::ClipboardReading::setOtherOwner(nullptr);
        platform::ClipboardReading::setAnswerLimitMs(_answerLimit);
        platform::ClipboardReading::setLargestAnswerBytes(_largestAnswer);
        ProgramFixture::TearDown();
    }

    // The graphics-list text of two rectangles, as this program copies them.
    static QByteArray twoRectanglesCopied()
    {
        QList<LBGraphicPtr> graphics;
        for (int i = 0; i < 2; ++i) {
            auto rectangle = std::make_shared<LBRectangle>();
            rectangle->setBoundsNoOtherChanges(QRectF(40 + 60 * i, 50, 40, 30));
            graphics.append(rectangle);
        }
        return LBDocument::dataForGraphics(graphics);
    }

    QByteArray smallPng() const
    {
        return bytesOf(pictureFile("Copied.png", QSize(12, 8), Qt::darkGreen));
    }

    std::shared_ptr<StandInClipboardOwner> owner = std::make_shared<StandInClipboardOwner>();

private:
    const int _answerLimit = platform::ClipboardReading::answerLimitMs();
    const qint64 _largestAnswer = platform::ClipboardReading::largestAnswerBytes();
};

const QString printLineMime = QStringLiteral("application/x-quarn-print-line");

} // namespace

// A program that does not answer, the list of its formats or the data asked for, that is
// still handing the data over when the time is up, or whose data ends short: one list asked
// for and at most one data, the two within one time limit; the user is told which, and the
// design and its undo are as they were.
TEST_F(OtherProgramsClipboard, AProgramThatDoesNotAnswerOrFinishInTimeIsToldAndNothingIsPasted)
{
    using Answer = StandInClipboardOwner::Answer;
    const QString doesNotAnswer = QStringLiteral("The program that copied does not answer.");
    openDocument();
    enterDesign();
    // Short: nothing answers whatever the limit.
    platform::ClipboardReading::setAnswerLimitMs(300);
    const QList<LBGraphicPtr> before = layer();
    const QString undoBefore = document->undoManager()->undoActionName();
    const struct
    {
        const char* unanswered;
        Answer list;
        Answer data;
        QStringList dataAsked;
        QString told;
    } cases[] = {
        {"the list of formats", Answer::Never, Answer::AtOnce, {}, doesNotAnswer},
        {"the data", Answer::AtOnce, Answer::Never, {printLineMime}, doesNotAnswer},
        {"the data, in parts",
         Answer::AtOnce,
         Answer::InPartsPastTheDeadline,
         {printLineMime},
         QStringLiteral("What was copied takes too long to paste.")},
        {"the data, in parts that end short",
         Answer::AtOnce,
         Answer::InPartsCutShort,
         {printLineMime},
         QStringLiteral("What was copied came cut short.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unanswered);
        alerts.clear();
        owner = std::make_shared<StandInClipboardOwner>();
        platform::ClipboardReading::setOtherOwner(owner);
        owner->offered = {QStringLiteral("TARGETS"), QStringLiteral("image/png"), printLineMime};
        owner->held = {{printLineMime, twoRectanglesCopied()}, {"image/png", smallPng()}};
        owner->listAnswer = c.list;
        owner->dataAnswer = c.data;

        ASSERT_TRUE(choose("paste:"));
        ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "nobody was told";
        EXPECT_EQ(alerts.messages(), QStringList{c.told});
        EXPECT_EQ(alerts.shown().first().window, window->window());
        EXPECT_FALSE(canvas()->isPasting());
        EXPECT_EQ(owner->listsAsked(), 1);
        EXPECT_EQ(owner->dataAsked(), c.dataAsked);
        // One limit for the whole exchange, not one for each request.
        const QList<QDeadlineTimer> deadlines = owner->deadlines();
        ASSERT_FALSE(deadlines.isEmpty());
        for (const QDeadlineTimer& deadline : deadlines)
            EXPECT_EQ(deadline.deadline(), deadlines.first().deadline());
        EXPECT_EQ(layer(), before);
        EXPECT_EQ(document->undoManager()->undoActionName(), undoBefore);
        EXPECT_FALSE(document->isDocumentEdited());
    }
}

// A program slow to answer: the window answers meanwhile, a second Edit > Paste adds no
// request, and once the answer comes the best format offered is pasted, read from the one
// request for its data.
TEST_F(OtherProgramsClipboard, ASlowProgramsContentsArePastedWhileTheWindowAnswers)
{
    using Answer = StandInClipboardOwner::Answer;
    openDocument();
    enterDesign();
    // Long: the program answers when the test lets it go.
    platform::ClipboardReading::setAnswerLimitMs(10 * 60 * 1000);
    const struct
    {
        const char* held;
        QStringList offered;
        QString asked;
        qsizetype pasted;
    } cases[] = {
        {"graphics copied in another copy of the program",
         {QStringLiteral("TARGETS"), QStringLiteral("image/png"), QStringLiteral("text/plain"),
          printLineMime},
         printLineMime,
         2},
        {"a picture",
         {QStringLiteral("TARGETS"), QStringLiteral("text/plain"), QStringLiteral("image/jpeg"),
          QStringLiteral("image/png")},
         QStringLiteral("image/png"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        owner = std::make_shared<StandInClipboardOwner>();
        platform::ClipboardReading::setOtherOwner(owner);
        owner->offered = c.offered;
        owner->held = {{printLineMime, twoRectanglesCopied()}, {"image/png", smallPng()}};
        owner->dataAnswer = Answer::WhenLetGo;
        const QList<LBGraphicPtr> before = layer();
        LBGraphicView* view = canvas();

        ASSERT_TRUE(choose("paste:"));
        ASSERT_TRUE(view->isPasting());
        EventLoopWatch watch([view] { return view->isPasting(); });
        ASSERT_TRUE(waitFor([&] { return watch.answered() && owner->dataAsked().size() == 1; }))
            << "the window waited for the program";
        // The window's own commands go on meanwhile; a second paste asks nothing more.
        ASSERT_TRUE(choose("selectAll:"));
        EXPECT_EQ(view->selectedGraphics(true).size(), before.size());
        ASSERT_TRUE(choose("paste:"));
        EXPECT_EQ(layer(), before);

        owner->letGo();
        ASSERT_TRUE(waitFor([view] { return !view->isPasting(); }));
        EXPECT_EQ(owner->listsAsked(), 1);
        EXPECT_EQ(owner->dataAsked(), QStringList{c.asked});
        const QList<LBGraphicPtr> after = layer();
        ASSERT_EQ(after.size(), before.size() + c.pasted);
        EXPECT_EQ(after.mid(c.pasted), before);
        EXPECT_EQ(view->selectedGraphics(true).size(), c.pasted);
        EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Paste"));
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    }
    // The pasted picture is the other program's, at its natural size.
    const auto* image = dynamic_cast<const LBImage*>(layer().first().get());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->imageOfType(LBGraphic::FillImageType));
    EXPECT_EQ(image->bounds().size(), platform::Image::fromData(smallPng())->size());
}

// A program still handing over what it copied: the paste is long work from that first step,
// its progress sheet shows (after its own short delay) while nothing of the data is read yet,
// the window answers, and Cancel stops the asking at once: nothing is pasted, nobody is
// told, the undo is as it was.
TEST_F(OtherProgramsClipboard, APasteStillWaitingForTheProgramShowsItsProgressAndCancelStopsIt)
{
    openDocument();
    enterDesign();
    platform::ClipboardReading::setAnswerLimitMs(10 * 60 * 1000);
    owner->offered = {QStringLiteral("TARGETS"), printLineMime};
    owner->held = {{printLineMime, twoRectanglesCopied()}};
    owner->dataAnswer = StandInClipboardOwner::Answer::WhenLetGo;
    const auto letGo = qScopeGuard([this] { owner->letGo(); });
    const QList<LBGraphicPtr> before = layer();
    const QString undoBefore = document->undoManager()->undoActionName();
    LBGraphicView* view = canvas();

    ASSERT_TRUE(choose("paste:"));
    ASSERT_TRUE(waitFor([this] {
        return steps::progressCancelButton(window->window()) != nullptr
               && owner->dataAsked().size() == 1;
    })) << "no progress while the program that copied is asked for its data";
    ASSERT_TRUE(choose("selectAll:"));
    EXPECT_EQ(view->selectedGraphics(true).size(), before.size());

    steps::progressCancelButton(window->window())->click();
    ASSERT_TRUE(waitFor([view] { return !view->isPasting(); })) << "Cancel did not stop it";
    runPostedEvents();
    EXPECT_EQ(steps::progressCancelButton(window->window()), nullptr);
    EXPECT_EQ(layer(), before);
    EXPECT_EQ(document->undoManager()->undoActionName(), undoBefore);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// A program offering more than a paste reads: each request is bounded, the user is told that
// what was copied is too large, and the design and its undo are as they were; a paste once
// the program offers what a paste reads takes it.
TEST_F(OtherProgramsClipboard, AProgramOfferingTooMuchIsToldAndNothingIsPasted)
{
    openDocument();
    enterDesign();
    const QByteArray copied = twoRectanglesCopied();
    platform::ClipboardReading::setLargestAnswerBytes(copied.size() - 1);
    owner->offered = {QStringLiteral("TARGETS"), printLineMime};
    owner->held = {{printLineMime, copied}};
    const QList<LBGraphicPtr> before = layer();
    const QString undoBefore = document->undoManager()->undoActionName();

    ASSERT_TRUE(choose("paste:"));
    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "nobody was told";
    EXPECT_EQ(alerts.messages(),
              QStringList{QStringLiteral("What was copied is too large to paste.")});
    EXPECT_EQ(alerts.shown().first().window, window->window());
    const QString why = alerts.shown().first().alert.informativeText;
    EXPECT_TRUE(why.contains(platform::readableFileSize(copied.size() - 1))) << why.toStdString();
    EXPECT_FALSE(canvas()->isPasting());
    EXPECT_EQ(owner->bounds(), (QList<qint64>{copied.size() - 1, copied.size() - 1}));
    EXPECT_EQ(layer(), before);
    EXPECT_EQ(document->undoManager()->undoActionName(), undoBefore);
    EXPECT_FALSE(document->isDocumentEdited());

    alerts.clear();
    platform::ClipboardReading::setLargestAnswerBytes(copied.size());
    ASSERT_TRUE(choose("paste:"));
    ASSERT_TRUE(waitFor([this] { return !canvas()->isPasting(); }));
    EXPECT_EQ(layer().size(), before.size() + 2);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
