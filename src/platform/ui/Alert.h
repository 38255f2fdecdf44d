#pragma once

// An alert: a message, an informative text, one to three buttons, an optional check box
// that lets the user stop the alert from coming back, and an optional pop-up menu. It runs as a sheet on a window
// (window-modal; the handler runs when it is dismissed) or, without a window, as a modal
// alert (the handler runs before the call returns).
//
// Texts come from string tables, whose line breaks may be carriage returns ("\r"); they
// are shown as line breaks. Return codes are the platform's: 1000 for the first button,
// 1001 for the second, 1002 for the third.
//
// Tests answer alerts without showing them: a responder set for the process receives each
// alert instead of the user.

#include "platform/core/VeltrinPlatformExport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform {

struct VELTRIN_PLATFORM_EXPORT Alert
{
    enum Style { Warning, Informational, Critical };
    enum ReturnCode {
        FirstButtonReturn = 1000,
        SecondButtonReturn = 1001,
        ThirdButtonReturn = 1002,
        // The user chose another item of the pop-up menu.
        PopUpChangedReturn = 1100
    };

    struct Response
    {
        int returnCode = FirstButtonReturn;
        bool suppressed = false; // the check box was checked
        int popUpSelected = -1;  // the pop-up menu's item chosen
    };
    using Handler = std::function<void(const Response&)>;
    using Responder = std::function<Response(const Alert&, QWidget* window)>;

    Style style = Warning;
    QString messageText;
    QString informativeText;
    QStringList buttons; // "OK" when empty
    // The button Escape and closing the alert choose; -1 for none (closing then answers
    // the first button).
    int cancelButton = -1;
    bool showsSuppressionButton = false;
    QString suppressionButtonTitle; // the platform's "Do not show this message again" when empty
    bool suppressionButtonChecked = false; // the check box's state as the alert shows
    // When set, the informative text says what the check box's state makes of it: this
    // text for the state, as the alert shows and whenever the user ticks or clears the box.
    std::function<QString(bool checked)> informativeTextForCheckBox;
    // A pop-up menu under the texts, with its label and the item chosen as the alert shows
    // (none without items). Choosing another item ends the alert at once with
    // PopUpChangedReturn, for the caller to show it again as the choice makes it.
    QString popUpTitle;
    QStringList popUpItems;
    int popUpSelected = 0;

    // The informative text shown while the check box is in that state.
    QString informativeTextWhenChecked(bool checked) const;

    // A sheet on the window when there is one, else a modal alert.
    void beginSheetModalForWindow(QWidget* window, Handler handler = nullptr) const;
    Response runModal() const;

    // Answers every alert from now on (nullptr: the user answers again).
    static void setResponder(Responder responder);
};

} // namespace platform
