#pragma once

// The start of the running program, once it holds the lock (SingleInstance): later starts
// are heard from its first moment, so that one made while the launch still runs (while its
// AutoRecover offer waits for the user) hands its files over rather than hearing nothing;
// the application's controller is made (the launch's first steps); and on the event loop's
// first turn the files of the command line and those handed over meanwhile are opened and
// the launch is finished. From then on files handed over open as HandedFiles says, until
// the quit is decided: later starts then keep their files and wait for this program's end
// (SingleInstance).

#include "app/HandedFiles.h"

#include <QStringList>

#include <memory>

class LBAppController;
class SingleInstance;

class ProgramStart
{
public:
    // Needs the application object; `files` are those the program was started with.
    ProgramStart(SingleInstance& instance, const QStringList& files);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    LBAppController& controller() const { return *_controller; }
    const HandedFiles& handed() const { return _handed; }

private:
    HandedFiles _handed;
    std::unique_ptr<LBAppController> _controller;
};
