#include "app/LBAppController.h"
#include "app/ProgramStart.h"
#include "app/SingleInstance.h"
#include "platform/core/ContactStore.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/ThreadsLetGo.h"
#include "platform/drawing/PDFReading.h"
#include "platform/ui/DocumentFileDialog.h"
#include "shapes/ShapeClasses.h"

#include <QApplication>

#include <algorithm>

namespace {

// The files named on the command line (the desktop entry passes them as "%F"), made
// absolute, with the bytes of their names kept (FileNames.h); options are left to Qt.
QStringList filesOnCommandLine(int argc, char** argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            files << platform::absolutePathFromNative(QByteArray(argv[i]));
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    // Started only to read a PDF picture for the running program: nothing else runs.
    if (const std::optional<int> read = platform::servePDFReadingIfAsked(argc, argv))
        return *read;
    LBAppController::setUpApplicationIdentity();
    const QStringList files = filesOnCommandLine(argc, argv);

    // A second start hands its files to the running program and ends; when that program
    // does not answer, or is still quitting once this start has waited for it, it says so
    // first. When the program ended meanwhile, this start goes on as the program.
    SingleInstance instance;
    if (!instance.isRunningProgram()) {
        const SingleInstance::HandOver handing = instance.handOver(files);
        if (handing == SingleInstance::HandOver::Handed)
            return 0;
        if (handing != SingleInstance::HandOver::TookOver) {
            QApplication application(argc, argv);
            if (handing == SingleInstance::HandOver::StillQuitting)
                SingleInstance::alertRunningProgramStillQuits(files);
            else
                SingleInstance::alertRunningProgramDoesNotAnswer(files);
            return 1;
        }
    }

    // Floating palettes are placed by the program, which Wayland does not allow: with an X
    // server at hand and no platform chosen, use it.
    const bool platformChosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                                || std::any_of(argv, argv + argc, [](const char* a) {
                                       return qstrcmp(a, "-platform") == 0;
                                   });
    if (!platformChosen && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    const std::unique_ptr<platform::TemporaryFolder> panelSettings =
        platform::keepFilePanelSettingsWithinReach();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Veltrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvane.Veltrin"));
    LBAppController::initialize();
    // Every graphic class by name, before any stored graphic is read.
    registerShapeClasses();

    // Later starts are heard from here on, while the launch asks what it asks.
    const ProgramStart start(instance, files);
    // The first window lists the contacts: their folder is read once that window is on the
    // screen, in the background.
    platform::ContactStore::setSharedStoreReadInBackground(true);
    start.controller().quitOnTerminationSignals();
    const int status = QApplication::exec();
    // The quit is done. A thread let go (a reading a hung disk holds) may still use what the
    // end of the process takes down: it ends here instead.
    platform::ThreadsLetGo::endProcessIfAnyRuns(status);
    return status;
}
