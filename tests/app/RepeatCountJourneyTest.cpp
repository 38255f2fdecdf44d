// The preview's repeat count as a user meets it: a document saved with a count typed into
// the other-count sheet opens on that count without asking again, and the sheet, asked for,
// goes when it is cancelled.

#include "ProgramFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

namespace {

class RepeatCountJourney : public ProgramFixture
{
protected:
    QComboBox* repeatPopup() const
    {
        return window->window()->findChild<QComboBox*>(QStringLiteral("RepeatCountPopup"));
    }
    // The other-count sheet when it is on the screen.
    QDialog* shownSheet() const
    {
        auto* sheet = window->window()->findChild<QDialog*>(QStringLiteral("NumLabelsPanel"));
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }
};

} // namespace

// 99999 is also the tag of the pop-up's "Other..." item: the count must stay a count.
TEST_F(RepeatCountJourney, ACountOfNinetyNineThousandNineHundredNinetyNineOpensWithoutAsking)
{
    LBDocument saved;
    saved.setLabelRepeatCount(99999);
    openDocument(&saved);
    runPostedEvents();
    EXPECT_EQ(shownSheet(), nullptr) << "opening the document asked for a count";
    QComboBox* popup = repeatPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->currentText(), QStringLiteral("99999 times"));
    EXPECT_EQ(document->labelRepeatCount(), 99999);

    // "Other..." still asks, and Cancel leaves the count as it was.
    const int other = popup->findText(QStringLiteral("Other..."));
    ASSERT_GE(other, 0);
    popup->setCurrentIndex(other);
    Q_EMIT popup->activated(other);
    ASSERT_TRUE(waitFor([this] { return shownSheet() != nullptr; }))
        << "Other... asked for no count";
    shownSheet()->findChild<QPushButton*>(QStringLiteral("NumLabelsPanelCancel"))->click();
    runPostedEvents();
    EXPECT_EQ(shownSheet(), nullptr) << "the sheet came back after Cancel";
    EXPECT_EQ(popup->currentText(), QStringLiteral("99999 times"));
    EXPECT_EQ(document->labelRepeatCount(), 99999);
}
