/*
 * Supplies the shapes library: each cell of its matrix yields new graphics, either built from a
 * recipe in a fixed table or read from a bundled graphics file. loadObjects fills one thumbnail
 * per cell from the Shape images. graphicsForCell turns a cell index into graphics through the
 * edit controller, so a cell's thumbnail and its graphics share one 0-based index. A recipe names
 * a shape class plus optional angle, stroke, modifier and arrow settings, and applyRecipe sets
 * each only where it differs from its "unset" default. awakeFromNib trims the library window to a
 * bare matrix before the common setup runs.
 */
#include "app/LBShapeController.h"

#include "document/LBDocument.h"
#include "platform/core/OutsideFile.h"
#include "platform/drawing/Image.h"
#include "platform/ui/SegmentedControl.h"
#include "shapes/LBArrowHead.h"
#include "shapes/LBLine.h"
#include "shapes/LBModifiedShape.h"
#include "shapes/LBRightTriangle.h"
#include "shapes/LBTriangle.h"
#include "window/LBEditController.h"

#include <QFile>
#include <QTreeView>

// ==== The cells ===========================================================================

const QList<LBShapeController::CellRecipe>& LBShapeController::cellTable()
{
    // Built once, on the first call, and shared from then on; the list index is the cell number,
    // as the trailing numbers show.
    static const QList<CellRecipe> table = [] {
        // Defaults mean "leave as created": angle -1, since 0 is a real angle, and zero stroke
        // width, modifier, arrow types and arrow size.
        const auto shape = [](const char* name, bool alternate = false, qint64 angle = -1) {
            CellRecipe recipe;
            recipe.className = QString::fromLatin1(name);
            recipe.alternate = alternate;
            recipe.angle = angle;
            return recipe;
        };
        CellRecipe polygon8 = shape("LBPolygon");
        polygon8.modifier1 = 8.0;
        CellRecipe arrowLine = shape("LBLine", false, 135);
        arrowLine.strokeWidth = 2.0;
        arrowLine.arrow1Type = LBLine::BarbedArrow;
        arrowLine.arrowSize = 0.75;
        // Copied after arrow1 is set, so cell 29 has barbed heads at both ends while cell 28 keeps
        // one.
        CellRecipe doubleArrowLine = arrowLine;
        doubleArrowLine.arrow2Type = LBLine::BarbedArrow;
        return QList<CellRecipe>{
            shape("LBRectangle"),                 // 0
            shape("LBCircle"),                    // 1
            shape("LBLine", false, 90),           // 2
            shape("LBLine", false, 0),            // 3
            shape("LBLine", false, 135),          // 4
            shape("LBLine", false, 45),           // 5
            shape("LBTriangle", false, 0),        // 6
            shape("LBTriangle", false, 180),      // 7
            shape("LBTriangle", false, 90),       // 8
            shape("LBTriangle", false, 270),      // 9
            shape("LBDiamond"),                   // 10
            shape("LBPolygon"),                   // 11
            polygon8,                             // 12
            shape("LBRoundedRect"),               // 13
            shape("LBRoundedRect", true),         // 14
            shape("LBSemiCircle"),                // 15
            shape("LBWedge"),                     // 16
            shape("LBStarPolygon", true),         // 17
            shape("LBStar"),                      // 18
            shape("LBStarPolygon"),               // 19
            shape("LBGear"),                      // 20
            shape("LBCross"),                     // 21
            shape("LBIsocelesTrapezoid"),         // 22
            shape("LBArcEndRect"),                // 23
            shape("LBFlowDocument"),              // 24
            shape("LBCloud"),                     // 25
            shape("LBRightTriangle", false, 180), // 26
            shape("LBArrowHead", false, 270),     // 27
            arrowLine,                            // 28
            doubleArrowLine,                      // 29
            shape("LBArrow"),                     // 30
            shape("LBArrow", true),               // 31
            shape("LBCurvedLine"),                // 32
            shape("LBOneRoundCorner"),            // 33
            shape("LBTwoRoundCorner"),            // 34
            shape("LBTwoRoundCorner2"),           // 35
            shape("LBThreeRoundCorner"),          // 36
            shape("LBReverseTwoRoundCorner"),     // 37
            shape("LBReverseRoundedRect"),        // 38
        };
    }();
    return table;
}

void LBShapeController::applyRecipe(LBGraphic& graphic, const CellRecipe& recipe)
{
    if (recipe.strokeWidth > 0.0)
        graphic.setStrokeLineWidth(recipe.strokeWidth);
    // A negative angle means none. The casts are tried in this order and the first match takes the
    // angle; a graphic of any other class ignores it.
    if (recipe.angle >= 0) {
        if (auto* line = dynamic_cast<LBLine*>(&graphic))
            line->setAngle(recipe.angle);
        else if (auto* triangle = dynamic_cast<LBTriangle*>(&graphic))
            triangle->setAngle(recipe.angle);
        else if (auto* right = dynamic_cast<LBRightTriangle*>(&graphic))
            right->setAngle(recipe.angle);
        else if (auto* head = dynamic_cast<LBArrowHead*>(&graphic))
            head->setAngle(recipe.angle);
    }
    // Only modified shapes take the modifier, e.g. 8.0 for cell 12; any other class ignores it.
    if (recipe.modifier1 > 0.0) {
        if (auto* modified = dynamic_cast<LBModifiedShape*>(&graphic))
            modified->setModifier1(recipe.modifier1);
    }
    // Arrow settings reach lines only. A zero type leaves that end as created, and one size serves
    // both ends, e.g. 0.75 for cells 28 and 29.
    if (auto* line = dynamic_cast<LBLine*>(&graphic)) {
        if (recipe.arrow1Type != 0)
            line->setArrow1Type(recipe.arrow1Type);
        if (recipe.arrow2Type != 0)
            line->setArrow2Type(recipe.arrow2Type);
        if (recipe.arrowSize > 0.0) {
            line->setArrow1Size(recipe.arrowSize);
            line->setArrow2Size(recipe.arrowSize);
        }
    }
}

QString LBShapeController::resourcePathForCell(qint64 cell)
{
    // Cells count from 0 and the resources from 1: cell 39 reads ":/shapes/Shape40".
    return QStringLiteral(":/shapes/Shape%1").arg(cell + 1);
}

// ==== The controller ======================================================================

std::unique_ptr<LBShapeController> LBShapeController::makeShapes()
{
    auto controller = std::make_unique<LBShapeController>();
    controller->initWithNibNamed(QStringLiteral("Shapes"));
    return controller;
}

void LBShapeController::awakeFromNib()
{
    // Cells are made as LBMatrixCell, and nothing may be dragged into the matrix; the outline view
    // and both controls are hidden before the shared setup runs.
    matrix()->setPrototype([] { return std::make_unique<LBMatrixCell>(); });
    matrix()->setAcceptsDrags(false);
    outlineView()->hide();
    collectionControl()->hide();
    graphicControl()->hide();
    commonAwakeFromNib();
}

QString LBShapeController::preferenceKeyOfType(qint64 kind) const
{
    switch (kind) {
    case SelectedRowPreference: return QStringLiteral("Shapes Collection Index");
    case OutlineHeightPreference: return QStringLiteral("Shapes Outline Height");
    case CellSizePreference: return QStringLiteral("Shape Cell Size");
    // Any other kind has no stored preference and gets an empty key.
    default: return QString();
    }
}

void LBShapeController::loadObjects()
{
    _objects.clear();
    _names.clear();
    _thumbnails.clear();
    // n counts from 1 to match the image names. A missing image still appends an empty thumbnail,
    // so thumbnail n-1 stays with cell n-1. The objects and names lists are left empty.
    for (qint64 n = 1; n <= CellCount; ++n) {
        const platform::ImagePtr picture =
            platform::Image::imageNamed(QStringLiteral("Shape%1").arg(n));
        _thumbnails.append(picture ? LBLibraryThumbnail::fromImage(picture->forcedBitmapImageRep())
                                   : LBLibraryThumbnail());
    }
}

QList<LBGraphicPtr> LBShapeController::graphicsForCell(qint64 cell)
{
    LBEditController* edit = editController();
    // With no edit controller, or a cell outside 0 to CellCount-1, the cell gives no graphics.
    if (!edit || cell < 0 || cell >= CellCount)
        return {};
    if (cell < FirstResourceCell) {
        const CellRecipe& recipe = cellTable().at(cell);
        // The alternate flag asks for variant 1 of the class, otherwise variant 0.
        const LBGraphicPtr shape =
            edit->createShapeOfClass(recipe.className, recipe.alternate ? 1 : 0);
        if (!shape)
            return {};
        applyRecipe(*shape, recipe);
        return {shape};
    }
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(resourcePathForCell(cell), platform::FileBound::ListFile);
    if (!bytes)
        return {};
    const std::optional<LBDocument::GraphicsList> list = LBDocument::graphicsForData(*bytes);
    // Data that fails to parse, or that holds pages rather than loose graphics, gives nothing.
    if (!list || list->isPages)
        return {};
    // Each loaded graphic takes the edit controller's default shape settings before it is
    // returned.
    for (const LBGraphicPtr& graphic : list->graphics)
        edit->applyDefaultShapeSettingsToGraphic(*graphic);
    return list->graphics;
}
