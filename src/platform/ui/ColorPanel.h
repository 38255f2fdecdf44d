#pragma once

// The program's one colour panel: a colour dialog shared by every colour well, made on
// first use. Whether it offers an alpha (opacity) control is the program's choice, made
// once at start-up.

class QColorDialog;
class QLineEdit;

namespace platform {

class ColorPanel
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
};

} // namespace platform
