/*
 * Builds the document window's menu bar as plain data: each menu is a titled list of item specs,
 * and each item names its title, the selector string the window dispatches on, an optional
 * keyboard shortcut and a tag. defaultTable assembles the standard six menus afresh on every call.
 * table hands out one shared, program-long list that starts empty and holds only what callers put
 * into it, so anything that reads it sees nothing until some caller has filled it. Separators are
 * item specs left at their defaults.
 */
#include "window/WindowMenus.h"

namespace WindowMenus {

namespace {
// Titles are read as UTF-8 because some hold "…", while selectors and shortcuts are plain ASCII
// and read as Latin-1. An omitted shortcut becomes an empty string, meaning the item has no key.
// The tag is the only thing that tells apart items sending the same selector. For example, "Import
// Text Records…" and "Import Comma-Separated Records…" both send importText: with tags 0 and 1,
// and the two text-box items send createTextBoxAction: with tags 1 and 2.
platform::MenuItemSpec item(const char* title, const char* selector, const char* shortcut = "",
                            qint64 tag = 0)
{
    platform::MenuItemSpec spec;
    spec.title = QString::fromUtf8(title);
    spec.selector = QString::fromLatin1(selector);
    spec.shortcut = QString::fromLatin1(shortcut);
    spec.tag = tag;
    return spec;
}

// The items are moved into the spec rather than copied, since each list is built inline once and
// used nowhere else.
platform::MenuSpec menu(const QString& title, QList<platform::MenuItemSpec> items)
{
    platform::MenuSpec spec;
    spec.title = title;
    spec.items = std::move(items);
    return spec;
}

// A value-initialized item spec with no title, selector or shortcut is what these tables use as
// the divider between groups of items.
platform::MenuItemSpec separator()
{
    return {};
}
} // namespace

// Returns a new list on each call, so a caller may edit its copy without touching later results.
// The "&" in each menu title marks the letter Qt underlines as the menu's keyboard mnemonic. Items
// with a selector but no shortcut, such as "Revert to Saved", can be reached only through the
// menu.
QList<platform::MenuSpec> defaultTable()
{
    return {
        menu(QStringLiteral("&File"),
             {item("Close", "performClose:", "Ctrl+W"), item("Save", "saveDocument:", "Ctrl+S"),
              item("Save As…", "saveDocumentAs:", "Ctrl+Shift+S"),
              item("Revert to Saved", "revertDocumentToSaved:"),
              item("Downsample Images Permanently…", "destructiveDownsample:"), separator(),
              item("Change Layout…", "openLayoutSheet:"), separator(),
              item("Import Text Records…", "importText:"),
              item("Import Comma-Separated Records…", "importText:", "", 1),
              item("Clear Imported Text", "clearImportText:"), separator(),
              item("Export…", "exportAction:", "Ctrl+E"),
              item("Printer Calibration…", "openPrinterCalibrationSheet:"),
              item("Print One Copy", "printOneCopy:"), item("Print Online…", "printOnline:"),
              item("Print…", "prePrintAction:", "Ctrl+P")}),
        menu(QStringLiteral("&Edit"),
             {item("Undo", "undo:", "Ctrl+Z"), item("Redo", "redo:", "Ctrl+Shift+Z"), separator(),
              item("Cut", "cut:", "Ctrl+X"), item("Copy", "copy:", "Ctrl+C"),
              item("Paste", "paste:", "Ctrl+V"), item("Delete", "delete:"),
              item("Duplicate", "duplicate:", "Ctrl+D"), separator(),
              item("Select All", "selectAll:", "Ctrl+A"),
              item("Deselect All", "deselectAll:", "Ctrl+Shift+A")}),
        menu(QStringLiteral("&Insert"),
             {item("Text Box", "createTextBoxAction:", "Ctrl+T", 1),
              item("Curved Text Box", "createTextBoxAction:", "", 2),
              item("Add Text to Shape", "shapeWithTextAction:"), separator(),
              item("Shape", "insertShapeAction:"), item("Photo", "insertPhotoAction:"),
              item("iCorbeil Image", "insertiCorbeilImageAction:"),
              item("Image File…", "importAction:", "Ctrl+Shift+I")}),
        menu(QStringLiteral("&Arrange"),
             {item("Bring to Front", "bringToFront:", "Ctrl+Shift+F"),
              item("Bring Forward", "bringForward:", "Ctrl+F"),
              item("Send Backward", "sendBackward:", "Ctrl+B"),
              item("Send to Back", "sendToBack:", "Ctrl+Shift+B"),
              separator(),
              item("Group", "group:", "Ctrl+G"),
              item("Ungroup", "ungroup:", "Ctrl+Shift+G"),
              item("Lock", "lock:", "Ctrl+L"),
              item("Unlock", "unlock:", "Ctrl+Shift+L"),
              separator(),
              item("Align Left Edges", "alignLeftEdges:"),
              item("Align Right Edges", "alignRightEdges:"),
              item("Align Top Edges", "alignTopEdges:"),
              item("Align Bottom Edges", "alignBottomEdges:"),
              item("Align Horizontal Centres", "alignHorizontalCenters:"),
              item("Align Vertical Centres", "alignVerticalCenters:"),
              item("Make Same Width", "makeSameWidth:"),
              item("Make Same Height", "makeSameHeight:"),
              item("Natural Size", "makeNaturalSize:"),
              separator(),
              item("Move…", "moveGraphicsAction:"),
              item("Crop", "cropUncrop:"),
              item("Crop with Shape", "cropWithShape:"),
              separator(),
              item("Define as Placeholder", "defineAsPlaceholder:"),
              item("Placeholder Settings…", "editPlaceholderSettings:")}),
        menu(QStringLiteral("&Page"),
             {item("Background Image Settings…", "backgroundImageSheetAction:"),
              item("Use Selected Image as Background", "useSelectedImageAsBackgroundAction:"),
              item("Clear Background Image", "clearBackgroundImageAction:"),
              item("Define Background Placeholder", "defineBackgroundPlaceholderAction:"),
              item("Clear Background Placeholder", "clearBackgroundPlaceholderAction:"),
              separator(), item("Hide Folded Document Layout", "toggleFaceLayout:")}),
        menu(QStringLiteral("&View"), {item("Design", "switchToDesignMode:"),
                                       item("Preview", "switchToViewMode:"),
                                       separator(),
                                       item("Actual Size", "zoomToActualSize:"),
                                       item("Zoom In", "zoomIn:", "Ctrl++; Ctrl+="),
                                       item("Zoom Out", "zoomOut:", "Ctrl+-"),
                                       separator(),
                                       item("Rulers", "toggleRulers:", "Ctrl+R"),
                                       item("Hide Grid", "hideGrid:"),
                                       item("Show Grid Above Artwork", "toggleGridAbove:"),
                                       item("Show Grid Below Artwork", "toggleGridBelow:"),
                                       item("Snap to Grid", "snapToGrid:"),
                                       item("Grid Settings…", "gridSettingsAction:"),
                                       item("Show Alignment Guides", "drawAlignmentGuides:"),
                                       item("Trim To Page", "trimToPageAction:"),
                                       item("Show Postal Guidelines", "postalGuidelinesAction:"),
                                       separator(),
                                       item("Text Library", "toggleTextPanel:"),
                                       separator(),
                                       item("Hide Toolbar", "toggleToolbar:"),
                                       item("Customise Toolbar…", "customizeToolbar:")}),
    };
}

// The function-local static is built on the first call, which C++ makes happen once even across
// threads. It is returned by reference, so whatever one caller stores there is what every later
// caller sees. It starts empty rather than from defaultTable, so it holds no menus until some
// caller fills it.
QList<platform::MenuSpec>& table()
{
    static QList<platform::MenuSpec> theTable;
    return theTable;
}

} // namespace WindowMenus
