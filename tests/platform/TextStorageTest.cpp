/*
 * Checks how a text storage reports its edits to observers and how it shares itself with layout
 * managers. A Recorder registers a callback through observeEditing and keeps the returned
 * Observation token, and the callback stays registered only while that token lives. Each test
 * builds its own storage, attaches a recorder or local lambdas, makes edits, and compares the
 * reported Edit values, which hold the kind of change, the edited range measured in the new text,
 * and the change in length. Grouped edits between beginEditing and endEditing are reported as one
 * merged Edit once the outermost group closes.
 */
#include "platform/text/TextStorage.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"

#include <QColor>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace text_storage_test {

using namespace platform;

namespace {

// Attribute name used by the attribute edits below; the tests only add, set and remove values
// under it.
const QString Mark = QStringLiteral("Mark");

struct Recorded
{
    QString text; // the storage's text when the observer was called
    // As passed to the observer: the edit mask, the edited range in the text after the change, and
    // the change in length.
    TextStorage::Edit edit;
};

// Records every edit reported by a storage.
struct Recorder
{
    std::vector<Recorded> edits;
    // Declared after edits, so it is destroyed first: the callback, which writes into edits, is
    // unregistered before edits goes away.
    TextStorage::Observation observation;

    // The callback captures this, so a Recorder must stay where it was built for as long as it
    // observes.
    explicit Recorder(TextStorage& storage)
        : observation(storage.observeEditing([this](TextStorage& s, const TextStorage::Edit& edit) {
              edits.push_back({s.string(), edit});
          }))
    {}
};

// Character edits are reported with the attribute flag set too, so Characters carries both bits;
// attribute-only edits carry just EditedAttributes.
constexpr int Characters = TextStorage::EditedCharacters | TextStorage::EditedAttributes;
constexpr int Attributes = TextStorage::EditedAttributes;

} // namespace

TEST(TextStorage, ReportsEachEditAfterItIsMade)
{
    struct Case
    {
        const char* name;
        std::function<void(TextStorage&)> edit;
        QString text;
        TextStorage::Edit reported;
    };
    // Each case starts from "Hello world" (11 characters). For example, replacing Range(2, 3)
    // ("llo") with "xy" gives Range(2, 2) in the new text and a length change of 2 - 3 = -1;
    // setting the whole text to "Hi" gives Range(0, 2) and 2 - 11 = -9.
    const Case cases[] = {
        {"replace shorter",
         [](TextStorage& s) { s.replaceCharactersInRange(Range(2, 3), QStringLiteral("xy")); },
         "Hexy world",
         {Characters, Range(2, 2), -1}},
        {"insert",
         [](TextStorage& s) { s.replaceCharactersInRange(Range(5, 0), QStringLiteral(",")); },
         "Hello, world",
         {Characters, Range(5, 1), 1}},
        {"delete",
         [](TextStorage& s) { s.replaceCharactersInRange(Range(0, 6), QString()); },
         "world",
         {Characters, Range(0, 0), -6}},
        {"replace with attributed text",
         [](TextStorage& s) {
             s.replaceCharactersInRange(Range(6, 5), AttributedString(QStringLiteral("there!")));
         },
         "Hello there!",
         {Characters, Range(6, 6), 1}},
        {"whole text",
         [](TextStorage& s) { s.setAttributedString(AttributedString(QStringLiteral("Hi"))); },
         "Hi",
         {Characters, Range(0, 2), -9}},
        {"add attribute",
         [](TextStorage& s) { s.addAttribute(Mark, 1, Range(1, 3)); },
         "Hello world",
         {Attributes, Range(1, 3), 0}},
        {"add attributes past the end",
         [](TextStorage& s) {
             // The requested range 8..18 is clipped to the text's end at 11, so the edit is
             // reported as Range(8, 3).
             s.addAttributes({{Mark, 1}}, Range(8, 10));
         },
         "Hello world",
         {Attributes, Range(8, 3), 0}},
        {"set attributes",
         [](TextStorage& s) { s.setAttributes({}, Range(0, 11)); },
         "Hello world",
         {Attributes, Range(0, 11), 0}},
        {"remove attribute",
         [](TextStorage& s) { s.removeAttribute(Mark, Range(4, 1)); },
         "Hello world",
         {Attributes, Range(4, 1), 0}},
    };
    for (const Case& c : cases) {
        TextStorage storage(QStringLiteral("Hello world"));
        Recorder recorder(storage);
        c.edit(storage);
        // ASSERT rather than EXPECT, so front() is never read from an empty vector.
        ASSERT_EQ(recorder.edits.size(), 1u) << c.name;
        // The text seen inside the callback is already the edited text, so observers run after the
        // change is applied.
        EXPECT_EQ(recorder.edits.front().text, c.text) << c.name;
        EXPECT_EQ(recorder.edits.front().edit, c.reported) << c.name;
    }
}

// Each call changes nothing and so reports nothing: an empty replacement of an empty range, a
// range starting at 9 past the 3-character text, a zero-length attribute range, and a removal
// starting past the end.
TEST(TextStorage, EditsThatChangeNothingAreNotReported)
{
    TextStorage storage(QStringLiteral("abc"));
    Recorder recorder(storage);
    storage.replaceCharactersInRange(Range(1, 0), QString());
    storage.replaceCharactersInRange(Range(9, 4), QString()); // clipped to nothing
    storage.addAttribute(Mark, 1, Range(3, 0));
    storage.removeAttribute(Mark, Range(5, 5));
    EXPECT_TRUE(recorder.edits.empty());
}

TEST(TextStorage, GroupedEditsAreReportedOnce)
{
    TextStorage storage(QStringLiteral("0123456789"));
    Recorder recorder(storage);
    storage.beginEditing();
    storage.replaceCharactersInRange(Range(6, 2), QStringLiteral("abcd")); // 012345abcd89
    storage.beginEditing();
    storage.replaceCharactersInRange(Range(1, 1), QString()); // 02345abcd89, earlier and shorter
    storage.addAttribute(Mark, 1, Range(0, 1));
    storage.endEditing();
    EXPECT_TRUE(recorder.edits.empty()); // still inside the outer group
    storage.endEditing();
    // The merged edit, traced: the first replacement edits 6..10 in "012345abcd89"; deleting index
    // 1 shifts that span to 5..9 and adds -1 to the earlier +2; the attribute at 0 pulls the start
    // to 0. The result is Range(0, 9) with a length change of 1.
    ASSERT_EQ(recorder.edits.size(), 1u);
    EXPECT_EQ(recorder.edits.front().text, QStringLiteral("02345abcd89"));
    // From the first changed character to the end of the inserted text, in the new text.
    EXPECT_EQ(recorder.edits.front().edit, (TextStorage::Edit{Characters, Range(0, 9), 1}));

    storage.endEditing(); // unbalanced: ignored
    storage.addAttribute(Mark, 2, Range(0, 1));
    // The extra endEditing leaves the storage outside any group, so the next attribute edit is
    // reported at once, making two.
    EXPECT_EQ(recorder.edits.size(), 2u);
}

TEST(TextStorage, ObserversComeAndGo)
{
    TextStorage storage(QStringLiteral("abc"));
    int first = 0;
    int second = 0;
    // Declared before firstObservation so that it already exists when the first callback resets
    // it.
    TextStorage::Observation secondObservation;
    TextStorage::Observation firstObservation =
        storage.observeEditing([&](TextStorage&, const TextStorage::Edit&) {
            ++first;
            secondObservation.reset(); // removed while being notified: not called this time
        });
    secondObservation =
        storage.observeEditing([&](TextStorage&, const TextStorage::Edit&) { ++second; });
    storage.addAttribute(Mark, 1, Range(0, 1));
    EXPECT_EQ(first, 1);
    // The second observer was registered later and is removed during the first one's call, before
    // its turn comes.
    EXPECT_EQ(second, 0);

    // An observer that edits again gets that edit reported in turn.
    std::vector<QString> seen;
    // Appends "!" whenever the text does not end in one; that append is itself an edit, so this
    // observer is called again and the endsWith check stops the chain.
    TextStorage::Observation fixer =
        storage.observeEditing([&](TextStorage& s, const TextStorage::Edit&) {
            seen.push_back(s.string());
            if (!s.string().endsWith(u'!'))
                s.replaceCharactersInRange(Range(s.length(), 0), QStringLiteral("!"));
        });
    storage.replaceCharactersInRange(Range(0, 1), QStringLiteral("A"));
    // Two calls: one for the replacement of "a" by "A", and one for the nested append, which
    // already sees "Abc!".
    EXPECT_EQ(seen, (std::vector<QString>{"Abc", "Abc!"}));
    EXPECT_EQ(storage.string(), QStringLiteral("Abc!"));

    // Moving an observation keeps it registered once; a token may outlive the storage.
    TextStorage::Observation moved = std::move(firstObservation);
    // The moved-to token keeps the first observer registered exactly once, so one edit counts one
    // call.
    first = 0;
    storage.addAttribute(Mark, 2, Range(0, 1));
    EXPECT_EQ(first, 1);
    auto gone = std::make_unique<TextStorage>();
    TextStorage::Observation orphan =
        gone->observeEditing([](TextStorage&, const TextStorage::Edit&) {});
    // The storage is destroyed while the token still exists; resetting the token afterwards must
    // not reach the freed storage.
    gone.reset();
    orphan.reset();
}

TEST(TextStorage, LayoutManagersBelongToOneStorage)
{
    auto a = std::make_unique<TextStorage>(QStringLiteral("one"));
    TextStorage b(QStringLiteral("three"));
    LayoutManager manager;
    manager.setTextContainer(std::make_unique<TextContainer>());

    a->addLayoutManager(&manager);
    a->addLayoutManager(&manager); // once only
    EXPECT_EQ(a->layoutManagers(), QList<LayoutManager*>{&manager});
    // Adding the same manager twice keeps a single entry; its glyph count follows the 3 characters
    // of "one".
    EXPECT_EQ(manager.numberOfGlyphs(), 3);

    b.addLayoutManager(&manager); // taken from a
    EXPECT_TRUE(a->layoutManagers().isEmpty());
    EXPECT_EQ(manager.textStorage(), &b);
    // Attaching to b detaches from a, and the glyph count becomes the 5 characters of "three".
    EXPECT_EQ(manager.numberOfGlyphs(), 5);

    a->removeLayoutManager(&manager); // not attached: nothing happens
    EXPECT_EQ(manager.textStorage(), &b);

    // Observers find the layout already updated.
    qsizetype glyphsSeen = -1;
    TextStorage::Observation observation = b.observeEditing(
        [&](TextStorage&, const TextStorage::Edit&) { glyphsSeen = manager.numberOfGlyphs(); });
    b.replaceCharactersInRange(Range(5, 0), QStringLiteral("33"));
    // 5 characters plus 2 inserted gives 7, seen from inside the observer, so layout managers are
    // updated before observers are called.
    EXPECT_EQ(glyphsSeen, 7);

    // Either side may go first.
    a->addLayoutManager(&manager);
    // Destroying a storage detaches its managers, which then have no storage and no glyphs.
    a.reset();
    EXPECT_EQ(manager.textStorage(), nullptr);
    EXPECT_EQ(manager.numberOfGlyphs(), 0);
    {
        LayoutManager shortLived;
        b.addLayoutManager(&shortLived);
    }
    // A manager destroyed while attached takes itself out of the storage's list.
    EXPECT_TRUE(b.layoutManagers().isEmpty());
}

} // namespace text_storage_test
