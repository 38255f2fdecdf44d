// The graphics tree: a new document, graphic, layer and page operations with their index
// rules and undo, the per-page lists, the picture-file bookkeeping, and change marking.

#include "DocumentTestSupport.h"

#include "document/DimensionInfo.h"
#include "platform/core/FileNames.h"
#include "platform/ui/Beep.h"

#include <QCoreApplication>

TEST_F(DocumentTest, NewDocumentStartsWithTheDefaultsInOrder)
{
    EXPECT_EQ(document->numPages(), 1);
    // The snapshot lists each page's selected layer index, then its layers in order with their
    // graphics in brackets; later tests add " hidden" or " no-print" after a name and join pages
    // with " / ".
    EXPECT_EQ(snapshot(), "selected 1: Background[] | Foreground[]");
    EXPECT_EQ(document->pageIndex(), 0);
    EXPECT_EQ(document->multipageType(), 0);
    EXPECT_EQ(document->changeCount(), 0);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(document->fileName().isNull());
    EXPECT_EQ(document->FIMType(), 0);
    EXPECT_EQ(document->postnetBarcodeLocation(), 0);
    EXPECT_EQ(document->labelRepeatCount(), 1);
    EXPECT_EQ(document->drawAuxiliaryInfo(), 3);
    EXPECT_EQ(document->gridSpacing(), 9.0); // the user default while the document has none
    EXPECT_EQ(document->guideSpacing(), 8);
    EXPECT_FALSE(document->printGrid());
    EXPECT_TRUE(document->projectDescription().isEmpty());
    EXPECT_EQ(document->documentSize(), QSizeF(612, 792));
    // Each of faces 0 and 1 is checked: the background colour reads as mid-gray even though
    // hasBackgroundColor is false, so the colour is only a fallback value.
    for (qint64 face : {0, 1}) {
        EXPECT_EQ(document->backgroundColor(face), QColor::fromRgbF(0.5, 0.5, 0.5)) << face;
        EXPECT_FALSE(document->hasBackgroundColor(face));
        EXPECT_EQ(document->backgroundImageScaling(face), 1);
        EXPECT_EQ(document->backgroundImageTransparency(face), 1.0);
        EXPECT_TRUE(document->backgroundImagePath(face).isNull());
        EXPECT_FALSE(document->hasBackgroundPlaceholder(face));
        EXPECT_EQ(document->placeholderPatternIndex(face), 0);
    }

    // The auxiliary bits keep one byte of the user default.
    platform::UserDefaults::standardUserDefaults().setInteger(0x102, "Draw Auxiliary Info");
    // A new document reads the user default when it is built. 0x102 becomes 2: only the low byte
    // survives and the 0x100 bit is dropped.
    EXPECT_EQ(LBDocument().drawAuxiliaryInfo(), 2);
    // The key is removed so later tests see the built-in default of 3 again.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("Draw Auxiliary Info");
}

TEST_F(DocumentTest, MovingAGraphicPlacesItBeforeTheGraphicAtTheTargetAndUndoes)
{
    // One move per case: the graphic's name, the target index, and the layer order expected
    // afterwards.
    struct Case
    {
        QString moved;
        qint64 to;
        QStringList result;
    };
    // The graphic lands before whatever was at the target index in the original order. A to 2
    // lands before C (B A C). C to 0 goes to the front. A to 3, the count, goes to the end. B to 1
    // lands before itself and changes nothing.
    for (const Case& c : {Case{"A", 2, {"B", "A", "C"}}, Case{"C", 0, {"C", "A", "B"}},
                          Case{"A", 3, {"B", "C", "A"}}, Case{"B", 1, {"A", "B", "C"}}}) {
        // A fresh document per case, so neither the layer contents nor the undo history carry over
        // from the previous case.
        document = std::make_unique<LBDocument>();
        fill(1, {"A", "B", "C"});
        // The reference is held across the move, undo and redo, so the checks below rely on the
        // layer's list staying the same object.
        const LBDocument::Layer& layer = document->pageGraphics()[1];
        // The case's name is looked up in the original order to pick the graphic object that gets
        // moved.
        const LBGraphicPtr moved = layer[QStringList({"A", "B", "C"}).indexOf(c.moved)];
        // Run inside step so that the undo() and redo() below treat the move as one unit.
        step([&] { document->moveGraphic(moved, c.to, 1); });
        EXPECT_EQ(names(layer), c.result) << c.moved.toStdString() << " to " << c.to;
        undo();
        EXPECT_EQ(names(layer), QStringList({"A", "B", "C"})) << c.moved.toStdString();
        redo();
        EXPECT_EQ(names(layer), c.result) << c.moved.toStdString();
    }
}

TEST_F(DocumentTest, InsertRemoveAndTheirUndoOnAnotherPage)
{
    // Page 1 gets two empty layers. It is made current only long enough to fill its layer 1, and
    // then page 0 becomes current again.
    document->addPageWithGraphics({{}, {}}, {"Back", "Front"});
    document->setPageIndex(1, false);
    fill(1, {"A", "B", "C"});
    document->setPageIndex(0, false);
    FakeWindowController* controller = new FakeWindowController;
    document->addWindowController(controller);
    // Set before the removal so the check below shows that removing a graphic clears it.
    controller->bezier = true;

    // Page 1, layer 1, graphic 1: B.
    const LBGraphicPtr b = document->graphicsOnPage(1)->at(1).at(1);
    // The arguments are graphic index, layer, page. The page is not the current one, so this
    // covers edits made off screen.
    step([&] { document->removeGraphicAtIndex(1, 1, 1); });
    EXPECT_EQ(names(document->graphicsOnPage(1)->at(1)), QStringList({"A", "C"}));
    EXPECT_FALSE(controller->bezier); // removing ends point-by-point drawing
    // The window controller is told about the removed graphic's area even though its page is not
    // the one shown.
    EXPECT_TRUE(controller->invalidated.contains(b.get()));
    undo();
    EXPECT_EQ(names(document->graphicsOnPage(1)->at(1)), QStringList({"A", "B", "C"}));
    // Undo restores the same object in its old slot, not a copy.
    EXPECT_EQ(document->graphicsOnPage(1)->at(1).at(1), b);
    // Undoing an edit on page 1 does not switch the current page to it.
    EXPECT_EQ(document->pageIndex(), 0);

    const LBGraphicPtr d = graphic("D");
    step([&] { document->insertGraphic(d, 0, 0, 1); });
    // Inserting ties the graphic to the document.
    EXPECT_EQ(d->document(), document.get());
    EXPECT_EQ(names(document->graphicsOnPage(1)->at(0)), QStringList({"D"}));
    undo();
    EXPECT_TRUE(document->graphicsOnPage(1)->at(0).isEmpty());
}

TEST_F(DocumentTest, IndicesOutOfRangeBeepAndChangeNothing)
{
    // Page 1 has a single layer, the current page 0 two.
    document->addPageWithGraphics({{}}, {"Only"});
    // The current page 0 gets A and B on its layer 1, which sets the counts the cases below step
    // past.
    fill(1, {"A", "B"});
    const LBGraphicPtr a = document->pageGraphics()[1][0];
    const LBGraphicPtr loose = graphic("X");

    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    // Every call is invalid by exactly one index. Counts are accepted as insert or move targets
    // (see the move test above), so the cases use count+1 there and the count itself for removals.
    // Examples: position 3 on a two-graphic layer, layer 2 of two, page 2 of two.
    const QList<Case> cases = {
        {"layer 1 of page 1, which has one layer",
         [&] { document->insertGraphic(loose, 0, 1, 1); }},
        {"page past the end", [&] { document->insertGraphic(loose, 0, 0, 2); }},
        {"insert past the layer", [&] { document->insertGraphic(loose, 3, 1); }},
        {"negative position", [&] { document->insertGraphic(loose, -1, 1); }},
        {"remove at the count", [&] { document->removeGraphicAtIndex(2, 1); }},
        {"remove on a missing layer", [&] { document->removeGraphicAtIndex(0, 2); }},
        {"move past the count", [&] { document->moveGraphic(a, 3, 1); }},
        {"move on a missing layer", [&] { document->moveGraphic(a, 0, 5); }},
        {"remove a graphic of a missing layer", [&] { document->removeGraphic(a, 2); }},
        {"graphics of a missing layer", [&] { document->deleteGraphicsOnLayer(2); }},
        {"move graphics to a missing layer", [&] { document->moveGraphics(nullptr, 1, 2); }},
        {"delete a missing layer", [&] { document->deleteLayerAtIndex(2); }},
        {"duplicate a missing layer", [&] { document->duplicateLayerAtIndex(2); }},
        {"move a layer past the end", [&] { document->moveLayerAtIndex(0, 2); }},
        {"insert a layer past the end", [&] { document->insertLayerWithName("L", 3); }},
        {"name a missing layer", [&] { document->replaceLayerNameAtIndex(2, "L"); }},
        {"select a missing layer", [&] { document->selectLayerAtIndex(2); }},
        {"show a missing layer", [&] { document->showLayerAtIndex(2, false); }},
        {"print a missing layer", [&] { document->printLayerAtIndex(-1, false); }},
        {"a page past the end", [&] { document->setGraphics({}, 2); }},
        {"current page past the end", [&] { document->setPageIndex(2, true); }},
        {"remove a missing page", [&] { document->removePageAtIndex(2); }},
        {"insert a page past the end", [&] { document->insertPageWithGraphics({}, {}, 3); }},
        {"no pages", [&] { document->setPageCount(0); }},
    };
    const QString before = snapshot();
    for (const Case& c : cases) {
        // Read before each call so that every case must add exactly one beep of its own.
        const quint64 beeps = platform::beepCount();
        step(c.call);
        EXPECT_EQ(platform::beepCount(), beeps + 1) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        // An empty action name shows that the refused call registered nothing with the undo
        // manager.
        EXPECT_EQ(document->undoManager()->undoActionName(), QString()) << c.what;
    }
    // Queries answer without changing anything.
    const quint64 beeps = platform::beepCount();
    // A layer index past the end makes both of these queries beep once each, which is where the +2
    // comes from.
    EXPECT_EQ(document->indexOfGraphic(a, 2), -1);
    EXPECT_EQ(document->numGraphicsOnLayer(2), 0);
    EXPECT_EQ(platform::beepCount(), beeps + 2);
    // On a valid layer, an absent graphic just answers -1.
    EXPECT_EQ(document->indexOfGraphic(loose, 1), -1); // absent: no beep
    // A missing page or layer name answers null or "" without beeping, so the count stays at +2.
    EXPECT_EQ(document->graphicsOnPage(2), nullptr);
    EXPECT_EQ(document->layerNameAtIndex(5), "");
    EXPECT_EQ(platform::beepCount(), beeps + 2);

    // A stale undo step: the layer it refers to was deleted meanwhile (not undoable).
    step([&] { document->insertGraphic(graphic("Y"), 2, 1); });
    document->deleteLayerAtIndex(1);
    const QString afterDelete = snapshot();
    const quint64 beforeUndo = platform::beepCount();
    undo();
    // The stale undo beeps once and changes nothing.
    EXPECT_EQ(platform::beepCount(), beforeUndo + 1);
    EXPECT_EQ(snapshot(), afterDelete);
}

TEST_F(DocumentTest, LayerOperationsCarryNamesAndFlags)
{
    // Index 2 equals the layer count, so Top is appended.
    document->insertLayerWithName("Top", 2);
    document->showLayerAtIndex(0, false);
    document->printLayerAtIndex(2, false);
    fill(0, {"A"});
    fill(2, {"C"});
    const QString original = "selected 1: Background hidden[A] | Foreground[] | Top no-print[C]";
    ASSERT_EQ(snapshot(), original);
    // This also empties the undo history, so the canUndo check below can only be false because the
    // layer moves themselves register nothing.
    document->resetChangeCount();

    // The selected index stays 1 while the layers move under it, so it now points at Top rather
    // than Foreground.
    document->moveLayerAtIndex(0, 2);
    EXPECT_EQ(snapshot(), "selected 1: Foreground[] | Top no-print[C] | Background hidden[A]");
    document->moveLayerAtIndex(2, 0);
    EXPECT_EQ(snapshot(), original);
    document->moveLayerAtIndex(2, 0);
    EXPECT_EQ(snapshot(), "selected 1: Top no-print[C] | Background hidden[A] | Foreground[]");
    // Moving a layer onto its own index leaves everything in place.
    document->moveLayerAtIndex(1, 1);
    EXPECT_EQ(snapshot(), "selected 1: Top no-print[C] | Background hidden[A] | Foreground[]");
    EXPECT_FALSE(document->undoManager()->canUndo()); // layer moves are not undoable

    // Top goes together with its graphic C. The selection index stays at 1 and now names
    // Foreground.
    document->deleteLayerAtIndex(0);
    EXPECT_EQ(snapshot(), "selected 1: Background hidden[A] | Foreground[]");

    // Renaming, printing and selecting are undoable; selecting ends text editing.
    NotificationCounter stopEditing(LBStopEditingTextDuringDrag, document.get());
    // Three changes made in one step are undone together. Selecting on undo posts the notification
    // a second time.
    step([&] {
        document->replaceLayerNameAtIndex(1, "Words");
        document->printLayerAtIndex(1, false);
        document->selectLayerAtIndex(0);
    });
    EXPECT_EQ(snapshot(), "selected 0: Background hidden[A] | Words no-print[]");
    EXPECT_EQ(stopEditing.count, 1);
    undo();
    EXPECT_EQ(snapshot(), "selected 1: Background hidden[A] | Foreground[]");
    EXPECT_EQ(stopEditing.count, 2);
}

TEST_F(DocumentTest, DuplicatingALayerCopiesItsGraphicsInOrder)
{
    fill(1, {"A", "B"});
    // A copy of the list, not a reference, so the originals stay reachable after the layer lists
    // change.
    const LBDocument::Layer originals = document->pageGraphics()[1];
    // A is given non-default bounds, page origin and zoom so the duplicate can be shown to carry
    // each of them.
    originals[0]->setBoundsNoOtherChanges(QRectF(10, 20, 30, 40));
    originals[0]->setVisiblePageOrigin(QPointF(5, 6));
    originals[0]->setZoomFactor(2.0);
    // The duplicate is inserted right after the source (index 2) and takes the same name.
    step([&] { document->duplicateLayerAtIndex(1); });

    ASSERT_EQ(document->layerCount(), 3);
    EXPECT_EQ(document->layerNameAtIndex(2), "Foreground");
    const LBDocument::Layer& copies = document->pageGraphics()[2];
    ASSERT_EQ(copies.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Each copy is a new object tied to this document, with the original's geometry and view
        // settings.
        EXPECT_NE(copies[i], originals[i]);
        EXPECT_EQ(copies[i]->document(), document.get());
        EXPECT_EQ(copies[i]->bounds(), originals[i]->bounds());
        EXPECT_EQ(copies[i]->visiblePageOrigin(), originals[i]->visiblePageOrigin());
        EXPECT_EQ(copies[i]->zoomFactor(), originals[i]->zoomFactor());
    }
    // Only the graphic insertions are undone; the added layer remains, empty.
    undo(); // the copies' insertions; the new layer stays
    EXPECT_EQ(document->layerCount(), 3);
    EXPECT_TRUE(document->pageGraphics()[2].isEmpty());
}

TEST_F(DocumentTest, MovingGraphicsBetweenLayersKeepsTheirOrderAtTheFront)
{
    fill(0, {"X"});
    fill(1, {"A", "B", "C"});
    // Only B is moved from layer 1 to layer 0.
    const QList<LBGraphicPtr> justB = {document->pageGraphics()[1][1]};
    step([&] { document->moveGraphics(&justB, 1, 0); });
    // Moved graphics go in front of the target's existing ones: B ahead of X.
    EXPECT_EQ(snapshot(), "selected 1: Background[B X] | Foreground[A C]");
    undo();
    EXPECT_EQ(snapshot(), "selected 1: Background[X] | Foreground[A B C]");

    // A null list moves all of layer 1's graphics, keeping A B C in order and in front of X.
    step([&] { document->moveGraphics(nullptr, 1, 0); });
    EXPECT_EQ(snapshot(), "selected 1: Background[A B C X] | Foreground[]");
    // Moving a layer's graphics onto the same layer leaves them as they were.
    step([&] { document->moveGraphics(nullptr, 0, 0); });
    EXPECT_EQ(snapshot(), "selected 1: Background[A B C X] | Foreground[]");

    // Deleting a layer's graphics is undoable and brings back the same order.
    step([&] { document->deleteGraphicsOnLayer(0); });
    EXPECT_EQ(snapshot(), "selected 1: Background[] | Foreground[]");
    undo();
    EXPECT_EQ(snapshot(), "selected 1: Background[A B C X] | Foreground[]");
}

TEST_F(DocumentTest, CopiedPictureFilesAreForgottenWithTheirLastUser)
{
    // Makes a named graphic whose fill picture is the given path.
    const auto withFile = [&](const QString& name, const QString& path) {
        LBGraphicPtr g = graphic(name);
        g->setImageFilePath(path, LBGraphic::FillImageType);
        return g;
    };
    // A name the user's system gave in bytes that are not UTF-8 stays those bytes.
    const QString beach = platform::pathFromNative("/photos/plage\xe9.jpg");
    // Each entry pairs the picture's original path with its path in the package.
    document->rememberImageFile(beach, "/Card.quarnlb/1.jpg");
    document->rememberImageFile("/photos/mask.png", "/Card.quarnlb/2.png");
    // Registration is off so the setup inserts leave no undo steps behind.
    document->undoManager()->disableUndoRegistration();
    document->insertGraphic(withFile("A", "/Card.quarnlb/1.jpg"), 0, 1);
    // The same file seen from the temporary copy: the name is what counts.
    document->insertGraphic(withFile("B", "/tmp/copy/1.jpg"), 1, 1);
    document->insertGraphic(withFile("C", "/elsewhere/2.png"), 2, 1);
    document->undoManager()->enableUndoRegistration();

    // Moving every graphic to another layer keeps both entries.
    step([&] { document->moveGraphics(nullptr, 1, 0); }); // both layers hold each for a moment
    EXPECT_EQ(document->newImageFilePaths().size(), 2);

    // After the move, layer 0 holds A B C at indices 0 to 2, so index 0 removes A.
    step([&] { document->removeGraphicAtIndex(0, 0); }); // A; B still uses 1.jpg
    EXPECT_EQ(document->newImageFilePaths(),
              QStringList({"/Card.quarnlb/1.jpg", "/Card.quarnlb/2.png"}));
    // With B gone nothing names 1.jpg, so its entry leaves both the new and the original lists.
    step([&] { document->removeGraphicAtIndex(0, 0); }); // B, the last user of 1.jpg
    EXPECT_EQ(document->newImageFilePaths(), QStringList({"/Card.quarnlb/2.png"}));
    EXPECT_EQ(document->originalImageFilePaths(), QStringList({"/photos/mask.png"}));
    // Redo puts B back under the name it was placed as.
    EXPECT_EQ(platform::nativeFromPath(document->pictureName("/Card.quarnlb/1.jpg")),
              QByteArray("plage\xe9.jpg"));
    // Removing C, the last user of 2.png, empties both lists.
    step([&] { document->removeGraphicAtIndex(0, 0); });
    EXPECT_TRUE(document->newImageFilePaths().isEmpty());
    EXPECT_TRUE(document->originalImageFilePaths().isEmpty());
}

TEST_F(DocumentTest, PageCountGrowsWithTheCurrentPagesLayersAndShrinksFromTheEnd)
{
    document->replaceLayerNameAtIndex(0, "Paper");
    document->printLayerAtIndex(1, false);
    document->selectLayerAtIndex(0);
    fill(1, {"A"});
    // The two added pages copy page 0's layer names, print flags and selected index, but none of
    // its graphics.
    document->setPageCount(3);
    ASSERT_EQ(document->numPages(), 3);
    const QString empty = "selected 0: Paper[] | Foreground no-print[]";
    EXPECT_EQ(snapshot(),
              "selected 0: Paper[] | Foreground no-print[A] / " + empty + " / " + empty);

    // Shrinking drops pages from the end; since page 2 was current, the current index falls back
    // to 0.
    document->setPageIndex(2, false);
    document->setPageCount(1);
    EXPECT_EQ(document->numPages(), 1);
    EXPECT_EQ(document->pageIndex(), 0);
    EXPECT_EQ(snapshot(), "selected 0: Paper[] | Foreground no-print[A]");

    // Pages inserted before the current one keep it current; the last page stays.
    document->insertPageWithGraphics({{graphic("P")}}, {"Cover"}, 0);
    EXPECT_EQ(document->pageIndex(), 1);
    EXPECT_EQ(document->graphicsOnPage(0)->at(0).at(0)->document(), document.get());
    // Removing the current page 1 makes the remaining page 0 current.
    document->removePageAtIndex(1);
    EXPECT_EQ(document->pageIndex(), 0);
    EXPECT_EQ(snapshot(), "selected 0: Cover[P]");
    const quint64 beeps = platform::beepCount();
    // The last page cannot be removed: it beeps and the count stays 1.
    document->removePageAtIndex(0);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(document->numPages(), 1);
}

TEST_F(DocumentTest, LayerListsArePaddedToTheLayersAndNeverPast)
{
    // A page as a reader might leave it: layers without list entries.
    document->documentGraphics().append(LBDocument::Page(3));
    document->setPageIndex(1, false);
    // Reading a name does not fill in the missing entries.
    EXPECT_EQ(document->layerNameAtIndex(0), "");    // read without repair
    // An index past the layers answers true and adds no entries.
    EXPECT_TRUE(document->layerAtIndexIsVisible(7)); // past the layers: YES, nothing added
    // In the snapshot, the three layers come out named "New Layer" with layer 0 selected.
    EXPECT_EQ(snapshot(), "selected 1: Background[] | Foreground[] / "
                          "selected 0: New Layer[] | New Layer[] | New Layer[]");

    // Lists longer than the layers lose the entries past them.
    document->setPageIndex(0, false);
    // Three names and three graphics lists; dropping the last graphics list leaves three names
    // over two layers.
    document->insertLayerWithName("Third", 2);
    document->pageGraphics().removeLast();
    // The layer count follows the graphics lists. The extra name is dropped, so index 2 answers ""
    // and there are 2 layers.
    document->matchLayerListsToLayers(0);
    EXPECT_EQ(document->layerNameAtIndex(2), "");
    EXPECT_EQ(document->layerCount(), 2);
}

TEST_F(DocumentTest, ReplacingAPagesGraphicsIsUndoableAndAddsLayers)
{
    fill(1, {"A"});
    const LBDocument::Page layers = {{graphic("B")}, {graphic("C"), graphic("D")}, {graphic("E")}};
    // Three lists on a two-layer page add a third layer named "New Layer".
    step([&] { document->setGraphics(layers, 0); });
    EXPECT_EQ(snapshot(), "selected 1: Background[B] | Foreground[C D] | New Layer[E]");
    // Undo restores the old graphics but keeps the added layer, now empty.
    undo();
    EXPECT_EQ(snapshot(), "selected 1: Background[] | Foreground[A] | New Layer[]");

    // The page itself as the new contents.
    step([&] { document->setGraphics(document->pageGraphics(), 0); });
    EXPECT_EQ(snapshot(), "selected 1: Background[] | Foreground[A] | New Layer[]");
}

TEST_F(DocumentTest, SelectionStepsCountButLeaveTheDocumentClean)
{
    // A file name is set so the menu checks for Save and Revert apply to a saved document.
    document->setFileName("/designs/Card.quarnlb");
    fill(1, {"A", "B"});
    const LBGraphicPtr a = document->pageGraphics()[1][0];

    // A selection step raises the change count but does not mark the document edited, so Save
    // stays disabled.
    step([&] { document->selectLayerAtIndex(0); }, "Selection Change");
    EXPECT_EQ(document->changeCount(), 1);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->validateMenuItem(platform::Document::MenuAction::SaveDocument));
    undo();
    EXPECT_FALSE(document->isDocumentEdited());
    redo();

    // A real edit marks the document. Undoing back to the saved point makes it clean again.
    step([&] { document->moveGraphic(a, 2, 1); }, "Move");
    EXPECT_EQ(document->changeCount(), 2);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->validateMenuItem(platform::Document::MenuAction::RevertDocumentToSaved));
    undo();
    EXPECT_FALSE(document->isDocumentEdited()); // back at the saved state
    redo();
    EXPECT_TRUE(document->isDocumentEdited());

    // Clears both undo and redo and takes the current state as the saved one.
    document->resetChangeCount(); // saved
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_FALSE(document->undoManager()->canRedo());

    // A change that no step records (the grid spacing) marks the document too, also when
    // the last step was a selection.
    step([&] { document->selectLayerAtIndex(1); }, "Selection Change");
    EXPECT_FALSE(document->isDocumentEdited());
    // A change recorded by no undo step marks the document even though the last step was only a
    // selection.
    document->setGridSpacing(12, false);
    EXPECT_TRUE(document->isDocumentEdited());
    // Resetting and setting the count again keeps the mark.
    document->resetThenSetChangeCount();
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(DocumentTest, WindowControllerIsMadeByTheInstalledFactory)
{
    document->makeWindowControllers();
    EXPECT_EQ(document->windowController(), nullptr); // no factory: no window

    FakeWindowController* made = nullptr;
    // The factory records the controller it makes in `made`, so the test can compare it with
    // windowController() below.
    DocumentWindowController::setFactory([&] { return made = new FakeWindowController; });
    // Set before the controllers are made, so the new controller comes up with labelControls true.
    document->setAddsQuarnLabelControls(true);
    document->makeWindowControllers();
    // Cleared right away, so no later test calls a factory that refers to this test's local
    // variable.
    DocumentWindowController::setFactory({});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(document->windowController(), made);
    EXPECT_TRUE(made->labelControls);
    EXPECT_EQ(made->document(), document.get());

    const LBGraphicPtr g = graphic("A");
    // Invalidation is passed on to the controller.
    document->invalidateGraphic(g.get());
    EXPECT_EQ(made->invalidated, QList<LBGraphic*>({g.get()}));
}

TEST_F(DocumentTest, RemovingRetainersDetachesTheDocument)
{
    fill(1, {"A"});
    const LBGraphicPtr a = document->pageGraphics()[1][0];
    int graphicUndos = 0;
    // The step holds two document moves plus an undo action registered with the graphic itself as
    // its target.
    step([&] {
        document->moveGraphic(a, 1, 1);
        document->undoManager()->registerUndo(a.get(), [&] { ++graphicUndos; });
        document->moveGraphic(a, 0, 1);
    });
    bool deferredRan = false;
    document->performAfterDelay([&] { deferredRan = true; });
    auto* controller = new FakeWindowController;
    document->addWindowController(controller);

    // After this, the deferred call never runs, posted notifications no longer reach the
    // controller, and only the undo action that targets the graphic is left.
    document->removeRetainers();
    QCoreApplication::processEvents();
    EXPECT_FALSE(deferredRan);
    platform::NotificationCenter::defaultCenter().post(LBImageQualityChanged);
    EXPECT_EQ(controller->refreshes, 0);             // no longer observed
    ASSERT_TRUE(document->undoManager()->canUndo()); // the graphic's own action stays
    // That remaining action runs once.
    undo();
    EXPECT_EQ(graphicUndos, 1);

    // Closing drops the window controller.
    document->close();
    EXPECT_EQ(document->windowController(), nullptr);
}

TEST_F(DocumentTest, AuxiliaryInformationIsDroppedForSingleItemsButNotLabelPrinters)
{
    struct Case
    {
        qint64 labelType;
        QString maker;
        qint64 bits;
    };
    // For Quarn paper, types 5, 17 and 100 clear the bits, while 1, 4, 97 and 99 keep all 3. Every
    // other maker shown keeps them, including type 5 from DYMO and Seiko.
    for (const Case& c :
         {Case{1, "Quarn", 3}, Case{4, "Quarn", 3}, Case{5, "Quarn", 0}, Case{17, "Quarn", 0},
          Case{97, "Quarn", 3}, Case{99, "Quarn", 3}, Case{100, "Quarn", 0}, Case{5, "DYMO", 3},
          Case{5, "Seiko", 3}, Case{300, "Brother", 3}, Case{2, "Zebra", 3}}) {
        // Each case starts again from 3, so a bit cleared by one case cannot hide the result of
        // the next.
        document->setDrawAuxiliaryInfo(3, false);
        document->dimensionInfo()[DimensionInfo::labelType] = c.labelType;
        document->dimensionInfo()[DimensionInfo::paperManufacturer] = c.maker;
        document->resetDrawAuxiliaryInfoFlagIfNecessary();
        EXPECT_EQ(document->drawAuxiliaryInfo(), c.bits) << c.labelType << c.maker.toStdString();
    }
}
