// File > Open Recent as a user meets it: the documents opened and saved last, newest first,
// kept when the program starts again, files that went left out, each opened as File > Open
// opens it, and Clear Menu.

#include "ProgramFixture.h"

#include "platform/ui/DocumentFileDialog.h"

#include <QDir>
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
    // Opened, and saved under another name with File > Save As…: newest first.
    openDocument(nullptr, "First.quarnlb");
    const QString first = document->fileName();
    QMenu* menu = recentMenu(*window);
    ASSERT_NE(menu, nullptr) << "no File > Open Recent";
    EXPECT_EQ(titles(menu), (QStringList{"First.quarnlb", "-", "Clear Menu"}));
    ASSERT_TRUE(choose("saveDocumentAs:"));
    auto* panel = openPanel<platform::DocumentFileDialog>();
    ASSERT_NE(panel, nullptr);
    const QString second = folder.filePath(QStringLiteral("Second.quarnlb"));
    answerPanel(panel, second);
    ASSERT_TRUE(waitFor([&] { return document->fileName() == second; }));
    EXPECT_EQ(titles(recentMenu(*window)),
              (QStringList{"Second.quarnlb", "First.quarnlb", "-", "Clear Menu"}));

    // The program started again keeps the list; a file that went is left out.
    openDocument(nullptr, "Third.quarnlb");
    startAgain();
    // (A document is a folder.)
    ASSERT_TRUE(QDir(second).removeRecursively());
    ASSERT_FALSE(QFileInfo::exists(second));
    openDocument(nullptr, "Other.quarnlb");
    menu = recentMenu(*window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(menu),
              (QStringList{"Other.quarnlb", "Third.quarnlb", "First.quarnlb", "-", "Clear Menu"}));

    // Chosen, the document opens in its window as File > Open opens it.
    QAction* item = itemTitled(menu, QStringLiteral("First.quarnlb"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    runPostedEvents();
    ASSERT_EQ(documents().documents().size(), 2);
    platform::Document* opened = documents().documents().last();
    EXPECT_EQ(opened->fileName(), first);
    window = dynamic_cast<LBWindowController*>(opened->windowControllers().value(0));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(titles(recentMenu(*window)),
              (QStringList{"First.quarnlb", "Other.quarnlb", "Third.quarnlb", "-", "Clear Menu"}));

    // Clear Menu empties it, for good; with nothing to clear it is off.
    item = itemTitled(recentMenu(*window), QStringLiteral("Clear Menu"));
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    runPostedEvents();
    menu = recentMenu(*window);
    EXPECT_EQ(titles(menu), QStringList{"Clear Menu"});
    EXPECT_FALSE(itemTitled(menu, QStringLiteral("Clear Menu"))->isEnabled());
    startAgain();
    openDocument(nullptr, "Fourth.quarnlb");
    EXPECT_EQ(titles(recentMenu(*window)), (QStringList{"Fourth.quarnlb", "-", "Clear Menu"}));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
