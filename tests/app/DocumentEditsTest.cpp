// Every command that changes what a document saves is an edit: the window shows the edited
// mark, Edit > Undo takes the change back and Redo makes it again, and the saved file holds
// it. A change the program keeps out of the undo history (the preview's settings, with
// undo off there; a merge field's format; the grid) still marks the document edited and is
// saved. One row per command, grouped by where the user finds it: the menu bar, the
// canvas's contextual menus, the inspector's panes, the drawers and the preview's bar.

#include "ProgramFixture.h"
#include "WaitFor.h"

#include "controls/LBCircularSlider.h"
#include "controls/LBTitledButton.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDWindowController.h"
#include "inspector/LBLayersController.h"
#include "merge/LBFieldOutlineView.h"
#include "merge/LBFieldsController.h"
#include "platform/core/Range.h"
#include "platform/core/Strings.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Toolbar.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBImage.h"
#include "shapes/LBLine.h"
#include "shapes/LBPolygon.h"
#include "shapes/LBRectangle.h"
#include "window/LBDrawerController.h"
#include "window/LBEditController.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <sstream>
#include <typeinfo>

namespace {

class EditsFixture;

struct Row
{
    const char* name;
    // Whether Undo takes the change back: false where the program keeps the change out of
    // the undo history (it still marks the document edited).
    bool undoable;
    // Brings the design to where the command applies (selects, opens a pane); what it
    // changes is saved before the command runs.
    std::function<void(EditsFixture&)> setUp;
    // The command as the user gives it.
    std::function<void(EditsFixture&)> apply;
    // In preview: the window is switched there after setUp.
    bool inPreview = false;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Lets the events a user's action posted run (redraws, deferred deletions); what the
// program does later still is waited for by its condition.
void runPosted()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class EditsFixture : public ProgramFixture
{
public:
    // What the rows use of the program's fixture.
    using ProgramFixture::alerts;
    using ProgramFixture::answerPanel;
    using ProgramFixture::canvas;
    using ProgramFixture::choose;
    using ProgramFixture::document;
    using ProgramFixture::layer;
    using ProgramFixture::openPanel;
    using ProgramFixture::pictureFile;
    using ProgramFixture::textFile;
    using ProgramFixture::window;

    // A saved design holding one graphic of each kind, open in design, nothing selected.
    void openDesign()
    {
        LBDocument design;
        const auto place = [&design](const LBGraphicPtr& graphic) {
            design.undoManager()->beginUndoGrouping();
            design.insertGraphic(graphic, 0, 1);
            design.undoManager()->endUndoGrouping();
        };
        // A text box with a date field.
        auto dated = std::make_shared<LBTextArea>();
        dated->setContents(QStringLiteral("Sent Date"));
        dated->contents()->addAttribute(
            LBQFieldAttributeName,
            QVariantMap{{QStringLiteral("LBPropertyName"), QStringLiteral("Date")},
                        {QStringLiteral("LBDateFormatIndex"), 1}},
            platform::Range(5, 4));
        dated->setBounds(QRectF(6, 6, 110, 24));
        place(dated);
        auto address = std::make_shared<LBTextArea>();
        address->setContents(QStringLiteral("Ann Smith"));
        address->setTextBoxType(LBTextArea::DeliveryAddressBox);
        address->setBounds(QRectF(130, 30, 110, 40));
        place(address);
        auto rectangle = std::make_shared<LBRectangle>();
        rectangle->setBounds(QRectF(6, 40, 30, 30));
        place(rectangle);
        auto polygon = std::make_shared<LBPolygon>();
        polygon->setBounds(QRectF(44, 40, 30, 30));
        place(polygon);
        auto line = std::make_shared<LBLine>();
        line->setBounds(QRectF(80, 50, 40, 10));
        place(line);
        auto picture = std::make_shared<LBImage>();
        picture->setImageFilePath(pictureFile("picture.png", QSize(40, 30)), true, false,
                                  LBGraphic::FillImageType);
        picture->setBounds(QRectF(6, 90, 40, 30));
        place(picture);
        std::shared_ptr<LBBarcodeImage> barcode = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
        barcode->setBounds(QRectF(QPointF(60, 80), barcode->barcodeImageSize()));
        place(barcode);
        // The inspector palette, made as the launch makes it.
        app->makeInspectors();
        openDocument(&design);
        enterDesign();
        window->window()->activateWindow();
        runPosted();
    }

    // --- The design's graphics ---
    LBGraphicPtr find(const std::function<bool(const LBGraphic&)>& kind) const
    {
        for (const LBGraphicPtr& graphic : layer())
            if (kind(*graphic))
                return graphic;
        ADD_FAILURE() << "the design has no such graphic";
        return nullptr;
    }
    LBGraphicPtr datedBox() const
    {
        return find([](const LBGraphic& g) {
            auto* box = dynamic_cast<const LBTextArea*>(&g);
            return g.isTextBox() && box->textBoxType() == LBTextArea::OrdinaryTextBox;
        });
    }
    LBGraphicPtr addressBox() const
    {
        return find([](const LBGraphic& g) {
            auto* box = dynamic_cast<const LBTextArea*>(&g);
            return g.isTextBox() && box->textBoxType() == LBTextArea::DeliveryAddressBox;
        });
    }
    // The graphic of exactly that class (a barcode is no picture here).
    template <typename T>
    std::shared_ptr<T> the() const
    {
        return std::dynamic_pointer_cast<T>(
            find([](const LBGraphic& g) { return typeid(g) == typeid(T); }));
    }

    // Selects the graphics as clicks on them do: one step named "Selection Change", which
    // changes nothing the document saves.
    void select(const QList<LBGraphicPtr>& graphics)
    {
        document->undoManager()->setActionName(QStringLiteral("Selection Change"));
        canvas()->clearSelection();
        for (const LBGraphicPtr& graphic : graphics)
            canvas()->selectGraphic(graphic);
        canvas()->setFocus();
        runPosted();
    }

    // What a save writes now (as text, so that a difference shows line by line).
    std::string saved() const { return document->documentData().toStdString(); }
    // The same without what the program derives rather than the user sets, which an undo
    // need not put back: the proportions a graphic had when it last stopped or started
    // being a placeholder, the crop frame a picture takes when it is first drawn, and where
    // the working copy of a picture lives (its pixels are compared).
    std::string savedSettings() const { return settingsOf(saved()); }
    static std::string settingsOf(const std::string& document)
    {
        std::string kept;
        std::istringstream lines(document);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("PlaceholderSizeRatio = ") == std::string::npos
                && line.find("OrigCropGraphicBounds = ") == std::string::npos
                && line.find("OrigCropImageBounds = ") == std::string::npos
                && line.find("FillImageFilePath = ") == std::string::npos)
                kept += line + '\n';
        }
        return kept;
    }
    QStringList layerNames() const
    {
        QStringList names;
        for (qint64 i = 0; i < document->layerCount(); ++i)
            names.append(document->layerNameAtIndex(i));
        return names;
    }
    bool editedMark() const
    {
        return document->isDocumentEdited() && window->window()->isWindowModified();
    }

    // --- The inspector ---
    HUDWindowController* palette() const
    {
        return dynamic_cast<HUDWindowController*>(LBProcessState::inspectorPalette());
    }
    // Right-clicks the graphic and chooses the pane of that title in the contextual menu.
    template <typename Pane>
    Pane* paneFromContextualMenu(const LBGraphicPtr& graphic, const QString& title)
    {
        select({graphic});
        QMenu* menu = canvas()->menuForEvent(graphic->bounds().center());
        EXPECT_NE(menu, nullptr) << "no contextual menu";
        if (!menu)
            return nullptr;
        QAction* item = nullptr;
        for (QAction* each : menu->actions())
            item = item || each->text() != title ? item : each;
        EXPECT_NE(item, nullptr) << "no " << title.toStdString() << " in the contextual menu";
        if (!item)
            return nullptr;
        item->trigger();
        runPosted();
        return dynamic_cast<Pane*>(palette()->currentTools());
    }

    // --- The preview's bar ---
    template <typename T = QWidget>
    T* bar(const char* name) const
    {
        T* found = window->window()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Chooses the options pull-down's item of that tag.
    void chooseOption(qint64 tag)
    {
        QMenu* options = bar<QToolButton>("OptionsPopup")->menu();
        Q_EMIT options->aboutToShow();
        for (QAction* item : options->actions()) {
            if (!item->isSeparator() && item->data().toLongLong() == tag) {
                item->trigger();
                runPosted();
                return;
            }
        }
        ADD_FAILURE() << "no option of tag " << tag;
    }
    // The sheet of that name once it is on the screen; nullptr when none comes.
    static QDialog* shownSheet(const char* name)
    {
        QDialog* shown = nullptr;
        (void)waitFor([&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* sheet = qobject_cast<QDialog*>(widget);
                if (sheet && sheet->isVisible() && sheet->objectName() == QLatin1String(name))
                    shown = sheet;
            }
            return shown != nullptr;
        });
        return shown;
    }
    // Clicks the sheet's default button.
    static void confirm(QDialog* sheet)
    {
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->isDefault()) {
                button->click();
                runPosted();
                return;
            }
        ADD_FAILURE() << "the sheet has no default button";
    }
    // The alert the command asked, answered with its first button, is the only one.
    void answered(std::initializer_list<const char*> messages)
    {
        QStringList expected;
        for (const char* message : messages)
            expected << QString::fromUtf8(message);
        EXPECT_EQ(alerts.messages(), expected);
        alerts.clear();
    }
    // The toolbar's item of the command.
    QAction* toolbarItem(const char* selector) const
    {
        if (!window->toolbar())
            return nullptr;
        for (QAction* item : window->toolbar()->items())
            if (platform::actionSelector(item) == QLatin1String(selector))
                return item;
        return nullptr;
    }

    // --- The design drawer ---
    // The layers view, opened by its button when it is closed.
    LBLayersController* layersView() const
    {
        if (!window->layersViewShown())
            window->layersButton()->click();
        (void)waitFor([this] { return window->layersViewShown(); });
        return dynamic_cast<LBLayersController*>(window->layersController());
    }
    LBFieldsController* fieldsPane() const
    {
        auto* drawer =
            dynamic_cast<LBDrawerController*>(window->designController()->drawerController());
        if (!drawer)
            return nullptr;
        window->designController()->openDrawer(true, true, true);
        drawer->setMode(DesignDrawer::FieldsMode);
        runPosted();
        return dynamic_cast<LBFieldsController*>(drawer->browser(DesignDrawer::FieldsMode));
    }

    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        runPosted();
    }
};

class DocumentEdits : public EditsFixture, public ::testing::WithParamInterface<Row>
{};

// Clicks the pop-up's item at the index, as a choice in its menu does.
void chooseItem(HUDPopUpButton* popup, int index)
{
    popup->itemMenu()->actions().at(index)->trigger();
    runPosted();
}

// --- The rows ---------------------------------------------------------------------------

const auto nothing = [](EditsFixture&) {};

// What a row selects.
using Pick = QList<LBGraphicPtr> (*)(EditsFixture&);
QList<LBGraphicPtr> rectangle(EditsFixture& t)
{
    return {t.the<LBRectangle>()};
}
QList<LBGraphicPtr> twoShapes(EditsFixture& t)
{
    return {t.the<LBRectangle>(), t.the<LBPolygon>()};
}
QList<LBGraphicPtr> picture(EditsFixture& t)
{
    return {t.the<LBImage>()};
}
QList<LBGraphicPtr> barcode(EditsFixture& t)
{
    return {t.the<LBBarcodeImage>()};
}

// Chooses the command of the menu bar.
std::function<void(EditsFixture&)> choosing(const char* selector)
{
    return [selector](EditsFixture& t) { ASSERT_TRUE(t.choose(selector)); };
}
// Selects the graphics, then chooses the command when one is given.
std::function<void(EditsFixture&)> selecting(Pick pick, const char* selector = nullptr)
{
    return [pick, selector](EditsFixture& t) {
        t.select(pick(t));
        if (selector) {
            ASSERT_TRUE(t.choose(selector));
        }
    };
}

// Page > Define Background Placeholder…, the sheet confirmed as it opens.
void defineBackgroundPlaceholder(EditsFixture& t)
{
    ASSERT_TRUE(t.choose("defineBackgroundPlaceholderAction:"));
    QDialog* sheet = EditsFixture::shownSheet("BackgroundPlaceholderSettings");
    ASSERT_NE(sheet, nullptr) << "no background placeholder sheet";
    EditsFixture::confirm(sheet);
}
// File > Import Text Records…: two tab-separated records, the question answered with its
// first button.
void importRecords(EditsFixture& t)
{
    const QString records = t.textFile("records.txt", "Ann\t98101\nBob\t10001\n");
    ASSERT_TRUE(t.choose("importText:"));
    QFileDialog* panel = t.openPanel();
    ASSERT_NE(panel, nullptr) << "no open panel";
    EditsFixture::answerPanel(panel, records);
    ASSERT_TRUE(steps::importEnded(*t.window)) << "the import did not end";
    t.answered({"Import Tab Delimited File"});
}

const Row menuBarRows[] = {
    {"EditDelete", true, selecting(rectangle), choosing("delete:")},
    {"EditDuplicate", true, selecting(rectangle), choosing("duplicate:")},
    {"InsertTextBox", true, nothing,
     [](EditsFixture& t) { ASSERT_TRUE(t.choose("createTextBoxAction:", 1)); }},
    {"InsertImageFile", true, nothing,
     [](EditsFixture& t) {
         const QString picture = t.pictureFile("more.png", QSize(30, 20), Qt::red);
         ASSERT_TRUE(t.choose("importAction:"));
         QFileDialog* panel = t.openPanel();
         ASSERT_NE(panel, nullptr) << "no open panel";
         EditsFixture::answerPanel(panel, picture);
     }},
    {"ArrangeSendToBack", true, selecting(barcode), choosing("sendToBack:")},
    {"ArrangeLock", true, selecting(rectangle), choosing("lock:")},
    {"EditCut", true, selecting(rectangle), choosing("cut:")},
    {"EditPaste", true, selecting(rectangle, "copy:"), choosing("paste:")},
    {"InsertAddTextToShape", true, selecting(rectangle), choosing("shapeWithTextAction:")},
    {"ArrangeGroup", true, selecting(twoShapes), choosing("group:")},
    {"ArrangeUngroup", true, selecting(twoShapes, "group:"), choosing("ungroup:")},
    {"ArrangeUnlock", true, selecting(rectangle, "lock:"), selecting(rectangle, "unlock:")},
    {"ArrangeAlignLeftEdges", true, selecting(twoShapes), choosing("alignLeftEdges:")},
    {"ArrangeMakeSameWidth", true,
     [](EditsFixture& t) {
         t.the<LBPolygon>()->setBounds(QRectF(44, 40, 50, 30));
         t.select({t.the<LBRectangle>(), t.the<LBPolygon>()});
     },
     choosing("makeSameWidth:")},
    {"ArrangeNaturalSize", true,
     [](EditsFixture& t) {
         t.the<LBImage>()->setBounds(QRectF(6, 90, 60, 20));
         t.select({t.the<LBImage>()});
     },
     choosing("makeNaturalSize:")},
    {"ArrangeMove", true, selecting(rectangle),
     [](EditsFixture& t) {
         ASSERT_TRUE(t.choose("moveGraphicsAction:"));
         QDialog* sheet = EditsFixture::shownSheet("MoveGraphics");
         ASSERT_NE(sheet, nullptr) << "no move sheet";
         sheet->findChildren<QLineEdit*>().value(0)->setText(QStringLiteral("0.25"));
         EditsFixture::confirm(sheet);
     }},
    {"ArrangeDefineAsPlaceholder", true, [](EditsFixture& t) { t.select({t.datedBox()}); },
     [](EditsFixture& t) {
         // The kind asked: the first answer, a regular text placeholder.
         ASSERT_TRUE(t.choose("defineAsPlaceholder:"));
         t.answered({"What kind of text placeholder do you want?"});
     }},
    {"ArrangePlaceholderSettings", true, selecting(rectangle),
     [](EditsFixture& t) {
         ASSERT_TRUE(t.choose("defineAsPlaceholder:"));
         QDialog* sheet = EditsFixture::shownSheet("PlaceholderSettings");
         ASSERT_NE(sheet, nullptr) << "no placeholder settings sheet";
         EditsFixture::confirm(sheet);
     }},
    {"PageUseSelectedImageAsBackground", true, selecting(picture),
     choosing("useSelectedImageAsBackgroundAction:")},
    {"PageClearBackgroundImage", true, selecting(picture, "useSelectedImageAsBackgroundAction:"),
     choosing("clearBackgroundImageAction:")},
    {"PageBackgroundImageScaling", true, selecting(picture, "useSelectedImageAsBackgroundAction:"),
     [](EditsFixture& t) {
         ASSERT_TRUE(t.choose("backgroundImageSheetAction:"));
         QDialog* sheet = EditsFixture::shownSheet("BackgroundImage");
         ASSERT_NE(sheet, nullptr) << "no background picture sheet";
         auto* scaling = sheet->findChild<QComboBox*>();
         ASSERT_NE(scaling, nullptr);
         const int tile = scaling->currentIndex() == 1 ? 2 : 1;
         scaling->setCurrentIndex(tile);
         Q_EMIT scaling->activated(tile);
         EditsFixture::confirm(sheet);
     }},
    {"PageDefineBackgroundPlaceholder", true, nothing, defineBackgroundPlaceholder},
    {"PageClearBackgroundPlaceholder", true, defineBackgroundPlaceholder,
     choosing("clearBackgroundPlaceholderAction:")},
    {"FileImportTextRecords", false, nothing, importRecords},
    {"FileClearImportedText", false, importRecords, choosing("clearImportText:")},
    {"ViewGridSettings", false, nothing,
     [](EditsFixture& t) {
         ASSERT_TRUE(t.choose("gridSettingsAction:"));
         QDialog* sheet = EditsFixture::shownSheet("GridSettings");
         ASSERT_NE(sheet, nullptr) << "no grid settings sheet";
         QLineEdit* spacing = sheet->findChildren<QLineEdit*>().value(0);
         ASSERT_NE(spacing, nullptr);
         spacing->setText(QStringLiteral("0.5"));
         EditsFixture::confirm(sheet);
     }},
};

// A row of the barcode's pane, reached as the user does: right-click the barcode, choose
// Barcode, then use the pane's control.
Row barcodeRow(const char* name, std::function<void(HUDBarcodeTools&)> use,
               std::function<void(EditsFixture&)> setUp = nothing)
{
    return {name, true, std::move(setUp), [use = std::move(use)](EditsFixture& t) {
                auto* pane = t.paneFromContextualMenu<HUDBarcodeTools>(t.the<LBBarcodeImage>(),
                                                                       QStringLiteral("Barcode"));
                ASSERT_NE(pane, nullptr);
                use(*pane);
                runPosted();
            }};
}

const Row contextualMenuRows[] = {
    // Right-click a barcode > Barcode, then where its text comes from.
    barcodeRow("BarcodeImportField",
               [](HUDBarcodeTools& pane) { pane._barcodeImportRadioButton->click(); }),
    barcodeRow("BarcodeContactField",
               [](HUDBarcodeTools& pane) { pane._barcodeABRadioButton->click(); }),
    barcodeRow("BarcodeImportFieldChosen",
               [](HUDBarcodeTools& pane) { chooseItem(pane._barcodeImportPopup, 3); }),
    barcodeRow("BarcodeContactFieldChosen",
               [](HUDBarcodeTools& pane) { chooseItem(pane._barcodeZipPopup, 2); }),
    barcodeRow(
        "BarcodeFixedText", [](HUDBarcodeTools& pane) { pane._barcodeManualRadioButton->click(); },
        [](EditsFixture& t) { t.the<LBBarcodeImage>()->setBarcodeDataSource(1); }),
    barcodeRow("BarcodeText",
               [](HUDBarcodeTools& pane) {
                   EditsFixture::typeInto(pane._barcodeManualText, QStringLiteral("XYZ987"));
               }),
    // A click on an address box's tab offers the address blocks.
    {"AddressBlock", true, nothing,
     [](EditsFixture& t) {
         const LBGraphicPtr box = t.addressBox();
         t.select({box});
         auto* text = dynamic_cast<LBTextArea*>(box.get());
         ASSERT_TRUE(t.canvas()->textTabUnderPoint(text->textTabBounds().center()));
         QMenu* menu = t.canvas()->textTypeMenuButton();
         ASSERT_NE(menu, nullptr) << "the tab offered no address blocks";
         menu->actions().at(3)->trigger();
         runPosted();
     }},
    // A click on a merge field's run offers its formats; the format is no undo step.
    {"FieldFormat", false, nothing,
     [](EditsFixture& t) {
         const LBGraphicPtr box = t.datedBox();
         t.select({box});
         auto* text = dynamic_cast<LBTextArea*>(box.get());
         const QVariantMap entry = text->fieldRolloverArray()->value(0);
         t.canvas()->setFieldMenuTarget(box, entry);
         t.canvas()->displayFieldMenuAtPoint(box->bounds().topLeft(), QStringLiteral("Date"));
         QMenu* menu = t.canvas()->fieldMenuButton();
         ASSERT_NE(menu, nullptr) << "the field offered no formats";
         menu->actions().at(8)->trigger();
         runPosted();
     }},
};

const Row previewBarRows[] = {
    {"RepeatCount", false, nothing,
     [](EditsFixture& t) {
         auto* popup = t.bar<QComboBox>("RepeatCountPopup");
         ASSERT_NE(popup, nullptr);
         const int three = popup->findData(qint64(3));
         ASSERT_GE(three, 0);
         popup->setCurrentIndex(three);
         Q_EMIT popup->activated(three);
         runPosted();
     },
     true},
    {"StartLabel", false, nothing,
     [](EditsFixture& t) {
         EditsFixture::typeInto(t.bar<QLineEdit>("StartRowField"), QStringLiteral("3"));
     },
     true},
    {"FillTopToBottom", false, nothing, [](EditsFixture& t) { t.chooseOption(16); }, true},
    {"PrintPageNumbers", false, nothing, [](EditsFixture& t) { t.chooseOption(4); }, true},
    {"PrintTodaysDate", false, nothing, [](EditsFixture& t) { t.chooseOption(5); }, true},
    {"BarcodeAboveAddress", false, nothing, [](EditsFixture& t) { t.chooseOption(1); }, true},
    {"FacingIdentificationMark", false, nothing, [](EditsFixture& t) { t.chooseOption(101); },
     true},
    {"RepeatCountOther", false, nothing,
     [](EditsFixture& t) {
         auto* popup = t.bar<QComboBox>("RepeatCountPopup");
         ASSERT_NE(popup, nullptr);
         const int other = popup->findText(QStringLiteral("Other..."));
         ASSERT_GE(other, 0);
         popup->setCurrentIndex(other);
         Q_EMIT popup->activated(other);
         runPosted();
         QDialog* sheet = EditsFixture::shownSheet("NumLabelsPanel");
         ASSERT_NE(sheet, nullptr) << "Other... asked for no count";
         t.bar<QLineEdit>("NumLabelsPanelField")->setText(QStringLiteral("12"));
         t.bar<QPushButton>("NumLabelsPanelOK")->click();
         runPosted();
     },
     true},
    // Locking the text again drops what was typed into single labels.
    {"LockText", false,
     [](EditsFixture& t) {
         auto* box = dynamic_cast<LBTextArea*>(t.addressBox().get());
         box->setEditedTextArray(LBTextArea::EntryArray{
             {{QStringLiteral("EditedTextLabelIndex"), 0},
              {QStringLiteral("EditedText"),
               QVariant::fromValue(platform::AttributedString(QStringLiteral("Jo Bloggs")))}}});
     },
     [](EditsFixture& t) {
         QAction* lock = t.toolbarItem("lockTextAction:");
         ASSERT_NE(lock, nullptr) << "no Lock Text in the toolbar";
         lock->trigger(); // unlocked
         runPosted();
         lock->trigger(); // locked again
         runPosted();
         t.answered({"Unlock Text", "Are you sure you want to lock the text?"});
     },
     true},
};

const Row drawerRows[] = {
    // The layers view under the design drawer.
    {"LayersNewLayer", true, nothing,
     [](EditsFixture& t) {
         LBLayersController* layers = t.layersView();
         ASSERT_NE(layers, nullptr) << "no layers view";
         layers->plusButton()->click();
         runPosted();
         ASSERT_TRUE(layers->nameSheet()->isVisible()) << "no name sheet";
         layers->nameText()->setText(QStringLiteral("Notes"));
         EditsFixture::confirm(layers->nameSheet());
     }},
    {"LayersDeleteLayer", true, nothing,
     [](EditsFixture& t) {
         LBLayersController* layers = t.layersView();
         ASSERT_NE(layers, nullptr) << "no layers view";
         layers->selectRow(0); // the foreground, with the design's graphics
         layers->minusButton()->click();
         runPosted();
         t.answered({"Are you sure you want to delete the layer 'Foreground'?"});
     }},
    {"LayersHideLayer", true, nothing,
     [](EditsFixture& t) {
         LBLayersController* layers = t.layersView();
         ASSERT_NE(layers, nullptr) << "no layers view";
         // The eye of the top row clicked.
         layers->shouldTrackCell(0);
         layers->visibilityButtonAction();
         runPosted();
     }},
    // The fields pane of the design drawer: a field put on the page.
    {"FieldsInsert", true, nothing,
     [](EditsFixture& t) {
         LBFieldsController* fields = t.fieldsPane();
         ASSERT_NE(fields, nullptr) << "no fields pane";
         QAbstractItemModel* model = fields->fieldModel();
         QModelIndex leaf = model->index(0, 0);
         while (leaf.isValid() && model->hasChildren(leaf))
             leaf = model->index(0, 0, leaf);
         ASSERT_TRUE(leaf.isValid()) << "the pane lists no field";
         fields->fieldTable()->setCurrentIndex(leaf);
         fields->insertFieldButton()->click();
         runPosted();
     }},
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(DocumentEdits, IsAnEditUndoTakesBackAndSaveKeeps)
{
    const Row& row = GetParam();
    // The merge-field menus are built, not shown: the row chooses in them.
    LBGraphicView::setShowsTextPopupMenus(false);
    const auto showMenusAgain = qScopeGuard([] { LBGraphicView::setShowsTextPopupMenus(true); });
    openDesign();
    // A selection made in design is no change, also for what the preview changes next.
    select({the<LBBarcodeImage>()});
    row.setUp(*this);
    runPosted();
    if (row.inPreview) {
        ASSERT_TRUE(choose("switchToViewMode:"));
        runPosted();
    }
    if (document->isDocumentEdited()) {
        ASSERT_TRUE(choose("saveDocument:"));
        runPosted();
    }
    ASSERT_FALSE(editedMark());
    const std::string before = saved();

    row.apply(*this);
    ASSERT_TRUE(waitFor([&] { return saved() != before; }))
        << "the command changed nothing the document saves";
    const std::string after = saved();
    EXPECT_TRUE(editedMark()) << "the window shows no edited mark";

    if (row.undoable) {
        ASSERT_TRUE(choose("undo:")) << "Edit > Undo is not offered";
        (void)waitFor([&] { return savedSettings() == settingsOf(before); });
        EXPECT_EQ(savedSettings(), settingsOf(before)) << "Undo left the change";
        EXPECT_FALSE(editedMark()) << "undone to the saved state, yet marked edited";
        ASSERT_TRUE(choose("redo:")) << "Edit > Redo is not offered";
        (void)waitFor([&] { return savedSettings() == settingsOf(after); });
        EXPECT_EQ(savedSettings(), settingsOf(after)) << "Redo did not make the change again";
        EXPECT_TRUE(editedMark());
    }

    // Saved, the file holds the change.
    ASSERT_TRUE(choose("saveDocument:"));
    EXPECT_TRUE(waitFor([&] { return !editedMark(); })) << "saved, yet marked edited";
    const std::unique_ptr<LBDocument> reopened =
        LBDocument::initWithContentsOfFile(document->fileName(), LBDocument::LabelDocumentType);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->documentData().toStdString(), saved())
        << "the file differs from the design";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(MenuBar, DocumentEdits, ::testing::ValuesIn(menuBarRows), rowName);
INSTANTIATE_TEST_SUITE_P(ContextualMenu, DocumentEdits, ::testing::ValuesIn(contextualMenuRows),
                         rowName);
INSTANTIATE_TEST_SUITE_P(Drawer, DocumentEdits, ::testing::ValuesIn(drawerRows), rowName);
INSTANTIATE_TEST_SUITE_P(PreviewBar, DocumentEdits, ::testing::ValuesIn(previewBarRows), rowName);

// The layers view opens a moment after the first entry into design. A command given in that
// moment that opens the view itself, with a sheet on it, keeps both: the late opening must
// not toggle the view closed again. The moment is held open by the test: the opening waits
// until the command's sheet is shown.
using LayersOpening = EditsFixture;

TEST_F(LayersOpening, ACommandBeforeTheLayersViewOpensKeepsItsSheet)
{
    openDesignWith(std::make_shared<LBRectangle>());
    auto* opening = window->findChild<QTimer*>(QStringLiteral("layersViewOpening"));
    ASSERT_NE(opening, nullptr) << "the first entry scheduled no layers view";
    opening->stop();
    ASSERT_TRUE(choose("defineBackgroundPlaceholderAction:"));
    const QPointer<QDialog> sheet = shownSheet("BackgroundPlaceholderSettings");
    ASSERT_FALSE(sheet.isNull()) << "no background placeholder sheet";

    opening->start(0);
    ASSERT_TRUE(waitFor([this] {
        return window->findChild<QTimer*>(QStringLiteral("layersViewOpening")) == nullptr;
    })) << "the layers view's opening did not run";
    runPosted();
    ASSERT_FALSE(sheet.isNull()) << "the sheet went with the layers view";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(window->layersController(), nullptr) << "the layers view was closed again";
    confirm(sheet);
}

// A longer sitting in design: a picture turned, a new layer "Stickers" from the layers view,
// a background placeholder, selections changed, and the layers view hidden and shown again
// meanwhile (by its own button, or with the design drawer). Edit > Undo then takes back
// every step whole, the new layer with its step, and Redo makes them again.
using LayersHistory = EditsFixture;

TEST_F(LayersHistory, UndoTakesBackTheLayersStepsAfterTheViewWasHiddenAndShown)
{
    const struct
    {
        const char* name;
        QPushButton* (LBWindowController::*button)() const;
    } ways[] = {{"Hide Layers, Show Layers", &LBWindowController::layersButton},
                {"Hide Browsers, Show Browsers", &LBWindowController::drawerButton}};
    openDesign();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const QStringList layersBefore = layerNames();
        const qint64 page = document->pageIndex();
        select({the<LBImage>()});
        document->undoManager()->setActionName(QStringLiteral("Rotate"));
        the<LBImage>()->setRotation(90.0);
        runPosted();
        LBLayersController* layers = layersView();
        ASSERT_NE(layers, nullptr) << "no layers view";
        layers->plusButton()->click();
        runPosted();
        ASSERT_TRUE(layers->nameSheet()->isVisible()) << "no name sheet";
        layers->nameText()->setText(QStringLiteral("Stickers"));
        EditsFixture::confirm(layers->nameSheet());
        ASSERT_EQ(layerNames(), layersBefore + QStringList{"Stickers"});
        ASSERT_NO_FATAL_FAILURE(defineBackgroundPlaceholder(*this));
        ASSERT_TRUE(document->hasBackgroundPlaceholder(page));
        select({the<LBRectangle>()});
        layers->selectRow(layers->numRows() - 1);
        select({});

        // Away and back, as the user's button does it.
        QPushButton* button = (window->*way.button)();
        const QString shownTitle = button->text();
        button->click();
        ASSERT_TRUE(waitFor([&] { return button->text() != shownTitle; }));
        button->click();
        ASSERT_TRUE(waitFor([&] {
            return button->text() == shownTitle && window->layersViewShown()
                   && window->layersController()->view()->isVisible();
        })) << "the layers view did not come back";

        // Edit > Undo until the step of that name has been taken back.
        const auto undoThrough = [&](const char* step) {
            const QString name =
                platform::LocalizedString(QLatin1String(step), QStringLiteral("UndoStrings"));
            QString undone;
            for (int i = 0; i < 10 && undone != name; ++i) {
                undone = document->undoManager()->undoActionName();
                ASSERT_TRUE(choose("undo:"));
            }
            ASSERT_EQ(undone, name);
        };
        ASSERT_NO_FATAL_FAILURE(undoThrough("Define Background Placeholder"));
        EXPECT_FALSE(document->hasBackgroundPlaceholder(page));
        ASSERT_NO_FATAL_FAILURE(undoThrough("New Layer"));
        EXPECT_EQ(layerNames(), layersBefore) << "New Layer undone, its layer stayed";
        ASSERT_TRUE(choose("undo:"));
        EXPECT_EQ(the<LBImage>()->rotation(), 0.0);
        ASSERT_TRUE(choose("redo:"));
        ASSERT_TRUE(choose("redo:"));
        EXPECT_EQ(layerNames(), layersBefore + QStringList{"Stickers"});
        // Back to the design as it was opened, for the other way.
        document->undoManager()->removeAllActions();
        document->deleteLayerAtIndex(layersBefore.size());
        document->selectLayerAtIndex(1);
        the<LBImage>()->setRotation(0.0);
        layersView()->updateLayersView();
    }
}

// --- The inspector's panes ---------------------------------------------------------------
// Every control of every pane the inspector offers for a selection, used once as a user
// would (a slider moved, a box clicked, an item chosen, a value typed): whatever it
// changes in the saved document is an edit that Undo takes back.

namespace {

struct Selection
{
    const char* name;
    std::function<QList<LBGraphicPtr>(EditsFixture&)> graphics;
};

const Selection selections[] = {
    {"TextBox", [](EditsFixture& t) { return QList<LBGraphicPtr>{t.datedBox()}; }},
    {"AddressBox", [](EditsFixture& t) { return QList<LBGraphicPtr>{t.addressBox()}; }},
    {"Rectangle", [](EditsFixture& t) { return QList<LBGraphicPtr>{t.the<LBRectangle>()}; }},
    {"Polygon", [](EditsFixture& t) { return QList<LBGraphicPtr>{t.the<LBPolygon>()}; }},
    {"Line", [](EditsFixture& t) { return QList<LBGraphicPtr>{t.the<LBLine>()}; }},
    {"Picture", [](EditsFixture& t) { return QList<LBGraphicPtr>{t.the<LBImage>()}; }},
    {"Barcode", [](EditsFixture& t) { return QList<LBGraphicPtr>{t.the<LBBarcodeImage>()}; }},
    {"ShapeWithText",
     [](EditsFixture& t) {
         t.select({t.the<LBRectangle>()});
         EXPECT_TRUE(t.choose("shapeWithTextAction:"));
         return QList<LBGraphicPtr>{t.the<LBRectangle>()};
     }},
    {"TwoShapes",
     [](EditsFixture& t) {
         return QList<LBGraphicPtr>{t.the<LBRectangle>(), t.the<LBPolygon>()};
     }},
    {"Group",
     [](EditsFixture& t) {
         t.select({t.the<LBRectangle>(), t.the<LBPolygon>()});
         EXPECT_TRUE(t.choose("group:"));
         return t.canvas()->selectedGraphics(true);
     }},
    {"CurvedTextBox",
     [](EditsFixture& t) {
         EXPECT_TRUE(t.choose("createTextBoxAction:", 2));
         t.canvas()->endEditing();
         return QList<LBGraphicPtr>{t.layer().value(0)}; // the new box, front-most
     }},
};

// The controls that change nothing in the saved document when used once as the test uses
// them, for the selections named, and why. Any other control that changes nothing is broken.
struct Unchanging
{
    const char* selections; // selection names, separated by spaces
    HUDWindowController::ToolsTag pane;
    const char* control; // as PaneControls::nameOf gives it
    const char* why;
};

constexpr const char* textSelections = "TextBox AddressBox CurvedTextBox ShapeWithText";
constexpr const char* fillSelections = "Rectangle Polygon Picture TwoShapes Group";

const Unchanging unchangingControls[] = {
    {textSelections, HUDWindowController::FontTools, "Preview",
     "opens the font preview pane, which sets nothing by itself"},
    {textSelections, HUDWindowController::TypographyTools, "Default",
     "the text's kerning is the default already"},
    {textSelections, HUDWindowController::TypographyTools, "Title",
     "the text's words start with capitals already"},
    {textSelections, HUDWindowController::TypographyTools, "Left",
     "the text sits at the box's left already"},
    {textSelections, HUDWindowController::TypographyTools, "Top",
     "the text sits at the box's top already"},
    {"TextBox AddressBox", HUDWindowController::TextGradientTools, "HUDSlider",
     "the text has no gradient: its colours' balance counts once one is chosen"},
    {"TextBox AddressBox", HUDWindowController::TextGradientTools, "platform::ColorWell",
     "the gradient's first colour counts once a gradient is chosen"},
    {"TextBox AddressBox", HUDWindowController::TextGradientTools, "platform::ColorWell",
     "the gradient's second colour counts once a gradient is chosen"},
    {"ShapeWithText", HUDWindowController::FontTools, "platform::ColorWell",
     "the shape's text is empty: a colour for no characters"},
    {"ShapeWithText", HUDWindowController::PlaceholderTools, "_placeholderCheckbox",
     "asks which kind of placeholder first; the first answer cancels"},
    {fillSelections, HUDWindowController::ImageAdjustTools, "Placeholder",
     "asks how to make the placeholder first; the first answer cancels"},
    {fillSelections, HUDWindowController::ImageAdjustTools, "Original Image",
     "the adjustments are at their original values already"},
    {"Barcode CurvedTextBox", HUDWindowController::ArrangeTools, "Bring Forward",
     "the graphic is the front-most already"},
    {"Barcode CurvedTextBox", HUDWindowController::ArrangeTools, "Bring to Front",
     "the graphic is the front-most already"},
    {"TextBox", HUDWindowController::ArrangeTools, "Send Backward",
     "the box is the back-most already"},
    {"TextBox", HUDWindowController::ArrangeTools, "Send to Back",
     "the box is the back-most already"},
    {"TwoShapes", HUDWindowController::ArrangeTools, "Top", "the shapes' tops are level already"},
    {"TwoShapes", HUDWindowController::ArrangeTools, "Middle",
     "the shapes' middles are level already"},
    {"TwoShapes", HUDWindowController::ArrangeTools, "Bottom",
     "the shapes' bottoms are level already"},
    {"TwoShapes", HUDWindowController::ArrangeTools, "W", "the shapes are as wide already"},
    {"TwoShapes", HUDWindowController::ArrangeTools, "H", "the shapes are as high already"},
    {"Barcode", HUDWindowController::BarcodeTools, "Fixed Text",
     "the barcode's text is fixed already"},
    {"Barcode", HUDWindowController::BarcodeTools, "Enter",
     "opens the sheet the text is typed in; nothing changes until it is answered"},
    {"CurvedTextBox", HUDWindowController::CurvedTextTools, "Circle",
     "the text runs round a circle already"},
    {"CurvedTextBox", HUDWindowController::CurvedTextTools, "Outside",
     "the text runs outside the curve already"},
    {"Line", HUDWindowController::RotateFlipTools, "_flipVerticalButton",
     "a level line flipped top to bottom is the same line"},
    {"Picture", HUDWindowController::ShapeColorTools, "_imageTintColor",
     "the tint's colour counts only with a tint fill, which the picture has not"},
    {"Picture", HUDWindowController::SizeTools, "_resetPerspectiveButton",
     "the picture has no perspective to reset"},
};

class PaneControls : public EditsFixture, public ::testing::WithParamInterface<Selection>
{
protected:
    // The pane's controls a user can use now, in a stable order.
    static QList<QWidget*> controlsOf(QWidget* pane)
    {
        QList<QWidget*> controls;
        for (QWidget* widget : pane->findChildren<QWidget*>()) {
            // (A scroll bar moves a list's view, not a setting.)
            if (!widget->isVisibleTo(pane) || !widget->isEnabled()
                || qobject_cast<QScrollBar*>(widget))
                continue;
            if (qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QAbstractButton*>(widget)
                || qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
                || qobject_cast<HUDStepper*>(widget) || qobject_cast<HUDSegmentedControl*>(widget)
                || qobject_cast<platform::ColorWell*>(widget)
                || qobject_cast<LBCircularSlider*>(widget)) {
                // A combo box's own field is the combo box's.
                if (qobject_cast<QLineEdit*>(widget) && qobject_cast<QComboBox*>(widget->parent()))
                    continue;
                controls.append(widget);
            }
        }
        return controls;
    }

    // The control's object name, else its title, else its class.
    static QString nameOf(QWidget* control)
    {
        QString name = control->objectName();
        if (auto* button = qobject_cast<QAbstractButton*>(control); name.isEmpty() && button)
            name = button->text();
        if (auto* titled = qobject_cast<LBTitledButton*>(control); name.isEmpty() && titled)
            name = titled->title();
        if (name.isEmpty())
            name = QString::fromLatin1(control->metaObject()->className());
        return name;
    }

    // Uses the control once; what was done, or an empty text for a control left alone.
    static QString use(QWidget* control)
    {
        const QString name = nameOf(control);
        if (auto* popup = qobject_cast<HUDPopUpButton*>(control)) {
            const QList<QAction*> items = popup->itemMenu()->actions();
            for (QAction* item : items) {
                if (item->isSeparator() || !item->isEnabled() || !item->isVisible()
                    || item == popup->selectedItem())
                    continue;
                item->trigger();
                return QStringLiteral("%1: item %2").arg(name, item->text());
            }
            return {};
        }
        if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
            const int value = slider->value() == slider->minimum()
                                  ? slider->minimum() + (slider->maximum() - slider->minimum()) / 3
                                  : slider->minimum();
            QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(1, 1));
            slider->setValue(value);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(1, 1));
            return QStringLiteral("%1: slid to %2").arg(name).arg(value);
        }
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            const int index = box->currentIndex() == 1 ? 2 : 1;
            if (index >= box->count())
                return {};
            box->setCurrentIndex(index);
            Q_EMIT box->activated(index);
            return QStringLiteral("%1: item %2").arg(name, box->itemText(index));
        }
        if (auto* field = qobject_cast<QLineEdit*>(control)) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("12"));
            QTest::keyClick(field, Qt::Key_Return);
            return QStringLiteral("%1: typed 12").arg(name);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->click();
            return QStringLiteral("%1: clicked").arg(name);
        }
        if (auto* stepper = qobject_cast<HUDStepper*>(control)) {
            const QPoint up(stepper->width() / 2, 3);
            QTest::mousePress(stepper, Qt::LeftButton, {}, up);
            QTest::mouseRelease(stepper, Qt::LeftButton, {}, up);
            return QStringLiteral("%1: stepped up").arg(name);
        }
        if (auto* segments = qobject_cast<HUDSegmentedControl*>(control)) {
            const QPoint at(segments->selectedSegment() == 0 ? segments->width() - 4 : 4,
                            segments->height() / 2);
            QTest::mouseClick(segments, Qt::LeftButton, {}, at);
            return QStringLiteral("%1: segment clicked").arg(name);
        }
        if (auto* well = qobject_cast<platform::ColorWell*>(control)) {
            Q_EMIT well->colorChanged(QColor(12, 200, 40));
            return QStringLiteral("%1: colour chosen").arg(name);
        }
        if (auto* dial = qobject_cast<LBCircularSlider*>(control)) {
            // Its rim clicked at the right, or at the top when it points right already.
            const double before = dial->angle();
            const QPointF centre = dial->dialCenter();
            const double rim = dial->dialRadius() - 2;
            for (const QPointF at : {centre + QPointF(rim, 0), centre - QPointF(0, rim)}) {
                QTest::mousePress(dial, Qt::LeftButton, {}, at.toPoint());
                QTest::mouseRelease(dial, Qt::LeftButton, {}, at.toPoint());
                if (dial->angle() != before)
                    break;
            }
            return QStringLiteral("%1: dial turned").arg(name);
        }
        return {};
    }
};

void PrintTo(const Selection& selection, std::ostream* out)
{
    *out << selection.name;
}

std::string selectionName(const ::testing::TestParamInfo<Selection>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(PaneControls, EveryChangeIsAnEditUndoTakesBack)
{
    openDesign();
    const QList<LBGraphicPtr> graphics = GetParam().graphics(*this);
    select(graphics);
    if (document->isDocumentEdited()) {
        ASSERT_TRUE(choose("saveDocument:"));
    }
    HUDWindowController* inspector = palette();
    ASSERT_NE(inspector, nullptr);
    inspector->forceOpen();
    runPosted();
    int changes = 0;
    QStringList unchanging; // "<pane tag> <control>" of each control that changed nothing
    for (int tag : inspector->toolTags()) {
        // Crop is a mode of its own, ended by its own buttons; the Group pane chooses which
        // member is selected, which changes no setting.
        if (tag == HUDWindowController::CropTools || tag == HUDWindowController::GroupTools)
            continue;
        select(graphics);
        inspector->toolsPopupAction(tag);
        runPosted();
        ASSERT_EQ(inspector->toolTag(), tag);
        const int count = int(controlsOf(inspector->currentTools()).size());
        for (int i = 0; i < count; ++i) {
            // The pane may have rebuilt its controls: found again each time.
            select(graphics);
            if (inspector->toolTag() != tag)
                inspector->toolsPopupAction(tag);
            runPosted();
            const QList<QWidget*> controls = controlsOf(inspector->currentTools());
            if (i >= controls.size())
                break;
            // Each control starts from a saved document. (Some setters record a step also
            // for the value there already: a control that changed nothing may have left
            // the document marked.)
            if (document->isDocumentEdited()) {
                ASSERT_TRUE(choose("saveDocument:"));
            }
            const std::string before = saved();
            const QString what = use(controls.at(i));
            if (what.isEmpty())
                continue;
            runPosted();
            inspector->flushPendingTextCommit();
            runPosted();
            alerts.clear(); // answered with their first button, as a user may
            SCOPED_TRACE(QStringLiteral("pane %1, %2").arg(tag).arg(what).toStdString());
            if (saved() == before) {
                unchanging.append(QStringLiteral("%1 %2").arg(tag).arg(nameOf(controls.at(i))));
                continue;
            }
            ++changes;
            EXPECT_TRUE(editedMark()) << "the window shows no edited mark";
            const bool undone = choose("undo:");
            EXPECT_TRUE(undone) << "Edit > Undo is not offered";
            EXPECT_EQ(savedSettings(), settingsOf(before)) << "Undo left the change";
            EXPECT_FALSE(editedMark()) << "undone to the saved state, yet marked edited";
        }
    }
    EXPECT_GT(changes, 0) << "no pane changed the design";
    // A control that changes nothing is a fault unless listed with its reason; a listed one
    // that now changes something (or is gone) is taken off the list.
    QStringList expected;
    for (const Unchanging& entry : unchangingControls) {
        if (QString::fromLatin1(entry.selections)
                .split(u' ')
                .contains(QString::fromLatin1(GetParam().name)))
            expected.append(
                QStringLiteral("%1 %2").arg(int(entry.pane)).arg(QString::fromUtf8(entry.control)));
    }
    unchanging.sort();
    expected.sort();
    EXPECT_EQ(unchanging.join(u'\n').toStdString(), expected.join(u'\n').toStdString())
        << "controls that changed nothing (pane tag, control)";
}

INSTANTIATE_TEST_SUITE_P(Inspector, PaneControls, ::testing::ValuesIn(selections), selectionName);
