// The chooser's widgets ("LayoutSheetL", built in code): one page a step, each showing the
// controller's state and passing the user's actions back. Nothing is decided here.

#include "layouts/LBLayoutSheetController.h"

#include "controls/LBImageButton.h"
#include "controls/LBTableCells.h"
#include "layouts/LBLayoutItem.h"
#include "layouts/LBPaperSizeController.h"
#include "layouts/LBTemplateObject.h"
#include "platform/drawing/Image.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

using Controller = LBLayoutSheetController;

// The sheet table's rows.
class PaperStyleModel : public QAbstractTableModel
{
public:
    // Flat, one-column table of the controller's catalogue rows. It keeps no data of its own and
    // asks the controller on every call.
    explicit PaperStyleModel(Controller& controller) : _controller(controller) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Only the invisible root has rows: the table has no child rows.
        return parent.isValid() ? 0 : int(_controller.numberOfRows());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return _controller.rowText(index.row());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        // Rows the controller will not select stay enabled but cannot be selected.
        if (_controller.shouldSelectRow(index.row()))
            flags |= Qt::ItemIsSelectable;
        return flags;
    }
    void reload()
    {
        // An empty reset makes the table ask again for the row count and every row's text.
        beginResetModel();
        endResetModel();
    }

private:
    Controller& _controller;
};

// The template browser's items: each template's picture (made when its cell is first
// drawn) under its title. The picture has the template's own shape, fitted into the
// chooser's template cell size: the cell lays it on a white card of that shape.
class TemplateModel : public QAbstractListModel
{
public:
    // List model over a copy of the controller's templates, with each template's picture cached
    // until the list changes.
    explicit TemplateModel(Controller& controller) : _controller(controller) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_shown.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows past the copy can be asked for while a view catches up after a reset.
        if (!index.isValid() || index.row() >= _shown.size())
            return {};
        LBTemplateObject& item = *_shown.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item.imageTitle();
        if (role == Qt::DecorationRole)
            return miniature(item);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // Shows the chooser's current templates, unless they are the ones shown.
    void reload()
    {
        // The same templates keep their cached pictures and the browser's selection. Any change
        // drops the whole cache.
        if (_shown == _controller.templates())
            return;
        beginResetModel();
        _shown = _controller.templates();
        // Pictures are keyed by template address. _shown keeps each template alive, so a key
        // cannot outlive its template before this clear.
        _pictures.clear();
        endResetModel();
    }

private:
    // Builds and caches a picture on the first request for each template. A template still
    // unreadable gets no cache entry.
    QImage miniature(LBTemplateObject& item) const
    {
        const auto cached = _pictures.constFind(&item);
        if (cached != _pictures.cend())
            return *cached;
        const double edge = Controller::templateCellSize();
        const QSizeF paper = item.blankPaperSize();
        QImage picture;
        if (paper.width() > 0) {
            // A blank: white paper of its shape (the chooser gives it in the cell's size).
            picture = QImage(QSizeF(paper.width(), paper.height()).toSize().expandedTo({1, 1}),
                             QImage::Format_RGB32);
            picture.fill(Qt::white);
        } else if (const std::shared_ptr<platform::Image> image = item.imageRepresentation()) {
            const QImage bitmap = image->forcedBitmapImageRep();
            // The empty image is returned without caching, so the next paint tries the template
            // again.
            if (bitmap.isNull())
                return picture; // not readable yet: tried again at the next paint
            // Fitted into an edge-by-edge square, keeping its shape: an image twice as wide as
            // high comes out edge wide and edge/2 high.
            picture =
                bitmap.scaled(int(edge), int(edge), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else {
            // A design without a preview still shows as a card under its title.
            picture = QImage(int(edge * 3 / 4), int(edge * 3 / 4), QImage::Format_RGB32);
            picture.fill(Qt::white);
        }
        // The picture is measured in the cell's own units, with no screen scaling.
        picture.setDevicePixelRatio(1.0);
        _pictures.insert(&item, picture);
        return picture;
    }

    Controller& _controller;
    QList<std::shared_ptr<LBTemplateObject>> _shown;
    // Mutable, since pictures are made and stored from the const data().
    mutable QHash<const LBTemplateObject*, QImage> _pictures;
};

// A project button: its picture under its title, a second picture while pressed, the
// title white while pressed.
LBImageButton* makeProjectButton(const QString& title, QWidget* parent)
{
    // Bold title and a fixed 120 by 120 size. The images string starts unpressed, and refresh()
    // sets each button's string from the controller's choice.
    auto* button = new LBImageButton(parent);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setTitle(title);
    button->setComponentImageString(QStringLiteral("Project0|Project1"));
    button->setAlternateTitleColor(Qt::white);
    button->setFixedSize(120, 120);
    return button;
}

// A "-" item becomes a separator, which takes an index like any item, so the combo box's indices
// match the controller's item indices one for one.
void fillPopUp(QComboBox* box, const Controller::PopUp& popUp)
{
    box->clear();
    for (const QString& item : popUp.items) {
        if (item == QLatin1String("-"))
            box->insertSeparator(box->count());
        else
            box->addItem(item);
    }
    box->setCurrentIndex(int(popUp.selected));
}

// Plain push button with its parent; callers choose its signals and auto-default.
QPushButton* button(const QString& title, QWidget* parent)
{
    return new QPushButton(title, parent);
}

// The close button says what it does: a new document's chooser closes the new document with
// it, while the chooser of a change of layout only cancels the change.
QString closeButtonTitle(const Controller& controller)
{
    // The title follows the controller's new-document flag; refresh() sets it again on every close
    // button.
    return Controller::dialogString(controller.isNewDocumentLayout() ? QStringLiteral("Close")
                                                                     : QStringLiteral("Cancel"));
}

} // namespace

// The widgets of one chooser; owned by its dialog.
// The outline of design folders: the chooser's root rows ("All", "Blank" and the found
// folders), and below each folder its sub-folders, read when first shown.
class DesignFolderModel : public QAbstractItemModel
{
public:
    // Tree model of design folders. Each index holds its LBLayoutItem pointer, and a root row's
    // pointer may be null, in which case its title comes from the controller.
    explicit DesignFolderModel(Controller& controller) : _controller(controller) {}

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // Only column 0 and non-negative rows exist.
        if (column != 0 || row < 0)
            return QModelIndex();
        if (!parent.isValid()) {
            if (row >= _controller.outlineRootRowCount())
                return QModelIndex();
            return createIndex(row, 0, _controller.outlineRootItem(row));
        }
        auto* item = static_cast<LBLayoutItem*>(parent.internalPointer());
        // Rows past a folder's children, or under a root row with no item, give no index.
        if (!item || row >= item->numberOfChildren())
            return QModelIndex();
        return createIndex(row, 0, item->childAtIndex(row));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        // Root rows have no parent. A sub-folder's row is its place among its parent's children,
        // or the root row of a top-level folder.
        auto* item =
            child.isValid() ? static_cast<LBLayoutItem*>(child.internalPointer()) : nullptr;
        LBLayoutItem* parentItem = item ? item->parent() : nullptr;
        if (!parentItem)
            return QModelIndex();
        if (LBLayoutItem* grandparent = parentItem->parent())
            return createIndex(int(grandparent->children().indexOf(parentItem)), 0, parentItem);
        return createIndex(int(rootRowOf(parentItem)), 0, parentItem);
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return int(_controller.outlineRootRowCount());
        auto* item = static_cast<LBLayoutItem*>(parent.internalPointer());
        // A negative child count is shown as none.
        return item ? int(std::max<qint64>(item->numberOfChildren(), 0)) : 0;
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        auto* item = static_cast<LBLayoutItem*>(index.internalPointer());
        if (item)
            return Controller::outlineTitle(*item);
        // Reached only for root rows without an item, by the row number.
        return _controller.outlineRootTitle(index.row());
    }
    // The root row a folder lies under, -1 for none.
    qint64 rootRowOf(LBLayoutItem* item) const
    {
        while (item && item->parent())
            item = item->parent();
        for (qint64 row = 0; row < _controller.outlineRootRowCount(); ++row) {
            if (_controller.outlineRootItem(row) == item)
                return row;
        }
        return -1;
    }
    void reload()
    {
        // The tree then asks again for every row, closing what was open.
        beginResetModel();
        endResetModel();
    }

private:
    Controller& _controller;
};

// Builds one dialog's four step pages and keeps them in line with the controller. Each user action
// goes to a controller method, and each changed() from the controller redraws everything through
// refresh().
class LayoutSheetViews : public QObject
{
public:
    LayoutSheetViews(Controller& controller, QDialog& dialog);
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row of buttons under a step: a leading button on the left (none when its title
    // is empty), then Go Back (when asked for), the close button and the default button.
    struct ButtonBar
    {
        QPushButton* back = nullptr;
        QPushButton* close = nullptr;
        QPushButton* next = nullptr;
    };
    ButtonBar addButtonBar(QWidget* page, QBoxLayout* layout, const QString& leadingTitle,
                           void (Controller::*leading)(), bool withBack, const QString& nextTitle,
                           void (Controller::*next)());
    QWidget* makeProjectTypePage();
    QWidget* makeFormatPage();
    QWidget* makeTemplatePage();
    QWidget* makeCustomSizePage();
    void runNameSheet();
    // Shows or hides the note over the template browser, as it has designs or none.
    void updateNoDesignNote();

    Controller& _controller;
    QDialog& _dialog;
    // Set while refresh() writes into the widgets. Signals those writes raise are then not sent
    // back to the controller.
    bool _refreshing = false;
    // refresh() shows page number step, so the pages are added in the order of the step values.
    QStackedWidget* _stack = nullptr;
    struct ProjectButtonEntry
    {
        qint64 type;
        LBImageButton* button;
    };
    // Each project button with the project type it selects, read back by refresh() to set its
    // picture and title colour.
    QList<ProjectButtonEntry> _projectButtons;
    QComboBox* _manufacturerPopup = nullptr;
    QComboBox* _labelTypePopup = nullptr;
    QWidget* _labelFormatControls = nullptr;
    QWidget* _formatUnits = nullptr;
    QRadioButton* _usUnits = nullptr;
    QRadioButton* _metricUnits = nullptr;
    QLineEdit* _search = nullptr;
    QTableView* _paperStyleTable = nullptr;
    PaperStyleModel* _paperStyleModel = nullptr;
    QLabel* _preview = nullptr;
    QRadioButton* _portraitButton = nullptr;
    QRadioButton* _landscapeButton = nullptr;
    QLabel* _modelsTitle = nullptr;
    QPlainTextEdit* _models = nullptr;
    QPushButton* _standardGoBackButton = nullptr;
    QPushButton* _standardCloseButton = nullptr;
    QPushButton* _standardContinueButton = nullptr;
    QSplitter* _splitView = nullptr;
    QTreeView* _folderList = nullptr;
    QLabel* _customPreview = nullptr;
    QLabel* _labelOverflowWarning = nullptr;
    DesignFolderModel* _folderModel = nullptr;
    // The folder rows and root items the outline was last read for. refresh() reloads the outline
    // only when these differ.
    QStringList _shownFolderRows;
    QLabel* _templatePrompt = nullptr;
    QLineEdit* _templateSearch = nullptr;
    QListView* _templateBrowser = nullptr;
    // Said over the browser while it shows no design: why Choose stays disabled.
    QLabel* _noDesignNote = nullptr;
    TemplateModel* _templateModel = nullptr;
    QPushButton* _chooseDesignButton = nullptr;
    QWidget* _templateUnits = nullptr;
    QRadioButton* _usPaper = nullptr;
    QRadioButton* _a4Paper = nullptr;
    QRadioButton* _pagePortrait = nullptr;
    QRadioButton* _pageLandscape = nullptr;
    QComboBox* _customLayoutPopup = nullptr;
    QWidget* _paneHolder = nullptr;
    QPushButton* _customGoBackButton = nullptr;
    QPushButton* _customCloseButton = nullptr;
    QPushButton* _chooseCustomDesignButton = nullptr;
    // Every step's close button, and its default button, by step.
    QList<QPushButton*> _closeButtons;
    QList<QPushButton*> _defaultButtons;
    // The step last shown; -1 before the first.
    qint64 _shownStep = -1;
};

LayoutSheetViews::LayoutSheetViews(Controller& controller, QDialog& dialog)
    : QObject(&dialog), _controller(controller), _dialog(dialog)
{
    _dialog.setWindowTitle(Controller::layoutSheetString(QStringLiteral("Choose a Layout")));
    auto* layout = new QVBoxLayout(&_dialog);
    // No margins, so the stacked pages fill the client area the controller sizes.
    layout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(&_dialog);
    layout->addWidget(_stack);
    _stack->addWidget(makeProjectTypePage());
    _stack->addWidget(makeFormatPage());
    _stack->addWidget(makeTemplatePage());
    _stack->addWidget(makeCustomSizePage());
    // The dialog's resizes go into the controller's frame, and the split view's into its pane
    // widths, through eventFilter.
    _dialog.installEventFilter(this);
    _splitView->installEventFilter(this);
    connect(&_controller, &Controller::changed, this, &LayoutSheetViews::refresh);
    // The controls' connections name these views as their context: the views go first when
    // the dialog goes, and a list whose current row changes while its widgets are taken
    // down must not reach them then.
    // Closing the sheet is the close button.
    connect(&_dialog, &QDialog::rejected, this, [this] {
        // Ignored while refresh() is running.
        if (!_refreshing)
            _controller.closeDocumentAction();
    });
    // First fill from the controller's state before the dialog is shown.
    refresh();
}

LayoutSheetViews::ButtonBar LayoutSheetViews::addButtonBar(QWidget* page, QBoxLayout* layout,
                                                           const QString& leadingTitle,
                                                           void (Controller::*leading)(),
                                                           bool withBack, const QString& nextTitle,
                                                           void (Controller::*next)())
{
    // Layout: the leading button at the left, a stretch, then Go Back, the close button and the
    // default button at the right.
    auto* bar = new QHBoxLayout;
    QList<QPushButton*> made;
    // With no leading method there is no leading button, and leadingTitle is not used.
    if (leading) {
        QPushButton* first = button(leadingTitle, page);
        made.append(first);
        connect(first, &QPushButton::clicked, &_controller, leading);
        bar->addWidget(first);
    }
    bar->addStretch();
    ButtonBar buttons;
    if (withBack) {
        buttons.back = button(Controller::dialogString(QStringLiteral("Go Back")), page);
        made.append(buttons.back);
        connect(buttons.back, &QPushButton::clicked, &_controller, &Controller::goBackAction);
        bar->addWidget(buttons.back);
    }
    buttons.close = button(closeButtonTitle(_controller), page);
    // Every step's close button goes to closeDocumentAction and is kept, so refresh() can retitle
    // them all.
    connect(buttons.close, &QPushButton::clicked, &_controller, &Controller::closeDocumentAction);
    _closeButtons.append(buttons.close);
    bar->addWidget(buttons.close);
    buttons.next = button(nextTitle, page);
    made << buttons.close << buttons.next;
    // Return goes to the shown step's default button (refresh()) whatever has the keys: none
    // takes Return for having them (a button that has them takes Space), nor the dialog's
    // one default button from the step shown.
    for (QPushButton* each : std::as_const(made))
        each->setAutoDefault(false);
    // The default button of this page: refresh() makes it the dialog's default when its step is
    // shown.
    _defaultButtons.append(buttons.next);
    connect(buttons.next, &QPushButton::clicked, &_controller, next);
    bar->addWidget(buttons.next);
    layout->addLayout(bar);
    return buttons;
}

QWidget* LayoutSheetViews::makeProjectTypePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title =
        new QLabel(Controller::layoutSheetString(QStringLiteral("Choose a project type:")));
    QFont font = title->font();
    // The title is 1.3 times the page's font size, in bold.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto* buttons = new QHBoxLayout;
    // One button for each project type projectTypeAction accepts, in the order shown.
    const std::pair<qint64, const char*> kinds[] = {
        {Controller::AddressLabelsProject, "Labels"},
        {Controller::EnvelopesProject, "Envelopes"},
        {Controller::LetterheadProject, "Letterhead"},
        {Controller::MatchedSetsProject, "Matched Sets"},
        {Controller::DiscLabelsProject, "Disc Labels"},
    };
    for (const auto& [type, name] : kinds) {
        LBImageButton* projectButton =
            makeProjectButton(Controller::layoutSheetString(QString::fromLatin1(name)), page);
        connect(projectButton, &QAbstractButton::clicked, this,
                [this, type = type] { _controller.projectTypeAction(type); });
        buttons->addWidget(projectButton);
        _projectButtons.append({type, projectButton});
    }
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    // The first step has no Go Back. Its leading button opens an existing file.
    addButtonBar(page, layout, Controller::layoutSheetString(QStringLiteral("Open Existing…")),
                 &Controller::openFileAction, false,
                 Controller::dialogString(QStringLiteral("Continue")), &Controller::continueAction);
    return page;
}

QWidget* LayoutSheetViews::makeFormatPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* makers = new QHBoxLayout;
    makers->addWidget(new QLabel(Controller::layoutSheetString(QStringLiteral("Manufacturer:"))));
    _manufacturerPopup = new QComboBox(page);
    makers->addWidget(_manufacturerPopup, 1);
    left->addLayout(makers);
    _labelFormatControls = new QWidget(page);
    auto* types = new QHBoxLayout(_labelFormatControls);
    types->setContentsMargins(0, 0, 0, 0);
    types->addWidget(new QLabel(Controller::layoutSheetString(QStringLiteral("Label Type:"))));
    _labelTypePopup = new QComboBox(_labelFormatControls);
    types->addWidget(_labelTypePopup, 1);
    left->addWidget(_labelFormatControls);
    _formatUnits = new QWidget(page);
    auto* units = new QHBoxLayout(_formatUnits);
    units->setContentsMargins(0, 0, 0, 0);
    // Both radio buttons share _formatUnits as parent, so Qt makes them exclusive of each other.
    _usUnits = new QRadioButton(Controller::layoutSheetString(QStringLiteral("US")), _formatUnits);
    _metricUnits =
        new QRadioButton(Controller::layoutSheetString(QStringLiteral("Metric")), _formatUnits);
    units->addWidget(_usUnits);
    units->addWidget(_metricUnits);
    units->addStretch();
    left->addWidget(_formatUnits);
    _search = new QLineEdit(page);
    _search->setPlaceholderText(Controller::layoutSheetString(QStringLiteral("Search")));
    _search->setClearButtonEnabled(true);
    left->addWidget(_search);
    _paperStyleTable = new QTableView(page);
    _paperStyleModel = new PaperStyleModel(_controller);
    // The table owns the model, so it goes when the table goes.
    _paperStyleModel->setParent(_paperStyleTable);
    _paperStyleTable->setModel(_paperStyleModel);
    _paperStyleTable->horizontalHeader()->hide();
    _paperStyleTable->horizontalHeader()->setStretchLastSection(true);
    _paperStyleTable->verticalHeader()->hide();
    // Rows are 6 pixels taller than the font's line height.
    _paperStyleTable->verticalHeader()->setDefaultSectionSize(
        _paperStyleTable->fontMetrics().height() + 6);
    _paperStyleTable->setShowGrid(false);
    _paperStyleTable->setAlternatingRowColors(true);
    _paperStyleTable->setSelectionMode(QAbstractItemView::SingleSelection);
    _paperStyleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    _paperStyleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(_paperStyleTable, 1);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    _preview = new QLabel(page);
    // 232 by 232, the size refresh() scales previews down to.
    _preview->setFixedSize(232, 232);
    _preview->setFrameShape(QFrame::StyledPanel);
    right->addWidget(_preview);
    auto* orientation = new QHBoxLayout;
    _portraitButton =
        new QRadioButton(Controller::layoutSheetString(QStringLiteral("Portrait")), page);
    _landscapeButton =
        new QRadioButton(Controller::layoutSheetString(QStringLiteral("Landscape")), page);
    orientation->addWidget(_portraitButton);
    orientation->addWidget(_landscapeButton);
    right->addLayout(orientation);
    _modelsTitle = new QLabel(Controller::layoutSheetString(QStringLiteral("Compatible with:")));
    right->addWidget(_modelsTitle);
    _models = new QPlainTextEdit(page);
    _models->setReadOnly(true);
    _models->setFixedWidth(232);
    right->addWidget(_models, 1);
    columns->addLayout(right);
    layout->addLayout(columns, 1);

    const ButtonBar buttons = addButtonBar(
        page, layout, Controller::layoutSheetString(QStringLiteral("Custom Size…")),
        &Controller::customSizeAction, true, Controller::dialogString(QStringLiteral("Continue")),
        &Controller::continueAction);
    _standardGoBackButton = buttons.back;
    _standardCloseButton = buttons.close;
    _standardContinueButton = buttons.next;

    // activated is raised only by the user, not by refresh()'s setCurrentIndex. A new maker resets
    // the label type to 0 before the controller acts.
    connect(_manufacturerPopup, &QComboBox::activated, this, [this](int index) {
        _controller.setManufacturerPopupSelection(index);
        _controller.setLabelTypePopupSelection(0);
        _controller.manufacturerAction();
    });
    connect(_labelTypePopup, &QComboBox::activated, this, [this](int index) {
        _controller.setLabelTypePopupSelection(index);
        _controller.labelTypeAction();
    });
    connect(_usUnits, &QRadioButton::clicked, this, [this] {
        _controller.setFormatUnitsColumn(0);
        _controller.formatUnitsTypeAction();
    });
    connect(_metricUnits, &QRadioButton::clicked, this, [this] {
        _controller.setFormatUnitsColumn(1);
        _controller.formatUnitsTypeAction();
    });
    connect(_portraitButton, &QRadioButton::clicked, this,
            [this] { _controller.orientationButtonAction(true); });
    connect(_landscapeButton, &QRadioButton::clicked, this,
            [this] { _controller.orientationButtonAction(false); });
    // textEdited comes only from typing, so refresh()'s setText does not search again.
    connect(_search, &QLineEdit::textEdited, &_controller, &Controller::searchPaperCode);
    // selectRow in refresh() also moves the current row, hence the guard. No current row sends -1.
    connect(_paperStyleTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!_refreshing)
                    _controller.selectRow(current.isValid() ? current.row() : -1);
            });
    // A double click on a row continues as the Continue button would.
    connect(_paperStyleTable, &QTableView::doubleClicked, &_controller,
            &Controller::continueAction);
    return page;
}

QWidget* LayoutSheetViews::makeTemplatePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    _templatePrompt = new QLabel(page);
    _templateSearch = new QLineEdit(page);
    _templateSearch->setPlaceholderText(Controller::layoutSheetString(QStringLiteral("Search")));
    _templateSearch->setClearButtonEnabled(true);
    _templateSearch->setMaximumWidth(200);
    top->addWidget(_templatePrompt, 1);
    top->addWidget(_templateSearch);
    layout->addLayout(top);
    // textChanged is raised by refresh()'s setText too, so that case is skipped.
    connect(_templateSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!_refreshing)
            _controller.searchTemplateName(text);
    });
    _splitView = new QSplitter(Qt::Horizontal, page);
    _folderList = new QTreeView(_splitView);
    _folderModel = new DesignFolderModel(_controller);
    _folderModel->setParent(_folderList);
    _folderList->setModel(_folderModel);
    _folderList->setHeaderHidden(true);
    _folderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _templateBrowser = new QListView(_splitView);
    _templateModel = new TemplateModel(_controller);
    _templateModel->setParent(_templateBrowser);
    _templateBrowser->setModel(_templateModel);
    _templateBrowser->setViewMode(QListView::IconMode);
    _templateBrowser->setDragEnabled(false);
    _templateBrowser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _templateBrowser->setSelectionMode(QAbstractItemView::SingleSelection);
    _templateBrowser->setUniformItemSizes(true);
    // Pictures up to 120 pixels on a 150 by 160 grid, the size the cell draws each card in.
    _templateBrowser->setIconSize(QSize(120, 120));
    _templateBrowser->setGridSize(QSize(150, 160));
    // Each design on a white card with a soft shadow, framed when chosen, its title below.
    auto* cell = new LBTemplateCell(_templateBrowser);
    cell->setCellSize(_templateBrowser->gridSize());
    _templateBrowser->setItemDelegate(cell);
    _templateBrowser->setMovement(QListView::Static);
    _templateBrowser->setResizeMode(QListView::Adjust);
    _templateBrowser->setStyleSheet(
        QStringLiteral("QListView { background: rgb(170, 178, 188); }"));
    // A child of the viewport, laid over it and kept to its size by eventFilter.
    _noDesignNote = new QLabel(_templateBrowser->viewport());
    _noDesignNote->setAlignment(Qt::AlignCenter);
    _noDesignNote->setWordWrap(true);
    _noDesignNote->setStyleSheet(QStringLiteral("color: white; margin: 24px;"));
    _noDesignNote->hide();
    _templateBrowser->viewport()->installEventFilter(this);
    _splitView->setChildrenCollapsible(true);
    layout->addWidget(_splitView, 1);
    _templateUnits = new QWidget(page);
    auto* units = new QHBoxLayout(_templateUnits);
    units->setContentsMargins(0, 0, 0, 0);
    // All four buttons end up children of _templateUnits. The two groups make paper and
    // orientation separate exclusive choices.
    auto* paper = new QButtonGroup(_templateUnits);
    _usPaper = new QRadioButton(Controller::layoutSheetString(QStringLiteral("US Letter")));
    _a4Paper = new QRadioButton(Controller::layoutSheetString(QStringLiteral("A4")));
    paper->addButton(_usPaper);
    paper->addButton(_a4Paper);
    auto* orientation = new QButtonGroup(_templateUnits);
    _pagePortrait = new QRadioButton(Controller::layoutSheetString(QStringLiteral("Portrait")));
    _pageLandscape = new QRadioButton(Controller::layoutSheetString(QStringLiteral("Landscape")));
    orientation->addButton(_pagePortrait);
    orientation->addButton(_pageLandscape);
    for (QRadioButton* radio : {_usPaper, _a4Paper})
        units->addWidget(radio);
    units->addSpacing(24);
    for (QRadioButton* radio : {_pagePortrait, _pageLandscape})
        units->addWidget(radio);
    units->addStretch();
    layout->addWidget(_templateUnits);
    connect(_usPaper, &QRadioButton::clicked, this, [this] {
        _controller.setTemplateUnitsColumn(0);
        _controller.templateUnitsTypeAction();
    });
    connect(_a4Paper, &QRadioButton::clicked, this, [this] {
        _controller.setTemplateUnitsColumn(1);
        _controller.templateUnitsTypeAction();
    });
    connect(_pagePortrait, &QRadioButton::clicked, this,
            [this] { _controller.pageOrientationAction(Controller::PortraitColumn); });
    connect(_pageLandscape, &QRadioButton::clicked, this,
            [this] { _controller.pageOrientationAction(Controller::LandscapeColumn); });
    // Only the Choose button is kept, since refresh() enables it from the controller.
    _chooseDesignButton =
        addButtonBar(page, layout, Controller::layoutSheetString(QStringLiteral("Custom Size…")),
                     &Controller::customSizeAction, true,
                     Controller::dialogString(QStringLiteral("Choose")),
                     &Controller::chooseDesignAction)
            .next;
    // A drag of the divider reports the folder list's new width.
    connect(_splitView, &QSplitter::splitterMoved, this,
            [this] { _controller.splitViewDidResizeSubviews(_splitView->sizes().value(0)); });
    connect(_folderList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A root row is passed by its row number; a sub-folder by its root row and the
                // folder itself. No current row sends -1.
                if (_refreshing)
                    return;
                if (!current.isValid()) {
                    _controller.selectOutlineRow(-1);
                    return;
                }
                auto* item = static_cast<LBLayoutItem*>(current.internalPointer());
                if (!current.parent().isValid())
                    _controller.selectOutlineRow(current.row());
                else
                    _controller.selectOutlineRow(_folderModel->rootRowOf(item), item);
            });
    connect(_templateBrowser->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The template's row in the browser is its index among the controller's templates;
                // none is -1.
                if (!_refreshing)
                    _controller.setSelectedTemplate(current.isValid() ? current.row() : -1);
            });
    connect(_templateBrowser, &QListView::doubleClicked, this,
            [this] { _controller.chooseDesignAction(); });
    return page;
}

QWidget* LayoutSheetViews::makeCustomSizePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    _customLayoutPopup = new QComboBox(page);
    layout->addWidget(_customLayoutPopup);
    auto* middle = new QHBoxLayout;
    _paneHolder = new QWidget(page);
    // An empty holder: refresh() moves the pane's view into it once the pane exists.
    new QVBoxLayout(_paneHolder);
    middle->addWidget(_paneHolder, 1);
    _customPreview = new QLabel(page);
    _customPreview->setFixedSize(232, 232);
    _customPreview->setAlignment(Qt::AlignCenter);
    middle->addWidget(_customPreview, 0, Qt::AlignTop);
    layout->addLayout(middle, 1);
    _labelOverflowWarning = new QLabel(
        Controller::layoutSheetString(QStringLiteral("The labels do not fit on the page.")), page);
    _labelOverflowWarning->setStyleSheet(QStringLiteral("color: rgb(180, 0, 0);"));
    // The sheet's height is fixed on this step: the warning keeps its line while hidden, so
    // that showing it does not move the form the user is typing in.
    QSizePolicy warningPolicy = _labelOverflowWarning->sizePolicy();
    // The hidden warning keeps its line, so the form does not move when it appears.
    warningPolicy.setRetainSizeWhenHidden(true);
    _labelOverflowWarning->setSizePolicy(warningPolicy);
    layout->addWidget(_labelOverflowWarning);
    // No leading button on this step.
    const ButtonBar buttons = addButtonBar(page, layout, QString(), nullptr, true,
                                           Controller::dialogString(QStringLiteral("Choose")),
                                           &Controller::chooseDesignAction);
    _customGoBackButton = buttons.back;
    _customCloseButton = buttons.close;
    _chooseCustomDesignButton = buttons.next;
    connect(_customLayoutPopup, &QComboBox::activated, this, [this](int index) {
        // A command that is not offered puts the shown item back from the controller instead.
        if (!_controller.validateMenuItem(index)) {
            refresh();
            return;
        }
        _controller.customLayoutAction(index);
        // New and Rename leave the name sheet open, which is asked for right away.
        if (_controller.nameSheetOpen())
            runNameSheet();
    });
    return page;
}

void LayoutSheetViews::runNameSheet()
{
    bool ok = false;
    // Modal, starting from the controller's text. OK saves the name as typed, and cancel puts the
    // pop-up back.
    const QString name = QInputDialog::getText(
        &_dialog, Controller::layoutSheetString(QStringLiteral("Custom Layout")),
        Controller::layoutSheetString(QStringLiteral("Name:")), QLineEdit::Normal,
        _controller.nameSheetText(), &ok);
    if (ok)
        _controller.saveCustomNameAction(name);
    else
        _controller.cancelCustomNameAction();
}

void LayoutSheetViews::updateNoDesignNote()
{
    // The note shows only while the browser has no designs. Its text says whether the search or
    // the installed designs are why.
    const bool none = _templateModel->rowCount() == 0;
    if (none) {
        const QString search = _controller.templateSearchText().trimmed();
        _noDesignNote->setText(
            search.isEmpty()
                ? Controller::layoutSheetString(QStringLiteral("No designs of this kind are "
                                                               "installed."))
                : Controller::layoutSheetString(QStringLiteral("No design matches \u201c%1\u201d."))
                      .arg(search));
        _noDesignNote->setGeometry(_templateBrowser->viewport()->rect());
    }
    _noDesignNote->setVisible(none);
}

bool LayoutSheetViews::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the note covering the viewport as it resizes.
    if (event->type() == QEvent::Resize && watched == _templateBrowser->viewport())
        _noDesignNote->setGeometry(_templateBrowser->viewport()->rect());
    // Resizes that refresh() makes are not sent back to the controller.
    if (event->type() == QEvent::Resize && !_refreshing) {
        if (watched == &_dialog) {
            // The dialog's new size goes into the frame, keeping the frame's top left.
            _controller.setSheetFrame(
                QRectF(_controller.sheetFrame().topLeft(), QSizeF(_dialog.size())));
        } else if (watched == _splitView) {
            const Controller::SplitWidths widths =
                _controller.splitViewResizeSubviews(_splitView->width(), _splitView->handleWidth());
            _splitView->setSizes({int(widths.left), int(widths.right)});
            _controller.splitViewDidResizeSubviews(widths.left);
        }
    }
    // The event is never consumed; the widgets still get it.
    return QObject::eventFilter(watched, event);
}

void LayoutSheetViews::refresh()
{
    // A changed() emitted while the controller is called during refresh() does not start another.
    if (_refreshing)
        return;
    _refreshing = true;
    const qint64 step = _controller.shownStep();
    // A step of -1 keeps the page shown.
    if (step >= 0)
        _stack->setCurrentIndex(int(step));
    // Default button and focus change only when the step changes, so refreshes within a step do
    // not move the keys.
    if (step >= 0 && step != _shownStep) {
        _shownStep = step;
        // Return goes on with the step as its default button does; the keys start where the
        // step is worked: the sheet list, the designs, else that button.
        QPushButton* defaultButton = _defaultButtons.value(int(step));
        if (defaultButton)
            defaultButton->setDefault(true);
        QWidget* start = nullptr;
        switch (step) {
        case Controller::ProjectTypeStep: start = defaultButton; break;
        case Controller::FormatStep: start = _paperStyleTable; break;
        case Controller::TemplateStep: start = _templateBrowser; break;
        default: break; // (the custom size's form, as its pane lays it out)
        }
        if (start)
            start->setFocus(Qt::OtherFocusReason);
    }
    const QSizeF minimum = _controller.minimumSize();
    const QSizeF maximum = _controller.maximumSize();
    _dialog.setMinimumSize(minimum.toSize());
    // An empty maximum leaves the dialog free to grow.
    _dialog.setMaximumSize(maximum.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)
                                             : maximum.toSize());
    _dialog.resize(_controller.sheetFrame().size().toSize());

    for (const ProjectButtonEntry& entry : std::as_const(_projectButtons)) {
        entry.button->setComponentImageString(_controller.projectButtonImages(entry.type));
        entry.button->setTitleColor(
            _controller.projectButtonImages(entry.type).startsWith(QLatin1String("Project1"))
                ? Qt::white
                : Qt::black);
    }

    const qint64 type = _controller.selectedProjectType();
    fillPopUp(_manufacturerPopup, _controller.manufacturerPopup());
    fillPopUp(_labelTypePopup, _controller.labelTypePopup());
    // The label type pop-up is for disc labels and types from address labels on. The units buttons
    // are for envelopes, which have no search.
    _labelFormatControls->setVisible(type == Controller::DiscLabelsProject
                                     || type >= Controller::AddressLabelsProject);
    _formatUnits->setVisible(type == Controller::EnvelopesProject);
    _usUnits->setChecked(_controller.formatUnitsColumn() == 0);
    _metricUnits->setChecked(_controller.formatUnitsColumn() == 1);
    _search->setVisible(type != Controller::EnvelopesProject);
    // Text is set only when it differs, so typing keeps its cursor.
    if (_search->text() != _controller.searchText())
        _search->setText(_controller.searchText());
    _paperStyleModel->reload();
    // The controller's row is selected and scrolled into view; with no row, the table keeps its
    // selection.
    if (_controller.selectedRow() >= 0) {
        _paperStyleTable->selectRow(int(_controller.selectedRow()));
        _paperStyleTable->scrollTo(_paperStyleModel->index(int(_controller.selectedRow()), 0));
    }
    // For envelopes the controller's flag is shown inverted: a landscape flag checks Portrait.
    const bool landscapeShown = type == Controller::EnvelopesProject
                                    ? !_controller.landscapeOrientationSelected()
                                    : _controller.landscapeOrientationSelected();
    _portraitButton->setChecked(!landscapeShown);
    _landscapeButton->setChecked(landscapeShown);
    QImage miniature = _controller.previewImage();
    // A landscape miniature is drawn upright with its shadow to the left: turned a quarter
    // to the left, the shadow falls below the page.
    if (_controller.previewTurned() && !miniature.isNull())
        miniature = miniature.transformed(QTransform().rotate(-90));
    // Previews are only ever scaled down into 232 by 232, never up.
    if (!miniature.isNull() && (miniature.width() > 232 || miniature.height() > 232))
        miniature = miniature.scaled(232, 232, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    _preview->setAlignment(Qt::AlignCenter);
    _preview->setPixmap(QPixmap::fromImage(miniature));
    const QString models = _controller.selectedPrinterModels();
    _modelsTitle->setVisible(!models.isEmpty());
    _models->setVisible(!models.isEmpty());
    _models->setPlainText(models);
    _standardContinueButton->setEnabled(_controller.continueEnabled());
    const bool sheetMode = _controller.sheetMode();
    // In sheet mode the format step has no Go Back and its Continue reads Choose.
    _standardGoBackButton->setVisible(!sheetMode);
    _customGoBackButton->setVisible(sheetMode || _controller.isNewDocumentLayout());
    if (sheetMode)
        _standardContinueButton->setText(Controller::dialogString(QStringLiteral("Choose")));
    for (QPushButton* close : std::as_const(_closeButtons))
        close->setText(closeButtonTitle(_controller));

    _templatePrompt->setText(_controller.templatePrompt());
    if (_templateSearch->text() != _controller.templateSearchText())
        _templateSearch->setText(_controller.templateSearchText());
    // The outline is read again only when its folders changed, keeping what is open.
    QStringList folderRows = _controller.designFolderRows();
    // The outline's key is the folder rows plus each root item's address as a number, so new root
    // items also reload it.
    for (qint64 row = 0; row < _controller.outlineRootRowCount(); ++row)
        folderRows << QString::number(quintptr(_controller.outlineRootItem(row)));
    if (folderRows != _shownFolderRows) {
        _shownFolderRows = folderRows;
        _folderModel->reload();
    }
    // Only a root row is made current here: when the selected item is a sub-folder, the tree keeps
    // its own current row.
    if (_controller.selectedOutlineItem()
        == _controller.outlineRootItem(_controller.selectedOutlineRow()))
        _folderList->setCurrentIndex(
            _folderModel->index(int(_controller.selectedOutlineRow()), 0, QModelIndex()));
    _templateModel->reload();
    updateNoDesignNote();
    // A template index of -1 gives an invalid index, which clears the browser's current item.
    _templateBrowser->setCurrentIndex(_templateModel->index(int(_controller.selectedTemplate())));
    _chooseDesignButton->setEnabled(_controller.chooseDesignEnabled());
    _templateUnits->setVisible(_controller.showsTemplateUnits());
    _usPaper->setChecked(_controller.templateUnitsColumn() == 0);
    _a4Paper->setChecked(_controller.templateUnitsColumn() == 1);
    _pagePortrait->setChecked(_controller.pageOrientationColumn() == Controller::PortraitColumn);
    _pageLandscape->setChecked(_controller.pageOrientationColumn() == Controller::LandscapeColumn);

    fillPopUp(_customLayoutPopup, _controller.customLayoutPopup());
    // fillPopUp made the items afresh, enabled. The commands not offered now are disabled again.
    if (auto* items = qobject_cast<QStandardItemModel*>(_customLayoutPopup->model())) {
        for (int i = 0; i < items->rowCount(); ++i) {
            if (!_controller.validateMenuItem(i))
                items->item(i)->setEnabled(false);
        }
    }
    _chooseCustomDesignButton->setEnabled(_controller.chooseCustomDesignEnabled());
    if (LBPaperSizeController* pane = _controller.paperSizeController())
        _labelOverflowWarning->setText(pane->overflowWarning());
    // The warning shows only once the pane exists and its grid leaves Choose disabled.
    _labelOverflowWarning->setVisible(_controller.paperSizeController()
                                      && !_controller.chooseCustomDesignEnabled());
    QImage custom = _controller.customPreviewImage();
    if (_controller.customPreviewTurned() && !custom.isNull())
        custom = custom.transformed(QTransform().rotate(-90));
    if (!custom.isNull() && (custom.width() > 232 || custom.height() > 232))
        custom = custom.scaled(232, 232, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    _customPreview->setPixmap(QPixmap::fromImage(custom));
    if (LBPaperSizeController* pane = _controller.paperSizeController()) {
        QWidget* view = pane->mainView();
        // The pane's view is moved into the holder once. The controller is then told its height,
        // which mainViewChangedSize works from.
        if (view->parentWidget() != _paneHolder) {
            _paneHolder->layout()->addWidget(view);
            _controller.paperSizeNibLoaded(pane->mainViewHeight());
        }
    }
    _refreshing = false;
}

QDialog* LBLayoutSheetController::sheet()
{
    // The dialog and its views are made on first request. The views are a child of the dialog and
    // go with it.
    if (!_sheet) {
        _sheet = new QDialog;
        _views = new LayoutSheetViews(*this, *_sheet);
    }
    return _sheet.data();
}
