#include "platform/ui/ColorPanel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPointer>

namespace platform {

namespace {

bool alphaShown = false;
QPointer<QColorDialog> panel;

} // namespace

QColorDialog* ColorPanel::sharedColorPanel()
{
    if (!panel) {
        panel = new QColorDialog;
        panel->setOption(QColorDialog::NoButtons);
        panel->setOption(QColorDialog::ShowAlphaChannel, alphaShown);
    }
    return panel;
}

bool ColorPanel::showsAlpha()
{
    return alphaShown;
}

void ColorPanel::setShowsAlpha(bool shows)
{
    alphaShown = shows;
    if (panel)
        panel->setOption(QColorDialog::ShowAlphaChannel, shows);
}

QLineEdit* ColorPanel::hexField()
{
    if (!panel)
        return nullptr;
    // The one line edit of its own: the others belong to the panel's number fields.
    for (QLineEdit* field : panel->findChildren<QLineEdit*>()) {
        if (!qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            return field;
    }
    return nullptr;
}

bool ColorPanel::isBeingTypedIn()
{
    const QWidget* focus = QApplication::focusWidget();
    return panel && focus && panel->isAncestorOf(focus)
           && (qobject_cast<const QLineEdit*>(focus)
               || qobject_cast<const QAbstractSpinBox*>(focus));
}

bool ColorPanel::holdsUnfinishedHexColor()
{
    const QLineEdit* field = hexField();
    if (!field || !field->hasFocus())
        return false;
    QString digits = field->text();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // Six digits are a whole colour; a longer notation is not offered.
    return digits.size() < 6;
}

} // namespace platform
