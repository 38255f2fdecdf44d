// The window's commands: what each does in which mode, the two-way commands, the text lock
// of the preview, the insert hint and the validation of the menu items the window answers.

#include "window/LBWindowController.h"

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/StandardEditingResponder.h"
#include "platform/ui/Toolbar.h"
#include "shapes/LBImage.h"
#include "window/CanvasResponder.h"
#include "window/LBEditController.h"
#include "window/LayersPane.h"
#include "window/PreviewModeController.h"

#include <QAction>
#include <QLineEdit>

#include <algorithm>
#include <initializer_list>

namespace {

// Shorthand for the standard user defaults, which hold the keys that suppress or enable the sheets
// below.
platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// Looks the key up in the "Toolbar" strings table, so toolbar labels and the menu titles that
// share their words are translated alike.
QString toolbarString(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("Toolbar"));
}

// True when the selector equals any of the listed names; an empty list answers false.
bool isOneOf(const QString& selector, std::initializer_list<const char*> selectors)
{
    return std::any_of(selectors.begin(), selectors.end(),
                       [&selector](const char* s) { return selector == QLatin1String(s); });
}

// The old-style sheet code of an alert's button: default 1, alternate 0, other -1.
qint64 sheetReturnCode(int alertReturnCode)
{
    // The third button of a three-button sheet, and anything else, maps to the other code. For
    // example, Cancel on the lock sheet gives SheetOtherReturn, which lockInfoSheetDidEnd ignores.
    switch (alertReturnCode) {
    case platform::Alert::FirstButtonReturn: return LBWindowController::SheetDefaultReturn;
    case platform::Alert::SecondButtonReturn: return LBWindowController::SheetAlternateReturn;
    default: return LBWindowController::SheetOtherReturn;
    }
}

// Each graphic is asked isShape before isShapeWithText; an empty list answers false. The command
// and its menu item both use this, so the direction the item's title shows is the one the command
// takes.
bool anyShapeWithText(const QList<LBGraphicPtr>& graphics)
{
    return std::any_of(graphics.cbegin(), graphics.cend(), [](const LBGraphicPtr& graphic) {
        return graphic->isShape() && graphic->isShapeWithText();
    });
}

} // namespace

// Null when there is no edit controller, or when it is not an LBEditController.
LBEditController* LBWindowController::designController() const
{
    return dynamic_cast<LBEditController*>(_editController.get());
}

// Once a design controller exists, its selected canvas is used in every mode; before that, the
// window's own selected canvas.
LBGraphicView* LBWindowController::commandCanvas() const
{
    if (const LBEditController* edit = designController())
        return edit->selectedGraphicView();
    return _selectedGraphicView;
}

// The order decides who answers the Edit menu. A canvas widget's responder always comes first,
// then, only in preview, a standard editing responder, then the base class.
platform::Responder* LBWindowController::responderForWidget(QWidget* widget) const
{
    if (CanvasResponder* canvas = CanvasResponder::forWidget(widget))
        return canvas;
    // In preview the Edit menu is the focused field's or list's (the contacts): design keeps
    // it for the canvas, whatever has the focus.
    if (_mode == PreviewMode)
        if (platform::StandardEditingResponder* editing =
                platform::StandardEditingResponder::forWidget(widget))
            return editing;
    // No canvas and no preview editing responder: the widget's responder as the base window
    // controller finds it.
    return DocumentWindowController::responderForWidget(widget);
}

// Does nothing when the command canvas is null or has no canvas responder. Whether the canvas
// performed the selector is not checked.
void LBWindowController::forwardToCanvas(const QString& selector, QObject* sender)
{
    if (CanvasResponder* canvas = CanvasResponder::forWidget(commandCanvas()))
        canvas->tryToPerform(selector, sender);
}

// Every command is keyed by its selector string. Each closure tests the mode itself when it runs,
// so a mode switch needs no re-registration. The output and design helpers capture command by
// reference, so they can only be called inside this function.
void LBWindowController::registerCommands()
{
    const auto command = [this](const char* selector, Command run) {
        addCommand(QLatin1String(selector), std::move(run));
    };
    // Commands that act in any mode.
    command("switchToDesignMode:", [this](QObject* sender) { switchToDesignMode(sender); });
    command("switchToViewMode:", [this](QObject* sender) { switchToViewMode(sender); });
    command("zoomIn:", [this](QObject* sender) { zoomIn(sender); });
    command("zoomOut:", [this](QObject* sender) { zoomOut(sender); });
    command("zoomToActualSize:", [this](QObject* sender) { zoomToActualSize(sender); });
    command("openLayoutSheet:", [this](QObject* sender) { openLayoutSheet(sender); });
    command("toggleToolbar:", [this](QObject* sender) { toggleToolbar(sender); });
    command("customizeToolbar:", [this](QObject* sender) { customizeToolbar(sender); });
    // lockTextAction returns at once outside preview, so this command is inert in design.
    command("lockTextAction:", [this](QObject* sender) { lockTextAction(sender); });
    // Undo and Redo take back and redo design steps, in design only: the preview shows the
    // graphics at their page positions, and a step recorded on the canvas would put them
    // back at the canvas's positions, moved by the page's offset there.
    for (const char* selector : {"undo:", "redo:"}) {
        // The selector points to a string literal, which lives for the whole program, so capturing
        // the pointer in the closure is enough.
        command(selector, [this, selector](QObject* sender) {
            // In preview the step is dropped without a sound; validateMenuItem also disables both
            // items outside design.
            if (LBDocument* doc = document(); doc && _mode == DesignMode)
                doc->tryToPerform(QLatin1String(selector), sender);
        });
    }
    // Text records: tag 0 a tab-separated file, any other a comma-separated one.
    command("importText:", [this](QObject* sender) {
        // A sender with tag 0 passes false (tab-separated); any other tag passes true.
        if (MergeServices* services = mergeServices())
            services->importText(platform::actionTag(sender) != 0);
    });
    // The toolbar's search field sends its text.
    command("processContactSearchStr:", [this](QObject* sender) {
        // A sender that is not a line edit, or a window without merge services, does nothing.
        auto* field = qobject_cast<QLineEdit*>(sender);
        if (MergeServices* services = mergeServices(); services && field)
            services->processContactSearchStr(field->text());
    });
    command("clearImportText:", [this](QObject*) {
        if (MergeServices* services = mergeServices())
            services->clearImportText();
    });
    // Printing and export, answered by the merge.
    const auto output = [this, &command](const char* selector,
                                         std::function<void(MergeServices&)> run) {
        // The work is moved into the closure. When there are no merge services at that moment, the
        // command does nothing.
        command(selector, [this, run = std::move(run)](QObject*) {
            if (MergeServices* services = mergeServices())
                run(*services);
        });
    };
    output("exportAction:", [](MergeServices& services) { services.exportAction(); });
    output("printOneCopy:", [](MergeServices& services) { services.printOneCopy(); });
    output("openPrinterCalibrationSheet:",
           [](MergeServices& services) { services.openPrinterCalibrationSheet(); });
    output("printOnline:", [](MergeServices& services) { services.printOnline(); });
    output("importAction:", [](MergeServices& services) { services.importAction(); });
    // Print… goes through the print panel (an envelope through its feed sheet first).
    command("prePrintAction:", [this](QObject*) {
        if (LBDocument* doc = document())
            doc->printShowingPrintPanel(true);
    });
    command("backgroundImageSheetAction:",
            [this](QObject* sender) { backgroundImageSheetAction(sender); });
    // With no canvas responder there is nothing to choose from, and the command stops here.
    command("cropToolbarAction:", [this](QObject* sender) {
        const CanvasResponder* canvas = CanvasResponder::forWidget(commandCanvas());
        if (!canvas)
            return;
        // A positive crop-uncrop type sends cropUncrop:; zero or negative falls back to
        // cropWithShape:.
        forwardToCanvas(canvas->cropUncropCommandType() > 0 ? QStringLiteral("cropUncrop:")
                                                            : QStringLiteral("cropWithShape:"),
                        sender);
    });

    // Design only: to the design controller.
    const auto design = [this, &command](const char* selector,
                                         std::function<void(LBEditController&, QObject*)> run) {
        // The mode is read when the command runs, not at registration, so these do nothing in
        // preview.
        command(selector, [this, run = std::move(run)](QObject* sender) {
            if (_mode != DesignMode)
                return;
            if (LBEditController* edit = designController())
                run(*edit, sender);
        });
    };
    design("toggleRulers:", [](LBEditController& edit, QObject*) { edit.toggleRulers(); });
    design("hideGrid:", [](LBEditController& edit, QObject*) { edit.hideGrid(); });
    design("toggleGridAbove:", [](LBEditController& edit, QObject*) { edit.toggleGridAbove(); });
    design("toggleGridBelow:", [](LBEditController& edit, QObject*) { edit.toggleGridBelow(); });
    design("snapToGrid:", [](LBEditController& edit, QObject* sender) { edit.snapToGrid(sender); });
    design("gridSettingsAction:",
           [](LBEditController& edit, QObject*) { edit.gridSettingsAction(); });
    design("drawAlignmentGuides:",
           [](LBEditController& edit, QObject*) { edit.drawAlignmentGuides(); });
    design("createTextBoxAction:", [](LBEditController& edit, QObject* sender) {
        edit.createTextBoxAction(platform::actionTag(sender));
    });
    design("moveGraphicsAction:",
           [](LBEditController& edit, QObject*) { edit.moveGraphicsAction(); });
    design("useSelectedImageAsBackgroundAction:",
           [](LBEditController& edit, QObject*) { edit.useSelectedImageAsBackgroundAction(true); });
    // The edit controller is not used: the confirmation sheet and the downsampling run from the
    // window controller.
    design("destructiveDownsample:",
           [this](LBEditController&, QObject*) { confirmDestructiveDownsample(); });
    // The order matters: the drawer is opened first (storing it in the settings and toggling the
    // layers view), then switched to the browser, then the hint is shown. openInsertMenuAlert may
    // show nothing if the user has suppressed it.
    const auto insertFromDrawer = [this](LBEditController& edit, qint64 drawerMode) {
        edit.openDrawer(true, true, true);
        edit.setDrawerMode(drawerMode);
        openInsertMenuAlert();
    };
    design("insertShapeAction:", [insertFromDrawer](LBEditController& edit, QObject*) {
        insertFromDrawer(edit, DesignDrawer::ShapesMode);
    });
    design("insertPhotoAction:", [insertFromDrawer](LBEditController& edit, QObject*) {
        insertFromDrawer(edit, DesignDrawer::PhotosMode);
    });
    design("insertiCorbeilImageAction:", [insertFromDrawer](LBEditController& edit, QObject*) {
        insertFromDrawer(edit, DesignDrawer::KitsMode);
    });

    design("toggleFaceLayout:", [](LBEditController& edit, QObject*) { edit.toggleFaceLayout(); });
    // The text library is a browser of the design drawer.
    design("toggleTextPanel:", [](LBEditController& edit, QObject*) {
        edit.openDrawer(true, true, true);
        edit.setDrawerMode(DesignDrawer::TextMode);
    });
    // The page's background through the layers view, which shows the change.
    command("clearBackgroundImageAction:", [this](QObject*) {
        // openLayersPane opens the pane first when in design and hidden. When it yields no pane,
        // nothing is deleted.
        if (LayersPane* layers = openLayersPane())
            layers->deleteLayerAtIndex(LayersPane::BackgroundImageItem);
    });
    command("clearBackgroundPlaceholderAction:", [this](QObject*) {
        if (LayersPane* layers = openLayersPane())
            layers->deleteLayerAtIndex(LayersPane::BackgroundPlaceholderItem);
    });
    command("defineBackgroundPlaceholderAction:", [this](QObject*) {
        if (LayersPane* layers = openLayersPane())
            layers->defineBackgroundPlaceholderAction();
    });

    // Design only: on to the selected canvas, whichever widget has the focus.
    for (const QString& selector : CanvasResponder::canvasSelectors()) {
        // These two get two-way commands of their own below, which pick group or ungroup, and lock
        // or unlock.
        if (selector == QLatin1String("group:") || selector == QLatin1String("lock:"))
            continue;
        // Registered with the QString selector directly, because the helper takes a C string.
        addCommand(selector, [this, selector](QObject* sender) {
            if (_mode == DesignMode)
                forwardToCanvas(selector, sender);
        });
    }
    // The two-way commands pick their direction from the selection.
    command("group:", [this](QObject* sender) {
        const LBGraphicView* canvas = commandCanvas();
        if (_mode != DesignMode || !canvas)
            return;
        // Ungroup is chosen only when ungrouping is enabled and grouping is not. When both are
        // enabled, the command groups.
        const bool ungroup = canvas->ungroupCommandEnabled() && !canvas->groupCommandEnabled();
        forwardToCanvas(ungroup ? QStringLiteral("ungroup:") : QStringLiteral("group:"), sender);
    });
    command("lock:", [this](QObject* sender) {
        const LBGraphicView* canvas = commandCanvas();
        if (_mode != DesignMode || !canvas)
            return;
        // Unlocks only when every selected graphic is locked: no unlocked graphic is selected, but
        // some are when locked ones count. A mix of locked and unlocked graphics gets lock:.
        const bool unlock =
            canvas->selectedGraphics(false).isEmpty() && !canvas->selectedGraphics(true).isEmpty();
        forwardToCanvas(unlock ? QStringLiteral("unlock:") : QStringLiteral("lock:"), sender);
    });
    command("shapeWithTextAction:", [this](QObject* sender) {
        const LBGraphicView* canvas = commandCanvas();
        if (_mode != DesignMode || !canvas)
            return;
        // Only unlocked graphics count. If any of them is a shape with text, the text is removed;
        // otherwise text is added.
        forwardToCanvas(anyShapeWithText(canvas->selectedGraphics(false))
                            ? QStringLiteral("removeTextFromShape:")
                            : QStringLiteral("addTextToShape:"),
                        sender);
    });
}

// ---- Text lock --------------------------------------------------------------------------

void LBWindowController::lockTextAction(QObject* sender)
{
    // Preview only. Locked with a sender shows the unlock explanation and unlocks at once.
    // Unlocked with the confirmation setting on asks first. Every other case toggles right away
    // through lockInfoSheetDidEnd.
    if (_mode != PreviewMode)
        return;
    // A call with no sender skips the explanation and unlocks directly through the last line.
    if (_textIsLocked && sender
        && !defaults().boolForKey(QStringLiteral("LBDisableUnlockInfoSheetKey"))) {
        platform::Alert alert = platform::Alert::fromDialogStrings(
            QStringLiteral("Unlock Text"),
            QStringLiteral(
                "With text unlocked, you can change any of the text you see in this preview. "
                "Click a text box to change its contents. To discard your changes and return to "
                "the original text, click the Lock Text button again.\r\rTo make changes to the "
                "overall design of your document, you should switch to Design mode.\r\rADDRESSES "
                "& BARCODES\rIf you enable address barcodes, the barcode will be generated from "
                "the zip/postal code in the contact record (even if you change the unlocked "
                "text). If you need to modify the zip/postal code for a contact, you should "
                "create a new address for that contact.\r\rNote: the 'Live Addresses' feature "
                "allows you to choose which address to use for a particular contact."),
            {QStringLiteral("OK"), QStringLiteral("Don't tell me again")});
        alert.style = platform::Alert::Informational;
        // The sheet only explains: the text is unlocked while it is up.
        QPointer<LBWindowController> self(this);
        // The callback only records "Don't tell me again", the second button, which maps to
        // SheetAlternateReturn.
        alert.beginSheetModalForWindow(window(), [self](const platform::Alert::Response& response) {
            if (self)
                self->unlockInfoSheetDidEnd(sheetReturnCode(response.returnCode));
        });
        // The unlock runs now, not when the sheet ends, so the text is already unlocked while the
        // explanation is up.
        lockInfoSheetDidEnd(SheetDefaultReturn);
        return;
    }
    // Locking asks first only while "Show Lock Info Sheet" is true. The answer decides everything,
    // so the function returns and waits for the callback.
    if (!_textIsLocked && defaults().boolForKey(QStringLiteral("Show Lock Info Sheet"))) {
        platform::Alert alert = platform::Alert::fromDialogStrings(
            QStringLiteral("Are you sure you want to lock the text?"),
            QStringLiteral(
                "Any changes you've made to the text will be discarded and your document will be "
                "locked in its original format.\r\rIf you're happy with the text as it now "
                "appears, you can leave the text unlocked. Your changes will be saved with the "
                "document.\r\rDo you want to discard your changes and lock the text?"),
            {QStringLiteral("Lock text"), QStringLiteral("Lock text without asking"),
             QStringLiteral("Cancel")});
        alert.style = platform::Alert::Informational;
        // The third button, Cancel, is the cancel button. Its return maps to SheetOtherReturn,
        // which leaves the text unlocked.
        alert.cancelButton = 2;
        QPointer<LBWindowController> self(this);
        alert.beginSheetModalForWindow(window(), [self](const platform::Alert::Response& response) {
            if (self)
                self->lockInfoSheetDidEnd(sheetReturnCode(response.returnCode));
        });
        return;
    }
    lockInfoSheetDidEnd(SheetDefaultReturn);
}

// The unlock has already run; this only stores the suppression when the second button was chosen.
void LBWindowController::unlockInfoSheetDidEnd(qint64 returnCode)
{
    if (returnCode == SheetAlternateReturn)
        defaults().setBool(true, QStringLiteral("LBDisableUnlockInfoSheetKey"));
}

// The second button turns the confirmation off and then locks. The first locks. Anything else,
// such as Cancel, returns without a change.
void LBWindowController::lockInfoSheetDidEnd(qint64 returnCode)
{
    if (returnCode == SheetAlternateReturn)
        defaults().setBool(false, QStringLiteral("Show Lock Info Sheet"));
    else if (returnCode != SheetDefaultReturn)
        return;
    proceedWithTextLock();
}

// Toggles the lock. Every call flips _textIsLocked exactly once, whichever sheet led here.
void LBWindowController::proceedWithTextLock()
{
    // 1. The toolbar item offers the other state.
    if (_textIsLocked && _createController)
        _createController->closeTextEditor();
    // wasLocked is read before the flip. Unlocking (wasLocked true) sets the label to "Lock Text"
    // with the TBUnlockText image; locking sets "Unlock Text" with TBLockText.
    if (_lockTextToolbarItem) {
        const bool wasLocked = _textIsLocked;
        // The toolbar shows the icon text, which was set apart from the text.
        const QString label = toolbarString(wasLocked ? "Lock Text" : "Unlock Text");
        // Text and icon text are both set, since the toolbar shows the icon text, which is kept
        // apart from the text.
        _lockTextToolbarItem->setText(label);
        _lockTextToolbarItem->setIconText(label);
        setToolbarItemImage(_lockTextToolbarItem, wasLocked ? QStringLiteral("TBUnlockText")
                                                            : QStringLiteral("TBLockText"));
    }
    // 2.
    _textIsLocked = !_textIsLocked;
    // Together with the check before the toolbar step, the text editor is closed whichever way the
    // lock goes, as long as there is a create controller.
    if (_textIsLocked && _createController)
        _createController->closeTextEditor();
    // 3. Every text graphic follows; locking discards the per-label edits, which the
    // document saves: dropping any is an edit.
    if (LBDocument* doc = document()) {
        // Walks every page, layer and graphic of the document. Only text boxes and shapes with
        // text that are LBTextArea objects are touched; other graphics keep their state.
        bool discarded = false;
        for (LBDocument::Page& page : doc->documentGraphics()) {
            for (LBDocument::Layer& layer : page) {
                for (const LBGraphicPtr& graphic : layer) {
                    if (!graphic->isTextBox() && !graphic->isShapeWithText())
                        continue;
                    auto* text = dynamic_cast<LBTextArea*>(graphic.get());
                    if (!text)
                        continue;
                    // Locking also clears any per-label edited text. Unlocking leaves the text as
                    // it is.
                    text->setTextIsLocked(_textIsLocked);
                    if (_textIsLocked && text->editedTextArray().has_value()) {
                        text->setEditedTextArray(std::nullopt);
                        discarded = true;
                    }
                }
            }
        }
        // The document is marked changed only when an edit was actually dropped, so unlocking, or
        // locking with no edits, leaves the change count alone.
        if (discarded)
            doc->updateChangeCount(platform::Document::ChangeDone);
    }
    // 4.-5.
    if (_createController) {
        // Live address icons follow the lock unless "DisableLiveAddresses" is set; the checkbox is
        // enabled only while locked. The rendering view is refreshed last, after the graphics have
        // changed.
        if (!defaults().boolForKey(QStringLiteral("DisableLiveAddresses")))
            _createController->showLiveAddressIcons(_textIsLocked);
        _createController->setLiveAddressCheckboxEnabled(_textIsLocked);
        _createController->refreshRenderingView();
    }
}

// ---- Permanent downsampling ------------------------------------------------------------

bool LBWindowController::pageHasImageFiles(const LBGraphicView& canvas)
{
    // A canvas with no page answers false. Otherwise the answer is true at the first graphic with
    // a non-empty fill image path.
    const LBDocument::Page* page = canvas.graphics();
    if (!page)
        return false;
    for (const LBDocument::Layer& layer : *page) {
        for (const LBGraphicPtr& graphic : layer) {
            if (!graphic->imageFilePathOfType(LBGraphic::FillImageType).isEmpty())
                return true;
        }
    }
    return false;
}

// Needs design mode, a document and a command canvas; otherwise no sheet is shown. The sheet is
// shown, not waited for.
void LBWindowController::confirmDestructiveDownsample()
{
    LBDocument* doc = document();
    if (_mode != DesignMode || !doc || !commandCanvas())
        return;
    platform::Alert alert = platform::Alert::fromDialogStrings(
        QStringLiteral("Downsample the images of this page permanently?"),
        QStringLiteral(
            "The document is saved, and each image of this page that is larger than 300 dpi "
            "needs is replaced in it by a copy reduced to 300 dpi. The document gets smaller, "
            "but the full-size images are gone from it: this cannot be undone."),
        {QStringLiteral("Downsample"), QStringLiteral("Cancel")});
    // The second button, Cancel, is the cancel button; only the first button goes on.
    alert.cancelButton = 1;
    QPointer<LBWindowController> self(this);
    alert.beginSheetModalForWindow(window(), [self](const platform::Alert::Response& response) {
        if (!self || response.returnCode != platform::Alert::FirstButtonReturn)
            return;
        // The document and canvas are looked up again when the sheet ends, since the selected
        // canvas may have changed while it was up.
        LBDocument* doc = self->document();
        QPointer<LBGraphicView> canvas = self->commandCanvas();
        if (!doc || !canvas)
            return;
        // The closure holds a QPointer, so a canvas destroyed during the save is skipped. A save
        // that reports false skips the downsampling too.
        const auto downsample = [canvas](bool saved) {
            if (saved && canvas)
                canvas->applyDestructiveDownsample(true);
        };
        // A document without a file gets one first: the reduced images replace files of its
        // package.
        if (doc->fileName().isEmpty())
            doc->saveDocumentWithDelegate(downsample);
        else
            downsample(true);
    });
}

// ---- Insert hint ------------------------------------------------------------------------

void LBWindowController::openInsertMenuAlert()
{
    // The hint stays off for good once its suppression checkbox has been ticked.
    if (defaults().boolForKey(QStringLiteral("DisableInsertMenuAlert")))
        return;
    platform::Alert alert = platform::Alert::fromDialogStrings(
        QStringLiteral("Insert"),
        QStringLiteral("To insert a shape, photo or iCorbeil image, drag an item from the browser "
                       "on the right side of the window and drop it on the design canvas."),
        {QStringLiteral("OK")});
    // The suppression checkbox is the only way back here: the callback stores its state when
    // ticked and ignores the button.
    alert.showsSuppressionButton = true;
    QPointer<LBWindowController> self(this);
    alert.beginSheetModalForWindow(window(), [self](const platform::Alert::Response& response) {
        if (self)
            self->insertMenuAlertDidEnd(response.suppressed);
    });
}

void LBWindowController::insertMenuAlertDidEnd(bool suppress)
{
    if (suppress)
        defaults().setBool(true, QStringLiteral("DisableInsertMenuAlert"));
}

// ---- Menu validation --------------------------------------------------------------------

bool LBWindowController::validateMenuItem(QAction* item)
{
    // The checks run top to bottom and the first match answers. Items valid in every mode come
    // first; the !design test then disables everything after it outside design mode.
    const QString action = platform::actionSelector(item);
    const bool design = _mode == DesignMode;
    LBDocument* doc = document();

    // The window's own close command, in every mode.
    if (action == QLatin1String("performClose:"))
        return DocumentWindowController::validateMenuItem(item);
    // These are always enabled; the merge or the document deals with the cases where they have
    // nothing to do.
    if (isOneOf(action, {"openPrinterCalibrationSheet:", "printOnline:", "prePrintAction:",
                         "exportAction:", "printOneCopy:", "exportPanelAccessoryAction:",
                         "zoomToActualSize:", "zoomIn:", "zoomOut:", "importText:"}))
        return true;
    if (action == QLatin1String("clearImportText:"))
        return doc && !doc->importTextArrayAndColumnCount(nullptr).isEmpty();
    if (action == QLatin1String("toggleToolbar:")) {
        const bool visible = _toolbar && !_toolbar->isHidden();
        // The title is set on each validation, so it tracks the toolbar's current visibility.
        item->setText(toolbarString(visible ? "Hide Toolbar" : "Show Toolbar"));
        return true;
    }
    // Outside design, or in design with a hidden toolbar, this test fails and the checks further
    // down decide.
    if (action == QLatin1String("customizeToolbar:") && design && _toolbar && !_toolbar->isHidden())
        return true;
    if (action == QLatin1String("switchToViewMode:") && design)
        return true;
    if (action == QLatin1String("openLayoutSheet:"))
        return true;
    if (action == QLatin1String("switchToDesignMode:") && _mode == PreviewMode)
        return true;
    // In design the document validates the item and its title. Anywhere else the plain title is
    // restored and the item is disabled, matching the undo and redo commands, which act only in
    // design.
    if (action == QLatin1String("undo:") || action == QLatin1String("redo:")) {
        if (doc && design)
            return doc->validateMenuItem(item);
        item->setText(action == QLatin1String("undo:") ? QStringLiteral("Undo")
                                                       : QStringLiteral("Redo"));
        return false;
    }
    // Every item below is design-only.
    if (!design)
        return false;

    const LBEditController* edit = designController();
    const LBGraphicView* canvas = commandCanvas();
    // Asked of the canvas only by the items that need it: every item is validated when the
    // selection changes, and a selection of many thousands asked for each would cost more
    // than the change.
    const auto unlocked = [canvas] {
        // Empty without a command canvas, so the items that use it come out disabled.
        return canvas ? canvas->selectedGraphics(false) : QList<LBGraphicPtr>();
    };
    if (isOneOf(action, {"importAction:", "toggleTextPanel:"}))
        return true;
    if (action == QLatin1String("shapeWithTextAction:")) {
        const QList<LBGraphicPtr> selection = unlocked();
        if (anyShapeWithText(selection)) {
            item->setText(toolbarString("Remove Text From Shape"));
            return true;
        }
        item->setText(toolbarString("Add Text to Shape"));
        // Adding text is offered only for exactly one unlocked graphic, and only when it is a
        // shape.
        return selection.size() == 1 && selection.first()->isShape();
    }
    if (action == QLatin1String("snapToGrid:")) {
        platform::setActionState(item, edit && edit->snapToGrid());
        return true;
    }
    if (action == QLatin1String("drawAlignmentGuides:")) {
        item->setText(defaults().boolForKey(QStringLiteral("Draw Dynamic Guides"))
                          ? QStringLiteral("Hide Alignment Guides")
                          : QStringLiteral("Show Alignment Guides"));
        return true;
    }
    // Without a design controller the grid value counts as 0. Each grid item is disabled at one
    // value: hideGrid at 0, toggleGridAbove at 1 and toggleGridBelow at 2.
    const qint64 grid = edit ? edit->showsGrid() : 0;
    if (action == QLatin1String("hideGrid:"))
        return grid != 0;
    if (action == QLatin1String("toggleGridAbove:"))
        return grid != 1;
    if (action == QLatin1String("toggleGridBelow:"))
        return grid != 2;
    if (action == QLatin1String("gridSettingsAction:"))
        return true;
    if (action == QLatin1String("toggleRulers:")) {
        platform::setActionState(item, edit && edit->rulersAreVisible());
        return true;
    }
    // The check mark follows the command canvas; with no canvas it is off, but the item stays
    // enabled.
    if (action == QLatin1String("trimToPageAction:")) {
        platform::setActionState(item, canvas && canvas->trimToPageIsOn());
        return true;
    }
    if (isOneOf(action, {"createTextBoxAction:", "insertShapeAction:", "insertPhotoAction:",
                         "insertiCorbeilImageAction:"}))
        return true;
    if (action == QLatin1String("moveGraphicsAction:"))
        return !unlocked().isEmpty();
    // Only documents whose multipage type is non-zero offer this. The title says "Hide" while
    // enabled and the "LBHideFaceLayout" setting is off.
    if (action == QLatin1String("toggleFaceLayout:")) {
        const bool enabled = doc && doc->multipageType() != 0;
        item->setText(enabled && !defaults().boolForKey(QStringLiteral("LBHideFaceLayout"))
                          ? QStringLiteral("Hide Folded Document Layout")
                          : QStringLiteral("Show Folded Document Layout"));
        return enabled;
    }
    if (action == QLatin1String("useSelectedImageAsBackgroundAction:")) {
        const QList<LBGraphicPtr> selection = unlocked();
        // Exactly one unlocked selected graphic, and it must be an LBImage; this is the only test.
        return selection.size() == 1 && dynamic_cast<const LBImage*>(selection.first().get());
    }
    if (action == QLatin1String("destructiveDownsample:"))
        return canvas && pageHasImageFiles(*canvas);
    // Looks only at the document's current page.
    if (action == QLatin1String("clearBackgroundImageAction:"))
        return doc && doc->backgroundImage(doc->pageIndex()) != nullptr;
    // The picture's settings, as the layers view offers them: a picture and no placeholder.
    if (action == QLatin1String("backgroundImageSheetAction:"))
        return doc && doc->backgroundImage(doc->pageIndex()) != nullptr
               && !doc->hasBackgroundPlaceholder(doc->pageIndex());
    if (action == QLatin1String("cropWithShape:")) {
        // forWidget takes a non-const widget, so the const canvas is cast. A positive
        // crop-with-shape type enables the item.
        const CanvasResponder* responder =
            CanvasResponder::forWidget(const_cast<LBGraphicView*>(canvas));
        return responder && responder->cropWithShapeCommandType() > 0;
    }
    if (action == QLatin1String("defineBackgroundPlaceholderAction:"))
        return true;
    if (action == QLatin1String("clearBackgroundPlaceholderAction:"))
        return doc && doc->hasBackgroundPlaceholder(doc->pageIndex());
    // The canvas's own commands validate at the selected canvas, as when it has the focus.
    if (CanvasResponder::canvasSelectors().contains(action)) {
        // Any remaining canvas command is validated by the command canvas's responder, as when it
        // has the focus. No canvas or no responder disables it.
        CanvasResponder* responder = CanvasResponder::forWidget(const_cast<LBGraphicView*>(canvas));
        return responder && responder->validateMenuItem(item);
    }
    return false;
}

// Shows the layers pane only in design, and only when it is hidden. It answers the layers
// controller whether or not it was just shown, which may be null.
LayersPane* LBWindowController::openLayersPane()
{
    if (!_layersViewShown && _mode == DesignMode)
        layersButtonAction(nullptr);
    return _layersController.get();
}
