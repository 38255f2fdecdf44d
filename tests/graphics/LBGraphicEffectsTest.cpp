// The effects list and the small attribute groups a copy carries over.

#include "EffectFilterNames.h"
#include "GraphicTestSupport.h"

#include "platform/core/Archive.h"
#include "platform/core/TextForms.h"
#include "platform/imaging/ImageFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Tests how a graphic keeps its list of image effects, each a dictionary of stored values with a
// matching list of filters at the same index, and how adding, removing and editing entries, undo
// and redo, and copying keep the two lists in step. They also check the graphic's adjustment
// filters, colour mask and gradient settings, and image slots. Each test sets up state through
// doc.quietly, makes the change under test inside doc.step, then checks the result, the undo stack
// and notification counts. The fixture attaches one ProbeGraphic to a RecordingDocument so that
// its changes reach that document's undo manager.
const QPointF defaultLocation(LBGraphic::DefaultEffectLocationX, 0.0);
// Passing this value for every modifier asks addEffect for the kind's own defaults; test one shows
// such markers never reach the stored dictionary.
constexpr qint64 D = LBGraphic::DefaultEffectModifier;

// Every test starts with a fresh document and graphic, because the members are rebuilt for each
// TEST_F.
class LBGraphicEffects : public ::testing::Test
{
protected:
    // Without a document the graphic has nowhere to record undo actions, so doc.canUndo would stay
    // false whatever the test did.
    void SetUp() override { graphic->setDocument(&doc); }

    // Adds an effect of the given kind with every modifier and location left at the defaults; an
    // invalid QColor means no colour was given.
    void add(qint64 kind, const QColor& color = QColor())
    {
        graphic->addEffect(kind, D, D, D, D, D, D, defaultLocation, defaultLocation,
                           defaultLocation, defaultLocation, color, false);
    }

    // Joins the stored kind of each entry in list order, such as "2,5,12", so a single comparison
    // checks both the contents and the order.
    QString kinds() const
    {
        QStringList list;
        for (qint64 i = 0; i < graphic->numEffects(); ++i)
            list << graphic->effectDictionaryAtIndex(i).value(QStringLiteral("effect")).toString();
        return list.join(QLatin1Char(','));
    }

    RecordingDocument doc;
    std::shared_ptr<ProbeGraphic> graphic = std::make_shared<ProbeGraphic>();
};

} // namespace

// Kind 8 with only default markers stores exactly its effect, one location and two modifiers,
// filled in as 50, 60 and (0.5, 0.5).
TEST_F(LBGraphicEffects, DefaultMarkersGiveTheKindsDefaultsAndOnlyItsKeys)
{
    doc.step([&] { add(8); });
    const QVariantMap entry = graphic->effectDictionaryAtIndex(0);
    // QVariantMap keys come back sorted, so this list is compared in alphabetical order.
    EXPECT_EQ(entry.keys(), QStringList({"effect", "location0", "modifier0", "modifier1"}));
    EXPECT_EQ(platform::integerValue(entry.value("modifier0")), 50);
    EXPECT_EQ(platform::integerValue(entry.value("modifier1")), 60);
    EXPECT_EQ(platform::pointFromString(entry.value("location0").toString()), QPointF(0.5, 0.5));
    // Undo has to remove the added entry completely, and redo has to bring back the same kind.
    doc.undo();
    EXPECT_EQ(graphic->numEffects(), 0);
    doc.redo();
    EXPECT_EQ(kinds(), QStringLiteral("8"));

    // Given values are stored as given; kinds without parameters store only the kind.
    doc.quietly([&] {
        // Clearing the first entry inside quietly leaves the undo stack holding only the earlier
        // add.
        graphic->removeEffectAtIndex(0, false);
        graphic->addEffect(2, 40, 7, 7, 7, 7, 7, defaultLocation, defaultLocation, defaultLocation,
                           defaultLocation, QColor(), false);
        add(23);
        add(99);
        add(3);
        add(3, Qt::blue);
    });
    // Kind 2 stores its first modifier as given (40), and the five 7s it has no use for are
    // dropped rather than stored.
    EXPECT_EQ(graphic->effectDictionaryAtIndex(0).keys(), QStringList({"effect", "modifier0"}));
    EXPECT_EQ(platform::integerValue(graphic->effectDictionaryAtIndex(0).value("modifier0")), 40);
    EXPECT_EQ(graphic->effectDictionaryAtIndex(1).keys(), QStringList({"effect"}));
    EXPECT_EQ(graphic->effectDictionaryAtIndex(2).keys(), QStringList({"effect"}));
    // A missing colour takes the kind's default.
    EXPECT_TRUE(graphic->effectDictionaryAtIndex(3).contains("colorData"));
    // The two kind-3 entries differ only in colour: one gets the kind's default, the other blue.
    EXPECT_NE(graphic->effectDictionaryAtIndex(3).value("colorData"),
              graphic->effectDictionaryAtIndex(4).value("colorData"));
}

// The filter object captured before removal must be the exact one restored by undo, not a rebuilt
// copy.
TEST_F(LBGraphicEffects, RemovalIsUndoneAtItsIndexWithItsFilter)
{
    doc.quietly([&] {
        add(2);
        add(5);
        add(12);
    });
    const LBGraphic::FilterPtr sepia = graphic->effectFilterSubarrayAtIndex(0)->value(0);
    // Counts the utility-window update notifications posted for this graphic from here on.
    NotificationCounter hud(LBUpdateUtilityWindowsForSelection, graphic.get());
    doc.step([&] { graphic->removeEffectAtIndex(0, false); });
    EXPECT_EQ(kinds(), QStringLiteral("5,12"));
    // Removing the entry posts no update, while its undo posts exactly one.
    EXPECT_EQ(hud.count, 0);
    // Effects apply in list order: the removed one comes back where it was.
    doc.undo();
    EXPECT_EQ(kinds(), QStringLiteral("2,5,12"));
    EXPECT_EQ(graphic->effectFilterSubarrayAtIndex(0)->value(0), sepia);
    EXPECT_EQ(hud.count, 1);
    doc.redo();
    EXPECT_EQ(kinds(), QStringLiteral("5,12"));
    doc.undo();
    EXPECT_EQ(kinds(), QStringLiteral("2,5,12"));
    // After undo and redo and undo again, the filter list has to be the same length as the entry
    // list, here 3, with no stale or doubled filters.
    EXPECT_EQ(graphic->_effectFilters.size(), 3);

    // Out of range: nothing, and nothing recorded.
    doc.undoManager()->removeAllActions();
    // With three entries, indices 3, -1 and 7 all fall outside the list, so no call in this step
    // may change anything or record an action.
    doc.step([&] {
        graphic->removeEffectAtIndex(3, false);
        graphic->removeEffectAtIndex(-1, false);
        graphic->setEffectModifier(5, "modifier0", 7, false);
        graphic->setEffectLocation(QPointF(1, 1), "location0", 7);
        graphic->setEffectColor(Qt::red, 7, false);
    });
    EXPECT_FALSE(doc.canUndo());
    // Reading an out-of-range index gives an empty map rather than failing.
    EXPECT_TRUE(graphic->effectDictionaryAtIndex(3).isEmpty());
}

// With kinds 5, 2, 5, kind 5 sits at indices 0 and 2, and the search returns 2, the later one.
TEST_F(LBGraphicEffects, IndexOfEffectFindsTheLastOfItsKind)
{
    doc.quietly([&] {
        add(5);
        add(2);
        add(5);
    });
    EXPECT_EQ(graphic->indexOfEffect(5), 2);
    EXPECT_EQ(graphic->indexOfEffect(2), 1);
    EXPECT_EQ(graphic->indexOfEffect(7), -1);
}

// A setter that writes the value already stored must record nothing and post no update.
TEST_F(LBGraphicEffects, EntryEditsRecordOnlyRealChanges)
{
    doc.quietly([&] { add(5); });
    NotificationCounter hud(LBUpdateUtilityWindowsForSelection, graphic.get());

    // (0.5, 0.5) and 50 are the values kind 5 was just given as defaults, so neither call changes
    // anything.
    doc.step([&] { graphic->setEffectLocation(QPointF(0.5, 0.5), "location0", 0); });
    doc.step([&] { graphic->setEffectModifier(50, "modifier0", 0, true); });
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(hud.count, 0);

    // 70 differs from the stored 50, so one update is posted and undo brings back 50.
    doc.step([&] { graphic->setEffectModifier(70, "modifier0", 0, true); });
    EXPECT_EQ(hud.count, 1);
    doc.undo();
    EXPECT_EQ(platform::integerValue(graphic->effectDictionaryAtIndex(0).value("modifier0")), 50);
}

// Undo must restore the earlier state of the key itself: an entry that had no colour gets none,
// not a default colour.
TEST_F(LBGraphicEffects, UndoingAColourOnAnEntryWithoutOneRemovesItAgain)
{
    doc.quietly([&] { add(5); }); // kind 5 stores no colour
    doc.step([&] { graphic->setEffectColor(Qt::red, 0, false); });
    EXPECT_TRUE(graphic->effectDictionaryAtIndex(0).contains("colorData"));
    doc.undo();
    EXPECT_FALSE(graphic->effectDictionaryAtIndex(0).contains("colorData"));
    doc.redo();
    EXPECT_TRUE(graphic->effectDictionaryAtIndex(0).contains("colorData"));
}

// Adding kind 34 clears the external mask image, and the same undo step that removes the entry
// puts the mask back.
TEST_F(LBGraphicEffects, MaskEffectsDropTheExternalMask)
{
    const auto mask = fakeImage();
    doc.quietly([&] { graphic->setImage(mask, LBGraphic::ExternalMaskType); });
    doc.step([&] { add(34); });
    EXPECT_EQ(graphic->imageOfType(LBGraphic::ExternalMaskType), nullptr);
    doc.undo();
    EXPECT_EQ(graphic->imageOfType(LBGraphic::ExternalMaskType), mask);
    EXPECT_EQ(graphic->numEffects(), 0);
}

// Both all -1 and all 0 leave the starting colour mask as it is, so neither step records anything.
TEST_F(LBGraphicEffects, ColourMaskSettings)
{
    doc.step([&] { graphic->setColorMaskType(-1, -1, -1, -1, -1, -1); });
    doc.step([&] { graphic->setColorMaskType(0, 0, 0, 0, 0, 0); });
    EXPECT_FALSE(doc.canUndo());

    // The first colour mask starts from visible settings; given values win.
    doc.step([&] { graphic->setColorMaskType(1, 50, -1, -1, -1, -1); });
    // Given type 1 and size 50 with the rest left at -1, softness takes the starting value 7, and
    // one undo puts all three back to 0.
    EXPECT_EQ(graphic->colorMaskType(), 1);
    EXPECT_EQ(graphic->_colorMaskSize, 50);
    EXPECT_EQ(graphic->_colorMaskSoftness, 7);
    doc.undo();
    EXPECT_EQ(graphic->colorMaskType(), 0);
    EXPECT_EQ(graphic->_colorMaskSize, 0);
    EXPECT_EQ(graphic->_colorMaskSoftness, 0);
}

// A request for 0 is raised to 0.01 and recorded as a change; 0.005 is then also raised to 0.01,
// equal to the current value, so nothing is recorded.
TEST_F(LBGraphicEffects, GradientCentreSizeNeverFallsBelowOnePercent)
{
    doc.step([&] { graphic->setGradientCenterSize(0); });
    EXPECT_EQ(graphic->gradientCenterSize(), 0.01);
    EXPECT_TRUE(doc.canUndo());
    doc.undoManager()->removeAllActions();
    doc.step([&] { graphic->setGradientCenterSize(0.005); });
    EXPECT_FALSE(doc.canUndo());
}

TEST_F(LBGraphicEffects, SettingTheSameImageRedrawsButRecordsNothing)
{
    const auto picture = fakeImage();
    doc.quietly([&] { graphic->setImage(picture, LBGraphic::FillImageType); });
    NotificationCounter changes(LBGraphicDidChange, graphic.get());
    // Setting the image already in the slot still posts one change notification, but records no
    // undo action.
    doc.step([&] { graphic->setImage(picture, LBGraphic::FillImageType); });
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(doc.canUndo());
    // Unknown image types are ignored.
    doc.step([&] { graphic->setImage(picture, 7); });
    // Type 7 matches no image slot, so no notification is posted, no image is stored, and the crop
    // state still reads true.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(graphic->imageOfType(7), nullptr);
    EXPECT_TRUE(graphic->isImageCrop());
}

TEST_F(LBGraphicEffects, EffectColoursAreArchivedColoursAndSurviveEditsAndCopies)
{
    // colorFromArchivedData returns an optional, so a test can tell unreadable data apart from a
    // real colour.
    auto colourOf = [](const LBGraphic& g, qint64 index) {
        const QByteArray data = g.effectDictionaryAtIndex(index).value("colorData").toByteArray();
        return platform::Archive::colorFromArchivedData(data);
    };
    const QColor translucentBlue = QColor::fromRgbF(0.1f, 0.2f, 0.9f, 0.4f);
    doc.quietly([&] {
        add(3, translucentBlue);
        add(7); // the kind's default colour
    });
    // The exact float components and alpha of translucentBlue must survive archiving, not just an
    // approximate colour.
    ASSERT_TRUE(colourOf(*graphic, 0).has_value());
    EXPECT_EQ(*colourOf(*graphic, 0), translucentBlue);
    // Kind 7, added without a colour, stores black as its default.
    EXPECT_EQ(colourOf(*graphic, 1), QColor(Qt::black));

    doc.step([&] { graphic->setEffectColor(Qt::green, 0, false); });
    EXPECT_EQ(colourOf(*graphic, 0), QColor(Qt::green));
    doc.undo();
    EXPECT_EQ(colourOf(*graphic, 0), translucentBlue);

    // Removing and undoing puts the very entry back.
    doc.step([&] { graphic->removeEffectAtIndex(0, false); });
    doc.undo();
    EXPECT_EQ(colourOf(*graphic, 0), translucentBlue);

    // Copies decode and re-archive it; data that is no archived colour (as from a
    // damaged document) reads as none and the kind's default takes its place.
    graphic->_effects[1].insert("colorData", QByteArray("not an archive"));
    // Entry 1 now holds bytes that are no archived colour; the copy reads them as no colour and
    // stores kind 7's black in its place.
    auto target = std::make_shared<LBGraphic>();
    target->copyImageEffectsFromGraphic(*graphic);
    EXPECT_EQ(colourOf(*target, 0), translucentBlue);
    EXPECT_EQ(colourOf(*target, 1), QColor(Qt::black));
}

// Each case calls its setters in order on a fresh graphic, then checks which of the five
// adjustment filters exist and one input value of the first present filter.
TEST_F(LBGraphicEffects, AdjustmentFiltersLiveWhileTheirValuesAreNotZero)
{
    using Setter = void (LBGraphic::*)(double);
    // A missing filter reads as NaN, so EXPECT_NEAR fails instead of matching a default by chance.
    auto input = [](const LBGraphic::FilterPtr& filter, const char* key) {
        return filter ? filter->valueForKey(QString::fromLatin1(key)).toDouble() : qQNaN();
    };
    struct Step
    {
        Setter setter;
        double value;
    };
    // Shorter initialiser lists for present fill the rest with false, so {true} means only the
    // colour controls filter exists.
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // Which filters exist afterwards: colour controls, hue, unsharp mask, blur, exposure.
        std::array<bool, 5> present;
        const char* key; // an input of the first filter present, with its value
        double expected;
    };
    // The cases pin the slider-to-input mapping: brightness 30 gives 0.3, contrast -100, 10 and
    // 100 give 0.25, 1.3 and 4.0, saturation -100 and 100 give 0 and 3, hue 50 gives pi/2, and
    // exposure -20 gives -1.
    const Case cases[] = {
        {"shared filter stays while one of three is set",
         {{&LBGraphic::setBrightness, 20},
          {&LBGraphic::setContrast, 10},
          {&LBGraphic::setBrightness, 0}},
         {true, false, false, false, false},
         "inputContrast",
         1.3},
        {"brightness back to 0 is passed on",
         {{&LBGraphic::setBrightness, 20},
          {&LBGraphic::setContrast, 10},
          {&LBGraphic::setBrightness, 0}},
         {true, false, false, false, false},
         "inputBrightness",
         0.0},
        {"released when all three are 0",
         {{&LBGraphic::setBrightness, 20},
          {&LBGraphic::setContrast, 10},
          {&LBGraphic::setBrightness, 0},
          {&LBGraphic::setContrast, 0}},
         {false, false, false, false, false},
         nullptr,
         0},
        {"brightness", {{&LBGraphic::setBrightness, 30}}, {true}, "inputBrightness", 0.3},
        {"contrast -100", {{&LBGraphic::setContrast, -100}}, {true}, "inputContrast", 0.25},
        {"contrast 100", {{&LBGraphic::setContrast, 100}}, {true}, "inputContrast", 4.0},
        {"saturation -100", {{&LBGraphic::setSaturation, -100}}, {true}, "inputSaturation", 0.0},
        {"saturation 100", {{&LBGraphic::setSaturation, 100}}, {true}, "inputSaturation", 3.0},
        {"a new shared filter keeps the others' defaults",
         {{&LBGraphic::setSaturation, 100}},
         {true},
         "inputContrast",
         1.0},
        {"hue", {{&LBGraphic::setHue, 50}}, {false, true}, "inputAngle", std::numbers::pi / 2},
        {"hue back to 0", {{&LBGraphic::setHue, 50}, {&LBGraphic::setHue, 0}}, {}, nullptr, 0},
        {"exposure",
         {{&LBGraphic::setExposure, -20}},
         {false, false, false, false, true},
         "inputEV",
         -1.0},
        {"sharpen",
         {{&LBGraphic::setSharpness, 10}},
         {false, false, true, false, false},
         "inputRadius",
         2.5}, // left at the filter's default until drawing
        {"sharpen, then blur",
         {{&LBGraphic::setSharpness, 10}, {&LBGraphic::setSharpness, -10}},
         {false, false, false, true, false},
         nullptr,
         0},
        {"sharpness 0 releases both",
         {{&LBGraphic::setSharpness, -10}, {&LBGraphic::setSharpness, 0}},
         {},
         nullptr,
         0},
    };
    for (const Case& c : cases) {
        // A new graphic for every case keeps filters from earlier cases out of the result; these
        // graphics need no document.
        auto g = std::make_shared<ProbeGraphic>();
        for (const Step& step : c.steps)
            ((*g).*step.setter)(step.value);
        // This order matches present, names and the order of the find_if search below.
        const std::array<LBGraphic::FilterPtr, 5> filters = {g->_colorControlsFilter, g->_hueFilter,
                                                             g->_sharpnessFilter, g->_blurFilter,
                                                             g->_exposureFilter};
        const char* names[] = {"CIColorControls", "CIHueAdjust", "CIUnsharpMask", "CIGaussianBlur",
                               "CIExposureAdjust"};
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(filters[i] != nullptr, c.present[i]) << c.name << ": " << names[i];
            if (filters[i]) {
                EXPECT_EQ(filters[i]->name(), QLatin1String(names[i])) << c.name;
            }
        }
        if (c.key) {
            // The first non-null filter in the array order is the one whose input is checked.
            const auto first = std::find_if(filters.begin(), filters.end(),
                                            [](const LBGraphic::FilterPtr& f) { return f; });
            EXPECT_NEAR(input(*first, c.key), c.expected, 1e-12) << c.name;
        }
    }
}

// The hue filter exists only while its setting does: undo takes it away and redo brings it back.
TEST_F(LBGraphicEffects, AdjustmentFiltersFollowUndoAndCopiesMakeTheirOwn)
{
    doc.step([&] { graphic->setHue(25); });
    ASSERT_TRUE(graphic->_hueFilter);
    doc.undo();
    EXPECT_FALSE(graphic->_hueFilter);
    doc.redo();
    ASSERT_TRUE(graphic->_hueFilter);

    doc.quietly([&] { add(2); });
    // copy() here yields a ProbeGraphic, which the cast relies on to reach the filter members.
    auto copy = std::static_pointer_cast<ProbeGraphic>(graphic->copy());
    ASSERT_TRUE(copy->_hueFilter);
    // The copy gets filters of its own, so editing one graphic's filter cannot change the other's.
    EXPECT_NE(copy->_hueFilter, graphic->_hueFilter);
    ASSERT_EQ(copy->_effectFilters.size(), 1);
    EXPECT_NE(copy->_effectFilters[0].value(0), graphic->_effectFilters[0].value(0));
}

TEST_F(LBGraphicEffects, EachEntryHasItsKindsFilterAtItsIndex)
{
    // Kinds 1 to 35, then one the program does not know.
    QStringList expected;
    // Each added kind's filter name is listed at the same index as its entry, so the lists can be
    // compared one to one.
    for (qint64 kind = 1; kind <= lastEffectKind; ++kind)
        expected.append(effectFilterName(kind));
    expected.append(effectFilterName(99));
    doc.quietly([&] {
        for (qint64 kind = 1; kind <= lastEffectKind; ++kind)
            add(kind);
        add(99);
    });
    ASSERT_EQ(graphic->numEffects(), expected.size());
    for (qint64 i = 0; i < graphic->numEffects(); ++i) {
        const std::optional<LBGraphic::EffectFilterArray> filters =
            graphic->effectFilterSubarrayAtIndex(i);
        ASSERT_TRUE(filters) << i;
        // An empty expected name means that kind has no filter, and its entry must then hold an
        // empty filter list, not none.
        EXPECT_EQ(filters->size(), expected[i].isEmpty() ? 0 : 1) << i;
        if (!filters->isEmpty()) {
            EXPECT_EQ(filters->first()->name(), expected[i]) << i;
        }
    }
    // One past the end and -1 both give no value, unlike a valid entry with an empty filter list.
    EXPECT_FALSE(graphic->effectFilterSubarrayAtIndex(graphic->numEffects()));
    EXPECT_FALSE(graphic->effectFilterSubarrayAtIndex(-1));

    // After an entry without a filter, the next entry's filters are still its own.
    graphic->_effects.clear();
    graphic->_effectFilters.clear();
    doc.quietly([&] {
        add(23);
        add(2);
    });
    // Kind 23 has no filter, so kind 2's sepia filter must sit at index 1, not slide down to index
    // 0.
    EXPECT_EQ(graphic->effectFilterSubarrayAtIndex(1)->value(0)->name(), "CISepiaTone");
}

TEST_F(LBGraphicEffects, GeneratorsAndWhitePointDefaultToTheirFiltersOwnColour)
{
    doc.quietly([&] {
        add(29);
        add(30);
        add(31);
        add(31, Qt::cyan);
    });
    // Kinds 29, 30 and 31 given no colour store the inputColor default of their own filter; the
    // fourth entry keeps the cyan it was given.
    for (qint64 i = 0; i < 3; ++i) {
        const QColor filterDefault =
            graphic->_effectFilters[i].value(0)->valueForKey("inputColor").value<QColor>();
        const QByteArray stored =
            graphic->effectDictionaryAtIndex(i).value("colorData").toByteArray();
        EXPECT_EQ(platform::Archive::colorFromArchivedData(stored), filterDefault) << i;
    }
    const QByteArray given = graphic->effectDictionaryAtIndex(3).value("colorData").toByteArray();
    EXPECT_EQ(platform::Archive::colorFromArchivedData(given), QColor(Qt::cyan));
}

// The knob points at one entry by index; removing an entry moves, clears or leaves it alone
// depending on where that entry sits.
TEST_F(LBGraphicEffects, EffectKnobsFollowTheirEntry)
{
    struct Case
    {
        qint64 knobIndex;
        qint64 removed;
        qint64 index; // afterwards
        qint64 type;
    };
    // Fields are the knob's entry index, the removed index, and the knob's expected index and type
    // after removal, with type 1 before it.
    const Case cases[] = {
        {2, 0, 1, 1}, // an entry before: the knobs move down with theirs
        {2, 1, 1, 1},
        {2, 2, 2, 0}, // their entry: no knobs
        {1, 2, 1, 1}, // an entry after: nothing
    };
    for (const Case& c : cases) {
        auto g = std::make_shared<ProbeGraphic>();
        g->setDocument(&doc);
        doc.quietly([&] {
            for (qint64 kind : {5, 8, 12})
                g->addEffect(kind, D, D, D, D, D, D, defaultLocation, defaultLocation,
                             defaultLocation, defaultLocation, QColor(), false);
            // The knob goes on entry knobIndex with type 1 during setup, so undo only reaches back
            // to this state.
            g->setEffectLocationKnobType(1, c.knobIndex);
        });
        // Removing entry 0 or 1 under a knob on entry 2 moves it to 1; removing entry 2 sets its
        // type to 0 but leaves the index at 2.
        doc.step([&] { g->removeEffectAtIndex(c.removed, true); });
        EXPECT_EQ(g->effectIndexForEffectKnob(), c.index) << c.removed;
        EXPECT_EQ(g->effectLocationKnobType(), c.type) << c.removed;
        doc.undo();
        // Undo must restore both the index and the type, even in the case where only the type
        // changed.
        EXPECT_EQ(g->effectIndexForEffectKnob(), c.knobIndex) << c.removed;
        EXPECT_EQ(g->effectLocationKnobType(), 1) << c.removed;
        doc.redo();
        EXPECT_EQ(g->effectIndexForEffectKnob(), c.index) << c.removed;
        EXPECT_EQ(g->effectLocationKnobType(), c.type) << c.removed;
    }
}
