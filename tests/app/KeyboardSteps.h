#pragma once

// What a user does with the keyboard, for tests: bringing a window to the front as a click
// does, and typing a menu's keys into it.

#include "WaitFor.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// Activates the window and turns the event loop until it is the active one; false when it
// never became so. A palette made or shown just before may still take the activation on a
// later turn, so the window asks again each turn until it holds.
[[nodiscard]] inline bool activateWindow(QWidget* window)
{
    return waitFor([window] {
        if (QApplication::activeWindow() == window)
            return true;
        window->activateWindow();
        return false;
    });
}

// The window brought to the front and the keys typed into it: the panel of that kind they
// open on it (window-modal, as the user sees it), once it shows; nullptr when none comes.
template <typename Panel>
Panel* panelFromKeys(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!activateWindow(window))
        return nullptr;
    QTest::keyClick(window, key, modifiers);
    Panel* shown = nullptr;
    (void)waitFor([&] {
        for (Panel* panel : window->findChildren<Panel*>()) {
            if (panel->isVisible())
                shown = panel;
        }
        return shown != nullptr;
    });
    return shown;
}
