#include "platform/text/NeighbourShaping.h"

#include <QByteArray>
#include <QRawFont>

#include <algorithm>

namespace platform {

namespace {

constexpr std::size_t GlyphCount = 1 << 16;

// Big-endian numbers of a table; a read past its end answers 0 and leaves the table bad.
// A font's offsets may point anywhere, and counts repeat what they point at: the reading
// stops as bad past a bound of work that no real font comes near.
class TableReader
{
public:
    explicit TableReader(const QByteArray& table) : _table(table) {}

    quint16 u16(qint64 at)
    {
        if (at < 0 || at + 2 > _table.size() || ++_work > MaximumWork) {
            _bad = true;
            return 0;
        }
        const auto* bytes = reinterpret_cast<const uchar*>(_table.constData()) + at;
        return quint16((bytes[0] << 8) | bytes[1]);
    }
    quint32 u32(qint64 at) { return (quint32(u16(at)) << 16) | u16(at + 2); }
    bool bad() const { return _bad; }
    void setBad() { _bad = true; }
    // Marks glyphs [first, last], counted as work.
    void markRange(quint16 first, quint16 last, std::vector<bool>& marked)
    {
        if (last < first)
            return;
        _work += (last - first) / 64;
        if (_work > MaximumWork) {
            _bad = true;
            return;
        }
        std::fill(marked.begin() + first, marked.begin() + last + 1, true);
    }

private:
    static constexpr qint64 MaximumWork = qint64(1) << 23;
    const QByteArray& _table;
    bool _bad = false;
    qint64 _work = 0;
};

// Marks the glyphs of the coverage table at `at`.
void markCoverage(TableReader& table, qint64 at, std::vector<bool>& marked)
{
    const quint16 format = table.u16(at);
    const quint16 count = table.u16(at + 2);
    if (format == 1) {
        for (quint16 i = 0; i < count && !table.bad(); ++i)
            marked[table.u16(at + 4 + 2 * qint64(i))] = true;
    } else if (format == 2) {
        for (quint16 i = 0; i < count && !table.bad(); ++i) {
            const qint64 range = at + 4 + 6 * qint64(i);
            table.markRange(table.u16(range), table.u16(range + 2), marked);
        }
    } else {
        table.setBad();
    }
}

// The largest number of letters a ligature subtable joins.
quint16 longestLigature(TableReader& table, qint64 at)
{
    quint16 longest = 0;
    const quint16 sets = table.u16(at + 4);
    for (quint16 s = 0; s < sets && !table.bad(); ++s) {
        const qint64 set = at + table.u16(at + 6 + 2 * qint64(s));
        const quint16 ligatures = table.u16(set);
        for (quint16 l = 0; l < ligatures && !table.bad(); ++l) {
            const qint64 ligature = set + table.u16(set + 2 + 2 * qint64(l));
            longest = std::max(longest, table.u16(ligature + 2));
        }
    }
    return longest;
}

// The coverage of the first glyph of a (chained) context subtable.
qint64 contextCoverage(TableReader& table, qint64 at, bool chained)
{
    const quint16 format = table.u16(at);
    if (format == 1 || format == 2)
        return at + table.u16(at + 2);
    if (format != 3) {
        table.setBad();
        return 0;
    }
    if (!chained) // glyph count, lookup count, the coverages
        return at + table.u16(at + 6);
    const quint16 backtrack = table.u16(at + 2);
    return at + table.u16(at + 4 + 2 * qint64(backtrack) + 2);
}

// Marks what the lookups of a GSUB (or GPOS) table reach beyond neighbours; false for a
// lookup of a kind not known.
bool markLookups(const QByteArray& bytes, bool positioning, std::vector<bool>& marked)
{
    if (bytes.isEmpty())
        return true;
    TableReader table(bytes);
    const qint64 list = table.u16(8);
    const quint16 lookups = table.u16(list);
    const quint16 extension = positioning ? 9 : 7;
    for (quint16 l = 0; l < lookups && !table.bad(); ++l) {
        const qint64 lookup = list + table.u16(list + 2 + 2 * qint64(l));
        const quint16 type = table.u16(lookup);
        const quint16 subtables = table.u16(lookup + 4);
        for (quint16 s = 0; s < subtables && !table.bad(); ++s) {
            qint64 subtable = lookup + table.u16(lookup + 6 + 2 * qint64(s));
            quint16 kind = type;
            if (kind == extension) {
                kind = table.u16(subtable + 2);
                subtable += table.u32(subtable + 4);
            }
            const qint64 coverage = subtable + table.u16(subtable + 2);
            if (!positioning) {
                switch (kind) {
                case 1: // one glyph for another, or
                case 2: // several for one: whatever the neighbours
                    break;
                case 3: markCoverage(table, coverage, marked); break; // alternates
                case 4:
                    if (longestLigature(table, subtable) > 3)
                        markCoverage(table, coverage, marked);
                    break;
                case 5:
                case 6:
                    markCoverage(table, contextCoverage(table, subtable, kind == 6), marked);
                    break;
                case 8: markCoverage(table, coverage, marked); break; // reverse chains
                default: return false;
                }
            } else {
                switch (kind) {
                case 1: break; // a glyph of its own
                case 2:
                    // A pair that moves its second glyph skips it as the next pair's first.
                    if (table.u16(subtable + 6) != 0)
                        markCoverage(table, coverage, marked);
                    break;
                case 3: // cursive attachment, and marks attached (to what comes before)
                case 4:
                case 5:
                case 6: markCoverage(table, coverage, marked); break;
                case 7:
                case 8:
                    markCoverage(table, contextCoverage(table, subtable, kind == 8), marked);
                    break;
                default: return false;
                }
            }
        }
    }
    return !table.bad();
}

// Marks the glyphs the font's GDEF classes as ligatures or marks: lookups may step over them.
bool markSkippedClasses(const QByteArray& bytes, std::vector<bool>& marked)
{
    if (bytes.isEmpty())
        return true;
    TableReader table(bytes);
    const qint64 classes = table.u16(4);
    if (classes == 0)
        return !table.bad();
    const quint16 format = table.u16(classes);
    if (format == 1) {
        const quint16 first = table.u16(classes + 2);
        const quint16 count = table.u16(classes + 4);
        for (quint32 i = 0; i < count && !table.bad(); ++i) {
            const quint16 kind = table.u16(classes + 6 + 2 * qint64(i));
            if ((kind == 2 || kind == 3) && first + i < GlyphCount)
                marked[first + i] = true;
        }
    } else if (format == 2) {
        const quint16 ranges = table.u16(classes + 2);
        for (quint16 r = 0; r < ranges && !table.bad(); ++r) {
            const qint64 range = classes + 4 + 6 * qint64(r);
            const quint16 kind = table.u16(range + 4);
            if (kind != 2 && kind != 3)
                continue;
            table.markRange(table.u16(range), table.u16(range + 2), marked);
        }
    } else {
        return false;
    }
    return !table.bad();
}

// Whether an old kern table holds pairs only (no state machines, no cross-stream kerning).
bool kernsPairsOnly(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return true;
    TableReader table(bytes);
    if (table.u16(0) != 0)
        return false; // the other format's tables may hold state machines
    const quint16 subtables = table.u16(2);
    qint64 at = 4;
    for (quint16 s = 0; s < subtables && !table.bad(); ++s) {
        const quint16 length = table.u16(at + 2);
        const quint16 coverage = table.u16(at + 4);
        if ((coverage >> 8) != 0 || (coverage & 0x6) != 0 || length < 6)
            return false;
        at += length;
    }
    return !table.bad();
}

} // namespace

std::optional<std::vector<bool>>
glyphsShapedBeyondNeighbours(const QByteArray& gsub, const QByteArray& gpos, const QByteArray& gdef,
                             const QByteArray& kern, bool otherTables)
{
    if (otherTables || !kernsPairsOnly(kern))
        return std::nullopt;
    std::vector<bool> marked(GlyphCount, false);
    if (!markLookups(gsub, false, marked) || !markLookups(gpos, true, marked)
        || !markSkippedClasses(gdef, marked))
        return std::nullopt;
    return marked;
}

std::optional<std::vector<bool>> glyphsShapedBeyondNeighbours(const QRawFont& font)
{
    if (!font.isValid())
        return std::nullopt;
    const bool otherTables = !font.fontTable("morx").isEmpty() || !font.fontTable("mort").isEmpty()
                             || !font.fontTable("kerx").isEmpty();
    return glyphsShapedBeyondNeighbours(font.fontTable("GSUB"), font.fontTable("GPOS"),
                                        font.fontTable("GDEF"), font.fontTable("kern"),
                                        otherTables);
}

} // namespace platform
