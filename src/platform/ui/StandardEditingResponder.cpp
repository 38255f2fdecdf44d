/*
 * Gives a line edit or an item view the Edit menu's commands through a responder that is a child
 * object of that widget. forWidget returns the responder already among the widget's direct
 * children, or makes one, and the constructor registers either the field's or the list's commands
 * by selector. validateMenuItem first resets the Undo and Redo titles, then asks validateField or
 * validateList whether the item would act. The widget is held through QPointers, so each command
 * checks it is still there before using it.
 */
#include "platform/ui/StandardEditingResponder.h"

#include "platform/ui/Pasteboard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <map>

namespace platform {

StandardEditingResponder* StandardEditingResponder::forWidget(QWidget* widget)
{
    // A widget can pass as at most one of these, so exactly one pointer is set once the check
    // below is passed.
    auto* field = qobject_cast<QLineEdit*>(widget);
    auto* list = qobject_cast<QAbstractItemView*>(widget);
    if (!field && !list)
        return nullptr;
    // Searching only direct children keeps a responder that belongs to a child widget from being
    // returned for its parent, which keeps one responder per widget.
    if (auto* existing =
            widget->findChild<StandardEditingResponder*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    // The widget becomes the Qt parent, so the responder is deleted along with it.
    return new StandardEditingResponder(field, list, widget);
}

StandardEditingResponder::StandardEditingResponder(QLineEdit* field, QAbstractItemView* list,
                                                   QWidget* widget)
    : QObject(widget), _field(field), _list(list)
{
    // The list pointer is non-null whenever the field is null, since forWidget returns before
    // construction when both casts fail.
    if (field)
        registerFieldCommands();
    else
        registerListCommands();
}

void StandardEditingResponder::registerFieldCommands()
{
    // run is a pointer to a QLineEdit member that takes no arguments; each command calls it on the
    // field if the field still exists and ignores the sender argument.
    const auto command = [this](const char* selector, auto run) {
        addCommand(QLatin1String(selector), [this, run](QObject*) {
            if (_field)
                (_field->*run)();
        });
    };
    command("undo:", &QLineEdit::undo);
    command("redo:", &QLineEdit::redo);
    command("cut:", &QLineEdit::cut);
    command("copy:", &QLineEdit::copy);
    command("paste:", &QLineEdit::paste);
    command("delete:", &QLineEdit::del);
    command("selectAll:", &QLineEdit::selectAll);
    command("deselectAll:", &QLineEdit::deselect);
}

void StandardEditingResponder::registerListCommands()
{
    // A list gets only these three selectors, so undo, redo, cut, paste and delete are never
    // registered for it.
    addCommand(QStringLiteral("copy:"), [this](QObject*) { copyRows(); });
    addCommand(QStringLiteral("selectAll:"), [this](QObject*) {
        if (_list)
            _list->selectAll();
    });
    addCommand(QStringLiteral("deselectAll:"), [this](QObject*) {
        if (_list && _list->selectionModel())
            _list->selectionModel()->clearSelection();
    });
}

bool StandardEditingResponder::validateMenuItem(QAction* item)
{
    const QString selector = actionSelector(item);
    // The items may still carry the name of a design's last step.
    if (selector == QLatin1String("undo:"))
        item->setText(QStringLiteral("Undo"));
    else if (selector == QLatin1String("redo:"))
        item->setText(QStringLiteral("Redo"));
    // A responder whose widget has been deleted, or a selector that neither check knows, leaves
    // the item disabled.
    return _field ? validateField(selector) : _list ? validateList(selector) : false;
}

bool StandardEditingResponder::validateField(const QString& selector) const
{
    // Being editable governs undo, redo, cut, paste and delete; copy, Select All and Deselect All
    // also work on a read-only field.
    const bool editable = !_field->isReadOnly() && _field->isEnabled();
    // A password's text is not given away.
    const bool shown = _field->echoMode() == QLineEdit::Normal;
    const bool selected = _field->hasSelectedText();
    if (selector == QLatin1String("undo:"))
        return editable && _field->isUndoAvailable();
    if (selector == QLatin1String("redo:"))
        return editable && _field->isRedoAvailable();
    if (selector == QLatin1String("cut:"))
        return editable && shown && selected;
    if (selector == QLatin1String("copy:"))
        return shown && selected;
    if (selector == QLatin1String("paste:")) {
        // Paste is checked against the system clipboard at the moment of validation, so the item
        // follows whatever another program last put there.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return editable && data && data->hasText();
    }
    if (selector == QLatin1String("delete:"))
        return editable && selected;
    if (selector == QLatin1String("selectAll:"))
        return !_field->text().isEmpty();
    if (selector == QLatin1String("deselectAll:"))
        return selected;
    return false;
}

bool StandardEditingResponder::validateList(const QString& selector) const
{
    const QItemSelectionModel* selection = _list->selectionModel();
    const bool anySelected = selection && selection->hasSelection();
    if (selector == QLatin1String("copy:") || selector == QLatin1String("deselectAll:"))
        return anySelected;
    if (selector == QLatin1String("selectAll:")) {
        const QAbstractItemView::SelectionMode mode = _list->selectionMode();
        const QAbstractItemModel* model = _list->model();
        // Select All needs a mode that allows more than one selected row and at least one row
        // under the root index; SingleSelection and NoSelection disable it.
        return (mode == QAbstractItemView::MultiSelection
                || mode == QAbstractItemView::ExtendedSelection
                || mode == QAbstractItemView::ContiguousSelection)
               && model && model->rowCount(_list->rootIndex()) > 0;
    }
    return false;
}

void StandardEditingResponder::copyRows() const
{
    if (!_list || !_list->selectionModel())
        return;
    // Row by row, as the list shows them: the texts of a row's selected cells, tab
    // separated.
    std::map<int, std::map<int, QString>> rows;
    // The ordered maps sort first by row and then by column, whatever order selectedIndexes
    // returns. A row with columns 0 and 2 selected yields their two texts joined by a single tab,
    // with no empty field in between.
    for (const QModelIndex& index : _list->selectionModel()->selectedIndexes()) {
        // Only indexes directly under the root index count, so the child rows of a tree are left
        // out.
        if (index.parent() == _list->rootIndex())
            rows[index.row()][index.column()] = index.data(Qt::DisplayRole).toString();
    }
    // When nothing under the root is selected, the clipboard is left as it was.
    if (rows.empty())
        return;
    QStringList lines;
    for (const auto& [row, cells] : rows) {
        QStringList texts;
        for (const auto& [column, text] : cells)
            texts.append(text);
        lines.append(texts.join(u'\t'));
    }
    Pasteboard& pasteboard = Pasteboard::generalPasteboard();
    // Only the string type is declared, so the clipboard receives plain text: one line per row,
    // joined by newlines.
    pasteboard.declareTypes({StringPboardType});
    pasteboard.setString(lines.join(u'\n'), StringPboardType);
}

} // namespace platform
