/*
 * Lets the user pick which contact card is theirs and keep a logo and a signature picture in the
 * user defaults. Cards come from the shared contact store, are narrowed by the search field word
 * by word, and are sorted by the "Contact Sort Field" default on a first and a second key. They
 * are shown as titles in a string list model whose rows line up one to one with _people. The
 * chosen card's unique id and the two pictures are saved under three defaults keys, and each
 * change posts LBMePersonChangedNotification. loadMainView must run before mainViewDidLoad, which
 * reads the contacts, shows the stored pictures and rereads when the store changes outside the
 * program.
 */
#include "app/LBMePrefsPane.h"

#include "app/LBLibraryController.h"
#include "controls/LBDragImageView.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QFileDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using platform::ContactPerson;
using platform::ContactPersonPtr;

// Every read and write of this pane's settings goes through the standard user defaults.
platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// Defaults keys: the unique id of the user's card, then the logo and the signature as image bytes,
// which are empty once a well is cleared.
const QString myPersonKey = QStringLiteral("My Person ID");
const QString myLogoKey = QStringLiteral("My Logo");
const QString mySignatureKey = QStringLiteral("My Signature");

// Every name comparison and title below reads card properties as text through this.
QString text(const ContactPerson& person, const QString& property)
{
    return person.value(property).toString();
}

// Which name part a first sort key came from; secondKey uses it to choose the tie breaker.
enum class KeyKind { Last, First, Organization };

struct SortKey
{
    QString key;
    KeyKind kind;
};

// The first non-empty of the two; when both are empty the result is empty too.
QString firstOf(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : a;
}

// The first key of a card and what kind of name it is.
SortKey sortKey(const ContactPerson& person, qint64 field)
{
    const QString last = text(person, platform::ContactLastNameProperty);
    const QString first = text(person, platform::ContactFirstNameProperty);
    const QString organization = text(person, platform::ContactOrganizationProperty);
    // Returns the first non-empty candidate. When all are empty it returns an empty key with the
    // first candidate's kind, so the tie is still broken by that kind's second key.
    auto pick = [](std::initializer_list<std::pair<QString, KeyKind>> keys) {
        for (const auto& [key, kind] : keys)
            if (!key.isEmpty())
                return SortKey{key, kind};
        return SortKey{QString(), keys.begin()->second};
    };
    // A company as the contacts list has it: so marked, or an organisation without a name.
    const bool company = LBMergeServices::isCompanyCard(person);
    // Field 1 sorts by first name, field 2 by organisation for every card, and any other value by
    // last name. For example, under field 0 a person card with first name "Ann" and no last name
    // gets the key "Ann" of kind First.
    if (field == 1)
        return company ? pick({{organization, KeyKind::Organization}, {first, KeyKind::First}})
                       : pick({{first, KeyKind::First}, {last, KeyKind::Last}});
    if (field == 2)
        return pick({{organization, KeyKind::Organization},
                     {last, KeyKind::Last},
                     {first, KeyKind::First}});
    return company ? pick({{organization, KeyKind::Organization}, {last, KeyKind::Last}})
                   : pick({{last, KeyKind::Last}, {first, KeyKind::First}});
}

// The key that decides between cards with equal first keys.
QString secondKey(const ContactPerson& person, KeyKind after)
{
    const QString last = text(person, platform::ContactLastNameProperty);
    const QString first = text(person, platform::ContactFirstNameProperty);
    // Each kind's second key falls back to the other name when its own is empty. For example, a
    // Last key "Smith" with first name "Ann" ties on "Ann", but with no first name it ties on
    // "Smith" itself.
    switch (after) {
    case KeyKind::Last: return firstOf(first, last);
    case KeyKind::First: return firstOf(last, first);
    case KeyKind::Organization:
        return firstOf(last, text(person, platform::ContactOrganizationProperty));
    }
    return {};
}

// Missing keys sort first; otherwise without regard to case. <0, 0, >0.
int compareKeys(const QString& a, const QString& b)
{
    // Example: ("", "b") gives -1, ("b", "") gives 1 and ("", "") gives 0, so cards lacking the
    // name gather at the top.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    return a.compare(b, Qt::CaseInsensitive);
}

// True when foldedWord is a prefix of any line of the search text, that is, the start of some
// value.
bool anyValueBeginsWith(const ContactPerson& person, const QByteArray& foldedWord)
{
    // The search text holds each value on a line of its own, case-folded, in UTF-8.
    const QByteArray values = person.searchText();
    qsizetype at = 0;
    // Only offset 0 and each offset just after a '\n' are tested. Example: values "ann\nsmith"
    // with the word "smi" fails at 0, finds the break at 3, and matches at 4.
    while (at <= values.size()) {
        if (QByteArrayView(values).sliced(at).startsWith(foldedWord))
            return true;
        const qsizetype next = values.indexOf('\n', at);
        if (next < 0)
            break;
        at = next + 1;
    }
    return false;
}

// The people in both lists, in the order of the shorter one.
QList<ContactPersonPtr> intersection(const QList<ContactPersonPtr>& a,
                                     const QList<ContactPersonPtr>& b)
{
    // The longer list is hashed and the shorter one scanned. With equal sizes, a's order wins.
    // People are matched by pointer identity, not by content.
    const QList<ContactPersonPtr>& shorter = a.size() <= b.size() ? a : b;
    const QList<ContactPersonPtr>& longer = a.size() <= b.size() ? b : a;
    QSet<const ContactPerson*> present;
    for (const ContactPersonPtr& person : longer)
        present.insert(person.get());
    QList<ContactPersonPtr> both;
    for (const ContactPersonPtr& person : shorter)
        if (present.contains(person.get()))
            both.append(person);
    return both;
}

} // namespace

LBMePrefsPane::LBMePrefsPane() = default;

LBMePrefsPane::~LBMePrefsPane() = default;

// A strict less-than for std::stable_sort. The first keys decide, and the second keys only break a
// case-insensitive tie. When both are equal the result is false, so the store's order is kept.
bool LBMePrefsPane::comparePeople(const ContactPerson& a, const ContactPerson& b, qint64 sortField)
{
    const SortKey ka = sortKey(a, sortField);
    const SortKey kb = sortKey(b, sortField);
    const int first = compareKeys(ka.key, kb.key);
    if (first != 0)
        return first < 0;
    return compareKeys(secondKey(a, ka.kind), secondKey(b, kb.kind)) < 0;
}

// Company cards with an organisation show it. Otherwise both names are joined by a space in the
// chosen order, or the one that exists is shown. Example: first "Ann", last "Smith",
// firstNameFirst false gives "Smith Ann". A card with none of these shows the localized "(No
// Name)".
QString LBMePrefsPane::rowTitle(const ContactPerson& person, bool firstNameFirst)
{
    const QString organization = text(person, platform::ContactOrganizationProperty);
    QString title;
    if (LBMergeServices::isCompanyCard(person) && !organization.isEmpty()) {
        title = organization;
    } else {
        const QString first = text(person, platform::ContactFirstNameProperty);
        const QString last = text(person, platform::ContactLastNameProperty);
        if (!first.isEmpty() && !last.isEmpty())
            title = firstNameFirst ? first + u' ' + last : last + u' ' + first;
        else
            title = firstOf(first, last);
    }
    return title.isEmpty() ? platform::LocalizedString(QStringLiteral("(No Name)"),
                                                       QStringLiteral("Miscellaneous"))
                           : title;
}

// Every space-separated word must begin some value of a card, so "ann smi" keeps only cards that
// match both words. Empty text returns the list unchanged.
QList<ContactPersonPtr>
LBMePrefsPane::recordsMatchingSearchStr(const QString& searchText,
                                        const QList<ContactPersonPtr>& source)
{
    if (searchText.isEmpty())
        return source;
    // The matches are narrowed word by word. Their order does not matter here, because
    // readAddressBook sorts afterwards.
    QList<ContactPersonPtr> result = source;
    for (const QString& word : searchText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The word is case-folded and UTF-8 encoded so it compares byte for byte with the folded
        // search text.
        const QByteArray folded = word.toCaseFolded().toUtf8();
        QList<ContactPersonPtr> matching;
        for (const ContactPersonPtr& person : source)
            if (anyValueBeginsWith(*person, folded))
                matching.append(person);
        result = intersection(result, matching);
    }
    return result;
}

// EPS and PDF pictures give their own bytes. Data retention is switched on only for that read and
// then restored. Other pictures, and vector ones whose bytes come back empty, are stored as LZW
// TIFF. A null image gives empty bytes, which storeWell treats as no picture.
QByteArray LBMePrefsPane::dataForImage(const std::shared_ptr<platform::Image>& image)
{
    if (!image)
        return {};
    using Kind = platform::Image::RepresentationKind;
    const Kind kind = image->representationKind();
    if (kind == Kind::EPS || kind == Kind::PDF) {
        const bool retained = image->dataRetained();
        image->setDataRetained(true);
        const QByteArray data = image->data();
        image->setDataRetained(retained);
        if (!data.isEmpty())
            return data;
    }
    QByteArray tiff = image->TIFFRepresentationUsingLZW();
    if (tiff.isEmpty()) {
        // A vector picture without its bytes: its bitmap at its size.
        if (const auto bitmap =
                platform::Image::fromBitmap(image->forcedBitmapImageRep(), image->size()))
            tiff = bitmap->TIFFRepresentationUsingLZW();
    }
    return tiff;
}

// ==== View =================================================================================

QWidget* LBMePrefsPane::loadMainView()
{
    // The lambdas capture this, and each connection uses view as its context, so the connections
    // end when the view is destroyed.
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(20, 16, 20, 16);
    // Localizes a label from the Preferences table.
    auto prefs = [](const char* key) {
        return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("Preferences"));
    };
    column->addWidget(new QLabel(prefs("Choose the contact that is you:"), view));
    _searchField = new QLineEdit(view);
    _searchField->setPlaceholderText(prefs("Search"));
    _searchField->setClearButtonEnabled(true);
    column->addWidget(_searchField);
    _table = new QListView(view);
    // The model is owned by the table. reloadTable fills it so that row n is always _people[n].
    _rows = new QStringListModel(_table);
    _table->setModel(_rows);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With single selection, selectedRow only has to read the first selected row.
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setMinimumHeight(160);
    column->addWidget(_table, 1);
    auto* makeMine = new QPushButton(prefs("This Is Me"), view);
    column->addWidget(makeMine, 0, Qt::AlignRight);

    auto* wells = new QGridLayout;
    // Builds one grid column: the title in row 0, the well in row 1, and Choose and Clear in row
    // 2. The well reference assigns the member. setAction and clearAction are member function
    // pointers called on this.
    auto addWell = [&](int col, const char* title, LBDragImageView*& well, auto setAction,
                       auto clearAction) {
        wells->addWidget(new QLabel(prefs(title), view), 0, col, Qt::AlignHCenter);
        well = new LBDragImageView(view);
        well->setFixedSize(150, 90);
        // The well's own action stores whatever picture it now holds.
        well->setAction([this](LBDragImageView* sender) { imageWellAction(sender); });
        wells->addWidget(well, 1, col, Qt::AlignHCenter);
        auto* buttons = new QHBoxLayout;
        auto* set = new QPushButton(prefs("Choose…"), view);
        auto* clear = new QPushButton(prefs("Clear"), view);
        buttons->addWidget(set);
        buttons->addWidget(clear);
        wells->addLayout(buttons, 2, col);
        QObject::connect(set, &QPushButton::clicked, view,
                         [this, setAction] { (this->*setAction)(); });
        QObject::connect(clear, &QPushButton::clicked, view,
                         [this, clearAction] { (this->*clearAction)(); });
    };
    addWell(0, "Logo", _logoWell, &LBMePrefsPane::setLogoAction, &LBMePrefsPane::clearLogoAction);
    addWell(1, "Signature", _signatureWell, &LBMePrefsPane::setSignatureAction,
            &LBMePrefsPane::clearSignatureAction);
    column->addLayout(wells);
    auto* createSignature = new QPushButton(prefs("Create Signature From Name"), view);
    column->addWidget(createSignature, 0, Qt::AlignRight);
    // Kept so that updateCreateSignatureButton can enable or disable it.
    _createSignatureButton = createSignature;

    QObject::connect(_searchField, &QLineEdit::textChanged, view,
                     [this](const QString& text) { processSearchStr(text); });
    QObject::connect(makeMine, &QPushButton::clicked, view, [this] { makeMyCardAction(); });
    QObject::connect(createSignature, &QPushButton::clicked, view,
                     [this] { createSignatureButtonAction(); });
    // A double click makes the row the user's card, just as the button does.
    QObject::connect(_table, &QListView::doubleClicked, view, [this] { makeMyCardAction(); });
    return view;
}

void LBMePrefsPane::mainViewDidLoad()
{
    // The observer token is kept in _contactsChanged. A change to the store from outside rebuilds
    // the list.
    _contactsChanged = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ContactStoreChangedExternallyNotification, nullptr,
        [this](const platform::Notification&) { readAddressBook(); });
    readAddressBook();
    showStoredImage(_logoWell, myLogoKey);
    showStoredImage(_signatureWell, mySignatureKey);
    _searchField->setFocus();
}

// Empty bytes or bytes that do not decode leave the well empty. setContainsImage follows whether
// an image was made.
void LBMePrefsPane::showStoredImage(LBDragImageView* well, const QString& key)
{
    const QByteArray data = defaults().dataForKey(key);
    const std::shared_ptr<platform::Image> image =
        data.isEmpty() ? nullptr : platform::Image::fromData(data);
    well->setImage(image);
    well->setContainsImage(image != nullptr);
}

// ==== People ===============================================================================

void LBMePrefsPane::readAddressBook()
{
    // Without a shared store the list is empty.
    platform::ContactStore* store = platform::ContactStore::sharedStore();
    _people = store ? store->people() : QList<ContactPersonPtr>();
    // _searchField is null until the view exists. The filter is reapplied on every reread, so an
    // outside change keeps the search.
    if (_searchField && !_searchField->text().isEmpty())
        _people = recordsMatchingSearchStr(_searchField->text(), _people);
    // The sort field is read on every reread, so a change to that default shows the next time the
    // list is rebuilt.
    const qint64 field = defaults().integerForKey(QStringLiteral("Contact Sort Field"));
    std::stable_sort(_people.begin(), _people.end(),
                     [field](const ContactPersonPtr& a, const ContactPersonPtr& b) {
                         return comparePeople(*a, *b, field);
                     });
    reloadTable();
    selectMePerson();
    updateCreateSignatureButton();
}

void LBMePrefsPane::reloadTable()
{
    if (!_rows)
        return;
    const bool firstNameFirst = defaults().boolForKey(QStringLiteral("Display First Name First"));
    QStringList titles;
    titles.reserve(_people.size());
    for (const ContactPersonPtr& person : _people)
        titles.append(rowTitle(*person, firstNameFirst));
    _rows->setStringList(titles);
}

void LBMePrefsPane::selectMePerson()
{
    // Linux has no system "me" card: the stored identifier alone chooses it.
    const QString uid = defaults().stringForKey(myPersonKey);
    // Nothing is selected when no card has been stored or when the stored card is not in the
    // current, possibly filtered, list.
    if (uid.isEmpty() || !_table)
        return;
    for (qsizetype row = 0; row < _people.size(); ++row) {
        if (_people.at(row)->uniqueId() == uid) {
            // The row in _people is the model row, because reloadTable built both from the same
            // list.
            const QModelIndex index = _rows->index(int(row));
            _table->setCurrentIndex(index);
            _table->scrollTo(index);
            return;
        }
    }
}

void LBMePrefsPane::processSearchStr(const QString& searchText)
{
    // The selection is cleared first so that an old row number cannot point at a different card in
    // the new list.
    _table->clearSelection();
    _table->setCurrentIndex(QModelIndex());
    readAddressBook();
    if (searchText.isEmpty())
        selectMePerson();
}

int LBMePrefsPane::selectedRow() const
{
    const QModelIndexList selected = _table->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void LBMePrefsPane::makeMyCardAction()
{
    // selectedRow gives -1 when nothing is selected. The range check also covers a model that is
    // out of step with _people.
    const int row = selectedRow();
    if (row < 0 || row >= _people.size())
        return;
    // The unique id is stored, not the row, so the choice survives resorting and searching.
    defaults().setObject(_people.at(row)->uniqueId(), myPersonKey);
    updateCreateSignatureButton();
    platform::NotificationCenter::defaultCenter().post(LBMePersonChangedNotification);
}

// ==== Logo and signature ===================================================================

void LBMePrefsPane::storeWell(LBDragImageView* well)
{
    // The bytes go under the well's key, and any well other than the logo well counts as the
    // signature. Empty bytes, from a cleared well or a picture that would not convert, are stored
    // as empty data, which showStoredImage reads as no picture.
    const QByteArray data = dataForImage(well->image());
    defaults().setObject(data, well == _logoWell ? myLogoKey : mySignatureKey);
    well->setContainsImage(!data.isEmpty());
    platform::NotificationCenter::defaultCenter().post(LBMePersonChangedNotification);
}

void LBMePrefsPane::imageWellAction(LBDragImageView* well)
{
    storeWell(well);
}

bool LBMePrefsPane::setImageFromFile(const QString& path, bool signature)
{
    // A file that does not load leaves the well and the stored value as they were, and the method
    // returns false.
    const std::shared_ptr<platform::Image> image = platform::Image::fromFile(path);
    if (!image)
        return false;
    // Keeps the file's own bytes, so that dataForImage can store EPS and PDF pictures as they are.
    image->setDataRetained(true);
    LBDragImageView* well = signature ? _signatureWell : _logoWell;
    well->setImage(image);
    storeWell(well);
    return true;
}

void LBMePrefsPane::openImagePanel(bool signature)
{
    // The panel is window modal over the pane and deletes itself on close. open() returns at once,
    // and the chosen path arrives through fileSelected to the logo or signature well named by the
    // captured flag.
    auto* panel = new QFileDialog(mainView() ? mainView()->window() : nullptr);
    platform::openInUsersFolder(panel);
    platform::keepOutOfDocuments(panel);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(platform::imagesNameFilter(LBLibraryController::imageFileTypes()));
    panel->setWindowModality(Qt::WindowModal);
    QObject::connect(panel, &QFileDialog::fileSelected, panel,
                     [this, signature](const QString& path) { setImageFromFile(path, signature); });
    panel->open();
}

void LBMePrefsPane::setLogoAction()
{
    openImagePanel(false);
}

void LBMePrefsPane::setSignatureAction()
{
    openImagePanel(true);
}

void LBMePrefsPane::clearLogoAction()
{
    // Storing a null picture saves empty data and posts the change notification.
    _logoWell->setImage(nullptr);
    storeWell(_logoWell);
}

void LBMePrefsPane::clearSignatureAction()
{
    _signatureWell->setImage(nullptr);
    storeWell(_signatureWell);
}

// Gives "First Last" followed by two spaces, e.g. "Ann Smith  ". It is empty when there is no
// store, no stored card, or either name is missing. The trailing spaces are measured with the rest
// and so widen the bitmap.
QString LBMePrefsPane::nameForSignature() const
{
    platform::ContactStore* store = platform::ContactStore::sharedStore();
    const ContactPersonPtr me =
        store ? store->personForUniqueId(defaults().stringForKey(myPersonKey)) : nullptr;
    if (!me)
        return {};
    const QString first = text(*me, platform::ContactFirstNameProperty);
    const QString last = text(*me, platform::ContactLastNameProperty);
    if (first.isEmpty() || last.isEmpty())
        return {};
    return QStringLiteral("%1 %2  ").arg(first, last);
}

void LBMePrefsPane::updateCreateSignatureButton()
{
    // Enabled only when nameForSignature has something to write.
    if (_createSignatureButton)
        _createSignatureButton->setEnabled(!nameForSignature().isEmpty());
}

void LBMePrefsPane::createSignatureButtonAction()
{
    // Without the user's card and both its names there is nothing to write, and the
    // signature the user has stays as it is.
    const QString signature = nameForSignature();
    if (signature.isEmpty())
        return;
    // The old signature is cleared and stored first, then replaced below once the new one is
    // drawn.
    clearSignatureAction();
    // A script face; where it is missing, the font system substitutes a cursive one.
    QFont font(QStringLiteral("Zapfino"));
    font.setPointSizeF(88);
    font.setStyleHint(QFont::Cursive);
    const QFontMetricsF metrics(font);
    // The bitmap is the text's advance by the line height, each rounded up to whole pixels.
    const QSize pixels(qCeil(metrics.horizontalAdvance(signature)), qCeil(metrics.height()));
    QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The baseline sits at the ascent, so the tallest glyphs reach the top edge of the bitmap.
        painter.drawText(QPointF(0, metrics.ascent()), signature);
    }
    // Eight pixels a point: the picture stays sharp when placed at its size.
    const std::shared_ptr<platform::Image> image =
        platform::Image::fromBitmap(bitmap, QSizeF(pixels) / 8.0);
    _signatureWell->setImage(image);
    storeWell(_signatureWell);
}
