#pragma once

// The values of a graphic's property list in their stored forms. The list travels as the
// old-style text form of a property list, which knows only texts, data, arrays and
// dictionaries, so numbers and booleans are stored as text: integers "%ld", reals with two
// ("%.2f") or six ("%f") decimals and read back in single precision, booleans "YES" and
// "NO", rectangles and points in their text forms. Colours, attributed text, archived
// arrays and Bezier paths are platform::Archive data.
//
// The reader takes a value only when it has the kind its form needs: text for numbers,
// booleans and geometry (a number or boolean, as the XML form and lists built in memory
// keep them, counts as its text), data for archives and pictures, a list for arrays. A
// value of another kind counts as missing, and so does archived data that does not decode;
// both are logged, one line naming the class and the key.

#include "platform/core/PiecewiseReading.h"
#include "platform/core/PropertyList.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class AttributedString;
class BezierPath;
} // namespace platform

// A gradient's geometry, stored under `<prefix>GradientAngle`, `<prefix>GradientCenter` and
// `<prefix>GradientCenterSize` ("%.2f"): a graphic's fill gradient has no prefix, a text
// box's text gradient the prefix "Text". A reader leaves out what is missing.
struct GradientGeometry
{
    std::optional<double> angle;
    std::optional<double> center;
    std::optional<double> centerSize;
};

// Collects a graphic's entries, its classes' in turn, and makes its dictionary of them at
// once: the keys come in the order the graphic writes them, the same for every graphic of
// a class, so the dictionary is made in its sorted order without a search for each key.
class GraphicDictionaryWriter
{
public:
    GraphicDictionaryWriter();
    ~GraphicDictionaryWriter();
    GraphicDictionaryWriter(const GraphicDictionaryWriter&) = delete;
    GraphicDictionaryWriter& operator=(const GraphicDictionaryWriter&) = delete;

    // The dictionary of what was written, a later value under a key replacing an earlier
    // one; the writer is empty afterwards.
    QVariantMap dictionary();
    // The same dictionary written as the text builder's next value, without making it.
    void write(platform::PropertyList::TextBuilder& text);

    void setString(const QString& key, const QString& value);
    void setInteger(const QString& key, qint64 value); // "%ld"
    void setReal2(const QString& key, double value);   // "%.2f"
    void setReal6(const QString& key, double value);   // "%f"
    void setBool(const QString& key, bool value);      // "YES" / "NO"
    void setRect(const QString& key, const QRectF& value);
    void setPoint(const QString& key, const QPointF& value);
    // An integer number object (it becomes decimal text in the text form).
    void setNumber(const QString& key, qint64 value);
    void setData(const QString& key, const QByteArray& value);
    // A plain list (of texts, as the readers' array() takes it back).
    void setArray(const QString& key, const QVariantList& value);
    // Archived values; nothing is written (and the loss is logged) for a value the archive
    // cannot hold, or for an invalid colour.
    void setColor(const QString& key, const QColor& value);
    void setAttributedString(const QString& key, const platform::AttributedString& value);
    // Attributed text archived earlier (platform::Archive's form), written as it is.
    void setArchivedAttributedString(const QString& key, const QByteArray& archive);
    void setArchivedArray(const QString& key, const QVariantList& value);
    void setBezierPath(const QString& key, const platform::BezierPath& value);
    void setGradientGeometry(const QString& prefix, double angle, double center, double centerSize);

    // An entry as it was given: numbers, booleans and geometry as themselves, made into
    // their text (and that into its written form) only when the dictionary or its text is
    // made, from the texts of the values met last (most values repeat across graphics).
    // (Data and other values lie beside the entries, so that an entry of a number costs no
    // more than its key and the number.)
    struct Entry
    {
        enum class Kind : quint8 { Value, Integer, Real2, Real6, Bool, Rect, Point, Data };
        Entry(const QString& key, Kind kind) : key(key), kind(kind) {}
        QString key;
        Kind kind;
        // The kind's own: the index of its data or value, its number or its geometry.
        union
        {
            qsizetype index;
            qint64 integer;
            double numbers[4];
        };
    };

private:
    void setArchive(const QString& key, const QByteArray& data);
    Entry& add(const QString& key, Entry::Kind kind);
    // The entry's value as the dictionary holds it; its data or value is handed over.
    QVariant takeValue(Entry& entry);

    std::vector<Entry> _entries;
    std::vector<QByteArray> _data;
    std::vector<QVariant> _values;
};

// A graphic's stored dictionary as its loaders read it: a map (pasted graphics, kits, the
// libraries), or the entries a document's text gave it as they stand, of which no map is
// made (see platform::propertyListFromText). One is handed down a graphic's loaders, its
// class's and its base classes', which look its keys up through one index.
class GraphicDictionary
{
public:
    // Shares the map.
    explicit GraphicDictionary(const QVariantMap& map);
    // Refers to the entries, which outlive it.
    explicit GraphicDictionary(const platform::PropertyListEntries& entries);
    ~GraphicDictionary();
    GraphicDictionary(const GraphicDictionary&) = delete;
    GraphicDictionary& operator=(const GraphicDictionary&) = delete;

    // The value of key (of entries that repeat it, the last); null when there is none.
    const QVariant* find(const QString& key) const;

private:
    class Index;

    QVariantMap _map;
    const platform::PropertyListEntries* _entries = nullptr;
    // A loader looks up every key it knows, some hundred for a graphic: the keys of all but
    // a small dictionary are hashed once, at the first lookup, instead of compared all the
    // way down the map (or along the entries) for each.
    mutable std::unique_ptr<const Index> _index;
};

class GraphicDictionaryReader
{
public:
    // className names the graphic in the log lines. The map is shared, not copied; the
    // dictionary outlives the reader.
    GraphicDictionaryReader(const QVariantMap& dictionary, const QString& className);
    GraphicDictionaryReader(const GraphicDictionary& dictionary, const QString& className);
    ~GraphicDictionaryReader();
    GraphicDictionaryReader(const GraphicDictionaryReader&) = delete;
    GraphicDictionaryReader& operator=(const GraphicDictionaryReader&) = delete;

    // Whether the key is there at all, of whatever kind.
    bool contains(const QString& key) const { return find(key); }

    std::optional<QString> string(const QString& key) const;
    std::optional<int> intValue(const QString& key) const;        // leading digits, 32-bit
    std::optional<qint64> integerValue(const QString& key) const; // leading digits, 64-bit
    std::optional<double> floatValue(const QString& key) const;   // single precision
    std::optional<bool> boolValue(const QString& key) const;      // true only for "YES"
    std::optional<QRectF> rect(const QString& key) const;
    std::optional<QPointF> point(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QColor> color(const QString& key) const;
    std::optional<platform::AttributedString> attributedString(const QString& key) const;
    std::optional<QVariantList> archivedArray(const QString& key) const;
    std::optional<platform::BezierPath> bezierPath(const QString& key) const;
    GradientGeometry gradientGeometry(const QString& prefix) const;

    // Logs that the value of key was passed over, and why.
    void logSkipped(const QString& key, const QString& why) const;

    // The text form of a single value (a string, or a number or boolean as text);
    // nullopt for anything else.
    static std::optional<QString> textOf(const QVariant& value);

private:
    // The value of key; null when the dictionary has none.
    const QVariant* find(const QString& key) const { return _dictionary->find(key); }
    template <typename Parse>
    auto parsed(const QString& key, Parse parse) const -> std::optional<decltype(parse(QString()))>;

    std::optional<GraphicDictionary> _own; // made of a map given to the reader
    const GraphicDictionary* _dictionary;
    QString _className;
};
