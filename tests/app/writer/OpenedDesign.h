#pragma once

// What the writer programs do first with the document they are given, as a user does: the
// document opened in its window, showing its design canvas, and everything on it moved.

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "platform/ui/DocumentController.h"
#include "window/LBWindowController.h"

#include "ProgramSteps.h"
#include "WaitFor.h"

#include <QFileInfo>
#include <QString>
#include <QTest>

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
    opened.path = QFileInfo(QString::fromLocal8Bit(argument)).absoluteFilePath();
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
