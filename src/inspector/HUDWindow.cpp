/*
 * Builds the dark panel's widgets: a frameless tool window that steers Tab between typing fields
 * and passes menu keys to the main window, a content view that paints the panel from named
 * pictures and turns left-button presses into moves, clicks and double clicks, a pop-up button
 * whose items are its menu's actions, and a grip that resizes the window. The content view's press
 * state flows from press to move to release to double click, each step clearing or reading what
 * the one before set. The pop-up's selected action drives both its width and what it paints.
 */
#include "inspector/HUDWindow.h"

#include "inspector/HUDWindowController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Bundle.h"
#include "platform/drawing/Image.h"
#include "platform/ui/FirstKeyView.h"
#include "platform/ui/WindowController.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <utility>

namespace {

// The shared picture of that name, or null; callers use it both as a test that the picture exists
// and for its size.
std::shared_ptr<platform::Image> named(const QString& name)
{
    return platform::Image::imageNamed(name);
}

QPixmap pixmapNamed(const QString& name, qreal ratio)
{
    // Drawn at twice the screen's density at least, so stretched parts stay crisp.
    return platform::Bundle().pixmapNamed(name, std::max<qreal>(2.0, ratio));
}

// Draws a named picture into a rectangle (stretched) at an opacity.
void drawImage(QPainter& painter, const QString& name, const QRectF& rect, double opacity = 1.0)
{
    const auto image = named(name);
    // A missing picture or an empty rectangle draws nothing; a middle or centre part whose
    // computed width is negative (panel narrower than its corners) is empty too and is skipped.
    if (!image || rect.isEmpty())
        return;
    // Saved and restored so one part's opacity does not carry over to the next part drawn.
    painter.save();
    painter.setOpacity(opacity);
    // An empty source rectangle takes the whole pixmap, stretched to fill rect.
    painter.drawPixmap(rect, pixmapNamed(name, painter.device()->devicePixelRatioF()), QRectF());
    painter.restore();
}

QSizeF imageSize(const QString& name)
{
    const auto image = named(name);
    // A missing picture gives a 0 × 0 size, so the frame parts laid out from it shrink to nothing.
    return image ? image->size() : QSizeF();
}

} // namespace

// --- HUDWindow ---

HUDWindow::HUDWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // Translucent so the pictures' transparent corners show what is behind; shown without
    // activating so the canvas keeps the keyboard; closing only hides the widget, which survives
    // to be shown again.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A click on the background, a label or a disabled field takes the keys from a field,
    // so that what is typed next does not land in a field the user did not choose.
    setFocusPolicy(Qt::ClickFocus);
    // Until the user clicks into a field (and again once the palette is reopened), the
    // palette itself holds the keys: given to its first field, typing meant for another
    // field would change it.
    new platform::FirstKeyView(this, [this] { return this; });
    platform::WindowController::forwardMenuKeysFromFields(this);
}

// Walks the focus chain from the focused widget in the Tab direction and stops at the first widget
// that takes typing; once the walk comes back to where it began, there is no other field.
bool HUDWindow::focusNextPrevChild(bool next)
{
    // A text field, or an editable combo box (whose own field hands its focus to the box).
    const auto takesTyping = [this](QWidget* widget) {
        const auto* box = qobject_cast<QComboBox*>(widget);
        // A line edit with a focus proxy is skipped, so an editable combo box is reached once,
        // through the box itself.
        const bool field = (qobject_cast<QLineEdit*>(widget) && !widget->focusProxy())
                           || (box && box->isEditable());
        // Only visible, enabled fields of this palette that accept Tab focus count.
        return field && widget->window() == this && widget->isVisible() && widget->isEnabled()
               && (widget->focusPolicy() & Qt::TabFocus);
    };
    if (QWidget* from = focusWidget()) {
        for (QWidget* widget = from;;) {
            widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
            if (!widget || widget == from)
                break;
            if (takesTyping(widget)) {
                // A line edit given the focus for a Tab or Backtab reason selects its whole text.
                widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    // No focused widget, or no other field in the chain: Qt's own order.
    return QWidget::focusNextPrevChild(next);
}

void HUDWindow::setTransientParentWidget(QWidget* window)
{
    // The native window must exist before its transient parent can be set.
    if (!windowHandle())
        create();
    // The top-level window of the given widget is the parent; nullptr clears it.
    QWindow* parent = window ? window->window()->windowHandle() : nullptr;
    windowHandle()->setTransientParent(parent);
}

void HUDWindow::keyPressEvent(QKeyEvent* event)
{
    // A key the main window handles as a menu equivalent is consumed here; any other goes to the
    // default handling.
    if (platform::WindowController::performKeyEquivalentInMainWindow(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void HUDWindow::changeEvent(QEvent* event)
{
    // The title row changes with the key state.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

// --- HUDContentView ---

HUDContentView::HUDContentView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void HUDContentView::setCollapsed(bool collapsed)
{
    // Only repaints; the view's size is not changed here.
    _collapsed = collapsed;
    update();
}

void HUDContentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The dirty area is first cleared to full transparency, because the translucent window keeps
    // whatever was painted before.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (_collapsed) {
        const QSizeF size = imageSize(QStringLiteral("HUDCollapsed"));
        // The collapsed button is drawn at its picture's own size from the top-left corner.
        drawImage(painter, QStringLiteral("HUDCollapsed"), QRectF(QPointF(0, 0), size));
        return;
    }
    // _keyOverride of 1 or 0 forces the key or non-key look; -1 follows whether the window is
    // active.
    const bool key = _keyOverride >= 0 ? _keyOverride == 1 : isActiveWindow();
    const QString suffix = key ? QString() : QStringLiteral("2");
    const QRectF b = rect();
    const QSizeF tl = imageSize(QStringLiteral("HUDTopLeft") + suffix);
    const QSizeF tr = imageSize(QStringLiteral("HUDTopRight") + suffix);
    const QSizeF bl = imageSize(QStringLiteral("HUDBottomLeft"));
    const QSizeF br = imageSize(QStringLiteral("HUDBottomRight"));
    // The opacity of the bottom and middle rows; the title row is drawn opaque.
    const double body = 0.953;
    const QRectF topLeft(b.left(), b.top(), tl.width(), tl.height());
    const QRectF topRight(b.right() + 1 - tr.width(), b.top(), tr.width(), tr.height());
    const QRectF bottomLeft(b.left(), b.bottom() + 1 - bl.height(), bl.width(), bl.height());
    const QRectF bottomRight(b.right() + 1 - br.width(), b.bottom() + 1 - br.height(), br.width(),
                             br.height());
    const QRectF dirty = event->rect();
    // Parts outside the dirty rectangle are not drawn.
    const auto part = [&](const QString& name, const QRectF& r, double opacity) {
        if (r.intersects(dirty))
            drawImage(painter, name, r, opacity);
    };
    part(QStringLiteral("HUDTopLeft") + suffix, topLeft, 1.0);
    part(QStringLiteral("HUDTopRight") + suffix, topRight, 1.0);
    // The top centre stretches between the two top corners at the top-left picture's height.
    part(QStringLiteral("HUDTopCenter") + suffix,
         QRectF(topLeft.right(), b.top(), topRight.left() - topLeft.right(), tl.height()), 1.0);
    part(QStringLiteral("HUDBottomLeft"), bottomLeft, body);
    part(QStringLiteral("HUDBottomRight"), bottomRight, body);
    part(QStringLiteral("HUDBottomCenter"),
         QRectF(bottomLeft.right(), bottomLeft.top(), bottomRight.left() - bottomLeft.right(),
                bl.height()),
         body);
    // The middle row fills from the bottom of the top-left corner to the top of the bottom-left
    // one; its side strips keep their picture widths and the centre takes the rest, e.g. 300 wide
    // with 10-wide sides leaves 280.
    const double middleTop = topLeft.bottom();
    const double middleHeight = bottomLeft.top() - middleTop;
    const QSizeF ml = imageSize(QStringLiteral("HUDMiddleLeft"));
    const QSizeF mr = imageSize(QStringLiteral("HUDMiddleRight"));
    part(QStringLiteral("HUDMiddleLeft"), QRectF(b.left(), middleTop, ml.width(), middleHeight),
         body);
    part(QStringLiteral("HUDMiddleRight"),
         QRectF(b.right() + 1 - mr.width(), middleTop, mr.width(), middleHeight), body);
    part(
        QStringLiteral("HUDMiddleCenter"),
        QRectF(b.left() + ml.width(), middleTop, b.width() - ml.width() - mr.width(), middleHeight),
        body);
}

void HUDContentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Records where and in which state the press began, for the move and release that follow.
        _pressedAt = event->position().toPoint();
        _pressedWhileCollapsed = _collapsed;
    }
    QWidget::mousePressEvent(event);
}

void HUDContentView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging the background moves the panel. The window manager takes over once the drag
    // has begun: handed over at the press, a plain click left some window managers moving
    // the panel with the pointer until the next click.
    if (_pressedAt && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *_pressedAt).manhattanLength()
               >= QApplication::startDragDistance()) {
        // Cleared so the system move starts once per press and the release is not taken for a
        // click.
        _pressedAt.reset();
        if (window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }
    QWidget::mouseMoveEvent(event);
}

void HUDContentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A press that did not move the panel is a click.
        const bool clicked = _pressedAt.has_value() && _pressedWhileCollapsed && _collapsed
                             && rect().contains(event->position().toPoint());
        _pressedAt.reset();
        _pressedWhileCollapsed = false;
        if (clicked) {
            // The click's time lets the double click that follows be recognised as the same
            // gesture.
            _openedByClickAt = event->timestamp();
            Q_EMIT collapsedButtonClicked();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void HUDContentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click on the collapsed button: its first click opened
    // the panel, which stays open.
    const std::optional<quint64> opened = std::exchange(_openedByClickAt, std::nullopt);
    // E.g. opened at 1000 ms, double click at 1300 ms with a 400 ms interval: swallowed. Otherwise
    // the double click posts the collapse notification below.
    if (opened && event->timestamp() - *opened <= quint64(QApplication::doubleClickInterval())) {
        event->accept();
        return;
    }
    platform::NotificationCenter::defaultCenter().post(LBCollapseInspectorNotification, this);
    event->accept();
}

// --- HUDTextPopUpButton ---

HUDTextPopUpButton::HUDTextPopUpButton(bool pullsDown, QWidget* parent)
    : QPushButton(parent), _pullsDown(pullsDown), _menu(new QMenu(this))
{
    // The arrow picture depends on the mode; its width also enters neededWidth.
    _arrowImage =
        named(pullsDown ? QStringLiteral("HUDPullDownArrow") : QStringLiteral("HUDPopUpArrow"));
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(16);
    // A pop-up shows the chosen item as its title; a pull-down keeps showing its arrow. Both emit
    // itemChosen.
    connect(_menu, &QMenu::triggered, this, [this](QAction* item) {
        if (!_pullsDown)
            selectItemWithTag(item->data().toInt());
        Q_EMIT itemChosen(item);
    });
    connect(this, &QPushButton::clicked, this, [this] {
        // The menu opens below the button; a pop-up places its selected item at that point.
        QAction* at = _pullsDown ? nullptr : _selected;
        _menu->popup(mapToGlobal(QPoint(0, height())), at);
    });
}

void HUDTextPopUpButton::removeAllItems()
{
    // Cleared before the menu deletes its actions, so no pointer to a deleted item remains.
    _selected = nullptr;
    _menu->clear(); // deletes the items it owns
    fitToTitle();
}

QAction* HUDTextPopUpButton::addItem(const QString& title, int tag)
{
    // A pull-down's first item is its title: the button shows it, its menu does not (nor
    // the canvas's contextual menu, which is this menu).
    const bool isTitle = _pullsDown && _menu->actions().isEmpty();
    QAction* item = _menu->addAction(title);
    item->setData(tag);
    item->setVisible(!isTitle);
    // The keys are shown, the Inspector menu acts on them.
    item->setShortcutContext(Qt::WidgetShortcut);
    return item;
}

QList<QAction*> HUDTextPopUpButton::items() const
{
    return _menu->actions();
}

// The first non-separator action with the tag wins where tags repeat.
QAction* HUDTextPopUpButton::itemWithTag(int tag) const
{
    for (QAction* item : _menu->actions())
        if (!item->isSeparator() && item->data().toInt() == tag)
            return item;
    return nullptr;
}

bool HUDTextPopUpButton::selectItemWithTag(int tag)
{
    QAction* item = itemWithTag(tag);
    // An unknown tag keeps the previous selection, though the size is still refitted.
    if (item)
        _selected = item;
    fitToTitle();
    update();
    return item != nullptr;
}

int HUDTextPopUpButton::selectedTag() const
{
    return _selected ? _selected->data().toInt() : -1;
}

QFont HUDTextPopUpButton::titleFont() const
{
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(10);
    return font;
}

int HUDTextPopUpButton::neededWidth() const
{
    if (_pullsDown || !_selected)
        return 0;
    const int arrow = _arrowImage ? qRound(_arrowImage->size().width()) : 0;
    // E.g. a 50-pixel title with an 8-pixel arrow needs 50 + 7 + 8 = 65.
    return QFontMetrics(titleFont()).horizontalAdvance(_selected->text()) + 7 + arrow;
}

void HUDTextPopUpButton::fitToTitle()
{
    // Sized here, when the title changes, around the button's centre; never while painting.
    const int needed = neededWidth();
    // A needed width of 0 (pull-down or nothing selected) leaves the button as it is.
    if (needed <= 0 || needed == width())
        return;
    const int difference = needed - width();
    // The left edge moves by half the growth, e.g. 60 wide needing 70 moves left by 5; an odd
    // difference rounds toward zero.
    setGeometry(x() - difference / 2, y(), needed, height());
}

void HUDTextPopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSizeF arrow = _arrowImage ? _arrowImage->size() : QSizeF();
    const auto drawArrow = [&](double x) {
        if (_arrowImage)
            painter.drawPixmap(QRectF(QPointF(x, (height() - arrow.height()) / 2.0), arrow),
                               pixmapNamed(_pullsDown ? QStringLiteral("HUDPullDownArrow")
                                                      : QStringLiteral("HUDPopUpArrow"),
                                           devicePixelRatioF()),
                               QRectF());
    };
    if (_pullsDown) {
        // A pull-down paints only its arrow, at the left edge.
        drawArrow(0.0);
        return;
    }
    if (!_selected)
        return;
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    const QString title = _selected->text();
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(title);
    painter.drawText(QRectF(_titleOffset, 0, titleWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    // The arrow sits 7 pixels after the title, matching the width neededWidth reserves.
    drawArrow(titleWidth + 7 + _titleOffset);
}

// --- HUDResizeBox ---

HUDResizeBox::HUDResizeBox(QWidget* parent) : QWidget(parent)
{
    // A fixed grip area; the pointer shows the diagonal resize shape over it.
    setFixedSize(20, 30);
    setCursor(Qt::SizeFDiagCursor);
}

QRectF HUDResizeBox::resizedFrame(const QRectF& frame, const QPointF& mouse,
                                  const QPointF& pressOffset, double xOffset)
{
    // pressOffset: x from the window's left edge, y up from its bottom edge.
    const double width = std::max(minimumWidth, mouse.x() - frame.x() + xOffset);
    const double height = std::max(minimumHeight, mouse.y() + pressOffset.y() - frame.top());
    return QRectF(frame.x(), frame.top(), width, height);
}

void HUDResizeBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString name = QStringLiteral("HUDResizeIcon");
    // The icon sits 2 pixels from the grip's left and 14 pixels above its bottom.
    drawImage(painter, name,
              QRectF(QPointF(2, height() - 14 - imageSize(name).height()), imageSize(name)));
}

void HUDResizeBox::mousePressEvent(QMouseEvent* event)
{
    const QRectF frame = window()->frameGeometry();
    const QPointF global = event->globalPosition();
    // Records the press as x from the window's left edge and y up from its bottom edge, matching
    // resizedFrame's pressOffset.
    _initialLocation = QPointF(global.x() - frame.x(), frame.bottom() + 1 - global.y());
    _xOffset = frame.right() + 1 - global.x();
    _shouldResize = true;
    event->accept();
}

void HUDResizeBox::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a press on the grip are left to the default handling.
    if (!_shouldResize)
        return QWidget::mouseMoveEvent(event);
    const QRectF frame =
        resizedFrame(window()->geometry(), event->globalPosition(), _initialLocation, _xOffset);
    // Only width and height change; resizedFrame keeps the top-left corner.
    window()->setGeometry(frame.toRect());
    window()->update();
}

void HUDResizeBox::mouseReleaseEvent(QMouseEvent* event)
{
    _shouldResize = false;
    QWidget::mouseReleaseEvent(event);
    // The window's size is stored under these keys on each release.
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setFloat(window()->width(), QStringLiteral("LBFontPreviewWindowWidth"));
    defaults.setFloat(window()->height(), QStringLiteral("LBFontPreviewWindowHeight"));
}
