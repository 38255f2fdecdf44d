#pragma once

// The dark translucent panels of the inspector and the canvas's status window: the
// borderless floating window, the content view that paints the panel from named pictures
// (a nine-part frame, or the small collapsed button) and reports double clicks, the text
// pop-up of the title bar and the resize grip of the Font Preview pane.

#include <QPointF>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

namespace platform {
class Image;
}

// A top-level tool window without a frame or shadow that shows without taking the focus
// and follows its transient parent (the canvas's window). A press on its background
// moves it. Only a click into a field gives that field the keys: until then, after a click
// on anything else and whenever it is shown again, the window itself holds them (and hands
// them to the canvas).
class HUDWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HUDWindow(QWidget* parent = nullptr);
    // Keeps the window above `window` (the followed canvas's window); nullptr for none.
    void setTransientParentWidget(QWidget* window);

protected:
    void changeEvent(QEvent* event) override;
    // The main window's menu keys (Save, Quit, Undo, …) work while the palette has the
    // keyboard.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go from field to field of the pane shown, with the next field's
    // whole text selected: a slider or button between two fields shows no focus in the
    // panel, and a number typed there would be lost. Without another field, Qt's order.
    bool focusNextPrevChild(bool next) override;
};

// Paints the panel: the collapsed button, or the nine-part frame (title row opaque, body
// slightly translucent; the title row's "2" pictures while the window is not key). The
// collapsed button is a button: a click on it (not a drag, which moves the panel) asks for
// the panel to open; a double click on it does no more than its first click did.
class HUDContentView : public QWidget
{
    Q_OBJECT
public:
    explicit HUDContentView(QWidget* parent = nullptr);
    bool isCollapsed() const { return _collapsed; }
    void setCollapsed(bool collapsed);
    // The key look of the title row; follows the window unless set (tests).
    void setKeyOverride(int key) { _keyOverride = key; }

Q_SIGNALS:
    // The collapsed button was clicked.
    void collapsedButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool _collapsed = true;
    int _keyOverride = -1;
    // Where the left button went down on the background, while it is down.
    std::optional<QPoint> _pressedAt;
    // The press went down on the collapsed button; when its click opened the panel (the
    // click's time).
    bool _pressedWhileCollapsed = false;
    std::optional<quint64> _openedByClickAt;
};

// The pane pop-up of the title bar (white bold title and an arrow, sized to its title) or,
// as pull-down, only its arrow. Its items are the actions of its menu, tagged by their
// data; the pull-down's menu also serves as the canvas's contextual menu.
class HUDTextPopUpButton : public QPushButton
{
    Q_OBJECT
public:
    explicit HUDTextPopUpButton(bool pullsDown, QWidget* parent = nullptr);
    bool pullsDown() const { return _pullsDown; }
    QMenu* itemMenu() const { return _menu; }
    void removeAllItems();
    QAction* addItem(const QString& title, int tag);
    QList<QAction*> items() const;
    QAction* itemWithTag(int tag) const;
    // Selects the item of the tag (the title shown); false when there is none.
    bool selectItemWithTag(int tag);
    QAction* selectedItem() const { return _selected; }
    int selectedTag() const;
    // Title width + 7 + the arrow's width; 0 without a selected title.
    int neededWidth() const;

Q_SIGNALS:
    void itemChosen(QAction* item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToTitle();
    QFont titleFont() const;

    bool _pullsDown = false;
    QMenu* _menu = nullptr;
    QAction* _selected = nullptr;
    int _titleOffset = 0;
    std::shared_ptr<platform::Image> _arrowImage;
};

// The resize grip of the Font Preview pane: drags the window's bottom-right corner with
// its top edge kept, at least 495 × 148; the size is stored when the drag ends.
class HUDResizeBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr double minimumWidth = 495.0;
    static constexpr double minimumHeight = 148.0;
    explicit HUDResizeBox(QWidget* parent = nullptr);
    // The window frame for the mouse at `mouse` (screen) after a press at `pressOffset`
    // from the window's top-left with `xOffset` to its right edge (pure).
    static QRectF resizedFrame(const QRectF& frame, const QPointF& mouse,
                               const QPointF& pressOffset, double xOffset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _shouldResize = false;
    QPointF _initialLocation;
    double _xOffset = 0.0;
};
