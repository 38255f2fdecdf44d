// A sheet stays in front of the window it blocks, and of that window only: the window
// activated (the user's click on it) hands the front back to its sheet, while another
// window the user turns to keeps the keys. (How the windows stand on a display:
// tests/x11/AlertsInFrontTest.cpp.)

#include "platform/ui/ModalsInFront.h"
#include "platform/ui/Alert.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

namespace {

class ModalsInFrontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Alert::setResponder(nullptr);
        platform::ModalsInFront::install();
        document.setWindowTitle(QStringLiteral("Document"));
        document.resize(400, 300);
        document.show();
        ASSERT_TRUE(activated(&document));
    }
    void TearDown() override
    {
        for (QMessageBox* box : document.findChildren<QMessageBox*>())
            box->done(0);
        runPostedEvents();
        platform::ModalsInFront::uninstall();
    }

    // Activates the window as the window system does on a click, and waits until the
    // application has taken it in.
    static bool activated(QWidget* window)
    {
        window->activateWindow();
        return waitFor([window] { return QApplication::activeWindow() == window; });
    }

    // A sheet of the platform's on the document.
    QMessageBox* sheetOnDocument()
    {
        platform::Alert alert;
        alert.messageText = QStringLiteral("Replace the picture?");
        alert.beginSheetModalForWindow(&document);
        QMessageBox* box = nullptr;
        EXPECT_TRUE(waitFor([&] {
            box = document.findChild<QMessageBox*>();
            return box && box->isVisible();
        })) << "no sheet";
        return box;
    }

    QWidget document;
};

} // namespace

TEST_F(ModalsInFrontTest, ASheetLeavesTheKeysToAnotherWindowTheUserTurnsTo)
{
    QMessageBox* sheet = sheetOnDocument();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([sheet] { return QApplication::activeWindow() == sheet; }));
    // Another window of the program, clicked: it keeps the keys.
    QWidget other;
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(activated(&other));
    runPostedEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other);
    // The document clicked again: its sheet comes with it.
    document.activateWindow();
    EXPECT_TRUE(waitFor([sheet] { return QApplication::activeWindow() == sheet; }));
}

// An alert of the whole program shown while another is up: the later one, which takes the
// input, stays in front; the earlier one never comes back over it.
TEST_F(ModalsInFrontTest, AnAlertShownOverAnotherStaysInFrontOfIt)
{
    QDialog earlier;
    earlier.setWindowModality(Qt::ApplicationModal);
    earlier.show();
    ASSERT_TRUE(waitFor([&earlier] { return QApplication::activeWindow() == &earlier; }));
    QDialog later;
    later.setWindowModality(Qt::ApplicationModal);
    later.show();
    ASSERT_TRUE(waitFor([&later] { return QApplication::activeWindow() == &later; }));
    // Each turn of the event loop that could bring the other forward.
    for (int turn = 0; turn < 20; ++turn) {
        runPostedEvents();
        ASSERT_EQ(QApplication::activeWindow(), &later) << "the earlier alert came over it";
    }
}
