#include "app/ProgramStart.h"

#include "app/LBAppController.h"
#include "app/SingleInstance.h"

#include <QPointer>
#include <QTimer>

ProgramStart::ProgramStart(SingleInstance& instance, const QStringList& files)
{
    // Once the quit is decided, later starts keep their files and wait for this program's
    // end, to open them themselves.
    instance.listen(
        [handed = QPointer<HandedFiles>(&_handed)](const QStringList& files) {
            if (handed)
                handed->hand(files);
        },
        [this] { return _controller && _controller->isQuitting(); });
    _controller = std::make_unique<LBAppController>();
    LBAppController* controller = _controller.get();
    QTimer::singleShot(0, controller, [this, controller, files] {
        const QStringList handed = _handed.launched(
            [controller](const QStringList& later) { controller->applicationOpenFiles(later); },
            [controller] { controller->bringFrontWindowForward(); });
        // Files come before the launch ends, so that the launch knows a document was opened.
        if (const QStringList opened = files + handed; !opened.isEmpty())
            controller->applicationOpenFiles(opened);
        controller->applicationDidFinishLaunching();
    });
}

ProgramStart::~ProgramStart() = default;
