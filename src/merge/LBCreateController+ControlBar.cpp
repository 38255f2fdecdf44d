// The label-sheet control bar at the foot of the preview (repeat count, start label,
// sheet options) and the live-address badges and menu.

#include "merge/LBCreateController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBRenderingView.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/KXControlBar.h"
#include "platform/ui/ShownText.h"
#include "window/LBWindowController.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

using Info = DimensionInfo;

// Table of localized strings that the bar's titles are looked up in, through miscellaneous().
const QString MiscellaneousTable = QStringLiteral("Miscellaneous");
// Defaults key for label sheets. When true, the preview hides the label outlines. Disc labels keep
// a separate key, so each kind remembers its own choice.
const QString HideLabelGridlinesKey = QStringLiteral("HidePreviewGridlinesInLabels");
const QString HideDiscGridlinesKey = QStringLiteral("HidePreviewGridlinesInDiscLabels");
// Stores the inverse of the live-address checkbox: true means the checkbox is off.
const QString DisableLiveAddressesKey = QStringLiteral("DisableLiveAddresses");

// Tags of the repeat-count pop-up's items besides the counts 1-5.
constexpr qint64 FullSheetTag = 0;
// The tag is only a placeholder value. numLabelsAction checks OtherCountItemRole, not this number,
// before it opens the panel.
constexpr qint64 OtherCountTag = 99999;
// The item asking for another count. Its tag is also a count one may type, so the item is
// told by a role of its own: a count of 99999 chosen is a count, not a question.
constexpr int OtherCountItemRole = Qt::UserRole + 1;
// Counts 1 to this value are listed permanently. A larger count gets one extra item inserted after
// this one by insertNumLabelsInRepeatPopup.
constexpr qint64 LargestListedCount = 5;

// The document's auxiliary-information bits.
constexpr qint64 PageNumbersBit = 1;
constexpr qint64 TodaysDateBit = 2;

constexpr int SectionSpacing = 6;

// The shared defaults store that all the bar's settings are read from and written to.
platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString miscellaneous(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), MiscellaneousTable);
}

// Puts the number in place of the literal "%d" of the localized title, so 3 gives the translation
// of "%d times" with 3 in it.
QString timesTitle(qint64 count)
{
    return miscellaneous("%d times").replace(QStringLiteral("%d"), QString::number(count));
}

// The full-sheet item and the separator after it, at the top.
void insertFullSheetItem(QComboBox* popup)
{
    // Inserted at index 0 with its separator at 1, so the full sheet always comes first, ahead of
    // the counts already added.
    popup->insertItem(0, LBCreateController::tr("Full Sheet"), FullSheetTag);
    popup->insertSeparator(1);
}

// The repeat-count items that separate groups have no tag.
bool isSeparator(const QComboBox* popup, int index)
{
    // Separators carry no data. Every other item holds a count, a tag or the full-sheet value 0,
    // so an invalid QVariant marks a separator.
    return !popup->itemData(index).isValid();
}

// Every option starts checkable and carries its tag as data. The two outline items turn checking
// off again after they are added.
QAction* addOption(QMenu* menu, const QString& title, qint64 tag, bool marked)
{
    QAction* item = menu->addAction(platform::titleForMenuItem(title));
    item->setData(tag);
    item->setCheckable(true);
    item->setChecked(marked);
    return item;
}

// Returns the first non-separator action whose data equals tag, or null when none does, for
// example when that option was not built for the current flags.
QAction* optionWithTag(const QMenu* menu, qint64 tag)
{
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && item->data().isValid() && item->data().toLongLong() == tag)
            return item;
    }
    return nullptr;
}

// Marks at most one of the given tags, the one equal to markedTag, and clears the rest. A
// markedTag outside the list clears them all. Missing options are skipped.
void markOptions(const QMenu* menu, std::initializer_list<qint64> tags, qint64 markedTag)
{
    for (qint64 tag : tags) {
        if (QAction* item = optionWithTag(menu, tag))
            item->setChecked(tag == markedTag);
    }
}

// The title names the action a click will take, not the current state: outlines shown gives "Hide
// Layout".
QString layoutTitle(bool outlinesShown)
{
    return miscellaneous(outlinesShown ? "Hide Layout" : "Show Layout");
}

// A section of the bar: its controls side by side, sized to them.
QWidget* makeSection(QWidget* parent, const QString& name, std::initializer_list<QWidget*> controls)
{
    // Each control is reparented into the section and laid out in one row with small margins. The
    // section starts hidden, and addQuarnLabelControls shows only the sections the layout needs.
    auto* section = new QWidget(parent);
    section->setObjectName(name);
    auto* row = new QHBoxLayout(section);
    row->setContentsMargins(SectionSpacing, 2, SectionSpacing, 2);
    row->setSpacing(4);
    for (QWidget* control : controls) {
        control->setParent(section);
        row->addWidget(control);
    }
    section->adjustSize();
    section->hide();
    return section;
}

// Keeps the sections centred in the bar as the window resizes.
class CentringFilter : public QObject
{
public:
    // Parented to the bar, so the filter is destroyed with it.
    CentringFilter(QWidget* bar, QWidget* centred) : QObject(bar), _centred(centred)
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Recentres only horizontally and keeps the current y. The QPointer turns null if the
        // centred widget is destroyed first, and the move is then skipped.
        if (event->type() == QEvent::Resize && _centred) {
            const int barWidth = static_cast<QWidget*>(watched)->width();
            _centred->move((barWidth - _centred->width()) / 2, _centred->y());
        }
        // Passes the event on so the bar still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _centred;
};

} // namespace

// ==== Controls type and flags ============================================================

qint64 LBCreateController::controlsType(const QVariantMap& layout)
{
    // A roll-label maker named in the layout decides the type, whatever labelType says. Every
    // other layout uses its labelType value.
    const QString maker = Info::text(layout, Info::paperManufacturer);
    if (maker == QLatin1String("DYMO"))
        return Info::DymoRollLabel;
    if (maker == QLatin1String("Seiko"))
        return Info::SeikoRollLabel;
    if (maker == QLatin1String("Brother"))
        return Info::BrotherRollLabel;
    return Info::integer(layout, Info::labelType);
}

LBCreateController::ControlFlags LBCreateController::controlFlagsForType(qint64 controlsType,
                                                                         bool foundDeliveryAddress,
                                                                         bool foundReturnAddress)
{
    // Each kind flag comes from a type predicate alone. The address flags come only from what the
    // window controller found in the document.
    const qint64 t = controlsType;
    ControlFlags flags;
    flags.sheet = Info::isLabelSheetType(t);
    flags.envelope = Info::isEnvelopeType(t);
    flags.page = Info::isLetterheadType(t);
    flags.disc = Info::isDiscLabelType(t);
    flags.delivery = foundDeliveryAddress;
    // Either a delivery or a return address is enough for the live-address section. The barcode
    // and FIM options need a delivery address.
    flags.address = foundDeliveryAddress || foundReturnAddress;
    return flags;
}

LBCreateController::ControlFlags LBCreateController::controlFlags() const
{
    // Without a window controller both address flags are false, so neither the address options nor
    // the live-address section is shown.
    return controlFlagsForType(controlsType(layout()),
                               _windowController && _windowController->foundDeliveryAddress(),
                               _windowController && _windowController->foundReturnAddress());
}

// Numbers cells from 1, with row and column also counted from 1. Row 2, column 3 on a 10-row,
// 3-column sheet gives (2-1)*3+3 = 6 row by row, and (3-1)*10+2 = 22 column by column.
qint64 LBCreateController::startLabelForCell(qint64 row, qint64 column, qint64 rows, qint64 columns,
                                             qint64 direction)
{
    if (direction == Info::ColumnByColumn)
        return (column - 1) * rows + row;
    return (row - 1) * columns + column;
}

// ==== Building the sections ==============================================================

void LBCreateController::buildControlBarSections()
{
    // The sections live in one container, which is centred as a whole in the bar.
    _controlsContainer = new QWidget(_buttonBar);
    _controlsContainer->setObjectName(QStringLiteral("ControlsContainer"));
    if (_buttonBar)
        new CentringFilter(_buttonBar, _controlsContainer);
    // Without a bar, the sections take a height of 34.
    const int barHeight = _buttonBar ? _buttonBar->height() : 34;

    // Copies: the repeat-count pop-up.
    _repeatCountPopup = new QComboBox;
    _repeatCountPopup->setObjectName(QStringLiteral("RepeatCountPopup"));
    // Each item's data is its count. numLabelsAction reads that data back as the number of
    // repeats.
    _repeatCountPopup->addItem(tr("1 time"), qint64(1));
    for (qint64 count = 2; count <= LargestListedCount; ++count)
        _repeatCountPopup->addItem(timesTitle(count), count);
    _repeatCountPopup->insertSeparator(_repeatCountPopup->count());
    _repeatCountPopup->addItem(tr("Other..."), OtherCountTag);
    // Marks the "Other..." item by role, so a typed count that equals its tag is still treated as
    // a count.
    _repeatCountPopup->setItemData(_repeatCountPopup->count() - 1, true, OtherCountItemRole);
    insertFullSheetItem(_repeatCountPopup);
    // The handler runs on activated, a user choice, not on every index change. Programmatic
    // selection therefore calls numLabelsAction explicitly where needed.
    connect(_repeatCountPopup, &QComboBox::activated, this,
            [this] { numLabelsAction(_repeatCountPopup); });
    _numCopiesView = makeSection(_controlsContainer, QStringLiteral("NumCopiesView"),
                                 {new QLabel(tr("Repeat each label:")), _repeatCountPopup});

    // Start: the row and column of the first label to fill.
    _startRowField = new QLineEdit;
    _startColumnField = new QLineEdit;
    _startRowField->setObjectName(QStringLiteral("StartRowField"));
    _startColumnField->setObjectName(QStringLiteral("StartColumnField"));
    for (QLineEdit* field : {_startRowField, _startColumnField}) {
        // Only digits from 0 to 9999 can be typed. clampedStartCell then brings the value into the
        // sheet's real range.
        field->setValidator(new QIntValidator(0, 9999, field));
        field->setFixedWidth(36);
        field->setAlignment(Qt::AlignRight);
        // Typing applies half a second after the last key; Return at once.
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
        // Return applies the typed cell at once. Plain edits go to controlTextDidChange.
        connect(field, &QLineEdit::returnPressed, this, [this, field] { startLabelAction(field); });
    }
    _startLabelView = makeSection(_controlsContainer, QStringLiteral("StartLabelView"),
                                  {new QLabel(tr("Start at row:")), _startRowField,
                                   new QLabel(tr("column:")), _startColumnField});

    // Options: a pull-down whose title stays; its items are built with the bar.
    _optionsPopup = new QToolButton;
    _optionsPopup->setObjectName(QStringLiteral("OptionsPopup"));
    _optionsPopup->setText(tr("Options"));
    // InstantPopup opens the menu on any click. The button's text stays "Options" and is never
    // replaced by the chosen item.
    _optionsPopup->setPopupMode(QToolButton::InstantPopup);
    auto* options = new QMenu(_optionsPopup);
    _optionsPopup->setMenu(options);
    connect(options, &QMenu::triggered, this, [this](QAction* item) { optionsAction(item); });
    _optionsView = makeSection(_controlsContainer, QStringLiteral("OptionsView"), {_optionsPopup});

    // Live addresses.
    _liveAddressCheckbox = new QCheckBox(tr("Live Addresses"));
    _liveAddressCheckbox->setObjectName(QStringLiteral("LiveAddressCheckbox"));
    // clicked fires only for user clicks, so setChecked in addQuarnLabelControls does not write
    // the defaults back.
    connect(_liveAddressCheckbox, &QCheckBox::clicked, this,
            [this] { liveAddressAction(_liveAddressCheckbox); });
    _liveAddressView =
        makeSection(_controlsContainer, QStringLiteral("LiveAddressView"), {_liveAddressCheckbox});

    // Every section gets the bar's full height. Its width comes from its controls, as sized in
    // makeSection.
    for (QWidget* section : {_numCopiesView, _startLabelView, _optionsView, _liveAddressView})
        section->resize(section->width(), barHeight);
    // Width 0 for now. addQuarnLabelControls sets the width to the total of the sections it
    // places.
    _controlsContainer->resize(0, barHeight);
    // (The other-count sheet is built when it is first shown.)
}

void LBCreateController::buildNumLabelsPanel()
{
    // Built lazily by numLabelsPanel() the first time the other-count panel is needed.
    _numLabelsPanel = new QDialog;
    _numLabelsPanel->setObjectName(QStringLiteral("NumLabelsPanel"));
    _numLabelsPanel->setWindowTitle(tr("Repeat Count"));
    auto* column = new QVBoxLayout(_numLabelsPanel);
    column->addWidget(new QLabel(tr("How many times should each label be printed?")));
    _numLabelsPanelField = new QLineEdit;
    _numLabelsPanelField->setObjectName(QStringLiteral("NumLabelsPanelField"));
    // Typed counts go up to 99998. numLabelsPanelAction lowers the value further to the document's
    // maximum.
    _numLabelsPanelField->setValidator(new QIntValidator(0, 99998, _numLabelsPanelField));
    column->addWidget(_numLabelsPanelField);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"));
    auto* ok = new QPushButton(tr("OK"));
    cancel->setObjectName(QStringLiteral("NumLabelsPanelCancel"));
    ok->setObjectName(QStringLiteral("NumLabelsPanelOK"));
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // OK passes 1 and Cancel passes 0. numLabelsPanelAction applies the count only for 1.
    connect(ok, &QPushButton::clicked, this, [this] { numLabelsPanelAction(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { numLabelsPanelAction(0); });
    // Escape cancels.
    connect(_numLabelsPanel, &QDialog::rejected, this, [this] { numLabelsPanelAction(0); });
    // Listed among the controller's top-level objects, since the panel has no parent until
    // beginNumLabelsPanel gives it the window.
    _topLevelNibObjects.push_back(_numLabelsPanel);
}

QDialog* LBCreateController::numLabelsPanel()
{
    // Builds the panel on first use, so both accessors can be called before it exists.
    if (!_numLabelsPanel)
        buildNumLabelsPanel();
    return _numLabelsPanel;
}

QLineEdit* LBCreateController::numLabelsPanelField()
{
    // Called only to make sure the panel and its field are built before the field is returned.
    numLabelsPanel();
    return _numLabelsPanelField;
}

// ==== Building the bar ===================================================================

void LBCreateController::addQuarnLabelControls(QWidget* container)
{
    // Does nothing without a container or a bar, so it is safe to call before either exists.
    if (!container || !_buttonBar)
        return;
    // 1. The bar at the foot of the container, the warning bar under it when it shows.
    if (!_buttonBar->parentWidget())
        _buttonBar->setParent(container);
    _buttonBar->setGeometry(0, container->height() - _buttonBar->height(), container->width(),
                            _buttonBar->height());
    _buttonBar->show();
    showContactListWarningBarIfNecessary(container);

    // 2. No sections without a layout type.
    const qint64 type = controlsType(layout());
    // Every section is hidden first, so none of them stays visible from an earlier layout type.
    // Only the ones placed below are shown again.
    for (QWidget* section : {_numCopiesView, _startLabelView, _optionsView, _liveAddressView})
        section->hide();
    if (type == Info::NoLabelType) {
        _controlsContainer->hide();
        return;
    }
    // Computed after the no-type return, since that case shows nothing.
    const ControlFlags flags = controlFlags();

    // 3. Sections side by side from the left.
    int x = 0;
    // Lays each section right after the previous one, at its preferred width. x ends as the total
    // width of what was placed.
    auto place = [&x, this](QWidget* section) {
        section->move(x, 0);
        section->resize(section->sizeHint().width(), _controlsContainer->height());
        section->show();
        x += section->width();
    };
    // Label sheets get both the repeat count and the start cell. Envelopes, letterheads and discs
    // get only the repeat count.
    if (flags.sheet) {
        place(_numCopiesView);
        place(_startLabelView);
    } else if (flags.envelope || flags.page || flags.disc) {
        place(_numCopiesView);
    }

    // 4. The options, built for the flags that hold.
    if (flags.delivery || flags.sheet || flags.disc) {
        place(_optionsView);
        // Rebuilt on every call, because the available items depend on the current flags and
        // document.
        rebuildOptionItems(flags);
    }

    // 5. Live addresses.
    if (flags.address) {
        place(_liveAddressView);
        // The checkbox starts from the defaults, and the icons are drawn only when live. Nothing
        // here turns icons off when the checkbox is off.
        const bool live = !defaults().boolForKey(DisableLiveAddressesKey);
        _liveAddressCheckbox->setChecked(live);
        if (live)
            showLiveAddressIcons(true);
    }

    // 6. Page numbers and dates print only on label sheets.
    LBDocument* doc = document();
    // Clears both auxiliary bits when the layout is not a label sheet, and only when any bit is
    // set.
    if (!flags.sheet && doc && doc->drawAuxiliaryInfo() != 0)
        doc->setDrawAuxiliaryInfo(0, false);

    // 7. The sections centred in the bar.
    _controlsContainer->setGeometry((_buttonBar->width() - x) / 2, 0, x,
                                    _controlsContainer->height());
    _controlsContainer->show();

    // 8.
    setupRepeatPopupButton();
}

void LBCreateController::rebuildOptionItems(const ControlFlags& flags)
{
    QMenu* menu = _optionsPopup->menu();
    // Clearing removes every earlier item, so tags are never duplicated across rebuilds.
    menu->clear();
    auto& settings = defaults();

    if (flags.disc) {
        // Disc and sheet layouts read different defaults keys. The outline item is not checkable
        // because its title already names the action.
        _drawLabelOutlinesInRenderingView = !settings.boolForKey(HideDiscGridlinesKey);
        addOption(menu, layoutTitle(_drawLabelOutlinesInRenderingView), DiscOutlinesTag, false)
            ->setCheckable(false);
    } else if (flags.sheet) {
        _drawLabelOutlinesInRenderingView = !settings.boolForKey(HideLabelGridlinesKey);
        addOption(menu, layoutTitle(_drawLabelOutlinesInRenderingView), LabelOutlinesTag, false)
            ->setCheckable(false);
        menu->addSeparator();
    }
    // The renderer takes the outline setting even when the menu has no outline item, for example
    // on an envelope.
    if (LBRenderingView* renderer = renderingView())
        renderer->setDrawLabelOutlines(_drawLabelOutlinesInRenderingView);

    if (flags.sheet) {
        // The two direction items act as a pair, and exactly one of them is marked.
        const bool byColumns =
            Info::integer(layout(), Info::labelDirection) == Info::ColumnByColumn;
        addOption(menu, miscellaneous("Draw Left to Right"), LeftToRightTag, !byColumns);
        addOption(menu, miscellaneous("Draw Top to Bottom"), TopToBottomTag, byColumns);
        menu->addSeparator();
    }

    const LBDocument* doc = document();
    if (flags.delivery) {
        // The stored barcode location is the option's tag itself. A document with no barcode
        // position matches none of the three items, so none is marked.
        const qint64 barcode = doc ? doc->postnetBarcodeLocation() : 0;
        addOption(menu, miscellaneous("Barcode Above Address"), BarcodeAboveTag,
                  barcode == BarcodeAboveTag);
        addOption(menu, miscellaneous("Barcode Below Address"), BarcodeBelowTag,
                  barcode == BarcodeBelowTag);
        // The lower-right position is offered only on envelopes.
        if (flags.envelope)
            addOption(menu, miscellaneous("Barcode Envelope Lower Right"), BarcodeEnvelopeTag,
                      barcode == BarcodeEnvelopeTag);
        menu->addSeparator();
        QAction* heading =
            menu->addAction(platform::titleForMenuItem(QStringLiteral("ENVELOPES & POSTCARDS")));
        // A disabled heading above the FIM marks that cannot be chosen.
        heading->setEnabled(false);
        const qint64 fim = doc ? doc->FIMType() : LBDocument::NoFIM;
        const char* fimTitles[] = {"   FIM-A", "   FIM-B", "   FIM-C", "   FIM-D"};
        // Each mark's tag is FIMTagBase plus the mark's value. Its title is indexed from FIMA, so
        // the four titles line up with FIMA to FIMD.
        for (qint64 mark = LBDocument::FIMA; mark <= LBDocument::FIMD; ++mark)
            addOption(menu, QString::fromLatin1(fimTitles[mark - LBDocument::FIMA]),
                      FIMTagBase + mark, fim == mark);
    }

    if (flags.sheet) {
        // A separator is added only when barcode items come before the page-number and date items.
        if (flags.delivery)
            menu->addSeparator();
        const qint64 bits = doc ? doc->drawAuxiliaryInfo() : 0;
        addOption(menu, miscellaneous("Print Page Numbers"), PageNumbersTag,
                  (bits & PageNumbersBit) != 0);
        addOption(menu, miscellaneous("Print Today's Date"), TodaysDateTag,
                  (bits & TodaysDateBit) != 0);
    }
}

// ==== The repeat count ===================================================================

void LBCreateController::setupRepeatPopupButton()
{
    // Needs both the pop-up and the window controller. Without either, the selection is left as it
    // is.
    if (!_repeatCountPopup || !_windowController)
        return;
    const QVariantMap info = layout();
    const qint64 type = controlsType(info);
    // A sheet's label count is rows times columns. A 3-column, 10-row sheet gives 30.
    const qint64 cells = Info::integer(info, Info::numRows) * Info::integer(info, Info::numColumns);
    qint64 count = _windowController->labelRepeatCount();
    const LBDocument* doc = _windowController->currentDocument();

    const bool singleSheetKind = Info::isEnvelopeType(type) || Info::isLetterheadType(type)
                                 || Info::isDiscLabelType(type) || Info::isRollLabelType(type);
    // Layouts with a single item per page and no multipage mode lose the full-sheet choice.
    if (singleSheetKind && doc && doc->multipageType() == 0) {
        // No full sheet to fill: the item goes, and the least count is one label.
        const int fullSheet = _repeatCountPopup->findData(FullSheetTag);
        if (fullSheet >= 0) {
            // Removes the full-sheet item, then the separator that has moved into its index. The
            // bounds check covers a pop-up that ends at that item.
            _repeatCountPopup->removeItem(fullSheet);
            if (fullSheet < _repeatCountPopup->count())
                _repeatCountPopup->removeItem(fullSheet);
        }
        // A stored count of 0, which means full sheet, becomes one label on these layouts.
        count = std::max<qint64>(count, 1);
    } else {
        // Back on a sheet after a single-sheet layout, the full sheet is offered again.
        if (_repeatCountPopup->findData(FullSheetTag) < 0)
            insertFullSheetItem(_repeatCountPopup);
        // A count of 0 or less, or one equal to the sheet's cell count, shows as "Full Sheet". On
        // a 30-label sheet, a count of 30 selects it.
        if (count <= 0 || count == cells) {
            _repeatCountPopup->setCurrentIndex(_repeatCountPopup->findData(FullSheetTag));
            numLabelsAction(_repeatCountPopup);
            return;
        }
    }
    // Counts above 5 have no permanent item, so one is inserted for them.
    if (count > LargestListedCount)
        insertNumLabelsInRepeatPopup(count);
    else
        _repeatCountPopup->setCurrentIndex(_repeatCountPopup->findData(count));
    // Calling the handler sets the window controller's count to match the selection, which
    // activated alone would not do.
    numLabelsAction(_repeatCountPopup);
}

void LBCreateController::insertNumLabelsInRepeatPopup(qint64 n)
{
    // Finds the 5 item. The extra count always sits right after it.
    const int after = _repeatCountPopup->findData(LargestListedCount);
    if (after < 0)
        return;
    const int position = after + 1;
    // A non-separator at that spot is an earlier extra count, and the new one replaces it. With
    // the default order, a count of 12 goes between "5 times" and the separator, and a later 20
    // replaces the 12.
    if (position < _repeatCountPopup->count() && !isSeparator(_repeatCountPopup, position))
        _repeatCountPopup->removeItem(position);
    _repeatCountPopup->insertItem(position, timesTitle(n), n);
    _repeatCountPopup->setCurrentIndex(position);
}

void LBCreateController::numLabelsAction(QComboBox* sender)
{
    if (!sender || !_windowController || sender->currentIndex() < 0)
        return;
    // For the "Other..." item this reads its placeholder tag. The role test below catches it
    // before that value is used as a count.
    const qint64 tag = sender->currentData().toLongLong();
    qint64 count = tag;
    if (tag == FullSheetTag) {
        const QVariantMap info = layout();
        // The full-sheet item stands for rows times columns, not for its stored value 0.
        count = Info::integer(info, Info::numRows) * Info::integer(info, Info::numColumns);
    } else if (sender->currentData(OtherCountItemRole).toBool()) {
        // Opens the panel instead of setting a count. The panel's buttons finish the choice.
        beginNumLabelsPanel();
        return;
    }
    // Sets the count only when it changes, so reselecting the same count does nothing.
    if (count != _windowController->labelRepeatCount())
        _windowController->setLabelRepeatCount(count);
}

void LBCreateController::beginNumLabelsPanel()
{
    // Prefers the window controller's window, then the main view's window. The panel is attached
    // as a sheet only when a window is found.
    QWidget* window = _windowController ? _windowController->window() : nullptr;
    if (!window && _mainView && _mainView->parentWidget())
        window = _mainView->window();
    QDialog* panel = numLabelsPanel();
    if (window && panel->parentWidget() != window)
        panel->setParent(window, Qt::Sheet);
    panel->setWindowModality(Qt::WindowModal);
    // Starts from the current count, at least 1, and selects it so typing replaces it.
    _numLabelsPanelField->setText(QString::number(
        std::max<qint64>(_windowController ? _windowController->labelRepeatCount() : 1, 1)));
    _numLabelsPanelField->selectAll();
    // open() shows the panel window-modally and returns at once. The result arrives through
    // numLabelsPanelAction.
    panel->open();
    _numLabelsPanelField->setFocus();
}

void LBCreateController::numLabelsPanelAction(qint64 buttonTag)
{
    // A count past the most a document keeps is that most: its products with the records
    // must not overflow.
    const qint64 value = std::min(numLabelsPanelField()->text().toLongLong(), Info::MaxRepeatCount);
    // Out first: re-selecting the count must not find the sheet still open.
    _numLabelsPanel->hide();
    // On cancel or a count below 1, the pop-up returns to the stored count, replacing the
    // "Other..." selection.
    if (buttonTag != 1 || value < 1) {
        setupRepeatPopupButton();
        return;
    }
    // Small counts select their permanent item. Larger ones get the inserted extra item.
    if (value <= LargestListedCount)
        _repeatCountPopup->setCurrentIndex(_repeatCountPopup->findData(value));
    else
        insertNumLabelsInRepeatPopup(value);
    if (_windowController && value != _windowController->labelRepeatCount())
        _windowController->setLabelRepeatCount(value);
}

// ==== The start label ====================================================================

std::pair<qint64, qint64> LBCreateController::clampedStartCell() const
{
    // Empty or unreadable text gives 0 and becomes 1. Too large a value becomes the last row or
    // column. std::clamp needs at least one row and one column.
    const qint64 row = std::clamp<qint64>(_startRowField->text().toLongLong(), 1, _labelRows);
    const qint64 column =
        std::clamp<qint64>(_startColumnField->text().toLongLong(), 1, _labelColumns);
    return {row, column};
}

void LBCreateController::startLabelAction(QObject* sender)
{
    // Both start fields and both signals lead to the same handling.
    Q_UNUSED(sender);
    LBDocument* doc = document();
    if (!doc)
        return;
    const QVariantMap info = layout();
    const auto [row, column] = clampedStartCell();
    const qint64 start = startLabelForCell(row, column, _labelRows, _labelColumns,
                                           Info::integer(info, Info::labelDirection));
    // The document is rewritten only when the start label actually changes.
    if (start != _startLabel) {
        _startLabel = start;
        QVariantMap changed = info;
        changed.insert(Info::startLabel, start);
        doc->setDimensionInfo(changed);
    }
    // Writes the clamped values back, so a typed 0 or a value past the edge shows the cell that
    // was applied.
    _startRowField->setText(QString::number(row));
    _startColumnField->setText(QString::number(column));
}

// ==== Options ============================================================================

void LBCreateController::optionsAction(QAction* item)
{
    LBDocument* doc = document();
    if (!item || !doc)
        return;
    QMenu* menu = _optionsPopup->menu();
    const qint64 tag = item->data().toLongLong();
    // The four FIM tags lie just above FIMTagBase, from FIMTagBase+1 to FIMTagBase+4.
    const bool fim = tag > FIMTagBase && tag <= FIMTagBase + 4;

    if (tag >= BarcodeAboveTag && tag <= BarcodeEnvelopeTag) {
        // The marked position chosen again turns the barcode off.
        const qint64 location = doc->postnetBarcodeLocation() == tag ? 0 : tag;
        doc->setPostnetBarcodeLocation(location);
        doc->updateChangeCount(platform::Document::ChangeDone);
        markOptions(menu, {BarcodeAboveTag, BarcodeBelowTag, BarcodeEnvelopeTag}, location);
    } else if (fim) {
        // The same toggle for FIM marks: the current mark chosen again becomes NoFIM.
        const qint64 type =
            doc->FIMType() == tag - FIMTagBase ? qint64(LBDocument::NoFIM) : tag - FIMTagBase;
        doc->setFIMType(type);
        doc->updateChangeCount(platform::Document::ChangeDone);
        markOptions(menu, {FIMTagBase + 1, FIMTagBase + 2, FIMTagBase + 3, FIMTagBase + 4},
                    FIMTagBase + type);
    } else if (tag == PageNumbersTag || tag == TodaysDateTag) {
        const qint64 bit = tag == PageNumbersTag ? PageNumbersBit : TodaysDateBit;
        // The mark is set from the document's bit, as its opposite, rather than left to the menu's
        // own toggle. The bits are then rebuilt from the marks below.
        item->setChecked((doc->drawAuxiliaryInfo() & bit) == 0);
    } else if (tag == LabelOutlinesTag || tag == DiscOutlinesTag) {
        const QString key = tag == LabelOutlinesTag ? HideLabelGridlinesKey : HideDiscGridlinesKey;
        // hidden is the new hide value, the opposite of the stored one. Saving it flips the
        // setting for the next rebuild.
        const bool hidden = !defaults().boolForKey(key);
        defaults().setBool(hidden, key);
        _drawLabelOutlinesInRenderingView = !hidden;
        // Retitles the item for its next use. The renderer gets the new setting from the view
        // update at the end.
        item->setText(platform::titleForMenuItem(layoutTitle(_drawLabelOutlinesInRenderingView)));
    } else if (tag == LeftToRightTag || tag == TopToBottomTag) {
        const qint64 direction = tag == TopToBottomTag ? Info::ColumnByColumn : 1;
        const QVariantMap info = layout();
        // The current direction as 1 or 2, compared with the direction chosen.
        const qint64 current =
            Info::integer(info, Info::labelDirection) == Info::ColumnByColumn ? 2 : 1;
        if (direction != current) {
            // The same row and column, counted in the new order.
            const auto [row, column] = clampedStartCell();
            _startLabel = startLabelForCell(row, column, _labelRows, _labelColumns, direction);
            QVariantMap changed = info;
            changed.insert(Info::labelDirection, direction);
            changed.insert(Info::startLabel, _startLabel);
            doc->setDimensionInfo(changed);
            _startRowField->setText(QString::number(row));
            _startColumnField->setText(QString::number(column));
        }
        // The chosen direction is marked even when it did not change, which undoes the menu's own
        // toggle of a marked item.
        markOptions(menu, {LeftToRightTag, TopToBottomTag},
                    direction == Info::ColumnByColumn ? TopToBottomTag : LeftToRightTag);
    }

    // Rebuilds the auxiliary bits from the two marks. Page numbers and date both marked gives 1 +
    // 2 = 3. An option missing from the menu adds 0.
    if (tag > BarcodeEnvelopeTag && !fim) {
        const QAction* pageNumbers = optionWithTag(menu, PageNumbersTag);
        const QAction* date = optionWithTag(menu, TodaysDateTag);
        const qint64 bits = (pageNumbers && pageNumbers->isChecked() ? PageNumbersBit : 0)
                            + (date && date->isChecked() ? TodaysDateBit : 0);
        const qint64 before = doc->drawAuxiliaryInfo();
        doc->setDrawAuxiliaryInfo(bits, true);
        // The bits are saved with the document: a change is an edit (none is undoable in
        // the preview).
        if (doc->drawAuxiliaryInfo() != before)
            doc->updateChangeCount(platform::Document::ChangeDone);
    }
    // Every option redraws the preview, including the choices that changed nothing.
    updateViewWithNewRenderingView(false);
}

// ==== Live addresses =====================================================================

void LBCreateController::liveAddressAction(QCheckBox* checkbox)
{
    // A null checkbox counts as off.
    const bool live = checkbox && checkbox->isChecked();
    showLiveAddressIcons(live);
    // The key records the opposite of the checkbox, because it stores "disabled".
    defaults().setBool(!live, DisableLiveAddressesKey);
}

void LBCreateController::showLiveAddressIcons(bool show)
{
    LBDocument* doc = document();
    if (!doc)
        return;
    // Visits every graphic on every page and layer. Only text boxes of a type above
    // OrdinaryTextBox show the address pop-up.
    for (qint64 page = 0; page < doc->numPages(); ++page) {
        const LBDocument::Page* layers = doc->graphicsOnPage(page);
        if (!layers)
            continue;
        for (const LBDocument::Layer& layer : *layers) {
            for (const std::shared_ptr<LBGraphic>& graphic : layer) {
                auto* box = dynamic_cast<LBTextArea*>(graphic.get());
                if (box && box->isTextBox() && box->textBoxType() > LBTextArea::OrdinaryTextBox)
                    box->setDrawAddressPopup(show);
            }
        }
    }
    // Repaints the page view so the icons appear or disappear at once.
    if (_pageView)
        _pageView->update();
}

void LBCreateController::setLiveAddressCheckboxEnabled(bool enabled)
{
    if (_liveAddressCheckbox)
        _liveAddressCheckbox->setEnabled(enabled);
}

// ==== The address menu ===================================================================

void LBCreateController::displayAddressMenuAtPoint(const QPointF& point)
{
    if (!_pageView)
        return;
    // One menu at a time: a button still waiting to go goes now.
    if (_addressMenuButton) {
        _addressMenuButton->deleteLater();
        _addressMenuButton = nullptr;
    }
    auto* button = new QPushButton(_pageView);
    button->setObjectName(QStringLiteral("AddressMenuButton"));
    button->setFlat(true);
    // (The click's point shows: the menu opens where the user clicked.)
    const QPoint onView = viewPointForDeskPoint(point);
    // A small flat button at the click's point in view coordinates gives the pop-up its anchor.
    button->setGeometry(QRect(onView, QSize(20, 20)));
    auto* menu = new QMenu(button);
    const QString table = QStringLiteral("FieldNameStrings");
    // The address the box shows for this contact, when one was chosen, is marked.
    qint64 current = -1;
    // The box is held weakly. If it is gone, or no contact is set, current stays -1 and no address
    // is marked.
    if (const auto* box = dynamic_cast<const LBTextArea*>(_textBoxForAddressMenu.lock().get());
        box && _contactUIDForAddressMenu)
        current = box->addressIndexForContactUID(*_contactUIDForAddressMenu, nullptr);
    // One address of the five: marked as a choice among them.
    auto* choices = new QActionGroup(menu);
    qint64 index = 0;
    for (const char* title :
         {"Primary Address", "1st Address", "2nd Address", "Home Address", "Work Address"}) {
        QAction* item = menu->addAction(platform::titleForMenuItem(
            platform::LocalizedString(QString::fromLatin1(title), table)));
        item->setActionGroup(choices);
        item->setCheckable(true);
        item->setChecked(index == current);
        // Each item's data is its index, from 0 for Primary to 4 for Work, in the order listed.
        item->setData(index++);
    }
    connect(menu, &QMenu::triggered, this,
            [this](QAction* item) { addressMenuAction(item->data().toLongLong()); });
    auto* cell = new LBBlankPopUpButtonCell(button);
    cell->setCreateController(this);
    cell->setMenu(menu);
    _addressMenuButton = button;
    button->show();
    // The pop-up is placed in global coordinates at the same point as the button.
    cell->popUp(_pageView->mapToGlobal(onView));
}

void LBCreateController::addressMenuAction(qint64 index)
{
    // Locks the weak reference. A box deleted while the menu was open gets nothing, but the
    // contact is still cleared and the preview refreshed.
    const std::shared_ptr<LBGraphic> graphic = _textBoxForAddressMenu.lock();
    if (auto* box = dynamic_cast<LBTextArea*>(graphic.get()); box && _contactUIDForAddressMenu) {
        box->setAddressIndex(index, *_contactUIDForAddressMenu);
        // Kept with the text box when the document is saved, so the choice is a change.
        if (LBDocument* doc = document())
            doc->updateChangeCount(platform::Document::ChangeDone);
    }
    // The contact is cleared after every choice, so the next menu has to set it again.
    _contactUIDForAddressMenu.reset();
    refreshRenderingView();
}

void LBCreateController::removeTextPopupButton()
{
    if (!_addressMenuButton)
        return;
    // deleteLater defers destruction to the event loop, because this can run while the button's
    // menu is still being handled.
    _addressMenuButton->deleteLater();
    _addressMenuButton = nullptr;
    _contactUIDForAddressMenu.reset();
}
