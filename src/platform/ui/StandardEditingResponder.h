#pragma once

// The Edit menu's commands for a text field or a list that has the focus, as the field or
// the list does them with its own keys: in a text field (a line edit) Undo, Redo, Cut,
// Copy, Paste, Delete, Select All and Deselect All act on its text; in a list (an item
// view) Copy puts the selected rows' texts on the clipboard, one a line in row order,
// Select All selects every row where several rows may be selected, and Deselect All
// clears the selection. Each item is enabled only where it would act. One responder per
// widget, made on first use and owned by the widget (a child object).

#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/Responder.h"

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace platform {

class VELTRIN_PLATFORM_EXPORT StandardEditingResponder : public QObject, public Responder
{
    Q_OBJECT
public:
    // The widget's responder, made on first use; nullptr for a widget that is neither a line
    // edit nor an item view.
    static StandardEditingResponder* forWidget(QWidget* widget);

    bool validateMenuItem(QAction* item) override;

private:
    StandardEditingResponder(QLineEdit* field, QAbstractItemView* list, QWidget* widget);
    void registerFieldCommands();
    void registerListCommands();
    bool validateField(const QString& selector) const;
    bool validateList(const QString& selector) const;
    void copyRows() const;

    QPointer<QLineEdit> _field;
    QPointer<QAbstractItemView> _list;
};

} // namespace platform
