// A document's name shows as the user gave it wherever the program shows it: in its
// window's title, in an alert on the window and in File > Open Recent. A name that looks
// like markup (an underline, a link), holds "&" (a menu's key marker), "[*]" (a title's
// edited mark) or "%1" is never read as any of them.

#include "ProgramFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>

namespace {

class PlainNames : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        defaults().removeObjectForKey(QStringLiteral("Recent Documents"));
    }

    // The item of File > Open Recent showing the name, as the submenu opens on the window.
    QAction* recentItemShowing(const QString& name) const
    {
        window->validateMenus();
        QAction* recent = window->menuItemWithSelector(QStringLiteral("openRecentMenu:"));
        if (!recent || !recent->menu())
            return nullptr;
        Q_EMIT recent->menu()->aboutToShow();
        for (QAction* item : recent->menu()->actions()) {
            // (What the item shows: its title without the key markers.)
            if (item->iconText() == name)
                return item;
        }
        return nullptr;
    }

    // The alert showing on the document's window; nullptr when none is.
    QMessageBox* shownAlert() const
    {
        for (QMessageBox* box : window->window()->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }
};

} // namespace

TEST_F(PlainNames, ADocumentsNameShowsAsItIsInItsTitleAnAlertAndOpenRecent)
{
    for (const char* name : {"Budget <u>2027.quarnlb", "Offer <a href=prices.html>now.quarnlb",
                             "R&D.quarnlb", "Plan %1 %2.quarnlb", "Draft [*].quarnlb"}) {
        SCOPED_TRACE(name);
        const QString shown = QString::fromUtf8(name);
        openDocument(nullptr, name);
        EXPECT_EQ(window->window()->windowHandle()->title(), shown);

        QAction* recent = recentItemShowing(shown);
        ASSERT_NE(recent, nullptr) << "not in File > Open Recent";
        EXPECT_TRUE(QKeySequence::mnemonic(recent->text()).isEmpty()) << "answers a key";

        // Moved away while open, then saved: the alert names it, as the user sees it.
        enterDesign();
        ASSERT_TRUE(choose("createTextBoxAction:", 1));
        const QString path = document->fileName();
        ASSERT_TRUE(QDir().rename(path, path + QStringLiteral(" moved")));
        const RecordedAlerts shownToTheUser(RecordedAlerts::LeftToTheUser{});
        ASSERT_TRUE(choose("saveDocument:"));
        QMessageBox* box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = shownAlert()) != nullptr; })) << "no alert";
        const auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* informative =
            box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(message && informative);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_EQ(
            message->text(),
            QStringLiteral("The document \u201c%1\u201d is no longer where it was.").arg(shown));
        EXPECT_EQ(informative->textFormat(), Qt::PlainText);
        EXPECT_TRUE(informative->text().startsWith(QStringLiteral("\u201c%1\u201d").arg(path)))
            << informative->text().toStdString();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("Cancel"))
                button->click();
        ASSERT_TRUE(waitFor([&] { return !shownAlert(); }));
        ASSERT_TRUE(choose("undo:"));
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
