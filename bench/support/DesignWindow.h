#pragma once

// A new document's window of 1200 × 800 pixels in design mode, shown, as the program opens
// one: the shape classes registered, the shared print settings the defaults, the working
// files in a folder of its own, and (when asked) the program's menus. Gone, it closes the
// document and leaves the process's settings as it found them.

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/ui/PrintInfo.h"
#include "shapes/ShapeClasses.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"
#include "window/WindowMenus.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class DesignWindow
{
public:
    enum Menus { NoMenus, ProgramMenus };

    explicit DesignWindow(Menus menus = NoMenus) : _menus(menus)
    {
        registerShapeClasses();
        LBProcessState::setTemporaryFolderPath(_folder.path() + QLatin1Char('/'));
        platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
        DesignModeController::setFactory([] { return std::make_unique<LBEditController>(); });
        if (menus == ProgramMenus)
            WindowMenus::table() = WindowMenus::defaultTable();
        document = std::make_unique<LBDocument>();
        window = new LBWindowController;
        document->addWindowController(window);
        window->window()->resize(1200, 800);
        window->window()->show();
        QApplication::processEvents();
        edit = static_cast<LBEditController*>(window->editController());
    }
    ~DesignWindow()
    {
        document->close();
        document.reset();
        if (_menus == ProgramMenus)
            WindowMenus::table().clear();
        DesignModeController::setFactory({});
        LBProcessState::setTemporaryFolderPath(QString());
    }
    DesignWindow(const DesignWindow&) = delete;
    DesignWindow& operator=(const DesignWindow&) = delete;

private:
    const Menus _menus;
    QTemporaryDir _folder;

public:
    std::unique_ptr<LBDocument> document;
    LBWindowController* window = nullptr; // the document's
    LBEditController* edit = nullptr;
};
