// Browsing the library: the modes walked from the home list (what each lists, the skipped
// lists, the counts, the path bar and its way back), searching, the kit size menu, the
// filter menus, the types lists and the path bar's widths.

#include "KitBrowserTestSupport.h"

#include "kitbrowser/SGPathControl.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ImageBrowserView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace kitbrowsertest;
using kitfixtures::Graphic;
using kitfixtures::Kit;

namespace {

// Builds a graphic with only its name, type, colours and subtype set; every other field keeps
// Graphic's default.
Graphic graphicOfColor(const QString& name, const QString& type, const QString& color,
                       const QStringList& secondary = {}, const QString& subtype = QString())
{
    Graphic g;
    g.name = name;
    g.type = type;
    g.primaryColor = color;
    g.secondaryColors = secondary;
    g.subtype = subtype;
    return g;
}

// Imports three kits through a throwaway controller, then starts a new controller on a shown 420
// by 560 host for each test to browse.
class KitBrowsing : public KitBrowserViewTest
{
protected:
    void SetUp() override
    {
        KitBrowserViewTest::SetUp();
        // Garden is a 12x12 paper kit by Ann with two papers of a single type.
        Kit garden;
        garden.name = QStringLiteral("Garden");
        garden.author = QStringLiteral("Ann");
        garden.kitType = VQPaperKitType;
        garden.kitSize = VQ12x12KitSize;
        garden.tags = {QStringLiteral("spring")};
        garden.graphics = {graphicOfColor("Rose Paper", VQPaper, VQRed),
                           graphicOfColor("Leaf Paper", VQPaper, VQGreen, {VQRed})};
        // Holiday is a letter-size complete kit whose four graphics cover three types and two
        // embellishment subtypes.
        Kit holiday;
        holiday.name = QStringLiteral("Holiday");
        holiday.author = QStringLiteral("Bob");
        holiday.kitType = VQCompleteKitType;
        holiday.kitSize = VQLetterKitSize;
        holiday.description = QStringLiteral("Festive ribbons");
        Graphic letter = graphicOfColor("Letter A", VQAlphabet, VQBlack);
        letter.tags = {QStringLiteral("letter a")};
        holiday.graphics = {graphicOfColor("Snow Paper", VQPaper, VQWhite),
                            graphicOfColor("Red Ribbon", VQEmbellishment, VQRed, {}, VQRibbon),
                            graphicOfColor("Gift Tag", VQEmbellishment, VQBrown, {VQRed}, VQTag),
                            letter};
        // Trims is a 5x7 kit holding one ribbon, the only Blue graphic.
        Kit trims;
        trims.name = QStringLiteral("Trims");
        trims.author = QStringLiteral("Ann");
        trims.kitType = VQEmbellishmentKitType;
        trims.kitSize = VQ5x7KitSize;
        trims.graphics = {graphicOfColor("Blue Ribbon", VQEmbellishment, VQBlue, {}, VQRibbon)};
        {
            // The importer lives in its own block, so it is destroyed before the browser's
            // controller is made.
            SGCorbeilController importer(QStringLiteral("iCorbeil View"));
            importer.importCorbeils({writeKit(garden), writeKit(holiday), writeKit(trims)});
        }
        // Drops the alerts raised by the import, so each test sees only its own.
        _alerts.clear();
        startBrowser(QStringLiteral("iCorbeil View"), QSize(420, 560));
    }

public:
    // A row opened as a user opens it: a list's row by a click, a kit by a double-click (its
    // first click selects it).
    static void open(QAbstractItemView* list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QModelIndex index = list->model()->index(row, 0);
        // Scrolls first so that the row's visual rect lies inside the viewport and the click lands
        // on it.
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, at);
        // Only the image browser, which lists kits, gets the double-click; table rows open on the
        // single click.
        if (qobject_cast<platform::ImageBrowserView*>(list))
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, keys, at);
    }
    void home(int row) { open(outlet<QTableView>("homeTable"), row); }
    void pickName(const QString& name)
    {
        // Rows of the names table follow namesArray's order, so the index found there is the row
        // to click.
        const int row = int(_controller->namesArray().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        // In mode 15 the names are the colours, which have their own table; every other names list
        // is the intermediate table.
        open(outlet<QTableView>(_controller->mode() == 15 ? "colorsTable" : "intermediateTable"),
             row);
    }
    void pickKit(const QString& name)
    {
        // The kit browser's items follow kitsArray, which in the walks includes the All Kits item
        // at 0.
        const int index = int(kitNames(_controller->kitsArray()).indexOf(name));
        ASSERT_GE(index, 0) << name.toStdString();
        open(outlet<platform::ImageBrowserView>("kitBrowser"), index);
    }
    void back(int segment)
    {
        SGPathControl* path = nullptr;
        // Picks the path bar whose control and parent are both visible within the controller's
        // view. If more than one were visible, the last one in this list would win.
        for (const char* name : {"homePathControl", "kitsPathControl", "intermediatePathControl",
                                 "colorsPathControl", "graphicsPathControl"}) {
            auto* candidate = outlet<SGPathControl>(name);
            if (candidate->isVisibleTo(_controller->view())
                && candidate->parentWidget()->isVisibleTo(_controller->view()))
                path = candidate;
        }
        ASSERT_TRUE(path);
        // A click on the segment, where the cell places it.
        qreal x = 1;
        for (int i = 0; i < segment; ++i)
            x += path->cell()->widthForSegment(i);
        QTest::mouseClick(path, Qt::LeftButton, Qt::NoModifier, QPoint(int(x) + 2, 10));
    }

    // What the current panel lists.
    QStringList listed() const
    {
        const int mode = _controller->mode();
        // Modes 1, 4, 5, 9, 13 and 16 list kits. In mode 4 each entry is read as its kit's author.
        if (mode == 1 || mode == 4 || mode == 5 || mode == 9 || mode == 13 || mode == 16) {
            if (mode == 4) {
                QStringList authors;
                for (const SGKitRecord& kit : _controller->kitsArray())
                    authors.append(kit.author);
                return authors;
            }
            return kitNames(_controller->kitsArray());
        }
        // These modes list graphics; every other mode lists plain names.
        if (mode == 3 || mode == 7 || mode == 11 || mode == 14 || mode == 18)
            return objectNames(_controller->graphicsArray());
        return _controller->namesArray();
    }

    QString countText()
    {
        const int mode = _controller->mode();
        // The count label is chosen by the same kit-mode set that listed() uses.
        const bool kits =
            mode == 1 || mode == 4 || mode == 5 || mode == 9 || mode == 13 || mode == 16;
        return outlet<QLabel>(kits ? "kitsCountField" : "graphicsCountField")->text();
    }
};

// One user action and what must hold after it: the mode, the path bar labels, the panel's list
// and, for kit or graphic panels, the count label.
struct Step
{
    std::function<void(KitBrowsing&)> action;
    int mode;
    QStringList path;
    QStringList listed;
    QString count; // empty: not a kit or graphic panel
};

} // namespace

TEST_F(KitBrowsing, WalkingTheModes)
{
    const QString allTypes = QStringLiteral("ALL TYPES");
    // The colours list is whatever the controller names, so it is not written out in the walk.
    const QStringList colors = _controller->colorNames();
    // Each walk starts at home.
    const QList<QList<Step>> walks = {
        {
            // Kits: the "All Kits" item heads three kits; a kit of one type goes straight on.
            {[](KitBrowsing& t) { t.home(0); },
             1,
             {"W", "Kits"},
             {"All Kits", "Garden", "Holiday", "Trims"},
             "3 items"},
            {[](KitBrowsing& t) { t.pickKit("Garden"); },
             3,
             {"W", "Kits", "Garden", "Paper"},
             {"Leaf Paper", "Rose Paper"},
             "2 items"},
            {[](KitBrowsing& t) { t.back(1); },
             1,
             {"W", "Kits"},
             {"All Kits", "Garden", "Holiday", "Trims"},
             "3 items"},
            {[](KitBrowsing& t) { t.pickKit("Holiday"); },
             2,
             {"W", "Kits", "Holiday"},
             {allTypes, "Alphabet", "Paper", "Embellishment", "   Ribbon", "   Tag"},
             ""},
            {[](KitBrowsing& t) { t.pickName("   Ribbon"); },
             3,
             {"W", "Kits", "Holiday", "Ribbon"},
             {"Red Ribbon"},
             "1 item"},
            {[](KitBrowsing& t) { t.back(2); },
             2,
             {"W", "Kits", "Holiday"},
             {allTypes, "Alphabet", "Paper", "Embellishment", "   Ribbon", "   Tag"},
             ""},
            {[allTypes](KitBrowsing& t) { t.pickName(allTypes); },
             3,
             {"W", "Kits", "Holiday", allTypes},
             {"Letter A", "Red Ribbon", "Gift Tag", "Snow Paper"},
             "4 items"},
            {[](KitBrowsing& t) { t.back(0); }, 0, {"W"}, {}, ""},
        },
        {
            // A kit of an embellishment and one subtype goes straight to that subtype.
            {[](KitBrowsing& t) { t.home(0); },
             1,
             {"W", "Kits"},
             {"All Kits", "Garden", "Holiday", "Trims"},
             "3 items"},
            {[](KitBrowsing& t) { t.pickKit("Trims"); },
             3,
             {"W", "Kits", "Trims", "Ribbon"},
             {"Blue Ribbon"},
             "1 item"},
        },
        {
            // The "All Kits" item shows the types of every kit.
            {[](KitBrowsing& t) { t.home(0); },
             1,
             {"W", "Kits"},
             {"All Kits", "Garden", "Holiday", "Trims"},
             "3 items"},
            {[](KitBrowsing& t) { t.pickKit("All Kits"); },
             2,
             {"W", "Kits", "All Kits"},
             {allTypes, "Alphabet", "Paper", "Embellishment", "   Ribbon", "   Tag"},
             ""},
        },
        {
            // Artists: one entry per author, counted without an "All Kits" item.
            {[](KitBrowsing& t) { t.home(1); }, 4, {"W", "Artists"}, {"Ann", "Bob"}, "2 items"},
            {[](KitBrowsing& t) { t.pickKit("Garden"); },
             5,
             {"W", "Artists", "Ann"},
             {"All Kits", "Garden", "Trims"},
             "2 items"},
            {[](KitBrowsing& t) { t.pickKit("Trims"); },
             7,
             {"W", "Artists", "Ann", "Trims", "Ribbon"},
             {"Blue Ribbon"},
             "1 item"},
            {[](KitBrowsing& t) { t.back(2); },
             5,
             {"W", "Artists", "Ann"},
             {"All Kits", "Garden", "Trims"},
             "2 items"},
        },
        {
            // Kit types.
            {[](KitBrowsing& t) { t.home(2); },
             8,
             {"W", "Kit Types"},
             {"Complete Kit", "Embellishments", "Paper"},
             ""},
            {[](KitBrowsing& t) { t.pickName("Paper"); },
             9,
             {"W", "Kit Types", "Paper"},
             {"Garden"},
             "1 item"},
            {[](KitBrowsing& t) { t.pickKit("Garden"); },
             11,
             {"W", "Kit Types", "Paper", "Garden", "Paper"},
             {"Leaf Paper", "Rose Paper"},
             "2 items"},
            {[](KitBrowsing& t) { t.back(1); },
             8,
             {"W", "Kit Types"},
             {"Complete Kit", "Embellishments", "Paper"},
             ""},
        },
        {
            // Image types: no "ALL TYPES" there; a subtype's kits, then all their graphics of it.
            {[](KitBrowsing& t) { t.home(3); },
             12,
             {"W", "Image Types"},
             {"Alphabet", "Paper", "Embellishment", "   Ribbon", "   Tag"},
             ""},
            {[](KitBrowsing& t) { t.pickName("   Ribbon"); },
             13,
             {"W", "Image Types", "Ribbon"},
             {"All Kits", "Holiday", "Trims"},
             "2 items"},
            {[](KitBrowsing& t) { t.pickKit("All Kits"); },
             14,
             {"W", "Image Types", "Ribbon", "All Kits"},
             {"Blue Ribbon", "Red Ribbon"},
             "2 items"},
        },
        {
            // Colours: primary or secondary colour (MatchPrimaryColor off).
            {[](KitBrowsing& t) { t.home(4); }, 15, {"W", "Colors"}, colors, ""},
            {[](KitBrowsing& t) { t.pickName("Red"); },
             16,
             {"W", "Colors", "Red"},
             {"All Kits", "Garden", "Holiday"},
             "2 items"},
            {[](KitBrowsing& t) { t.pickKit("Garden"); },
             18,
             {"W", "Colors", "Red", "Garden", "Paper"},
             {"Leaf Paper", "Rose Paper"},
             "2 items"},
            {[](KitBrowsing& t) { t.back(2); },
             16,
             {"W", "Colors", "Red"},
             {"All Kits", "Garden", "Holiday"},
             "2 items"},
            {[](KitBrowsing& t) { t.pickKit("Holiday"); },
             17,
             {"W", "Colors", "Red", "Holiday"},
             {allTypes, "Embellishment", "   Ribbon", "   Tag"},
             ""},
            {[](KitBrowsing& t) { t.pickName("   Tag"); },
             18,
             {"W", "Colors", "Red", "Holiday", "Tag"},
             {"Gift Tag"},
             "1 item"},
            {[](KitBrowsing& t) { t.back(3); },
             17,
             {"W", "Colors", "Red", "Holiday"},
             {allTypes, "Embellishment", "   Ribbon", "   Tag"},
             ""},
        },
        {
            // The last import.
            {[](KitBrowsing& t) { t.home(6); },
             1,
             {"W", "Last Import"},
             {"All Kits", "Garden", "Holiday", "Trims"},
             "3 items"},
        },
    };
    // Counts mode-changed notifications from this controller. Every step, a back click included,
    // must post at least one.
    int modeChanges = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        SGModeChangedNotification, _controller.get(),
        [&](const platform::Notification&) { ++modeChanges; });
    for (qsizetype w = 0; w < walks.size(); ++w) {
        // Each walk starts from home, reached by switching to mode 0 directly.
        _controller->switchToMode(0, _controller->mode(), true);
        for (qsizetype s = 0; s < walks[w].size(); ++s) {
            const Step& step = walks[w][s];
            // Names the walk and step in any failure message.
            SCOPED_TRACE(testing::Message() << "walk " << w << ", step " << s);
            const int before = modeChanges;
            step.action(*this);
            EXPECT_EQ(_controller->mode(), step.mode);
            EXPECT_EQ(_controller->pathLabels(), step.path);
            EXPECT_EQ(listed(), step.listed);
            // Steps on name lists have no count to check.
            if (!step.count.isEmpty()) {
                EXPECT_EQ(countText(), step.count);
            }
            EXPECT_GT(modeChanges, before);
        }
    }
}

TEST_F(KitBrowsing, MatchingThePrimaryColourOnly)
{
    // The Red kit list stays the same, because Garden has a red-primary paper. Inside Garden, Leaf
    // Paper drops out because its red is only secondary.
    platform::UserDefaults::standardUserDefaults().setBool(true,
                                                           QStringLiteral("MatchPrimaryColor"));
    home(4);
    pickName(QStringLiteral("Red"));
    EXPECT_EQ(listed(), (QStringList{"All Kits", "Garden", "Holiday"}));
    pickKit(QStringLiteral("Garden"));
    EXPECT_EQ(_controller->mode(), 18);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Rose Paper")});
}

// A click in a list opens its row, one level down (a double-click as well, no further); among
// the kits a click selects and a double-click opens, and a Control-click (which shows a kit's preview) opens nothing.
TEST_F(KitBrowsing, AListOpensTheRowClickedAndTheKitsTheOneDoubleClicked)
{
    // A double-click as the platform delivers it: the first click on the home list, the second
    // press, the double-click and the release on the list that came in its place.
    auto* homeTable = outlet<QTableView>("homeTable");
    // After the first click opens Kit Types, the intermediate table takes the home list's place
    // under the same point.
    auto* types = outlet<QTableView>("intermediateTable");
    // Row 2 of the home list is Kit Types.
    const QPoint kitTypesRow = homeTable->visualRect(homeTable->model()->index(2, 0)).center();
    // Timestamps rise by 40 each time, close enough for the second press to read as a
    // double-click.
    ulong at = 1000000;
    const auto send = [&at, kitTypesRow](QWidget* to, QEvent::Type type) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, kitTypesRow, to->mapToGlobal(kitTypesRow), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(at += 40);
        QApplication::sendEvent(to, &event);
    };
    send(homeTable->viewport(), QEvent::MouseButtonPress);
    send(homeTable->viewport(), QEvent::MouseButtonRelease);
    // The first click alone opens Kit Types, mode 8.
    EXPECT_EQ(_controller->mode(), 8);
    for (const QEvent::Type second :
         {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        send(types->viewport(), second);
    EXPECT_EQ(_controller->mode(), 8); // not a level further
    const QPoint firstType = types->visualRect(types->model()->index(0, 0)).center();
    // A plain click on the first type opens it, reaching mode 9.
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, firstType);
    EXPECT_EQ(_controller->mode(), 9);
    // Back to home, then into the kits list.
    back(0);
    home(0);
    ASSERT_EQ(_controller->mode(), 1);

    auto* browser = outlet<platform::ImageBrowserView>("kitBrowser");
    // Enlarges the browser so that item 2's frame lies inside the viewport.
    browser->resize(400, 400);
    const QPoint holiday = browser->itemFrameAtIndex(2).center();
    // A single click on Holiday only selects it.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, holiday);
    EXPECT_EQ(_controller->mode(), 1);
    EXPECT_EQ(browser->selectionIndexes(), QList<int>{2});
    // Control-click then double-click on Garden, at index 1, leaves the mode unchanged.
    open(browser, 1, Qt::ControlModifier);
    EXPECT_EQ(_controller->mode(), 1);
    // A double-click on Holiday opens its types list.
    open(browser, 2);
    EXPECT_EQ(_controller->mode(), 2); // Holiday's types, not a level further
    // A row reached with the keys opens as well.
    types->setFocus();
    // Moving the current row with the Down key opens that row and reaches the graphics list.
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(_controller->mode(), 3);
}

TEST_F(KitBrowsing, ShowingAnImageType)
{
    // Selecting a type directly jumps to mode 14, with that type's graphics from every kit.
    _controller->selectImageType(QStringLiteral("Paper"));
    EXPECT_EQ(_controller->mode(), 14);
    EXPECT_EQ(_controller->selectedType(), QStringLiteral("Paper"));
    EXPECT_EQ(listed(), (QStringList{"Leaf Paper", "Rose Paper", "Snow Paper"}));
    // Ribbon is found and stored under its indented name.
    _controller->selectImageType(QStringLiteral("Ribbon"));
    EXPECT_EQ(_controller->selectedType(), QStringLiteral("   Ribbon"));
    EXPECT_EQ(listed(), (QStringList{"Blue Ribbon", "Red Ribbon"}));
    // A type that no kit has falls back to the image types list, mode 12.
    _controller->selectImageType(QStringLiteral("Frame"));
    EXPECT_EQ(_controller->mode(), 12);
}

TEST_F(KitBrowsing, Searching)
{
    // A separate field whose text the controller reads on each action.
    QLineEdit field;
    const auto search = [&](const QString& text) {
        field.setText(text);
        _controller->searchFieldAction(&field);
        return listed();
    };
    home(0);
    EXPECT_EQ(search("hol"), QStringList{"Holiday"});
    EXPECT_EQ(search("ribbons"), QStringList{"Holiday"}); // the description
    // With two matches the All Kits item heads the list; with one match, as for hol, it does not.
    EXPECT_EQ(search("ann"), (QStringList{"All Kits", "Garden", "Trims"}));
    EXPECT_EQ(search(""), (QStringList{"All Kits", "Garden", "Holiday", "Trims"}));
    // The count leaves out the All Kits item: four rows but 3 items.
    EXPECT_EQ(countText(), QStringLiteral("3 items"));

    _controller->selectImageType(QStringLiteral("Embellishment"));
    EXPECT_EQ(_controller->mode(), 14);
    // A colour word picks the colour; the rest are words of names and tags.
    EXPECT_EQ(search("red ribbon"), QStringList{"Red Ribbon"});
    // The colour word becomes the selected colour and is not matched as a name word.
    EXPECT_EQ(_controller->selectedColor(), QStringLiteral("Red"));
    // Only Red counts, so the results are the red embellishments, Gift Tag through its secondary
    // red.
    EXPECT_EQ(search("RED, Blue"),
              (QStringList{"Red Ribbon", "Gift Tag"})); // later colours dropped
    // An opening quote groups the words that follow into one phrase, with or without a closing
    // quote.
    EXPECT_EQ(search("\"gift t"), QStringList{"Gift Tag"});
    EXPECT_EQ(search("\"gift t\""), QStringList{"Gift Tag"});
    // Every word must match the same graphic, and no graphic has both of these.
    EXPECT_EQ(search("ribbon gift"), QStringList{});

    home(3);
    pickName(QStringLiteral("Alphabet"));
    pickKit(QStringLiteral("Holiday"));
    // Inside Alphabet for Holiday, the quoted-free two words still match as the one tag.
    EXPECT_EQ(search("Letter A"), QStringList{"Letter A"}); // one word "Letter A"

    home(1);
    // In the Artists list the search matches author names.
    EXPECT_EQ(search("bo"), QStringList{"Bob"});
}

TEST_F(KitBrowsing, KitSizeMenu)
{
    home(0);
    auto* menu = outlet<QMenu>("kitSizeMenu");
    const QList<QAction*> items = menu->actions();
    // Item 0 is All, item 1 a separator and items 2..5 the sizes, so size tag t sits at index t+1.
    ASSERT_EQ(items.size(), 6);
    EXPECT_TRUE(items[1]->isSeparator());
    // Tag 1 matches Garden's 12x12, tag 2 Holiday's letter size, and tags 3 and 4 match no kit.
    // Tag 0 lists every kit again, with All Kits.
    const std::pair<int, QStringList> cases[] = {{1, {"Garden"}},
                                                 {2, {"Holiday"}},
                                                 {3, {}},
                                                 {4, {}},
                                                 {0, {"All Kits", "Garden", "Holiday", "Trims"}}};
    for (const auto& [tag, kits] : cases) {
        QAction* item = items[tag == 0 ? 0 : tag + 1];
        item->trigger();
        EXPECT_EQ(_controller->kitSizeSelection(), tag);
        EXPECT_EQ(listed(), kits) << tag;
        // Only the item just triggered is checked.
        for (QAction* other : items)
            EXPECT_EQ(other->isChecked(), other == item);
    }
    // A 5x7 kit has no size the menu names.
    EXPECT_EQ(_controller->allKits().last().kitSize, QString(QLatin1String("")));
    // A mode switch resets the selection.
    items[2]->trigger();
    // Picking a size and then opening Kits again resets the selection to 0.
    home(0);
    EXPECT_EQ(_controller->kitSizeSelection(), 0);
}

TEST_F(KitBrowsing, FilterMenusAndSecondaryColours)
{
    home(4);
    pickName(QStringLiteral("Red"));
    pickKit(QStringLiteral("All Kits"));
    // All Kits under Red opens the types list, mode 17; ALL TYPES then opens the graphics, mode
    // 18.
    ASSERT_EQ(_controller->mode(), 17);
    pickName(QStringLiteral("ALL TYPES"));
    ASSERT_EQ(_controller->mode(), 18);
    // Every red graphic, primary or secondary, from both kits, in this order.
    EXPECT_EQ(listed(), (QStringList{"Red Ribbon", "Gift Tag", "Leaf Paper", "Rose Paper"}));
    auto* menu = outlet<QMenu>("actionMenu");
    // Finds the action, not a separator, whose data equals the tag, or returns null if there is
    // none.
    const auto item = [&](int tag) {
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == tag && !action->isSeparator())
                return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    // The colour items are there in mode 18: a heading and 16 colours.
    ASSERT_TRUE(item(20));
    ASSERT_TRUE(item(36));
    EXPECT_EQ(item(21)->text(), QStringLiteral("   Black"));
    // A secondary colour narrows to graphics that also have it.
    item(21 + 8)->trigger(); // Green
    // Picking Green again in the menu would toggle it, which the next trigger shows.
    EXPECT_EQ(_controller->secondaryColors(), QStringList{QStringLiteral("Green")});
    EXPECT_EQ(listed(), QStringList{"Leaf Paper"});
    // Triggering the same colour again clears it.
    item(21 + 8)->trigger();
    EXPECT_TRUE(_controller->secondaryColors().isEmpty());
    // Orientation: one item of the group checked at a time.
    item(3)->trigger(); // Square
    // Checking Square, tag 3, unchecks tag 0.
    EXPECT_TRUE(item(3)->isChecked());
    EXPECT_FALSE(item(0)->isChecked());
    EXPECT_EQ(listed().size(), 4); // all are square
    item(1)->trigger();            // Portrait
    EXPECT_FALSE(item(3)->isChecked());
    // None of the four graphics is portrait.
    EXPECT_TRUE(listed().isEmpty());
    // Tag 0 lifts the orientation filter, and all four graphics return.
    item(0)->trigger();
    EXPECT_EQ(listed().size(), 4);
    // Leaving mode 18 takes the colour items away again.
    home(0);
    // The colour items exist only in mode 18, so none is found after going home.
    EXPECT_FALSE(item(20));
}

TEST_F(KitBrowsing, TypesListOrder)
{
    Kit kit;
    kit.name = QStringLiteral("Mixed");
    kit.graphics = {graphicOfColor("p", VQPaper, VQRed),
                    graphicOfColor("e", VQEmbellishment, VQRed),
                    graphicOfColor("r", VQEmbellishment, VQRed, {}, VQRibbon),
                    graphicOfColor("a", VQAlphabet, VQRed)};
    // Imported through the browser's own controller into the same library.
    _controller->importCorbeil(writeKit(kit), 0, 1, false);
    const QList<SGKitRecord> kits = _controller->allKits();
    const SGKitRecord mixed = kits.at(kitNames(kits).indexOf(QStringLiteral("Mixed")));
    // The graphics come in the order p, e, r, a, yet the list is Alphabet, Paper, Embellishment,
    // then the Ribbon subtype indented beneath it.
    EXPECT_EQ(_controller->typesInKit(mixed, QString(), QString(), QString(), false),
              (QStringList{"Alphabet", "Paper", "Embellishment", "   Ribbon"}));
}

TEST_F(KitBrowsing, PathBarShrinksMiddleThenFirstThenLast)
{
    home(3);
    pickName(QStringLiteral("   Ribbon"));
    pickKit(QStringLiteral("Holiday"));
    ASSERT_EQ(_controller->mode(), 14);
    auto* path = outlet<SGPathControl>("graphicsPathControl");
    // Resizes the host and tells the controller, which recomputes the segment widths.
    const auto widths = [&](int viewWidth) {
        _host.resize(viewWidth, 560);
        _controller->mainViewResized();
        QList<int> result;
        for (int i = 0; i < path->cell()->segmentCount(); ++i)
            result.append(int(path->cell()->widthForSegment(i)));
        return result;
    };
    // 1000 points is wide enough for every segment's natural width.
    const QList<int> natural = widths(1000);
    ASSERT_EQ(natural.size(), 4);
    const int total = natural[0] + natural[1] + natural[2] + natural[3];
    // 16 points at each side, which every width below takes into account.
    const int margins = 2 * 16;
    // A little too narrow: the middle segments shrink, the ends stay.
    QList<int> shrunk = widths(total + margins - 20);
    EXPECT_EQ(shrunk[0], natural[0]);
    EXPECT_EQ(shrunk[3], natural[3]);
    EXPECT_LT(shrunk[1] + shrunk[2], natural[1] + natural[2]);
    // Narrower: the middle ones at 15, the first loses the rest.
    shrunk = widths(natural[0] + 30 + natural[3] + margins - 5);
    // The room is natural[0] + 2*15 + natural[3] less 5. The middle segments stop at their floor
    // of 15, so the first segment gives up the 5.
    EXPECT_EQ(shrunk[1], 15);
    EXPECT_EQ(shrunk[2], 15);
    EXPECT_EQ(shrunk[0], natural[0] - 5);
    EXPECT_EQ(shrunk[3], natural[3]);
    // Narrower still: all but the last at 15, then everything at 15.
    shrunk = widths(45 + natural[3] + margins - 3);
    // The room is 3*15 + natural[3] - 3: the first three segments are already at 15, so the last
    // one loses the 3.
    EXPECT_EQ(shrunk, (QList<int>{15, 15, 15, natural[3] - 3}));
    // At 40 points every segment still keeps its floor of 15, even though their sum does not fit.
    EXPECT_EQ(widths(40), (QList<int>{15, 15, 15, 15}));
    // The control takes the 4*15 = 60 its segments need, wider than the room it was offered.
    EXPECT_EQ(path->width(), 60);
}

TEST_F(KitBrowsing, ZoomIsKeptPerBrowser)
{
    _host.resize(800, 600);
    home(0);
    auto* slider = outlet<QSlider>("kitZoomSlider");
    auto* browser = outlet<platform::ImageBrowserView>("kitBrowser");
    // 1.5 when nothing is stored.
    EXPECT_EQ(slider->value(), 1500);
    // Slider units are thousandths, so 2000 stores 2.0 under SGZoomSettingK.
    slider->setValue(2000);
    EXPECT_DOUBLE_EQ(platform::UserDefaults::standardUserDefaults().doubleForKey(
                         QStringLiteral("SGZoomSettingK")),
                     2.0);
    // The cell width is the viewport width less 6, capped at 512.
    EXPECT_EQ(browser->cellSize().width(),
              browser->viewport()->width() - 6 > 512 ? 512 : browser->viewport()->width() - 6);
    // Opening Kits again reads back the stored zoom.
    home(0);
    EXPECT_EQ(slider->value(), 2000);
}

TEST_F(KitBrowsing, CleanupGoesHomeWithoutLoading)
{
    home(0);
    pickKit(QStringLiteral("Garden"));
    ASSERT_EQ(_controller->mode(), 3);
    // cleanup returns the controller to home and empties the graphics list without loading another
    // one.
    _controller->cleanup();
    EXPECT_EQ(_controller->mode(), 0);
    EXPECT_TRUE(_controller->graphicsArray().isEmpty());
}
