#pragma once

#include "platform/core/VeltrinPlatformExport.h"

// The program's one colour panel: a colour dialog shared by every colour well, made on
// first use. Whether it offers an alpha (opacity) control is the program's choice, made
// once at start-up. Its hex field takes a colour's notation with or without the "#", and
// the panel says so when what was typed there is no colour.

class QColor;
class QColorDialog;
class QLineEdit;

namespace platform {

class VELTRIN_PLATFORM_EXPORT ColorPanel
{
public:
    ColorPanel() = delete;

    // The shared panel; made on first use, never closed for good.
    static QColorDialog* sharedColorPanel();
    // Whether the panel shows an alpha control (off until the program turns it on).
    static bool showsAlpha();
    static void setShowsAlpha(bool shows);
    // The panel's field for a colour's hexadecimal (HTML) notation; nullptr when it has none.
    static QLineEdit* hexField();
    // Whether the user is typing in the panel: one of its fields has the keyboard. The
    // colour shown is then the user's and is not replaced under the typing.
    static bool isBeingTypedIn();
    // Whether the hex field holds a colour the user has typed only part of: a short notation
    // that a longer one may still be typed over ("#2e7" on the way to "#2e7d32").
    static bool holdsUnfinishedHexColor();
    // The colour the hex field's text stands for: three or six hexadecimal digits, in either
    // case, the "#" in front being optional (the field puts it there itself); an invalid
    // colour for any other text.
    static QColor hexFieldColor();
    // Tells what was typed when the hex field's text is no colour, under the panel's fields;
    // says nothing more once it is one. Whether the text is no colour yet or never can be:
    // with finished, text the user has finished typing is told about whatever it lacks.
    static void checkHexField(bool finished);
    // What the panel says of the hex field's text; empty while it says nothing.
    static QString hexFieldNotice();
};

} // namespace platform
