#include "platform/ui/Alert.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <optional>

namespace {

// The alerts shown on the window, by their message.
QStringList visibleSheets(const QWidget& window)
{
    QStringList shown;
    for (const QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible())
            shown << box->text();
    return shown;
}

void answer(const QWidget& window)
{
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible())
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace

// A second alert begun on a window while one is on it waits for it, as a sheet does: two
// stacked would hide the first one's text and take its keys.
TEST(AlertSheets, AWindowShowsOneSheetAtATimeInTheOrderBegun)
{
    platform::Alert::setResponder(nullptr);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QStringList answered;
    for (const char* message : {"First", "Second", "Third"}) {
        platform::Alert alert;
        alert.messageText = QString::fromLatin1(message);
        alert.beginSheetModalForWindow(&window, [&answered, message](const auto&) {
            answered << QString::fromLatin1(message);
        });
    }
    QApplication::processEvents();
    EXPECT_EQ(visibleSheets(window), QStringList{"First"});
    answer(window);
    EXPECT_EQ(visibleSheets(window), QStringList{"Second"});
    answer(window);
    EXPECT_EQ(visibleSheets(window), QStringList{"Third"});
    answer(window);
    EXPECT_TRUE(visibleSheets(window).isEmpty());
    EXPECT_EQ(answered, (QStringList{"First", "Second", "Third"}));

    // Once they have ended, the next one comes at once.
    platform::Alert alert;
    alert.messageText = QStringLiteral("Later");
    alert.beginSheetModalForWindow(&window);
    QApplication::processEvents();
    EXPECT_EQ(visibleSheets(window), QStringList{"Later"});
    answer(window);
}

// An alert whose text depends on its check box says what the box's state makes of it, as
// the alert shows and as the user ticks or clears the box; the answer carries the state.
TEST(AlertSheets, TheTextFollowsTheCheckBox)
{
    platform::Alert::setResponder(nullptr);
    QWidget window;
    window.resize(400, 300);
    window.show();
    platform::Alert alert;
    alert.messageText = QStringLiteral("Import");
    alert.showsSuppressionButton = true;
    alert.suppressionButtonChecked = true;
    alert.informativeTextForCheckBox = [](bool titles) {
        return titles ? QStringLiteral("30 records") : QStringLiteral("31 records");
    };
    std::optional<bool> answeredChecked;
    alert.beginSheetModalForWindow(&window, [&](const platform::Alert::Response& response) {
        answeredChecked = response.suppressed;
    });
    QApplication::processEvents();
    QMessageBox* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_TRUE(box->checkBox()->isChecked());
    EXPECT_EQ(box->informativeText(), QStringLiteral("30 records"));
    box->checkBox()->click();
    EXPECT_EQ(box->informativeText(), QStringLiteral("31 records"));
    answer(window);
    ASSERT_TRUE(answeredChecked.has_value());
    EXPECT_FALSE(*answeredChecked);
}

// Names and what users typed show in an alert as they are, in its message and in its
// informative text: never an underline, a link, a key marker or a placeholder.
TEST(AlertSheets, NamesAndDataShowAsPlainText)
{
    platform::Alert::setResponder(nullptr);
    QWidget window;
    window.resize(400, 300);
    window.show();
    for (const char* name :
         {"Budget <u>2027</u>.quarnlb", "<a href=\"https://example.com\">Offer</a>", "R&D.quarnlb",
          "Plan %1 %2.quarnlb"}) {
        SCOPED_TRACE(name);
        const QString text = QString::fromUtf8(name);
        platform::Alert alert;
        alert.messageText =
            QStringLiteral("The document \u201c%1\u201d could not be opened.").arg(text);
        alert.informativeText = text;
        alert.beginSheetModalForWindow(&window);
        QApplication::processEvents();
        const QMessageBox* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        const auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const auto* informative =
            box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(message && informative);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_EQ(message->text(), alert.messageText);
        EXPECT_EQ(informative->textFormat(), Qt::PlainText);
        EXPECT_EQ(informative->text(), text);
        answer(window);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An alert may offer a choice in a pop-up menu that changes what the alert says: choosing
// another item ends it at once with that item, for the caller to show it again as the
// choice makes it; a button ends it with the item as it was.
TEST(AlertSheets, AnotherItemOfThePopUpEndsTheAlertWithIt)
{
    platform::Alert::setResponder(nullptr);
    QWidget window;
    window.resize(400, 300);
    window.show();
    platform::Alert alert;
    alert.messageText = QStringLiteral("Import");
    alert.buttons = {QStringLiteral("Import"), QStringLiteral("Cancel")};
    alert.popUpTitle = QStringLiteral("Text encoding:");
    alert.popUpItems = {QStringLiteral("UTF-8"), QStringLiteral("Shift JIS"),
                        QStringLiteral("GB 18030")};
    alert.popUpSelected = 1;
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "another item chosen" : "a button clicked");
        std::optional<platform::Alert::Response> answered;
        alert.beginSheetModalForWindow(
            &window,
            [&answered](const platform::Alert::Response& response) { answered = response; });
        QApplication::processEvents();
        const QPointer<QMessageBox> box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        auto* menu = box->findChild<QComboBox*>();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->currentText(), QStringLiteral("Shift JIS"));
        const auto* label = qobject_cast<const QLabel*>(menu->parentWidget()->findChild<QLabel*>());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Text encoding:"));
        if (choose)
            QTest::keyClick(menu, Qt::Key_Down);
        else
            answer(window);
        QApplication::processEvents();
        ASSERT_TRUE(answered.has_value());
        EXPECT_TRUE(!box || !box->isVisible());
        EXPECT_EQ(answered->returnCode, choose ? platform::Alert::PopUpChangedReturn
                                               : platform::Alert::FirstButtonReturn);
        EXPECT_EQ(answered->popUpSelected, choose ? 2 : 1);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
