/*
 * Builds the groups and people tables in their panes, each a single column over the merge
 * services' rows with a row icon. Selections made in the tables go to the services. reload and
 * reloadPeople reset the models and show the services' selection again, with _updating set so that
 * this showing is not sent back. An event filter on the group table catches a click on the group
 * already chosen.
 */
#include "merge/LBContactColumns.h"

#include "controls/LBTableCells.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Strings.h"
#include "platform/drawing/Image.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The row icons, at the size the rows show them (the pictures are drawn for 16 points, a
// row of the smallest font is 15 high).
std::shared_ptr<platform::Image> iconFor(LBMergeServices::RowIcon icon)
{
    // Indexed by the RowIcon value, so the order of these names must follow that enum. The copy is
    // resized, so the named image itself keeps its size. A name that loads nothing stays null and
    // is tried again on the next call.
    static const char* const names[] = {"allGroup", "group", "person", "organization",
                                        "selfPerson"};
    static std::shared_ptr<platform::Image> cache[5];
    const int i = int(icon);
    if (!cache[i]) {
        if (const auto image = platform::Image::imageNamed(QLatin1String(names[i]))) {
            cache[i] = image->copy();
            cache[i]->setSize(QSizeF(14, 14));
        }
    }
    return cache[i];
}

// One column of rows read from the merge services.
class RowsModel : public QAbstractTableModel
{
public:
    RowsModel(LBMergeServices& services, bool groups, QObject* parent)
        : QAbstractTableModel(parent), _services(services), _groups(groups)
    {}
    // A flat table: only the invisible root has rows.
    int rowCount(const QModelIndex& parent) const override
    {
        if (parent.isValid())
            return 0;
        return int(_groups ? _services.numberOfGroupRows() : _services.numberOfPeopleRows());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the text comes through data(); the delegate fetches the icon through icon().
        if (role == Qt::DisplayRole)
            return _groups ? _services.groupRowText(index.row())
                           : _services.peopleRowText(index.row());
        return {};
    }
    // The icon of the row, drawn by the column's cell before the text.
    std::shared_ptr<platform::Image> icon(const QModelIndex& index) const
    {
        if (!index.isValid())
            return nullptr;
        return iconFor(_groups ? _services.groupRowIcon(index.row())
                               : _services.peopleRowIcon(index.row()));
    }
    // An empty reset makes the views read their counts and texts from the services afresh.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    LBMergeServices& _services;
    bool _groups;
};

QTableView* makeTable(QWidget* pane, RowsModel* model, bool multiple)
{
    auto* table = new QTableView(pane);
    // An icon before each row's text.
    auto* cell = new LBImageTextCell(table);
    // The cell asks the model for each row's icon as it draws.
    cell->setImageProvider([model](const QModelIndex& index) { return model->icon(index); });
    table->setItemDelegateForColumn(0, cell);
    // Hidden before the model comes: a table measures only the headers it shows, and these
    // (in a bold font of their own) never show.
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setModel(model);
    // The single column stretches to the table's full width.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

// Puts the table in the pane below its title, replacing the stand-in there.
void placeInPane(QWidget* pane, QWidget* table, QWidget* below = nullptr)
{
    // Every widget child except labels (the pane's title), the table and the widget placed under
    // it is hidden.
    for (QObject* child : pane->children())
        if (auto* w = qobject_cast<QWidget*>(child);
            w && !qobject_cast<QLabel*>(w) && w != table && w != below)
            w->hide();
    auto* layout = new QVBoxLayout(pane);
    // The top margin of 22 leaves room for the title label above the table.
    layout->setContentsMargins(0, 22, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(table);
    if (below)
        layout->addWidget(below);
}

} // namespace

LBContactColumns::LBContactColumns(LBMergeServices& services, QWidget* groupPane,
                                   QWidget* peoplePane)
    : QObject(groupPane), _services(services)
{
    auto* groups = new RowsModel(services, true, this);
    auto* people = new RowsModel(services, false, this);
    _groupModel = groups;
    _peopleModel = people;
    // One group at a time, many people at once.
    _groupTable = makeTable(groupPane, groups, false);
    _personTable = makeTable(peoplePane, people, true);
    _addressBookButton =
        new QPushButton(platform::LocalizedString(QStringLiteral("Open Contacts Folder"),
                                                  QStringLiteral("DialogStrings")),
                        groupPane);
    _addressBookButton->setFlat(true);
    connect(_addressBookButton, &QPushButton::clicked, this,
            [this] { _services.launchAddressBookAction(); });
    placeInPane(groupPane, _groupTable, _addressBookButton);
    placeInPane(peoplePane, _personTable);
    connect(_groupTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { groupSelectionChanged(); });
    // A click on the group already chosen changes no selection of the table's own, yet
    // chooses the group's people again: after a click on one person, the group prints for
    // all of them again.
    _groupTable->viewport()->installEventFilter(this);
    connect(_personTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { peopleSelectionChanged(); });
    reload();
}

LBContactColumns::~LBContactColumns() = default;

void LBContactColumns::reload()
{
    _updating = true;
    // Resetting drops the views' selections and showModelSelection sets them again. _updating
    // keeps both changes from reaching the services.
    static_cast<RowsModel*>(_groupModel)->reset();
    static_cast<RowsModel*>(_peopleModel)->reset();
    showModelSelection();
    _updating = false;
}

void LBContactColumns::reloadPeople()
{
    _updating = true;
    static_cast<RowsModel*>(_peopleModel)->reset();
    showModelSelection();
    _updating = false;
}

void LBContactColumns::showModelSelection()
{
    // ClearAndSelect replaces the whole selection, so an empty list clears the table. A group row
    // below 0 means no group is chosen.
    const auto select = [](QTableView* table, const QList<qint64>& rows) {
        QItemSelection selection;
        for (const qint64 row : rows) {
            const QModelIndex index = table->model()->index(int(row), 0);
            selection.select(index, index);
        }
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    };
    const qint64 group = _services.selectedGroupRow();
    select(_groupTable, group >= 0 ? QList<qint64>{group} : QList<qint64>());
    select(_personTable, _services.selectedPeopleRows());
}

void LBContactColumns::groupSelectionChanged()
{
    if (_updating)
        return;
    const QModelIndexList rows = _groupTable->selectionModel()->selectedRows();
    // For example, a click below the last row clears the selection; reload shows the services'
    // group again.
    if (rows.isEmpty()) {
        // The groups column never stands without a selection.
        reload();
        return;
    }
    _services.selectGroupRow(rows.first().row());
}

bool LBContactColumns::eventFilter(QObject* watched, QEvent* event)
{
    // Pressing the row already selected fires no selectionChanged, so the group is chosen again
    // here. The event still goes on, so the table handles the click as usual.
    if (watched == _groupTable->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex row = _groupTable->indexAt(press->position().toPoint());
        if (press->button() == Qt::LeftButton && row.isValid()
            && row.row() == _services.selectedGroupRow())
            _services.selectGroupRow(row.row());
    }
    return QObject::eventFilter(watched, event);
}

void LBContactColumns::peopleSelectionChanged()
{
    if (_updating)
        return;
    QList<qint64> rows;
    for (const QModelIndex& index : _personTable->selectionModel()->selectedRows())
        rows.append(index.row());
    // Set around the call, so a selection shown back while the services act on it is not sent
    // again; isUpdating() reports it meanwhile.
    _updating = true;
    _services.selectPeopleRows(rows);
    _updating = false;
}

void LBContactColumns::setTableFontSize(qint64 size)
{
    // For example, size 1 gives 13 points on rows 17 high. Setting both the default and the
    // minimum section size fixes the row height.
    const int points = size == 0 ? 11 : size == 1 ? 13 : 14;
    const int rowHeight = size == 0 ? 15 : size == 1 ? 17 : 18;
    for (QTableView* table : {_groupTable, _personTable}) {
        QFont font = table->font();
        font.setPointSize(points);
        table->setFont(font);
        table->verticalHeader()->setDefaultSectionSize(rowHeight);
        table->verticalHeader()->setMinimumSectionSize(rowHeight);
    }
    // The people rows are then reset and the model's selection is shown again.
    reloadPeople();
}
