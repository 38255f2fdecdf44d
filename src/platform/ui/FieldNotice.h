#pragma once

#include "platform/core/VeltrinPlatformExport.h"

// What a window says of the text typed into one of its fields when it refused it: a short
// plain-text message right under the field (above it when the window has no room below),
// over the controls there, which clicks still reach. A window says one thing at a time: a
// new notice replaces the last. The notice stays until the user types in that field
// again, the field goes out of sight, or the window takes it back (hide()).

class QString;
class QWidget;

namespace platform {

class VELTRIN_PLATFORM_EXPORT FieldNotice
{
public:
    FieldNotice() = delete;

    // Says the message of the field (a line edit, or a combo box whose text is typed).
    static void show(QWidget* field, const QString& message);
    // Takes back what the field's window says of that field; nothing for another field's.
    static void hide(QWidget* field);
    // Takes back whatever the window says.
    static void hideInWindow(QWidget* window);
    // What the field's window says of the field now; empty while it says nothing of it.
    static QString text(const QWidget* field);

    // What a window says of a number field's text that is no number in the field's range:
    // 'The width cannot be "1e308": type a number above 0 and up to 200 in.' `what` names
    // the value, the bounds are as the field shows them (the highest with its unit) and
    // each belongs to the range or not; an empty text is said to be empty. A whole number
    // is asked for when `whole` is set.
    enum class Bound { Included, Excluded };
    static QString numberMessage(const QString& what, const QString& typed, const QString& lowest,
                                 const QString& highest, Bound lowestIs = Bound::Included,
                                 Bound highestIs = Bound::Included, bool whole = false);
};

} // namespace platform
