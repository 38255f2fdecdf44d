// The General, Appearance and Printing preference panes: what each control stores, what
// a stored value shows, the notifications, the quality bounds and their alerts, and the
// window that hosts them.

#include "RecordedAlerts.h"
#include "StandardDefaults.h"
#include "app/LBAppController.h"
#include "app/LBPrefsPanes.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/PreferencesWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Counts the notifications of the given names.
class Posted
{
public:
    // Adds one observer per name, with no sender given, so a post of that name from any object
    // appends the name to seen; the tokens are kept in _tokens for as long as this object lives.
    explicit Posted(const QStringList& names)
    {
        for (const QString& name : names)
            _tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& n) { seen << n.name; }));
    }
    // Names in the order they were posted, so a test can check the order as well as the count, as
    // GeneralStoresAndNotifies does.
    QStringList seen;

private:
    std::vector<platform::ObserverToken> _tokens;
};

// A pane with its view made and shown, as the preferences window does it.
template <class Pane>
struct Loaded
{
    // Members are built in declaration order, so pane exists before loadMainView is called on it;
    // then mainViewDidLoad and willSelect run in that order.
    Loaded() : pane(std::make_unique<Pane>()), view(pane->loadMainView())
    {
        pane->mainViewDidLoad();
        pane->willSelect();
    }
    // Lets a test call the pane's methods straight through the Loaded object, as in
    // pane->sortFieldAction(0).
    Pane* operator->() const { return pane.get(); }
    std::unique_ptr<Pane> pane;
    std::unique_ptr<QWidget> view; // goes first: its controls call the pane
};

class PrefsPanes : public ::testing::Test
{
protected:
    // Registers the defaults first, then removes the keys the tests change, so each test starts
    // from the registered values; keys outside this list are removed by the tests that set them.
    void SetUp() override
    {
        LBAppController::registerDefaults();
        for (const char* key :
             {"Units Type", "AutoRecover Save Interval", "Grid Spacing", "Image Quality",
              "Print Quality", "DisableImageResolutionChangeAlert", "Contact Sort Field",
              "Auto Delete Blank Lines", "Bleed Size", "Draw Label Outlines", "Crop To Labels"})
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }
    // Runs the same clean-up after each test, so stored values don't carry over into the next one.
    void TearDown() override { SetUp(); }
    // Becomes the second field of each alert's response; false leaves "do not show again"
    // unticked.
    bool suppress = false; // every alert's check box ticked
    // Answers every alert with its first button and records it, so a test can count alerts or read
    // their messages.
    RecordedAlerts alerts{[this](const platform::Alert&) {
        return platform::Alert::Response{platform::Alert::FirstButtonReturn, suppress};
    }};
};

} // namespace

TEST_F(PrefsPanes, AutoRecoverItemsAndMinutesMapBothWays)
{
    // Item to stored minutes: items 0 and 1 both store 0, and item 6 stores 5.
    const std::pair<int, qint64> stores[] = {{0, 0},  {1, 0},  {2, 1}, {6, 5},
                                             {7, 10}, {8, 15}, {9, 30}};
    for (const auto& [item, minutes] : stores)
        EXPECT_EQ(LBGeneralPrefsPane::autoRecoverMinutesForItem(item), minutes) << item;
    // 6 to 9 minutes have no item of their own: like any other value they show 5 minutes
    // rather than an item that stores something else.
    const std::pair<qint64, int> shows[] = {{0, 0},  {1, 2},  {5, 6},  {7, 6},
                                            {10, 7}, {15, 8}, {30, 9}, {20, 6}};
    // Minutes to shown item: 0 shows item 0 rather than 1, and 7 and 20, which have no item of
    // their own, show item 6.
    for (const auto& [minutes, item] : shows)
        EXPECT_EQ(LBGeneralPrefsPane::autoRecoverItemForMinutes(minutes), item) << minutes;
}

TEST_F(PrefsPanes, SortItemsAndFieldsMapBothWays)
{
    // Items 0 and 1 are swapped against fields 1 and 0, while 2 and 3 match; checking both
    // directions shows each mapping undoes the other for these four.
    const std::pair<int, qint64> table[] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}};
    for (const auto& [item, field] : table) {
        EXPECT_EQ(LBDisplayPrefsPane::sortFieldForItem(item), field);
        EXPECT_EQ(LBDisplayPrefsPane::itemForSortField(field), item);
    }
    Loaded<LBDisplayPrefsPane> pane;
    // Observes only after the pane has loaded, so any posts made while loading are not counted.
    Posted posted({LBSortOrderChanged});
    pane->sortFieldAction(0);
    EXPECT_EQ(defaults().integerForKey("Contact Sort Field"), 1);
    pane->countryAction(1);
    EXPECT_EQ(defaults().integerForKey("Print Country"), 1);
    // One post each from sortFieldAction and countryAction, both observed under
    // LBSortOrderChanged.
    EXPECT_EQ(posted.seen.size(), 2);
}

TEST_F(PrefsPanes, GeneralStoresAndNotifies)
{
    // Stored before the pane loads: 20 minutes has no item, so the popup shows item 6 (5 minutes).
    defaults().setInteger(20, "AutoRecover Save Interval");
    Loaded<LBGeneralPrefsPane> pane;
    EXPECT_EQ(pane->autoRecoverPopup()->currentIndex(), 6);
    Posted posted({LBUnitsTypeChanged, LBAutoRecoverIntervalChanged});
    pane->unitsAction(1);
    pane->autoRecoverAction(8);
    EXPECT_EQ(defaults().integerForKey("Units Type"), 1);
    EXPECT_EQ(defaults().integerForKey("AutoRecover Save Interval"), 15);
    // The order matters: units first, then the interval, as the two actions were called.
    EXPECT_EQ(posted.seen, (QStringList{LBUnitsTypeChanged, LBAutoRecoverIntervalChanged}));
    // Whichever state the box starts in, the stored bool must match it after the click.
    pane->deleteBlankLinesBox()->click();
    EXPECT_EQ(defaults().boolForKey("Auto Delete Blank Lines"),
              pane->deleteBlankLinesBox()->isChecked());
}

TEST_F(PrefsPanes, ResetDialogsWritesExactlyItsKeys)
{
    // Each key is set to the opposite of its reset value, so the check below passes only if the
    // reset writes every one of them.
    const QVariantMap values = LBGeneralPrefsPane::resetDialogsValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        defaults().setBool(!it.value().toBool(), it.key());
    defaults().setBool(true, "Draw Crop Marks");
    Loaded<LBGeneralPrefsPane> pane;
    pane->resetDialogsAction();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(defaults().boolForKey(it.key()), it.value().toBool()) << it.key().toStdString();
    EXPECT_TRUE(defaults().boolForKey("Draw Crop Marks")); // not one of them
    // Pins the number of keys, so a key added or dropped must be matched here.
    EXPECT_EQ(values.size(), 13);
    // The reset confirms with exactly one alert.
    EXPECT_EQ(alerts.messages(),
              QStringList{"All informational dialogs and warnings have been re-enabled."});
    defaults().removeObjectForKey("Draw Crop Marks");
}

TEST_F(PrefsPanes, GridSpacingInTheCurrentUnits)
{
    // Units type 1 shows as centimeters.
    defaults().setInteger(1, "Units Type");
    Loaded<LBDisplayPrefsPane> pane;
    EXPECT_EQ(pane->gridUnitsLabel()->text(), "centimeters");
    Posted posted({LBRefreshEditView});
    pane->gridSpacingField()->setText("1");
    pane->gridSpacingAction();
    // 1 cm is stored in points: 72 / 2.54 = 28.3464567.
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("Grid Spacing"), 28.3464567);
    // willSelect reloads the field from the stored points; converted back to centimeters it shows
    // "1".
    pane->willSelect();
    EXPECT_EQ(pane->gridSpacingField()->text(), "1");
    pane->guideSpacingField()->setText("4");
    pane->guideSpacingAction();
    EXPECT_EQ(defaults().integerForKey("Grid Guide Spacing"), 4);
    // One LBRefreshEditView post from each of the two spacing actions.
    EXPECT_EQ(posted.seen.size(), 2);
    defaults().removeObjectForKey("Grid Guide Spacing");
}

TEST_F(PrefsPanes, ImageQualityWithinBoundsAndItsAlert)
{
    // The box opens on the stored default, 150 dpi.
    Loaded<LBDisplayPrefsPane> pane;
    EXPECT_EQ(pane->imageQualityBox()->currentText(), "150 dpi");
    Posted posted({LBImageQualityChanged, LBUpdateDpiPopup});
    struct Case
    {
        const char* typed;
        qint64 stored;
        int alerts;
    };
    // Out of bounds, or the current value: nothing; the box shows the stored value.
    const Case cases[] = {
        {"5 dpi", 150, 0}, {"2401", 150, 0}, {"150", 150, 0}, {"72", 72, 1}, {"300 dpi", 300, 2}};
    for (const Case& c : cases) {
        pane->imageQualityBox()->setEditText(c.typed);
        pane->imageQualityAction();
        EXPECT_EQ(defaults().integerForKey("Image Quality"), c.stored) << c.typed;
        EXPECT_EQ(pane->imageQualityBox()->currentText(), QStringLiteral("%1 dpi").arg(c.stored));
        EXPECT_EQ(alerts.size(), c.alerts) << c.typed;
    }
    // The last stored value, 300, is also the process's display resolution.
    EXPECT_EQ(LBProcessState::imageDisplayResolution(), 300);
    // Four posts in all, from the two values actually stored (72 and 300).
    EXPECT_EQ(posted.seen.size(), 4);
    // Ticking "do not show again" stops the alert.
    suppress = true;
    pane->imageQualityBox()->setEditText("150");
    // 150 differs from the stored 72, so this alerts (the third) and stores the suppression.
    pane->imageQualityAction();
    EXPECT_TRUE(defaults().boolForKey("DisableImageResolutionChangeAlert"));
    pane->imageQualityBox()->setEditText("72");
    pane->imageQualityAction();
    // With the alert now disabled, storing 72 adds none: the count stays at 3.
    EXPECT_EQ(alerts.size(), 3);
    // The resolution is process-wide, so it is put back for the tests that follow.
    LBProcessState::setImageDisplayResolution(150);
}

TEST_F(PrefsPanes, PrintQualityBoundsAndOneWarningPerVisit)
{
    // Print quality opens on its default, 300 dpi.
    Loaded<LBPrintingPrefsPane> pane;
    EXPECT_EQ(pane->printQualityBox()->currentText(), "300 dpi");
    // Beeps are counted from here, since the counter is not reset between tests.
    const quint64 beeps = platform::beepCount();
    // Sets the text and calls the text-changed handler, as each keystroke does mid-edit.
    auto type = [&](const QString& text) {
        pane->printQualityBox()->setEditText(text);
        pane->printQualityTextChanged();
    };
    // Mid-edit values outside the bounds are not stored.
    type("3");
    // "3" is below the lower bound, so 300 stays stored.
    EXPECT_EQ(defaults().integerForKey("Print Quality"), 300);
    type("5000");
    EXPECT_EQ(pane->printQualityBox()->currentText(), "2400 dpi");
    // A mid-edit 5000 is limited to 2400, stored and shown, with one beep.
    EXPECT_EQ(defaults().integerForKey("Print Quality"), 2400);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    // Typed key by key, a high value is warned of once the edit ends, so that the warning
    // takes none of the keys; once per visit of the pane, and not for a value picked from
    // the list.
    QLineEdit* field = pane->printQualityBox()->lineEdit();
    // Selects all first so the typed keys replace the text instead of adding to it.
    auto typeKeys = [&](const char* keys) {
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(keys));
    };
    // Clears the alert record, so only the warnings from here on are counted.
    alerts.clear();
    typeKeys("1200");
    EXPECT_EQ(field->text(), "1200");
    // Still mid-edit: no warning yet, so none of the four keys went to an alert.
    EXPECT_TRUE(alerts.isEmpty());
    // Return ends the edit: 1200 is stored and warned of, the first of the two messages.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(defaults().integerForKey("Print Quality"), 1200);
    EXPECT_EQ(pane->printQualityBox()->currentText(), "1200 dpi");
    typeKeys("500");
    // 500 is also above 300, but this visit has already warned, so there is no second alert.
    QTest::keyClick(field, Qt::Key_Return);
    // willSelect starts a new visit, so the next high typed value may warn again.
    pane->willSelect();
    pane->printQualityBox()->setCurrentIndex(pane->printQualityBox()->findText("600 dpi"));
    // Emits activated as a pick from the list would; 600 is stored without a warning.
    Q_EMIT pane->printQualityBox()->activated(pane->printQualityBox()->currentIndex());
    EXPECT_EQ(defaults().integerForKey("Print Quality"), 600);
    typeKeys("5000");
    QTest::keyClick(field, Qt::Key_Return);
    // Limited to 2400 and warned once more: the second message.
    EXPECT_EQ(defaults().integerForKey("Print Quality"), 2400);
    EXPECT_EQ(alerts.messages(),
              (QStringList{"The entered value (1200 dpi) is higher than the recommended "
                           "maximum (300 dpi).",
                           "The entered value (2400 dpi) is higher than the recommended "
                           "maximum (300 dpi)."}));
    // Ending the edit limits the value with a beep.
    for (const auto& [typed, stored, beeped] :
         {std::tuple{"5", 10, true}, std::tuple{"9999", 2400, true},
          std::tuple{"600", 600, false}}) {
        // Counted per case: the lower bound is 10, so "5" stores 10 with a beep, "9999" stores
        // 2400 with a beep and "600" stores 600 without one.
        const quint64 before = platform::beepCount();
        pane->printQualityBox()->setEditText(typed);
        pane->printQualityAction();
        EXPECT_EQ(defaults().integerForKey("Print Quality"), stored) << typed;
        EXPECT_EQ(pane->printQualityBox()->currentText(), QStringLiteral("%1 dpi").arg(stored));
        EXPECT_EQ(platform::beepCount() - before, beeped ? 1u : 0u) << typed;
    }
    // A box emptied (by backspacing over "600") or mistyped keeps the quality it showed.
    for (const char* typed : {"", "abc", " dpi"}) {
        type("60");
        type(typed);
        const quint64 before = platform::beepCount();
        // Each of the three cases ends with 600 still stored and shown and exactly one beep.
        pane->printQualityAction();
        EXPECT_EQ(defaults().integerForKey("Print Quality"), 600) << typed;
        EXPECT_EQ(pane->printQualityBox()->currentText(), "600 dpi") << typed;
        EXPECT_EQ(platform::beepCount() - before, 1u) << typed;
    }
}

TEST_F(PrefsPanes, PrintingCheckBoxesAndBleed)
{
    Loaded<LBPrintingPrefsPane> pane;
    // Bleed and crop marks each post one refresh, hence a count of 2.
    Posted posted({LBRefreshRenderingViewNotification});
    pane->bleedAction(2);
    pane->cropMarksAction(true);
    EXPECT_EQ(defaults().integerForKey("Bleed Size"), 2);
    EXPECT_TRUE(defaults().boolForKey("Draw Crop Marks"));
    EXPECT_EQ(posted.seen.size(), 2);
    // Item 1 clears Draw Label Outlines only; Crop To Labels keeps its true value until item 2
    // clears it.
    pane->mediaLabelsCheckboxAction(1, false);
    EXPECT_FALSE(defaults().boolForKey("Draw Label Outlines"));
    EXPECT_TRUE(defaults().boolForKey("Crop To Labels"));
    pane->mediaLabelsCheckboxAction(2, false);
    EXPECT_FALSE(defaults().boolForKey("Crop To Labels"));
    defaults().removeObjectForKey("Draw Crop Marks");
}

TEST_F(PrefsPanes, TheWindowShowsThePanesInOrderAndSelectsByName)
{
    // The window is reached through the controller, after selecting a pane by name.
    LBAppController controller;
    controller.selectPrefPaneNamed("PrintingPrefs");
    platform::PreferencesWindow* window = controller.preferencesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->displayOrder(),
              (QStringList{"GeneralPrefs", "DisplayPrefs", "PrintingPrefs", "MePrefs"}));
    EXPECT_EQ(window->selectedPaneName(), "PrintingPrefs");
    EXPECT_NE(dynamic_cast<LBPrintingPrefsPane*>(window->pane("PrintingPrefs")), nullptr);
    EXPECT_EQ(window->windowTitle(), "Printing");
    // Fixed width; the text-fit checks below depend on it.
    EXPECT_EQ(window->width(), 420);

    // It opens centred on the screen, and every pane's texts fit its width.
    const QRect screen = window->screen()->availableGeometry();
    // Centred horizontally to within 3 pixels, and wholly on the available screen.
    EXPECT_NEAR(window->geometry().center().x(), screen.center().x(), 3);
    EXPECT_TRUE(screen.contains(window->geometry())) << window->geometry().y();
    // Selects each pane in turn so that its view is the one laid out and measured.
    for (const QString& name : window->displayOrder()) {
        ASSERT_TRUE(window->selectPaneNamed(name));
        QWidget* view = window->pane(name)->mainView();
        // Activating the layout now gives the widgets their widths before they are read.
        view->layout()->activate();
        for (const QWidget* text : view->findChildren<QWidget*>()) {
            // A widget without a "text" property yields an empty string, so only buttons and
            // labels with words are checked.
            const QString words = text->property("text").toString();
            if ((qobject_cast<const QAbstractButton*>(text) || qobject_cast<const QLabel*>(text))
                && !words.isEmpty()) {
                EXPECT_GE(text->width(), text->sizeHint().width())
                    << name.toStdString() << ": " << words.toStdString();
            }
        }
    }
    // Closed here, since the window lives on with the controller.
    window->close();
}
