/*
 * The hudpopup helpers treat a HUDPopUpButton's item menu as a list of actions whose data holds an
 * integer tag, and they add, remove, find and select items by that tag. HUDImagePopUpButton paints
 * its own face: the three-part HUD background, then the selected item's icon, if it has one,
 * followed by its elided title.
 */
#include "inspector/HUDPaneControls.h"

#include "platform/ui/ShownText.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

namespace hudpopup {

QList<QAction*> items(const HUDPopUpButton* popup)
{
    return popup->itemMenu()->actions();
}

void removeAllItems(HUDPopUpButton* popup)
{
    // The button keeps a plain pointer to its selection: forget it before the items go.
    popup->selectItem(nullptr);
    popup->itemMenu()->clear();
}

QAction* addItem(HUDPopUpButton* popup, const QString& title, int tag, const QIcon& icon)
{
    QAction* item = popup->addItem(title, tag);
    if (!icon.isNull())
        item->setIcon(icon);
    return item;
}

void addSeparator(HUDPopUpButton* popup)
{
    popup->itemMenu()->addSeparator();
}

QAction* itemWithTag(const HUDPopUpButton* popup, int tag)
{
    // Separators and items with no data are skipped. The first match wins, so with duplicate tags
    // the earliest item is found.
    for (QAction* item : items(popup))
        if (!item->isSeparator() && item->data().isValid() && item->data().toInt() == tag)
            return item;
    return nullptr;
}

bool selectItemWithTag(HUDPopUpButton* popup, int tag)
{
    QAction* item = itemWithTag(popup, tag);
    if (!item)
        return false;
    popup->selectItem(item);
    return true;
}

int selectedTag(const HUDPopUpButton* popup)
{
    const QAction* item = popup->selectedItem();
    // -1 when nothing is selected. A selected item whose data is no number converts to 0.
    return item ? item->data().toInt() : -1;
}

} // namespace hudpopup

HUDImagePopUpButton::HUDImagePopUpButton(QWidget* parent) : HUDPopUpButton(false, parent)
{}

void HUDImagePopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is drawn first, so an empty selection still shows the bare button.
    const HUDThreePart parts = HUDPopUpButtonCell::buttonImages(false, isDown());
    drawHUDThreePart(painter, parts, rect());
    const QAction* item = selectedItem();
    if (!item)
        return;
    double left = hudImageSize(parts.left).width() + 2;
    const double right = hudImageSize(parts.right).width();
    if (!item->icon().isNull()) {
        // The icon is three pixels in from the top and bottom and one and a half times as wide as
        // it is tall: an 18-pixel button gives an 18 by 12 picture, and the title then starts 22
        // pixels further right.
        const int side = height() - 6;
        const QSize picture(side * 3 / 2, side);
        item->icon().paint(&painter, QRect(int(left), 3, picture.width(), picture.height()));
        left += picture.width() + 4;
    }
    // The title fills what is left between the icon or left cap and the right cap, and is cut with
    // an ellipsis when it does not fit.
    const QRectF room(left, 0, width() - left - right, height());
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(platform::textOfMenuItem(item->text()),
                                                      Qt::ElideRight, int(room.width())));
}
