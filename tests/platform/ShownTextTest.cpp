// Text as the user is shown it: names in menu items and window titles as they are, and
// reasons as sentences.

#include "platform/ui/ShownText.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// What Qt shows of a menu item's title and a window's title is the name itself, whatever
// markers of Qt's it holds; a menu item answers no key for it.
TEST(ShownText, MenuItemsAndWindowTitlesShowNamesAsTheyAre)
{
    QWidget window;
    window.show();
    for (const char* name :
         {"R&D.quarnlb", "A && B &", "Draft [*].quarnlb", "[*][*]", "[*]x", "Plain"}) {
        SCOPED_TRACE(name);
        const QString text = QString::fromUtf8(name);
        const QAction item(platform::titleForMenuItem(text));
        EXPECT_EQ(item.iconText(), text);
        EXPECT_TRUE(QKeySequence::mnemonic(item.text()).isEmpty());
        EXPECT_EQ(platform::textOfMenuItem(item.text()), text);

        window.setWindowModified(false);
        window.setWindowTitle(platform::titleForWindow(text) + QStringLiteral("[*]"));
        EXPECT_EQ(window.windowHandle()->title(), text);
        window.setWindowModified(true);
        EXPECT_TRUE(window.windowHandle()->title().startsWith(text));
    }
}

TEST(ShownText, ReasonsAreSentences)
{
    const struct
    {
        const char* reason;
        const char* sentence;
    } cases[] = {
        {"No space left on device", "No space left on device."},
        {"nothing draws the sheets ", "Nothing draws the sheets."},
        {"The file is empty.", "The file is empty."},
        {"Is it there?", "Is it there?"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::sentence(QString::fromUtf8(c.reason)), QString::fromUtf8(c.sentence))
            << c.reason;
}
