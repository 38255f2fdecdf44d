#pragma once

// Keeps every modal window (an alert, a sheet, a modal panel) in front of the windows it
// blocks. A blocked window takes no clicks and no keys: when it comes over the window
// that blocks it (a document window shown or brought forward after an alert of the
// launch, a click of the user's that the window system answers by raising it), the
// program looks dead until the user finds the alert behind it.
//
// A modal window is raised and activated as it shows, when it blocks the active window (or
// none is active); whenever a window it blocks shows or is activated, the modal window in
// front of it (the latest shown of those blocking it) is raised and activated again, a turn
// of the event loop later, once the window system has done its own. An application-modal
// window blocks every window but itself and its own child windows; a window-modal one (a
// sheet) blocks the window it is on and that window's parent windows.

#include "platform/core/VeltrinPlatformExport.h"

#include <QObject>

class QWidget;

namespace platform {

class VELTRIN_PLATFORM_EXPORT ModalsInFront : public QObject
{
public:
    // Watches the application's windows from now on; once for the process (later calls do
    // nothing). Main thread.
    static void install();
    static bool isInstalled();
    // Stops the watch (a test that installed it puts the process back as it was).
    static void uninstall();

    // The modal window that must stand in front of the window: the latest shown of the
    // visible modal windows that block it; nullptr when none does.
    static QWidget* blockerOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModalsInFront();
};

} // namespace platform
