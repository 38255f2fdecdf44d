// A program that opens a saved document in its window and works on it as a user does, through
// the menus and keys, its AutoRecover copy written by the timer, then waits until it is
// killed: the tests look at what the next start offers.
//
//   edits_writer <document> <step>...
//
// It starts as the program does (its "Temporary Files", its own folder there), with a timer
// minute that never comes round unless a step asks for it. The steps, in order:
//   nudge      Edit > Select All, then the Right arrow on the canvas: everything moves a point
//   copy       the AutoRecover timer comes round twice, its minute a few milliseconds
//   save       File > Save
//   failsave   File > Save while the disk refuses every byte; the alert answered OK
//   undo       Edit > Undo
//   revert     File > Revert to Saved, answered Revert
//   close      File > Close, answered Don't Save; the removal of the AutoRecover copy is held
//              as it begins, and "removing <path>" told
//   hold       from now on a removal of a package in the copy's folder that runs off the
//              window's thread (a large copy's previous version, replaced) is held as it begins
//   held       waits until such a removal is held
// It says "done" once the steps are done (or "removing" while it is held there).

#include "app/LBAppController.h"
#include "document/LBDocument.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "window/LBWindowController.h"

#include "OpenedDesign.h"
#include "ProgramSteps.h"
#include "WaitFor.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

int failed(const char* why)
{
    std::fprintf(stderr, "edits_writer: %s\n", why);
    return 1;
}

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// The timer of the document's copies comes round twice (the first round writes what it
// writes), with a minute of a few milliseconds meanwhile; then back to a minute that does
// not come round while the test runs.
bool timerComesRound(LBDocument& document)
{
    LBDocument::setAutoRecoverMinuteLength(5);
    platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
    auto* timer = document.findChild<QTimer*>(QStringLiteral("autoRecoverTimer"));
    int rounds = 0;
    if (timer)
        QObject::connect(timer, &QTimer::timeout, [&rounds] { ++rounds; });
    const bool came =
        timer && waitFor([&] { return rounds >= 2 && !document.isWritingTemporaryCopy(); });
    LBDocument::setAutoRecoverMinuteLength(1000 * 1000);
    platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
    return came;
}

// The removals the "hold" step holds.
std::atomic<int> heldRemovals{0};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LBAppController::setUpApplicationIdentity();
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    startAsTheProgram(1);
    LBDocument::setAutoRecoverMinuteLength(1000 * 1000);
    LBAppController controller;

    // Alerts answered by their buttons' names.
    QString answer;
    platform::Alert::setResponder([&answer](const platform::Alert& alert, QWidget*) {
        platform::Alert::Response response;
        const qsizetype button = alert.buttons.indexOf(answer);
        response.returnCode =
            platform::Alert::FirstButtonReturn + int(std::max<qsizetype>(0, button));
        return response;
    });

    const OpenedDesign opened = openDesign(argv[1]);
    if (opened.failure)
        return failed(opened.failure);
    QPointer<LBDocument> document = opened.document;
    LBWindowController* window = opened.window;

    for (int i = 2; i < argc; ++i) {
        const QByteArray step(argv[i]);
        if (!document)
            return failed("the document is gone");
        if (step == "nudge") {
            if (!nudgeEverything(*window))
                return failed("Edit > Select All is not there");
            runPostedEvents();
            if (!document->isDocumentEdited())
                return failed("the nudge changed nothing");
        } else if (step == "copy") {
            if (!timerComesRound(*document))
                return failed("the AutoRecover timer did not come round");
        } else if (step == "save" || step == "failsave") {
            if (step == "failsave") {
                answer = QStringLiteral("OK");
                platform::FileWrapper::setWriteHook([](int, const char*, size_t) {
                    errno = ENOSPC;
                    return -1L;
                });
            }
            if (!steps::choose(*window, "saveDocument:"))
                return failed("File > Save is not there");
            platform::FileWrapper::setWriteHook({});
            if (document->isDocumentEdited() != (step == "failsave"))
                return failed("the save did not end as it should");
        } else if (step == "undo") {
            if (!steps::choose(*window, "undo:"))
                return failed("Edit > Undo is not there");
        } else if (step == "revert") {
            answer = QStringLiteral("Revert");
            if (!steps::choose(*window, "revertDocumentToSaved:"))
                return failed("File > Revert to Saved is not there");
            if (!waitFor([&] { return !document->isDocumentEdited(); }))
                return failed("the document was not reverted");
        } else if (step == "close") {
            answer = QStringLiteral("Don\u2019t Save");
            // The copy is the package removed in its folder (its working files are files).
            const QString folder = QFileInfo(document->temporaryFilePath()).path();
            platform::FileOperationHooks hooks;
            hooks.removing = [folder](const QString& removed) {
                if (QFileInfo(removed).path() != folder || !platform::isFolder(removed))
                    return;
                say("removing " + platform::nativeFromPath(removed));
                for (;;)
                    ::pause();
            };
            platform::setFileOperationHooks(hooks);
            if (!steps::choose(*window, "performClose:"))
                return failed("File > Close is not there");
            if (!waitFor([&] { return !document; }))
                return failed("the document did not close");
            platform::setFileOperationHooks({});
        } else if (step == "hold") {
            // Never let go: the hooks stay as they are until the program is killed.
            const QString folder = QFileInfo(document->temporaryFilePath()).path();
            platform::FileOperationHooks hooks;
            hooks.removing = [folder](const QString& removed) {
                if (QThread::currentThread() == qApp->thread()
                    || QFileInfo(removed).path() != folder || !platform::isFolder(removed))
                    return;
                heldRemovals.fetch_add(1);
                for (;;)
                    ::pause();
            };
            platform::setFileOperationHooks(hooks);
        } else if (step == "held") {
            if (!waitFor([] { return heldRemovals.load() > 0; }))
                return failed("no removal was held");
        } else {
            return failed("no such step");
        }
    }
    say("done");
    return application.exec();
}
