// A program that opens a saved document in its window, moves what is on it and chooses
// File > Save, as a user does, and holds the save in the middle of writing the new package
// until it is killed: the tests look at what the next start finds.
//
//   save_writer <document>
//
// It starts as the program does (its "Temporary Files", its own folder there, the notes of
// its saves), says "writing <file>" on its output when the save writes its first bytes into
// the package beside the document, and writes nothing more.

#include "app/LBAppController.h"
#include "document/LBDocument.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileWrapper.h"
#include "window/LBWindowController.h"

#include "OpenedDesign.h"
#include "ProgramSteps.h"
#include "WaitFor.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

int failed(const char* why)
{
    std::fprintf(stderr, "save_writer: %s\n", why);
    return 1;
}

// The file open as the descriptor.
QByteArray fileOf(int descriptor)
{
    // Its bytes as the system has them: a name need not be text.
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? QByteArray(target, qsizetype(length)) : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LBAppController::setUpApplicationIdentity();
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    startAsTheProgram(0);
    LBAppController controller;

    const OpenedDesign opened = openDesign(argv[1]);
    if (opened.failure)
        return failed(opened.failure);
    LBDocument* document = opened.document;
    LBWindowController* window = opened.window;
    if (!nudgeEverything(*window))
        return failed("Edit > Select All is not there");
    if (!waitFor([document] { return document->isDocumentEdited(); }))
        return failed("the nudge changed nothing");

    // The first bytes written into the package's hidden sibling hold the save there.
    const QByteArray sibling =
        '/' + platform::nativeFromPath('.' + QFileInfo(opened.path).fileName()) + '-';
    platform::FileWrapper::setWriteHook([&sibling](int descriptor, const char* data, size_t size) {
        const QByteArray file = fileOf(descriptor);
        if (file.contains(sibling)) {
            std::printf("writing %s\n", file.constData());
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
        return long(::write(descriptor, data, size));
    });
    if (!steps::choose(*window, "saveDocument:"))
        return failed("File > Save is not there");
    return failed("the save was never held");
}
