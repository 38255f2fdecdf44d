#pragma once

// What a user does with the program's windows, free of any test framework so that the
// tests and the screenshot tools drive the windows the same way: waiting for deferred
// steps, choosing menu items as the menu validates them, and answering file panels.

#include "FilePanelAnswer.h"
#include "ProgressSheet.h"
#include "WaitFor.h"
#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "layouts/LBPageView.h"
#include "merge/LBCreateController.h"
#include "merge/LBMergeServices.h"
#include "platform/ui/Drag.h"
#include "platform/ui/LargeScrollView.h"
#include "platform/ui/WindowController.h"
#include "window/LBWindowController.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>
#include <QWidget>

namespace steps {

// Chooses the window's menu bar item as a user does: validated as its menu opens, then
// triggered; false when it is missing or disabled.
inline bool choose(platform::WindowController& window, const char* selector, qint64 tag = 0)
{
    window.validateMenus();
    QAction* item = window.menuItemWithSelector(QLatin1String(selector), tag);
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    runPostedEvents();
    return true;
}

// Waits for the window's import of records to end (at once when none runs): its file is
// read and its records made on a worker thread. False when it has not ended in time.
inline bool importEnded(LBWindowController& window)
{
    auto* services = dynamic_cast<LBMergeServices*>(window.mergeServices());
    return waitFor([services] { return !services || !services->isImportingRecords(); });
}

// The panel of that kind open on the window (window-modal, as the user sees it); nullptr
// when none is.
template <typename Panel = QFileDialog>
Panel* openPanel(const QWidget* window)
{
    for (Panel* panel : window->findChildren<Panel*>()) {
        if (panel->isVisible())
            return panel;
    }
    return nullptr;
}

// Answers the file panel as a user does: goes to the file's folder, types its name into
// the name field and clicks the panel's default button; false when the panel has no name
// field.
inline bool answerPanel(QFileDialog* panel, const QString& path)
{
    const QFileInfo file(path);
    panel->setDirectory(file.absolutePath());
    if (!typeIntoFilePanel(panel, file.fileName()))
        return false;
    static_cast<QDialog*>(panel)->accept();
    runPostedEvents();
    return true;
}

// The row of the outline showing the name, its parents expanded on the way as a user
// opens them; invalid when none shows it.
inline QModelIndex rowNamed(QTreeView* outline, const QString& name, const QModelIndex& parent = {})
{
    QAbstractItemModel* model = outline->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (model->data(index).toString() == name)
            return index;
        if (model->hasChildren(index)) {
            outline->expand(index);
            if (const QModelIndex found = rowNamed(outline, name, index); found.isValid())
                return found;
        }
    }
    return {};
}

// The next drag the program starts ends on the target at that point: the drop events
// reach it there, as the system's drag would deliver them.
inline void dropNextDragOn(QWidget* target, QPoint at, Qt::DropActions actions)
{
    platform::Drag::setRunner([target, at, actions](platform::Drag& drag) {
        QDragEnterEvent enter(at, actions, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, actions, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, actions, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
}

// Drags the view's row with the mouse: pressed, moved a little with the button down and
// released, which starts the view's drag; the drag's ending is dropNextDragOn()'s.
inline void dragRow(QAbstractItemView* view, const QModelIndex& row)
{
    const QPoint from = view->visualRect(row).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), from + QPoint(30, 8));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(30, 8));
    platform::Drag::setRunner({});
    runPostedEvents();
}

// Clicks label n (from 1, along the rows) of the first sheet the preview shows, away from
// its text boxes' frames where it can (its lower-right corner); false when the window shows
// no such label.
inline bool clickLabelInPreview(LBWindowController& window, qint64 label)
{
    auto* preview = dynamic_cast<LBCreateController*>(window.createController());
    const LBDocument* doc = window.document();
    if (!preview || !preview->pageView() || !doc || label < 1)
        return false;
    const QVariantMap& layout = doc->dimensionInfo();
    const auto real = [&layout](const QString& key) { return DimensionInfo::real(layout, key); };
    const qint64 columns =
        std::max<qint64>(1, DimensionInfo::integer(layout, DimensionInfo::numColumns));
    const qint64 row = (label - 1) / columns;
    const qint64 column = (label - 1) % columns;
    const QSizeF size(real(DimensionInfo::labelWidth), real(DimensionInfo::labelHeight));
    const QPointF corner(real(DimensionInfo::leftMargin)
                             + double(column) * (size.width() + real(DimensionInfo::hLabelSpace)),
                         real(DimensionInfo::topMargin)
                             + double(row) * (size.height() + real(DimensionInfo::vLabelSpace)));
    const double z = preview->zoomFactor();
    const QPointF at =
        preview->sheetRect(0).topLeft() + (corner + QPointF(size.width(), size.height()) * 0.9) * z;
    platform::LargeScrollView* scroll = preview->scrollView();
    scroll->scrollToPoint(at - QPointF(40, 40));
    runPostedEvents();
    const QRectF visible(scroll->documentVisibleRect());
    if (!visible.contains(at))
        return false;
    QTest::mouseClick(
        preview->pageView(), Qt::LeftButton, {},
        preview->pageView()->mapFrom(scroll->viewport(), (at - visible.topLeft()).toPoint()));
    runPostedEvents();
    return true;
}

} // namespace steps
