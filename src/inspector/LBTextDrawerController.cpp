/*
 * Keeps a reorderable library of saved text boxes in an SQL store and serves it to a drawer table.
 * The store opens lazily on first use and is seeded from a bundled property list when the file is
 * new. Each record's row text and height are built on first request and cached in _display. Rows
 * past the first screen are measured in timer batches tied to a generation count, and every reload
 * restarts that count. Double-click, delete, drag-out and drop change or read the store, then
 * reload the whole list from it through finishChange().
 */
#include "inspector/LBTextDrawerController.h"

#include "inspector/LBTextDrawerTableView.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SqlStore.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Pasteboard.h"
#include "window/LBEditController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QRawFont>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// When true, deleting asks first; "Delete without asking" sets it to false.
const QString kConfirmDeleteKey = QStringLiteral("Confirm Delete Text Object");
// The program's sample text boxes the library starts with: a property list holding a list
// of graphics-list dictionaries, one an item.
const QString kSeedResource = QStringLiteral(":/library/Text Library.plist");

// Texts in the list are never shown larger than this.
constexpr double kMaximumListedPointSize = 72.0;

// The schema, version by version.
const QList<platform::SqlStore::Migration>& migrations()
{
    // A single migration creates the table. "index" is quoted because INDEX is an SQL keyword.
    // textData holds graphics data that LBDocument::graphicsForData() reads.
    static const QList<platform::SqlStore::Migration> list = {
        {QStringLiteral("CREATE TABLE TextObject (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "\"index\" INTEGER NOT NULL DEFAULT 0, textData BLOB)")},
    };
    return list;
}

// Looks the key up in the "DialogStrings" table.
QString dialogString(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

// A pixel size is taken as points when no point size is set, for example pixelSize 16 gives 16.
// With neither set, 12 is used.
double pointSizeOf(const QFont& font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return 12.0;
}

// The height of a font's ascender above its descender, in points; each font measured once.
double lineHeightOf(const QFont& font)
{
    // Static, so it is shared by every controller and never cleared.
    static QHash<QString, double> measured;
    const double size = pointSizeOf(font);
    // The size is part of the key, so one family at two sizes gets two entries.
    const QString key = font.key() + QLatin1Char('/') + QString::number(size);
    const auto found = measured.constFind(key);
    if (found != measured.constEnd())
        return *found;
    QRawFont raw = QRawFont::fromFont(font);
    // For example, a 12 point font that fails to load gives 14.4.
    double height = size * 1.2; // a font that does not load: a usual line
    if (raw.isValid()) {
        // Points are used as pixels here, so ascent plus descent come back in the same units as
        // size.
        raw.setPixelSize(size);
        height = raw.ascent() + raw.descent();
    }
    measured.insert(key, height);
    return height;
}

// Returns an empty display (null text) when the record is not a text area, has no contents, or
// holds empty text.
LBTextDrawerController::RowDisplay displayOf(const LBTextDrawerController::TextObject& object)
{
    LBTextDrawerController::RowDisplay display;
    const auto textArea =
        std::dynamic_pointer_cast<LBTextArea>(LBTextDrawerController::textObjectForObject(object));
    if (!textArea || !textArea->contents())
        return display;
    platform::AttributedString text = textArea->contents()->attributedString();
    if (text.isEmpty())
        return display;
    // The first character's font sets the row height. Without a font attribute there, the default
    // font is used.
    const QVariant first = text.attribute(platform::FontAttributeName, 0);
    QFont font = first.metaType() == QMetaType::fromType<QFont>()
                     ? first.value<QFont>()
                     : platform::AttributedString::defaultFont();
    // The whole text is then set in the first font capped at 72, not only its large runs. For
    // example, a 96 point heading turns the row into 72 points throughout.
    if (pointSizeOf(font) > kMaximumListedPointSize) {
        font.setPointSizeF(kMaximumListedPointSize);
        text.addAttribute(platform::FontAttributeName, QVariant::fromValue(font),
                          platform::Range(0, text.length()));
    }
    // One line a row: line breaks read as spaces. Each space stands where its break stood,
    // in the break's attributes, so the runs stay as they are: the text is built in one pass
    // and the runs copied over, rather than the runs rebuilt for every break.
    QString string = text.string();
    bool hasBreak = false;
    for (qsizetype i = 0; i < string.size(); ++i) {
        const QChar c = string.at(i);
        // Covers LF, CR, and U+2028 and U+2029. One character is swapped for one, so the attribute
        // ranges still line up.
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)) {
            string[i] = u' ';
            hasBreak = true;
        }
    }
    if (hasBreak) {
        platform::AttributedString oneLine(string);
        // The stop flag is never set, so every run is copied.
        const auto copyRun = [&](const QVariantMap& attributes, const platform::Range& range,
                                 bool&) { oneLine.setAttributes(attributes, range); };
        text.enumerateAttributesInRange(platform::Range(0, text.length()), copyRun);
        text = std::move(oneLine);
    }
    display.text = std::make_shared<platform::AttributedString>(std::move(text));
    // Six points of padding go over the line, for example 14.4 + 6 = 20.4 for an unloadable 12
    // point font.
    display.height = lineHeightOf(font) + 6.0;
    return display;
}

} // namespace

LBTextDrawerController::LBTextDrawerController(QObject* parent) : QObject(parent)
{
    // The view must exist before reloadTable(), which returns early without a table. loadObjects()
    // opens the store through store().
    buildView();
    loadObjects();
    reloadTable();
}

LBTextDrawerController::~LBTextDrawerController()
{
    // The edit controller is detached only when both pointers are set.
    if (_editControllerObject && _editController)
        _editController->setTextDrawerController(nullptr, {});
    // _mainView is created without a parent in buildView(), so the controller deletes it.
    delete _mainView;
}

void LBTextDrawerController::buildView()
{
    _mainView = new QWidget;
    _mainView->setObjectName(QStringLiteral("TextDrawer"));
    auto* layout = new QVBoxLayout(_mainView);
    layout->setContentsMargins(0, 0, 0, 0);
    _tableView = new LBTextDrawerTableView(_mainView);
    layout->addWidget(_tableView);
    // The table calls back into this controller for its rows, heights and drags.
    _tableView->setController(this);
}

QWidget* LBTextDrawerController::mainView()
{
    return _mainView;
}

void LBTextDrawerController::setEditController(LBEditController* controller)
{
    // A different controller being replaced is detached first. Passing null only detaches.
    if (_editControllerObject && _editController && _editController != controller)
        _editController->setTextDrawerController(nullptr, {});
    _editController = controller;
    _editControllerObject = controller;
    if (controller) {
        // The edit controller reports zoom changes through this callback.
        controller->setTextDrawerController(this, [this](double zoom) { setZoomFactor(zoom); });
    }
}

void LBTextDrawerController::setZoomFactor(double zoomFactor)
{
    // Used for text boxes inserted by double-click and for dragged graphics.
    _zoomFactor = zoomFactor;
}

// ==== The store ==========================================================================

QString LBTextDrawerController::libraryPath()
{
    // Joined without a separator, so the support path must end with one.
    return LBProcessState::applicationSupportPath() + QStringLiteral("Text Library");
}

platform::SqlStore* LBTextDrawerController::store()
{
    // Opens at most once. After a failed open, the store stays null, and the actions that need it
    // do nothing.
    if (!_storeTried)
        openStore();
    return _store.get();
}

bool LBTextDrawerController::openStore()
{
    _storeTried = true;
    const QString path = libraryPath();
    // Taken before opening, to tell a new library from an existing one below.
    const bool existed = platform::itemExists(path);
    if (!existed)
        platform::makeFolders(QFileInfo(path).absolutePath());
    auto opened = std::make_unique<platform::SqlStore>();
    platform::Error error;
    if (opened->open(path, migrations(), &error) != platform::SqlStore::OpenStatus::Open) {
        opened.reset();
        // Only a file made just now goes again; one that was there is left as it is.
        if (!existed)
            platform::removeFile(path);
        _storeFailed = true;
        presentError(dialogString("The text library couldn't be opened."), error);
        return false;
    }
    // A seeding failure is reported, but the opened store is kept and used.
    if (!existed && !seedStore(*opened, &error))
        presentError(dialogString("The sample texts couldn't be added to the text library."),
                     error);
    _store = std::move(opened);
    return true;
}

bool LBTextDrawerController::seedStore(platform::SqlStore& store, platform::Error* error)
{
    QString reason;
    std::optional<QVariant> seed;
    // A null read means the resource could not be read, with reason filled in.
    if (const QByteArray bytes = platform::readFile(kSeedResource, &reason); !bytes.isNull())
        seed = platform::PropertyList::read(bytes, &reason);
    if (!seed || seed->typeId() != QMetaType::QVariantList)
        return platform::Error::fail(
            error, platform::SqlStoreErrorDomain, 0,
            QStringLiteral("The sample texts do not read: %1").arg(reason));
    platform::SqlStore::Transaction transaction(store, error);
    if (!transaction.isActive())
        return false;
    // Only inserted entries take an index, so [map, string, map] gives 0 and 1.
    qint64 index = 0;
    // All inserts share one transaction. The first failure returns without committing.
    for (const QVariant& entry : seed->toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        if (!store.execute(QStringLiteral("INSERT INTO TextObject (\"index\", textData) "
                                          "VALUES (?, ?)"),
                           {index++, platform::PropertyList::toText(entry)}, error))
            return false;
    }
    return transaction.commit(error);
}

void LBTextDrawerController::loadObjects()
{
    // Cleared first, so a failed read leaves an empty list.
    _objects.clear();
    _display.clear();
    platform::SqlStore* sql = store();
    if (!sql)
        return;
    platform::Error error;
    QList<TextObject> fetched;
    // Ties in "index" keep the order the rows were added in.
    const bool ok = sql->forEachRow(
        QStringLiteral("SELECT id, \"index\", textData FROM TextObject ORDER BY \"index\", id"), {},
        [&fetched](const platform::SqlStore::Row& row) {
            // Columns are read by position in the SELECT order.
            fetched.append(TextObject{row.integer(0), row.integer(1), row.value(2).toByteArray()});
        },
        &error);
    if (!ok) {
        presentError(dialogString("The text library couldn't be read."), error);
        return;
    }
    _objects = std::move(fetched);
    // Each row's text is read when it is first shown or measured (see reloadTable()).
    _display = QList<std::optional<RowDisplay>>(_objects.size());
}

// No range check here: callers must pass a valid row. The result is built on first call and cached
// in _display.
const LBTextDrawerController::RowDisplay& LBTextDrawerController::displayOfRow(qint64 row) const
{
    std::optional<RowDisplay>& display = _display[row];
    if (!display)
        display = displayOf(_objects.at(row));
    return *display;
}

double LBTextDrawerController::shownHeightOfRow(qint64 row) const
{
    if (row < 0 || row >= _display.size())
        return 12.0;
    // A row past the first screen that has not been read yet gets ProvisionalRowHeight, so opening
    // the list does not read every record at once.
    return row < FirstScreenRows || _display.at(row) ? heightOfRow(row) : ProvisionalRowHeight;
}

void LBTextDrawerController::measureRows(qint64 from, qint64 generation)
{
    // A reload since scheduling changes _generation, which ends this chain.
    if (generation != _generation || !_tableView)
        return;
    const qint64 to = std::min<qint64>(from + MeasuredRowsPerTurn, _objects.size());
    for (qint64 row = from; row < to; ++row)
        _tableView->setHeightOfRow(row, heightOfRow(row));
    if (to < _objects.size()) {
        // Yields to the event loop between batches. Because the timer's context is this, the
        // callback does not run once this is destroyed.
        QTimer::singleShot(0, this, [this, to, generation] { measureRows(to, generation); });
    }
}

std::shared_ptr<LBGraphic> LBTextDrawerController::textObjectForObject(const TextObject& object)
{
    // The first graphic of a plain list is returned. For pages, the first graphic of the first
    // non-empty layer is returned, scanning in page order.
    if (object.textData.isEmpty())
        return nullptr;
    const std::optional<LBDocument::GraphicsList> list =
        LBDocument::graphicsForData(object.textData);
    if (!list)
        return nullptr;
    if (!list->isPages)
        return list->graphics.value(0);
    for (const LBDocument::Page& page : list->pages) {
        for (const LBDocument::Layer& layer : page) {
            if (!layer.isEmpty())
                return layer.first();
        }
    }
    return nullptr;
}

// Sets each id's index to its position in rowIds and writes only indexes that differ from the
// loaded _objects. For example, loaded 3→0, 7→1, 9→2 with order [7,3,9] updates 7 and 3 only. This
// needs an open _store and should run before loadObjects() refreshes _objects.
bool LBTextDrawerController::renumber(const QList<qint64>& rowIds, platform::Error* error)
{
    QHash<qint64, qint64> current;
    for (const TextObject& object : std::as_const(_objects))
        current.insert(object.rowId, object.index);
    for (qsizetype i = 0; i < rowIds.size(); ++i) {
        const auto found = current.constFind(rowIds.at(i));
        if (found != current.constEnd() && *found == i)
            continue;
        if (!_store->execute(QStringLiteral("UPDATE TextObject SET \"index\" = ? WHERE id = ?"),
                             {qint64(i), rowIds.at(i)}, error))
            return false;
    }
    return true;
}

bool LBTextDrawerController::finishChange(bool ok, const platform::Error& error)
{
    if (!ok)
        presentError(dialogString("The text library couldn't be updated."), error);
    // The list is reloaded on success and failure alike, so it always matches what the store
    // holds.
    loadObjects();
    reloadTable();
    return ok;
}

void LBTextDrawerController::presentError(const QString& message,
                                          const platform::Error& error) const
{
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = error.description;
    alert.buttons = {dialogString("OK")};
    // With no parent widget, the sheet gets no window.
    QWidget* window = _mainView && _mainView->parentWidget() ? _mainView->window() : nullptr;
    alert.beginSheetModalForWindow(window);
}

void LBTextDrawerController::reloadTable()
{
    if (!_tableView)
        return;
    // Clears the table's row cache before the generation changes.
    _tableView->reloadData();
    // The rows below the first screen are measured a batch at a time while the list is
    // idle; a reload meanwhile starts over.
    ++_generation;
    if (_objects.size() > FirstScreenRows) {
        const qint64 generation = _generation;
        QTimer::singleShot(0, this,
                           [this, generation] { measureRows(FirstScreenRows, generation); });
    }
}

// ==== Actions ============================================================================

void LBTextDrawerController::doubleClickAction()
{
    const qint64 row = _tableView ? _tableView->selectedRow() : -1;
    LBEditController* edit = _editControllerObject ? _editController : nullptr;
    // Nothing happens without a valid selection and a live edit controller.
    if (row < 0 || row >= _objects.size() || !edit)
        return;
    // A graphic of its own, read from the record.
    const auto textBox =
        std::dynamic_pointer_cast<LBTextArea>(textObjectForObject(_objects.at(row)));
    if (!textBox)
        return;
    // The box is moved to the origin with its size kept before insertion.
    textBox->setBoundsNoOtherChanges(QRectF(QPointF(0, 0), textBox->bounds().size()));
    textBox->setZoomFactor(_zoomFactor);
    edit->insertNewTextBox(textBox);
}

void LBTextDrawerController::deleteTextAtIndex(qint64 row)
{
    if (row < 0 || row >= _objects.size() || !_store)
        return;
    const qint64 rowId = _objects.at(row).rowId;
    // The alert callback can run after the controller is gone, so the lambda holds a guarded
    // pointer.
    const QPointer<LBTextDrawerController> self(this);
    const auto remove = [self, row, rowId](bool stopAsking) {
        if (!self || !self->_store)
            return;
        // The remaining ids are renumbered so indexes stay 0 to n-1.
        QList<qint64> order;
        for (const TextObject& object : std::as_const(self->_objects)) {
            if (object.rowId != rowId)
                order.append(object.rowId);
        }
        platform::Error error;
        bool ok = false;
        {
            platform::SqlStore::Transaction transaction(*self->_store, &error);
            ok = transaction.isActive()
                 && self->_store->execute(QStringLiteral("DELETE FROM TextObject WHERE id = ?"),
                                          {rowId}, &error)
                 && self->renumber(order, &error) && transaction.commit(&error);
        }
        self->finishChange(ok, error);
        // Selects the row above. Deleting row 0 selects the new row 0, and deleting row 4 of 5
        // selects row 3.
        if (!self->_objects.isEmpty())
            self->_tableView->selectRow(std::clamp<qint64>(row - 1, 0, self->_objects.size() - 1));
        // Runs even when the delete failed.
        if (stopAsking)
            platform::UserDefaults::standardUserDefaults().setBool(false, kConfirmDeleteKey);
    };
    if (!platform::UserDefaults::standardUserDefaults().boolForKey(kConfirmDeleteKey)) {
        remove(false);
        return;
    }
    platform::Alert alert;
    alert.messageText = dialogString("Are you sure you want to delete the selected item?");
    alert.informativeText = dialogString("This action cannot be undone.");
    alert.buttons = {dialogString("Delete"), dialogString("Delete without asking"),
                     dialogString("Cancel")};
    // The callback ignores the third button, so Cancel leaves everything as it was.
    alert.cancelButton = 2;
    QWidget* window = _mainView && _mainView->parentWidget() ? _mainView->window() : nullptr;
    alert.beginSheetModalForWindow(window, [remove](const platform::Alert::Response& response) {
        if (response.returnCode == platform::Alert::FirstButtonReturn)
            remove(false);
        else if (response.returnCode == platform::Alert::SecondButtonReturn)
            remove(true);
    });
}

// ==== The list's data ====================================================================

std::optional<platform::AttributedString>
LBTextDrawerController::objectValueForRow(qint64 row, double columnWidth) const
{
    if (row < 0 || row >= _display.size() || !displayOfRow(row).text)
        return std::nullopt;
    // Leaves a 5 point margin, so a 200 wide column truncates at 195.
    return displayOfRow(row).text->truncateWithEllipsisToWidth(columnWidth - 5.0);
}

double LBTextDrawerController::heightOfRow(qint64 row) const
{
    // Out-of-range rows get 12.
    return row >= 0 && row < _display.size() ? displayOfRow(row).height : 12.0;
}

bool LBTextDrawerController::writeRowsWithIndexes(const QList<qint64>& rows,
                                                  platform::Pasteboard& pasteboard)
{
    if (rows.isEmpty())
        return false;
    // Only the first selected row is written.
    const qint64 row = rows.first();
    if (row < 0 || row >= _objects.size())
        return false;
    const std::shared_ptr<LBGraphic> graphic = textObjectForObject(_objects.at(row));
    if (!graphic)
        return false;
    // The row number under the table type marks a drag from this list, which acceptDrop() treats
    // as a reorder.
    pasteboard.declareTypes({LBPrintLinePboardType, LBTextTablePboardType});
    pasteboard.setData(LBDocument::dataForGraphics(LBDocument::Layer{graphic}),
                       LBPrintLinePboardType);
    pasteboard.setString(QString::number(row), LBTextTablePboardType);
    if (_tableView) {
        _tableView->setDraggedTextObject(graphic);
        _tableView->setZoomFactor(_zoomFactor);
    }
    return true;
}

Qt::DropAction LBTextDrawerController::validateDrop(const platform::Pasteboard& pasteboard,
                                                    qint64 proposedRow, bool onRow) const
{
    Q_UNUSED(proposedRow);
    // Drops land only between rows.
    if (onRow || !_store)
        return Qt::IgnoreAction;
    // Checked first, so a drag from this list is a move even though it also carries print-line
    // data.
    if (!pasteboard.availableTypeFromArray({LBTextTablePboardType}).isNull())
        return Qt::MoveAction;
    if (pasteboard.availableTypeFromArray({LBPrintLinePboardType}).isNull())
        return Qt::IgnoreAction;
    const std::optional<QVariantMap> dictionary =
        LBDocument::dictionaryFromDocumentData(pasteboard.dataForType(LBPrintLinePboardType));
    if (!dictionary)
        return Qt::IgnoreAction;
    const LBDocument::GraphicsList list = LBDocument::graphicsFromDocumentDictionary(*dictionary);
    const std::shared_ptr<LBGraphic> first = list.isPages ? nullptr : list.graphics.value(0);
    // Only a plain list whose first graphic is a text box or a shape with text is copied in.
    return first && (first->isTextBox() || first->isShapeWithText()) ? Qt::CopyAction
                                                                     : Qt::IgnoreAction;
}

bool LBTextDrawerController::acceptDrop(const platform::Pasteboard& pasteboard, qint64 row)
{
    if (!_store)
        return false;
    const qint64 count = _objects.size();
    // The drop position is clamped to 0 through count.
    const qint64 r = std::clamp<qint64>(row, 0, count);
    QList<qint64> order;
    order.reserve(count + 1);
    for (const TextObject& object : std::as_const(_objects))
        order.append(object.rowId);

    platform::Error error;
    bool ok = false;
    if (!pasteboard.availableTypeFromArray({LBTextTablePboardType}).isNull()) {
        bool isNumber = false;
        const qint64 from = pasteboard.stringForType(LBTextTablePboardType).toLongLong(&isNumber);
        // Stale or malformed row numbers are refused without touching the store.
        if (!isNumber || from < 0 || from >= count)
            return false;
        // Moving from 1 to drop position 4 in [a,b,c,d,e] gives move(1,3), so [a,c,d,b,e]: b now
        // sits before e, the item that was at 4.
        order.move(from, from < r ? r - 1 : r);
        platform::SqlStore::Transaction transaction(*_store, &error);
        ok = transaction.isActive() && renumber(order, &error) && transaction.commit(&error);
    } else {
        // Checked again, since any pasteboard can arrive here.
        if (validateDrop(pasteboard, r, false) != Qt::CopyAction)
            return false;
        platform::SqlStore::Transaction transaction(*_store, &error);
        ok = transaction.isActive()
             && _store->execute(
                 QStringLiteral("INSERT INTO TextObject (\"index\", textData) VALUES (?, ?)"),
                 {r, pasteboard.dataForType(LBPrintLinePboardType)}, &error);
        if (ok) {
            // The new id goes in at r, and renumbering shifts the rows from r onward down by one.
            order.insert(r, _store->lastInsertId());
            ok = renumber(order, &error) && transaction.commit(&error);
        }
    }
    // Reloads on every outcome that gets this far. The early returns above leave the list
    // untouched.
    return finishChange(ok, error);
}
