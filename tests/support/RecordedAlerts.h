#pragma once

// The alerts the program shows while it lives, answered in place of the user and kept for
// the test to check: their texts, buttons and check box, and the window each came on.
//
// It answers from its making to its end only, and then puts back what answered before it
// (the RecordedAlerts it was made within, or none: the user answers again). A test's own
// alerts are thus answered by the test, and nothing of a test that ended (the locals it
// captured least of all) answers the alerts of a fixture's teardown or of the next test.
// A fixture answering the alerts of all its tests holds one as a member, declared before
// the members whose teardown may show an alert (members end in reverse order).
//
// Every alert is answered with its first button, the check box left clear, unless the test
// says otherwise: one answer for every alert, answers in turn, or a function of the alert.

#include "platform/ui/Alert.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QWidget;

class RecordedAlerts
{
public:
    using Alert = platform::Alert;
    using Response = platform::Alert::Response;
    using Answer = std::function<Response(const Alert& alert)>;

    // An alert as it was shown, the window it came on (nullptr: none, a modal alert), and
    // its informative text as the user read it when answering (with the check box as
    // answered). The alert's own function of the check box is not kept: it may refer to
    // what the program has let go of since.
    struct Shown
    {
        Alert alert;
        QWidget* window = nullptr;
        QString informativeTextAnswered;
    };

    RecordedAlerts() : _previous(innermost())
    {
        innermost() = this;
        install();
    }
    explicit RecordedAlerts(Response response) : RecordedAlerts() { answerEvery(response); }
    explicit RecordedAlerts(int returnCode) : RecordedAlerts() { answerEvery(returnCode); }
    explicit RecordedAlerts(Answer answer) : RecordedAlerts() { answerWith(std::move(answer)); }
    // Alerts shown to the user while it lives, unanswered and unkept, as if no RecordedAlerts
    // were there: for a test of what the alert itself shows.
    struct LeftToTheUser
    {};
    explicit RecordedAlerts(LeftToTheUser) : _previous(innermost()), _answers(false)
    {
        innermost() = this;
        install();
    }
    RecordedAlerts(const RecordedAlerts&) = delete;
    RecordedAlerts& operator=(const RecordedAlerts&) = delete;
    ~RecordedAlerts()
    {
        if (innermost() == this) {
            innermost() = _previous;
            if (_previous)
                _previous->install();
            else
                Alert::setResponder(nullptr);
            return;
        }
        // Ended before one made within it (held apart from the scopes, as in a member of a
        // longer-lived object): the inner one answers on, and puts back what this one did.
        for (RecordedAlerts* inner = innermost(); inner; inner = inner->_previous) {
            if (inner->_previous == this) {
                inner->_previous = _previous;
                break;
            }
        }
    }

    // How the alerts from now on are answered: each with this response (or button); the
    // next of these responses (or buttons), then the first button once they are used; or
    // as the function says.
    void answerEvery(Response response)
    {
        _answer = [response](const Alert&) { return response; };
    }
    void answerEvery(int returnCode) { answerEvery(Response{returnCode, false}); }
    void answerInTurn(const QList<int>& returnCodes)
    {
        QList<Response> responses;
        for (int returnCode : returnCodes)
            responses.append(Response{returnCode, false});
        answerInTurnWith(std::move(responses));
    }
    void answerInTurnWith(QList<Response> responses)
    {
        _answer = [responses = std::move(responses)](const Alert&) mutable {
            return responses.isEmpty() ? Response{} : responses.takeFirst();
        };
    }
    void answerWith(Answer answer) { _answer = std::move(answer); }

    // The alerts shown so far, in the order they came.
    const QList<Shown>& shown() const { return _shown; }
    QStringList messages() const
    {
        return collect([](const Alert& alert) { return alert.messageText; });
    }
    QStringList informativeTexts() const
    {
        return collect([](const Alert& alert) { return alert.informativeText; });
    }
    // Each alert's message and informative text, as "message|informative text".
    QStringList messagesAndInformativeTexts() const
    {
        return collect([](const Alert& alert) {
            return alert.messageText + QLatin1Char('|') + alert.informativeText;
        });
    }
    // Each alert's message, then its informative text, as the user reads them.
    QStringList allTexts() const
    {
        QStringList all;
        for (const Shown& shown : _shown)
            all << shown.alert.messageText << shown.alert.informativeText;
        return all;
    }
    // The alert shown at that place (from 0), the first, the last.
    const Alert& operator[](qsizetype i) const { return _shown.at(i).alert; }
    const Alert& first() const { return _shown.first().alert; }
    const Alert& last() const { return _shown.last().alert; }
    bool isEmpty() const { return _shown.isEmpty(); }
    qsizetype size() const { return _shown.size(); }
    void clear() { _shown.clear(); }

private:
    // The one answering now (the last made of those alive), or none.
    static RecordedAlerts*& innermost()
    {
        static RecordedAlerts* recording = nullptr;
        return recording;
    }
    void install()
    {
        if (!_answers) {
            Alert::setResponder(nullptr);
            return;
        }
        Alert::setResponder([this](const Alert& alert, QWidget* window) {
            const Response response = _answer ? _answer(alert) : Response{};
            Shown shown{alert, window, alert.informativeTextWhenChecked(response.suppressed)};
            shown.alert.informativeTextForCheckBox = nullptr;
            _shown.append(shown);
            return response;
        });
    }
    QStringList collect(const std::function<QString(const Alert&)>& text) const
    {
        QStringList all;
        for (const Shown& shown : _shown)
            all.append(text(shown.alert));
        return all;
    }

    RecordedAlerts* _previous;
    bool _answers = true;
    QList<Shown> _shown;
    Answer _answer;
};
