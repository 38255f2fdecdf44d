/*
 * Builds a fixed-width window with a toolbar above a stack of pane views, giving each registered
 * pane one checkable action inside an exclusive action group. Entries are kept by identifier, and
 * rebuildToolbar refills the toolbar from displayOrder() after every registration or change of
 * order. On its first selection, selectPaneNamed makes the pane through its factory, adds its view
 * to the stack and calls mainViewDidLoad; every selection then calls willSelect and resizes the
 * window to the toolbar plus the view's size hint. showWindow picks the first pane when none is
 * selected and places the window only on its first showing.
 */
#include "platform/ui/PreferencesWindow.h"

#include "platform/drawing/Bundle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

PreferencePane::~PreferencePane() = default;

PreferencesWindow::PreferencesWindow(int width, QWidget* parent)
    : QWidget(parent, Qt::Window),
      _width(width),
      _toolbar(new QToolBar(this)),
      _group(new QActionGroup(this)),
      _stack(new QStackedWidget(this))
{
    _toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    _toolbar->setMovable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_toolbar);
    layout->addWidget(_stack);
    setFixedWidth(width);
    // Closed as any such window is, from the keyboard too; a pane's field keeps the keys
    // it uses itself.
    auto* closing = new QAction(this);
    closing->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    closing->setShortcutContext(Qt::WindowShortcut);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    addAction(closing);
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::addPreferencePaneNamed(const QString& identifier, Factory factory,
                                               const QString& imageName, const QString& label,
                                               const QString& toolTip)
{
    auto entry = std::make_shared<Entry>();
    entry->factory = std::move(factory);
    entry->label = label;
    // Parented to the group, so checking one pane's button unchecks the others.
    entry->action = new QAction(label, _group);
    entry->action->setCheckable(true);
    entry->action->setToolTip(toolTip);
    // Loaded at the window's pixel ratio; when no image is found the button shows only its label.
    const QPixmap image = Bundle().pixmapNamed(imageName, devicePixelRatioF());
    if (!image.isNull())
        entry->action->setIcon(QIcon(image));
    // Captures the identifier rather than the entry, so the click selects whatever entry is
    // registered under that name when it fires.
    connect(entry->action, &QAction::triggered, this,
            [this, identifier] { selectPaneNamed(identifier); });
    // Registering an identifier again replaces its entry but keeps the place it first took in
    // _added.
    if (!_entries.contains(identifier))
        _added.append(identifier);
    _entries.insert(identifier, entry);
    rebuildToolbar();
}

void PreferencesWindow::setDisplayOrder(const QStringList& identifiers)
{
    _order = identifiers;
    rebuildToolbar();
}

QStringList PreferencesWindow::displayOrder() const
{
    QStringList order;
    // Unknown or repeated names in _order are skipped, then added panes not yet named follow:
    // order {b, x, b} with a, b, c added gives b, a, c.
    for (const QString& identifier : _order) {
        if (_entries.contains(identifier) && !order.contains(identifier))
            order.append(identifier);
    }
    for (const QString& identifier : _added) {
        if (!order.contains(identifier))
            order.append(identifier);
    }
    return order;
}

void PreferencesWindow::rebuildToolbar()
{
    _toolbar->clear();
    for (const QString& identifier : displayOrder())
        _toolbar->addAction(_entries.value(identifier)->action);
}

void PreferencesWindow::setWindowTitleFormat(const QString& format)
{
    _titleFormat = format;
    // Retitles only while a pane is selected; otherwise the format takes effect at the next
    // selection.
    if (const auto entry = _entries.value(_selected))
        setWindowTitle(QString(_titleFormat).replace(QStringLiteral("%@"), entry->label));
}

void PreferencesWindow::showWindow()
{
    if (_selected.isEmpty() && !displayOrder().isEmpty())
        selectPaneNamed(displayOrder().first());
    // Left to itself the window manager may put it in a corner of the screen, partly off it
    // once a taller pane is chosen. Later showings keep where the user moved it.
    if (!_placed) {
        // Set before the screen lookup, so a failed lookup still leaves placement to the window
        // manager on later showings.
        _placed = true;
        const QWidget* front = QApplication::activeWindow();
        const QScreen* screen = front ? front->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect free = screen->availableGeometry();
            // Centred across, with a third of the spare height above: a 900-pixel free area and a
            // 300-pixel window put it 200 below the top; a window taller than the area goes to the
            // top.
            move(free.x() + (free.width() - width()) / 2,
                 free.y() + std::max(0, (free.height() - height()) / 3));
        }
    }
    show();
    raise();
    activateWindow();
}

bool PreferencesWindow::selectPaneNamed(const QString& identifier)
{
    const std::shared_ptr<Entry> entry = _entries.value(identifier);
    if (!entry)
        return false;
    if (!entry->pane) {
        // A missing factory, or one that returns nullptr, leaves the entry unmade and returns
        // false, so the next selection tries again.
        entry->pane = entry->factory ? entry->factory() : nullptr;
        if (!entry->pane)
            return false;
        entry->pane->_mainView = entry->pane->loadMainView();
        // A pane without a view gets an empty widget, so the stack and the height calculation
        // always have one.
        if (!entry->pane->_mainView)
            entry->pane->_mainView = new QWidget;
        _stack->addWidget(entry->pane->_mainView);
        entry->pane->mainViewDidLoad();
    }
    // Called before the switch and the resize, so a pane can change its view before its size hint
    // is read.
    entry->pane->willSelect();
    _selected = identifier;
    entry->action->setChecked(true);
    _stack->setCurrentWidget(entry->pane->mainView());
    setWindowTitle(QString(_titleFormat).replace(QStringLiteral("%@"), entry->label));
    // As tall as the pane asks, at the window's own width.
    const int height = _toolbar->sizeHint().height() + entry->pane->mainView()->sizeHint().height();
    setFixedSize(_width, height);
    return true;
}

PreferencePane* PreferencesWindow::pane(const QString& identifier) const
{
    const std::shared_ptr<Entry> entry = _entries.value(identifier);
    return entry ? entry->pane.get() : nullptr;
}

} // namespace platform
