#pragma once

// A controller that shows a document in a window. The document owns the controller (Qt
// parent) and tells it when its edited state changes; the controller owns its window.
//
// A controller made with a window name has a window: a QMainWindow made on the first call
// of window(), after which windowDidLoad() runs once. One made without a name has none,
// and there is nothing to mark or close.
//
// Closing the window closes the document. When the document is edited, the window first
// asks, in a sheet, whether to save it: Save (then closes once it is saved), Don't Save
// (closes, dropping the changes) or Cancel (keeps the window).
//
// Activation: a window that becomes the active window becomes key (windowDidBecomeKey())
// and, unless it is already, main (windowDidBecomeMain(), after the previous main
// window's windowDidResignMain()). When it stops being active it resigns key at once and
// resigns main unless the window activated in its place is one of its sheets or a tool
// window of the program, which leave the main window main. windowWillClose() runs as the
// window closes.
//
// Commands: the controller is a responder (Responder.h) of its window's chain, between the
// focused widget's responder and the document. A menu table given to setMenuTable() makes
// the window's menu bar; its items are validated through the chain whenever a menu is
// about to show and on validateMenus() (after selection, focus and mode changes), so a
// disabled item's shortcut does nothing.
//
// Frame autosave: with a name set, the window takes the frame last saved under that name
// and saves its frame in the user defaults whenever it moves or changes size, and as it
// closes. One window at a time keeps its frame under a name, the first one open: another
// one opened under the name meanwhile takes the saved size a step down and to the right of
// the windows already there, and keeps its frame to itself. A saved frame is fitted to the
// screen the window opens on, decorations and all (it may have been saved on a larger
// screen): moved onto it and, where larger, made smaller.

#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/MenuTable.h"
#include "platform/ui/Responder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

class QKeyEvent;

namespace platform {

class Document;

class VELTRIN_PLATFORM_EXPORT WindowController : public QObject, public Responder
{
    Q_OBJECT
public:
    // Without a window.
    explicit WindowController(QObject* parent = nullptr);
    // With a window of that name, made on first use.
    explicit WindowController(const QString& windowName, QObject* parent = nullptr);
    // Deletes the window.
    ~WindowController() override;

    // The document shown; set by Document::addWindowController(), not owned.
    Document* document() const { return _document; }
    virtual void setDocument(Document* document) { _document = document; }

    QString windowName() const { return _windowName; }
    // The window, made (and windowDidLoad() run) on first use; nullptr for a controller
    // without a window.
    virtual QWidget* window() const;
    // The same window as a main window.
    QMainWindow* mainWindow() const;
    bool isWindowLoaded() const { return _window != nullptr; }
    // Shows the window in front and activates it.
    void showWindow();
    // The widget where the window's keys start (FirstKeyView.h), asked as the window shows
    // and when no field chosen in it remains; nullptr, by default, for the first field in
    // its tab order.
    virtual QWidget* keyView() const { return nullptr; }

    // Shows the document's edited state in the window (its modified mark).
    virtual void setDocumentEdited(bool edited);
    // Hands the document what the window still holds in an editor of its own, before the
    // document is saved or asked whether it may close; nothing to hand by default.
    virtual void commitEditing() {}
    // The window's title: the document's display name.
    void synchronizeWindowTitleWithDocumentName();
    // Titles the window, with the place where its edited mark shows (Qt's "[*]").
    void setWindowTitle(const QString& title);
    // The title last given, without the edited mark; empty while none was given.
    QString title() const { return _title; }

    // Closes the window without asking (the document is closing).
    virtual void close();
    // What the window's close button does: asks about an edited document as described
    // above, then closes the document (or, without one, the window). An operation that runs
    // for the document (an export) is stopped first, as its Cancel would, so that a Save
    // chosen in the question writes the document as the user sees it.
    void performClose();

    // The frame autosave name; an empty one stops saving. Setting a name on a loaded
    // window gives it the frame saved under the name, when there is one.
    QString windowFrameAutosaveName() const { return _frameAutosaveName; }
    void setWindowFrameAutosaveName(const QString& name);
    // The user-defaults key under which the frame of that name is saved.
    static QString frameDefaultsKey(const QString& name);

    // --- Commands ---
    // The responders a command of this window goes through, first to last: the focused
    // widget's, this controller, the document, the last responder (absent ones left out).
    QList<Responder*> responderChain() const;
    // The responder standing for the widget in the chain: the widget itself when it is a
    // Responder; subclasses add responders for widgets of higher layers. nullptr if none.
    virtual Responder* responderForWidget(QWidget* widget) const;
    // Sends the action's selector through the chain, then tells actionPerformed(); false
    // when nothing ran. While an operation runs for the document (an export, a save), a
    // command of the window is refused and the user told why (refusesWhileBusy()).
    bool performAction(QAction* action);
    // Whether the command is refused because an operation runs for the document: every
    // command of the window and its document is, and the user hears why, but the program's
    // own (New, Open, Quit: the last responder's) and Close, which stops the operation
    // (performClose()).
    bool refusesWhileBusy(const QAction* action);
    // The command's name as its item shows it, without its mnemonic or ellipsis ("Save As").
    static QString commandName(const QAction* action);
    // Builds the window's menu bar from the table (kept for updateMenuItems()).
    void setMenuTable(const QList<MenuSpec>& table);
    // Brings the items the menus add of their own up to date (MenuSpec::updateItems) and
    // validates every item.
    void updateMenuItems();
    // Validates every item of the menu bar (and of its submenus) through the chain.
    void validateMenus();
    // Validates the items of one menu.
    void validateMenu(QMenu* menu);
    // The menu bar's item whose selector (and, when not 0, tag) is given; nullptr if none.
    QAction* menuItemWithSelector(const QString& selector, qint64 tag = 0) const;

    // The controller whose window is main; nullptr when none is.
    static WindowController* mainWindowController();
    // A key pressed in a palette or other tool window that nothing there took: the main
    // window's menu item with that key runs as if pressed in the main window (validated
    // first; a disabled one takes the key and does nothing). Keys without Ctrl, Alt or
    // Meta, apart from function keys, stay with the palette. False when no item has the key.
    static bool performKeyEquivalentInMainWindow(const QKeyEvent* event);
    // A key pressed in this window, which has no menus of its own (the welcome window), that
    // nothing there took: the program's menu item with that key (from the last menu table a
    // window was given) runs through this window's chain, validated there first. Quit, New
    // and Open work, Close closes this window, a document's commands do nothing. Keys
    // without Ctrl, Alt or Meta, apart from function keys, are left alone. False when no
    // item has the key.
    bool performProgramKeyEquivalent(const QKeyEvent* event);
    // Gives a sheet (a window-modal dialog shown over a document's window, with neither
    // menus nor a controller of its own) the keys of the program's menu items that the
    // program itself answers (New, Open, Quit, Help), run by the program alone. The
    // document's items (Close, Save) have no key there: the document's window and its
    // menus are out of reach while the sheet is up.
    static void takeProgramKeysIn(QWidget* sheet);
    // Whether a key typed into a text field is first the menus': a command key (Ctrl or Meta)
    // on a character, apart from the editing commands every field has (select all, cut,
    // copy, paste, undo, redo). Some platforms bind moves to such keys (Ctrl+E to the end of
    // the line, Ctrl+D to delete); a field does those only when no menu item has the key.
    static bool menuKeyComesFirst(const QKeyEvent* event);
    // Makes such keys, typed into a field of the palette (a line edit or an editable pop-up),
    // run the main window's menu items: the field would otherwise keep the keys its platform
    // binds to moves. Undo and redo go there too while the field has no step of its own.
    static void forwardMenuKeysFromFields(QWidget* palette);

    // The texts of the question asked before an edited document's window closes.
    static QString closeQuestionMessage(const QString& documentName);
    static QString closeQuestionInformativeText();

protected:
    // After the window is made.
    virtual void windowDidLoad() {}
    // After a command of the window's menus (or their keys) ran: what shows the state of
    // the commands outside the menus (a toolbar) is brought up to date here, since a
    // command may change what the others do without changing the selection.
    virtual void actionPerformed(QAction* action) { (void)action; }
    virtual void windowDidBecomeKey() {}
    virtual void windowDidResignKey() {}
    virtual void windowDidBecomeMain() {}
    virtual void windowDidResignMain() {}
    virtual void windowWillClose() {}
    // The window's content changed size, or it moved.
    virtual void windowDidResize() {}
    virtual void windowDidMove() {}
    // A key event reached the window with these modifier keys changed.
    virtual void flagsChanged(Qt::KeyboardModifiers modifiers) { (void)modifiers; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadWindow();
    void becomeActive();
    void resignActive();
    void checkMainAfterDeactivation();
    void closeApproved();
    void saveFrame() const;
    // Validates the menu bar's items that have the key as their shortcut.
    void validateMenuItemsForKey(const QKeyEvent* event);
    // Gives the keys back from the menu bar to the widget that had them before it.
    void returnKeysFromMenuBar();

    Document* _document = nullptr;
    QString _windowName;
    QMainWindow* _window = nullptr; // nulled if something else deletes it
    QString _frameAutosaveName;
    QString _title;
    QList<MenuSpec> _menuTable;
    // The widget that had the keys when the menu bar took them.
    QPointer<QWidget> _focusBeforeMenuBar;
    bool _closeApproved = false;
    bool _focusObserved = false;
    bool _asking = false;
    // A saved frame was given before the window showed: fitted again once it shows, when
    // the room its decorations take is known.
    bool _fitFrameOnShow = false;
};

} // namespace platform
