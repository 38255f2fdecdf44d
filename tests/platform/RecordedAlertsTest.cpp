#include "RecordedAlerts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <memory>

namespace {

platform::Alert recordedAlertNamed(const char* message)
{
    platform::Alert alert;
    alert.messageText = QString::fromLatin1(message);
    return alert;
}

// The alert as a sheet on the window: true when the user was asked (the sheet showed, and
// was closed again), false when a responder answered it.
bool recordedAlertReachesTheUser(const char* message)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    bool answered = false;
    recordedAlertNamed(message).beginSheetModalForWindow(
        &window, [&answered](const platform::Alert::Response&) { answered = true; });
    QApplication::processEvents();
    if (answered)
        return false;
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        box->done(QMessageBox::Ok);
    QApplication::processEvents();
    return true;
}

} // namespace

// Each alert is kept with the window it came on, and answered as the test said.
TEST(RecordedAlerts, AnswersEachAlertAsTold)
{
    using Response = platform::Alert::Response;
    struct Case
    {
        const char* name;
        std::function<void(RecordedAlerts&)> tell;
        QList<int> answers; // to three alerts in turn
    };
    const QList<Case> cases{
        {"the first button unless told", [](RecordedAlerts&) {}, {1000, 1000, 1000}},
        {"one answer to all", [](RecordedAlerts& r) { r.answerEvery(1002); }, {1002, 1002, 1002}},
        {"answers in turn, then the first button",
         [](RecordedAlerts& r) {
             r.answerInTurn({1001, 1002});
         },
         {1001, 1002, 1000}},
        {"as the alert asks",
         [](RecordedAlerts& r) {
             r.answerWith([](const platform::Alert& alert) {
                 return Response{alert.messageText == QLatin1String("Two") ? 1001 : 1002, false};
             });
         },
         {1002, 1001, 1002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        RecordedAlerts recorded;
        c.tell(recorded);
        QList<int> answers;
        for (const char* message : {"One", "Two", "Three"})
            answers << recordedAlertNamed(message).runModal().returnCode;
        recordedAlertNamed("On the window").beginSheetModalForWindow(&window);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(recorded.messages(), (QStringList{"One", "Two", "Three", "On the window"}));
        ASSERT_EQ(recorded.size(), 4);
        EXPECT_EQ(recorded.shown()[0].window, nullptr);
        EXPECT_EQ(recorded.shown()[3].window, &window);
    }
    // The check box ticked, with the answer; the text kept as it read with the box ticked.
    RecordedAlerts recorded(Response{1001, true});
    platform::Alert ticked = recordedAlertNamed("Ticked");
    ticked.showsSuppressionButton = true;
    ticked.informativeTextForCheckBox = [](bool checked) {
        return checked ? QStringLiteral("ticked") : QStringLiteral("clear");
    };
    const Response response = ticked.runModal();
    EXPECT_EQ(response.returnCode, 1001);
    EXPECT_TRUE(response.suppressed);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.shown()[0].informativeTextAnswered, QStringLiteral("ticked"));
}

// At its end the one it was made within answers again, or the user does: whatever the
// order they end in.
TEST(RecordedAlerts, PutsBackWhatAnsweredBefore)
{
    RecordedAlerts outer;
    {
        RecordedAlerts inner;
        EXPECT_FALSE(recordedAlertReachesTheUser("Inner"));
        EXPECT_EQ(inner.messages(), QStringList{"Inner"});
        EXPECT_TRUE(outer.isEmpty());
    }
    EXPECT_FALSE(recordedAlertReachesTheUser("Outer"));
    EXPECT_EQ(outer.messages(), QStringList{"Outer"});

    // The one within ends last: it answers until it ends, and puts back what the first did.
    auto first = std::make_unique<RecordedAlerts>();
    {
        RecordedAlerts within;
        first.reset();
        EXPECT_FALSE(recordedAlertReachesTheUser("Within"));
        EXPECT_EQ(within.messages(), QStringList{"Within"});
    }
    EXPECT_FALSE(recordedAlertReachesTheUser("Outer again"));
    EXPECT_EQ(outer.messages(), (QStringList{"Outer", "Outer again"}));
}

// The user answers after the last has ended, and while one that leaves the alerts to the
// user lives.
TEST(RecordedAlerts, AtItsEndTheUserAnswersAgain)
{
    platform::Alert::setResponder(nullptr);
    {
        RecordedAlerts recorded;
        EXPECT_FALSE(recordedAlertReachesTheUser("Answered"));
        {
            const RecordedAlerts user(RecordedAlerts::LeftToTheUser{});
            EXPECT_TRUE(recordedAlertReachesTheUser("Shown"));
        }
        EXPECT_FALSE(recordedAlertReachesTheUser("Answered again"));
        EXPECT_EQ(recorded.messages(), (QStringList{"Answered", "Answered again"}));
    }
    EXPECT_TRUE(recordedAlertReachesTheUser("Asked"));
}
