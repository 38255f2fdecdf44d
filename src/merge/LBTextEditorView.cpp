/*
 * A plain text editor for a label's text box, shown opaque over the sheet: it owns its text
 * storage, lays lines out at the box's width and draws a thin edge around itself. Pasting to match
 * style puts only the clipboard's characters in, at the current typing attributes, and the menu
 * item for it is enabled only when the clipboard offers plain text or RTFD.
 */
#include "merge/LBTextEditorView.h"

#include "platform/text/AttributedString.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Pasteboard.h"

#include <QPainter>
#include <QPen>

namespace {

// What the clipboard offers for a paste that matches style, in order of preference.
const QStringList PlainPasteTypes = {platform::StringPboardType, platform::RTFDPboardType};

} // namespace

LBTextEditorView::LBTextEditorView(const QRectF& frame, QWidget* parent)
    : platform::TextView(frame, parent), _storage(std::make_unique<platform::TextStorage>())
{
    // The view's layout manager lays out the owned storage, so edits to the storage show in this
    // view.
    _storage->addLayoutManager(layoutManager());
    // Lines break at the label box's width, as they do on the sheet.
    textContainer()->setContainerSize(QSizeF(frame.width(), 10000000));
}

LBTextEditorView::~LBTextEditorView() = default;

void LBTextEditorView::pasteAndMatchStyle()
{
    const platform::Pasteboard& pasteboard = platform::Pasteboard::generalPasteboard();
    const QString type = pasteboard.availableTypeFromArray(PlainPasteTypes);
    // Neither plain text nor RTFD is on the clipboard: the ordinary paste() handles it instead.
    if (type.isEmpty()) {
        paste();
        return;
    }
    guardedPaste([this, &pasteboard, &type] {
        const platform::Range range = rangeForUserTextChange();
        if (!acceptsPasteFrom(pasteboard, range))
            return false;
        QString plain;
        // Plain text is preferred because it comes first in PlainPasteTypes; rich text gives up
        // everything but its characters.
        if (type == platform::StringPboardType) {
            plain = pasteboard.stringForType(type);
        } else if (const std::optional<platform::AttributedString> rich =
                       pasteboard.attributedString(nullptr)) {
            plain = rich->string();
        }
        if (!acceptsPastedLength(plain.size(), range)
            || !replaceCharactersAsUser(range,
                                        platform::AttributedString(plain, typingAttributes())))
            return false;
        setUndoActionName(pasteActionName());
        return true;
    });
}

// Only paste-and-match-style depends on the clipboard; every other item stays enabled.
bool LBTextEditorView::validateMenuItem(MenuAction action) const
{
    if (action == MenuAction::PasteAndMatchStyle)
        return !platform::Pasteboard::generalPasteboard()
                    .availableTypeFromArray(PlainPasteTypes)
                    .isEmpty();
    return true;
}

void LBTextEditorView::paintEvent(QPaintEvent* event)
{
    {
        // Opaque over the label's text on the sheet below.
        QPainter background(this);
        background.fillRect(rect(), Qt::white);
    }
    platform::TextView::paintEvent(event);
    // The edge: the thinnest line the screen draws, at every zoom.
    QPainter painter(this);
    QPen pen(Qt::black, 0.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel so the one-pixel line lies inside the widget's rectangle rather than
    // being half clipped at its edges.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
