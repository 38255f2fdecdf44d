// The wizard: which step shows, how the sheet is sized for it, the moves between steps,
// the split view of the template step, and the user's named custom layouts of the custom
// step.
//
// Sizes are of the sheet's client area; the sheet keeps its top edge and its horizontal
// centre when it is resized.

#include "layouts/LBLayoutSheetController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "layouts/LBPaperSizeController.h"
#include "layouts/LBTemplateObject.h"
#include "layouts/LayoutSheetHost.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Replacement.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace {

using Info = DimensionInfo;

// Shortcut to the standard user defaults, where goToStep reads the last format the user chose for
// each kind of project.
platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// Client sizes in the sheet's units: the project-type step is fixed at this width and height, and
// the format step is never made shorter than formatMinimumHeight.
constexpr double projectTypeHeight = 277;
constexpr double projectTypeWidth = 654;
constexpr double formatMinimumHeight = 497;

// Manufacturer written into every custom layout that saveSelectedLayoutWithName or
// saveCustomNameAction stores, so that a stored layout never keeps the catalogue maker of the
// sheet it started from.
const QString customLayoutMaker = QStringLiteral("Quarn");

// Whether a saved custom layout is the one a document holds: the same kind, grid and
// lengths (in single precision, as they pass through the pane's fields), with the radius
// the document would have been given from it.
bool isSameCustomLayout(const QVariantMap& custom, const QVariantMap& layout)
{
    // Kind, rows and columns must match exactly as integers.
    for (const QString& key : {Info::labelType, Info::numRows, Info::numColumns}) {
        if (Info::integer(custom, key) != Info::integer(layout, key))
            return false;
    }
    for (const QString& key : {Info::labelWidth, Info::labelHeight, Info::topMargin,
                               Info::leftMargin, Info::hLabelSpace, Info::vLabelSpace}) {
        // Both lengths are narrowed to float before comparing. A double length and the float the
        // pane gave back for it then compare equal, where comparing the doubles could differ in
        // the last bits.
        if (float(Info::real(custom, key)) != float(Info::real(layout, key)))
            return false;
    }
    // Kinds without rounded corners count as radius 0 on both sides, so a cornerRadius left in
    // such a layout cannot stop a match.
    const auto radius = [](const QVariantMap& info) {
        return Info::hasRoundedCorners(Info::integer(info, Info::labelType))
                   ? float(Info::real(info, Info::cornerRadius))
                   : 0.0f;
    };
    return radius(custom) == radius(layout);
}

} // namespace

// Keeps the old frame's horizontal centre and top edge. With the centre at x = 500 and width 654,
// the new left edge is 173. With clampBottom and a known screen bottom, only the height shrinks:
// top 600, height 497 and screen bottom 1000 give bottom 1097, 97 too far, so the height becomes
// 400, never below 0.
void LBLayoutSheetController::setFrameCentred(double width, double height, bool clampBottom)
{
    const double centre = _sheetFrame.center().x();
    QRectF frame(centre - width / 2, _sheetFrame.top(), width, height);
    if (clampBottom && _screenBottom > 0 && frame.bottom() > _screenBottom)
        frame.setHeight(std::max(0.0, frame.height() - (frame.bottom() - _screenBottom)));
    _sheetFrame = frame;
}

void LBLayoutSheetController::goToStep(qint64 step)
{
    const qint64 old = _stepIndex;
    // Moves between the format and template steps keep the sheet's current frame. Only an arrival
    // from any other step restores the size saved in _layoutSheetSize.
    const bool resize =
        (step == FormatStep && old != TemplateStep) || (step == TemplateStep && old != FormatStep);
    _stepIndex = step;

    // The step shown goes out.
    if (step != ProjectTypeStep && _shownStep == ProjectTypeStep) {
        // Setting _shownStep to -1 marks that the step shown has gone, so the switch below builds
        // the new one.
        _shownStep = -1;
    } else if ((step != FormatStep && _shownStep == FormatStep)
               || (step != TemplateStep && _shownStep == TemplateStep)) {
        // Leaving the format or template step saves the sheet size and the split's first pane
        // width. The next arrival from another step restores them.
        _layoutSheetSize = _sheetFrame.size();
        _documentListWidth = _splitFirstPaneWidth;
        _shownStep = -1;
    } else if (step != CustomSizeStep && _shownStep == CustomSizeStep) {
        _shownStep = -1;
        // Leaving stores the pane's edits in the selected custom layout.
        _customLayoutPopup.selected = 0;
        // customLayoutAction saves the pane into the selected layout before it handles the index.
        // When the pop-up has more than three items, index 0 falls to its last branch, which
        // leaves _customLayoutIndex at -2, so no layout is chosen on the next visit.
        customLayoutAction(0);
    }
    // Only reached when the step asked for is the one already shown; the frame and controls stay
    // as they are, and the views are told to refresh.
    if (_shownStep == step) {
        Q_EMIT changed();
        return;
    }

    switch (step) {
    case ProjectTypeStep:
        // The project-type step has one fixed size, so minimum and maximum are equal and the frame
        // is not clamped to the screen.
        setFrameCentred(projectTypeWidth, projectTypeHeight, false);
        _minimumSize = _maximumSize = QSizeF(projectTypeWidth, projectTypeHeight);
        _shownStep = ProjectTypeStep;
        break;
    case FormatStep: {
        // The sheet takes the format step's size.
        const auto showFormatStep = [&] {
            if (resize) {
                // A saved height below formatMinimumHeight is raised to it, for example 400 to
                // 497. The bottom is then clamped to the screen.
                setFrameCentred(_layoutSheetSize.width(),
                                std::max(_layoutSheetSize.height(), formatMinimumHeight), true);
            }
            _minimumSize = QSizeF(578, formatMinimumHeight);
            // An empty maximum means the sheet has no maximum; refresh() turns it into
            // QWIDGETSIZE_MAX.
            _maximumSize = QSizeF();
            _shownStep = FormatStep;
        };
        // std::exchange clears the flag set by customSizeAction whatever follows. Only the first
        // return from the custom size step, when that step was entered from the format step, keeps
        // the user's selection.
        if (std::exchange(_formatSelectionKept, false) && old == CustomSizeStep) {
            // Back from the custom size: the maker, label type, search and row the user chose
            // are still the controller's.
            showFormatStep();
            break;
        }
        // Address labels start from the first label type before the saved selection is applied.
        if (_selectedProjectType == AddressLabelsProject)
            _labelTypePopup.selected = 0;
        // The saved paper code (used as a prefix below) and the maker index each have their own
        // key per kind of project.
        const QString prefix = defaults().stringForKey(
            _selectedProjectType == EnvelopesProject
                ? QStringLiteral("Layout Sheet Selected Envelope Type String")
            : _selectedProjectType == DiscLabelsProject
                ? QStringLiteral("Layout Sheet Selected Disc Type String 2")
                : QStringLiteral("Layout Sheet Selected PaperCode 2"));
        qint64 makerIndex = defaults().integerForKey(
            _selectedProjectType == DiscLabelsProject
                ? QStringLiteral("Layout Sheet Selected Disc Manufacturer 2")
                : QStringLiteral("Layout Sheet Selected Manufacturer 2"));
        // An index above 10000 is taken as 0. For the kinds with a maker pop-up, negative or
        // out-of-range ones are caught below.
        if (makerIndex > 10000)
            makerIndex = 0;
        // The controller is filled for the project type before the sheet is sized and the saved
        // maker and row are applied to it.
        selectProjectType(_selectedProjectType);
        showFormatStep();
        if (_selectedProjectType >= AddressLabelsProject
            || _selectedProjectType == DiscLabelsProject || isBusinessCard()) {
            // A saved index at a separator or past the pop-up counts as the first.
            if (makerIndex < 0 || makerIndex >= _manufacturerPopup.items.size()
                || _manufacturerPopup.isSeparator(makerIndex))
                makerIndex = 0;
            _manufacturerPopup.selected = makerIndex;
            manufacturerAction();
        }
        // The first row whose code starts with the saved code is selected. For envelopes with no
        // such row, the units switch to column 1 and the rows are searched again. With no row at
        // all, the selection is left as selectProjectType made it.
        qint64 row = firstRowWithCode(prefix, true);
        if (row < 0 && _selectedProjectType == EnvelopesProject) {
            _formatUnitsColumn = 1;
            formatUnitsTypeAction();
            row = firstRowWithCode(prefix, true);
        }
        if (row >= 0)
            selectRow(row);
        break;
    }
    case TemplateStep:
        // Project types between envelopes and address labels, other than disc labels and business
        // cards, are set up here rather than by the format step.
        if (_selectedProjectType > EnvelopesProject && _selectedProjectType < AddressLabelsProject
            && _selectedProjectType != DiscLabelsProject && !isBusinessCard())
            selectProjectType(_selectedProjectType);
        processCardStockSelection();
        if (showsTemplateUnits())
            _pageOrientationColumn = PortraitColumn;
        if (resize)
            setFrameCentred(_layoutSheetSize.width(), _layoutSheetSize.height(), true);
        _minimumSize = QSizeF(548, 342);
        _maximumSize = QSizeF();
        _shownStep = TemplateStep;
        break;
    case CustomSizeStep: {
        // The custom size step has a fixed size whose height, _customWindowHeight, follows the
        // pane through mainViewChangedSize.
        setFrameCentred(661, _customWindowHeight, false);
        _minimumSize = _maximumSize = QSizeF(662, _customWindowHeight);
        _shownStep = CustomSizeStep;
        // Creates the pane and reads the custom layouts on the first visit only.
        loadPaperSizeController();
        // A new document with a catalogue sheet selected starts the pane from that sheet,
        // converted to points and with disc labels expanded.
        const std::optional<QVariantMap> card = _newDocumentLayout && _hasCardArray
                                                    ? cardDictionaryAtIndex(_selectedRow)
                                                    : std::nullopt;
        if (card) {
            _paperSizeController->setDimensionInfo(
                expandDiscLabelsInDictionary(convertDimensionsToPoints(*card, false)));
        } else {
            // Otherwise the pane starts from the document's own layout, or an empty one with no
            // document.
            const LBDocument* document = _host ? _host->document() : nullptr;
            const QVariantMap layout = document ? document->dimensionInfo() : QVariantMap();
            _paperSizeController->setDimensionInfo(layout);
            for (qsizetype i = 0; i < _customLayoutsArray.size(); ++i) {
                // A saved layout equal to the document's is selected. The pop-up has two items
                // before the saved layouts, so the third layout (i = 2) is item 4.
                if (isSameCustomLayout(_customLayoutsArray.at(i).toMap(), layout)) {
                    _customLayoutPopup.selected = i + 2;
                    _customLayoutIndex = i;
                    break;
                }
            }
        }
        // Sets whether Choose is enabled and the preview for what the pane now holds.
        paperSizeDidChange();
        break;
    }
    default: break;
    }
    Q_EMIT changed();
}

// Linear scan for the first row whose paper code equals code, or starts with it when prefix is
// set. With prefix, the code "5160" matches a row coded "5160-XL". Rows with no card dictionary
// are skipped, and -1 means no row matched.
qint64 LBLayoutSheetController::firstRowWithCode(const QString& code, bool prefix) const
{
    const qint64 rows = numberOfRows();
    for (qint64 row = 0; row < rows; ++row) {
        const std::optional<QVariantMap> card = cardDictionaryAtIndex(row);
        if (!card)
            continue;
        const QString rowCode = Info::text(*card, Info::paperCode);
        if (prefix ? rowCode.startsWith(code) : rowCode == code)
            return row;
    }
    return -1;
}

void LBLayoutSheetController::continueAction()
{
    // When the layout is not for a new document, Continue acts as Choose.
    if (!_newDocumentLayout) {
        chooseDesignAction();
        return;
    }
    switch (_stepIndex) {
    case ProjectTypeStep:
        // Envelopes, disc labels and project types from address labels on go through the format
        // step; every other type goes straight to the templates.
        goToStep(_selectedProjectType == EnvelopesProject
                         || _selectedProjectType == DiscLabelsProject
                         || _selectedProjectType >= AddressLabelsProject
                     ? FormatStep
                     : TemplateStep);
        break;
    case FormatStep:
    case CustomSizeStep:
    // On the template step itself this only re-emits changed(), since goToStep finds the step
    // already shown.
    case TemplateStep: goToStep(TemplateStep); break;
    default: break;
    }
}

void LBLayoutSheetController::goBackAction()
{
    // The go-back steps depend on the order of the step values. Types that skip the format step
    // return from templates to project types, and the custom size step returns to the step it was
    // opened from. Any other step goes to the step before it.
    if (_stepIndex == TemplateStep && _selectedProjectType > EnvelopesProject
        && _selectedProjectType < AddressLabelsProject && _selectedProjectType != DiscLabelsProject)
        goToStep(ProjectTypeStep);
    else if (_stepIndex == CustomSizeStep)
        goToStep(_preCustomSizeStepIndex);
    else if (_stepIndex > ProjectTypeStep)
        goToStep(_stepIndex - 1);
}

void LBLayoutSheetController::customSizeAction()
{
    // Disc labels have no custom size: the alert is a sheet on the chooser while it is visible,
    // and a window of its own otherwise.
    if (_selectedProjectType == DiscLabelsProject) {
        platform::Alert alert;
        alert.messageText =
            dialogString(QStringLiteral("Media labels don't support custom sizes."));
        alert.buttons = {dialogString(QStringLiteral("OK"))};
        alert.beginSheetModalForWindow(_sheet && _sheet->isVisible() ? _sheet.data() : nullptr);
        return;
    }
    _preCustomSizeStepIndex = _stepIndex;
    // The format selection is kept only when the user leaves from a format step that is actually
    // shown.
    _formatSelectionKept = _stepIndex == FormatStep && _shownStep == FormatStep;
    goToStep(CustomSizeStep);
}

void LBLayoutSheetController::projectTypeAction(qint64 buttonType)
{
    // Only the five project buttons' types are taken. Any other value leaves the selection
    // unchanged, yet changed() is still emitted.
    switch (buttonType) {
    case AddressLabelsProject:
    case EnvelopesProject:
    case LetterheadProject:
    case MatchedSetsProject:
    case DiscLabelsProject: _selectedProjectType = buttonType; break;
    default: break;
    }
    Q_EMIT changed();
}

QString LBLayoutSheetController::projectButtonImages(qint64 buttonType) const
{
    // Every type from address labels on lights the labels button. The chosen button shows its
    // pressed picture in both states, and refresh() turns its title white from the leading
    // "Project1".
    const qint64 chosen =
        _selectedProjectType >= AddressLabelsProject ? AddressLabelsProject : _selectedProjectType;
    return chosen == buttonType ? QStringLiteral("Project1|Project1")
                                : QStringLiteral("Project0|Project1");
}

LBLayoutSheetController::SplitWidths
LBLayoutSheetController::splitViewResizeSubviews(double width, double dividerThickness)
{
    // The folder list keeps its width and the designs get the rest, rounded down: width 800, list
    // 200 and divider 1 give 599.
    const double right = std::floor(width - _documentListWidth - dividerThickness);
    if (right >= 0)
        return {_documentListWidth, right};
    // When the list no longer fits, it takes the whole width. The flag stops the squeezed width
    // from replacing the width the user chose.
    _ignoreNewDocumentListWidth = true;
    return {width - dividerThickness, 0};
}

void LBLayoutSheetController::splitViewDidResizeSubviews(double firstWidth)
{
    // The shown width is always recorded. The user's list width changes only when the last layout
    // was not squeezed, and the flag is cleared either way, so it covers one resize.
    _splitFirstPaneWidth = firstWidth;
    if (!_ignoreNewDocumentListWidth)
        _documentListWidth = firstWidth;
    _ignoreNewDocumentListWidth = false;
}

// ---- Custom layouts ----

QString LBLayoutSheetController::customLayoutsPath()
{
    // The file name is appended to the support path with no separator added.
    return QStringLiteral("%1Custom.plist").arg(LBProcessState::applicationSupportPath());
}

void LBLayoutSheetController::readCustomLayouts()
{
    // A missing file counts as an empty, readable list.
    _customLayoutsArray.clear();
    _customLayoutsLoaded = true;
    _customLayoutsReadable = true;
    const QString file = customLayoutsPath();
    if (!platform::itemExists(file))
        return;
    QString error;
    std::optional<QVariant> list;
    if (const std::optional<QByteArray> bytes =
            platform::readOutsideFile(file, platform::FileBound::ListFile, &error))
        list = platform::PropertyList::read(*bytes, &error);
    // A file that cannot be read or parsed, or whose top level is not a list, leaves the list
    // empty and marks it unreadable. writeCustomLayouts then leaves the file alone.
    if (!list || list->typeId() != QMetaType::QVariantList) {
        // Kept as it is until the user changes the list.
        _customLayoutsReadable = false;
        qWarning().noquote() << QStringLiteral("The custom layouts \"%1\" cannot be read%2")
                                    .arg(platform::shownPath(file),
                                         error.isEmpty() ? QString()
                                                         : QStringLiteral(": ") + error);
        return;
    }
    // Entries that are not dictionaries are dropped without a warning.
    for (const QVariant& layout : list->toList()) {
        if (layout.typeId() == QMetaType::QVariantMap)
            _customLayoutsArray.append(layout);
    }
}

void LBLayoutSheetController::writeCustomLayouts()
{
    // Nothing is written before the list was read, or while it is marked unreadable. Deleting,
    // renaming or adding a layout marks it readable again.
    if (!_customLayoutsLoaded || !_customLayoutsReadable)
        return;
    const QString path = customLayoutsPath();
    platform::makeFolders(QFileInfo(path).absolutePath());
    platform::Error error;
    // The whole list is written out as an XML property list. Failure to write is only logged.
    if (!platform::replaceFile(path, platform::PropertyList::toXml(_customLayoutsArray), &error))
        qWarning().noquote() << QStringLiteral("The custom layouts cannot be written to \"%1\": %2")
                                    .arg(path, error.description);
}

void LBLayoutSheetController::paperSizeDidChange()
{
    if (!_paperSizeController)
        return;
    // A grid that runs off its page cannot be chosen.
    _chooseCustomDesignEnabled = !_paperSizeController->labelsOverflow();
    updateCustomPreviewImage(_paperSizeController->previewImage(),
                             _paperSizeController->landscapeOrientation());
}

// Runs once. The pane is kept for the life of the controller, and the layouts are read with it.
void LBLayoutSheetController::loadPaperSizeController()
{
    if (_paperSizeController)
        return;
    _paperSizeController = std::make_unique<LBPaperSizeController>(this);
    readCustomLayouts();
    if (_customLayoutsArray.isEmpty()) {
        // With no saved layouts, the item at 2 goes: the "-" that saveCustomNameAction puts back
        // there when the first layout is added.
        _customLayoutPopup.items.removeAt(2);
    } else {
        // Each saved layout's name goes in at i + 2, so layout i is always pop-up item i + 2.
        for (qsizetype i = 0; i < _customLayoutsArray.size(); ++i)
            _customLayoutPopup.items.insert(
                i + 2, Info::text(_customLayoutsArray.at(i).toMap(), Info::paperCode));
    }
    // A zero height makes mainViewChangedSize ignore changes until the height is set again.
    _oldMainViewHeight = 0;
}

void LBLayoutSheetController::saveSelectedLayoutWithName(const std::optional<QString>& name)
{
    // Needs a chosen layout in range and a pane. Otherwise nothing is stored.
    if (_customLayoutIndex < 0 || _customLayoutIndex >= _customLayoutsArray.size()
        || !_paperSizeController)
        return;
    QVariantMap layout = _paperSizeController->dimensionInfo();
    // The pane may still hold the catalogue sheet the layout was made from.
    layout.insert(Info::paperManufacturer, customLayoutMaker);
    layout.insert(
        Info::paperCode,
        name ? *name
             : Info::text(_customLayoutsArray.at(_customLayoutIndex).toMap(), Info::paperCode));
    // The stored layout is replaced whole by the pane's dimensions, keeping its old name unless a
    // new one is given.
    _customLayoutsArray[_customLayoutIndex] = layout;
}

// The pop-up's last three items are commands: n - 3 starts a new layout, n - 2 renames the chosen
// one, and n - 1 deletes it. Any other index chooses the item.
void LBLayoutSheetController::customLayoutAction(qint64 index)
{
    _creatingNewCustomLayout = false;
    // The pane's edits go into the layout chosen until now before anything changes.
    saveSelectedLayoutWithName(std::nullopt);
    const qint64 n = _customLayoutPopup.items.size();
    if (index == n - 3) {
        _creatingNewCustomLayout = true;
        _nameSheetText.clear();
        _nameSheetOpen = true;
    } else if (index == n - 2) {
        if (_customLayoutIndex >= 0) {
            // Opens the name sheet with the chosen layout's current name, taken from its pop-up
            // item.
            _nameSheetText = _customLayoutPopup.items.value(_customLayoutIndex + 2);
            _nameSheetOpen = true;
        }
    } else if (index == n - 1) {
        if (_customLayoutIndex >= 0 && _customLayoutIndex < _customLayoutsArray.size()) {
            _customLayoutsArray.removeAt(_customLayoutIndex);
            _customLayoutPopup.items.removeAt(_customLayoutIndex + 2);
            if (_customLayoutsArray.isEmpty())
                _customLayoutPopup.items.removeAt(_customLayoutIndex + 2);
            // A deletion is a change the user made, so the list may now replace an unreadable
            // file.
            _customLayoutsReadable = true;
        }
        // -2 means no layout is chosen; the same value item 0 gives below.
        _customLayoutIndex = -2;
        _customLayoutPopup.selected = 0;
    } else {
        _customLayoutPopup.selected = index;
        // Items 0 and 1 give indices -2 and -1, which load nothing into the pane. Choose and the
        // preview are still updated.
        _customLayoutIndex = index - 2;
        if (_customLayoutIndex >= 0 && _customLayoutIndex < _customLayoutsArray.size()
            && _paperSizeController)
            _paperSizeController->setDimensionInfo(
                _customLayoutsArray.at(_customLayoutIndex).toMap());
        paperSizeDidChange();
    }
    Q_EMIT changed();
}

void LBLayoutSheetController::saveCustomNameAction(const QString& text)
{
    const QString name = text;
    _nameSheetOpen = false;
    _customLayoutsReadable = true;
    // Renaming stores the pane's edits under the new name and renames the pop-up item of the same
    // layout.
    if (!_creatingNewCustomLayout) {
        if (_customLayoutIndex >= 0 && _customLayoutIndex < _customLayoutsArray.size()) {
            saveSelectedLayoutWithName(name);
            _customLayoutPopup.items[_customLayoutIndex + 2] = name;
            _customLayoutPopup.selected = _customLayoutIndex + 2;
        }
    } else if (_paperSizeController) {
        QVariantMap layout = _paperSizeController->dimensionInfo();
        layout.insert(Info::paperManufacturer, customLayoutMaker);
        layout.insert(Info::paperCode, name);
        _customLayoutsArray.append(layout);
        // The first layout brings back the "-" at 2, and each name is inserted just before that
        // "-" and the three commands. With 6 items after the first "-" goes back, `at` is 2,
        // giving [A, B, name, "-", new, rename, delete] and layout index 0.
        if (_customLayoutsArray.size() == 1)
            _customLayoutPopup.items.insert(2, QStringLiteral("-"));
        const qint64 at = _customLayoutPopup.items.size() - 4;
        _customLayoutPopup.items.insert(at, name);
        _customLayoutPopup.selected = at;
        _customLayoutIndex = _customLayoutsArray.size() - 1;
    }
    Q_EMIT changed();
}

void LBLayoutSheetController::cancelCustomNameAction()
{
    // The pop-up goes back to the chosen layout, or to item 0 when none is chosen, since choosing
    // a command had moved it.
    _customLayoutPopup.selected = _customLayoutIndex >= 0 ? _customLayoutIndex + 2 : 0;
    _nameSheetOpen = false;
    Q_EMIT changed();
}

bool LBLayoutSheetController::validateMenuItem(qint64 index) const
{
    // Rename and delete, the last two items, are offered only while a layout is chosen.
    if (_customLayoutIndex >= 0)
        return true;
    const qint64 n = _customLayoutPopup.items.size();
    return index != n - 1 && index != n - 2;
}

void LBLayoutSheetController::mainViewChangedSize(double newHeight)
{
    // Before the pane is in the sheet there is nothing to resize.
    const double change = _oldMainViewHeight - newHeight;
    if (_oldMainViewHeight == 0 || change == 0)
        return;
    _oldMainViewHeight = newHeight;
    QRectF frame = _sheetFrame;
    frame.setHeight(frame.height() - change);
    _sheetFrame = frame;
    // The new height is kept for the next visit to the step, and the step's fixed size follows it.
    _customWindowHeight = frame.height();
    _minimumSize = _maximumSize = frame.size();
    Q_EMIT changed();
}
