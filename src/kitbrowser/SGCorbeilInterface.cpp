// The interface "iCorbeil View" in code: the browser view with its five panels, the path
// bars, the plus/minus/info control, the search fields with their menus, the zoom sliders
// and item counts, the previews, the delete and kit information sheets and the cover-flow
// window. The outlets are kept by name.

#include "kitbrowser/SGCorbeilControllerPrivate.h"

#include "kitbrowser/SGAttachedWindow.h"
#include "kitbrowser/SGImageBrowserView.h"
#include "kitbrowser/SGPathControl.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/UtilityWindow.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QStyleHints>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>

namespace {

// Tables over the controller's table callbacks: a table is named by its outlet and its
// columns by identifier.
class TableModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the controller's private state, the outlet name of the table and the
    // column identifiers. The rows come from Private's lists at the moment they are asked for, so
    // the model stores no rows of its own.
    TableModel(SGCorbeilController::Private& d, const QString& table, const QStringList& columns,
               QObject* parent)
        : QAbstractTableModel(parent), _d(d), _table(table), _columns(columns)
    {}

    // The rows live in Private and not in the model. Resetting with nothing in between makes every
    // attached view ask again for the row count and each cell, which is how a changed list becomes
    // visible.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    // A flat table: only the invisible root has rows.
    int rowCount(const QModelIndex& parent) const override
    {
        if (parent.isValid())
            return 0;
        // The home list has a fixed seven rows, matching the seven icon names in data() below. The
        // fifth, counting from zero, is the divider.
        if (_table == QLatin1String("homeTable"))
            return 7;
        // The intermediate and colour tables both count namesArray, so only one of them can show
        // meaningful rows at a time.
        if (_table == QLatin1String("intermediateTable") || _table == QLatin1String("colorsTable"))
            return int(_d.namesArray.size());
        // An outlet name not listed here gets zero rows.
        if (_table == QLatin1String("deleteTable"))
            return int(_d.deleteKits.size());
        if (_table == QLatin1String("infoKitTable"))
            return int(_d.infoKits.size());
        if (_table == QLatin1String("infoReleaseTable"))
            return int(_d.infoReleases.size());
        return 0;
    }

    int columnCount(const QModelIndex& parent) const override
    {
        // The column count is the number of identifiers given at construction; the identifiers
        // also key the values asked of the controller.
        return parent.isValid() ? 0 : int(_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The controller is asked for the cell's value on every role, even the decoration role.
        // The string comparisons that follow only choose which role gets an answer.
        if (!index.isValid())
            return QVariant();
        const QString column = _columns[index.column()];
        // Each cell's value comes from the controller by table name, column identifier and row.
        // The model holds no copy.
        const QVariant value = _d.q->tableViewObjectValue(_table, column, index.row());
        // A check-box column answers only the check-state role, so it shows a box and no text. For
        // example, a true value becomes Qt::Checked.
        if (column == QLatin1String("checkbox")) {
            if (role == Qt::CheckStateRole)
                return value.toBool() ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        }
        // Other columns show the controller's value as their text.
        if (role == Qt::DisplayRole)
            return value;
        // Icons go only in the first column.
        if (role == Qt::DecorationRole && index.column() == 0) {
            // The row icons of the home and colour tables.
            if (_table == QLatin1String("homeTable")) {
                // Indexed by row; seven entries for the seven home rows, so row 4 loads
                // "HomeColors" and row 5 the divider image.
                static const char* icons[] = {"HomeKits",       "HomeArtists", "HomeKitTypes",
                                              "HomeImageTypes", "HomeColors",  "HomeDivider",
                                              "HomeImport"};
                // Row 1 gives "HomeArtists", looked up in the bundle at the screen's ratio.
                return _d.pixmap(QString::fromLatin1(icons[index.row()]));
            }
            // Only the first 16 colour rows get a swatch; any further rows have none.
            if (_table == QLatin1String("colorsTable") && index.row() < 16) {
                // The swatch images are named from fixed English names, not from the localized
                // names shown, so the order here must match the order of colorNames. Row 2 gives
                // "BronzeSwatch", for example.
                static const QStringList english = {
                    "Black", "Blue",   "Bronze", "Brown",  "Clear", "Copper", "Gold",  "Gray",
                    "Green", "Orange", "Pink",   "Purple", "Red",   "Silver", "White", "Yellow"};
                return _d.pixmap(english[index.row()] + QStringLiteral("Swatch"));
            }
        }
        // Other roles and columns give nothing.
        return QVariant();
    }

    // Only check-state changes are written; the tables are built with no edit triggers, so
    // toggling a check box is the one edit a user can make.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Any role other than the check state is refused with false.
        if (!index.isValid() || role != Qt::CheckStateRole)
            return false;
        // The new state goes to the controller as a bool. Qt::Checked (2) gives true; anything
        // else gives false.
        _d.q->tableViewSetObjectValue(_table, value.toInt() == Qt::Checked,
                                      _columns[index.column()], index.row());
        // The value itself lives in the controller, so the change is announced here to make the
        // view repaint the box.
        Q_EMIT dataChanged(index, index);
        // True tells the view the toggle was taken.
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Invalid indexes get no flags.
        if (!index.isValid())
            return Qt::NoItemFlags;
        // The divider of the home list cannot be chosen.
        if (_table == QLatin1String("homeTable") && index.row() == 5)
            return Qt::ItemIsEnabled;
        // Every other row is enabled and selectable. With the single row selection set by
        // makeTable, a click selects the whole row.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A check-box column is also made user-checkable; without this the view would not toggle
        // it or call setData.
        if (_columns[index.column()] == QLatin1String("checkbox"))
            flags |= Qt::ItemIsUserCheckable;
        // These are the flags every other cell ends up with.
        return flags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Titles are given only for the horizontal header's display role, and only for sections
        // that have a title. A header list shorter than the columns leaves the rest blank.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < _headers.size())
            return _headers[section];
        // Vertical headers and other roles get nothing.
        return QVariant();
    }

    // Set once, right after construction; makeTable shows the header only when the list is
    // non-empty.
    void setHeaders(const QStringList& headers) { _headers = headers; }

private:
    // A reference, so the model must not outlive the Private it reads. It is parented to a widget
    // of the interface.
    SGCorbeilController::Private& _d;
    // The outlet name; it picks the row source and is passed back to the controller on each call.
    QString _table;
    // Column identifiers in order, such as "checkbox" and "name".
    QStringList _columns;
    // The header titles, empty for tables without a header.
    QStringList _headers;
};

// The browser view: relays the panels' layout when it changes size.
class RootView : public QWidget
{
public:
    // Keeps the controller so that resizes can be reported to it.
    explicit RootView(SGCorbeilController* controller) : _controller(controller) {}

protected:
    // Runs the base handler first, so rect() already has the new size when it is used below.
    void resizeEvent(QResizeEvent* event) override
    {
        // Lets QWidget handle the event first.
        QWidget::resizeEvent(event);
        // Each direct child widget, the five panels among them, is stretched over the whole view.
        // The panels therefore lie on top of one another, and only the one left shown is seen.
        for (QWidget* panel : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            panel->setGeometry(rect());
        // After the panels are sized, the controller is told, so that it can place the controls
        // inside them.
        _controller->mainViewResized();
    }

private:
    // The controller, called after every resize.
    SGCorbeilController* _controller;
};

// Zoom sliders run from 1 to 2 in thousandths.
constexpr int SliderScale = 1000;


// The shared look and behaviour of every list, whether a panel's or a sheet's.
QTableView* makeTable(QWidget* parent, QAbstractTableModel* model, bool header)
{
    // The view takes the widget it is given as its parent.
    auto* table = new QTableView(parent);
    // The model is attached here; its parent is set by the caller.
    table->setModel(model);
    // Clicks select whole rows, one at a time. namedTable reports the first selected row, so at
    // most one is ever reported.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. Check boxes still toggle, because checking goes through the
    // checkable flag and not through an editor.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No row numbers are shown.
    table->verticalHeader()->hide();
    // The column header is shown only when the caller asks for it.
    table->horizontalHeader()->setVisible(header);
    // The last column takes the spare width.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    // 24-pixel icons in 28-pixel rows leave a little room around each icon.
    table->setIconSize(QSize(24, 24));
    table->verticalHeader()->setDefaultSectionSize(28);
    return table;
}

// A text field for the previews: word-wrapped and selectable with the mouse, but not editable.
QLabel* label(QWidget* parent, const QFont& font)
{
    // The label is made a child of the given widget.
    auto* field = new QLabel(parent);
    field->setFont(font);
    field->setWordWrap(true);
    // Lets the user select and copy the text, but not edit it.
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return field;
}

// A 12-point Helvetica, bold or italic as asked. Qt substitutes another family where Helvetica is
// missing.
QFont helvetica(bool bold, bool italic = false)
{
    // The family is named directly.
    QFont font(QStringLiteral("Helvetica"));
    // 12 points, whatever the system's font size.
    font.setPointSizeF(12);
    font.setBold(bold);
    font.setItalic(italic);
    // The font is returned with its style set.
    return font;
}

} // namespace

// A click on a list's row opens it at once, and the list gives way to the next one, the kits
// or the graphics: the second click of a double-click lands there. A press that soon after
// the one that opened a level (the platform's double-click interval) is swallowed, with the
// rest of its click, so that a double-click opens one level as a click does.
class SGCorbeilController::Private::SecondClickGuard : public QObject
{
public:
    using QObject::QObject;

    // Called by Private::levelOpened while a controller action opens a level. The press under way,
    // if any, becomes the opening press that the double-click interval is measured from. Outside a
    // press, for example on a key, nothing is recorded.
    void levelOpened()
    {
        // _pressing is true only between an unswallowed press and its release.
        if (_pressing)
            _openingPress = _lastPress;
    }

protected:
    // One guard filters the viewports of all five lists and browsers. A second click is therefore
    // caught even when it lands on a different view from the one that opened the level.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only presses, double-clicks and releases are looked at.
        switch (event->type()) {
        // Qt delivers the second press of a double-click as MouseButtonDblClick, so both kinds are
        // handled alike.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Event timestamps are in milliseconds, as the double-click interval is.
            const ulong at = static_cast<QMouseEvent*>(event)->timestamp();
            const auto interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            // Suppose the interval is 400 ms and a row was opened by a press at 1000. A press at
            // 1200 (200 ≤ 400) is eaten, and so is every further press until a release. A press at
            // 1500 passes.
            if (_swallowing || (_openingPress && at - *_openingPress <= interval)) {
                // Marks the swallowing, so that the matching release is eaten as well.
                _swallowing = true;
                // Returning true keeps the event from the view.
                return true;
            }
            // A press that gets through clears the older opening press. It becomes the candidate
            // for the next levelOpened.
            _openingPress.reset();
            // Remembered in case this press opens a level.
            _lastPress = at;
            // Set until the release, the window in which levelOpened may take this press.
            _pressing = true;
            // An ordinary press, passed on.
            break;
        }
        // Every release ends the press.
        case QEvent::MouseButtonRelease:
            // From now on levelOpened records nothing.
            _pressing = false;
            // The release of a swallowed press is eaten too, so that the view never sees half a
            // click. Forgetting the opening press then lets the next click through.
            if (_swallowing) {
                // The next press is judged afresh.
                _swallowing = false;
                _openingPress.reset();
                // The swallowed click's release never reaches the view.
                return true;
            }
            break;
        default: break;
        }
        // Anything not eaten goes on to the watched view.
        return QObject::eventFilter(watched, event);
    }

private:
    // Empty when no press opened a level, or once a swallowed click has ended.
    std::optional<ulong> _openingPress;
    // The time of the latest unswallowed press.
    ulong _lastPress = 0;
    // True from an unswallowed press until its release.
    bool _pressing = false;
    // Set by a swallowed press and cleared by its release.
    bool _swallowing = false;
};

// Safe to call before the interface exists; the guard is made in loadInterface.
void SGCorbeilController::Private::levelOpened()
{
    // Without a guard there is nothing to record.
    if (secondClickGuard)
        secondClickGuard->levelOpened();
}

// Bundle images are loaded at the application's device pixel ratio. Without an application object
// the ratio is 1.0.
QPixmap SGCorbeilController::Private::pixmap(const QString& name) const
{
    // QGuiApplication gives the highest ratio among the screens.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The bundle looks the image up by name.
    return bundle.pixmapNamed(name, ratio);
}

// Null when there is no outlet of that name, when the outlet is not a table, or when the object is
// gone.
QTableView* SGCorbeilController::Private::tableNamed(const QString& name) const
{
    // QPointer::data() is null once the object is destroyed, and qobject_cast passes null through.
    return qobject_cast<QTableView*>(outlets.value(name).data());
}

// A null table is ignored. So is a table whose model is not one of this file's TableModels.
void SGCorbeilController::Private::reloadTable(QTableView* table)
{
    // A null table does nothing.
    if (!table)
        return;
    // The cast picks out models built by namedTable; other models are left alone.
    if (auto* model = dynamic_cast<TableModel*>(table->model()))
        model->reload();
}

// Builds the widgets once. Every panel, menu, sheet and window is created and connected before
// awakeFromNib sets the initial state and opens the store.
void SGCorbeilController::Private::loadInterface()
{
    // A second call returns at once.
    if (interfaceLoaded)
        return;
    // Set before building, so that a call made while building returns early instead of building
    // twice.
    interfaceLoaded = true;

    // The panels below are its children, so its resize handler lays them out.
    rootView = new RootView(q);
    // A starting size until a host or the user resizes it.
    rootView->resize(360, 520);
    // Short helpers local to the build: each names an outlet, builds a common widget and connects
    // it to the controller.
    const auto keep = [this](const QString& name, QObject* object) { keepOutlet(name, object); };
    // The panel tables have no header.
    const auto table = [this](QWidget* parent, const QString& name, const QStringList& columns) {
        return namedTable(parent, name, columns, {});
    };
    // Each path bar reports its clicks to pathControlAction with itself as the sender, so the
    // controller can tell the five bars apart.
    const auto pathControl = [&](QWidget* parent, const QString& name) {
        // The bar is made inside the given panel.
        auto* control = new SGPathControl(parent);
        keep(name, control);
        // The control is passed along so the action knows which bar was clicked.
        QObject::connect(control, &platform::SegmentedControl::activated, q,
                         [this, control] { q->pathControlAction(control); });
        return control;
    };
    // The slider sits in its own container, kept as "<name>Container", so that the container can
    // be placed and hidden as one piece. The slider runs from 1000 to 2000, so a value of 1500
    // stands for a factor of 1.5.
    const auto zoom = [&](QWidget* parent, const QString& name, QSlider** slider) {
        // The container is the piece that gets placed.
        auto* container = new QWidget(parent);
        keep(name + QStringLiteral("Container"), container);
        // No margins, so the container fits the slider closely.
        auto* layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        *slider = new QSlider(Qt::Horizontal, container);
        (*slider)->setRange(SliderScale, 2 * SliderScale);
        (*slider)->setFixedWidth(100);
        // The container has a single child.
        layout->addWidget(*slider);
        // 110 by 22 leaves room around the 100-pixel slider.
        container->resize(110, 22);
        // The slider is also kept under its own name.
        keep(name, *slider);
        // A plain copy for the lambda, which outlives the pointer-to-pointer argument.
        QSlider* s = *slider;
        // Each value change, dragged or set, calls zoomSliderAction with the slider that moved.
        QObject::connect(s, &QSlider::valueChanged, q, [this, s] { q->zoomSliderAction(s); });
        return container;
    };
    // The search field and its menu button are made side by side. The button is kept as
    // "<name>MenuButton" and starts hidden.
    const auto searchField = [&](QWidget* parent, const QString& name, QToolButton** menuButton) {
        // The field belongs to the given panel.
        auto* field = new QLineEdit(parent);
        // Its clear button erases the text.
        field->setClearButtonEnabled(true);
        // The placeholder is localized.
        field->setPlaceholderText(localized(QStringLiteral("Search")));
        // Kept under its outlet name.
        keep(name, field);
        // textEdited fires only on typing, not on setText, so text the code puts in the field
        // starts no search. Return starts a search again with the same text.
        QObject::connect(field, &QLineEdit::textEdited, q,
                         [this, field] { q->searchFieldAction(field); });
        // Return also runs the search.
        QObject::connect(field, &QLineEdit::returnPressed, q,
                         [this, field] { q->searchFieldAction(field); });
        *menuButton = new QToolButton(parent);
        (*menuButton)->setPopupMode(QToolButton::InstantPopup);
        (*menuButton)->setAutoRaise(true);
        (*menuButton)->setText(QStringLiteral("\u25BE"));
        (*menuButton)->hide();
        // The button's name is the field's name with "MenuButton" added.
        keep(name + QStringLiteral("MenuButton"), *menuButton);
        // The field is returned; the button is given back through the pointer.
        return field;
    };

    // Home.
    homeView = new QWidget(rootView);
    // Each panel is a direct child of rootView and gets its geometry from RootView::resizeEvent.
    keep(QStringLiteral("homeView"), homeView);
    // The home path bar.
    homePathControl = pathControl(homeView, QStringLiteral("homePathControl"));
    // The home list has a single "name" column; its seven rows are fixed by TableModel.
    homeTable = table(homeView, QStringLiteral("homeTable"), {QStringLiteral("name")});
    // Shown only when the host asks for it; see awakeFromNib.
    freeKitsButton = new QPushButton(localized(QStringLiteral("Get Free Kits")), homeView);
    // Kept under "freeKitsButton".
    keep(QStringLiteral("freeKitsButton"), freeKitsButton);
    // A click goes to freeKitsButtonAction.
    QObject::connect(freeKitsButton, &QPushButton::clicked, q,
                     [this] { q->freeKitsButtonAction(); });

    // Kits.
    kitsView = new QWidget(rootView);
    // Kept under "kitsView".
    keep(QStringLiteral("kitsView"), kitsView);
    // The kits path bar.
    kitsPathControl = pathControl(kitsView, QStringLiteral("kitsPathControl"));
    // The kit browser is placed in the kits panel.
    kitBrowser = new platform::ImageBrowserView(kitsView);
    // Kept under "kitBrowser".
    keep(QStringLiteral("kitBrowser"), kitBrowser);
    // The source is owned by Private. The browser only holds a pointer to it, so Private must
    // outlive the browser's use of it.
    kitSource = std::make_unique<sgbrowser::BrowserSource>(*this, false);
    // The browser draws from the kits side of the source.
    kitBrowser->setDataSource(kitSource.get());
    // Only one kit can be selected at a time.
    kitBrowser->setSelectionMode(QAbstractItemView::SingleSelection);
    // Gives "kitZoomSliderContainer" and "kitZoomSlider".
    kitZoomContainer = zoom(kitsView, QStringLiteral("kitZoomSlider"), &kitZoomSlider);
    // The label that shows how many kits are listed.
    kitsCountField = new QLabel(kitsView);
    // Kept under "kitsCountField".
    keep(QStringLiteral("kitsCountField"), kitsCountField);
    // Also builds kitsSearchFieldMenuButton.
    kitsSearchField =
        searchField(kitsView, QStringLiteral("kitsSearchField"), &kitsSearchMenuButton);
    // Shown only when the host asks for it; see awakeFromNib.
    coverFlowButton = new QToolButton(kitsView);
    // The button's image comes from the bundle.
    coverFlowButton->setIcon(QIcon(pixmap(QStringLiteral("CoverFlowButton"))));
    // The tooltip is localized.
    coverFlowButton->setToolTip(localized(QStringLiteral("Preview")));
    // A fixed size for the button.
    coverFlowButton->resize(28, 22);
    // Kept under "coverFlowButton".
    keep(QStringLiteral("coverFlowButton"), coverFlowButton);
    // A click goes to coverFlowButtonAction.
    QObject::connect(coverFlowButton, &QToolButton::clicked, q,
                     [this] { q->coverFlowButtonAction(); });

    // Intermediate list.
    intermediateView = new QWidget(rootView);
    // Kept under "intermediateView".
    keep(QStringLiteral("intermediateView"), intermediateView);
    // The path bar of the intermediate panel.
    intermediatePathControl =
        pathControl(intermediateView, QStringLiteral("intermediatePathControl"));
    // Its rows come from namesArray, as the colour table's do.
    intermediateTable =
        table(intermediateView, QStringLiteral("intermediateTable"), {QStringLiteral("name")});

    // Colours.
    colorsView = new QWidget(rootView);
    // Kept under "colorsView".
    keep(QStringLiteral("colorsView"), colorsView);
    // The colour panel's path bar.
    colorsPathControl = pathControl(colorsView, QStringLiteral("colorsPathControl"));
    // One row per name in namesArray, with a swatch on the first 16.
    colorsTable = table(colorsView, QStringLiteral("colorsTable"), {QStringLiteral("name")});
    // Its starting state is read from the user defaults in awakeFromNib.
    primaryColorCheckBox =
        new QCheckBox(localized(QStringLiteral("Match primary color only")), colorsView);
    // Kept under "primaryColorCheckBox".
    keep(QStringLiteral("primaryColorCheckBox"), primaryColorCheckBox);
    // clicked fires only on user clicks, not on setChecked, so restoring the saved state does not
    // call the action.
    QObject::connect(primaryColorCheckBox, &QCheckBox::clicked, q,
                     [this] { q->primaryColorButtonAction(primaryColorCheckBox); });

    // Graphics.
    graphicsView = new QWidget(rootView);
    // Kept under "graphicsView".
    keep(QStringLiteral("graphicsView"), graphicsView);
    // The graphics path bar.
    graphicsPathControl = pathControl(graphicsView, QStringLiteral("graphicsPathControl"));
    // The graphics panel uses the SG browser subclass.
    graphicBrowser = new SGImageBrowserView(graphicsView);
    // Kept under "graphicBrowser".
    keep(QStringLiteral("graphicBrowser"), graphicBrowser);
    // The same source class as the kits browser, with the graphics flag set.
    graphicSource = std::make_unique<sgbrowser::BrowserSource>(*this, true);
    // The browser draws from the graphics side of the source.
    graphicBrowser->setDataSource(graphicSource.get());
    // Gives "graphicZoomSliderContainer" and "graphicZoomSlider".
    graphicZoomContainer =
        zoom(graphicsView, QStringLiteral("graphicZoomSlider"), &graphicZoomSlider);
    // The label that shows how many graphics are listed.
    graphicsCountField = new QLabel(graphicsView);
    // Kept under "graphicsCountField".
    keep(QStringLiteral("graphicsCountField"), graphicsCountField);
    // Also builds graphicsSearchFieldMenuButton.
    graphicsSearchField =
        searchField(graphicsView, QStringLiteral("graphicsSearchField"), &graphicsSearchMenuButton);

    // Parented to rootView, so it is deleted with the view.
    secondClickGuard = new SecondClickGuard(rootView);
    // Mouse events arrive at a scroll view's viewport, not at the view itself, so the filter goes
    // there.
    for (QAbstractItemView* view :
         std::initializer_list<QAbstractItemView*>{homeTable, intermediateTable, colorsTable,
                                                   kitBrowser, graphicBrowser})
        view->viewport()->installEventFilter(secondClickGuard);
    // The upcast gives both entries one type, so the braced list can deduce its element type.
    for (platform::ImageBrowserView* browser :
         {kitBrowser, static_cast<platform::ImageBrowserView*>(graphicBrowser)}) {
        // The browsers' signals are forwarded with the browser as sender, so each controller
        // method serves both browsers.
        QObject::connect(browser, &platform::ImageBrowserView::selectionDidChange, q,
                         [this, browser] { q->imageBrowserSelectionDidChange(browser); });
        // A double-click goes to imageBrowserCellWasDoubleClickedAtIndex with the cell's index.
        QObject::connect(browser, &platform::ImageBrowserView::cellWasDoubleClicked, q,
                         [this, browser](int index) {
                             // The index is passed on as given.
                             q->imageBrowserCellWasDoubleClickedAtIndex(browser, index);
                         });
        // A right-click goes to imageBrowserCellWasRightClickedAtIndex with the cell's index.
        QObject::connect(browser, &platform::ImageBrowserView::cellWasRightClicked, q,
                         [this, browser](int index) {
                             // The index is passed on as given.
                             q->imageBrowserCellWasRightClickedAtIndex(browser, index);
                         });
    }

    // The kit size menu: all sizes, a separator, then the four sizes (tags 0 to 4).
    kitSizeMenu = new QMenu(rootView);
    // Kept under "kitSizeMenu".
    keep(QStringLiteral("kitSizeMenu"), kitSizeMenu);
    // Each item is checkable and carries its tag as data. Triggering an item passes it to
    // kitSizeMenuAction, which receives "12x12 inches" as tag 1, for example.
    const auto kitSizeItem = [&](const QString& title, int tag) {
        // Titles are localized.
        QAction* item = kitSizeMenu->addAction(localized(title));
        // The tag is the action's data.
        item->setData(tag);
        // Checkable, so that the current size can be ticked.
        item->setCheckable(true);
        // A trigger passes the item itself to the action.
        QObject::connect(item, &QAction::triggered, q,
                         [this, item] { q->kitSizeMenuAction(item); });
    };
    // Tag 0 stands for every size.
    kitSizeItem(QStringLiteral("All Sizes"), 0);
    // The separator follows the first item.
    kitSizeMenu->addSeparator();
    // Tags 1 to 4 follow in menu order.
    kitSizeItem(QStringLiteral("12x12 inches"), 1);
    kitSizeItem(QStringLiteral("8.5x11 inches"), 2);
    kitSizeItem(QStringLiteral("4x6 inches"), 3);
    // The last size tag is 4.
    kitSizeItem(QStringLiteral("Other"), 4);

    // The filter menus of the graphics search field: orientation (0-3), paper style (4-12),
    // number of pictures (13-19). Titles carry three characters of indentation.
    const auto filterMenu = [&](const QString& name, bool paper, bool quickPage) {
        // The three filter menus are made by the same code and differ only in their groups.
        auto* menu = new QMenu(rootView);
        // Kept under its name.
        keep(name, menu);
        // Headings are disabled and carry -1 as data, so they can never be triggered, and no tag
        // value is mistaken for them.
        const auto heading = [&](const QString& title) {
            // Heading titles are localized here.
            QAction* item = menu->addAction(localized(title));
            // Disabled, so a heading cannot be chosen.
            item->setEnabled(false);
            // -1 marks a heading.
            item->setData(-1);
        };
        // Item titles arrive already localized from the caller. Three spaces are put in front so
        // the items sit under their heading.
        const auto item = [&](const QString& title, int tag) {
            // The indent goes before the title.
            QAction* action = menu->addAction(QStringLiteral("   ") + title);
            // The tag is kept as the action's data.
            action->setData(tag);
            // Checkable, so that the active filter can be ticked.
            action->setCheckable(true);
            // All three menus report to the same actionMenuAction, with the triggered item.
            QObject::connect(action, &QAction::triggered, q,
                             [this, action] { q->actionMenuAction(action); });
        };
        // Every menu starts with the orientation group.
        heading(QStringLiteral("Orientation"));
        // Tags 0 to 3: any orientation, portrait, landscape, square.
        item(localized(QStringLiteral("All Orientations")), 0);
        item(localized(QStringLiteral("Portrait")), 1);
        item(localized(QStringLiteral("Landscape")), 2);
        item(localized(QStringLiteral("Square")), 3);
        // Only the paper menu has paper styles.
        if (paper) {
            // A separator comes before the group.
            menu->addSeparator();
            // The paper style heading.
            heading(QStringLiteral("Paper Style"));
            // Tag 4 means any style. The seven styles below take tags 5 to 11, so "Solid" is 6 and
            // "Texture" is 11.
            item(localized(QStringLiteral("All Styles")), 4);
            const QStringList styles = {"Artistic", "Solid", "Striped", "Overlay",
                                        "Pattern",  "Plaid", "Texture"};
            // Each style's tag is its place in the list plus 5.
            for (int i = 0; i < styles.size(); ++i)
                item(localized(styles[i]), 5 + i);
        }
        // Only the quick page menu has picture counts.
        if (quickPage) {
            // A separator comes before the group.
            menu->addSeparator();
            // The picture count heading.
            heading(QStringLiteral("Number of Pictures"));
            // Tag 13 means any count, and counts 1 to 6 take tags 14 to 19. The digits are not
            // localized.
            item(localized(QStringLiteral("Any Number")), 13);
            // Each count's tag is the count plus 13.
            for (int count = 1; count <= 6; ++count)
                item(QString::number(count), 13 + count);
        }
        // The finished menu.
        return menu;
    };
    // Orientation only.
    actionMenu = filterMenu(QStringLiteral("actionMenu"), false, false);
    // Orientation and paper style.
    paperMenu = filterMenu(QStringLiteral("paperMenu"), true, false);
    // Orientation and number of pictures.
    quickPageMenu = filterMenu(QStringLiteral("quickPageMenu"), false, true);

    // The plus/minus/info control at the top right of the home view.
    plusMinusControl = new platform::SegmentedControl(homeView);
    // Kept under "plusMinusControl".
    keep(QStringLiteral("plusMinusControl"), plusMinusControl);
    // Segments are set up through the control's cell.
    platform::SegmentedCell* cell = plusMinusControl->cell();
    // Three segments.
    cell->setSegmentCount(3);
    // Momentary tracking means a segment does not stay selected; each click only fires the action.
    cell->setTrackingMode(platform::SegmentedCell::Tracking::Momentary);
    // The widths add up to 85, inside the control's 89.
    const qreal widths[] = {29, 28, 28};
    // Segments 0, 1 and 2 are add, delete and info, in the order passed to plusMinusAction.
    const char* images[] = {"KitPlus", "KitMinus", "KitInfo"};
    // Each segment gets its width and image.
    for (int i = 0; i < 3; ++i) {
        // The width comes first, then the index.
        cell->setWidth(widths[i], i);
        // The image is loaded from the bundle.
        cell->setImage(pixmap(QString::fromLatin1(images[i])), i);
    }
    // The tooltip is localized.
    plusMinusControl->setToolTip(localized(QStringLiteral("Add, delete or get info about a kit")));
    // A fixed size; the home panel's layout places it.
    plusMinusControl->resize(89, 19);
    // The clicked segment's index goes to plusMinusAction.
    QObject::connect(plusMinusControl, &platform::SegmentedControl::activated, q,
                     [this](int segment) { q->plusMinusAction(segment); });

    // The previews, sheets and cover-flow window are separate windows and take no part in the
    // panel layout.
    buildPreviews();
    buildSheets();
    buildCoverFlowWindow();
    // Last, because it reads widgets built above, such as the browser, the check box and the
    // buttons, and then opens the store.
    awakeFromNib();
}

// Builds the kit and graphic preview views without a parent. They are shown later by showPreview,
// inside the attached preview window.
void SGCorbeilController::Private::buildPreviews()
{
    // The same naming helper as in loadInterface.
    const auto keep = [this](const QString& name, QObject* object) { keepOutlet(name, object); };
    // A preview: its close button at the top right, the picture, then the texts below.
    const auto preview = [&](const QString& name, QLabel** imageView) {
        // Made without a parent, so it starts as a top-level widget until it is placed.
        auto* view = new QWidget;
        // Kept under "<name>View".
        keep(name + QStringLiteral("View"), view);
        // A column: the close row, then the picture, then the texts.
        auto* layout = new QVBoxLayout(view);
        // Margins of 20, 8, 20 and 12 around the column.
        layout->setContentsMargins(20, 8, 20, 12);
        // The close row.
        auto* top = new QHBoxLayout;
        // The stretch pushes the close button to the right.
        top->addStretch();
        // The close button.
        auto* close = new QToolButton(view);
        // Drawn without a frame until hovered.
        close->setAutoRaise(true);
        // The button's resting image.
        close->setIcon(QIcon(pixmap(QStringLiteral("PreviewCloseButton"))));
        // A 16-pixel icon.
        close->setIconSize(QSize(16, 16));
        // While the button is pressed it shows the "PreviewCloseButton1" image.
        QObject::connect(close, &QToolButton::pressed, close, [this, close] {
            // The pressed image comes from the bundle.
            close->setIcon(QIcon(pixmap(QStringLiteral("PreviewCloseButton1"))));
        });
        // A full click asks the controller to close the preview window.
        QObject::connect(close, &QToolButton::clicked, q, [this] { q->closePreviewWindow(); });
        // The button goes to the right end of the row.
        top->addWidget(close);
        // The close row is added above the picture.
        layout->addLayout(top);
        *imageView = new QLabel(view);
        (*imageView)->setAlignment(Qt::AlignCenter);
        (*imageView)->setMinimumSize(40, 40);
        (*imageView)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // Kept under "<name>ImageView".
        keep(name + QStringLiteral("ImageView"), *imageView);
        // The ignored size policy keeps a large pixmap from growing the layout, and the stretch of
        // 1 gives the picture all the spare height.
        layout->addWidget(*imageView, 1);
        // The layout is returned as well, so the caller can append the text fields under the
        // picture.
        return std::pair{view, layout};
    };
    // Each text field is a selectable label, also kept as an outlet.
    const auto field = [&](QWidget* view, const QString& name, const QFont& font) {
        // Uses the label helper.
        QLabel* text = label(view, font);
        // Kept under the given name.
        keep(name, text);
        // The field is returned to be placed.
        return text;
    };

    // The kit preview: picture, title, description, tags.
    auto [kitView, kitLayout] = preview(QStringLiteral("kitPreview"), &kitPreviewImageView);
    // Stored in a QPointer, which becomes null if the view is deleted.
    kitPreviewView = kitView;
    // Bold title.
    kitPreviewTitleField = field(kitView, QStringLiteral("kitPreviewTitleField"), helvetica(true));
    // The description is italic, not bold.
    kitPreviewDescriptionField =
        field(kitView, QStringLiteral("kitPreviewDescriptionField"), helvetica(false, true));
    // Bold tags.
    kitPreviewTagsField = field(kitView, QStringLiteral("kitPreviewTagsField"), helvetica(true));
    // Added in order under the picture.
    kitLayout->addWidget(kitPreviewTitleField);
    kitLayout->addWidget(kitPreviewDescriptionField);
    kitLayout->addWidget(kitPreviewTagsField);
    // The size the view has at rest; showPreview is given it as the base size.
    kitPreviewBaseSize = QSize(360, 560);
    // The view starts at its base size.
    kitView->resize(kitPreviewBaseSize);

    // The graphic preview: picture, title, the kit (with its link) and tags.
    auto [graphicView, graphicLayout] =
        preview(QStringLiteral("graphicPreview"), &graphicPreviewImageView);
    // Stored in a QPointer.
    graphicPreviewView = graphicView;
    // Bold title.
    graphicPreviewTitleField =
        field(graphicView, QStringLiteral("graphicPreviewTitleField"), helvetica(true));
    // The title goes under the picture.
    graphicLayout->addWidget(graphicPreviewTitleField);
    // The kit's name and its link share one row.
    auto* kitRow = new QHBoxLayout;
    // The kit's name.
    graphicPreviewKitField =
        field(graphicView, QStringLiteral("graphicPreviewKitField"), helvetica(true));
    // The link button next to the kit's name.
    auto* kitLink = new QToolButton(graphicView);
    // Drawn without a frame until hovered.
    kitLink->setAutoRaise(true);
    // The button's resting image.
    kitLink->setIcon(QIcon(pixmap(QStringLiteral("KitLinkButton"))));
    // The tooltip is localized.
    kitLink->setToolTip(localized(QStringLiteral("Show this kit")));
    // Kept under "kitLinkButton".
    keep(QStringLiteral("kitLinkButton"), kitLink);
    // While pressed it shows the "KitLinkButton!" image, as the close button swaps its own.
    QObject::connect(kitLink, &QToolButton::pressed, kitLink, [this, kitLink] {
        // The pressed image comes from the bundle.
        kitLink->setIcon(QIcon(pixmap(QStringLiteral("KitLinkButton!"))));
    });
    // A click calls kitLinkAction.
    QObject::connect(kitLink, &QToolButton::clicked, q, [this] { q->kitLinkAction(); });
    // The name takes the width and the button keeps its own size.
    kitRow->addWidget(graphicPreviewKitField, 1);
    kitRow->addWidget(kitLink);
    // The kit row goes under the title.
    graphicLayout->addLayout(kitRow);
    // Bold tags.
    graphicPreviewTagsField =
        field(graphicView, QStringLiteral("graphicPreviewTagsField"), helvetica(true));
    // The tags close the column.
    graphicLayout->addWidget(graphicPreviewTagsField);
    // 40 pixels shorter than the kit preview, which has an extra description field.
    graphicPreviewBaseSize = QSize(360, 520);
    // The view starts at its base size.
    graphicView->resize(graphicPreviewBaseSize);
}

// Sets the object's name to the outlet name and records it. QHash::insert replaces an earlier
// outlet of the same name. The object must not be null.
void SGCorbeilController::Private::keepOutlet(const QString& name, QObject* object)
{
    // The object's name matches its outlet name.
    object->setObjectName(name);
    // The object is recorded under its name.
    outlets.insert(name, object);
}

// Makes a TableModel-backed list, keeps it as an outlet and forwards its selection changes and row
// activations to the controller under the table's name.
QTableView* SGCorbeilController::Private::namedTable(QWidget* parent, const QString& name,
                                                     const QStringList& columns,
                                                     const QStringList& headers)
{
    // The model is parented to the same widget as the view, so both are destroyed together.
    auto* model = new TableModel(*this, name, columns, parent);
    // The header titles are given before the view is made.
    model->setHeaders(headers);
    // The header is shown only for a non-empty title list.
    QTableView* view = makeTable(parent, model, !headers.isEmpty());
    // Kept under the table's name.
    keepOutlet(name, view);
    // The first selected row is reported, or -1 when the selection is cleared, for example when a
    // row is deselected.
    QObject::connect(
        view->selectionModel(), &QItemSelectionModel::selectionChanged, q, [this, name, view] {
            // With single selection there is at most one row.
            const QModelIndexList rows = view->selectionModel()->selectedRows();
            // The table's name tells the controller which list changed.
            q->tableViewSelectionDidChange(name, rows.isEmpty() ? -1 : rows.first().row());
        });
    // activated fires on the style's activation gesture or on Return, and gives the row to
    // tableViewRowActivated.
    QObject::connect(
        view, &QAbstractItemView::activated, q,
        [this, name](const QModelIndex& index) { q->tableViewRowActivated(name, index.row()); });
    // The finished table.
    return view;
}

// Builds the delete and kit information dialogs. Their lists are filled elsewhere and read back
// through the same table callbacks; each closing path clears the lists that fed it.
void SGCorbeilController::Private::buildSheets()
{
    // The same naming helper as in loadInterface.
    const auto keep = [this](const QString& name, QObject* object) { keepOutlet(name, object); };
    // The sheets' tables can have headers.
    const auto table = [this](QWidget* parent, const QString& name, const QStringList& columns,
                              const QStringList& headers) {
        // Passes the headers through.
        return namedTable(parent, name, columns, headers);
    };

    // Delete sheet: every kit with a check box; the delete button waits for a check.
    deleteSheet = new QDialog;
    // Kept under "deleteSheet".
    keep(QStringLiteral("deleteSheet"), deleteSheet);
    // The window title is localized.
    deleteSheet->setWindowTitle(localized(QStringLiteral("Delete Kits")));
    // A column: prompt, table, buttons.
    auto* deleteLayout = new QVBoxLayout(deleteSheet);
    // The prompt is localized.
    deleteLayout->addWidget(
        new QLabel(localized(QStringLiteral("Choose the kits to delete:")), deleteSheet));
    // A check box and a name per kit, with rows counted from deleteKits.
    deleteTable = table(deleteSheet, QStringLiteral("deleteTable"),
                        {QStringLiteral("checkbox"), QStringLiteral("name")}, {});
    // No row selection, so only the check boxes respond to clicks.
    deleteTable->setSelectionMode(QAbstractItemView::NoSelection);
    // The box column is just wide enough for a box.
    deleteTable->setColumnWidth(0, 28);
    // The table goes under the prompt.
    deleteLayout->addWidget(deleteTable);
    // The sheet's buttons.
    auto* deleteButtons = new QDialogButtonBox(deleteSheet);
    // The delete button has the destructive role.
    deleteButton = deleteButtons->addButton(localized(QStringLiteral("Delete")),
                                            QDialogButtonBox::DestructiveRole);
    // Kept under "deleteButton".
    keep(QStringLiteral("deleteButton"), deleteButton);
    // The standard Cancel button.
    QPushButton* cancel = deleteButtons->addButton(QDialogButtonBox::Cancel);
    // The buttons close the column.
    deleteLayout->addWidget(deleteButtons);
    // The sheet is hidden first. deleteCheckedKits then runs from the event loop after this click
    // handler returns, and works from deleteKits and deleteFlags, which are left in place for it.
    QObject::connect(deleteButton, &QPushButton::clicked, q, [this] {
        // Hidden before the deletion runs.
        deleteSheet->hide();
        // The deletion is queued on the event loop.
        QTimer::singleShot(0, q, [this] { q->deleteCheckedKits(); });
    });
    // Cancel drops the candidate kits and their flags, so the table counts zero rows until the
    // sheet is filled again.
    QObject::connect(cancel, &QPushButton::clicked, q, [this] {
        // Hidden first.
        deleteSheet->hide();
        // The candidate kits and their flags are dropped.
        deleteKits.clear();
        deleteFlags.clear();
    });
    // The sheet's starting size.
    deleteSheet->resize(380, 360);

    // Kit information sheet.
    infoSheet = new QDialog;
    // Kept under "infoSheet".
    keep(QStringLiteral("infoSheet"), infoSheet);
    // The window title is localized.
    infoSheet->setWindowTitle(localized(QStringLiteral("Kit Information")));
    // The kit list is on the left and the details on the right.
    auto* infoLayout = new QHBoxLayout(infoSheet);
    // One name column, with rows from infoKits.
    infoKitTable = table(infoSheet, QStringLiteral("infoKitTable"), {QStringLiteral("name")}, {});
    // The kit list is kept narrow; the details take the rest.
    infoKitTable->setMaximumWidth(220);
    // The list goes on the left.
    infoLayout->addWidget(infoKitTable);
    // The details scroll.
    auto* scroll = new QScrollArea(infoSheet);
    // The details widget follows the scroll area's width.
    scroll->setWidgetResizable(true);
    // The form with every detail.
    auto* details = new QWidget;
    // Titles and values side by side.
    auto* form = new QFormLayout(details);
    // The system's general font at 11 points, for the read-only text boxes.
    const QFont small = [] {
        // The system's general font.
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // Set to 11 points.
        font.setPointSizeF(11);
        return font;
    }();
    // Each value label is recorded both in infoFields and in the outlets, under the same name. The
    // row's title is localized.
    const auto field = [&](const QString& name, const QString& title) {
        // The value is a label in the form.
        auto* value = new QLabel(details);
        // Long values wrap.
        value->setWordWrap(true);
        // The text can be selected but not edited.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Recorded in infoFields.
        infoFields.insert(name, value);
        // And in the outlets.
        keep(name, value);
        // The form row carries the localized title.
        form->addRow(localized(title), value);
    };
    // Multi-line values use a read-only text box, up to 80 pixels high, that scrolls.
    const auto text = [&](const QString& name, const QString& title) {
        // A text box instead of a label.
        auto* value = new QTextEdit(details);
        // Read-only, but its text can still be selected.
        value->setReadOnly(true);
        // The small font.
        value->setFont(small);
        // Longer text scrolls inside the box.
        value->setMaximumHeight(80);
        // Recorded in infoFields.
        infoFields.insert(name, value);
        // And in the outlets.
        keep(name, value);
        // The form row carries the localized title.
        form->addRow(localized(title), value);
    };
    // A fixed 96 by 96 picture at the top of the form. It is not scaled to fit, and is centred.
    auto* artist = new QLabel(details);
    // Fixed at 96 by 96.
    artist->setFixedSize(96, 96);
    // The picture is not stretched.
    artist->setScaledContents(false);
    // Centred in its box.
    artist->setAlignment(Qt::AlignCenter);
    // Recorded in infoFields.
    infoFields.insert(QStringLiteral("infoArtistImageView"), artist);
    // And in the outlets.
    keep(QStringLiteral("infoArtistImageView"), artist);
    // A row without a title.
    form->addRow(artist);
    // The kit's tags.
    field(QStringLiteral("infoTagsField"), QStringLiteral("Tags:"));
    // The kit's description.
    field(QStringLiteral("infoDescriptionField"), QStringLiteral("Description:"));
    // The kit's type.
    field(QStringLiteral("infoKitTypeField"), QStringLiteral("Kit Type:"));
    // The designer and owner blocks are identical, with names built from the prefix. "Designer"
    // gives "infoDesignerNameField", "infoDesignerURLField" and "infoDesignerAddressView", for
    // example.
    for (const QString& who : {QStringLiteral("Designer"), QStringLiteral("Owner")}) {
        // The prefix for every field name in this block.
        const QString prefix = QStringLiteral("info") + who;
        // The title is the localized "Designer:" or "Owner:".
        field(prefix + QStringLiteral("NameField"), who + QStringLiteral(":"));
        // The contact person.
        field(prefix + QStringLiteral("ContactNameField"), QStringLiteral("Contact:"));
        // The web address is a flat button styled as a link. Clicking it calls openURL with tag 1
        // for the designer and 2 for the owner.
        auto* url = new QPushButton(details);
        // Drawn without a frame.
        url->setFlat(true);
        // Text on the left, in the palette's link colour.
        url->setStyleSheet(QStringLiteral("text-align: left; color: palette(link);"));
        // Recorded in infoFields.
        infoFields.insert(prefix + QStringLiteral("URLField"), url);
        // And in the outlets.
        keep(prefix + QStringLiteral("URLField"), url);
        // Designer is 1, owner 2.
        const int tag = who == QLatin1String("Designer") ? 1 : 2;
        // The click passes the tag to openURL.
        QObject::connect(url, &QPushButton::clicked, q, [this, tag] { q->openURL(tag); });
        // The row title is localized.
        form->addRow(localized(QStringLiteral("Web:")), url);
        // The email address.
        field(prefix + QStringLiteral("EmailField"), QStringLiteral("Email:"));
        // The phone number.
        field(prefix + QStringLiteral("PhoneField"), QStringLiteral("Phone:"));
        // The about text.
        field(prefix + QStringLiteral("DescriptionField"), QStringLiteral("About:"));
        // The postal address, in a text box.
        text(prefix + QStringLiteral("AddressView"), QStringLiteral("Address:"));
    }
    // The licence.
    field(QStringLiteral("infoLicenseField"), QStringLiteral("License:"));
    // The suggested price.
    field(QStringLiteral("infoPriceField"), QStringLiteral("Suggested Price:"));
    // The currency.
    field(QStringLiteral("infoCurrencyField"), QStringLiteral("Currency:"));
    field(QStringLiteral("infoCopyrightField"), QStringLiteral("Copyright:"));
    // The licence agreement, in a text box.
    text(QStringLiteral("infoLicenseAgreementView"), QStringLiteral("License Agreement:"));
    // The only table with a header: three columns with localized titles. Rows are counted from
    // infoReleases.
    infoReleaseTable =
        table(details, QStringLiteral("infoReleaseTable"),
              {QStringLiteral("date"), QStringLiteral("version"), QStringLiteral("summary")},
              {localized(QStringLiteral("Date")), localized(QStringLiteral("Version")),
               localized(QStringLiteral("Summary"))});
    // No selection; the table is for reading.
    infoReleaseTable->setSelectionMode(QAbstractItemView::NoSelection);
    // Tall enough to show a few rows.
    infoReleaseTable->setMinimumHeight(100);
    // The release table is the form's last row.
    form->addRow(localized(QStringLiteral("Releases:")), infoReleaseTable);
    // The form goes into the scroll area.
    scroll->setWidget(details);
    // The right side: details and the Close button.
    auto* right = new QVBoxLayout;
    // The scroll area takes the top.
    right->addWidget(scroll);
    // The Close button.
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, infoSheet);
    // Close has the reject role, so the button box's rejected signal fires. The sheet is hidden
    // and its kit and release lists are emptied.
    QObject::connect(close, &QDialogButtonBox::rejected, q, [this] {
        // Hidden first.
        infoSheet->hide();
        // The kit and release lists are emptied.
        infoKits.clear();
        infoReleases.clear();
    });
    // Close sits under the details.
    right->addWidget(close);
    // The stretch of 1 gives the details the spare width, next to the capped kit list.
    infoLayout->addLayout(right, 1);
    // The sheet's starting size.
    infoSheet->resize(720, 520);
}

// Builds the cover-flow window: the cover-flow view above a dark bar with the count, Cancel and
// Choose. Choosing, by the button or by activating an item, goes to the same controller action.
void SGCorbeilController::Private::buildCoverFlowWindow()
{
    // A window of its own, with no parent.
    coverFlowWindow = new platform::UtilityWindow;
    // The window is kept by a QPointer, so it is named and recorded by hand rather than through
    // keepOutlet.
    coverFlowWindow->setObjectName(QStringLiteral("coverFlowWindow"));
    // Recorded under "coverFlowWindow".
    outlets.insert(QStringLiteral("coverFlowWindow"), coverFlowWindow.data());
    // The layout goes in the window's content view.
    auto* layout = new QVBoxLayout(coverFlowWindow->contentView());
    // No margins, so the view fills the window.
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is a child of the content view.
    coverFlowView = new platform::CoverFlowView(coverFlowWindow->contentView());
    // Named by hand.
    coverFlowView->setObjectName(QStringLiteral("coverFlowView"));
    // Recorded under "coverFlowView".
    outlets.insert(QStringLiteral("coverFlowView"), coverFlowView);
    // Owned by Private, like the browser sources; the view only holds a pointer.
    coverFlowSource = std::make_unique<sgbrowser::CoverFlowSource>(*this);
    // The view draws from the source.
    coverFlowView->setDataSource(coverFlowSource.get());
    // The view takes the spare height above the bar.
    layout->addWidget(coverFlowView, 1);
    // The arrows go through the kits as the window shows.
    coverFlowWindow->setFirstKeyView(coverFlowView);
    // The bar at the bottom.
    auto* bar = new QWidget(coverFlowWindow->contentView());
    // Paints its own background, so the dark colour shows.
    bar->setAutoFillBackground(true);
    // The bar and its count are dark and white; its buttons keep the style's own colours,
    // whatever they are, so that their titles read on their faces.
    QPalette dark = bar->palette();
    // A dark grey background.
    dark.setColor(QPalette::Window, QColor::fromRgbF(0.25, 0.25, 0.25));
    // White text.
    dark.setColor(QPalette::WindowText, Qt::white);
    // The dark palette is set on the bar.
    bar->setPalette(dark);
    // Count on the left; Cancel and Choose on the right.
    auto* row = new QHBoxLayout(bar);
    // The count label.
    coverFlowCountField = new QLabel(bar);
    // Named by hand.
    coverFlowCountField->setObjectName(QStringLiteral("coverFlowCountField"));
    // Recorded under "coverFlowCountField".
    outlets.insert(QStringLiteral("coverFlowCountField"), coverFlowCountField);
    // The Cancel button.
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), bar);
    // The Choose button.
    auto* choose = new QPushButton(localized(QStringLiteral("Choose")), bar);
    // These two are recorded by name only in the outlets hash; their object names stay unset.
    outlets.insert(QStringLiteral("coverFlowChooseButton"), choose);
    // Cancel is recorded as well.
    outlets.insert(QStringLiteral("coverFlowCancelButton"), cancel);
    // The count goes first.
    row->addWidget(coverFlowCountField);
    // The stretch pushes the buttons to the right.
    row->addStretch();
    // Cancel comes before Choose.
    row->addWidget(cancel);
    // Choose is last.
    row->addWidget(choose);
    // The bar goes under the view.
    layout->addWidget(bar);
    // Choose calls coverFlowChooseAction.
    QObject::connect(choose, &QPushButton::clicked, q, [this] { q->coverFlowChooseAction(); });
    // Cancel calls coverFlowCancelAction.
    QObject::connect(cancel, &QPushButton::clicked, q, [this] { q->coverFlowCancelAction(); });
    // Activating an item chooses it, as the Choose button does.
    QObject::connect(coverFlowView, &platform::CoverFlowView::itemActivated, q,
                     [this] { q->coverFlowChooseAction(); });
}

// Puts the built interface into its starting state: home mode with only the home panel shown, the
// saved options applied, then the store opened.
void SGCorbeilController::Private::awakeFromNib()
{
    // Mode 0 is the home level; none of the kit, graphic or intermediate groups includes it.
    mode = 0;
    // The graphic browser is given the controller directly, on top of its data source.
    graphicBrowser->setController(q);
    // The graphic browser's background colour.
    graphicBrowser->setBackgroundColor(QColor(212, 221, 230));
    // The check box shows the saved "MatchPrimaryColor" default. A missing key reads as false,
    // which leaves it unchecked.
    primaryColorCheckBox->setChecked(
        platform::UserDefaults::standardUserDefaults().boolForKey(sgbrowser::MatchPrimaryColorKey));
    // The host's flags are read here once. Both default to false, so the buttons stay hidden
    // unless the host set them before the interface was loaded.
    freeKitsButton->setVisible(showFreeKitsButton);
    // The same applies to the cover-flow button.
    coverFlowButton->setVisible(showCoverFlowButton);
    // Every panel lies over the whole view, so only the home panel may be left visible.
    for (QWidget* panel : {kitsView, intermediateView, colorsView, graphicsView})
        panel->hide();
    // Only the home panel is shown.
    homeView->show();
    // Opened last, once every widget it might touch exists.
    openStore();
}
