/*
 * Opens the address with the desktop's handler. When the address is invalid or nothing opens it,
 * it builds a localized alert that names the file's path or the page's address. The alert shows as
 * a sheet on the given window, else as a modal alert.
 */
#include "platform/ui/OpenUrl.h"

#include "platform/core/FileNames.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alert.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace platform {

namespace {

QString dialogString(const char* key)
{
    return LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

} // namespace

bool openUrl(const QUrl& url, QWidget* window)
{
    if (url.isValid() && QDesktopServices::openUrl(url))
        return true;
    Alert alert;
    if (url.isLocalFile()) {
        alert.messageText = dialogString("The file could not be opened.");
        alert.informativeText =
            dialogString("No program was found to open it. It is the file \u201c%1\u201d.")
                .arg(shownPath(pathOfFileUrl(url)));
    } else {
        alert.messageText = dialogString("The page could not be opened.");
        alert.informativeText =
            dialogString("No web browser was found. The page\u2019s address is %1.")
                .arg(url.toDisplayString());
    }
    // Without a window the alert runs modally; either way the answer is false, since nothing was
    // opened.
    if (window)
        alert.beginSheetModalForWindow(window);
    else
        alert.runModal();
    return false;
}

} // namespace platform
