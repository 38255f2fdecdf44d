#pragma once

// A label design holding one text box with a merge field, the way a user's first design does:
// what the journeys through preview and export start from.

#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "merge/LBMergeServices.h"
#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"

#include <QFont>

#include <memory>

// The box at (12, 12), 200 × 40, shows `shown` in DejaVu Sans 12 and merges `field`.
inline std::unique_ptr<LBDocument> designWithFieldBox(const QString& field, const QString& shown)
{
    auto design = std::make_unique<LBDocument>();
    platform::AttributedString text(
        shown, {{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 12)}});
    text.addAttribute(LBQFieldAttributeName, LBMergeServices::fieldAttributeForFieldString(field),
                      platform::Range(0, text.length()));
    auto box = std::make_shared<LBTextArea>();
    box->setContents(text);
    box->setBounds(QRectF(12, 12, 200, 40));
    design->undoManager()->beginUndoGrouping();
    design->insertGraphic(box, 0, 1);
    design->undoManager()->endUndoGrouping();
    return design;
}
