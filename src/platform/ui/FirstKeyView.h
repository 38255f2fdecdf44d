#pragma once

// Which widget of a window has the keys: the one rule every window of the program follows,
// each window giving only its first key view, the widget where the keys start.
// - A window that shows gives the keys to its first key view (a document window's page, a
//   palette itself); a window that names none leaves them to the first field in its tab
//   order.
// - While the window stays shown, the field the user chose (a click, Tab) or the program
//   gave them to keeps them each time the window becomes active again. One that has gone
//   meanwhile (hidden with its pane, disabled) hands them back to the first key view.
// - Hidden, the window forgets that field: shown again (a palette reopened from the menus),
//   it starts from its first key view, so that typing meant for the design does not change
//   the field last used.
// Owned by the window.

#include "platform/core/VeltrinPlatformExport.h"

#include <QObject>

#include <functional>

class QWidget;

namespace platform {

class VELTRIN_PLATFORM_EXPORT FirstKeyView : public QObject
{
public:
    // `firstKeyView` answers the window's first key view when it is asked, as the window is
    // then: the window itself, one of its widgets, or nullptr for none.
    FirstKeyView(QWidget* window, std::function<QWidget*()> firstKeyView);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window() const;
    // The first key view when it can take the keys now; nullptr when there is none.
    QWidget* availableFirstKeyView() const;
    // Forgets the field that had the keys and gives them to the first key view.
    void startFromFirstKeyView();

    std::function<QWidget*()> _firstKeyView;
};

} // namespace platform
