/*
 * Runs the fields drawer: a pane whose outline lists merge fields in three modes (Mine, Contacts,
 * Misc), read from the shared LBProcessState lists through a two-level item model. Choosing a row
 * shows its description and enables Insert, which types the field into the text being edited or,
 * with none, puts it on the page. Dragging a row goes through writeItems, which writes a barcode,
 * address block, picture or text field to the pasteboard. The Contacts list is built from the
 * contact store's properties, and each top-level node keeps its open state in its "expanded" key.
 * Notifications make other panes reload a rebuilt contacts list and redraw rows when imported
 * records change.
 */
#include "merge/LBFieldsController.h"

#include "canvas/LBFieldRanges.h"
#include "canvas/LBGraphicView.h"
#include "canvas/LBTextView.h"
#include "controls/LBFieldCell.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "merge/LBFieldOutlineView.h"
#include "merge/LBMergeServices.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FontManager.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SegmentedControl.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBImage.h"
#include "window/ApplicationServices.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using platform::ContactPersonPtr;
using platform::ContactPropertyType;
using FieldsList = LBProcessState::FieldsList;

namespace {

// The stored segment: 0 Mine, 1 Contacts, 2 Misc, in the order of the segment labels.
const QString kModeKey = QStringLiteral("Fields Drawer Mode");
const QString kFieldName = QStringLiteral("fieldName");
const QString kChildArray = QStringLiteral("childArray");
const QString kPropertyName = QStringLiteral("propertyName");
const QString kPropertyType = QStringLiteral("propertyType");
const QString kExpanded = QStringLiteral("expanded");
// Selector names of the options menu's items; the command table and validateMenuItem both key on
// them.
const QString kChooseMe = QStringLiteral("chooseMeAction:");
const QString kReadAddressBook = QStringLiteral("readAddressBookFields:");
// Posted (object: the controller) when the address-book list was rebuilt, so every other
// pane showing it reads it again.
const QString kFieldListsChanged = QStringLiteral("LBFieldListsChangedNotification");

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString misc(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("Miscellaneous"));
}

// The list and position a shown top-level row stands for; the list is null for none.
struct TopSlot
{
    QVariantList* list = nullptr;
    qsizetype index = 0;
};

// Must map rows just as shownTopLevelNodes builds them, because setNodeExpanded writes through the
// result. With 5 standard nodes, mode 1 row 3 is Standard[3] and row 5 is Custom[0].
TopSlot topSlot(qint64 mode, int row)
{
    switch (mode) {
    case 0: return {&LBProcessState::fieldsList(FieldsList::My), row};
    case 2: return {&LBProcessState::fieldsList(FieldsList::Misc), row};
    default: break;
    }
    QVariantList& standard = LBProcessState::fieldsList(FieldsList::Standard);
    if (row < standard.size())
        return {&standard, row};
    // Past the standard list: the address-book root, whatever the row.
    return {&LBProcessState::fieldsList(FieldsList::Custom), 0};
}

// The rows of the outline: the mode's top-level nodes, and below each its "childArray".
// Nothing is copied: every answer reads the shared lists, which the controller changes
// only between resets.
QVariantMap childAt(const QVariantMap& parent, int row)
{
    // A row out of range, or a parent without a child list, gives an empty map.
    return parent.value(kChildArray).toList().value(row).toMap();
}

// A copy of the image at half its opacity.
QImage dissolved(const QImage& image)
{
    // A null image comes back unchanged, so a caller still gets a null drag image.
    if (image.isNull())
        return image;
    // Drawn at 0.5 opacity into a transparent image of the same size and pixel ratio.
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(0.5);
    painter.drawImage(QPointF(0, 0), image);
    painter.end();
    return result;
}

// The field rows are 15 points high.
class FieldRowCell : public LBFieldCell
{
public:
    using LBFieldCell::LBFieldCell;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = LBFieldCell::sizeHint(option, index);
        size.setHeight(15);
        return size;
    }

protected:
    // A name on a background ends inside it (cut short with an ellipsis when it must): the
    // background stops 13 points inside the visible width, less its right cap.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        LBFieldCell::initStyleOption(option, index);
        // Only cells that draw the background images are narrowed; willDisplayCell decides that
        // before each row is drawn.
        if (!showImages())
            return;
        int scrolled = 0;
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(option->widget))
            scrolled = area->horizontalScrollBar()->maximum();
        // A right edge at 200 with a scroll maximum of 30 ends at 148.
        option->rect.setRight(option->rect.right() - scrolled - 22);
    }
};

} // namespace

// ==== The outline's model ==================================================================

class LBFieldsController::Model : public QAbstractItemModel
{
public:
    explicit Model(LBFieldsController& controller)
        : QAbstractItemModel(&controller), _controller(controller)
    {}

    // A reset with nothing between its two calls: the shared lists are changed before it, and the
    // view then asks for every row again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    QVariantMap node(const QModelIndex& index) const
    {
        if (!index.isValid())
            return {};
        // Rebuilt on each call from the controller's current mode, so a mode change needs only a
        // reset.
        const QVariantList top = shownTopLevelNodes(_controller._mode);
        // Top-level indexes carry internal id 0; a child carries its parent's row plus 1, so child
        // row 2 of top row 3 carries 4.
        if (index.internalId() == 0)
            return top.value(index.row()).toMap();
        return childAt(top.value(int(index.internalId() - 1)).toMap(), index.row());
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // The column must be 0 and the row within rowCount; anything else gives an invalid index.
        if (row < 0 || column != 0 || row >= rowCount(parent))
            return {};
        if (!parent.isValid())
            return createIndex(row, 0, quintptr(0));
        return createIndex(row, 0, quintptr(parent.row() + 1));
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        // The parent is rebuilt from the stored row: id 4 gives top-level row 3.
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return int(shownTopLevelNodes(_controller._mode).size());
        // Two levels: groups and their fields.
        if (parent.internalId() != 0)
            return 0;
        // A top-level node without a child array has no rows.
        return int(node(parent).value(kChildArray).toList().size());
    }

    int columnCount(const QModelIndex&) const override { return 1; }

    bool hasChildren(const QModelIndex& parent) const override
    {
        // The invisible root reports children even when the list is empty; rowCount decides what
        // shows.
        if (!parent.isValid())
            return true;
        // Only top-level groups open; children never have children.
        return parent.internalId() == 0 && isGroup(node(parent));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Only the display role is answered, with the import title when the document has one.
        return _controller.shownName(node(index));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Names are not editable; only fields are dragged.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!isGroup(node(index)))
            flags |= Qt::ItemIsDragEnabled;
        return flags;
    }

    QStringList mimeTypes() const override
    {
        QStringList types;
        // The types writeItems may declare, as MIME types.
        for (const QString& type : {LBPrintLinePboardType, platform::RTFDPboardType,
                                    LBQFieldPboardType, platform::StringPboardType})
            types.append(platform::mimeTypeForPasteboardType(type));
        return types;
    }

    // What a drag of the rows carries; nullptr when the first of them refuses.
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        // Every dragged row is collected, though writeItems reads only the first.
        QList<QVariantMap> nodes;
        for (const QModelIndex& index : indexes)
            nodes.append(node(index));
        // Owned by the unique_ptr until the write succeeds; a refusal frees it, and the null
        // result starts no drag.
        auto data = std::make_unique<QMimeData>();
        platform::Pasteboard pasteboard(data.get());
        if (!_controller.writeItems(nodes, pasteboard))
            return nullptr;
        return data.release();
    }

    // Copy only: a dragged field stays in the list.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    LBFieldsController& _controller;
};

// ==== Life cycle ===========================================================================

LBFieldsController::LBFieldsController(QObject* parent) : QObject(parent)
{
    // Any stored value outside 0 ... 2 falls back to Mine.
    _mode = defaults().integerForKey(kModeKey);
    if (_mode < 0 || _mode > 2)
        _mode = 0;
    // Registered under the selector names, so the options menu's items reach these methods through
    // tryToPerform.
    addCommand(kChooseMe, [this](QObject* sender) { chooseMeAction(sender); });
    addCommand(kReadAddressBook, [this](QObject* sender) { readAddressBookFields(sender); });
    // The widgets must exist before awakeFromNib lays them out and fills the outline.
    buildInterface();
    awakeFromNib();
}

LBFieldsController::~LBFieldsController()
{
    // _mainView has no parent and is deleted here, if it still exists; the event filter is removed
    // first so that no resize reaches drawerResized meanwhile.
    if (_mainView) {
        _mainView->removeEventFilter(this);
        delete _mainView.data();
    }
}

void LBFieldsController::buildInterface()
{
    _mainView = new QWidget;
    _mainView->setObjectName(QStringLiteral("FieldsDrawer"));
    _mainView->resize(250, 480);

    _segmentedControl = new platform::SegmentedControl(_mainView);
    platform::SegmentedCell* cell = _segmentedControl->cell();
    cell->setSegmentCount(3);
    cell->setLabel(misc("Mine"), 0);
    cell->setLabel(misc("Contacts"), 1);
    // (The import's question sends the user to "Misc" for the import fields.)
    cell->setLabel(misc("Misc"), 2);
    cell->setToolTip(misc("Fields of your own card and sender"), 0);
    cell->setToolTip(misc("Fields of the contacts"), 1);
    cell->setToolTip(misc("Dates, counters, imported columns, address blocks and barcodes"), 2);
    // _mode was clamped to 0 ... 2 above, so the index is a valid segment.
    _segmentedControl->setSelectedSegment(int(_mode));
    _segmentedControl->resize(_segmentedControl->sizeHint());

    _fieldTable = new LBFieldOutlineView(_mainView);
    // The model reads the controller's _mode and shownName, so it holds the controller rather than
    // a copy of any list.
    _model = new Model(*this);
    _fieldTable->setModel(_model);

    _insertFieldButton = new QPushButton(misc("Insert"), _mainView);
    _insertFieldButton->setToolTip(misc("Insert the field into the text being edited"));
    // Enabled later only by selectionDidChange, when a field rather than a group is selected.
    _insertFieldButton->setEnabled(false);
    _insertFieldButton->resize(_insertFieldButton->sizeHint());

    _optionsButton = new QToolButton(_mainView);
    _optionsButton->setAutoRaise(true);
    _optionsButton->setPopupMode(QToolButton::InstantPopup);
    _optionsButton->setText(QStringLiteral("\u2699"));
    _optionsButton->setToolTip(misc("Options"));
    buildOptionsMenu();
    _optionsButton->setMenu(_optionsMenu);
    _optionsButton->resize(_optionsButton->sizeHint());

    _descriptionText = new QLabel(_mainView);
    _descriptionText->setWordWrap(true);
    _descriptionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = _descriptionText->font();
    small.setPixelSize(11);
    _descriptionText->setFont(small);

    connect(_segmentedControl, &platform::SegmentedControl::activated, this,
            [this] { fieldsButtonAction(); });
    connect(_insertFieldButton, &QPushButton::clicked, this, [this] { insertFieldAction(); });
    // A double click on a field inserts it as Insert does (on a group it opens or closes
    // the group).
    connect(_fieldTable, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !isGroup(nodeForIndex(index)))
            insertFieldAction();
    });
    connect(_fieldTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionDidChange(); });
    connect(_fieldTable, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { itemDidExpand(index); });
    connect(_fieldTable, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { itemDidCollapse(index); });
}

void LBFieldsController::buildOptionsMenu()
{
    _optionsMenu = new QMenu(_optionsButton);
    // Each item carries its selector and is sent through tryToPerform with itself as sender, so
    // readAddressBookFields sees a non-null sender from the menu.
    const auto add = [this](const char* title, const QString& selector) {
        QAction* item = _optionsMenu->addAction(misc(title));
        platform::setActionSelector(item, selector);
        connect(item, &QAction::triggered, this,
                [this, item] { tryToPerform(platform::actionSelector(item), item); });
    };
    add("Set My Card\u2026", kChooseMe);
    add("Update Contact Fields", kReadAddressBook);
    // The enabled state is recomputed each time the menu opens, so Update Contact Fields follows
    // the current mode.
    connect(_optionsMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : _optionsMenu->actions())
            item->setEnabled(validateMenuItem(item));
    });
}

void LBFieldsController::awakeFromNib()
{
    // The pane follows the drawer's size.
    _mainView->installEventFilter(this);
    // With _mode set to 0 first, fieldsButtonAction sees a change and runs in full, reading the
    // address book for Contacts when needed; otherwise its equal-mode check would return before
    // reloading.
    const qint64 mode = _mode;
    if (mode == 1 || mode == 2) {
        // Prepared as if the user chose the mode.
        _mode = 0;
        _segmentedControl->setSelectedSegment(int(mode));
        fieldsButtonAction();
    } else {
        reloadOutline();
        expandList();
    }
    // Installs the row delegate before the view is given the controller.
    setTableFontSize();
    _fieldTable->setController(this);
    // Lays the pane out for its starting size, before any resize event arrives.
    drawerResized();
    // New records may bring new titles for the import fields' rows.
    _recordsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        LBImportedRecordsChangedNotification, nullptr,
        [this](const platform::Notification&) { _fieldTable->viewport()->update(); });
    // Another pane rebuilt the address-book list: its rows are new.
    _listsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kFieldListsChanged, nullptr, [this](const platform::Notification& notification) {
            // The poster has already reloaded and is skipped; others reload only while in
            // Contacts, and a pane in another mode reads the new list when it switches to
            // Contacts.
            if (notification.object != this && _mode == 1) {
                reloadOutline();
                expandList();
            }
        });
}

QWidget* LBFieldsController::mainView()
{
    return _mainView;
}

void LBFieldsController::setEditController(LBEditController* controller)
{
    // The typed pointer is used for calls; the second one tells whether the edit controller still
    // exists.
    _editController = controller;
    _editControllerObject = controller;
}

LBEditController* LBFieldsController::editController() const
{
    // Null once _editControllerObject no longer holds the controller, so every caller tests the
    // result.
    return _editControllerObject ? _editController : nullptr;
}

QAbstractItemModel* LBFieldsController::fieldModel() const
{
    return _model;
}

bool LBFieldsController::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the pane itself; the event then goes to the base filter, which does not stop
    // it.
    if (watched == _mainView && event->type() == QEvent::Resize)
        drawerResized();
    return QObject::eventFilter(watched, event);
}

void LBFieldsController::drawerResized()
{
    const int width = _mainView->width();
    const int height = _mainView->height();
    const QSize control = _segmentedControl->size();
    // Centred horizontally, 12 from the top, and never left of the pane's edge.
    _segmentedControl->move(std::max((width - control.width()) / 2, 0), 12);
    // The outline ends 136 above the bottom and is 195 shorter than the pane, so 59 stay
    // above it for the segmented control.
    const int outlineHeight = std::max(height - 195, 0);
    _fieldTable->setGeometry(8, height - 136 - outlineHeight, std::max(width - 16, 0),
                             outlineHeight);
    // For a 250 × 480 pane the outline is 285 high at y 59 and the buttons sit at y 352; the
    // description fills from below the buttons to 10 above the bottom.
    const int buttonsTop = height - 128;
    _insertFieldButton->move(8, buttonsTop);
    // Aligned 8 from the right edge, clamped at 0 for a narrow pane.
    _optionsButton->move(std::max(width - 8 - _optionsButton->width(), 0), buttonsTop);
    const int textTop = buttonsTop + _insertFieldButton->height() + 8;
    _descriptionText->setGeometry(10, textTop, std::max(width - 20, 0),
                                  std::max(height - 10 - textTop, 0));
}

// ==== Modes and actions ====================================================================

void LBFieldsController::setTableFontSize()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    _fieldTable->setFont(font);
    // The new delegate is installed before the old one is deleted, so the view never holds a
    // deleted delegate.
    auto* cell = new FieldRowCell(_fieldTable);
    _fieldTable->setItemDelegateForColumn(0, cell);
    delete _cell;
    _cell = cell;
}

void LBFieldsController::fieldsButtonAction()
{
    const int segment = _segmentedControl->selectedSegment();
    // -1 means no segment is selected; choosing the shown mode again does nothing, keeping its
    // selection and open groups.
    if (segment < 0 || segment == _mode)
        return;
    _mode = segment;
    // Stored at once, so the next controller opens in this mode.
    defaults().setInteger(_mode, kModeKey);
    // Contacts with no list built reads the address book first; the null sender leaves the new
    // root closed.
    if (_mode == 1 && !hasAddressBookRoot())
        readAddressBookFields(nullptr);
    reloadOutline();
    expandList();
}

void LBFieldsController::chooseMeAction(QObject* sender)
{
    Q_UNUSED(sender);
    if (ApplicationServices* services = ApplicationServices::shared())
        services->selectPrefPaneNamed(QStringLiteral("MePrefs"));
}

void LBFieldsController::readAddressBookFields(QObject* sender)
{
    platform::ContactStore* store = contactStore();
    // With no store there are no people: array, dictionary and multi-value properties then yield
    // no fields, and only plain properties do.
    const QList<ContactPersonPtr> people = store ? store->people() : QList<ContactPersonPtr>();
    const QVariantList nodes = addressBookFieldNodes(
        people, platform::ContactStore::allProperties(), &platform::ContactStore::typeOfProperty);
    // The shared list is replaced by a single root, so any earlier root and its open state are
    // lost.
    QVariantList& list = LBProcessState::fieldsList(FieldsList::Custom);
    list.clear();
    // The root opens when a sender, such as the menu item, asked for the update, and stays closed
    // when it is built for a mode switch.
    list.append(QVariantMap{{kFieldName, QStringLiteral("All Fields")},
                            {kExpanded, sender != nullptr},
                            {kChildArray, nodes}});
    reloadOutline();
    expandList();
    // Posted with this controller as the object, which its own observer skips.
    platform::NotificationCenter::defaultCenter().post(kFieldListsChanged, this);
}

bool LBFieldsController::validateMenuItem(QAction* item)
{
    const QString selector = platform::actionSelector(item);
    // Set My Card opens a preference pane through the application services, so it needs them.
    if (selector == kChooseMe)
        return ApplicationServices::shared() != nullptr;
    if (selector == kReadAddressBook)
        return _mode == 1;
    // Any other selector is disabled.
    return false;
}

namespace {

// A field's name as text, in the font chosen last.
platform::AttributedString nameText(const QString& name)
{
    QVariantMap attributes;
    // With no chosen font the text carries no font attribute.
    if (const std::optional<QFont> font = platform::FontManager::sharedFontManager().selectedFont())
        attributes.insert(platform::FontAttributeName, *font);
    return platform::AttributedString(name, attributes);
}

// The name carrying the field it stands for.
platform::AttributedString fieldText(const QString& name)
{
    platform::AttributedString field = nameText(name);
    // The field attribute covers the whole name.
    field.addAttribute(LBQFieldAttributeName, LBMergeServices::fieldAttributeForFieldString(name),
                       platform::Range(0, field.length()));
    return field;
}

} // namespace

void LBFieldsController::insertFieldAction()
{
    LBEditController* edit = editController();
    const QVariantMap node = selectedNode();
    const QString name = node.value(kFieldName).toString();
    // The tests that enable Insert, plus an edit controller; if any fails nothing happens.
    if (!edit || node.isEmpty() || isGroup(node) || name.isEmpty())
        return;
    // A text view as editor means text is being edited; any other editor, or none, puts the field
    // on the page instead.
    auto* editor = dynamic_cast<LBTextView*>(edit->editorView());
    if (!editor) {
        insertFieldOnPage(node);
        return;
    }
    // The field in the style being typed.
    QVariantMap attributes = editor->typingAttributes();
    // The field attribute is added to the typing style, so the inserted name matches the text
    // around it and is a field.
    attributes.insert(LBQFieldAttributeName, LBMergeServices::fieldAttributeForFieldString(name));
    // Inserted through the editor's user-change path, at the range that path reports.
    editor->replaceCharactersAsUser(editor->rangeForUserTextChange(),
                                    platform::AttributedString(name, attributes));
    // Typing goes on in the text, after the field, rather than to the Insert button.
    editor->setFocus(Qt::OtherFocusReason);
}

void LBFieldsController::insertFieldOnPage(const QVariantMap& node)
{
    // With no text being edited, Insert puts the field on the page as a drag of its row
    // would: a barcode, an address block or a picture as that graphic, any other field as
    // a new text box holding it, in the middle of the visible page.
    LBEditController* edit = editController();
    LBGraphicView* canvas = edit ? edit->selectedGraphicView() : nullptr;
    if (!canvas)
        return;
    QMimeData data;
    platform::Pasteboard pasteboard(&data);
    const bool inhibited = _inhibitCellBackground;
    const bool written = writeItems({node}, pasteboard);
    _inhibitCellBackground = inhibited; // no row is being drawn for a drag
    if (!written)
        return;
    // A graphic on the pasteboard (barcode, address block or picture) is pasted as graphics;
    // otherwise the field becomes a new text box.
    if (!pasteboard.availableTypeFromArray({LBPrintLinePboardType}).isNull()) {
        canvas->makeNewGraphicsFromPasteboard(pasteboard, QPointF(-1, -1), false);
        return;
    }
    const platform::AttributedString text = fieldText(node.value(kFieldName).toString());
    edit->insertTextBox(text);
    // The caret after the field, for what the user types next to it.
    if (auto* editor = dynamic_cast<LBTextView*>(edit->editorView())) {
        editor->setSelectedRange(platform::Range(text.length(), 0));
        editor->setFocus(Qt::OtherFocusReason);
    }
}

std::shared_ptr<LBTextArea>
LBFieldsController::textObjForPreformattedFieldStr(const QString& fieldName) const
{
    LBEditController* edit = editController();
    LBWindowController* window = edit ? edit->windowController() : nullptr;
    // Null without a window, as with no edit controller; writeItems then refuses an address block.
    return window ? window->textObjForPreformattedFieldStr(fieldName) : nullptr;
}

QString LBFieldsController::shownName(const QVariantMap& node) const
{
    const QString name = node.value(kFieldName).toString();
    LBEditController* edit = editController();
    LBWindowController* window = edit ? edit->windowController() : nullptr;
    const LBDocument* doc = window ? window->document() : nullptr;
    // A non-empty import title from the document replaces the node's name; otherwise the name
    // shows.
    const QString title =
        doc ? doc->importFieldTitle(node.value(kPropertyName).toString()) : QString();
    return title.isEmpty() ? name : title;
}

platform::ContactStore* LBFieldsController::contactStore() const
{
    LBEditController* edit = editController();
    LBWindowController* window = edit ? edit->windowController() : nullptr;
    // The store of the window's merge services when they are LBMergeServices; otherwise the shared
    // store.
    if (auto* services = window ? dynamic_cast<LBMergeServices*>(window->mergeServices()) : nullptr)
        return services->contactStore();
    return platform::ContactStore::sharedStore();
}

// ==== Expansion memory =====================================================================

void LBFieldsController::reloadOutline()
{
    _model->reset();
    // A reset clears the selection, so the description and the Insert button are brought in line
    // with it.
    selectionDidChange();
}

void LBFieldsController::expandList()
{
    // While this is set, the expand signals it causes record only their own node instead of saving
    // every row mid-restore.
    _expandingList = true;
    const QVariantList top = shownTopLevelNodes(_mode);
    // The address-book root is the last of mode 1's rows: it is expanded with the others.
    for (qsizetype row = top.size() - 1; row >= 0; --row) {
        // Rows open as their node's "expanded" key says; a missing key means closed.
        if (top.at(row).toMap().value(kExpanded).toBool())
            _fieldTable->expand(_model->index(int(row), 0, QModelIndex()));
    }
    _expandingList = false;
}

void LBFieldsController::saveExpandedList()
{
    // Records the view's state of every top-level row, not only the one that changed.
    const int rows = _model->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = _model->index(row, 0, QModelIndex());
        setNodeExpanded(index, _fieldTable->isExpanded(index));
    }
}

void LBFieldsController::setNodeExpanded(const QModelIndex& index, bool expanded)
{
    // Only top-level nodes open and close.
    if (!index.isValid() || index.parent().isValid())
        return;
    const TopSlot slot = topSlot(_mode, index.row());
    // A row past its list's end, such as mode 1 with no address-book root, writes nothing.
    if (!slot.list || slot.index >= slot.list->size())
        return;
    QVariantMap node = slot.list->at(slot.index).toMap();
    // The write is skipped only when the key already holds the same value; a missing key is
    // written, even as false.
    if (node.value(kExpanded).toBool() == expanded && node.contains(kExpanded))
        return;
    // The map is a copy, so it is stored back into the shared list at the slot topSlot found.
    node.insert(kExpanded, expanded);
    (*slot.list)[slot.index] = node;
}

void LBFieldsController::itemDidExpand(const QModelIndex& index)
{
    setNodeExpanded(index, true);
    // A user's open or close saves every row; during expandList only the node itself is recorded.
    if (!_expandingList)
        saveExpandedList();
}

void LBFieldsController::itemDidCollapse(const QModelIndex& index)
{
    setNodeExpanded(index, false);
    if (!_expandingList)
        saveExpandedList();
}

// ==== The outline's data ===================================================================

QVariantList LBFieldsController::shownTopLevelNodes(qint64 mode)
{
    switch (mode) {
    case 0: return LBProcessState::fieldsList(FieldsList::My);
    case 2: return LBProcessState::fieldsList(FieldsList::Misc);
    default: break;
    }
    // A copy of the standard list with the root appended; the shared list itself is not extended.
    QVariantList nodes = LBProcessState::fieldsList(FieldsList::Standard);
    // The address-book list has one root; a list with more (written elsewhere) shows its
    // first.
    if (hasAddressBookRoot())
        nodes.append(LBProcessState::fieldsList(FieldsList::Custom).first());
    return nodes;
}

bool LBFieldsController::hasAddressBookRoot()
{
    const QVariantList& custom = LBProcessState::fieldsList(FieldsList::Custom);
    // The root must be a map; when the first element is anything else, Contacts shows only the
    // standard list.
    return !custom.isEmpty() && custom.first().typeId() == QMetaType::QVariantMap;
}

QVariantMap LBFieldsController::nodeForIndex(const QModelIndex& index) const
{
    return _model->node(index);
}

bool LBFieldsController::isGroup(const QVariantMap& node)
{
    // A node is a group because it has a child array, even an empty one.
    return node.contains(kChildArray);
}

QVariantMap LBFieldsController::selectedNode() const
{
    const QItemSelectionModel* selection = _fieldTable->selectionModel();
    const QModelIndexList selected = selection ? selection->selectedRows() : QModelIndexList();
    // Only the first selected row counts.
    return selected.isEmpty() ? QVariantMap() : nodeForIndex(selected.first());
}

void LBFieldsController::selectionDidChange()
{
    const QVariantMap node = selectedNode();
    // With no selection, or no "fieldDesc", the description is emptied.
    _descriptionText->setText(node.value(QStringLiteral("fieldDesc")).toString());
    _insertFieldButton->setEnabled(!node.isEmpty() && !isGroup(node));
}

void LBFieldsController::willDisplayCell(LBFieldCell* cell, const QModelIndex& index, bool selected)
{
    // Consumed by the next cell drawn: that one cell shows no background, and later cells are
    // decided normally.
    if (_inhibitCellBackground) {
        // The row drawn for a drag shows no background.
        _inhibitCellBackground = false;
        cell->setShowImages(false);
        return;
    }
    const QVariantMap node = nodeForIndex(index);
    // Groups, empty nodes and selected rows draw no background images.
    const bool show = !node.isEmpty() && !isGroup(node) && !selected;
    cell->setShowImages(show);
    if (!show)
        return;
    // The fields of the first group (mode 0: of the my-fields list; mode 1: of the standard
    // list) have backgrounds of their own.
    const QModelIndex parent = index.parent();
    // Only children of top-level row 0; in mode 1 that row is the first standard group only when
    // the standard list is not empty, and the address-book root otherwise.
    const bool firstGroup =
        parent.isValid() && parent.row() == 0 && !parent.parent().isValid()
        && (_mode == 0
            || (_mode == 1 && !LBProcessState::fieldsList(FieldsList::Standard).isEmpty()));
    // The first group's fields use BlockLeft, BlockMiddle and BlockRight, with a 1 appended in
    // mode 1 (BlockLeft1); every other field uses FieldLeft, FieldMiddle and FieldRight.
    const QString prefix = firstGroup ? QStringLiteral("Block") : QStringLiteral("Field");
    const QString suffix = firstGroup && _mode == 1 ? QStringLiteral("1") : QString();
    const auto image = [&](const char* part) {
        return platform::Image::imageNamed(prefix + QLatin1String(part) + suffix);
    };
    cell->setImageLeft(image("Left"), image("Middle"), image("Right"));
}

// ==== Dragging fields out ==================================================================

bool LBFieldsController::writeItems(const QList<QVariantMap>& nodes,
                                    platform::Pasteboard& pasteboard)
{
    // Only the first node is written; any further rows of a drag are ignored.
    if (nodes.isEmpty())
        return false;
    const QVariantMap& node = nodes.first();
    const QString name = node.value(kFieldName).toString();
    if (node.isEmpty() || isGroup(node) || name.isEmpty())
        return false;
    const QString property = node.value(kPropertyName).toString();

    // A barcode field is dragged as a barcode graphic, and nothing else.
    if (node.value(kPropertyType).toLongLong() == 12) {
        // Only the graphic type is declared; no text or field data goes with a barcode.
        const std::shared_ptr<LBBarcodeImage> barcode = barcodeImageForPropertyName(property);
        pasteboard.declareTypes({LBPrintLinePboardType});
        pasteboard.setData(LBDocument::dataForGraphics(LBDocument::Layer{barcode}),
                           LBPrintLinePboardType);
        return true;
    }
    // A pre-formatted address block is dragged as its text box.
    if (property == QLatin1String("kLBPreformattedAddressProperty")) {
        const std::shared_ptr<LBTextArea> text = textObjForPreformattedFieldStr(name);
        if (!text)
            return false; // no window to lay the block out for
        pasteboard.declareTypes({LBPrintLinePboardType});
        pasteboard.setData(LBDocument::dataForGraphics(LBDocument::Layer{text}),
                           LBPrintLinePboardType);
        return true;
    }

    // A picture property gives a sample image graphic, offered as a graphic and as the field text;
    // any other field is offered only as text and field data.
    const std::shared_ptr<LBGraphic> picture = pictureGraphicForProperty(property);
    if (picture) {
        pasteboard.declareTypes(
            {LBPrintLinePboardType, platform::RTFDPboardType, LBQFieldPboardType});
        pasteboard.setData(LBDocument::dataForGraphics(LBDocument::Layer{picture}),
                           LBPrintLinePboardType);
    } else {
        pasteboard.declareTypes({platform::RTFDPboardType, LBQFieldPboardType});
    }
    // The name as text, and the field that goes on it.
    const platform::AttributedString field = fieldText(name);
    // The plain name in the chosen font is the attributed string; the field range data carries the
    // name with its field attribute.
    pasteboard.setAttributedString(nameText(name));
    pasteboard.setData(LBFieldRangeData(field, platform::Range(0, field.length())),
                       LBQFieldPboardType);
    // Only this path sets the flag: barcodes, address blocks and refusals leave the next cell's
    // background as it is.
    _inhibitCellBackground = true;
    return true;
}

std::shared_ptr<LBGraphic>
LBFieldsController::pictureGraphicForProperty(const QString& propertyName) const
{
    qint64 type = 0;
    // For the contact picture the mode decides: Mine gives my picture, any other mode the
    // contact's.
    if (propertyName == QLatin1String("kLBQPictureProperty"))
        type = _mode == 0 ? LBImage::MyPicture : LBImage::ContactPicture;
    else if (propertyName == QLatin1String("kLBQIdentityLogoProperty"))
        type = LBImage::LogoPicture;
    else if (propertyName == QLatin1String("kLBQIdentitySignatureProperty"))
        type = LBImage::SignaturePicture;
    else
        return nullptr;
    auto image = std::make_shared<LBImage>();
    const platform::ImagePtr sample = platform::Image::imageNamed(LBImage::samplePictureName(type));
    image->setImage(sample, LBGraphic::FillImageType);
    image->setSpecialImageType(type);
    // The bounds are the sample image's size, or 10 × 10 when no sample image is found.
    image->setBoundsNoOtherChanges(QRectF(QPointF(), sample ? sample->size() : QSizeF(10, 10)));
    return image;
}

QImage LBFieldsController::dragImageForNode(const QVariantMap& node) const
{
    const QString name = node.value(kFieldName).toString();
    // Groups, empty nodes and unnamed nodes have no drag image.
    if (node.isEmpty() || isGroup(node) || name.isEmpty())
        return QImage();
    const QString property = node.value(kPropertyName).toString();
    QImage image;
    if (property == QLatin1String("kLBPreformattedAddressProperty")) {
        if (const std::shared_ptr<LBTextArea> text = textObjForPreformattedFieldStr(name)) {
            // The picture changes the graphic it is made of: a copy of it.
            const std::shared_ptr<LBGraphic> copy = text->copy();
            if (const platform::ImagePtr picture =
                    copy->copyToImageWithScale(1.0, 1.0, false, true))
                image = picture->forcedBitmapImageRep();
        }
    } else if (node.value(kPropertyType).toLongLong() == 12) {
        const std::shared_ptr<LBBarcodeImage> barcode = barcodeImageForPropertyName(property);
        // A barcode without a fill image leaves the image null, and dissolved returns it null.
        if (const platform::ImagePtr picture = barcode->imageOfType(LBGraphic::FillImageType))
            image = picture->forcedBitmapImageRep();
    } else {
        // The name in the font chosen last, 10 points wider than the text.
        const QFont font =
            platform::FontManager::sharedFontManager().selectedFont().value_or(QFont());
        const QFontMetricsF metrics(font);
        // A name 41.3 wide in a font 14.2 high gives 52 × 15 points, multiplied by the device
        // pixel ratio in pixels.
        const QSizeF size(std::ceil(metrics.horizontalAdvance(name)) + 10,
                          std::ceil(metrics.height()));
        // Without an application object the ratio is 1.
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        image = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(QPointF(), size), Qt::AlignCenter, name);
    }
    return dissolved(image);
}

// ==== Barcode fields =======================================================================

qint32 LBFieldsController::barcodeTypeForPropertyName(const QString& propertyName)
{
    // A name's position in this table is the barcode type returned: kLBCode39Property gives 0,
    // kLBCode128Property 1.
    static const char* const names[] = {"kLBCode39Property",
                                        "kLBCode128Property",
                                        "kLBCode39ExtendedProperty",
                                        "kLBInterleaved2of5Property",
                                        "kLBIndustrial2of5Property",
                                        "kLBUPCAProperty",
                                        "kLBUPCEProperty",
                                        "kLBEAN13Property",
                                        "kLBEAN8Property",
                                        "kLBPOSTNETProperty",
                                        "kLBModifiedPlesseyProperty",
                                        "kLBModifiedPlesseyHexProperty",
                                        "kLBCodabarProperty",
                                        "kLBRoyalMailProperty",
                                        "kLBPLANETProperty",
                                        "kLBJapanPostProperty"};
    for (qint32 type = 0; type < qint32(std::size(names)); ++type) {
        if (propertyName == QLatin1String(names[type]))
            return type;
    }
    // An unknown property gets the POSTNET type rather than failing.
    return LBPOSTNETBarcode;
}

std::shared_ptr<LBBarcodeImage>
LBFieldsController::barcodeImageForPropertyName(const QString& propertyName)
{
    // Only the four postal types read their data from the contact's code field.
    const qint32 type = barcodeTypeForPropertyName(propertyName);
    std::shared_ptr<LBBarcodeImage> barcode = LBBarcodeImage::withBarcodeType(type);
    // The postal codes take their text from the contact.
    if (type == LBPOSTNETBarcode || type == LBRoyalMailBarcode || type == LBPLANETBarcode
        || type == LBJapanPostBarcode)
        barcode->setBarcodeDataSource(LBBarcodeImage::ContactCodeField);
    // The bounds match the barcode's own image size.
    barcode->setBoundsNoOtherChanges(QRectF(QPointF(), barcode->barcodeImageSize()));
    return barcode;
}

// ==== The address-book list ================================================================

namespace {

// Labels and counts of one multi-value property over the people.
struct MultiSummary
{
    QStringList labels;        // first-seen order, no repeats, empty ones left out
    qsizetype maxCount = 0;    // the most values one person has
    qsizetype maxElements = 0; // multi-value arrays: the most elements of one value
    QStringList keys;          // multi-value dictionaries: keys of every value, first-seen
};

void appendUnique(QStringList& list, const QString& item)
{
    if (!item.isEmpty() && !list.contains(item))
        list.append(item);
}

MultiSummary summarize(const QList<ContactPersonPtr>& people, const QString& property)
{
    MultiSummary summary;
    for (const ContactPersonPtr& person : people) {
        const std::optional<platform::ContactMultiValue> values =
            person ? person->multiValue(property) : std::nullopt;
        if (!values)
            continue;
        summary.maxCount = std::max(summary.maxCount, values->count());
        for (const platform::ContactMultiValue::Entry& entry : values->entries) {
            appendUnique(summary.labels, entry.label);
            // toList() is empty for a value that is not a list and toMap() for one that is not a
            // map, so one pass serves both multi-array and multi-dictionary properties.
            summary.maxElements = std::max(summary.maxElements, entry.value.toList().size());
            const QVariantMap dictionary = entry.value.toMap();
            for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
                appendUnique(summary.keys, it.key());
        }
    }
    return summary;
}

QString localized(const QString& name)
{
    return platform::ContactStore::localizedPropertyOrLabel(name);
}

QVariantMap fieldNode(const QString& fieldName, const QString& property, qint64 type,
                      bool isMultiple)
{
    // isMultiple is stored as 1 or 0 rather than as a bool.
    return {{kFieldName, fieldName},
            {kPropertyName, property},
            {kPropertyType, type},
            {QStringLiteral("isMultiple"), isMultiple ? 1 : 0}};
}

// A node choosing a value by position (1-based "indexNum") or by label.
QVariantMap byPosition(QVariantMap node, qsizetype i)
{
    node.insert(QStringLiteral("selectionType"), 1);
    // Stored 1-based: position 0 becomes indexNum 1.
    node.insert(QStringLiteral("indexNum"), qint64(i + 1));
    return node;
}

QVariantMap byLabel(QVariantMap node, const QString& label)
{
    node.insert(QStringLiteral("selectionType"), 2);
    node.insert(QStringLiteral("labelName"), label);
    return node;
}

QVariantMap withArrayIndex(QVariantMap node, qsizetype j)
{
    // Unlike indexNum, arrayIndexNum is 0-based.
    node.insert(QStringLiteral("arrayIndexNum"), qint64(j));
    return node;
}

QVariantMap withKey(QVariantMap node, const QString& key)
{
    node.insert(QStringLiteral("propertyKey"), key);
    return node;
}

} // namespace

QVariantList LBFieldsController::addressBookFieldNodes(const QList<ContactPersonPtr>& people,
                                                       const QStringList& properties,
                                                       const PropertyTypeOf& typeOf)
{
    using namespace platform;
    // One bucket per kind of property; they are joined in this order before sorting.
    QVariantList plain, dictionaries, arrays, multis, multiDictionaries, multiArrays;
    const QString number = QStringLiteral("%1.%2");
    for (const QString& property : properties) {
        const qint64 type = typeOf(property);
        const QString name = localized(property);
        // Arrays: one field per position up to the longest array any person has. A longest array
        // of 2 gives "Name.1" and "Name.2" with arrayIndexNum 0 and 1.
        if (type == ContactArrayProperty) {
            qsizetype count = 0;
            for (const ContactPersonPtr& person : people)
                count = std::max(count, person ? person->value(property).toList().size() : 0);
            for (qsizetype i = 0; i < count; ++i)
                arrays.append(withArrayIndex(
                    fieldNode(number.arg(name, QString::number(i + 1)), property, 4, false), i));
        } else if (type == ContactDictionaryProperty) {
            // Dictionaries: one field per key any person uses, named "Name.key", in first-seen
            // order.
            QStringList keys;
            for (const ContactPersonPtr& person : people) {
                const QVariantMap value = person ? person->value(property).toMap() : QVariantMap();
                for (auto it = value.cbegin(); it != value.cend(); ++it)
                    appendUnique(keys, it.key());
            }
            for (const QString& key : std::as_const(keys))
                dictionaries.append(
                    withKey(fieldNode(number.arg(name, key), property, 5, false), key));
        } else if (type == ContactMultiArrayProperty) {
            // Multi-arrays: every position times every element, then every label times every
            // element. Two values of up to 3 elements with 2 labels give 6 plus 6 fields, such as
            // "Name.1.3" and "Name.<label>.2".
            const MultiSummary s = summarize(people, property);
            for (qsizetype i = 0; i < s.maxCount; ++i)
                for (qsizetype j = 0; j < s.maxElements; ++j)
                    multiArrays.append(
                        withArrayIndex(byPosition(fieldNode(QStringLiteral("%1.%2.%3")
                                                                .arg(name, QString::number(i + 1),
                                                                     QString::number(j + 1)),
                                                            property, 4, true),
                                                  i),
                                       j));
            for (const QString& label : s.labels)
                for (qsizetype j = 0; j < s.maxElements; ++j)
                    multiArrays.append(withArrayIndex(
                        byLabel(fieldNode(QStringLiteral("%1.%2.%3")
                                              .arg(name, localized(label), QString::number(j + 1)),
                                          property, 4, true),
                                label),
                        j));
        } else if (type == ContactMultiDictionaryProperty) {
            // Multi-dictionaries: for each key, one field per position and one per label, named
            // after the key rather than the property.
            const MultiSummary s = summarize(people, property);
            // Named from the key as stored.
            for (const QString& key : s.keys) {
                for (qsizetype i = 0; i < s.maxCount; ++i)
                    multiDictionaries.append(
                        withKey(byPosition(fieldNode(number.arg(key, QString::number(i + 1)),
                                                     property, 5, true),
                                           i),
                                key));
                for (const QString& label : s.labels)
                    multiDictionaries.append(withKey(
                        byLabel(fieldNode(number.arg(key, localized(label)), property, 5, true),
                                label),
                        key));
            }
        } else if (type & ContactMultiValueMask) {
            // Reached only by multi-value types not matched above; phone fields get kind 14 and
            // the rest 0.
            const MultiSummary s = summarize(people, property);
            const qint64 kind = property == ContactPhoneProperty ? 14 : 0;
            for (qsizetype i = 0; i < s.maxCount; ++i)
                multis.append(byPosition(
                    fieldNode(number.arg(name, QString::number(i + 1)), property, kind, true), i));
            for (const QString& label : s.labels)
                multis.append(byLabel(
                    fieldNode(number.arg(name, localized(label)), property, kind, true), label));
        } else {
            // Any other property is a single field under its localized name.
            plain.append(fieldNode(name, property, 0, false));
        }
    }
    QVariantList nodes = plain + dictionaries + arrays + multis + multiDictionaries + multiArrays;
    // Stable and case-insensitive: names equal apart from case keep the bucket order above and,
    // within a bucket, the order of the properties.
    std::stable_sort(nodes.begin(), nodes.end(), [](const QVariant& a, const QVariant& b) {
        return QString::compare(a.toMap().value(kFieldName).toString(),
                                b.toMap().value(kFieldName).toString(), Qt::CaseInsensitive)
               < 0;
    });
    return nodes;
}
