#pragma once

// Reading a property-list text of which one data value is most of the bytes (a document
// holding a large merge's records) a piece at a time, never holding that value whole, as
// text or as bytes:
// - PropertyListDataSplitter takes the old-style text in pieces and hands on the bytes of
//   the data value of one key of the top dictionary ("Key = <0a0b0c0d ...>;") as they are
//   decoded, keeping the rest of the text, that value left empty ("<>"), for
//   PropertyList::fromText() afterwards. The key's values that are no data, and keys of
//   nested containers, stay in the text as they are.
// - ArchivedStringListReader takes archived data of a list of strings (what
//   Archive::archivedDataWithArray() writes for one) in pieces, each string added to the
//   list as soon as it is read. Data of any other form is refused, for the caller to read
//   whole with Archive::arrayFromArchivedData(), which reads the same strings from data of
//   this form.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class ArchivedStringsParser;

class VELTRIN_PLATFORM_EXPORT PropertyListDataSplitter
{
public:
    // Takes the value's bytes as they are decoded (in pieces, in order); answers false to
    // stop the reading.
    using Sink = std::function<bool(QByteArrayView bytes)>;
    PropertyListDataSplitter(const QString& key, Sink sink);
    ~PropertyListDataSplitter();
    PropertyListDataSplitter(const PropertyListDataSplitter&) = delete;
    PropertyListDataSplitter& operator=(const PropertyListDataSplitter&) = delete;

    // Room for a rest of up to `bytes` (the text's own size, where known), taken at once:
    // grown a piece at a time, a rest of many megabytes would be moved to larger blocks
    // again and again, each time into memory never touched before.
    void reserveRest(qint64 bytes);
    // The next piece of the text. false when the sink stopped, or the value holds something
    // other than hex digits and white space (error() says what and where); nothing more is
    // read then.
    bool read(QByteArrayView piece);
    // The same without copying the piece: room(n) is room for up to n bytes at the end of
    // the rest's block, to be filled (by a file's read) and then read by readRoom() with
    // the number of bytes filled. The room is good until the next call on the splitter.
    char* room(qint64 bytes);
    bool readRoom(qint64 bytes);
    // After the last piece: false when the text ended inside the value.
    bool finish();
    // The text read, the value left out.
    QByteArray takeRest();
    // How many bytes of it there are so far.
    qint64 restSize() const;
    // How many values of the key were handed on (a repeated key hands on each).
    int valuesHandedOn() const;
    // "line 3: 'x' in a data block"; empty while reading goes well.
    QString error() const;

    struct Scanner;

private:
    std::unique_ptr<Scanner> _scanner;
};

// PropertyList::fromText() with each dictionary that is an element of the array under the
// top dictionary's `listKey` (or of an array in it, and so on; not what such a dictionary
// holds) handed to `element` as soon as it is read, and its place taken by what element()
// makes of it: a list of thousands of dictionaries (a document's graphics) never stands
// whole in memory beside what is made of them. An element() that answers an invalid
// QVariant stops the reading, which then gives nothing. *read, when given, holds how many
// bytes of the text are read, from any thread, as elements come.
using PropertyListElementReader = std::function<QVariant(QVariantMap&& dictionary)>;
VELTRIN_PLATFORM_EXPORT std::optional<QVariant>
propertyListFromText(const QByteArray& text, const QString& listKey,
                     const PropertyListElementReader& element, QString* error = nullptr,
                     std::atomic<qint64>* read = nullptr);

// The same, each such dictionary handed to `element` as its entries in the text's order,
// without a map made of them: a key the text repeats is there as often, and its last value
// is the one that stands (as in a map). The entries are good for the call only. Made from a
// document's text, where a map's node for each of some hundred entries of each of
// thousands of graphics, made and freed again, was a good part of the opening.
using PropertyListEntries = std::vector<std::pair<QString, QVariant>>;
using PropertyListEntriesReader = std::function<QVariant(const PropertyListEntries& entries)>;
VELTRIN_PLATFORM_EXPORT std::optional<QVariant>
propertyListFromText(const QByteArray& text, const QString& listKey,
                     const PropertyListEntriesReader& element, QString* error = nullptr,
                     std::atomic<qint64>* read = nullptr);

class VELTRIN_PLATFORM_EXPORT ArchivedStringListReader
{
public:
    ArchivedStringListReader();
    ~ArchivedStringListReader();
    ArchivedStringListReader(const ArchivedStringListReader&) = delete;
    ArchivedStringListReader& operator=(const ArchivedStringListReader&) = delete;

    // The next piece; false once the data is refused (nothing more is read then).
    bool read(QByteArrayView piece);
    // After the last piece: the strings; nullopt when the data was refused or ended before
    // the archive did.
    std::optional<QStringList> finish();

private:
    std::unique_ptr<ArchivedStringsParser> _parser;
    bool _refused = false;
};

} // namespace platform
