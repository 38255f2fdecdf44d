#pragma once

// The merge layer's share of a document window: the records the sheets are filled with
// and the output commands (printer calibration, the envelope feed sheet, export, import,
// online printing, one copy). One per window, made through MergeServices' factory.
//
// Records: the document's imported text records when it has them, else the selected
// contacts when the design has contact fields, else one record (a design without contact
// fields prints as one record).
//
// Merge-field values: a field run's name is looked up in the four field lists
// (LBProcessState::fieldsList) and resolved by its kind for a record (an index into the
// selected people, -1 for the user's own card). Resolvers never fail: anything missing
// gives a null text ("no value"), which the renderer treats as empty.

#include "window/MergeServices.h"

#include "merge/BarcodePictureCache.h"
#include "platform/core/ContactStore.h"
#include "platform/core/NotificationCenter.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class LBEnvelopeFeedSheet;
class LBExportPanel;
class LBPrintCalibrationController;
class LBPrintOnlineController;
class LBBarcodeImage;
class LBDocument;
class LBTextArea;

namespace platform {
class AttributedString;
struct Error;
class WorkProgress;
} // namespace platform

// Posted (object: the document) when a document's imported records were replaced or
// cleared: the fields drawer names the import fields by the new columns' titles.
inline const QString LBImportedRecordsChangedNotification =
    QStringLiteral("LBImportedRecordsChangedNotification");

class LBMergeServices : public QObject, public MergeServices
{
    Q_OBJECT
public:
    explicit LBMergeServices(LBWindowController& window);
    ~LBMergeServices() override;

    LBWindowController& window() const { return _window; }

    // --- Records ---
    qint64 numSelectedPeople() override;
    QString contactUIDForIndex(qint64 index, const QString& currentUID) override;
    std::shared_ptr<platform::Image> substituteImageForGraphic(const LBGraphic& graphic,
                                                               qint64 fromContact) override;
    bool checkRecordsForOutput() override;

    // --- Merged barcodes (LBMergeServices+Barcodes.cpp) ---
    // How many records the labels are filled from: the imported ones, else the selected
    // contacts of a design with contact fields; 0 when nothing is merged (a design then
    // prints as it is).
    qint64 mergedRecordCount();
    // The text record i gives a barcode filled from records; nullopt for a barcode of
    // fixed text.
    std::optional<QString> barcodeTextOfRecord(const LBBarcodeImage& barcode, qint64 record);
    bool recordMakesNoBarcode(const LBGraphic& barcode, qint64 record) override;
    // A barcode of the design filled from records, and the records (from 0) for which it
    // would not come out whole: its picture runs past the label's left or right edge,
    // where the bars are cut and no reader reads it, or the record's text makes no
    // barcode of its kind.
    struct BarcodeMisfit
    {
        std::shared_ptr<LBBarcodeImage> barcode;
        QList<qint64> pastTheEdge;
        QList<qint64> noBarcode;
    };
    // The misfits among records first to last (clamped to the records there are), in
    // the order the design's layers list the barcodes.
    QList<BarcodeMisfit> barcodeMisfits(qint64 firstRecord, qint64 lastRecord);
    void confirmPrinting(std::function<void()> proceed) override;
    // Before Print… and Export…, the barcodes of a merge of LongBarcodeCheck records or
    // more (counted once for each barcode filled from them) are checked as an operation of
    // the document controller, its progress on the window with Cancel: the records' texts
    // are taken a slice at a time between the window's other events, and encoded and
    // measured on a worker. Cancel, a quit or the window's closing stops it, and then
    // nothing is printed or exported. Fewer are checked at once. The pictures the check
    // encoded, up to HeldPictureBytes of them (a short Code 128 text's takes some 1.2 KB:
    // 100,000 records), are drawn by the print or export that follows, which encodes
    // only the others, and go when it ends.
    static constexpr qint64 LongBarcodeCheck = 500;
    static constexpr qint64 HeldPictureBytes = 128 * 1024 * 1024;
    // Tests: asked before each step of a long check whether it may check records now; one
    // it holds checks none that turn (the window answers meanwhile). Empty: every step does.
    static void setBarcodeCheckGate(std::function<bool()> mayStep);

    // --- What the design shows of barcodes filled from records ---
    // The picture of the record the design shows (recordShownInDesign()) and the size of
    // the widest record's picture. The records are looked through for the widest once
    // for each kind of barcode and source while they stay the same: WidestScanAtOnce of
    // them when the design first asks, the rest a slice at a time between the window's
    // other events, as an operation of the document controller that shows nothing (meanwhile
    // the widest found so far), the design drawn again at the end. Other records, or the
    // window's closing, stop it.
    std::optional<LBBarcodeImage::RecordPictures>
    recordPicturesOfBarcode(const LBBarcodeImage& barcode) override;
    static constexpr qint64 WidestScanAtOnce = 200;
    // Whether records are still being looked through for a widest picture.
    bool scanningForWidestBarcodes() const;
    // The record chosen in the preview while the records are the ones it was chosen among
    // (the same import, the same people), else the first.
    void setRecordShownInDesign(qint64 record) override;
    qint64 recordShownInDesign();

    // --- Contacts (LBMergeServices+Contacts.cpp) ---
    // The store the people come from: the one set, else the shared store (nullptr when
    // the contacts folder cannot be read).
    platform::ContactStore* contactStore() const;
    void setContactStore(platform::ContactStore* store) { _contactStore = store; }
    // The merge records in order (the model of the contact columns fills it).
    const QList<platform::ContactPersonPtr>& selectedPeople() const { return _selectedPeople; }
    void setSelectedPeople(const QList<platform::ContactPersonPtr>& people);
    // The card "My Person ID" names; cached until mePersonChanged().
    platform::ContactPersonPtr mePerson();
    void mePersonChanged();
    // The contact of a record: -1 the own card, else the selected person at the index;
    // nullptr past the end.
    platform::ContactPersonPtr contactAtIndex(qint64 index);
    // Whether the card shows as a company: its flags, or no first and last name but a
    // company.
    static bool isCompanyCard(const platform::ContactPerson& person);
    // Which merge fields the design's text and barcodes hold.
    ContactFieldScan scanGraphicsForContactFields() override;

    // --- The contact columns' model (LBMergeServices+Contacts.cpp) ---
    // Rows: the groups column has "All" and then every group sorted by name; the people
    // column the subgroups of the selected group and then its people matching the search,
    // in the people order of "Contact Sort Field". Any change of group, search, order or
    // people selection rebuilds the selected people. A group comes with no people row
    // chosen, which prints all of it (its subgroups' members, then its own); "All" with its
    // first row. A new search keeps the people chosen that the list still shows.
    enum class RowIcon { AllGroups, Group, Person, Organization, SelfPerson };
    // Both keep the people selected, found again by who they are.
    void readAddressBook();
    void handleSortOrderChange(); // the people order changed in the preferences
    qint64 meIndex() const { return _meIndex; }
    qint64 numberOfGroupRows() const { return _groupArray.size() + 1; }
    qint64 numberOfPeopleRows() const { return _subgroupArray.size() + _personArray.size(); }
    QString groupRowText(qint64 row) const;
    QString peopleRowText(qint64 row) const;
    RowIcon groupRowIcon(qint64 row) const;
    RowIcon peopleRowIcon(qint64 row) const;
    // The selected group row (-1 none) and people rows; selecting runs the selection
    // change as the tables do.
    qint64 selectedGroupRow() const { return _selectedGroupRow; }
    const QList<qint64>& selectedPeopleRows() const { return _selectedPeopleRows; }
    void selectGroupRow(qint64 row);
    void selectPeopleRows(const QList<qint64>& rows);
    void processContactSearchStr(const QString& text) override;
    // People of the store whose values hold every word of the text (split at spaces,
    // empty words skipped), kept to the source when one is given; the source itself for
    // empty text.
    QList<platform::ContactPersonPtr>
    recordsMatchingSearchStr(const QString& text,
                             const std::optional<QList<platform::ContactPersonPtr>>& inSourceArray);
    // The elements of the shorter list (the second on a tie) the other holds, in order.
    static QList<platform::ContactPersonPtr>
    unionArray(const QList<platform::ContactPersonPtr>& array,
               const QList<platform::ContactPersonPtr>& withArray);
    // The people in the order of the sort field (0 last, 1 first, 2 company, 3 ZIP).
    static void sortPeople(QList<platform::ContactPersonPtr>& people, qint64 sortField);
    // The name the people column shows.
    static QString displayName(const platform::ContactPerson& person, bool firstNameFirst,
                               qint64 sortField);
    void buildSelectedPeopleArray();
    // "1 person selected" / "%ld people selected".
    QString selectedCountText() const;
    // Shows the columns and the search item in preview when the design has contact
    // fields; hides them otherwise.
    void showOrHideColumnsAsNecessary(qint64 mode) override;
    // Reads the store (or tells why it cannot) and makes the tables in the window.
    void setUpContacts() override;
    // Opens the contacts folder in the file manager.
    void launchAddressBookAction();
    // Called after every change of the people selection (the tables refresh with it).
    std::function<void()> selectionDidChange;

    // --- Field lists and field dictionaries (LBMergeServices+Fields.cpp) ---
    // The first definition of the list's groups whose "fieldName" equals the name,
    // ignoring case.
    static std::optional<QVariantMap> fieldForFieldName(const QString& name,
                                                        const QVariantList& searchArray);
    // The four lists in order; *isMyField tells whether a my-field list found it.
    static std::optional<QVariantMap> fieldForFieldName(const QString& name, bool* isMyField);
    static QString propertyNameForFieldStr(const QString& name);
    // A new field dictionary for a run of that name (always a dictionary).
    static QVariantMap fieldAttributeForFieldString(const QString& name);
    // One merge-field run of the list group's child; std::nullopt when there is none.
    static std::optional<platform::AttributedString>
    fieldStringAtIndex(qint64 index, const QString& inGroup, const QVariantList& inArray);

    // --- Values (LBMergeServices+Fields.cpp); a null text is no value ---
    QString stringForStandardField(const QVariantMap& field, qint64 fromContact);
    QString stringForCustomField(const QVariantMap& field, qint64 fromContact);
    QString stringForDateField(const QVariantMap& field, const QVariantMap& fieldAttribute,
                               qint64 fromContact);
    QString stringForMultiDateField(const QVariantMap& field, const QVariantMap& fieldAttribute,
                                    qint64 fromContact);
    QString stringForTimeField(const QVariantMap& field, const QVariantMap& fieldAttribute,
                               qint64 fromContact);
    QString stringForPhoneField(const QVariantMap& field, const QVariantMap& fieldAttribute,
                                qint64 fromContact);
    // The most digits a counter is padded to, whatever its field asks: the padding is made
    // for every label.
    static constexpr qint64 maximumCounterDigits = 32;
    static QString stringForCounterField(const QVariantMap& field,
                                         const QVariantMap& fieldAttribute, qint64 currentIndex,
                                         qint64 totalCount);
    QString stringForImportField(const QVariantMap& field, qint64 recordIndex);
    // The column (from 0) an import field reads: n - 1 of its "kLBImport<n>Field" property
    // (n from 1 to 20), else the first.
    static qint64 importColumnForField(const QVariantMap& field);
    // A record's text in that column of the imported text; empty outside it.
    QString stringForImportColumn(qint64 column, qint64 recordIndex);
    std::optional<platform::AttributedString>
    fieldStringForIdentityField(const QVariantMap& field, const QVariantMap& fieldAttribute,
                                qint64 fromContact, qint64 addressIndexOverride);
    std::shared_ptr<platform::Image> imageForField(const QVariantMap& field, qint64 fromContact);
    // Formats for the field menus and the resolvers: date formats 0-28, time formats 0-4
    // (empty text for others), phone patterns 1-13 of "Phone Formats" (null for others).
    QString dateStringForDate(const QDateTime& date, qint64 formatIndex) const override;
    QString timeStringForDate(const QDateTime& date, qint64 formatIndex) const override;
    QString phoneFormatStringAtIndex(qint64 index) const override;
    // The digits of a raw number filled into a pattern (7, 10 or 11 digits whose first is
    // 1); the raw text for any other count.
    static QString formatPhoneNumber(const QString& raw, const QString& pattern);
    // What "now" is for date and time fields (tests fix it).
    static void setCurrentDateForTesting(const std::optional<QDateTime>& date);

    // --- Addresses (LBMergeServices+Addresses.cpp) ---
    // The contact's address chosen by the field's selection as lines joined by "\r";
    // null when none.
    QString fullAddressStringForField(const QVariantMap& field, qint64 fromPerson);
    // The field as it reads the address an address box chose for a contact (0 primary,
    // 1 first, 2 second, 3 home, 4 work, as the preview's address menu offers them): a
    // postal-address field (whole, on one line, or one of its parts) takes that selection;
    // any other field, or no choice (-1), is the field as it is.
    static QVariantMap fieldForAddressChoice(const QVariantMap& field, qint64 addressIndex);
    // The address laid out by its country code ("Print Country" and the default country
    // code decide the country line); null when it has no text.
    static QString addressStringByTable(const platform::ContactAddress& address,
                                        qint64 printCountry, const QString& defaultCountryCode);
    // The block kind of a name (1-10; 0 for any other name).
    static qint64 preformattedBlockKind(const QString& fieldStr);
    // The block of merge-field runs and plain text (the sender's fields when isMyField).
    std::optional<platform::AttributedString>
    preformattedAddressStringForFieldStr(const QString& fieldStr, bool isMyField) override;
    // A new address text box holding the block, sized to the label; a return address
    // for a name beginning with "My", else a delivery address.
    std::shared_ptr<LBTextArea> textObjForPreformattedFieldStr(const QString& fieldStr) override;

    // The window is closing: an import under way stops.
    void windowWillClose() override;

    // --- Imported text records (LBMergeServices+Import.cpp) ---
    // Asks for a file (a sheet on the window) and imports it.
    void importText(bool commaSeparated) override;
    // Imports the file's records into the document, the program answering meanwhile: the
    // file is read and its records counted on a worker thread, the user is asked whether to
    // import them, their texts are made on a worker thread again, and they are stored in
    // the document (marking it changed). Each piece on the worker is an operation of the
    // document controller, its progress on the window, whose Cancel ends the import; so do
    // the window's closing and a quit. Where the file's bytes do not tell its encoding,
    // the question says the one assumed and offers the others; choosing one reads the
    // file again in it. A file that is empty, not text or unreadable is named in an alert. Nothing of the document changes unless the records are stored
    // whole. Returns at once; recordsImportEnded() tells the end. While an import runs, the
    // window takes no other.
    void importTextFile(const QString& path, bool commaSeparated);
    bool isImportingRecords() const;
    // Tests: run on the import's worker before each piece of this window's imports, given
    // what the work is told, to hold it there until the test lets it go or the import is
    // cancelled. Set it only while no import runs.
    void setRecordsImportWorkHook(std::function<void(const platform::WorkProgress& progress)> hook);
    // Removes the records (marking the document changed when there were some).
    void clearImportText() override;
    // Locks the window's text before the records change; unlocked text holding labels'
    // own texts asks first. False when the user cancels.
    bool lockTextForRecords();

    // --- Printer calibration ---
    // Keeps a copy of "Printer Calibration Array" (unless a test print is reopening the
    // sheet) and opens the sheet on the remembered printer.
    void openPrinterCalibrationSheet() override;
    // Remembers the printer, sets the calibration-page flag and prints with the panel.
    void printCalibrationSheet(qint64 printerIndex) override;
    // After a calibration test print: the sheet again, on the same printer.
    void printOpDidRun() override;
    void savePrinterCalibration() override;
    // Writes back the array as the sheet first found it.
    void cancelPrinterCalibration() override;
    LBPrintCalibrationController* calibrationController() const;

    // --- Envelope feed ---
    void openEnvelopeFeedSheet() override;
    LBEnvelopeFeedSheet* envelopeFeedSheet() const;

    // --- Export and import ---
    void exportAction() override;
    QByteArray exportDataForResolution(qint64 resolution, qint64 formatType, qint64 tiffCompression,
                                       double jpgQuality, bool fullSheet, QString* error) override;
    // The export written at the path as a save writes (Document::saveToFile()): whole or
    // not at all, a file there before untouched when it fails; false and the reason (none
    // when the user cancelled).
    bool exportToFile(const QString& path, qint64 resolution, qint64 formatType,
                      qint64 tiffCompression, double jpgQuality, bool fullSheet, QString* error);
    // Writes the data at the path the same way; false and the reason.
    static bool writeExportFile(const QString& path, const QByteArray& data, QString* error);
    // The export of the full sheets as a PDF file chosen in the export panel: of
    // LongExportSheets sheets or more, an operation of the document controller, its progress
    // on the window with Cancel, the sheets drawn one at a time between the window's other
    // events (drawing's process-wide state set for the time of each) and the file written
    // and put in place as a save puts it, on a worker: Cancel, a quit or the window's
    // closing stops it and leaves nothing at the path or beside it. Fewer sheets are
    // exported at once. Returns at once; `didExport` learns the end: whether the file was
    // exported, and why not (no reason when it was cancelled).
    // While it runs, the document is the export's as it set it up (its pictures at print
    // resolution, its graphics at their page positions): the window's commands that would
    // change or save it are refused with the reason, Close stops it first.
    static constexpr qint64 LongExportSheets = 10;
    void exportSheetsToFile(const QString& path,
                            std::function<void(bool, const QString&)> didExport);
    // Tests: asked before each step of a long export whether it may draw a sheet now; one it
    // holds draws none that turn (the window answers meanwhile). Empty: every step does.
    static void setSheetsExportGate(std::function<bool()> mayStep);
    bool isExportingSheets() const { return _sheetsExport != nullptr; }
    LBExportPanel* exportPanel() const;
    // Layouts exported whole only (envelopes, pages, letterhead, discs).
    bool exportsFullSheetOnly() const;
    void importAction() override;
    // Places the picture files on the selected design canvas at the default place.
    void importFiles(const QStringList& paths);

    // --- Online printing, one copy, templates ---
    void printOnline() override;
    void doneOnlinePrinting() override;
    LBPrintOnlineController* printOnlineController() const;
    void printOneCopy() override;
    void saveAsTemplateAction() {}
    void myTemplateNameSheetAction() {}

Q_SIGNALS:
    // An import of records ended: true when they were stored in the document.
    void recordsImportEnded(bool imported);

private:
    LBDocument* document() const;
    // Runs `proceed` when everything the output draws holds its pictures; else tells which
    // are missing in an alert on the window, whose button `goOn` runs it.
    void confirmPicturesPresent(const QString& goOn, std::function<void()> proceed);
    // Runs `proceed` when the barcodes of the records `records` gives (first and last) all
    // fit; else tells which do not in an alert on the window, whose button `goOn` runs it.
    // A long check's progress is titled `title`; while it runs, no other starts, and when
    // the records or the barcodes changed meanwhile, they are checked again.
    using RecordRange = std::function<std::pair<qint64, qint64>()>;
    void confirmBarcodesFit(const RecordRange& records, const QString& title, const QString& goOn,
                            std::function<void()> proceed);
    // The design's barcodes filled from records, on the first face's layers that print, in
    // the order the layers list them, with no misfits yet.
    QList<BarcodeMisfit> barcodesFilledFromRecords();
    // Adds the record to the misfit's lists when its barcode would not come out whole on a
    // label that wide.
    void checkBarcodeOfRecord(BarcodeMisfit& misfit, qint64 record, double labelWidth);
    // The alert of the misfits among that many records (or `proceed` at once for none).
    void tellBarcodeMisfits(const QList<BarcodeMisfit>& misfits, qint64 records,
                            const QString& goOn, std::function<void()> proceed);
    // Which records the merge has: what was worked out from them holds while this stays.
    struct RecordsStamp
    {
        QPointer<LBDocument> document;
        quint64 importRevision = 0;
        quint64 peopleRevision = 0;
        qint64 count = 0;
        bool operator==(const RecordsStamp& other) const;
    };
    RecordsStamp recordsStamp();
    // The design's canvases are drawn again: what their barcodes show of the records
    // changed.
    void redrawDesignForRecords();
    // The widest picture found among the records of one kind of barcode and source: `probe`
    // is a barcode of that kind and source, `next` the first record not yet looked at.
    struct WidestScan
    {
        std::shared_ptr<LBBarcodeImage> probe;
        qint64 next = 0;
        QSizeF widest;
    };
    // Looks at records up to `end` (excluded).
    void scanForWidest(WidestScan& scan, qint64 end);
    // The scans' rest as an unseen operation of the document, a slice of records a step
    // (scanForWidestStep(): whether records are left).
    void startWidestScan();
    void stopWidestScan();
    bool scanForWidestStep();
    std::map<std::tuple<qint32, qint32, qint64>, WidestScan> _widestScans;
    RecordsStamp _widestScansStamp;
    // The number of the scans' operation while it runs.
    std::shared_ptr<quint64> _widestScan;
    // Pictures for the scan apart from those the sheets draw, so that neither pushes the
    // other's out.
    BarcodePictureCache _widestScanPictures;
    qint64 _recordShownInDesign = 0;
    RecordsStamp _recordShownStamp;
    // Grows with each new list of selected people.
    quint64 _peopleRevision = 0;

    // The check of the barcodes under way (confirmBarcodesFit()).
    struct BarcodeCheck;
    std::shared_ptr<BarcodeCheck> _barcodeCheck;
    // A step of the check: the texts of a slice of records handed to its worker; whether
    // records are left.
    bool giveBarcodeTexts(BarcodeCheck& check);
    void endBarcodeCheck(const std::shared_ptr<BarcodeCheck>& done, const platform::Error& error);
    // Whether what the check measured is still what a job would draw: the same records, and
    // the same barcodes filled from them, of the same kind, source and place.
    bool barcodeCheckHolds(const BarcodeCheck& check);
    void stopBarcodeCheck();
    // The records (first, last; -1, -1 for none) an export with these choices draws.
    std::pair<qint64, qint64> exportedRecords(qint64 formatType, bool fullSheet);
    // The export the panel chose, written at the path; the user hears of a failure, and
    // of the sheets a picture leaves out.
    void exportChosen(const QString& path, qint64 resolution, qint64 formatType,
                      qint64 tiffCompression, double jpgQuality, bool fullSheet);
    // The export written at the path, or with none made into *data.
    bool makeExport(const QString& path, QByteArray* data, qint64 resolution, qint64 formatType,
                    qint64 tiffCompression, double jpgQuality, bool fullSheet, QString* error);
    // The export of sheets under way (exportSheetsToFile()).
    struct SheetsExport;
    std::shared_ptr<SheetsExport> _sheetsExport;
    void endSheetsExport(const std::shared_ptr<SheetsExport>& done, const platform::Error& error);
    void stopSheetsExport();
    // Says, at most once a day, why the contacts folder cannot be read.
    void alertWhenContactsCannotBeRead();
    // Says which contacts files were left out of the contacts whole (too large, or
    // unreadable), each once while the program runs.
    void alertWhenContactFilesAreLeftOut();
    // The value of a definition read from the contact (before formatting); *label gets
    // the label of the chosen value of a multi-value.
    std::optional<QVariant> standardValue(const QVariantMap& field, qint64 fromContact,
                                          QString* label);

    LBWindowController& _window;
    QPointer<LBPrintCalibrationController> _calibrationController;
    std::optional<QVariantList> _keptCalibrationArray;
    qint64 _selectedPrinterIndex = 0;
    // Whether the printers are being asked for, for the calibration sheet.
    bool _listingPrinters = false;
    QPointer<LBEnvelopeFeedSheet> _envelopeSheet;
    QPointer<LBExportPanel> _exportPanel;
    // The sheets of the job the last picture of the full sheet held (its first) and did not.
    qint64 _sheetsOfLastPicture = 0;
    QPointer<LBPrintOnlineController> _printOnlineController;

    void groupSelectionChanged();
    struct KeptSelection;
    KeptSelection keptSelection() const;
    // The group and people of the selection kept, in the lists as they are now.
    void selectAgain(const KeptSelection& kept);
    void refreshPreviewForRecords();
    void selectionChanged();

    // The import under way (LBMergeServices+Import.cpp), in its steps: the file read, the
    // records made, the end.
    struct RecordsImport;
    std::shared_ptr<RecordsImport> _recordsImport;
    std::function<void(const platform::WorkProgress& progress)> _recordsImportWorkHook;
    void readRecordsFile();
    void recordsRead();
    void recordsMade();
    // Runs work of the import on a worker as the document's operation (its progress with
    // `message` on the window), then `next` unless it was cancelled; false when it could
    // not start (the document's save runs).
    bool runRecordsImportWork(const QString& message,
                              std::function<void(platform::WorkProgress&)> work,
                              void (LBMergeServices::*next)());
    void failRecordsImport(const QString& reason);
    void endRecordsImport(bool imported);
    void stopRecordsImport();
    // Whether the import is still the services' own after the user was asked (the window
    // may have closed meanwhile).
    static bool recordsImportGoesOn(const QPointer<LBMergeServices>& self,
                                    const std::shared_ptr<RecordsImport>& import);
    // Whether the window's text may be locked for new records (asking when it holds labels'
    // own texts); false when the user cancels.
    bool mayLockTextForRecords();

    platform::ContactStore* _contactStore = nullptr;
    BarcodePictureCache _barcodePictures;
    QList<platform::ContactGroupPtr> _groupArray;
    QList<platform::ContactGroupPtr> _subgroupArray;
    QList<platform::ContactPersonPtr> _personArray;
    QString _searchStr;
    qint64 _meIndex = -1;
    qint64 _selectedGroupRow = 0;
    QList<qint64> _selectedPeopleRows;
    std::vector<platform::ObserverToken> _contactObservers;
    QPointer<QObject> _contactColumns;
    QList<platform::ContactPersonPtr> _selectedPeople;
    std::optional<platform::ContactPersonPtr> _mePerson;
};
