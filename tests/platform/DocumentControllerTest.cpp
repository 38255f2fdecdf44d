/*
 * Tests the shared document controller: opening untitled documents and files, recognising one file
 * under different spellings of its path, reporting failed opens, reviewing edited documents, and
 * reading a file again when another program saves it during the read. The later tests cover long
 * readings on a worker thread, with a progress window, and the ways such a reading is cancelled,
 * let go, moved to another window or reported. The fixture installs document types whose read
 * callback records each path, reads the bytes and then calls a hook. FakeDocument answers saves at
 * once. SlowReading spins on a ReadingControl shared with the test, and LongOpenTest routes every
 * open through it. The controller is one shared object, so TearDown clears the progress monitor,
 * closes and deletes every document and removes the types before the next test.
 */
#include "platform/ui/DocumentController.h"

#include "platform/core/Error.h"
#include "platform/core/ThreadsLetGo.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/ProgressWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include "HungFolder.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A document whose save only counts the call and answers synchronously with saveSucceeds. It never
// clears its change count, so an edited FakeDocument stays edited after every save.
class FakeDocument : public platform::Document
{
public:
    // The delegate runs before this returns, which is why reviewUnsavedDocuments can deliver its
    // result within the call in the review test.
    void saveDocumentWithDelegate(std::function<void(bool)> didSave) override
    {
        ++saves;
        didSave(saveSucceeds);
    }
    int saves = 0;
    bool saveSucceeds = true;
    // Filled by the fixture's read callback from the bytes taken before duringRead runs; empty for
    // untitled documents and SlowReading documents.
    QByteArray contents; // of the file, as it was read
};

// A long reading that goes on until the test lets it end, or it is cancelled.
struct ReadingControl
{
    // The test sets release to end the read's wait. fails makes a released read fail. reads counts
    // calls to read, so a second reading shows as 2. running is true only while a read is inside
    // its loop; tests poll it to know a worker has started, and after a stop, that it has
    // finished.
    std::atomic<bool> release{false};
    std::atomic<bool> fails{false};
    std::atomic<int> reads{0};
    std::atomic<bool> running{false};
};

class SlowReading : public platform::DocumentReading
{
public:
    // The control is shared, so the test and every reading the controller makes see the same flags
    // for as long as any of them holds it.
    SlowReading(std::shared_ptr<ReadingControl> control, const QString& type)
        : _control(std::move(control)), _type(type)
    {}
    bool isLong() const override { return true; }
    // Yields in a busy loop until released or cancelled. Cancellation is checked before fails, so
    // a cancelled read reports CancelledErrorDomain even when fails is set. A read that starts
    // after release is already true returns at once.
    bool read(platform::WorkProgress& progress, platform::Error* error) override
    {
        ++_control->reads;
        _control->running = true;
        progress.setFraction(0.5);
        while (!_control->release && !progress.isCancelled())
            std::this_thread::yield();
        _control->running = false;
        if (progress.isCancelled())
            return platform::Error::fail(error, platform::CancelledErrorDomain, 0, "stopped");
        if (_control->fails)
            return platform::Error::fail(error, QStringLiteral("Test"), 2, QStringLiteral("torn"));
        return true;
    }
    // Returns an empty FakeDocument of the type given to the reading; its contents stay empty.
    std::unique_ptr<platform::Document> makeDocument(platform::Error*) override
    {
        auto document = std::make_unique<FakeDocument>();
        document->setFileType(_type);
        return document;
    }

private:
    std::shared_ptr<ReadingControl> _control;
    QString _type;
};

class DocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the "card" extension maps to a type, and typeForExtension gives an empty string for
        // any other. The first test expects notes.txt to fail with the reason "not of a type this
        // program opens".
        platform::DocumentController::DocumentTypes types;
        types.defaultType = QStringLiteral("Card");
        types.extensions = {QStringLiteral("card")};
        types.typeForExtension = [](const QString& extension) {
            return extension == QLatin1String("card") ? QStringLiteral("Card") : QString();
        };
        types.makeUntitled = [](const QString& type) {
            auto document = std::make_unique<FakeDocument>();
            document->setFileType(type);
            return document;
        };
        // The bytes are read before duringRead runs, so anything the hook writes arrives after the
        // document's bytes were taken. A missing file opens as empty bytes. A path containing
        // "broken" fails with description "broken" and returns no document.
        types.read = [this](const QString& path, const QString& type,
                            platform::Error* error) -> std::unique_ptr<platform::Document> {
            reads << path;
            QFile file(path);
            const QByteArray contents =
                file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (duringRead)
                duringRead();
            if (path.contains(QLatin1String("broken"))) {
                platform::Error::fail(error, QStringLiteral("Test"), 1, QStringLiteral("broken"));
                return nullptr;
            }
            auto document = std::make_unique<FakeDocument>();
            document->setFileType(type);
            document->contents = contents;
            return document;
        };
        controller().setDocumentTypes(types);
    }
    void TearDown() override
    {
        // The monitor is cleared first because LongOpenTest's monitor captures the fixture.
        // Documents are then closed and their deferred deletions flushed, so none outlive the
        // test. Finally the types are emptied, because the controller is shared by every test.
        platform::ProgressWindow::setMonitor(nullptr);
        controller().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller().setDocumentTypes({});
    }
    static platform::DocumentController& controller()
    {
        return platform::DocumentController::sharedDocumentController();
    }

    // Each path in the order read was called; its size is the number of readings of an open.
    QStringList reads;
    // The alerts, each answered with the next of the buttons a test sets.
    RecordedAlerts asked;
    // Run inside every fixture read after the bytes are taken; empty unless a test sets it.
    std::function<void()> duringRead;
};

// What another program does to a file: saves more into it.
void appendTo(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write("saved by another program\n"), 25);
}

} // namespace

// One read only: "a/../a/One.card", "a/One.card" and "a//One.card" all resolve to the same open
// document, although its fileName keeps the spelling of the first open.
TEST_F(DocumentControllerTest, OpensFilesByExtensionOnceEach)
{
    QTemporaryDir folder;
    for (const char* name : {"a/One.card", "notes.txt", "broken.card"}) {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(name)).path()));
        ASSERT_TRUE(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
    }
    const auto path = [&folder](const char* name) { return folder.filePath(name); };
    platform::Document* untitled = controller().openUntitledDocument();
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(untitled->fileType(), QStringLiteral("Card"));
    EXPECT_TRUE(untitled->fileName().isEmpty());

    platform::Document* opened =
        controller().openDocumentWithContentsOfFile(path("a/../a/One.card"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->fileName(), path("a/../a/One.card"));
    // The same file again, however it is written: the open document.
    EXPECT_EQ(controller().openDocumentWithContentsOfFile(path("a/One.card")), opened);
    EXPECT_EQ(controller().documentForFileName(path("a//One.card")), opened);
    EXPECT_EQ(reads.size(), 1);
    EXPECT_TRUE(asked.isEmpty());

    // A file that cannot be opened is reported, whoever asked, with the reason, and is
    // not added.
    struct Case
    {
        const char* file;
        QString reason;
    };
    // One case for each way an open fails: a type the program does not open, a read that fails,
    // and a file that is not there. Each should give one alert whose informative text is the
    // error's description.
    const QList<Case> cases = {
        {"notes.txt", QStringLiteral("The file is not of a type this program opens.")},
        {"broken.card", QStringLiteral("broken")},
        {"Gone.card", QStringLiteral("The file does not exist.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        asked.clear();
        platform::Error error;
        EXPECT_EQ(controller().openDocumentWithContentsOfFile(path(c.file), &error), nullptr);
        EXPECT_EQ(error.description, c.reason);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.messages()[0],
                  QStringLiteral("The document \u201c%1\u201d could not be opened.")
                      .arg(QLatin1String(c.file)));
        EXPECT_EQ(asked.informativeTexts().value(0), c.reason);
    }
    // Failed opens added nothing: only the two documents opened earlier are listed, in the order
    // they were opened.
    EXPECT_EQ(controller().documents(), QList<platform::Document*>({untitled, opened}));

    // Closing a document lets it go.
    QPointer<platform::Document> closed(opened);
    // Closing removes the document from the list at once. The object itself goes only when
    // deferred deletions are delivered, which is why the QPointer is checked after
    // sendPostedEvents.
    opened->close();
    EXPECT_EQ(controller().documents(), QList<platform::Document*>({untitled}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

TEST_F(DocumentControllerTest, ReviewAsksEachEditedDocumentAndCancelStops)
{
    // first and second are edited and clean is not. In the "Don't Save" case, two questions for
    // three documents show that an unedited document is never asked about.
    auto* first = static_cast<FakeDocument*>(controller().openUntitledDocument());
    auto* clean = static_cast<FakeDocument*>(controller().openUntitledDocument());
    auto* second = static_cast<FakeDocument*>(controller().openUntitledDocument());
    first->updateChangeCount(platform::Document::ChangeDone);
    second->updateChangeCount(platform::Document::ChangeDone);
    (void)clean;

    struct Case
    {
        const char* name;
        QList<int> answers;
        bool saveSucceeds;
        bool terminates;
        int questions;
        int saves; // of the first document
    };
    // Answers are given in turn. Third button stops the review and Second goes on without saving.
    // With First, FakeDocument saves and its result decides: true goes on to the next question,
    // false stops the review without asking further.
    const QList<Case> cases = {
        {"Cancel at the first stops", {platform::Alert::ThirdButtonReturn}, true, false, 1, 0},
        {"Don't Save both goes on",
         {platform::Alert::SecondButtonReturn, platform::Alert::SecondButtonReturn},
         true,
         true,
         2,
         0},
        {"Save, then Cancel",
         {platform::Alert::FirstButtonReturn, platform::Alert::ThirdButtonReturn},
         true,
         false,
         2,
         1},
        {"a save that fails stops", {platform::Alert::FirstButtonReturn}, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        asked.answerInTurn(c.answers);
        // Reset per case; both documents stay edited across cases because FakeDocument's save does
        // not clear them.
        first->saves = 0;
        first->saveSucceeds = c.saveSucceeds;
        std::optional<bool> result;
        // The result must already be set when the call returns, since answers and saves are all
        // synchronous.
        controller().reviewUnsavedDocuments([&result](bool terminate) { result = terminate; });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.terminates);
        EXPECT_EQ(asked.size(), c.questions);
        EXPECT_EQ(first->saves, c.saves);
    }
}

TEST_F(DocumentControllerTest, AFileSavedByAnotherProgramWhileItIsReadIsReadAgain)
{
    QTemporaryDir folder;
    struct Case
    {
        const char* file;
        // saves counts down by one in each reading while it is above zero. Calm: no saves, one
        // reading. Once: the first reading appends, the second finds the file unchanged, two
        // readings. Busy: every reading appends, and the controller gives up after three and
        // reports that the file kept changing.
        int savesMeanwhile; // by another program, one in each reading
        int readings;
        bool opens;
    };
    const Case cases[] = {
        {"Calm.card", 0, 1, true},
        {"Once.card", 1, 2, true},
        {"Busy.card", 100, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder.filePath(QLatin1String(c.file));
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        int saves = c.savesMeanwhile;
        duringRead = [&] {
            // Post-decrement: with saves at 1 this appends once and leaves 0, so the next reading
            // finds the file as it was.
            if (saves-- > 0)
                appendTo(path);
        };
        reads.clear();
        asked.clear();
        platform::Error error;
        platform::Document* opened = controller().openDocumentWithContentsOfFile(path, &error);
        EXPECT_EQ(reads.size(), c.readings);
        if (c.opens) {
            ASSERT_NE(opened, nullptr) << error.description.toStdString();
            // What it read is what is there: nothing another program saved is unknown to it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The document holds the bytes of the last reading, which must equal the file now,
            // including every append.
            EXPECT_EQ(static_cast<FakeDocument*>(opened)->contents, file.readAll());
            EXPECT_TRUE(asked.isEmpty());
        } else {
            EXPECT_EQ(opened, nullptr);
            EXPECT_EQ(asked.messages(),
                      QStringList{QStringLiteral("The document \u201c%1\u201d could not "
                                                 "be opened.")
                                      .arg(QLatin1String(c.file))});
            EXPECT_EQ(asked.informativeTexts(),
                      QStringList{QStringLiteral("\u201c%1\u201d kept changing while "
                                                 "it was read: another application is "
                                                 "saving it. Open it again once it is "
                                                 "saved.")
                                      .arg(QLatin1String(c.file))});
        }
    }
}

// A file whose stamp would digest many bytes (a package of large pictures) is read on a
// worker, its progress shown, like a long reading: digested on the window's thread, it would
// hold the window as long. A small one still opens at once.
TEST_F(DocumentControllerTest, AFileWhoseBytesTakeLongToDigestIsReadOnAWorker)
{
    // Each member is 12 MiB (12,582,912 bytes), 36 MiB together, made by resize without writing
    // bytes. The small file is expected to open within the call and the package only later,
    // through isOpeningFile.
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("Small.card"));
    ASSERT_TRUE(QFile(small).open(QIODevice::WriteOnly));
    // A package: a folder of members each small enough to be digested, large together.
    const QString large = folder.filePath(QStringLiteral("Large.card"));
    ASSERT_TRUE(QDir().mkpath(large));
    for (const char* member : {"one.png", "two.png", "three.png"}) {
        QFile file(large + u'/' + QLatin1String(member));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(12 * 1024 * 1024));
    }
    QThread* readOn = nullptr;
    // Records which thread ran the read, so the test can tell a worker from the application's
    // thread.
    duringRead = [&readOn] { readOn = QThread::currentThread(); };
    const struct
    {
        QString path;
        bool onWorker;
    } cases[] = {{small, false}, {large, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        readOn = nullptr;
        platform::Document* opened = controller().openDocumentWithContentsOfFile(c.path);
        // A read on a worker returns no document from the call; the document appears only once the
        // worker ends.
        EXPECT_EQ(opened == nullptr, c.onWorker) << "opened within the call";
        EXPECT_EQ(controller().isOpeningFile(c.path), c.onWorker);
        ASSERT_TRUE(waitFor([&] { return controller().documentForFileName(c.path) != nullptr; }))
            << "never opened";
        EXPECT_EQ(readOn != qApp->thread(), c.onWorker);
        EXPECT_TRUE(asked.isEmpty()) << asked.messages().join(u'\n').toStdString();
    }
}

namespace {

// Files read by a long reading: opened on a worker thread with their progress shown.
class LongOpenTest : public DocumentControllerTest
{
protected:
    // Every open goes through a SlowReading sharing this fixture's control. The monitor counts
    // Started changes and keeps a pointer to the window until Ended, so progress is null exactly
    // when no progress window is live.
    void SetUp() override
    {
        DocumentControllerTest::SetUp();
        platform::DocumentController::DocumentTypes types = controller().documentTypes();
        types.beginReading = [this](const QString&, const QString& type) {
            return std::make_unique<SlowReading>(control, type);
        };
        controller().setDocumentTypes(types);
        platform::ProgressWindow::setMonitor([this](const platform::ProgressWindow& window,
                                                    platform::ProgressWindow::Change change) {
            if (change == platform::ProgressWindow::Change::Started)
                ++started;
            progress = change == platform::ProgressWindow::Change::Ended ? nullptr : &window;
        });
        // Makes the empty file "a/One.card" that path() names, and shows the main window so
        // progress can be attached to it.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("a")));
        ASSERT_TRUE(QFile(path()).open(QIODevice::WriteOnly));
        window.resize(400, 300);
        window.show();
    }

    QString path() const { return folder.filePath(QStringLiteral("a/One.card")); }

    // The progress window's own dialog, shown.
    static QDialog* progressDialog()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog && dialog->isVisible()
                && dialog->windowTitle() == QStringLiteral("Opening \u201cOne.card\u201d"))
                return dialog;
        }
        return nullptr;
    }

    // A request from the window, noting what it learns.
    platform::DocumentController::OpenRequest request(QWidget* from = nullptr)
    {
        platform::DocumentController::OpenRequest asked;
        asked.window = from;
        asked.didOpen = [this](platform::Document* document, const platform::Error& error) {
            told.append({document, error});
        };
        return asked;
    }

    QTemporaryDir folder;
    QMainWindow window;
    std::shared_ptr<ReadingControl> control = std::make_shared<ReadingControl>();
    int started = 0;
    const platform::ProgressWindow* progress = nullptr;
    // One pair per request answered: the document, or null with the error.
    QList<std::pair<platform::Document*, platform::Error>> told;
};

} // namespace

TEST_F(LongOpenTest, ReadsOnAWorkerWithProgressOnTheWindowAndASecondRequestWaitsForIt)
{
    // A long reading returns no document from the call; the answer comes later through the
    // request.
    EXPECT_EQ(controller().openDocumentWithContentsOfFile(path(), nullptr, request(&window)),
              nullptr);
    ASSERT_TRUE(controller().isOpeningFile(path()));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->documentWindow(), &window);
    EXPECT_TRUE(progress->isCancellable());
    // The window goes on answering (its menus, Quit among them): nothing modal blocks it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The event loop runs on while the file is read.
    bool answered = false;
    // This queued call runs only if the event loop keeps turning while the worker reads.
    QMetaObject::invokeMethod(
        qApp, [&answered] { answered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return answered && control->running; }));

    // The same file again, written otherwise and from a window of its own: no second
    // reading, no second document.
    platform::Error error;
    // The second request joins the running open: no document, no error, still one path being
    // opened, and later one reading, one progress window and the same document told to both
    // requests.
    EXPECT_EQ(controller().openDocumentWithContentsOfFile(
                  folder.filePath(QStringLiteral("a/../a/One.card")), &error, request()),
              nullptr);
    EXPECT_TRUE(error.description.isEmpty());
    EXPECT_EQ(controller().filesBeingOpened(), QStringList{path()});

    control->release = true;
    ASSERT_TRUE(waitFor([&] { return told.size() == 2; })) << "the open did not end";
    ASSERT_EQ(controller().documents().size(), 1);
    platform::Document* opened = controller().documents().first();
    EXPECT_EQ(opened->fileName(), path());
    EXPECT_EQ(told[0].first, opened);
    EXPECT_EQ(told[1].first, opened);
    EXPECT_EQ(control->reads, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(progress, nullptr);
    EXPECT_FALSE(controller().isOpeningFile(path()));
    EXPECT_TRUE(asked.isEmpty());
    // Opened, it is the open document.
    EXPECT_EQ(controller().openDocumentWithContentsOfFile(path()), opened);
}

TEST_F(LongOpenTest, CancelOrAQuitStopsTheReadingAtOnceAndOpensNothing)
{
    // release stays false, so only the stop under test ends each reading; told is cleared for
    // every case.
    struct Case
    {
        const char* name;
        std::function<void()> stop;
    };
    const QList<Case> cases = {
        {"the progress window's Cancel",
         [] {
             QDialog* dialog = progressDialog();
             ASSERT_NE(dialog, nullptr);
             QPushButton* cancel = dialog->findChild<QPushButton*>();
             ASSERT_NE(cancel, nullptr);
             cancel->click();
         }},
        {"a quit", [] { controller().stopOperations(); }},
        {"closing every document", [] { controller().closeAllDocuments(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        controller().openDocumentWithContentsOfFile(path(), nullptr, request(&window));
        // Waits until the worker is inside read, so the stop reaches a reading that is running.
        ASSERT_TRUE(waitFor([&] { return control->running.load(); }));
        c.stop();
        ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << "the reading went on";
        // The worker was waited for: it no longer runs, and nothing is left of the open.
        EXPECT_FALSE(control->running);
        EXPECT_FALSE(controller().isOpeningFile(path()));
        EXPECT_EQ(progress, nullptr);
        EXPECT_EQ(told.first().first, nullptr);
        EXPECT_EQ(told.first().second.domain, platform::CancelledErrorDomain);
        // Posted events are delivered before the count of documents is checked.
        runPostedEvents();
        EXPECT_TRUE(controller().documents().isEmpty());
        EXPECT_TRUE(asked.isEmpty()) << asked.messages().join(u'\n').toStdString();
    }
}

namespace {

// A long reading of a file in a folder that may not answer; what it made, counted.
class ReadingOfAFolder : public platform::DocumentReading
{
public:
    // Reading is whatever the function does, here the hung folder's reader. made counts documents
    // made and is shared, so the count can still be read after the controller drops the reading.
    ReadingOfAFolder(std::function<bool()> read, std::shared_ptr<std::atomic<int>> made)
        : _read(std::move(read)), _made(std::move(made))
    {}
    bool isLong() const override { return true; }
    bool read(platform::WorkProgress&, platform::Error*) override { return _read(); }
    std::unique_ptr<platform::Document> makeDocument(platform::Error*) override
    {
        ++*_made;
        return std::make_unique<FakeDocument>();
    }

private:
    std::function<bool()> _read;
    std::shared_ptr<std::atomic<int>> _made;
};

} // namespace

// A file in a network folder that hangs: Cancel on the open's progress waits a moment, then
// lets the reading go, while the window answers; the user hears why nothing opened, and
// what the reading finds once the folder answers opens nothing.
TEST_F(LongOpenTest, AReadingHeldByAFolderThatDoesNotAnswerIsLetGoOnCancelAndOpensNothing)
{
    // The stop limit is cut to 300 ms so Cancel gives up quickly; the scope guard restores it
    // however the test ends.
    const int stopLimit = platform::DocumentController::stopLimitMs();
    platform::DocumentController::setStopLimitMs(300);
    const auto limitBack =
        qScopeGuard([stopLimit] { platform::DocumentController::setStopLimitMs(stopLimit); });
    HungFolder folder(QStringLiteral("Hung.card"));
    ASSERT_TRUE(folder.made());
    const auto made = std::make_shared<std::atomic<int>>(0);
    platform::DocumentController::DocumentTypes types = controller().documentTypes();
    types.beginReading = [&folder, made](const QString&, const QString&) {
        return std::make_unique<ReadingOfAFolder>(folder.reader(), made);
    };
    controller().setDocumentTypes(types);

    controller().openDocumentWithContentsOfFile(folder.path(), nullptr, request(&window));
    ASSERT_TRUE(waitFor([&] { return folder.inCall(); }));
    QPushButton* cancel = nullptr;
    // Searches the window's own child dialogs, with this file's title, for the progress dialog's
    // button.
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible()
            && dialog->windowTitle() == QStringLiteral("Opening \u201cHung.card\u201d"))
            cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // The request is answered as cancelled while the folder is still in its call, so Cancel did
    // not wait for the folder. The alert that the open does not stop is then expected on the
    // window.
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << "Cancel waits for the folder";
    EXPECT_TRUE(folder.inCall());
    EXPECT_EQ(told.first().first, nullptr);
    EXPECT_EQ(told.first().second.domain, platform::CancelledErrorDomain);
    EXPECT_FALSE(controller().isOpeningFile(folder.path()));
    ASSERT_TRUE(waitFor([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.messages(),
              QStringList{QStringLiteral("Opening \u201cHung.card\u201d does not stop.")});
    EXPECT_EQ(asked.shown().first().window, &window);

    folder.answer();
    // Waits for the thread that was let go to finish once the folder answers. A made count of 0
    // afterwards shows its result was thrown away.
    ASSERT_TRUE(waitFor([] { return platform::ThreadsLetGo::running() == 0; }));
    runPostedEvents();
    EXPECT_EQ(*made, 0);
    EXPECT_TRUE(controller().documents().isEmpty());
    EXPECT_EQ(told.size(), 1);
}

TEST_F(LongOpenTest, TheProgressMovesToAWindowOfItsOwnWhenItsWindowClosesAndTheFileStillOpens)
{
    controller().openDocumentWithContentsOfFile(path(), nullptr, request(&window));
    ASSERT_NE(progress, nullptr);
    ASSERT_EQ(progress->documentWindow(), &window);
    // Closing the window must not end the open. The progress is expected to lose its document
    // window and its dialog's parent, then to close when the reading ends.
    window.close();
    ASSERT_TRUE(waitFor([&] {
        return progress && !progress->documentWindow() && progressDialog()
               && !progressDialog()->parentWidget();
    })) << "the progress was not moved where it can be seen";
    control->release = true;
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }));
    EXPECT_NE(told.first().first, nullptr);
    EXPECT_EQ(controller().documents().size(), 1);
    EXPECT_EQ(progressDialog(), nullptr);
}

TEST_F(LongOpenTest, AFileSavedByAnotherProgramWhileAWorkerReadsItIsReadAgain)
{
    controller().openDocumentWithContentsOfFile(path(), nullptr, request(&window));
    ASSERT_TRUE(waitFor([&] { return control->running.load(); }));
    // The file is appended to while the worker is inside read. After release the controller reads
    // it again. The second read returns at once, because release is already true, giving reads of
    // 2 and a document not marked as changed by another program.
    appendTo(path());
    control->release = true;
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << "the open did not end";
    EXPECT_EQ(control->reads, 2);
    ASSERT_EQ(told.size(), 1);
    ASSERT_NE(told.first().first, nullptr);
    EXPECT_FALSE(told.first().first->fileWasChangedByAnotherProgram());
    EXPECT_EQ(controller().documents().size(), 1);
    EXPECT_TRUE(asked.isEmpty());
}

// The failure is told once the open has ended (its requests told, the controller's end
// signalled): not from inside that end, where an alert's own loop would let other opens end
// and timers fire first; on the window the open was asked from.
TEST_F(LongOpenTest, AReadingThatFailsIsReportedWithItsReasonOnceTheOpenHasEnded)
{
    bool endSignalled = false;
    // Records whether openingEnded had fired by the time the alert was shown; disconnected before
    // the local flag goes out of scope.
    const QMetaObject::Connection ending =
        QObject::connect(&controller(), &platform::DocumentController::openingEnded,
                         [&endSignalled] { endSignalled = true; });
    // What had happened when each alert showed.
    struct Shown
    {
        qsizetype requestsTold;
        bool endSignalled;
    };
    QList<Shown> shown;
    // The responder records the state at the moment each alert shows and answers with a default
    // response.
    RecordedAlerts failure([&](const platform::Alert&) {
        shown.append({told.size(), endSignalled});
        return platform::Alert::Response{};
    });
    // Both flags are set before the open, so the reading fails as soon as the worker runs it, with
    // description "torn".
    control->fails = true;
    control->release = true;
    controller().openDocumentWithContentsOfFile(path(), nullptr, request(&window));
    ASSERT_TRUE(waitFor([&] { return !failure.isEmpty(); }));
    QObject::disconnect(ending);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().first, nullptr);
    EXPECT_EQ(told.first().second.description, QStringLiteral("torn"));
    EXPECT_EQ(failure.messages(), QStringList{QStringLiteral(
                                      "The document \u201cOne.card\u201d could not be opened.")});
    EXPECT_EQ(failure.informativeTexts(), QStringList{QStringLiteral("torn")});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(failure.shown().first().window, &window);
    EXPECT_EQ(shown.first().requestsTold, 1);
    EXPECT_TRUE(shown.first().endSignalled);
    EXPECT_TRUE(controller().documents().isEmpty());
}
