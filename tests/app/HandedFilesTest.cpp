// Files a later start of the program hands to the running one (a file opened from a file
// manager) while the running one waits for the user: the later start is answered at once
// and ends, and the files open once the alert or panel of the whole program that waits is
// answered, or at once beside a window that waits for the user alone. Once the running one's
// quit is decided, a later start keeps its files, waits for its end and opens them itself.
// This test process is the running program, started as the program starts; the later
// starts are the program.

#include "LaunchFixture.h"
#include "LayoutChooser.h"
#include "SettingsLockHolder.h"

#include "app/LBWelcomeWindowController.h"
#include "app/ProgramStart.h"
#include "app/SingleInstance.h"
#include "document/LBDocument.h"
#include "platform/core/Error.h"
#include "platform/core/FileNames.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

class HandedOver : public LaunchFixture
{
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    // A new card saved under the name in the test's folder, or at the path.
    QString savedCardAt(const QString& path) const
    {
        const QString target =
            path.startsWith(u'/') ? path : folder.filePath(path + QStringLiteral(".quarnlb"));
        LBDocument card;
        platform::Error error;
        EXPECT_TRUE(card.saveToFile(target, LBDocument::LabelDocumentType,
                                    platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
        return target;
    }

    // How a later start of the program ended: its exit code (-1 when it had not ended by
    // the deadline, or once it said it could not hand its files over) and what it said.
    struct LaterStart
    {
        int exitCode = -1;
        QString said;
    };
    static LaterStart startedAgainWith(const QStringList& files)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess start;
        start.setProcessEnvironment(environment);
        start.start(QStringLiteral(VELTRIN_PROGRAM), files);
        LaterStart ended;
        // (Told it could not, it keeps its alert up for the user.)
        const bool done = waitFor([&] {
            ended.said += QString::fromLocal8Bit(start.readAllStandardError());
            return start.state() == QProcess::NotRunning
                   || ended.said.contains(QLatin1String("does not respond"));
        });
        if (done && start.state() == QProcess::NotRunning
            && start.exitStatus() == QProcess::NormalExit)
            ended.exitCode = start.exitCode();
        start.kill();
        start.waitForFinished(generousDeadlineMs);
        return ended;
    }

    static platform::Document* documentAt(const QString& path)
    {
        return documents().documentForFileName(path);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(HandedOver, FilesHandedOverWhileTheLaunchOffersAutoRecoverCopiesOpenOnceItIsAnswered)
{
    // A program killed before left a copy; the user opens a card from the file manager while
    // the launch asks about it.
    savedCardAt(endedProgramFolder() + QStringLiteral("Left.quarnlb"));
    const QString card = savedCardAt(QStringLiteral("Card"));
    std::optional<LaterStart> later;
    alerts.answerWith([&](const platform::Alert& alert) {
        if (alert.messageText == QLatin1String("Open AutoRecover files?"))
            later = startedAgainWith({card});
        return platform::Alert::Response{}; // Open Files
    });

    SingleInstance running;
    ASSERT_TRUE(running.isRunningProgram());
    const ProgramStart start(running, {});
    ASSERT_TRUE(later) << "the launch offered no AutoRecover copy";
    EXPECT_EQ(later->exitCode, 0) << later->said.toStdString();
    EXPECT_EQ(start.handed().waiting(), QStringList{card}) << "the card was opened meanwhile";
    runPostedEvents();
    // The launch went on with the copy and the card, and made no untitled document.
    EXPECT_TRUE(waitFor([&] { return documentAt(card) && documents().documents().size() == 2; }))
        << documents().documents().size() << " documents";
    EXPECT_TRUE(start.handed().waiting().isEmpty());
    EXPECT_EQ(alerts.messages(), QStringList{QStringLiteral("Open AutoRecover files?")});
}

TEST_F(HandedOver, FilesHandedOverAfterTheLaunchOpenOnceNothingOfTheWholeProgramHoldsThem)
{
    // The launch shows its new document with its layout chooser, a sheet on its window, and
    // the welcome window in front of them.
    defaults().setBool(false, QStringLiteral("SkipWelcomeWindow"));
    SingleInstance running;
    ASSERT_TRUE(running.isRunningProgram());
    const ProgramStart start(running, {});
    ASSERT_TRUE(waitFor([&] {
        const LBWelcomeWindowController* welcome = start.controller().welcomeWindowController();
        platform::Document* untitled = documents().documents().value(0);
        return welcome && welcome->isWindowLoaded() && welcome->window()->isVisible() && untitled
               && !LayoutChooser(untitled->appropriateWindowForDocModalOperations()).empty();
    })) << "no welcome window over the new document and its chooser";

    // A card opened from the file manager opens at once and comes in front of them.
    const QString card = savedCardAt(QStringLiteral("Card"));
    EXPECT_EQ(startedAgainWith({card}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return documentAt(card); })) << "the card did not open";
    QWidget* cardWindow = documentAt(card)->appropriateWindowForDocModalOperations();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == cardWindow; }))
        << "the card's window is not in front";
    runPostedEvents();
    EXPECT_EQ(QApplication::activeWindow(), cardWindow) << "the welcome window came over it";

    // One opened while an alert of the whole program waits for the user opens once it is
    // answered.
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Veltrin"), QStringLiteral("Wait"));
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show();
    const QString second = savedCardAt(QStringLiteral("Second"));
    EXPECT_EQ(startedAgainWith({second}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return start.handed().waiting() == QStringList{second}; }))
        << "the card did not wait for the alert";
    runPostedEvents();
    EXPECT_EQ(documentAt(second), nullptr) << "it opened behind the alert";
    alert.accept();
    EXPECT_TRUE(waitFor([&] { return documentAt(second); })) << "it did not open after the alert";
}

// The user opens a card from the file manager while the program's quit waits for its
// settings (another program holds their lock): the later start is told that the program
// quits and keeps the card, and once the program has ended it runs as the program itself
// and opens the card.
TEST_F(HandedOver, FilesHandedOverWhileTheQuitWaitsForTheSettingsOpenOnceTheProgramEnded)
{
    const QString card = savedCardAt(QStringLiteral("Card"));
    auto running = std::make_unique<SingleInstance>();
    ASSERT_TRUE(running->isRunningProgram());
    auto start = std::make_unique<ProgramStart>(*running, QStringList{});
    // The launch's new document.
    ASSERT_TRUE(waitFor([] { return !documents().documents().isEmpty(); }));
    platform::WindowController* window =
        documents().documents().first()->windowControllers().value(0);
    ASSERT_NE(window, nullptr);

    // The quit waits for the settings as long as the other program holds their lock.
    const int lockWaitLimit = platform::UserDefaults::lockWaitLimitMs();
    const auto limitBack =
        qScopeGuard([lockWaitLimit] { platform::UserDefaults::setLockWaitLimitMs(lockWaitLimit); });
    platform::UserDefaults::setLockWaitLimitMs(2 * generousDeadlineMs);
    const std::unique_ptr<QProcess> holder = settingsLockHolder();
    const auto holderGone = qScopeGuard([&holder] {
        holder->closeWriteChannel();
        holder->waitForFinished(generousDeadlineMs);
    });

    // Once the quit is decided, the card is opened from the file manager; once that start
    // waits for the program's end, the other program lets go of the settings.
    QProcess later;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // (Ended by the test once it has seen what it opened.)
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":detect_leaks=0"));
    later.setProcessEnvironment(environment);
    const auto laterGone = qScopeGuard([&later] {
        later.kill();
        later.waitForFinished(generousDeadlineMs);
    });
    bool laterStarted = false;
    bool letGo = false;
    QTimer meanwhile;
    meanwhile.setInterval(5);
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        if (!laterStarted && start->controller().isQuitting()) {
            laterStarted = true;
            later.start(QStringLiteral(VELTRIN_PROGRAM), {card});
        }
        if (!letGo && running->laterStartsWaitingForTheEnd() == 1) {
            letGo = true;
            holder->closeWriteChannel();
        }
    });
    EXPECT_TRUE(programEndsTheLoop([&] {
        meanwhile.start();
        return steps::choose(*window, "terminate:");
    })) << "the quit did not end";
    meanwhile.stop();
    ASSERT_TRUE(letGo) << "the later start was not told that the program quits: "
                       << later.readAllStandardError().toStdString();
    EXPECT_EQ(later.state(), QProcess::Running) << later.readAllStandardError().toStdString();
    EXPECT_TRUE(documents().documents().isEmpty());

    // The program's end.
    start.reset();
    running.reset();
    // The later start is the program now: the card is its document, among its recent ones.
    const auto recentDocuments = [] {
        QStringList paths;
        for (const QVariant& entry :
             platform::UserDefaults(settingsFile()).arrayForKey(QStringLiteral("Recent Documents")))
            paths << platform::pathFromStored(entry);
        return paths;
    };
    EXPECT_TRUE(waitFor([&] { return recentDocuments().contains(card); }))
        << "the card was not opened: " << later.readAllStandardError().toStdString();
    EXPECT_FALSE(SingleInstance().isRunningProgram()) << "the later start does not run";
    later.terminate();
    EXPECT_TRUE(later.waitForFinished(generousDeadlineMs));
}

// The user opens a card from the file manager while the quit asks about the edited
// documents: the card opens beside the question, and once it is answered the quit asks
// nothing more and stops, the program running with every document as it was.
TEST_F(HandedOver, FilesOpenedWhileTheQuitAsksAboutEditedDocumentsKeepTheProgramRunning)
{
    SingleInstance running;
    ASSERT_TRUE(running.isRunningProgram());
    ProgramStart start(running, {});
    ASSERT_TRUE(waitFor([] { return !documents().documents().isEmpty(); }));
    documents().openUntitledDocument();
    const QList<platform::Document*> edited = documents().documents();
    ASSERT_EQ(edited.size(), 2);
    for (platform::Document* document : edited)
        document->updateChangeCount(platform::Document::ChangeDone);

    const QString card = savedCardAt(QStringLiteral("Card"));
    std::optional<LaterStart> later;
    bool openedBesideTheQuestion = false;
    alerts.answerWith([&](const platform::Alert&) {
        if (!later) {
            later = startedAgainWith({card});
            openedBesideTheQuestion = waitFor([&] { return documentAt(card); });
        }
        return platform::Alert::Response{platform::Alert::SecondButtonReturn}; // Don't Save
    });
    platform::WindowController* window = edited.first()->windowControllers().value(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(steps::choose(*window, "terminate:"));
    ASSERT_TRUE(waitFor([&] { return !start.controller().isTerminating(); })) << "the quit went on";
    ASSERT_TRUE(later);
    EXPECT_EQ(later->exitCode, 0) << later->said.toStdString();
    EXPECT_TRUE(openedBesideTheQuestion) << "the card did not open while the quit asked";
    runPostedEvents();
    EXPECT_FALSE(start.controller().isQuitting());
    EXPECT_EQ(alerts.size(), 1) << "the quit asked about the other document too";
    ASSERT_NE(documentAt(card), nullptr);
    for (platform::Document* document : edited) {
        EXPECT_TRUE(documents().documents().contains(document));
        EXPECT_TRUE(document->isDocumentEdited());
    }
}
