// The window's merge, print and export share, forwarded to its merge services.

#include "window/LBWindowController.h"

#include "canvas/LBGraphicView.h"
#include "controls/LBSplitView.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "platform/ui/Toolbar.h"
#include "window/DesignModeController.h"

#include "platform/text/AttributedString.h"
#include <QWidget>

#include <algorithm>

MergeServices* LBWindowController::mergeServices()
{
    // The services are made on first use and kept; if make yields nothing, the next call tries
    // again, and every caller below falls back to a plain answer.
    if (!_mergeServices)
        _mergeServices = MergeServices::make(*this);
    return _mergeServices.get();
}

// With no merge services, one selected person is assumed, so counts built on it never drop to
// zero.
qint64 LBWindowController::numSelectedPeople()
{
    MergeServices* services = mergeServices();
    return services ? services->numSelectedPeople() : 1;
}

qint64 LBWindowController::labelRepeatCount() const
{
    const LBDocument* doc = document();
    // Without a document each label is printed once.
    return doc ? doc->labelRepeatCount() : 1;
}

QString LBWindowController::contactUIDForIndex(qint64 index, const QString& currentUID)
{
    MergeServices* services = mergeServices();
    return services ? services->contactUIDForIndex(index, currentUID) : QString();
}

void LBWindowController::openEnvelopeFeedSheet()
{
    if (MergeServices* services = mergeServices())
        services->openEnvelopeFeedSheet();
}

// Canvases keep their picture during printing only in design mode; printOpDidRun releases them
// whatever the mode, so a print that began in design mode is still released after a mode change.
void LBWindowController::printOpWillRun()
{
    if (_mode == DesignMode && _editController)
        for (LBGraphicView* canvas : _editController->graphicViews())
            canvas->keepPictureWhilePrinting(true);
}

void LBWindowController::printOpDidRun()
{
    if (_editController)
        for (LBGraphicView* canvas : _editController->graphicViews())
            canvas->keepPictureWhilePrinting(false);
    if (MergeServices* services = mergeServices())
        services->printOpDidRun();
}

// Without merge services there are no records to check, so output may go ahead.
bool LBWindowController::checkRecordsForOutput()
{
    MergeServices* services = mergeServices();
    return !services || services->checkRecordsForOutput();
}

// The merge services may ask first and decide whether proceed runs; without them it runs at once.
void LBWindowController::confirmPrinting(std::function<void()> proceed)
{
    if (MergeServices* services = mergeServices())
        services->confirmPrinting(std::move(proceed));
    else
        proceed();
}

// ==== Contacts and merge fields, answered by the merge ==================================

void LBWindowController::scanGraphicsForContactFields()
{
    MergeServices* services = mergeServices();
    // Without merge services all four flags come from a default scan; chooseLayout reads them to
    // decide whether a label sheet repeats one label over rows times columns.
    const MergeServices::ContactFieldScan scan =
        services ? services->scanGraphicsForContactFields() : MergeServices::ContactFieldScan();
    _foundDeliveryAddress = scan.deliveryAddress;
    _foundReturnAddress = scan.returnAddress;
    _foundOtherContactField = scan.otherContactField;
    _foundActivityField = scan.activityField;
}

void LBWindowController::showOrHideColumnsAsNecessary(qint64 mode)
{
    if (MergeServices* services = mergeServices())
        services->showOrHideColumnsAsNecessary(mode);
}

std::shared_ptr<LBTextArea>
LBWindowController::textObjForPreformattedFieldStr(const QString& fieldStr)
{
    MergeServices* services = mergeServices();
    return services ? services->textObjForPreformattedFieldStr(fieldStr) : nullptr;
}

QString LBWindowController::dateStringForDate(const QDateTime& date, qint64 formatIndex) const
{
    // mergeServices may create the services, which a const method cannot do without the cast; with
    // none, the canvas host's own formatting answers.
    MergeServices* services = const_cast<LBWindowController*>(this)->mergeServices();
    return services ? services->dateStringForDate(date, formatIndex)
                    : CanvasHost::dateStringForDate(date, formatIndex);
}

QString LBWindowController::timeStringForDate(const QDateTime& date, qint64 formatIndex) const
{
    MergeServices* services = const_cast<LBWindowController*>(this)->mergeServices();
    return services ? services->timeStringForDate(date, formatIndex)
                    : CanvasHost::timeStringForDate(date, formatIndex);
}

QString LBWindowController::phoneFormatStringAtIndex(qint64 index) const
{
    MergeServices* services = const_cast<LBWindowController*>(this)->mergeServices();
    return services ? services->phoneFormatStringAtIndex(index)
                    : CanvasHost::phoneFormatStringAtIndex(index);
}

std::optional<LBBarcodeImage::RecordPictures>
LBWindowController::recordPicturesOfBarcode(const LBBarcodeImage& barcode)
{
    MergeServices* services = mergeServices();
    return services ? services->recordPicturesOfBarcode(barcode) : std::nullopt;
}

std::optional<platform::AttributedString>
LBWindowController::preformattedAddressStringForFieldStr(const QString& fieldStr, bool isMyField)
{
    MergeServices* services = mergeServices();
    return services ? services->preformattedAddressStringForFieldStr(fieldStr, isMyField)
                    : std::nullopt;
}

// ==== The contact columns ===============================================================

void LBWindowController::showColumns()
{
    // The wish is recorded before the early return, so it holds even when the views are not set
    // up.
    _showColumns = true;
    if (!_previewSplitView || !_previewView)
        return;
    // hideColumns moves the preview out of the split; it is put back only then, which stops a
    // second insertion on repeated calls.
    if (_previewView->parentWidget() != _previewSplitView) {
        // Index 2 places the preview after the group and people columns.
        _previewSplitView->insertWidget(2, _previewView);
        // Design mode hid the preview; a hidden pane gets no room in the split.
        _previewView->show();
        // The columns come back as wide as they were; the preview takes the rest.
        if (_groupViewWidth > 0 && _personViewWidth > 0) {
            const int group = int(_groupViewWidth);
            const int people = int(_personViewWidth);
            // For example, a split 800 wide with 5-wide handles, a group column of 150 and a
            // people column of 200 leaves 800 − 10 − 150 − 200 = 440 for the preview; a negative
            // rest is clamped to 0.
            const int rest =
                _previewSplitView->width() - 2 * _previewSplitView->handleWidth() - group - people;
            _previewSplitView->setSizes({group, people, std::max(rest, 0)});
        }
    }
    _groupColumn->show();
    _peopleColumn->show();
    if (_mode == PreviewMode)
        _previewSplitView->show();
    layOutContent();
}

void LBWindowController::hideColumns()
{
    _showColumns = false;
    if (!_previewSplitView || !_previewView)
        return;
    // The widths are saved while the columns are still laid out, for showColumns to restore.
    _groupViewWidth = _groupColumn->width();
    _personViewWidth = _peopleColumn->width();
    // Read before the split is hidden, since hiding it would make the preview's former container
    // read as not visible.
    const bool visible = _previewSplitView->isVisible();
    _previewView->setParent(_contentView);
    _previewSplitView->hide();
    // The preview stays shown if it was showing inside the split or the window is in preview mode.
    if (visible || _mode == PreviewMode)
        _previewView->show();
    layOutContent();
    // The room the columns took is no longer kept.
    updateMinimumWindowSize();
}

void LBWindowController::setSearchItemShown(bool shown)
{
    // Only the view-mode toolbar carries the search item.
    if (!_toolbar || !_toolbar->identifier().startsWith(QLatin1String("LBViewModeToolbarID")))
        return;
    // The search item is only ever at index 0; inserting or removing only on a mismatch keeps
    // repeated calls from adding a second one or removing another item.
    const bool first = !_toolbar->itemIdentifiers().isEmpty()
                       && _toolbar->itemIdentifiers().first() == QLatin1String("LBSearchID");
    if (shown && !first)
        _toolbar->insertItemWithItemIdentifier(QStringLiteral("LBSearchID"), 0);
    else if (!shown && first)
        _toolbar->removeItemAtIndex(0);
}
