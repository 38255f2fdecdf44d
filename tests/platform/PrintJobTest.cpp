// A job handed to a print queue and followed there, alone (no print panel, no document),
// on a print server of the test's own: what the print system refuses or cannot print is
// told with its own reason, a server that is stopped, slow, killed or loses the job is told
// in plain words, and all the while the window goes on answering; Cancel and the job's end
// (the program quitting) stop its worker at once. Without the print system's library the
// user hears which library is missing.

#include "platform/ui/PrintJob.h"

#include "platform/ui/DocumentController.h"
#include "platform/ui/PrintConnection.h"
#include "platform/ui/ProgressWindow.h"

#include "EventLoopWatch.h"
#include "PrintServer.h"
#include "ProgressSheet.h"
#include "WaitFor.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString queue = QStringLiteral("Office_PDF");
const QString pdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// A one-page PDF file at the path.
void writeOnePage(const QString& path)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("A label"));
}

// A job followed by the test: what it was told when it failed, and whether it is over.
struct Followed
{
    QPointer<platform::PrintJob> job;
    std::optional<QString> failure;

    bool over() const { return job.isNull(); }
};

class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override { writeOnePage(_folder.filePath(QStringLiteral("job.pdf"))); }

    void TearDown() override
    {
        platform::PrintJob::setAnswerLimitMs(_answerLimit);
        platform::ProgressWindow::setMonitor({});
    }

    // A print server of the test's own with a queue of the PDF printer's driver; false (the
    // test skipped) where none can start.
    std::unique_ptr<PrintServer> startServer()
    {
        auto server = std::make_unique<PrintServer>();
        QString whyNot;
        if (!server->start(&whyNot)) {
            _skipped =
                QStringLiteral("no print server of the test's own could start here: ") + whyNot;
            return nullptr;
        }
        const std::optional<QString> refused = server->addQueue(queue, pdfDriver);
        EXPECT_FALSE(refused) << refused->toStdString();
        return refused ? nullptr : std::move(server);
    }

    // The job handed to the queue, its failure heard.
    std::unique_ptr<Followed> submit(const QList<platform::PrintJob::Option>& options = {},
                                     QWidget* window = nullptr)
    {
        auto followed = std::make_unique<Followed>();
        QString error;
        followed->job =
            platform::PrintJob::submit(queue, _folder.filePath(QStringLiteral("job.pdf")),
                                       QStringLiteral("Labels"), options, window, &error);
        EXPECT_TRUE(followed->job) << error.toStdString();
        if (followed->job)
            followed->job->whenFailed(&_context, [raw = followed.get()](const QString& reason) {
                raw->failure = reason;
            });
        return followed;
    }

    // The jobs the queue holds, not yet done.
    static QString waiting(const PrintServer& server)
    {
        QString jobs;
        const std::optional<QString> failed =
            server.command(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}, &jobs);
        return failed ? *failed : jobs.trimmed();
    }

    QTemporaryDir _folder;
    QObject _context;
    QString _skipped;
    const int _answerLimit = platform::PrintJob::answerLimitMs();
};

} // namespace

// What the queue does with the job, and what the user hears of it: the print system's own
// reason, the queue's own message, and a job that would only wait taken off the queue.
TEST_F(PrintJobTest, AJobThatDoesNotPrintIsToldWithThePrintSystemsReason)
{
    std::unique_ptr<PrintServer> server = startServer();
    if (!server)
        GTEST_SKIP() << _skipped.toStdString();
    struct Case
    {
        const char* what;
        QStringList setUp;                         // a tool and its arguments, before the job
        QList<platform::PrintJob::Option> options; // the job's
        QStringList afterTaken;                    // a tool run once the job is taken
        QStringList told;                          // in the reason
    } const cases[] = {
        {"a queue that refuses jobs",
         {"cupsreject", "-r", "Moving offices", queue},
         {},
         {},
         {"refused the job", "not accepting jobs", "Moving offices"}},
        {"a stopped printer",
         {"cupsdisable", "-r", "Out of labels", queue},
         {},
         {},
         {"is stopped", "Out of labels", "taken off the queue"}},
        // (The queue removed, its jobs with it.)
        {"a job the print system loses",
         {},
         {{"job-hold-until", "indefinite"}},
         {"lpadmin", "-x", queue},
         {"lost the job"}},
        {"a printer that asks for a name and password",
         {"lpadmin", "-p", queue, "-v",
          QStringLiteral("testpdf:") + server->outputFolder() + QStringLiteral("/needs-login")},
         {},
         {},
         {"asks for a name and password", "held and not printed", "taken off the queue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.setUp.isEmpty()) {
            const std::optional<QString> failed = server->command(c.setUp.first(), c.setUp.mid(1));
            ASSERT_FALSE(failed) << failed->toStdString();
        }
        const std::unique_ptr<Followed> followed = submit(c.options);
        ASSERT_TRUE(followed->job);
        if (!c.afterTaken.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return followed->job && followed->job->handedOver(); }));
            const std::optional<QString> failed =
                server->command(c.afterTaken.first(), c.afterTaken.mid(1));
            ASSERT_FALSE(failed) << failed->toStdString();
        }
        ASSERT_TRUE(waitFor([&] { return followed->over(); }, 4 * generousDeadlineMs));
        ASSERT_TRUE(followed->failure) << "the job ended without a word";
        for (const QString& words : c.told)
            EXPECT_TRUE(followed->failure->contains(words)) << followed->failure->toStdString();
        // Nothing of the print system's keywords ("cups-held-for-authentication").
        EXPECT_FALSE(followed->failure->contains(QStringLiteral("cups-")))
            << followed->failure->toStdString();
        // The queue as it was (accepting, enabled, its own device), and nothing of the job
        // left on it.
        ASSERT_FALSE(server->addQueue(queue, pdfDriver));
        EXPECT_EQ(waiting(*server), QString());
    }
    EXPECT_TRUE(server->jobFiles().isEmpty());
}

// A print server stopped (SIGSTOP) or killed, before the job or while the job waits to
// print: the user hears that the server does not answer, or went away, in plain words,
// once the answer limit has passed; the window answers all the while.
TEST_F(PrintJobTest, AServerThatStopsAnsweringOrGoesAwayIsToldWhileTheWindowAnswers)
{
    struct Case
    {
        const char* what;
        bool midJob; // the server goes once the job waits to print, else before the job
        bool stops;  // the server is stopped, else killed
        const char* told;
    } const cases[] = {
        {"stopped before the job", false, true,
         "does not answer (it may be stopped, or too busy), so the job for \u201cOffice_PDF\u201d "
         "was not sent"},
        {"stopped while the job waits to print", true, true,
         "stopped answering while the job on \u201cOffice_PDF\u201d waited to print"},
        {"killed before the job", false, false,
         "cannot be reached (it is not running), so the job for \u201cOffice_PDF\u201d was not "
         "sent"},
        {"killed while the job waits to print", true, false,
         "went away while the job on \u201cOffice_PDF\u201d waited to print"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PrintServer> server = startServer();
        if (!server)
            GTEST_SKIP() << _skipped.toStdString();
        platform::PrintJob::setAnswerLimitMs(_answerLimit);
        std::unique_ptr<Followed> followed;
        if (c.midJob) {
            server->holdPrinting(true);
            followed = submit();
            // Waiting to print as both sides know it: the server began the job, and the job
            // heard that it took it all (on a busy machine the one comes well before the other).
            ASSERT_TRUE(waitFor(
                [&] {
                    return server->jobsBegun() == 1 && followed->job && followed->job->handedOver();
                },
                4 * generousDeadlineMs))
                << server->errorLog().toStdString();
        }
        // (A server that answers, however busy the machine, is not cut short meanwhile.)
        platform::PrintJob::setAnswerLimitMs(2000);
        if (c.stops)
            server->stop();
        else
            server->kill();
        // (Watched once the server is gone: the test's own wait for a killed server to end
        // holds the window's thread, the program's does not.)
        const EventLoopWatch watch([&] { return followed && !followed->over(); });
        if (!followed)
            followed = submit();
        ASSERT_TRUE(waitFor([&] { return followed->over(); }));
        // A stopped server keeps the job waiting out the answer limit, all of it with the
        // window answering; a killed one is heard at once.
        if (c.stops) {
            EXPECT_TRUE(watch.answered()) << watch.firingsWhileRunning();
        }
        ASSERT_TRUE(followed->failure) << "the job ended without a word";
        EXPECT_TRUE(followed->failure->contains(QString::fromUtf8(c.told)))
            << followed->failure->toStdString();
        // Nothing of the library's own words ("No such file or directory").
        EXPECT_FALSE(followed->failure->contains(QStringLiteral("file or directory")));
    }
}

// A server slow to answer (stopped for a while, well within the answer limit): the window
// shows the job on its way, and the job prints once the server answers, without a word.
TEST_F(PrintJobTest, ASlowServerPrintsTheJobWhileTheWindowShowsItOnItsWay)
{
    std::unique_ptr<PrintServer> server = startServer();
    if (!server)
        GTEST_SKIP() << _skipped.toStdString();
    platform::PrintJob::setAnswerLimitMs(4 * generousDeadlineMs);
    QStringList shown;
    bool showing = false;
    platform::ProgressWindow::setMonitor(
        [&](const platform::ProgressWindow& window, platform::ProgressWindow::Change change) {
            showing = change != platform::ProgressWindow::Change::Ended;
            if (change == platform::ProgressWindow::Change::Message)
                shown << window.message();
        });
    QWidget window;
    window.show();
    std::unique_ptr<Followed> followed;
    const EventLoopWatch watch([&] { return followed && !followed->over(); });
    server->stop();
    followed = submit({}, &window);
    ASSERT_TRUE(waitFor([&] { return showing; })) << "the window showed nothing";
    EXPECT_EQ(shown,
              QStringList{QStringLiteral("Sending the job to \u201cOffice_PDF\u201d\u2026")});
    // The window answers while the server does not.
    EXPECT_TRUE(waitFor([&] { return watch.answered(); }));
    server->resume();
    ASSERT_TRUE(waitFor([&] { return !showing; }));
    ASSERT_TRUE(waitFor([&] { return server->jobFiles().size() == 1; }, 4 * generousDeadlineMs))
        << server->errorLog().toStdString();
    ASSERT_TRUE(waitFor([&] { return followed->over(); }));
    EXPECT_FALSE(followed->failure) << followed->failure->toStdString();
}

// The job on its way to a server that does not answer: the user's Cancel, the end of the
// job with its context, or a quit, stops it at once, not after the answer limit, and nothing
// is said.
TEST_F(PrintJobTest, CancelAndQuitStopAJobOnItsWayAtOnce)
{
    platform::PrintJob::setAnswerLimitMs(4 * generousDeadlineMs);
    struct Case
    {
        const char* what;
        std::function<void(Followed&, QWidget& window)> stop;
    } const cases[] = {
        {"Cancel",
         [](Followed&, QWidget& window) {
             QPushButton* cancel = steps::progressCancelButton(&window);
             ASSERT_NE(cancel, nullptr) << "no Cancel on the window";
             cancel->click();
         }},
        {"its context closes", [](Followed& followed, QWidget&) { delete followed.job.data(); }},
        // Printing is long work of the program, which a quit stops with the rest.
        {"the program quits",
         [](Followed&, QWidget&) {
             platform::DocumentController::sharedDocumentController().stopOperations();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PrintServer> server = startServer();
        if (!server)
            GTEST_SKIP() << _skipped.toStdString();
        bool showing = false;
        platform::ProgressWindow::setMonitor(
            [&](const platform::ProgressWindow&, platform::ProgressWindow::Change change) {
                showing = change != platform::ProgressWindow::Change::Ended;
            });
        QWidget window;
        window.show();
        server->stop();
        const std::unique_ptr<Followed> followed = submit({}, &window);
        ASSERT_TRUE(waitFor([&] { return showing; })) << "the window showed nothing";
        QElapsedTimer stopping;
        stopping.start();
        c.stop(*followed, window);
        ASSERT_TRUE(waitFor([&] { return followed->over() && !showing; }));
        // Well before the answer limit.
        EXPECT_LT(stopping.elapsed(), generousDeadlineMs);
        EXPECT_FALSE(followed->failure) << followed->failure->toStdString();
    }
}

// Without the print system's library nothing can go to a queue, and the user hears which
// library is missing.
TEST(PrintJob, WithoutThePrintSystemsLibraryTheJobSaysWhichIsMissing)
{
    const QString library = platform::PrintConnection::libraryFileName();
    const auto restore =
        qScopeGuard([&library] { platform::PrintConnection::setLibraryFileName(library); });
    platform::PrintConnection::setLibraryFileName(QStringLiteral("libcups-absent.so.2"));
    QTemporaryDir folder;
    writeOnePage(folder.filePath(QStringLiteral("job.pdf")));
    QString error;
    QObject context;
    std::optional<QString> failure;
    QPointer<platform::PrintJob> job =
        platform::PrintJob::submit(queue, folder.filePath(QStringLiteral("job.pdf")),
                                   QStringLiteral("Labels"), {}, nullptr, &error);
    ASSERT_TRUE(job) << error.toStdString();
    job->whenFailed(&context, [&failure](const QString& reason) { failure = reason; });
    ASSERT_TRUE(waitFor([&] { return job.isNull(); }));
    ASSERT_TRUE(failure) << "the job ended without a word";
    EXPECT_TRUE(failure->startsWith(
        QStringLiteral("The print system's library (libcups-absent.so.2) cannot be loaded: ")))
        << failure->toStdString();
}
