// The Edit menu in preview, where the design's commands are off: its items act on what has
// the focus, the contacts list or a text field, and are enabled exactly where they act.

#include "FieldDesign.h"
#include "ProgramFixture.h"
#include "WaitFor.h"

#include "graphics/LBTextArea.h"
#include "merge/LBContactColumns.h"
#include "merge/LBMergeServices.h"
#include "platform/core/ContactStore.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Pasteboard.h"

#include <QClipboard>
#include <QDir>
#include <QFont>
#include <QTableView>

namespace {

// Fills the contacts folder with a Friends group of three cards, which the preview lists beside a
// names design.
class PreviewEditMenu : public ProgramFixture
{
protected:
    // Removes the folder first, so cards left from earlier runs can't change the three rows the
    // test waits for.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        contacts.setPath(platform::ContactStore::defaultFolder());
        contacts.removeRecursively();
        ASSERT_TRUE(contacts.mkpath(QStringLiteral("Friends")));
        for (const char* name : {"Ann", "Bob", "Cara"}) {
            QFile card(contacts.filePath(QStringLiteral("Friends/%1.vcf").arg(name)));
            ASSERT_TRUE(card.open(QIODevice::WriteOnly));
            // Each card uses the name as UID and given name, with Lee as the family name, so "Bob"
            // appears in any copy of all three.
            card.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:Lee;%1;;;\r\n"
                                      "FN:%1 Lee\r\nEND:VCARD\r\n")
                           .arg(QLatin1String(name))
                           .toUtf8());
        }
        platform::ContactStore::setSharedStore(nullptr);
    }

    // Runs the fixture's teardown first, then removes the cards and clears the shared store again.
    void TearDown() override
    {
        ProgramFixture::TearDown();
        contacts.removeRecursively();
        platform::ContactStore::setSharedStore(nullptr);
    }

    // A label design with the contacts' first names: it opens in preview beside the list.
    static std::unique_ptr<LBDocument> namesDesign()
    {
        return designWithFieldBox(QStringLiteral("First"), QStringLiteral("First Name"));
    }

    // Which of the Edit menu's items the menu shows enabled, as it opens.
    QStringList enabledEditItems()
    {
        // Validating first makes each item's enabled state match the current focus; the selectors
        // are read in a fixed order, so the expected lists must follow that order, and a selector
        // with no item is skipped.
        window->validateMenus();
        QStringList enabled;
        for (const char* selector : {"undo:", "redo:", "cut:", "copy:", "paste:", "delete:",
                                     "duplicate:", "selectAll:", "deselectAll:"}) {
            QAction* item = window->menuItemWithSelector(QLatin1String(selector));
            if (item && item->isEnabled())
                enabled << QLatin1String(selector);
        }
        return enabled;
    }

    QDir contacts;
};

} // namespace

TEST_F(PreviewEditMenu, ItsItemsActOnTheContactsListOrTheFieldWithTheFocus)
{
    const std::unique_ptr<LBDocument> design = namesDesign();
    openDocument(design.get());
    ASSERT_EQ(window->mode(), LBWindowController::PreviewMode);
    auto* list = window->window()->findChild<LBContactColumns*>();
    ASSERT_NE(list, nullptr);
    QTableView* people = list->personTable();
    // The list fills asynchronously: the test waits until it shows and holds all three rows.
    ASSERT_TRUE(waitFor([&] { return people->isVisible() && people->model()->rowCount() == 3; }))
        << "the preview lists no contacts";
    auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
    ASSERT_NE(services, nullptr);

    // The list has the focus, one person clicked.
    window->window()->activateWindow();
    people->setFocus();
    QTest::mouseClick(people->viewport(), Qt::LeftButton, {},
                      people->visualRect(people->model()->index(0, 0)).center());
    ASSERT_TRUE(waitFor([&] { return services->numSelectedPeople() == 1; }))
        << "the click selected " << services->numSelectedPeople() << " people";
    // With one person selected only copy, selectAll and deselectAll act on the list.
    EXPECT_EQ(enabledEditItems(), (QStringList{"copy:", "selectAll:", "deselectAll:"}));
    ASSERT_TRUE(choose("selectAll:"));
    EXPECT_EQ(services->numSelectedPeople(), 3);
    ASSERT_TRUE(choose("copy:"));
    // Three lines, one for each of the three people selected.
    EXPECT_EQ(QGuiApplication::clipboard()->text().split(u'\n').size(), 3)
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Bob")));
    ASSERT_TRUE(choose("deselectAll:"));
    EXPECT_EQ(people->selectionModel()->selectedRows().size(), 0);
    // With nobody selected, selectAll is the only item left enabled.
    EXPECT_EQ(enabledEditItems(), QStringList{"selectAll:"});
    // Ctrl+A, as the menu shows it.
    QTest::keyClick(people, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return services->numSelectedPeople() == 3; }))
        << "Ctrl+A selected " << services->numSelectedPeople() << " people";

    // The toolbar's search field has the focus: the items act on its text.
    QLineEdit* search = window->searchField();
    ASSERT_NE(search, nullptr);
    // An empty clipboard keeps paste disabled while the field is empty, so no item is enabled.
    QGuiApplication::clipboard()->clear();
    search->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == search; }))
        << "the search field took no focus";
    EXPECT_TRUE(enabledEditItems().isEmpty()) << enabledEditItems().join(u' ').toStdString();
    QTest::keyClicks(search, QStringLiteral("Lee"));
    // Lets posted events run so the field's undo state shows in the menu.
    runPostedEvents();
    // Undo for the typing and selectAll; cut and copy need a selection and paste needs clipboard
    // text, so all three stay off.
    EXPECT_EQ(enabledEditItems(), (QStringList{"undo:", "selectAll:"}));
    ASSERT_TRUE(choose("selectAll:"));
    EXPECT_EQ(search->selectedText(), QStringLiteral("Lee"));
    ASSERT_TRUE(choose("cut:"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Lee"));
    ASSERT_TRUE(choose("paste:"));
    EXPECT_EQ(search->text(), QStringLiteral("Lee"));
    // Undo reverses the paste, leaving the field empty again.
    ASSERT_TRUE(choose("undo:"));
    EXPECT_TRUE(search->text().isEmpty());
}
