#pragma once

// The program's widget style: the platform's own, except that the icons Qt's styles load
// from its PNG files while a window is built (a menu bar's overflow button) are read as
// PNG directly. Loaded by file name, Qt asks every image format plugin whether it reads
// the file, which loads them all, with their libraries, at the first window's start.
//
// Labels, tool tips among them, show their text as plain text unless the label was made
// to show rich text (setTextFormat(Qt::RichText)): they show file names and what users
// typed, which Qt would otherwise take for markup wherever it looks like some
// ("Budget <u>2027</u>" underlined, a link that opens).

#include "platform/core/VeltrinPlatformExport.h"

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace platform {

class VELTRIN_PLATFORM_EXPORT ApplicationStyle : public QProxyStyle
{
public:
    ApplicationStyle();

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override;

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

    // Makes it the application's style; does nothing when it already is.
    static void install();

private:
    // The icons read, by icon and direction: every menu bar and search field asks again.
    mutable QHash<int, QIcon> _icons;
};

} // namespace platform
