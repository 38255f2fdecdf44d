#pragma once

// What a user does with the keyboard, for tests: bringing a window to the front as a click
// does, and typing a menu's keys into it.

#include "WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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

// Clicks into the field (a line edit, or an editable combo box's), which brings its window
// to the front, types the text over what it shows and presses Return; false when it is no
// field or took no focus.
[[nodiscard]] inline bool typeIntoField(QWidget* field, const QString& text)
{
    auto* box = qobject_cast<QComboBox*>(field);
    QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(field);
    if (!edit || !activateWindow(edit->window()))
        return false;
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    if (!waitFor([edit] { return edit->hasFocus(); }))
        return false;
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    runPostedEvents();
    return true;
}
