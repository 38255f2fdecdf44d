/*
 * Keeps an ordered list of items and a selected index, and shows them in a QMenu rebuilt on every
 * press while the button itself draws only the style's combo box with the displayed title. A press
 * runs showMenu, which builds one action per item carrying that item's index; the chosen action
 * goes through chooseItemAtIndex, which checks itemIsChoosable, selects the item on a pop-up and
 * emits activated. Inserting and removing items shift _selected so it keeps pointing at the same
 * item. A pull-down leaves its item 0 out of the menu and uses it as the title.
 */
#include "platform/ui/PopUpButton.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/ui/ShownText.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace platform {

PopUpButton::PopUpButton(QWidget* parent, bool pullsDown)
    : QAbstractButton(parent), _pullsDown(pullsDown)
{
    setFocusPolicy(Qt::NoFocus);
    // The menu opens on press, not on release, so exec runs while the button is down; showMenu
    // clears the down state itself once the menu closes.
    connect(this, &QAbstractButton::pressed, this, &PopUpButton::showMenu);
}

PopUpButton::~PopUpButton() = default;

void PopUpButton::setPullsDown(bool pullsDown)
{
    _pullsDown = pullsDown;
    update();
}

void PopUpButton::addItemWithTitle(const QString& title)
{
    // Appends, since inserting at numberOfItems() puts the item after the last one.
    insertItemWithTitle(title, numberOfItems());
}

void PopUpButton::addItemsWithTitles(const QStringList& titles)
{
    for (const QString& title : titles)
        addItemWithTitle(title);
}

void PopUpButton::addSeparatorItem()
{
    Item item;
    item.separator = true;
    item.enabled = false;
    _items.append(item);
    update();
}

bool PopUpButton::isSeparatorItem(int index) const
{
    return validIndex(index) && _items[index].separator;
}

std::shared_ptr<Image> PopUpButton::itemImage(int index) const
{
    return validIndex(index) ? _items[index].image : nullptr;
}

void PopUpButton::setItemImage(int index, const std::shared_ptr<Image>& image)
{
    if (validIndex(index))
        _items[index].image = image;
}

void PopUpButton::insertItemWithTitle(const QString& title, int index)
{
    // Out-of-range indexes are clamped: -5 inserts at the front, 99 appends.
    index = qBound(0, index, numberOfItems());
    Item item;
    item.title = title;
    _items.insert(index, item);
    // An insert at or before the selection pushes the selected item down one, so _selected follows
    // it: selected 2, insert at 1, now 3. With nothing selected (-1) this test never holds,
    // because index is at least 0.
    if (_selected >= index)
        ++_selected;
    else if (_selected < 0 && !_pullsDown)
        _selected = index; // a pop-up always shows an item once it has one
    update();
}

void PopUpButton::removeItemAtIndex(int index)
{
    if (!validIndex(index))
        return;
    _items.removeAt(index);
    // Removing the selected item falls back to the first remaining item, or -1 when none is left;
    // removing an earlier item shifts the index back: selected 3, remove 1, now 2.
    if (_selected == index)
        _selected = _items.isEmpty() ? -1 : 0;
    else if (_selected > index)
        --_selected;
    update();
}

void PopUpButton::removeAllItems()
{
    _items.clear();
    _selected = -1;
    update();
}

QString PopUpButton::itemTitleAtIndex(int index) const
{
    return validIndex(index) ? _items[index].title : QString();
}

qint64 PopUpButton::itemTagAtIndex(int index) const
{
    return validIndex(index) ? _items[index].tag : 0;
}

void PopUpButton::setItemTag(int index, qint64 tag)
{
    if (validIndex(index))
        _items[index].tag = tag;
}

void PopUpButton::setItemEnabled(int index, bool enabled)
{
    if (validIndex(index))
        _items[index].enabled = enabled;
}

int PopUpButton::indexOfItemWithTag(qint64 tag) const
{
    // First match wins; every item's tag starts at 0, so looking up 0 finds the first item never
    // given a tag.
    for (int i = 0; i < _items.size(); ++i) {
        if (_items[i].tag == tag)
            return i;
    }
    return -1;
}

int PopUpButton::indexOfItemWithTitle(const QString& title) const
{
    for (int i = 0; i < _items.size(); ++i) {
        if (_items[i].title == title)
            return i;
    }
    return -1;
}

void PopUpButton::selectItemAtIndex(int index)
{
    // A separator or an out-of-range index clears the selection instead of keeping the old one.
    _selected = validIndex(index) && !_items[index].separator ? index : -1;
    update();
}

bool PopUpButton::selectItemWithTag(qint64 tag)
{
    const int index = indexOfItemWithTag(tag);
    if (index >= 0)
        selectItemAtIndex(index);
    return index >= 0;
}

QString PopUpButton::titleOfSelectedItem() const
{
    return itemTitleAtIndex(_selected);
}

qint64 PopUpButton::selectedTag() const
{
    return itemTagAtIndex(_selected);
}

QString PopUpButton::displayedTitle() const
{
    return _pullsDown ? itemTitleAtIndex(0) : titleOfSelectedItem();
}

bool PopUpButton::itemIsChoosable(int index) const
{
    // The range, the pull-down's title item and separators are checked first; after that, a set
    // validator with auto-enabling on replaces the item's own enabled flag entirely.
    if (!validIndex(index) || (_pullsDown && index == 0) || _items[index].separator)
        return false;
    if (_autoenablesItems && _validator)
        return _validator(index);
    return _items[index].enabled;
}

void PopUpButton::chooseItemAtIndex(int index)
{
    if (!itemIsChoosable(index))
        return;
    // A pull-down keeps its selection as it is; both kinds emit activated with the item's index in
    // _items.
    if (!_pullsDown)
        selectItemAtIndex(index);
    Q_EMIT activated(index);
}

void PopUpButton::showMenu()
{
    if (_items.isEmpty())
        return;
    QMenu menu(this);
    menu.setFont(font());
    QAction* selectedAction = nullptr;
    const qreal ratio = devicePixelRatioF();
    // A pull-down starts at item 1, so its title never appears in the menu. Each action's data
    // holds the index in _items, not the menu position, so separators and the skipped title do not
    // shift what is chosen.
    for (int i = _pullsDown ? 1 : 0; i < _items.size(); ++i) {
        if (_items[i].separator) {
            menu.addSeparator();
            continue;
        }
        // Items are named by what they show (a printer, a font), never by a key.
        QAction* action = menu.addAction(titleForMenuItem(_items[i].title));
        if (const std::shared_ptr<Image>& image = _items[i].image) {
            // Drawn at the screen's pixel ratio, so vector pictures stay sharp.
            const QSizeF points = image->size();
            // A 16 by 16 point image at ratio 2 gets a 32 by 32 pixel pixmap, which is then
            // painted in points through the pixmap's ratio.
            QPixmap pixmap((points * ratio).toSize());
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            {
                // The inner block ends the painter and the scope before the pixmap is turned into
                // an icon.
                QPainter painter(&pixmap);
                GraphicsContext context(&painter, true);
                GraphicsContext::Scope scope(context);
                image->drawInRect(QRectF(QPointF(0, 0), points));
            }
            action->setIcon(QIcon(pixmap));
        }
        action->setData(i);
        action->setEnabled(itemIsChoosable(i));
        if (!_pullsDown) {
            action->setCheckable(true);
            action->setChecked(i == _selected);
            if (i == _selected)
                selectedAction = action;
        }
    }
    // With a selection, exec places the selected action at the button's top-left, so the current
    // choice sits over the button; with none, the menu opens just below it.
    QAction* chosen = selectedAction ? menu.exec(mapToGlobal(QPoint(0, 0)), selectedAction)
                                     : menu.exec(mapToGlobal(QPoint(0, height())));
    // The release went to the menu, so without this the button would stay drawn pressed.
    setDown(false);
    // Null when the menu is dismissed without a choice; the chosen index is checked again by
    // chooseItemAtIndex.
    if (chosen)
        chooseItemAtIndex(chosen->data().toInt());
}

QSize PopUpButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (const Item& item : _items)
        width = qMax(width, metrics.horizontalAdvance(item.title));
    // The widest title plus a fixed 40 pixels, and the font's height plus 8: titles up to 120
    // pixels wide give a hint 160 wide. Separators have empty titles and add no width.
    return QSize(width + 40, metrics.height() + 8);
}

void PopUpButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    // The button draws only this title; item images appear in the menu alone.
    option.currentText = displayedTitle();
    if (isDown())
        option.state |= QStyle::State_Sunken;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace platform
