#pragma once

// What the writer programs do first: start as the program does, then, as a user does, open
// the document they are given in its window, showing its design canvas, and move everything
// on it.

#include "app/LBAppController.h"
#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "platform/core/FileNames.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/DocumentController.h"
#include "shapes/ShapeClasses.h"
#include "window/LBWindowController.h"

#include "ProgramSteps.h"
#include "WaitFor.h"

#include <QString>
#include <QTest>

// Once the application is made: the program's set-up and its shape classes, no welcome
// window, no search for files of the first version, and the AutoRecover interval in minutes
// (0: no copies).
inline void startAsTheProgram(qint64 autoRecoverInterval)
{
    LBAppController::initialize();
    registerShapeClasses();
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(true, QStringLiteral("SkipWelcomeWindow"));
    defaults.setBool(false, QStringLiteral("Check For Version 1 Files"));
    defaults.setInteger(autoRecoverInterval, QStringLiteral("AutoRecover Save Interval"));
}

struct OpenedDesign
{
    QString path;
    LBDocument* document = nullptr;
    LBWindowController* window = nullptr;
    // Why it is not open; null when it is.
    const char* failure = nullptr;
};

// The document of the file named on the command line, open in its window's design mode.
inline OpenedDesign openDesign(const char* argument)
{
    OpenedDesign opened;
    opened.path = platform::absolutePathFromNative(QByteArray(argument));
    opened.document = dynamic_cast<LBDocument*>(
        platform::DocumentController::sharedDocumentController().openDocumentWithContentsOfFile(
            opened.path));
    if (!opened.document) {
        opened.failure = "the document did not open";
        return opened;
    }
    runPostedEvents();
    opened.window =
        dynamic_cast<LBWindowController*>(opened.document->windowControllers().value(0));
    if (!opened.window) {
        opened.failure = "the document has no window";
        return opened;
    }
    opened.window->switchToDesignMode(nullptr);
    LBWindowController* window = opened.window;
    if (!waitFor([window] { return window->commandCanvas() != nullptr; }))
        opened.failure = "no design canvas";
    return opened;
}

// Edit > Select All, then the Right arrow on the canvas: everything moves a point. False
// when Select All is not there.
inline bool nudgeEverything(LBWindowController& window)
{
    if (!steps::choose(window, "selectAll:"))
        return false;
    window.commandCanvas()->setFocus();
    QTest::keyClick(window.commandCanvas(), Qt::Key_Right);
    return true;
}
