// Where a window's keys start and go back to: a window shown gives them to its first key
// view (or, naming none, to its first field), a field chosen keeps them while the window is
// away, and one that went meanwhile, or a window hidden and shown again, starts over.

#include "platform/ui/FirstKeyView.h"

#include "WaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window of three fields (the first in the tab order, one in a pane that can be hidden,
// and the one it may name as its first key view) and another window to go away to.
struct Windows
{
    enum Names { NamesNone, NamesAField, NamesItself };

    explicit Windows(Names names)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(firstInTabOrder);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->addWidget(inPane);
        layout->addWidget(pane);
        layout->addWidget(named);
        window.setFocusPolicy(Qt::ClickFocus);
        new platform::FirstKeyView(&window, [this, names]() -> QWidget* {
            return names == NamesAField ? named : names == NamesItself ? &window : nullptr;
        });
        elsewhere.show();
    }
    ~Windows() { QApplication::setActiveWindow(nullptr); }

    static void activate(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        runPostedEvents();
    }
    // Shown and in front.
    void open()
    {
        window.show();
        activate(&window);
    }

    QWidget window;
    QLineEdit* firstInTabOrder = new QLineEdit;
    QWidget* pane = new QWidget;
    QLineEdit* inPane = new QLineEdit;
    QLineEdit* named = new QLineEdit;
    QWidget elsewhere;
};

} // namespace

TEST(FirstKeyView, AWindowShownGivesTheKeysToItsFirstKeyView)
{
    struct Case
    {
        const char* name;
        Windows::Names names;
        std::function<QWidget*(Windows&)> expected;
    };
    const Case cases[] = {
        {"a field named", Windows::NamesAField, [](Windows& w) { return w.named; }},
        {"the window itself", Windows::NamesItself, [](Windows& w) { return &w.window; }},
        {"none", Windows::NamesNone, [](Windows& w) { return w.firstInTabOrder; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Windows windows(c.names);
        windows.open();
        EXPECT_EQ(QApplication::focusWidget(), c.expected(windows));
    }
}

// The user chose the field in the pane, went to another window, and came back: the field
// keeps the keys unless it went meanwhile or the window was hidden.
TEST(FirstKeyView, AFieldChosenKeepsTheKeysWhileItStaysAndTheWindowStaysShown)
{
    struct Case
    {
        const char* name;
        std::function<void(Windows&)> meanwhile;
        bool kept;
    };
    const Case cases[] = {
        {"nothing", [](Windows&) {}, true},
        {"its pane hidden", [](Windows& w) { w.pane->hide(); }, false},
        {"the field disabled", [](Windows& w) { w.inPane->setEnabled(false); }, false},
        {"the window hidden and shown",
         [](Windows& w) {
             w.window.hide();
             w.window.show();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Windows windows(Windows::NamesAField);
        windows.open();
        windows.inPane->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), windows.inPane);
        Windows::activate(&windows.elsewhere);
        c.meanwhile(windows);
        Windows::activate(&windows.window);
        EXPECT_EQ(QApplication::focusWidget(), c.kept ? windows.inPane : windows.named);
    }
}
