#pragma once

// A shown document window in preview mode, as the merge benchmarks drive it: the 30-up
// sheet with a box of the import fields, the window's menu bar the program's, its alerts
// answered by the benchmark (`answer`, and when the last one was asked), a folder for the
// record files it imports. Made once for a benchmark program (sharedPreviewWindow()) and
// dropped before the application goes: a window must not outlive it.

#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "merge/LBCreateController.h"
#include "merge/LBMergeServices.h"
#include "merge/MergeClasses.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PrintInfo.h"
#include "window/LBWindowController.h"
#include "window/PreviewModeController.h"
#include "window/WindowMenus.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "BenchMain.h"
#include "ImportedLabelSheet.h"
#include "PeakMemory.h"

#include <functional>
#include <memory>
#include <optional>

// The design: the 30-up sheet with the import fields' box, its text reduced to fit when
// asked.
inline void setUpImportFieldsDesign(LBDocument& document, bool fitText)
{
    platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
    registerMergeClasses();
    setThirtyUpSheet(document.dimensionInfo());
    loadShippedFieldLists();
    document.undoManager()->disableUndoRegistration();
    const auto box = importFieldsTextBox();
    if (fitText)
        box->setTextResizeMask(LBTextArea::ReduceFont);
    document.insertGraphic(box, 0, 1);
    document.undoManager()->enableUndoRegistration();
}

struct PreviewWindow
{
    LBDocument document;
    LBWindowController* controller = nullptr;
    QTemporaryDir folder;
    // The answer the next alert gets, and when the last was asked (ms since `sinceOpen`
    // started).
    int answer = platform::Alert::FirstButtonReturn;
    std::optional<qint64> askedAfter;
    QElapsedTimer sinceOpen;

    explicit PreviewWindow(bool fitText)
    {
        MergeServices::setFactory(
            [](LBWindowController& window) { return std::make_unique<LBMergeServices>(window); });
        PreviewModeController::setFactory([] { return std::make_unique<LBCreateController>(); });
        platform::Alert::setResponder([this](const platform::Alert&, QWidget*) {
            askedAfter = sinceOpen.isValid() ? sinceOpen.elapsed() : 0;
            platform::Alert::Response response;
            response.returnCode = answer;
            return response;
        });
        setUpImportFieldsDesign(document, fitText);
        document.setOpenedExistingFile(true);
        WindowMenus::table() = WindowMenus::defaultTable();
        controller = new LBWindowController;
        document.addWindowController(controller);
        controller->window()->resize(900, 760);
        controller->window()->show();
        QApplication::processEvents();
    }
    ~PreviewWindow()
    {
        controller->window()->hide();
        platform::Alert::setResponder(nullptr);
        PreviewModeController::setFactory({});
        MergeServices::setFactory({});
        WindowMenus::table().clear();
    }
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    LBMergeServices* services() const
    {
        return dynamic_cast<LBMergeServices*>(controller->mergeServices());
    }

    LBCreateController* preview() const
    {
        return dynamic_cast<LBCreateController*>(controller->createController());
    }

    // The records the document holds.
    qint64 records() const
    {
        qint64 columns = 0;
        const qint64 fields = document.importTextArrayAndColumnCount(&columns).size();
        return columns > 0 ? fields / columns : 0;
    }

    // The text file of that many records, a line each as `line` writes record r (with its
    // line end), written once.
    QString recordsFile(qint64 records, const std::function<QByteArray(qint64 r)>& line) const
    {
        const QString path = folder.filePath(QStringLiteral("records-%1.csv").arg(records));
        if (QFile::exists(path))
            return path;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray lines;
        for (qint64 r = 0; r < records; ++r) {
            lines += line(r);
            if (lines.size() > (1 << 20)) {
                file.write(lines);
                lines.clear();
            }
        }
        file.write(lines);
        return path;
    }

    // Back to a window without records, the memory freed so far handed back.
    void clearRecords()
    {
        document.setImportTextArray({}, 0);
        if (LBCreateController* shown = preview())
            shown->updateViewWithNewRenderingView(true);
        QApplication::processEvents();
        resetPeakResident();
    }
};

// The program's one window, made at first use with the text fitted or not.
inline PreviewWindow& sharedPreviewWindow(bool fitText)
{
    static std::unique_ptr<PreviewWindow> window;
    if (!window) {
        window = std::make_unique<PreviewWindow>(fitText);
        bench::atEnd([] { window.reset(); });
    }
    return *window;
}
