// File > Open Recent as a user meets it: the documents opened and saved last, newest first,
// kept when the program starts again, files that went left out, each opened as File > Open
// opens it, and Clear Menu.

#include "ProgramFixture.h"

#include "platform/ui/DocumentFileDialog.h"

#include <QMenu>

namespace {

class OpenRecent : public ProgramFixture
{
protected:
    // The list starts empty (the fixture removes it afterwards).
    void SetUp() override
    {
        ProgramFixture::SetUp();
        defaults().removeObjectForKey(QStringLiteral("Recent Documents"));
    }

    // The submenu as it opens on the window, filled and validated.
    static QMenu* recentMenu(platform::WindowController& shown)
    {
        shown.validateMenus();
        QAction* item = shown.menuItemWithSelector(QStringLiteral("openRecentMenu:"));
        if (!item || !item->menu() || !item->isEnabled())
            return nullptr;
        Q_EMIT item->menu()->aboutToShow();
        return item->menu();
    }

    // The titles it shows, a separator as "-".
    static QStringList titles(QMenu* menu)
    {
        QStringList shown;
        for (QAction* item : menu->actions())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return shown;
    }

    static QAction* itemTitled(QMenu* menu, const QString& title)
    {
        for (QAction* item : menu->actions()) {
            if (item->text() == title)
                return item;
        }
        return nullptr;
    }

    static platform::DocumentController& documents()
    {
        return platform::DocumentController::sharedDocumentController();
    }

    // Quits and starts again: no document open, a new controller.
    void startAgain()
    {
        documents().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = nullptr;
        document = nullptr;
        app.reset();
        app = std::make_unique<LBAppController>();
    }
};

} // namespace

TEST_F(OpenRecent, ListsTheDocumentsOpenedAndSavedAndOpensThemAgain)
{
    // Nothing opened yet: only Clear Menu, disabled.
    ASSERT_NE(app->applicationWindow(), nullptr);
    QMenu* menu = recentMenu(*app->applicationWindow());
    ASSERT_NE(menu, nullptr) << "no File > Open Recent";
    EXPECT_EQ(titles(menu), QStringList{"Clear Menu"});
    EXPECT_FALSE(itemTitled(menu, QStringLiteral("Clear Menu"))->isEnabled());

    // Opened, and saved under another name with File > Save As…: newest first.
    openDocument(nullptr, "First.quarnlb");
    const QString first = document->fileName();
    ASSERT_TRUE(choose("saveDocumentAs:"));
    auto* panel = openPanel<platform::DocumentFileDialog>();
    ASSERT_NE(panel, nullptr);
    const QString second = folder.filePath(QStringLiteral("Second.quarnlb"));
    answerPanel(panel, second);
    ASSERT_TRUE(waitFor([&] { return document->fileName() == second; }));
    EXPECT_EQ(titles(recentMenu(*window)),
              (QStringList{"Second.quarnlb", "First.quarnlb", "-", "Clear Menu"}));

    // The program started again keeps the list; a file that went is left out.
    const QString third = folder.filePath(QStringLiteral("Third.quarnlb"));
    ASSERT_TRUE(QFile::copy(second, third));
    openDocument(nullptr, "Third.quarnlb");
    startAgain();
    ASSERT_TRUE(QFile::remove(second));
    platform::WindowController* shown = app->applicationWindow();
    ASSERT_NE(shown, nullptr);
    menu = recentMenu(*shown);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(menu), (QStringList{"Third.quarnlb", "First.quarnlb", "-", "Clear Menu"}));

    // Chosen, the document opens in its window as File > Open opens it.
    QAction* item = itemTitled(menu, QStringLiteral("First.quarnlb"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    runPostedEvents();
    ASSERT_EQ(documents().documents().size(), 1);
    EXPECT_EQ(documents().documents().first()->fileName(), first);
    window = dynamic_cast<LBWindowController*>(
        documents().documents().first()->windowControllers().value(0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(titles(recentMenu(*window)),
              (QStringList{"First.quarnlb", "Third.quarnlb", "-", "Clear Menu"}));

    // Clear Menu empties it, for good.
    item = itemTitled(recentMenu(*window), QStringLiteral("Clear Menu"));
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    runPostedEvents();
    EXPECT_EQ(titles(recentMenu(*window)), QStringList{"Clear Menu"});
    startAgain();
    EXPECT_EQ(titles(recentMenu(*app->applicationWindow())), QStringList{"Clear Menu"});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}
