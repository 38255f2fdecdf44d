/*
 * Builds a menu bar from a table of menu specs and answers lookups on that table. The find
 * functions return pointers into the caller's list, which hold only while its menus and items are
 * not added or removed. Shortcut lookup goes through the same keys that setUpActionForItem() gives
 * the actions. Items added by a menu's updateItems are marked, so removeAddedItems() can take them
 * out before the next update.
 */
#include "platform/ui/MenuTable.h"

#include "platform/ui/Responder.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace platform {

namespace {
// The name of the action property that marks items added by an update; removeAddedItems() reads
// it.
const char* const AddedItemProperty = "menuTableAddedItem";
}

MenuSpec* findMenu(QList<MenuSpec>& table, const QString& title)
{
    for (MenuSpec& menu : table) {
        if (menu.title == title)
            return &menu;
    }
    return nullptr;
}

MenuItemSpec* findItem(QList<MenuSpec>& table, const QString& selector)
{
    for (MenuSpec& menu : table) {
        for (MenuItemSpec& item : menu.items) {
            if (item.selector == selector)
                return &item;
        }
    }
    return nullptr;
}

bool isShownCommandWithKey(const MenuItemSpec& item)
{
    // Separators, hidden items and submenus never count as commands with a key, even when they
    // have shortcut text.
    return item.visible && !item.title.isEmpty() && !item.fillSubmenu && !item.shortcut.isEmpty();
}

QList<QKeySequence> shortcutKeys(const QString& shortcut)
{
    // "Ctrl++; Ctrl+=" gives two sequences; the first is the one the menu shows.
    return QKeySequence::listFromString(shortcut);
}

const MenuItemSpec* findItemWithShortcut(const QList<MenuSpec>& table, const QKeySequence& keys)
{
    for (const MenuSpec& menu : table) {
        for (const MenuItemSpec& item : menu.items) {
            // Menus and items are searched in table order, so when two items share a key, only the
            // first is found. The key must equal one of the item's sequences as a whole.
            if (isShownCommandWithKey(item) && shortcutKeys(item.shortcut).contains(keys))
                return &item;
        }
    }
    return nullptr;
}

void setUpActionForItem(QAction* action, const MenuItemSpec& item)
{
    setActionSelector(action, item.selector);
    // A tag of 0 leaves the action without one.
    if (item.tag)
        setActionTag(action, item.tag);
    if (!item.shortcut.isEmpty())
        action->setShortcuts(shortcutKeys(item.shortcut));
}

void buildMenuBar(QMenuBar* bar, const QList<MenuSpec>& table)
{
    bar->clear();
    for (const MenuSpec& spec : table) {
        QMenu* menu = bar->addMenu(spec.title);
        menu->setProperty("menuTitle", spec.title);
        for (const MenuItemSpec& item : spec.items) {
            if (item.title.isEmpty()) {
                menu->addSeparator()->setVisible(item.visible);
                continue;
            }
            QAction* action = nullptr;
            if (item.fillSubmenu) {
                QMenu* submenu = menu->addMenu(item.title);
                action = submenu->menuAction();
                const auto fill = item.fillSubmenu;
                // The connection has the submenu as its context, so it ends when the submenu goes.
                // The old actions are taken out and deleted later, before fill runs, so each
                // opening starts from an empty submenu.
                QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, fill] {
                    for (QAction* old : submenu->actions()) {
                        submenu->removeAction(old);
                        old->deleteLater();
                    }
                    fill(submenu);
                });
            } else {
                action = menu->addAction(item.title);
            }
            setUpActionForItem(action, item);
            action->setVisible(item.visible);
        }
        if (spec.updateItems) {
            const auto update = spec.updateItems;
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, update] { update(menu); });
            // Running the update once at once gives the menu its added items before it first
            // opens.
            update(menu);
        }
    }
}

void markAddedItem(QAction* item)
{
    item->setProperty(AddedItemProperty, true);
}

void removeAddedItems(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        // Only actions carrying the mark are removed; the table's own items stay.
        if (item->property(AddedItemProperty).toBool()) {
            menu->removeAction(item);
            item->deleteLater();
        }
    }
}

} // namespace platform
