#pragma once

// The progress sheet a window shows while the program works, as a user finds it there: for
// the tests of every folder, and through ProgramSteps.h for the program's.

#include <QDialog>
#include <QLatin1String>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace steps {

// The Cancel button of the progress sheet shown on the window (a visible sheet with a
// progress bar); nullptr when none shows or the work cannot be cancelled. A sheet shown
// before its work was given a Cancel shows the button a turn of the event loop later:
// click() reaches it at once, a mouse click waits until it is visible.
inline QPushButton* progressCancelButton(QWidget* window)
{
    for (QDialog* sheet : window->findChildren<QDialog*>()) {
        if (!sheet->isVisible() || !sheet->findChild<QProgressBar*>())
            continue;
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("Cancel"))
                return button;
        }
    }
    return nullptr;
}

} // namespace steps
