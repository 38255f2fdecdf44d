#pragma once

// A frameless tool window shown as the child of another window: it stays above its parent
// and goes with it. Its content view is where callers put their controls; its keys start
// at the first key view they name (FirstKeyView.h).

#include "platform/core/VeltrinPlatformExport.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class VELTRIN_PLATFORM_EXPORT UtilityWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UtilityWindow(QWidget* parent = nullptr);
    ~UtilityWindow() override;

    QWidget* contentView() const { return _contentView; }
    // The control of the content view where the keys start; none: the first in the tab
    // order.
    void setFirstKeyView(QWidget* view) { _firstKeyView = view; }
    // The frame in screen coordinates.
    void setFrame(const QRect& frame);

    // Shows the window above `parent` (the window of that widget), as its child.
    void attachToWindow(QWidget* parent);
    // Takes the window from its parent and hides it.
    void detachFromWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The main window's menu keys work while the utility window has the keyboard.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* _contentView;
    QPointer<QWidget> _firstKeyView;
};

} // namespace platform
