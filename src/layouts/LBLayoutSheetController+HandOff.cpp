// Restoring a chooser from a document's project description, handing the chosen layout to
// the window (with the address prompts), writing the new description, closing the
// chooser and opening existing documents from it.

#include "layouts/LBLayoutSheetController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "layouts/LBPaperSizeController.h"
#include "layouts/LBTemplateObject.h"
#include "layouts/LayoutSheetHost.h"
#include "platform/core/Error.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <vector>

namespace {

using Info = DimensionInfo;

// Writing the project description and reading it back share these keys.
const QString projectTypeKey = QStringLiteral("ProjectType");
const QString manufacturerNameKey = QStringLiteral("ManufacturerName");
const QString cardStockNameKey = QStringLiteral("CardStockName");
const QString horizontalKey = QStringLiteral("IsHorizontalDocType");

// This note is appended to both address prompts.
QString noteText()
{
    return LBLayoutSheetController::dialogString(
        QStringLiteral("Note: in order for your contact list to appear, your design must "
                       "contain at least one DELIVERY address field."));
}

} // namespace

// A matched-set label type that is not a sheet, envelope or letterhead type stays
// MatchedSetsProject.
qint64 LBLayoutSheetController::projectTypeForMatchedSetLabelType(qint64 labelType)
{
    if (Info::isLabelSheetType(labelType))
        return AddressLabelsProject;
    if (Info::isEnvelopeType(labelType))
        return EnvelopesProject;
    if (Info::isLetterheadType(labelType))
        return LetterheadProject;
    return MatchedSetsProject;
}

void LBLayoutSheetController::setFromProjectDescription(const QVariantMap& description)
{
    const qint64 type = projectTypeOfDescription(description);
    _selectedProjectType = type;
    const QString name = projectNameForType(type);
    const QString maker = Info::text(description, manufacturerNameKey);
    const QString code = Info::text(description, cardStockNameKey);
    // Sheet mode needs a maker or a stock code in the description and a qualifying project type;
    // anything else goes to the custom size step.
    _sheetMode =
        (!maker.isEmpty() || !code.isEmpty())
        && (type >= AddressLabelsProject || type == EnvelopesProject || type == DiscLabelsProject);
    selectProjectType(type);
    if (!_sheetMode) {
        goToStep(CustomSizeStep);
        return;
    }
    goToStep(FormatStep);

    if (maker.isEmpty()) {
        _manufacturerPopup.selected = 0;
    } else {
        populateManufacturerPopupMenu();
        QString title = maker;
        // "(US Letter)" is 11 characters long, so "Maker (US Letter)" becomes "Maker (US)",
        // matching the popup's title.
        if (title.endsWith(QLatin1String("(US Letter)")))
            title = title.chopped(11) + QStringLiteral("(US)");
        const qint64 index = _manufacturerPopup.items.indexOf(title);
        // A maker not in the popup falls back to its first entry.
        _manufacturerPopup.selected = index >= 0 ? index : 0;
    }
    // The manufacturer action runs before the label type is chosen, and that choice comes before
    // the row search, so each list is filled from the previous choice.
    manufacturerAction();
    if (type >= AddressLabelsProject) {
        for (qsizetype i = 0; i < _labelTypePopup.items.size(); ++i) {
            // The first non-separator item that the project name starts with is chosen.
            if (!_labelTypePopup.isSeparator(i) && name.startsWith(_labelTypePopup.items.at(i))) {
                _labelTypePopup.selected = i;
                break;
            }
        }
        labelTypeAction();
    }
    qint64 row = firstRowWithCode(code, false);
    // When the code is not found, one more search is made: envelopes switch the units column (0 to
    // 1 or 1 to 0), and other types go back to label type 0.
    if (row < 0) {
        if (type != EnvelopesProject) {
            _labelTypePopup.selected = 0;
            labelTypeAction();
        } else {
            _formatUnitsColumn = _formatUnitsColumn == 0 ? 1 : 0;
            formatUnitsTypeAction();
        }
        row = firstRowWithCode(code, false);
    }
    if (row >= 0)
        selectRow(row);
    // Only the exact text "YES" restores landscape; anything else, including a missing key,
    // restores portrait.
    _pageOrientationColumn = Info::text(description, horizontalKey) == QLatin1String("YES")
                                 ? LandscapeColumn
                                 : PortraitColumn;
    Q_EMIT changed();
}

void LBLayoutSheetController::endSheet()
{
    // The controller is marked as ended even when it has no sheet to hide.
    _ended = true;
    if (_sheet)
        _sheet->hide();
}

void LBLayoutSheetController::writeProjectDescription(qint64 projectType, bool withNames,
                                                      bool horizontal)
{
    // The description is written only when there is a document. The host still updates its
    // description text when there is no document.
    LBDocument* document = _host ? _host->document() : nullptr;
    if (document) {
        document->setProjectDescription({
            {projectTypeKey, projectType},
            {manufacturerNameKey, withNames ? _selectedManufacturerName : QString()},
            {cardStockNameKey, withNames ? _selectedCardStockName : QString()},
            {horizontalKey, horizontal ? QStringLiteral("YES") : QStringLiteral("NO")},
        });
    }
    if (_host)
        _host->updateDescriptionText();
}

void LBLayoutSheetController::chooseDesignAction()
{
    const qint64 step = _stepIndex;
    const qint64 project = _selectedProjectType;
    // The sheet's size and pane width are saved only for a new document at the template step.
    if (_newDocumentLayout && step == TemplateStep) {
        _layoutSheetSize = _sheetFrame.size();
        _documentListWidth = _splitFirstPaneWidth;
    }
    const qint64 row = _selectedRow;
    const std::shared_ptr<LBTemplateObject> chosenTemplate =
        _templateArray.isEmpty()
            ? nullptr
            : _templateArray.value(_selectedTemplate >= 0 ? _selectedTemplate : 0,
                                   _templateArray.first());
    // A blank template is recognised by its blank paper width, set in blankTemplateObjectWithName.
    const bool blankTemplate = chosenTemplate && chosenTemplate->blankPaperSize().width() > 0;

    enum class HandOff { Sheet, Design, CustomSize } handOff = HandOff::CustomSize;
    // A card sheet is handed over at the format step (outside new documents) and for a blank
    // template. A design is handed over for any other chosen template. Everything else falls back
    // to the custom size.
    if ((!_newDocumentLayout && step == FormatStep && row >= 0)
        || (step == TemplateStep && blankTemplate))
        handOff = HandOff::Sheet;
    else if (step == TemplateStep && chosenTemplate)
        handOff = HandOff::Design;

    // What there is to hand over is decided before the sheet ends: without it, the sheet
    // stays.
    if (handOff == HandOff::Sheet && !_newDocumentLayout)
        processCardStockSelection();
    const std::optional<QVariantMap> card = cardDictionaryAtIndex(row);
    std::optional<QVariantMap> layout;
    if (card)
        layout = expandDiscLabelsInDictionary(convertDimensionsToPoints(*card, false));
    // Returning here leaves the sheet open: a sheet needs a layout, a custom size needs its
    // controller, and both need a host.
    if ((handOff == HandOff::Sheet && !layout)
        || (handOff == HandOff::CustomSize && !_paperSizeController) || !_host)
        return;
    endSheet();

    bool horizontal = false;
    qint64 recordedType = project;
    bool withNames = true;
    switch (handOff) {
    case HandOff::Design: {
        platform::UserDefaults::standardUserDefaults().setObject(
            chosenTemplate->path(), QStringLiteral("Layout Sheet Design File Path"));
        // A disc project without a card gets a layout with an empty labels list.
        if (!layout && project == DiscLabelsProject)
            layout = QVariantMap{{QStringLiteral("labels"), QVariantList()}};
        const qint64 labelType =
            _host->chooseLayout(chosenTemplate->path(), layout, true,
                                designOffsetForTemplate(chosenTemplate->path()), project);
        horizontal = Info::isHorizontalType(labelType);
        // A matched set is recorded as the project type its design's label type maps to.
        if (project == MatchedSetsProject)
            recordedType = projectTypeForMatchedSetLabelType(labelType);
        break;
    }
    case HandOff::Sheet: {
        const QString category = Info::text(*layout, Info::category);
        const bool labels = category == layoutSheetString(QStringLiteral("Address Labels"));
        const bool envelopes = category == layoutSheetString(QStringLiteral("Envelopes"));
        // For a new labels or envelopes document, the layout is kept until the prompt is answered,
        // and the answer's handler hands it over.
        if (_newDocumentLayout && (labels || envelopes)) {
            _savedLabelDict = *layout;
            _savedBlankVertical = _landscapeOrientationSelected;
            if (labels)
                promptToInsertAddress();
            else
                promptToInsertEnvelopeAddresses();
        } else {
            _host->chooseBlankLayout(*layout, false, project, _landscapeOrientationSelected,
                                     _newDocumentLayout, false, false);
        }
        horizontal = !_landscapeOrientationSelected;
        break;
    }
    case HandOff::CustomSize: {
        const QVariantMap custom = _paperSizeController->dimensionInfo();
        horizontal = Info::isHorizontalType(Info::integer(custom, Info::labelType));
        // A custom size writes no manufacturer or stock names.
        withNames = false;
        _host->chooseBlankLayout(custom, true, project, false, _newDocumentLayout, false, false);
        break;
    }
    }
    writeProjectDescription(recordedType, withNames, horizontal);
}

void LBLayoutSheetController::promptToInsertAddress()
{
    platform::Alert alert;
    alert.messageText =
        dialogString(QStringLiteral("Do you want to add a pre-formatted address to your label?"));
    alert.informativeText =
        dialogString(QStringLiteral("If you add a DELIVERY address, your contact list will appear "
                                    "in Preview mode and a label will automatically be created "
                                    "for every contact you select."))
        + QStringLiteral("\r\r") + noteText();
    alert.buttons = {dialogString(QStringLiteral("Add Delivery Address")),
                     dialogString(QStringLiteral("Add Return Address")),
                     dialogString(QStringLiteral("Leave Blank"))};
    // The QPointer makes the answer do nothing once the controller has been deleted.
    QPointer<LBLayoutSheetController> self(this);
    alert.beginSheetModalForWindow(_host ? _host->window() : nullptr,
                                   [self](const platform::Alert::Response& response) {
                                       if (self)
                                           self->insertAddressPromptDidEnd(response.returnCode);
                                   });
}

void LBLayoutSheetController::promptToInsertEnvelopeAddresses()
{
    platform::Alert alert;
    alert.messageText = dialogString(
        QStringLiteral("Do you want to add pre-formatted address fields to your envelope?"));
    alert.informativeText =
        dialogString(QStringLiteral("RETURN and DELIVERY address fields will be added to the "
                                    "envelope. When you switch to Preview mode, your contact "
                                    "list will appear and an envelope will automatically be "
                                    "created for every contact you select."))
        + QStringLiteral("\r\r") + noteText();
    alert.buttons = {dialogString(QStringLiteral("Add Address Fields")),
                     dialogString(QStringLiteral("Leave Envelope Blank"))};
    QPointer<LBLayoutSheetController> self(this);
    alert.beginSheetModalForWindow(
        _host ? _host->window() : nullptr, [self](const platform::Alert::Response& response) {
            if (self)
                self->insertEnvelopeAddressesPromptDidEnd(response.returnCode);
        });
}

void LBLayoutSheetController::insertAddressPromptDidEnd(int returnCode)
{
    // std::exchange takes the saved layout and clears it in one step, so a second answer cannot
    // reuse it.
    const QVariantMap layout = std::exchange(_savedLabelDict, QVariantMap());
    // The first button ("Add Delivery Address") sets the first of the two flags and the second
    // button ("Add Return Address") sets the second. "Leave Blank" sets neither.
    if (_host)
        _host->chooseBlankLayout(layout, false, _selectedProjectType, _savedBlankVertical,
                                 _newDocumentLayout,
                                 returnCode == platform::Alert::FirstButtonReturn,
                                 returnCode == platform::Alert::SecondButtonReturn);
}

void LBLayoutSheetController::insertEnvelopeAddressesPromptDidEnd(int returnCode)
{
    const QVariantMap layout = std::exchange(_savedLabelDict, QVariantMap());
    // "Add Address Fields" sets both flags; the other button sets neither.
    const bool both = returnCode == platform::Alert::FirstButtonReturn;
    if (_host)
        _host->chooseBlankLayout(layout, false, _selectedProjectType, _savedBlankVertical,
                                 _newDocumentLayout, both, both);
}

void LBLayoutSheetController::closeDocumentAction()
{
    if (_newDocumentLayout && _stepIndex == FormatStep)
        _layoutSheetSize = _sheetFrame.size();
    if (_newDocumentLayout && _stepIndex == FormatStep)
        _documentListWidth = _splitFirstPaneWidth;
    LayoutSheetHost* host = _host;
    // The document is fetched before the controller is removed from its host.
    LBDocument* document = host ? host->document() : nullptr;
    if (host) {
        host->removeLayoutSheetController();
    } else {
        // Without a host, the controller removes itself from the open list. Because deletion is
        // deferred, the rest of this method still runs.
        removeFromOpenControllers(this);
        deleteLater();
    }
    endSheet();
    // The untitled document the chooser came with goes too, unless it holds changes: those
    // are the user's work, left open for closing or quitting to ask about.
    if (_newDocumentLayout && document && !document->isDocumentEdited())
        document->close();
}

void LBLayoutSheetController::openFileAction()
{
    // Window-modal on the chooser and not waited for: the chooser may go while the panel is
    // up (Quit closes every chooser), and the panel, its child, goes with it. The answer
    // comes back only to a chooser still there, once the panel has left.
    auto* panel =
        new platform::DocumentFileDialog(sheet(), platform::DocumentFileDialog::Open,
                                         {QStringLiteral("quarnl"), QStringLiteral("quarnlb"),
                                          QStringLiteral("quarnev"), QStringLiteral("quarnpg")});
    platform::openInUsersFolder(panel);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // The paths are read while the panel still exists. openFiles is queued so that it runs after
    // the panel has gone, and it is tied to this controller.
    connect(panel, &QDialog::accepted, this, [this, panel] {
        const QStringList paths = panel->selectedDocumentPaths();
        QMetaObject::invokeMethod(
            this, [this, paths] { openFiles(paths); }, Qt::QueuedConnection);
    });
    panel->begin();
}

qint64 LBLayoutSheetController::openFiles(const QStringList& paths)
{
    // Through the document controller like every other way of opening a file: a document
    // already open comes forward instead of a second copy that would save over it, and a
    // save cut short is mended first. Once every file's open has ended (a large one's a
    // moment later), the failures are said together, and the chooser closes when a
    // document opened.
    struct Tally
    {
        qsizetype pending = 0;
        qint64 opened = 0;
        QStringList failures;
    };
    // The tally is shared by every callback, so it lives until the last open has ended.
    auto tally = std::make_shared<Tally>();
    tally->pending = paths.size();
    QPointer<LBLayoutSheetController> self(this);
    const auto ended = [self, tally] {
        // Only the last open to end gets past this check. With no paths at all, ended never runs
        // and nothing happens.
        if (--tally->pending > 0 || !self)
            return;
        if (!tally->failures.isEmpty()) {
            platform::Alert alert;
            alert.messageText = dialogString(QStringLiteral("The document could not be opened."));
            alert.informativeText = tally->failures.join(QLatin1Char('\r'));
            // The alert is attached to the chooser only while the chooser is visible; otherwise it
            // has no window.
            alert.beginSheetModalForWindow(
                self->_sheet && self->_sheet->isVisible() ? self->_sheet.data() : nullptr);
        }
        if (tally->opened > 0)
            self->closeDocumentAction();
    };
    platform::DocumentController& documents =
        platform::DocumentController::sharedDocumentController();
    platform::DocumentController::OpenRequest request;
    request.window = _sheet;
    // Failures are not shown one at a time; they are collected so a single alert can list them.
    request.alertsFailure = false;
    for (const QString& path : paths) {
        request.didOpen = [tally, ended, path](platform::Document* document,
                                               const platform::Error& error) {
            if (document)
                ++tally->opened;
            else if (error.domain != platform::CancelledErrorDomain)
                tally->failures.append(
                    QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error.description));
            ended();
        };
        documents.openDocumentWithContentsOfFile(path, nullptr, request);
    }
    // Only opens that had already ended by this point are counted; any that end later are left out
    // of the returned number.
    return tally->opened;
}
