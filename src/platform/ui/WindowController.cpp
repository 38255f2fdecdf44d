#include "platform/ui/WindowController.h"

#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/FirstKeyView.h"
#include "platform/ui/MenuTable.h"
#include "platform/ui/ShownText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform {

namespace {
WindowController* mainController = nullptr;

QString dialogString(const QString& key)
{
    return LocalizedString(key, QStringLiteral("DialogStrings"));
}

// The key of a key event as a menu item's shortcut names it.
QKeySequence shortcutOf(const QKeyEvent* event)
{
    return QKeySequence(
        QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
}

// The window's menu bar; nullptr for a window without menus (asking QMainWindow for its bar
// would give it an empty one).
QMenuBar* menuBarOf(const QWidget* window)
{
    const auto* main = qobject_cast<const QMainWindow*>(window);
    return main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
}

// The menu bar's commands (no submenus) that have the key as a shortcut, with their menus.
QList<std::pair<QMenu*, QAction*>> itemsWithShortcut(const QWidget* window,
                                                     const QKeySequence& keys)
{
    QList<std::pair<QMenu*, QAction*>> items;
    QMenuBar* bar = menuBarOf(window);
    if (!bar)
        return items;
    for (QMenu* menu : bar->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->menu() && action->shortcuts().contains(keys))
                items.append({menu, action});
    return items;
}

// The program's menus as the windows build them (all from one table), kept from the last
// table a window was given: a window without menus of its own offers them by key, also
// when no window with menus is open.
QList<MenuSpec>& programMenus()
{
    static QList<MenuSpec> menus;
    return menus;
}

// A key that may be a menu item's rather than typing: with Ctrl, Alt or Meta, or a
// function key (Help's F1).
bool isCommandKey(const QKeyEvent* event)
{
    return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
           || (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35);
}
} // namespace

WindowController::WindowController(QObject* parent) : QObject(parent)
{
    addCommand(QStringLiteral("performClose:"), [this](QObject*) { performClose(); });
}

WindowController::WindowController(const QString& windowName, QObject* parent)
    : WindowController(parent)
{
    _windowName = windowName;
}

WindowController::~WindowController()
{
    if (mainController == this)
        mainController = nullptr;
    if (_window) {
        _window->removeEventFilter(this);
        delete std::exchange(_window, nullptr);
    }
}

QWidget* WindowController::window() const
{
    if (!_window && !_windowName.isEmpty())
        const_cast<WindowController*>(this)->loadWindow();
    return _window;
}

QMainWindow* WindowController::mainWindow() const
{
    return qobject_cast<QMainWindow*>(window());
}

void WindowController::loadWindow()
{
    _window = new QMainWindow;
    _window->setObjectName(_windowName);
    connect(_window, &QObject::destroyed, this, [this] { _window = nullptr; });
    _window->installEventFilter(this);
    new FirstKeyView(_window, [this] { return keyView(); });
    // A new focus inside the window may change who answers the menus' commands.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!_window || !now || now->window() != _window)
            return;
        if (now == menuBarOf(_window) && old && old->window() == _window)
            _focusBeforeMenuBar = old;
        validateMenus();
    });
    synchronizeWindowTitleWithDocumentName();
    if (!_frameAutosaveName.isEmpty())
        setWindowFrameAutosaveName(_frameAutosaveName);
    windowDidLoad();
}

QList<Responder*> WindowController::responderChain() const
{
    QList<Responder*> chain;
    if (_window) {
        for (QWidget* widget = _window->focusWidget(); widget; widget = widget->parentWidget()) {
            if (Responder* responder = responderForWidget(widget)) {
                chain.append(responder);
                break;
            }
            if (widget == _window)
                break;
        }
    }
    chain.append(const_cast<WindowController*>(this));
    if (_document)
        chain.append(_document);
    if (Responder* last = Responder::lastResponder())
        chain.append(last);
    return chain;
}

Responder* WindowController::responderForWidget(QWidget* widget) const
{
    return dynamic_cast<Responder*>(widget);
}

bool WindowController::performAction(QAction* action)
{
    if (refusesWhileBusy(action))
        return true;
    // A command may close the window and let go of its controller.
    const QPointer<WindowController> self(this);
    if (!Responder::sendAction(responderChain(), action))
        return false;
    if (self)
        actionPerformed(action);
    return true;
}

bool WindowController::refusesWhileBusy(const QAction* action)
{
    DocumentController& documents = DocumentController::sharedDocumentController();
    if (!_document || !documents.isBusy(_document))
        return false;
    const QString selector = actionSelector(action);
    if (selector.isEmpty() || selector == QLatin1String("performClose:"))
        return false;
    const Responder* target = Responder::targetForSelector(responderChain(), selector);
    if (!target || target == Responder::lastResponder())
        return false;
    return documents.refuseWhileBusy(_document, commandName(action));
}

QString WindowController::commandName(const QAction* action)
{
    QString name = action->text();
    // "&&" shows an ampersand; a lone one marks the mnemonic.
    name.replace(QLatin1String("&&"), QString(QChar(0xfffc)));
    name.remove(u'&');
    name.replace(QChar(0xfffc), u'&');
    for (const QString& ellipsis : {QStringLiteral("\u2026"), QStringLiteral("...")}) {
        if (name.endsWith(ellipsis))
            name.chop(ellipsis.size());
    }
    return name.trimmed();
}

void WindowController::setMenuTable(const QList<MenuSpec>& table)
{
    QMainWindow* main = mainWindow();
    if (!main)
        return;
    _menuTable = table;
    programMenus() = table;
    QMenuBar* bar = main->menuBar();
    buildMenuBar(bar, table);
    const QList<QMenu*> menus = bar->findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
        // A menu closed with Escape leaves the bar holding the keys (the arrows walk its
        // titles): they go back to where they were, so that the arrows and Delete act on
        // the window's contents again (once the bar has taken them, after the closing).
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &WindowController::returnKeysFromMenuBar); });
    }
    // A top-level menu hears every item of its own and of its submenus, by shortcut too.
    for (QAction* top : bar->actions()) {
        if (QMenu* menu = top->menu()) {
            connect(menu, &QMenu::triggered, this, [this](QAction* action) {
                if (!action->menu() && !actionSelector(action).isEmpty())
                    performAction(action);
            });
        }
    }
    validateMenus();
}

void WindowController::returnKeysFromMenuBar()
{
    // The window's own holder of the keys: the window may not be the active one at this
    // moment (some platforms activate the menu's own window while it shows).
    QMenuBar* bar = menuBarOf(_window);
    if (!bar || _window->focusWidget() != bar)
        return;
    // Another menu of the bar open holds the keys as it should.
    if (const QAction* open = bar->activeAction();
        open && open->menu() && open->menu()->isVisible())
        return;
    QWidget* back = _focusBeforeMenuBar;
    if (back && back->window() == _window && back->isVisible() && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
    else
        bar->clearFocus();
}

void WindowController::updateMenuItems()
{
    QMenuBar* bar = menuBarOf(_window);
    if (!bar)
        return;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        const QString title = menu->property("menuTitle").toString();
        if (const MenuSpec* spec = findMenu(_menuTable, title); spec && spec->updateItems)
            spec->updateItems(menu);
    }
    validateMenus();
}

void WindowController::validateMenu(QMenu* menu)
{
    const QList<Responder*> chain = responderChain();
    for (QAction* action : menu->actions()) {
        if (!actionSelector(action).isEmpty())
            Responder::validateItem(chain, action);
    }
}

void WindowController::validateMenus()
{
    QMenuBar* bar = menuBarOf(_window);
    if (!bar)
        return;
    const QList<QMenu*> menus = bar->findChildren<QMenu*>();
    for (QMenu* menu : menus)
        validateMenu(menu);
}

void WindowController::validateMenuItemsForKey(const QKeyEvent* event)
{
    if (!_window || event->key() == Qt::Key_unknown)
        return;
    QList<Responder*> chain;
    for (const auto& [menu, action] : itemsWithShortcut(_window, shortcutOf(event))) {
        if (actionSelector(action).isEmpty())
            continue;
        if (chain.isEmpty())
            chain = responderChain();
        Responder::validateItem(chain, action);
    }
}

QAction* WindowController::menuItemWithSelector(const QString& selector, qint64 tag) const
{
    QMenuBar* bar = menuBarOf(_window);
    if (!bar)
        return nullptr;
    const QList<QMenu*> menus = bar->findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        for (QAction* action : menu->actions()) {
            if (actionSelector(action) == selector && (!tag || actionTag(action) == tag))
                return action;
        }
    }
    return nullptr;
}

bool WindowController::menuKeyComesFirst(const QKeyEvent* event)
{
    using Key = QKeySequence;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) || event->key() >= Qt::Key_Escape)
        return false;
    for (const Key::StandardKey own :
         {Key::SelectAll, Key::Copy, Key::Cut, Key::Paste, Key::Undo, Key::Redo}) {
        if (event->matches(own))
            return false;
    }
    return true;
}

namespace {

const char* const forwardsMenuKeysProperty = "forwardsMenuKeysFromFields";

// The line edit that takes the typing of a focused field: the field itself, or an editable
// pop-up's.
QLineEdit* typingLineEdit(QObject* field)
{
    if (auto* popUp = qobject_cast<QComboBox*>(field))
        return popUp->lineEdit();
    return qobject_cast<QLineEdit*>(field);
}

// Undo or redo in a field with nothing of its own to undo or redo: the palette was clicked
// (which gives its first field the keyboard) after a change to the document, and the user
// means that change.
bool fieldHasNoStepFor(QObject* field, const QKeyEvent* key)
{
    const QLineEdit* edit = typingLineEdit(field);
    if (!edit || edit->isReadOnly())
        return false;
    if (key->matches(QKeySequence::Undo))
        return !edit->isUndoAvailable();
    if (key->matches(QKeySequence::Redo))
        return !edit->isRedoAvailable();
    return false;
}

// Watches the fields of palettes that get the focus: a menu key typed into one runs the
// main window's item before the field takes the key for a move, and so does undo or redo
// while the field has no step of its own.
class FieldMenuKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // (A field claims undo and redo before any shortcut, so they come here too.)
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((WindowController::menuKeyComesFirst(key) || fieldHasNoStepFor(watched, key))
                && WindowController::performKeyEquivalentInMainWindow(key))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void WindowController::forwardMenuKeysFromFields(QWidget* palette)
{
    static FieldMenuKeys* const filter = [] {
        auto* keys = new FieldMenuKeys(qApp);
        QObject::connect(qApp, &QApplication::focusChanged, keys, [keys](QWidget*, QWidget* now) {
            if (typingLineEdit(now) && now->window()->property(forwardsMenuKeysProperty).toBool())
                now->installEventFilter(keys);
        });
        return keys;
    }();
    Q_UNUSED(filter);
    palette->setProperty(forwardsMenuKeysProperty, true);
}

bool WindowController::performKeyEquivalentInMainWindow(const QKeyEvent* event)
{
    WindowController* main = mainWindowController();
    if (!main || !main->_window || !isCommandKey(event))
        return false;
    const auto items = itemsWithShortcut(main->_window, shortcutOf(event));
    if (items.isEmpty())
        // A main window without menus of its own (the welcome window) has the program's.
        return main->_menuTable.isEmpty() && main->performProgramKeyEquivalent(event);
    const auto& [menu, action] = items.first();
    main->validateMenu(menu);
    if (action->isEnabled())
        action->trigger();
    return true;
}

bool WindowController::performProgramKeyEquivalent(const QKeyEvent* event)
{
    if (!isCommandKey(event))
        return false;
    const MenuItemSpec* item = findItemWithShortcut(programMenus(), shortcutOf(event));
    if (!item || item->selector.isEmpty())
        return false;
    // The item as an action of its own, kept until the command, which may look at its
    // sender, has run (and owned by no window, since the command may close this one).
    auto* command = new QAction(item->title);
    setUpActionForItem(command, *item);
    performAction(command);
    command->deleteLater();
    return true;
}

void WindowController::takeProgramKeysIn(QWidget* sheet)
{
    Responder* program = Responder::lastResponder();
    // Once a sheet: a key given twice would be ambiguous, and neither would run.
    if (!program || sheet->property("takesProgramKeys").toBool())
        return;
    sheet->setProperty("takesProgramKeys", true);
    // The keys as shortcuts of the sheet's window: they come before the focused widget,
    // which would take a command key as typing (a pop-up button searches its items for
    // it). Fields keep their own editing keys.
    for (const MenuSpec& menu : std::as_const(programMenus())) {
        for (const MenuItemSpec& item : menu.items) {
            if (!isShownCommandWithKey(item) || !program->respondsToSelector(item.selector))
                continue;
            auto* command = new QAction(item.title, sheet);
            setUpActionForItem(command, item);
            connect(command, &QAction::triggered, command, [command] {
                if (Responder* answering = Responder::lastResponder())
                    Responder::sendAction({answering}, command);
            });
            sheet->addAction(command);
        }
    }
}

void WindowController::showWindow()
{
    if (QWidget* w = window()) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void WindowController::setDocumentEdited(bool edited)
{
    if (QWidget* w = window())
        w->setWindowModified(edited);
}

void WindowController::synchronizeWindowTitleWithDocumentName()
{
    if (_window && _document)
        setWindowTitle(_document->displayName());
}

void WindowController::setWindowTitle(const QString& title)
{
    _title = title;
    if (QWidget* w = window())
        w->setWindowTitle(titleForWindow(title) + QStringLiteral("[*]"));
}

void WindowController::close()
{
    _closeApproved = true;
    // A window of our own, or the one a subclass shows.
    QWidget* w = _windowName.isEmpty() ? window() : _window;
    if (w && w->isVisible())
        w->close(); // (within the window's own closing, that closing goes on)
    else if (_window)
        windowWillClose();
}

QString WindowController::closeQuestionMessage(const QString& documentName)
{
    return dialogString(
               QStringLiteral(
                   "Do you want to save the changes you made in the document \u201c%1\u201d?"))
        .arg(documentName);
}

QString WindowController::closeQuestionInformativeText()
{
    return dialogString(QStringLiteral("Your changes will be lost if you don\u2019t save them."));
}

void WindowController::performClose()
{
    if (_asking)
        return;
    Document* doc = _document;
    if (!doc) {
        closeApproved();
        return;
    }
    // (The window that goes takes its work along.)
    DocumentController::sharedDocumentController().stopDocumentOperations(doc);
    _asking = true;
    QPointer<WindowController> self(this);
    doc->canCloseDocument([self](bool shouldClose) {
        if (!self)
            return;
        self->_asking = false;
        if (shouldClose)
            self->closeApproved();
    });
}

void WindowController::closeApproved()
{
    if (Document* doc = _document)
        doc->close(); // closes the window through close()
    else
        close();
}

namespace {

const char* const frameNameProperty = "frameAutosaveName";

// The window that keeps its frame under each autosave name: the first one open under the
// name. Another window opened under the name while it is open (a second document's) opens
// down and to the right of it and keeps its frame to itself, so the next start finds the
// first one's.
QHash<QString, QPointer<QWidget>>& frameNameHolders()
{
    static QHash<QString, QPointer<QWidget>> holders;
    return holders;
}

// Whether the window, once open under a name, still keeps its frame there: it is there and
// was not closed (one not shown yet keeps it: documents may open together).
bool keepsFrame(const QWidget* window)
{
    return window && !(window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// The room a window's decorations take round its content: its own once it has been shown,
// else another shown window's, else a title bar's height above it.
QMargins decorationsOf(const QWidget* window)
{
    const auto margins = [](const QWidget* shown) {
        const QRect outer = shown->frameGeometry();
        const QRect inner = shown->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    if (window->isVisible() && !margins(window).isNull())
        return margins(window);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->isWindow() && !margins(other).isNull())
            return margins(other);
    }
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

// Where a window of that frame opens so that it does not cover another window of the same
// name exactly (one not shown yet too): a step down and to the right from each, back to the
// top left of the screen's room where the step would take it past the screen, and from
// there on made smaller where it has to, so that every window lies on the screen whole.
QRect cascadedFrame(const QWidget* window, const QRect& frame, const QString& name)
{
    const QPoint step(22, 22);
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area =
        screen ? screen->availableGeometry().marginsRemoved(decorationsOf(window)) : QRect();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    const auto covers = [&](const QPoint& at) {
        return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* other) {
            return other != window && other->property(frameNameProperty).toString() == name
                   && (other->geometry().topLeft() - at).manhattanLength() <= 4;
        });
    };
    QRect at = frame;
    bool wrapped = false;
    for (int tries = 0; tries < 100 && covers(at.topLeft()); ++tries) {
        at.translate(step);
        if (!area.isValid() || area.contains(at))
            continue;
        if (!wrapped) {
            wrapped = true;
            at.moveTopLeft(area.topLeft());
        } else {
            at.setSize(at.size()
                           .boundedTo(QSize(area.right() + 1 - at.x(), area.bottom() + 1 - at.y()))
                           .expandedTo(window->minimumSize()));
        }
    }
    return at;
}

// The saved frame made to lie on the screen the window opens on (the one holding most of
// it, else the main screen), decorations and all: moved in and, where it is larger than
// the screen, made smaller, never below the window's minimum size. A frame saved on a
// larger screen would otherwise open with its lower and right parts out of reach.
QRect fittedToScreen(const QWidget* window, const QRect& frame)
{
    const QScreen* screen = nullptr;
    qint64 largest = 0;
    for (const QScreen* each : QGuiApplication::screens()) {
        const QRect common = each->availableGeometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > largest) {
            largest = area;
            screen = each;
        }
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame;
    const QRect area = screen->availableGeometry().marginsRemoved(decorationsOf(window));
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(window->minimumSize());
    const auto within = [](int at, int length, int start, int room) {
        return std::max(start, std::min(at, start + room - length));
    };
    return QRect(QPoint(within(frame.x(), size.width(), area.x(), area.width()),
                        within(frame.y(), size.height(), area.y(), area.height())),
                 size);
}

} // namespace

void WindowController::setWindowFrameAutosaveName(const QString& name)
{
    _frameAutosaveName = name;
    if (!_window || name.isEmpty())
        return;
    _window->setProperty(frameNameProperty, name);
    QPointer<QWidget>& holder = frameNameHolders()[name];
    // A window closed a moment ago, and not yet deleted, keeps nothing.
    const bool held = holder != _window && keepsFrame(holder);
    if (!held)
        holder = _window;
    const QString saved = UserDefaults::standardUserDefaults().stringForKey(frameDefaultsKey(name));
    QRect frame = rectFromString(saved).toRect();
    if (saved.isEmpty() || frame.width() <= 0 || frame.height() <= 0)
        return;
    if (held)
        frame = cascadedFrame(_window, fittedToScreen(_window, frame), name);
    _window->setGeometry(fittedToScreen(_window, frame));
    _fitFrameOnShow = !_window->isVisible();
}

QString WindowController::frameDefaultsKey(const QString& name)
{
    return QStringLiteral("Window Frame ") + name;
}

void WindowController::saveFrame() const
{
    if (!_window || _frameAutosaveName.isEmpty()
        || frameNameHolders().value(_frameAutosaveName) != _window)
        return;
    UserDefaults::standardUserDefaults().setObject(stringFromRect(QRectF(_window->geometry())),
                                                   frameDefaultsKey(_frameAutosaveName));
}

WindowController* WindowController::mainWindowController()
{
    return mainController;
}

void WindowController::becomeActive()
{
    windowDidBecomeKey();
    if (mainController == this)
        return;
    if (WindowController* previous = mainController) {
        mainController = nullptr;
        previous->windowDidResignMain();
    }
    mainController = this;
    windowDidBecomeMain();
}

void WindowController::resignActive()
{
    windowDidResignKey();
    // The window activated in its place is known once the activation is done.
    QTimer::singleShot(0, this, &WindowController::checkMainAfterDeactivation);
}

void WindowController::checkMainAfterDeactivation()
{
    if (mainController != this || !_window)
        return;
    QWidget* active = QApplication::activeWindow();
    if (active == _window)
        return;
    if (active) {
        const bool tool = active->windowType() == Qt::Tool;
        const QWidget* owner = active->parentWidget() ? active->parentWidget()->window() : nullptr;
        if (tool || owner == _window)
            return;
    }
    mainController = nullptr;
    windowDidResignMain();
}

bool WindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (!_closeApproved) {
            // Closing may be approved at once (a clean document) or later, from the sheet.
            performClose();
            if (!_closeApproved) {
                event->ignore();
                return true;
            }
        }
        saveFrame();
        windowWillClose();
        _closeApproved = false;
        break;
    case QEvent::Show:
        if (std::exchange(_fitFrameOnShow, false)) {
            QTimer::singleShot(0, this, [this] {
                if (_window && _window->isVisible()) {
                    const QRect fitted = fittedToScreen(_window, _window->geometry());
                    if (fitted != _window->geometry())
                        _window->setGeometry(fitted);
                }
            });
        }
        break;
    case QEvent::WindowActivate: becomeActive(); break;
    case QEvent::WindowDeactivate: resignActive(); break;
    case QEvent::Move:
        if (_window->isVisible()) {
            saveFrame();
            windowDidMove();
        }
        break;
    case QEvent::Resize:
        if (_window->isVisible())
            saveFrame();
        windowDidResize();
        break;
    case QEvent::ShortcutOverride:
        // No widget inside keeps the key: it may be a menu item's, which fires at once with no
        // menu shown to validate it, so the item is validated for the focus as it is now.
        validateMenuItemsForKey(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::KeyPress:
        // A command key nothing in a window without menus took (the welcome window): the
        // program's menus have it there too, as they would in a window with them.
        if (_menuTable.isEmpty() && performProgramKeyEquivalent(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        [[fallthrough]];
    case QEvent::KeyRelease: {
        // The modifiers as they are once the key went down or up.
        auto* key = static_cast<QKeyEvent*>(event);
        Qt::KeyboardModifier changed = Qt::NoModifier;
        switch (key->key()) {
        case Qt::Key_Shift: changed = Qt::ShiftModifier; break;
        case Qt::Key_Control: changed = Qt::ControlModifier; break;
        case Qt::Key_Alt: changed = Qt::AltModifier; break;
        case Qt::Key_Meta: changed = Qt::MetaModifier; break;
        default: break;
        }
        if (changed != Qt::NoModifier) {
            Qt::KeyboardModifiers modifiers = key->modifiers();
            modifiers.setFlag(changed, event->type() == QEvent::KeyPress);
            flagsChanged(modifiers);
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
