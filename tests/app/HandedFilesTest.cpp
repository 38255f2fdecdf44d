// Files a later start of the program hands to the running one (a file opened from a file
// manager) while the running one waits for the user: the later start is answered at once
// and ends, and the files open once the alert or panel of the whole program that waits is
// answered, or at once beside a window that waits for the user alone. This test process is
// the running program, started as the program starts; the later starts are the program.

#include "LaunchFixture.h"
#include "LayoutChooser.h"

#include "app/LBWelcomeWindowController.h"
#include "app/ProgramStart.h"
#include "app/SingleInstance.h"
#include "document/LBDocument.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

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
