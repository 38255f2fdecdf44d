/*
 * Builds a proxy over the application's current style that reads a few standard icons straight
 * from Qt's built-in PNG resources and keeps each one by icon and layout direction. When no image
 * is read, the base style answers instead. As widgets are polished, labels left on automatic text
 * format are switched to plain text. install() makes it the application's style once.
 */
#include "platform/ui/ApplicationStyle.h"

#include "platform/drawing/Image.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace platform {

// Over the style the application would have (its platform's, or the one the user chose).
ApplicationStyle::ApplicationStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{}

QIcon ApplicationStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                     const QWidget* widget) const
{
    // The direction comes from the option first, then the widget, then the application.
    const bool rightToLeft = (option   ? option->direction
                              : widget ? widget->layoutDirection()
                                       : QGuiApplication::layoutDirection())
                             == Qt::RightToLeft;
    // Packs the icon and its direction into one key, so both directions are kept apart: icon value
    // 5 gives key 10 left-to-right and 11 right-to-left.
    const int key = int(which) * 2 + int(rightToLeft);
    if (const auto kept = _icons.constFind(key); kept != _icons.cend())
        return *kept;
    // Qt's own images of the icons the first window's widgets ask for, by size.
    QStringList names;
    switch (which) {
    case SP_ToolBarHorizontalExtensionButton:
        names = rightToLeft ? QStringList{QStringLiteral("toolbar-ext-h-rtl-8"),
                                          QStringLiteral("toolbar-ext-h-rtl-16"),
                                          QStringLiteral("toolbar-ext-h-rtl-32")}
                            : QStringList{QStringLiteral("toolbar-ext-h-8"),
                                          QStringLiteral("toolbar-ext-h-16"),
                                          QStringLiteral("toolbar-ext-h-32")};
        break;
    case SP_ToolBarVerticalExtensionButton:
        names = {QStringLiteral("toolbar-ext-v-5"), QStringLiteral("toolbar-ext-v-10"),
                 QStringLiteral("toolbar-ext-v-20")};
        break;
    case SP_LineEditClearButton:
        names = {QStringLiteral("cleartext-16"), QStringLiteral("cleartext-32")};
        break;
    default: break;
    }
    QIcon icon;
    for (const QString& name : std::as_const(names)) {
        const QImage image = readPngImage(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1.png").arg(name));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    // For any other icon, names stays empty and the icon stays null, so the base style answers.
    // Nothing is kept for such icons, and each request goes to the base style again.
    if (icon.isNull())
        return QProxyStyle::standardIcon(which, option, widget);
    _icons.insert(key, icon);
    return icon;
}

void ApplicationStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // (Qt guesses rich text from the text itself: a label left to guess shows plain text.)
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
}

void ApplicationStyle::install()
{
    // Returns early so that a second proxy is never stacked over one already installed.
    if (dynamic_cast<ApplicationStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new ApplicationStyle);
}

} // namespace platform
