// AutoRecover copies: written on the timer while the document changes, at the path chosen
// when the document was made, without previews, replaced only by a complete copy, following
// the interval, stopped on close and deleted with the document. Minutes are shortened to
// a few milliseconds.

#include "PackageTestSupport.h"

#include "LargeMergeDocument.h"
#include "MessageLog.h"
#include "WaitFor.h"

#include "platform/core/FileOperations.h"
#include "platform/core/WorkProgress.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTimer>

#include <atomic>
#include <climits>
#include <limits>

namespace {

// Counts its writes, and fails them on demand.
class CountingDocument : public LBDocument
{
public:
    bool writeToFile(const QString& path, const QString& type, SaveOperationType operation,
                     platform::Error* error) override
    {
        ++writes;
        if (fail)
            return platform::Error::fail(error, LBDocumentErrorDomain, WriteFailedError,
                                         QStringLiteral("No room."));
        return LBDocument::writeToFile(path, type, operation, error);
    }
    int writes = 0;
    bool fail = false;
};

class AutoRecoverTest : public PackageTest
{
protected:
    AutoRecoverTest()
    {
        LBDocument::setAutoRecoverMinuteLength(5);
        setInterval(1);
        counting = new CountingDocument;
        document.reset(counting);
    }
    ~AutoRecoverTest() override
    {
        document.reset();
        LBDocument::setTemporaryCopyWorkHook({});
        LBDocument::setAutoRecoverMinuteLength(60 * 1000);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            QStringLiteral("AutoRecover Save Interval"));
    }

    static void setInterval(qint64 minutes)
    {
        platform::UserDefaults::standardUserDefaults().setInteger(
            minutes, QStringLiteral("AutoRecover Save Interval"));
    }
    // A change the user made, as one step.
    void edit(const QString& name = QStringLiteral("Change"))
    {
        step([&] { document->insertGraphic(graphic(name), 0, 1); }, name);
    }
    QString copy() const { return document->temporaryFilePath(); }
    // Turns the event loop until the document's copy timer has come round that many more
    // times (its copy, if any, written); whether it did.
    bool timerComesRound(int times = 1) const
    {
        auto* timer = document->findChild<QTimer*>(QStringLiteral("autoRecoverTimer"));
        if (!timer)
            return false;
        int rounds = 0;
        const QMetaObject::Connection counting =
            QObject::connect(timer, &QTimer::timeout, [&rounds] { ++rounds; });
        const bool came = waitFor([&rounds, times] { return rounds >= times; });
        QObject::disconnect(counting);
        return came;
    }
    QStringList temporaryFolder() const
    {
        return QDir(LBProcessState::temporaryFolderPath())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // The packages there, hidden ones too (working files aside).
    QStringList packagesInTemporaryFolder() const
    {
        return QDir(LBProcessState::temporaryFolderPath())
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The worker of each copy whose contents are written aside counts itself in `held`,
    // then waits for the test to release `go` (or for the copy to be given up).
    void holdCopiesWrittenAside()
    {
        LBDocument::setTemporaryCopyWorkHook([this](const platform::WorkProgress& work) {
            ++held;
            const QDeadlineTimer deadline(generousDeadlineMs);
            while (!work.isCancelled() && !deadline.hasExpired() && !go.tryAcquire(1, 5)) {
            }
        });
    }

    CountingDocument* counting = nullptr;
    QSemaphore go;
    std::atomic<int> held{0};
};

} // namespace

TEST_F(AutoRecoverTest, TheCopysPathIsChosenOnceWithTheLayoutsExtension)
{
    const QString chosen = copy();
    EXPECT_EQ(QFileInfo(chosen).absolutePath() + "/", LBProcessState::temporaryFolderPath());
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{6}\\.quarnlb$")
                    .match(QFileInfo(chosen).fileName())
                    .hasMatch())
        << chosen.toStdString();
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_FALSE(document->temporaryFileExists());
    EXPECT_TRUE(document->tempFileTimerIsRunning());
    // Documents made at once still get paths of their own.
    LBDocument a;
    LBDocument b;
    EXPECT_NE(a.temporaryFilePath(), b.temporaryFilePath());
    EXPECT_NE(a.temporaryFilePath(), chosen);
}

TEST_F(AutoRecoverTest, OnlyChangesAreCopiedAndTheCopyKeepsItsPath)
{
    // Nothing changed, or only the selection: no copy, but the flag says the timer ran.
    step([] {}, QStringLiteral("Selection Change"));
    ASSERT_TRUE(timerComesRound());
    EXPECT_EQ(counting->writes, 0);
    EXPECT_TRUE(document->temporaryFileExists());
    EXPECT_FALSE(QFileInfo::exists(copy()));

    const QString chosen = copy();
    edit("first");
    ASSERT_TRUE(waitFor([&] { return counting->writes == 1; }));
    ASSERT_TRUE(timerComesRound(2));
    EXPECT_EQ(counting->writes, 1) << "written once per change";
    edit("second");
    ASSERT_TRUE(waitFor([&] { return counting->writes == 2; }));
    EXPECT_EQ(copy(), chosen);
    // One copy in the folder, holding the second state, without previews.
    EXPECT_EQ(temporaryFolder(), QStringList{QFileInfo(chosen).fileName()});
    const auto graphics = LBDocument::graphicsFromDocumentDictionary(contentsOf(chosen));
    EXPECT_EQ(graphics.pages.value(0).value(1).size(), 2);
    EXPECT_EQ(QDir(chosen).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"Contents.quarnd"});
    // The document's own file and state are untouched.
    EXPECT_TRUE(document->fileName().isNull());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->makesPreviews());
}

TEST_F(AutoRecoverTest, TheCopyHoldsThePictures)
{
    // A timer that does not come round during the test.
    setInterval(100000);
    document->createTempFileTimer();
    const QString photo = writeFile("photo.png", picture(20, 20, "png"));
    // A new picture file asks for a copy at once (one for several in one go).
    placeImage(photo, QRectF(0, 0, 20, 20));
    placeImage(photo, QRectF(0, 30, 20, 20));
    document->forceSaveTemporaryFile();
    ASSERT_TRUE(waitFor([&] { return counting->writes >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(counting->writes, 1);
    EXPECT_EQ(membersOf(copy()).size(), 1);
    EXPECT_EQ(QDir(copy()).entryList(QDir::Files).size(), 2);

    // Saved, the package takes the copy's member; the copy, holding no more than the
    // package, goes.
    const QStringList copied = membersOf(copy());
    const QString package = path("Card.quarnlb");
    ASSERT_TRUE(saveAs(package));
    EXPECT_EQ(membersOf(package), copied);
    EXPECT_FALSE(QFileInfo::exists(copy()));
}

// A document whose contents a save writes aside (a large merge's records) has its copy's
// contents written the same way, on a worker: the window answers meanwhile (the copy timer
// comes round again, and starts no other copy while this one is written, whatever the user
// changes), and the copy then holds every record, as the document was when it began; what
// changed meanwhile goes into the next copy.
TEST_F(AutoRecoverTest, ALargeMergesCopyIsWrittenOnAWorkerWhileTheWindowAnswers)
{
    holdCopiesWrittenAside();
    constexpr qint64 records = 5000;
    document->setImportTextArray(largeMergeRecords(records), 3);
    edit("first");
    ASSERT_TRUE(waitFor([&] { return held == 1; })) << "the contents were not written aside";
    edit("while it is written");
    ASSERT_TRUE(timerComesRound(3)) << "the window did not answer while the copy was written";
    EXPECT_EQ(held, 1) << "a second copy while the first was written";
    EXPECT_TRUE(document->isWritingTemporaryCopy());
    EXPECT_FALSE(QFileInfo::exists(copy()));

    go.release();
    ASSERT_TRUE(waitFor([&] { return counting->writes == 1; })) << "no copy";
    const auto graphicsIn = [this] {
        return LBDocument::graphicsFromDocumentDictionary(contentsOf(copy()))
            .pages.value(0)
            .value(1)
            .size();
    };
    EXPECT_EQ(graphicsIn(), 1);
    platform::Error error;
    const std::unique_ptr<LBDocument> copied =
        LBDocument::initWithContentsOfFile(copy(), LBDocument::LabelDocumentType, &error);
    ASSERT_NE(copied, nullptr) << error.description.toStdString();
    qint64 columns = 0;
    EXPECT_TRUE(copied->importTextArrayAndColumnCount(&columns) == largeMergeRecords(records));
    EXPECT_EQ(columns, 3);

    // The change made meanwhile: the next copy.
    go.release();
    ASSERT_TRUE(waitFor([&] { return counting->writes == 2; })) << "no second copy";
    EXPECT_EQ(held, 2);
    EXPECT_EQ(graphicsIn(), 2);
}

// A picture removed while a large merge's copy has its contents written aside: that copy
// would name a picture its package no longer holds, and is not kept; the next round's copy
// holds the document as it is now, whole.
TEST_F(AutoRecoverTest, APictureRemovedWhileTheCopyIsWrittenAsideWaitsForTheNextCopy)
{
    // Rounds only when the test asks for them.
    setInterval(100000);
    document->createTempFileTimer();
    holdCopiesWrittenAside();
    document->setImportTextArray(largeMergeRecords(5000), 3);
    const auto photo =
        placeImage(writeFile("photo.png", picture(20, 20, "png")), QRectF(0, 0, 20, 20));
    edit("with the photo");
    document->saveTemporaryFileIfDirty();
    ASSERT_TRUE(waitFor([&] { return held == 1; })) << "the contents were not written aside";
    step([&] { document->removeGraphic(photo, 1, 0); }, QStringLiteral("Delete"));

    go.release();
    ASSERT_TRUE(waitFor([&] { return !document->isWritingTemporaryCopy(); }));
    EXPECT_EQ(counting->writes, 0) << "kept a copy whose package lacks a picture it names";

    document->saveTemporaryFileIfDirty();
    ASSERT_TRUE(waitFor([&] { return held == 2; }));
    go.release();
    ASSERT_TRUE(waitFor([&] { return counting->writes == 1; })) << "no copy";
    EXPECT_TRUE(membersOf(copy()).isEmpty());
    const std::unique_ptr<LBDocument> copied = open(copy());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->graphicsOnPage(0)->value(1).size(), 1);
}

// A save while a large merge's copy has its contents written aside: the copy, taken before
// the save, holds no more than the package, and is never put in place.
TEST_F(AutoRecoverTest, ACopyWrittenAsideWhenTheDocumentIsSavedIsGivenUp)
{
    setInterval(100000);
    document->createTempFileTimer();
    holdCopiesWrittenAside();
    document->setImportTextArray(largeMergeRecords(5000), 3);
    edit("first");
    document->saveTemporaryFileIfDirty();
    ASSERT_TRUE(waitFor([&] { return held == 1; })) << "the contents were not written aside";

    ASSERT_TRUE(saveAs(path("Card.quarnlb")));
    go.release();
    ASSERT_TRUE(waitFor([&] { return !document->isWritingTemporaryCopy(); }));
    runPostedEvents();
    EXPECT_EQ(counting->writes, 1) << "a copy was written after the save";
    EXPECT_FALSE(QFileInfo::exists(copy()));
}

// Back to what its file holds, undone or saved elsewhere as a copy: the document's copy goes
// with the undo, and a redo's change is copied again under the same path; a copy saved
// elsewhere (Save To) leaves the document edited, and its copy.
TEST_F(AutoRecoverTest, UndoneBackToItsFileTheCopyGoesAndARedoIsCopiedAgain)
{
    setInterval(100000);
    document->createTempFileTimer();
    ASSERT_TRUE(saveAs(path("Card.quarnlb")));
    const QString chosen = copy();
    edit("first");
    document->saveTemporaryFileIfDirty();
    ASSERT_TRUE(QFileInfo(chosen).isDir());

    platform::Error error;
    ASSERT_TRUE(document->saveToFile(path("Elsewhere.quarnlb"), LBDocument::LabelDocumentType,
                                     platform::Document::SaveToOperation, &error))
        << error.description.toStdString();
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(QFileInfo(chosen).isDir()) << "a copy saved elsewhere took the document's";

    undo();
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(packagesInTemporaryFolder(), QStringList());
    document->saveTemporaryFileIfDirty();
    document->forceSaveTemporaryFile();
    runPostedEvents();
    EXPECT_EQ(packagesInTemporaryFolder(), QStringList()) << "a copy of the file's contents";

    redo();
    document->saveTemporaryFileIfDirty();
    EXPECT_EQ(copy(), chosen);
    EXPECT_EQ(LBDocument::graphicsFromDocumentDictionary(contentsOf(chosen))
                  .pages.value(0)
                  .value(1)
                  .size(),
              1);
}

// The copy leaves its name in one step before its members go, whether the document comes
// back to its file or goes: a kill meanwhile leaves nothing under a copy's name.
TEST_F(AutoRecoverTest, TheCopyLeavesItsNameBeforeItsMembersGo)
{
    setInterval(100000);
    document->createTempFileTimer();
    struct Removal
    {
        QString path;
        bool copyInSight = false;
    };
    QList<Removal> removals;
    QString copied;
    platform::FileOperationHooks hooks;
    hooks.removing = [&](const QString& removed) {
        const QFileInfo item(removed);
        if (item.path() == QFileInfo(copied).path() && item.isDir())
            removals.append({removed, QFileInfo::exists(copied)});
    };
    platform::setFileOperationHooks(hooks);
    const auto restore = qScopeGuard([] { platform::setFileOperationHooks({}); });

    const struct
    {
        const char* route;
        std::function<void()> take;
    } routes[] = {
        {"undone back to its file", [&] { undo(); }},
        {"the document goes", [&] { document.reset(); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        removals.clear();
        const QString photo = writeFile("photo.png", picture(20, 20, "png"));
        step([&] { placeImage(photo, QRectF(0, 0, 20, 20)); }, QStringLiteral("Place"));
        document->saveTemporaryFileIfDirty();
        copied = copy();
        ASSERT_EQ(QDir(copied).entryList(QDir::Files).size(), 2);

        r.take();
        EXPECT_EQ(removals.size(), 1);
        if (removals.isEmpty())
            continue;
        EXPECT_NE(removals.first().path, copied);
        EXPECT_FALSE(removals.first().copyInSight) << "removed under its own name";
        EXPECT_FALSE(QFileInfo::exists(removals.first().path));
        EXPECT_EQ(packagesInTemporaryFolder(), QStringList());
    }
}

TEST_F(AutoRecoverTest, AFailedCopyKeepsThePreviousOne)
{
    edit("first");
    ASSERT_TRUE(waitFor([&] { return counting->writes == 1; }));
    const QMap<QString, QByteArray> previous = treeOf(copy());
    MessageLog log;
    counting->fail = true;
    edit("second");
    ASSERT_TRUE(waitFor([&] { return counting->writes >= 3; }));
    EXPECT_EQ(treeOf(copy()), previous) << "retried while it fails, and kept";
    EXPECT_TRUE(log.contains("The AutoRecover copy cannot be written: No room."));
    EXPECT_EQ(temporaryFolder(), QStringList{QFileInfo(copy()).fileName()});
    counting->fail = false;
    const int writes = counting->writes;
    ASSERT_TRUE(waitFor([&] { return counting->writes == writes + 1; }));
    EXPECT_NE(treeOf(copy()), previous);
}

TEST_F(AutoRecoverTest, TheIntervalIsFollowedAndZeroStopsCopies)
{
    setInterval(0);
    platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
    EXPECT_FALSE(document->tempFileTimerIsRunning());
    edit();
    document->forceSaveTemporaryFile();
    runPostedEvents();
    EXPECT_EQ(counting->writes, 0);
    EXPECT_FALSE(document->temporaryFileExists());

    // A long interval, then a short one: the next copy comes within the short one.
    setInterval(100000);
    platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
    runPostedEvents();
    EXPECT_EQ(counting->writes, 0);
    setInterval(1);
    platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
    EXPECT_TRUE(waitFor([&] { return counting->writes == 1; }));
}

TEST_F(AutoRecoverTest, AHugeIntervalIsTheLongestATimerTakes)
{
    // Real minutes, where the settings' numbers multiplied out overflow.
    LBDocument::setAutoRecoverMinuteLength(60 * 1000);
    for (const qint64 minutes :
         {qint64(INT_MAX), qint64(1) << 50, std::numeric_limits<qint64>::max()}) {
        setInterval(minutes);
        platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
        EXPECT_TRUE(document->tempFileTimerIsRunning()) << minutes;
        edit();
        QCoreApplication::processEvents();
        EXPECT_EQ(counting->writes, 0) << minutes;
    }
}

TEST_F(AutoRecoverTest, ClosingStopsTheTimerAndTheDocumentTakesItsCopyAlong)
{
    edit();
    ASSERT_TRUE(waitFor([&] { return counting->writes == 1; }));
    const QString copied = copy();
    ASSERT_TRUE(QFileInfo(copied).isDir());
    document->forceSaveTemporaryFile();
    document->close();
    EXPECT_FALSE(document->tempFileTimerIsRunning());
    edit();
    runPostedEvents();
    EXPECT_EQ(counting->writes, 1) << "no timer, no queued copy";
    platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
    EXPECT_FALSE(document->tempFileTimerIsRunning()) << "no longer observing";
    document.reset();
    EXPECT_FALSE(QFileInfo::exists(copied));

    // A recovered copy is written over where it is.
    const QString recovered = path("recovered.quarnlb");
    QDir().mkpath(recovered);
    writeFile("recovered.quarnlb/Contents.quarnd", "{}");
    counting = new CountingDocument;
    document.reset(counting);
    document->setTemporaryFilePath(recovered);
    edit();
    ASSERT_TRUE(waitFor([&] { return counting->writes == 1; }));
    EXPECT_EQ(LBDocument::graphicsFromDocumentDictionary(contentsOf(recovered)).pages.size(), 1);
    document.reset();
    EXPECT_FALSE(QFileInfo::exists(recovered));
}
