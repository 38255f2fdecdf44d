// Edit > Delete of many selected graphics on a design: one change of the selection (the
// window re-checks its menus and panels once, however many leave), the rest of the layer
// kept in its order, and one Edit > Undo "Delete" putting each back where it stood, groups
// whole and selected again; Edit > Redo takes them away again.

#include "ProgramFixture.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "shapes/LBRectangle.h"

namespace {

class DeleteSelection : public ProgramFixture
{
protected:
    // Selects the graphic as a click of its own does (a group member selects its group).
    void select(const LBGraphicPtr& graphic)
    {
        canvas()->selectGraphic(graphic);
        runPostedEvents();
    }

    QString undoName() const { return document->undoManager()->undoActionName(); }
};

} // namespace

TEST_F(DeleteSelection, IsOneSelectionChangeAndOneUndoThatPutsEachBackInItsPlace)
{
    LBDocument design;
    design.undoManager()->disableUndoRegistration();
    for (int i = 0; i < 12; ++i) {
        auto rectangle = std::make_shared<LBRectangle>();
        rectangle->setBounds(QRectF(10 + 12 * i, 10 + 5 * i, 10, 10));
        design.insertGraphic(rectangle, i, 1);
    }
    design.undoManager()->enableUndoRegistration();
    openDocument(&design);
    enterDesign();

    // Two graphics made a group, the selection left empty.
    select(layer().at(4));
    select(layer().at(7));
    ASSERT_TRUE(choose("group:"));
    ASSERT_TRUE(choose("deselectAll:"));
    const QList<LBGraphicPtr> before = layer();
    const auto parent = std::find_if(before.cbegin(), before.cend(), [](const LBGraphicPtr& g) {
        return g->groupedChildrenCount() > 0;
    });
    ASSERT_NE(parent, before.cend()) << "Arrange > Group made no group";
    const qint64 members = (*parent)->groupedChildrenCount();

    // Every other ungrouped graphic, and the group by one of its members.
    QList<LBGraphicPtr> kept;
    QList<LBGraphicPtr> leaving;
    qsizetype chosen = 0;
    for (const LBGraphicPtr& graphic : before) {
        if (!graphic->isGrouped() && chosen++ % 2 == 0)
            select(graphic);
    }
    select(before.at(parent - before.cbegin() + members));
    for (const LBGraphicPtr& graphic : before)
        (canvas()->graphicIsSelected(graphic.get()) ? leaving : kept).append(graphic);
    ASSERT_EQ(leaving.size(), (chosen + 1) / 2 + 1 + members);
    ASSERT_FALSE(kept.isEmpty());

    int selectionChanges = 0;
    const platform::ObserverToken observer =
        platform::NotificationCenter::defaultCenter().addObserver(
            LBGraphicViewSelectionDidChange, canvas(),
            [&](const platform::Notification&) { ++selectionChanges; });
    ASSERT_TRUE(choose("delete:"));
    EXPECT_EQ(selectionChanges, 1) << "each graphic left the selection on its own";
    EXPECT_EQ(layer(), kept);
    EXPECT_TRUE(canvas()->selectedGraphics(true).isEmpty());
    EXPECT_EQ(undoName(),
              platform::LocalizedString(QStringLiteral("Delete"), QStringLiteral("UndoStrings")));

    selectionChanges = 0;
    ASSERT_TRUE(choose("undo:"));
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(layer(), before) << "the graphics came back elsewhere in the layer";
    EXPECT_EQ((*parent)->groupedChildrenCount(), members);
    QList<LBGraphicPtr> selected = canvas()->selectedGraphics(true);
    std::sort(selected.begin(), selected.end());
    std::sort(leaving.begin(), leaving.end());
    EXPECT_EQ(selected, leaving) << "the graphics put back are not the selection";

    ASSERT_TRUE(choose("redo:"));
    EXPECT_EQ(layer(), kept);
    EXPECT_TRUE(canvas()->selectedGraphics(true).isEmpty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
