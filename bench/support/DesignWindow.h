#pragma once

// A new document's window of 1200 × 800 pixels in design mode, shown, as the program opens
// one: the shape classes registered, the shared print settings the defaults, the working
// files in a folder of its own, and (when asked) the program's menus. Gone, it closes the
// document and leaves the process's settings as it found them.

#include "BusyPageGraphics.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/PrintInfo.h"
#include "shapes/ShapeClasses.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"
#include "window/WindowMenus.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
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

    // `count` filled rectangles of 15 x 10 points spread over the page, put on the selected
    // layer with no undo left of them; that layer's index.
    qint64 fillWithRectangles(int count)
    {
        const qint64 layer = document->selectedLayerIndex();
        platform::UndoManager* undo = document->undoManager();
        undo->disableUndoRegistration();
        const QSizeF page = edit->paperSize();
        for (int i = 0; i < count; ++i) {
            const QRectF bounds(std::fmod(i * 7.0, page.width() - 20),
                                std::fmod(i * 3.0, page.height() - 12), 15, 10);
            document->insertGraphic(busyPageGraphic(i, false, bounds), 0, layer);
        }
        undo->enableUndoRegistration();
        undo->removeAllActions();
        return layer;
    }

private:
    const Menus _menus;
    QTemporaryDir _folder;

public:
    std::unique_ptr<LBDocument> document;
    LBWindowController* window = nullptr; // the document's
    LBEditController* edit = nullptr;
};
