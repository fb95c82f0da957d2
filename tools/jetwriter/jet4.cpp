#include "jet4.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <variant>

// Page layout notes live in FORMAT.md next to this file.

namespace jetwriter {

namespace {

// ---- constants of the Jet 4 format ---------------------------------------

constexpr int kDataHeaderSize = 14;  // data page header, row offset table follows
constexpr int kMaxRowSize = 4060;    // largest row the engine stores on one page
constexpr int kMaxRowsPerPage = 255; // row numbers are one byte in page/row references
constexpr int kInlineMapBytes = 64;  // bitmap bytes of an inline (type 0) usage map
constexpr int kMapRowSize = 5 + kInlineMapBytes;
constexpr int kPagesPerInlineMap = kInlineMapBytes * 8;
constexpr int kPagesPerMapPage = (kPageSize - 4) * 8; // one type 5 page
constexpr int kMaxMapPages = (kMapRowSize - 1) / 4;   // pointers in a reference (type 1) map
constexpr int kTdefHeaderSize = 63;
constexpr int kTdefPageHeaderSize = 8;
constexpr int kColumnEntrySize = 25;
constexpr quint32 kTdefMagic = 1625; // constant the engine keeps in table and column entries
constexpr quint16 kGeneralSortOrder = 0x0409;
constexpr quint16 kCodePage = 1252; // ANSI code page of the general sort order
constexpr qint64 kMaxFileSize = qint64(2) << 30;

constexpr quint32 kContainerParent = 0x0F000000;
constexpr quint32 kTablesContainer = 0x0F000001;
constexpr quint32 kDatabasesContainer = 0x0F000002;
constexpr quint32 kRelationshipsContainer = 0x0F000003;
constexpr quint32 kSystemObjectFlags = 0x80000002;
constexpr qint16 kObjectTable = 1;
constexpr qint16 kObjectContainer = 3;

// Fixed page numbers.
constexpr quint32 kUsageMapPage = 1;
constexpr quint32 kCatalogTdefPage = 2;
constexpr quint32 kCatalogDataPage = 3;
constexpr quint32 kUserTdefPage = 4;

enum Type : quint8 {
    Integer = 0x03,
    Long = 0x04,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
};

bool isFixed(Type t)
{
    return t == Integer || t == Long || t == DateTime;
}
bool isLongValue(Type t)
{
    return t == Ole || t == Memo;
}
bool isTextual(Type t)
{
    return t == Text || t == Memo;
}

// ---- little-endian helpers ------------------------------------------------

void put16(char *p, quint16 v)
{
    qToLittleEndian(v, p);
}
void put32(char *p, quint32 v)
{
    qToLittleEndian(v, p);
}
void append16(QByteArray &out, quint16 v)
{
    char b[2];
    put16(b, v);
    out.append(b, 2);
}
void append32(QByteArray &out, quint32 v)
{
    char b[4];
    put32(b, v);
    out.append(b, 4);
}
quint32 pageRow(quint32 page, quint32 row)
{
    return (page << 8) | row;
}

// ---- table layout -----------------------------------------------------------

struct ColumnDef
{
    QString name;
    Type type;
    quint16 length; // bytes; 0 for memo and OLE
};

// One value as the row encoder sees it.
using Cell = std::variant<std::monostate, qint32, qint16, double, QStringView>;

struct Layout
{
    QString name;
    bool system = false;
    std::vector<ColumnDef> columns;
    std::vector<int> fixedOffset; // per column; -1 for variable columns
    std::vector<int> varIndex;    // per column; -1 for fixed columns
    int fixedSize = 0;
    int varCount = 0;
    int nullMaskSize = 0;

    Layout(QString tableName, bool isSystem, std::vector<ColumnDef> defs)
        : name(std::move(tableName)), system(isSystem), columns(std::move(defs))
    {
        for (const ColumnDef &c : columns) {
            if (isFixed(c.type)) {
                fixedOffset.push_back(fixedSize);
                varIndex.push_back(-1);
                fixedSize += c.length;
            } else {
                fixedOffset.push_back(-1);
                varIndex.push_back(varCount++);
            }
        }
        nullMaskSize = int((columns.size() + 7) / 8);
    }

    std::vector<int> longValueColumns() const
    {
        std::vector<int> out;
        for (int i = 0; i < int(columns.size()); ++i)
            if (isLongValue(columns[i].type))
                out.push_back(i);
        return out;
    }
};

// ---- text ---------------------------------------------------------------------

// Size of the compressed form, or -1 when some character cannot be written in
// it. One-byte characters are U+0001..U+00FF; two-byte characters need both
// bytes non-zero, because every reader takes a zero byte as a mode switch.
qsizetype compressedSize(QStringView text)
{
    qsizetype size = 2;
    bool oneByteMode = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u & 0xFF) == 0)
            return -1;
        const bool oneByte = u <= 0xFF;
        if (oneByte != oneByteMode) {
            ++size;
            oneByteMode = oneByte;
        }
        size += oneByte ? 1 : 2;
    }
    return size;
}

void appendText(QStringView text, QByteArray &out)
{
    const qsizetype plain = text.size() * 2;
    const qsizetype packed = compressedSize(text);
    // Stored plainly, a leading U+FEFF would read as the compression mark.
    const bool leadingMark = !text.isEmpty() && text.front().unicode() == 0xFEFF;
    if (leadingMark && packed < 0)
        throw Error(QStringLiteral("a text starting with U+FEFF cannot also hold a character whose low byte is zero"));
    if (packed >= 0 && (packed < plain || leadingMark)) {
        out.reserve(out.size() + packed);
        out.append('\xFF');
        out.append('\xFE');
        bool oneByteMode = true;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            const bool oneByte = u <= 0xFF;
            if (oneByte != oneByteMode) {
                out.append('\0');
                oneByteMode = oneByte;
            }
            out.append(char(u & 0xFF));
            if (!oneByte)
                out.append(char(u >> 8));
        }
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + plain);
    char *p = out.data() + start;
    for (const QChar ch : text) {
        put16(p, ch.unicode());
        p += 2;
    }
}

// ---- rows ---------------------------------------------------------------------

// Jet 4 row: column count, fixed data, variable data, end-of-data offset,
// variable offsets (last first), variable count, null mask (bit set = value).
void encodeRow(const Layout &layout, const std::vector<Cell> &cells, QByteArray &row)
{
    const int columnCount = int(layout.columns.size());
    row.resize(2 + layout.fixedSize);
    std::memset(row.data(), 0, row.size());
    put16(row.data(), quint16(columnCount));

    std::array<quint8, 32> nullMask{};
    auto markPresent = [&](int column) { nullMask[column / 8] |= quint8(1u << (column % 8)); };

    for (int c = 0; c < columnCount; ++c) {
        const int offset = layout.fixedOffset[c];
        if (offset < 0 || std::holds_alternative<std::monostate>(cells[c]))
            continue;
        markPresent(c);
        char *p = row.data() + 2 + offset;
        switch (layout.columns[c].type) {
        case Long:
            put32(p, quint32(std::get<qint32>(cells[c])));
            break;
        case Integer:
            put16(p, quint16(std::get<qint16>(cells[c])));
            break;
        case DateTime:
            qToLittleEndian(std::get<double>(cells[c]), p);
            break;
        default:
            Q_UNREACHABLE();
        }
    }

    if (layout.varCount > 0) {
        std::array<quint16, kMaxColumns> offsets{};
        for (int c = 0; c < columnCount; ++c) {
            const int index = layout.varIndex[c];
            if (index < 0)
                continue;
            offsets[index] = quint16(row.size());
            if (std::holds_alternative<std::monostate>(cells[c]))
                continue;
            markPresent(c);
            // Only text ever carries a value among the variable columns we write.
            const qsizetype before = row.size();
            appendText(std::get<QStringView>(cells[c]), row);
            if (row.size() - before > layout.columns[c].length)
                throw Error(QStringLiteral("column %1: the stored text takes %2 bytes, more than the column's %3")
                                .arg(layout.columns[c].name)
                                .arg(row.size() - before)
                                .arg(layout.columns[c].length));
        }
        const quint16 endOfData = quint16(qMin<qsizetype>(row.size(), 0xFFFF));
        append16(row, endOfData);
        for (int i = layout.varCount - 1; i >= 0; --i)
            append16(row, offsets[i]);
        append16(row, quint16(layout.varCount));
    }
    row.append(reinterpret_cast<const char *>(nullMask.data()), layout.nullMaskSize);

    if (row.size() > kMaxRowSize)
        throw Error(QStringLiteral("the row takes %1 bytes, more than the %2 a data page can hold")
                        .arg(row.size())
                        .arg(kMaxRowSize));
}

// ---- data pages -----------------------------------------------------------------

// Fills data pages of one table. Rows go from the page end backwards; their
// start offsets form a table right after the 14-byte header.
class DataPageWriter
{
public:
    DataPageWriter(quint32 tdefPage, quint32 firstPage, int smallestRow)
        : m_tdefPage(tdefPage), m_nextPage(firstPage), m_smallestRow(smallestRow)
    {
        reset();
    }

    void add(const QByteArray &row)
    {
        if (m_rows == kMaxRowsPerPage || freeSpace() < row.size() + 2)
            flush();
        m_top -= int(row.size());
        std::memcpy(m_page.data() + m_top, row.constData(), row.size());
        put16(m_page.data() + kDataHeaderSize + 2 * m_rows, quint16(m_top));
        ++m_rows;
    }

    // Call once after the last row.
    void finish() { flush(); }

    const QByteArray &bytes() const { return m_bytes; }
    const std::vector<quint32> &pages() const { return m_pages; }
    // Pages that still have room for another row.
    const std::vector<quint32> &pagesWithSpace() const { return m_withSpace; }

private:
    int freeSpace() const { return m_top - kDataHeaderSize - 2 * m_rows; }

    void reset()
    {
        m_page.fill('\0', kPageSize);
        m_rows = 0;
        m_top = kPageSize;
    }

    void flush()
    {
        if (m_rows == 0)
            return;
        char *p = m_page.data();
        p[0] = 0x01;
        p[1] = 0x01;
        put16(p + 2, quint16(freeSpace()));
        put32(p + 4, m_tdefPage);
        put32(p + 8, 0);
        put16(p + 12, quint16(m_rows));
        m_bytes.append(m_page);
        m_pages.push_back(m_nextPage);
        if (m_rows < kMaxRowsPerPage && freeSpace() >= m_smallestRow + 2)
            m_withSpace.push_back(m_nextPage);
        ++m_nextPage;
        reset();
    }

    quint32 m_tdefPage;
    quint32 m_nextPage;
    int m_smallestRow;
    QByteArray m_page;
    int m_rows = 0;
    int m_top = kPageSize;
    QByteArray m_bytes;
    std::vector<quint32> m_pages;
    std::vector<quint32> m_withSpace;
};

// ---- usage maps ------------------------------------------------------------------

// A usage map as stored in its row: inline (type 0) when the pages fit one
// 512-page window, else a reference (type 1) to type 5 bitmap pages.
struct UsageMap
{
    std::vector<quint32> pages; // pages whose bit is set
    bool reference = false;
    quint32 start = 0;           // inline maps: first page of the window
    int bitmapPages = 0;         // reference maps: type 5 pages, slots 0..n-1
    quint32 firstBitmapPage = 0; // reference maps: their page numbers run from here

    // coverPages: pages the map must cover even without bits (the global map
    // covers the whole file).
    static UsageMap plan(std::vector<quint32> pages, quint32 coverPages = 0)
    {
        UsageMap map;
        map.pages = std::move(pages);
        std::sort(map.pages.begin(), map.pages.end());
        const quint32 highest = map.pages.empty() ? 0 : map.pages.back();
        if (coverPages == 0) {
            map.start = map.pages.empty() ? 0 : map.pages.front();
            map.reference = !map.pages.empty() && highest - map.start >= quint32(kPagesPerInlineMap);
        } else {
            map.start = 0;
            map.reference = qMax(coverPages - 1, highest) >= quint32(kPagesPerInlineMap);
        }
        if (map.reference) {
            const quint32 last = qMax(highest, coverPages > 0 ? coverPages - 1 : 0);
            map.bitmapPages = int(last / kPagesPerMapPage) + 1;
            if (map.bitmapPages > kMaxMapPages)
                throw Error(QStringLiteral("the database would be larger than the format allows"));
        }
        return map;
    }

    QByteArray row() const
    {
        QByteArray out(kMapRowSize, '\0');
        char *p = out.data();
        if (!reference) {
            p[0] = 0x00;
            put32(p + 1, start);
            for (const quint32 page : pages) {
                const quint32 bit = page - start;
                Q_ASSERT(bit < quint32(kPagesPerInlineMap));
                p[5 + bit / 8] = char(quint8(p[5 + bit / 8]) | (1u << (bit % 8)));
            }
        } else {
            p[0] = 0x01;
            for (int slot = 0; slot < bitmapPages; ++slot)
                put32(p + 1 + 4 * slot, firstBitmapPage + quint32(slot));
        }
        return out;
    }

    // The type 5 pages of a reference map, in slot order.
    QByteArray bitmapPageBytes() const
    {
        if (!reference)
            return {};
        QByteArray out(qsizetype(bitmapPages) * kPageSize, '\0');
        for (int slot = 0; slot < bitmapPages; ++slot) {
            char *p = out.data() + qsizetype(slot) * kPageSize;
            p[0] = 0x05;
            p[1] = 0x01;
        }
        for (const quint32 page : pages) {
            const quint32 slot = page / kPagesPerMapPage;
            const quint32 bit = page % kPagesPerMapPage;
            char *p = out.data() + qsizetype(slot) * kPageSize + 4;
            p[bit / 8] = char(quint8(p[bit / 8]) | (1u << (bit % 8)));
        }
        return out;
    }
};

// A data page (owned by no table) whose rows are usage maps.
QByteArray usageMapPage(const std::vector<QByteArray> &rows)
{
    QByteArray page(kPageSize, '\0');
    char *p = page.data();
    int top = kPageSize;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        top -= int(rows[i].size());
        std::memcpy(p + top, rows[i].constData(), rows[i].size());
        put16(p + kDataHeaderSize + 2 * int(i), quint16(top));
    }
    p[0] = 0x01;
    p[1] = 0x01;
    put16(p + 2, quint16(top - kDataHeaderSize - 2 * int(rows.size())));
    put32(p + 4, 0);
    put16(p + 12, quint16(rows.size()));
    return page;
}

// ---- table definitions -------------------------------------------------------------

struct LongValueMaps
{
    int column;
    quint32 owned;
    quint32 free;
};

// The definition as one byte stream, first page header included; split into
// pages by splitTdef.
QByteArray tdefStream(const Layout &layout, quint32 rowCount, quint32 ownedMap, quint32 freeMap,
                      const std::vector<LongValueMaps> &longValueMaps)
{
    QByteArray out(kTdefHeaderSize, '\0');
    char *h = out.data();
    h[0] = 0x02;
    h[1] = 0x01;
    put32(h + 12, kTdefMagic);
    put32(h + 16, rowCount);
    h[24] = 0x01; // lets the engine's autonumbering work
    h[40] = layout.system ? 0x53 : 0x4E;
    put16(h + 41, quint16(layout.columns.size()));
    put16(h + 43, quint16(layout.varCount));
    put16(h + 45, quint16(layout.columns.size()));
    put32(h + 47, 0); // logical indexes
    put32(h + 51, 0); // real indexes
    put32(h + 55, ownedMap);
    put32(h + 59, freeMap);

    int varSeen = 0;
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        const ColumnDef &c = layout.columns[i];
        char e[kColumnEntrySize] = {};
        e[0] = char(c.type);
        put32(e + 1, kTdefMagic);
        put16(e + 5, quint16(i));
        // Fixed columns carry the number of variable columns before them.
        put16(e + 7, quint16(layout.varIndex[i] >= 0 ? layout.varIndex[i] : varSeen));
        if (layout.varIndex[i] >= 0)
            ++varSeen;
        put16(e + 9, quint16(i));
        if (isTextual(c.type)) {
            put16(e + 11, kGeneralSortOrder);
            e[13] = 0x00;
            e[14] = 0x00; // sort order version: general (legacy)
        }
        e[15] = char(0x02 | (isFixed(c.type) ? 0x01 : 0x00));
        e[16] = char(isTextual(c.type) ? 0x01 : 0x00); // unicode compression allowed
        put16(e + 21, quint16(layout.fixedOffset[i] >= 0 ? layout.fixedOffset[i] : 0));
        put16(e + 23, c.length);
        out.append(e, kColumnEntrySize);
    }
    for (const ColumnDef &c : layout.columns) {
        append16(out, quint16(c.name.size() * 2));
        for (const QChar ch : c.name)
            append16(out, ch.unicode());
    }
    for (const LongValueMaps &m : longValueMaps) {
        append16(out, quint16(m.column));
        append32(out, m.owned);
        append32(out, m.free);
    }
    append16(out, 0xFFFF);

    put32(out.data() + 8, quint32(out.size()));
    return out;
}

int tdefPageCount(qsizetype streamSize)
{
    if (streamSize <= kPageSize)
        return 1;
    const int rest = kPageSize - kTdefPageHeaderSize;
    return 1 + int((streamSize - kPageSize + rest - 1) / rest);
}

// Spreads a definition stream over pages firstPage, firstPage+1, ...; each
// continuation page repeats the 8-byte header and links from the one before.
QByteArray splitTdef(const QByteArray &stream, quint32 firstPage)
{
    const int count = tdefPageCount(stream.size());
    QByteArray out(qsizetype(count) * kPageSize, '\0');
    qsizetype taken = 0;
    for (int i = 0; i < count; ++i) {
        char *p = out.data() + qsizetype(i) * kPageSize;
        int used;
        if (i == 0) {
            used = int(qMin<qsizetype>(stream.size(), kPageSize));
            std::memcpy(p, stream.constData(), used);
        } else {
            p[0] = 0x02;
            p[1] = 0x01;
            const int chunk = int(qMin<qsizetype>(stream.size() - taken, kPageSize - kTdefPageHeaderSize));
            std::memcpy(p + kTdefPageHeaderSize, stream.constData() + taken, chunk);
            used = kTdefPageHeaderSize + chunk;
        }
        taken = i == 0 ? used : taken + used - kTdefPageHeaderSize;
        put16(p + 2, quint16(qMax(kPageSize - used - 8, 0)));
        put32(p + 4, i + 1 < count ? firstPage + quint32(i) + 1 : 0);
    }
    return out;
}

// ---- file header ----------------------------------------------------------------------

QByteArray headerPage(const QDateTime &created)
{
    QByteArray page(kPageSize, '\0');
    char *p = page.data();
    p[0] = 0x00;
    p[1] = 0x01;
    std::memcpy(p + 0x04, "Standard Jet DB", 15);
    put32(p + 0x14, 1); // Jet 4

    const double date = toJetDate(created);
    put16(p + 0x3C, kCodePage);
    put32(p + 0x3E, 0); // page-encoding key: pages are stored as they are
    // The password field is masked with the creation date's whole days; a
    // database without password stores the bare mask.
    const qint32 days = qint32(date);
    for (int i = 0; i < 40; i += 4)
        put32(p + 0x42 + i, quint32(days));
    put16(p + 0x6E, kGeneralSortOrder);
    p[0x70] = 0x00;
    p[0x71] = 0x00; // sort order version: general (legacy)
    qToLittleEndian(date, p + 0x72);

    static const char key[] = {char(0xC7), char(0xDA), char(0x39), char(0x6B)};
    rc4(QByteArrayView(key, 4), p + 0x18, 128);
    return page;
}

// ---- the catalog ------------------------------------------------------------------------

Layout catalogLayout()
{
    return Layout(QStringLiteral("MSysObjects"), true,
                  {
                      {QStringLiteral("Id"), Long, 4},
                      {QStringLiteral("ParentId"), Long, 4},
                      {QStringLiteral("Name"), Text, 2 * kMaxTextUnits},
                      {QStringLiteral("Type"), Integer, 2},
                      {QStringLiteral("DateCreate"), DateTime, 8},
                      {QStringLiteral("DateUpdate"), DateTime, 8},
                      {QStringLiteral("Owner"), Binary, 255},
                      {QStringLiteral("Flags"), Long, 4},
                      {QStringLiteral("Database"), Memo, 0},
                      {QStringLiteral("Connect"), Memo, 0},
                      {QStringLiteral("ForeignName"), Text, 2 * kMaxTextUnits},
                      {QStringLiteral("RmtInfoShort"), Binary, 255},
                      {QStringLiteral("RmtInfoLong"), Ole, 0},
                      {QStringLiteral("Lv"), Ole, 0},
                      {QStringLiteral("LvProp"), Ole, 0},
                      {QStringLiteral("LvModule"), Ole, 0},
                      {QStringLiteral("LvExtra"), Ole, 0},
                  });
}

std::vector<Cell> catalogRow(const Layout &layout, quint32 id, quint32 parent, QStringView name, qint16 type,
                             double date, quint32 flags)
{
    std::vector<Cell> cells(layout.columns.size());
    cells[0] = qint32(id);
    cells[1] = qint32(parent);
    cells[2] = name;
    cells[3] = type;
    cells[4] = date;
    cells[5] = date;
    cells[7] = qint32(flags);
    return cells;
}

Layout userLayout(const TableSpec &shape)
{
    std::vector<ColumnDef> defs;
    for (const ColumnSpec &c : shape.columns) {
        if (c.type == ColumnType::Long)
            defs.push_back({c.name, Long, 4});
        else
            defs.push_back({c.name, Text, quint16(2 * kMaxTextUnits)});
    }
    return Layout(shape.name, false, std::move(defs));
}

} // namespace

// ---- public ---------------------------------------------------------------------------------

void rc4(QByteArrayView key, char *data, qsizetype size)
{
    std::array<quint8, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + quint8(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    int i = 0, j = 0;
    for (qsizetype n = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] = char(quint8(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

double toJetDate(const QDateTime &created)
{
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(created.date()));
    const double fraction = created.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero.
    return days >= 0 ? days + fraction : days - fraction;
}

QByteArray encodeText(QStringView text)
{
    QByteArray out;
    appendText(text, out);
    return out;
}

QByteArray buildDatabase(const Table &table, const QDateTime &created)
{
    validateSpec(table.shape);
    const TableSpec &shape = table.shape;
    const double date = toJetDate(created);

    // Usage map rows on page 1: 0 global, then each table's owned and
    // free-space maps, then two per long value column of the catalog.
    const Layout catalog = catalogLayout();
    const Layout user = userLayout(shape);
    const std::vector<int> catalogLongValues = catalog.longValueColumns();
    const quint32 catalogOwnedRow = 1;
    const quint32 catalogFreeRow = 2;
    const quint32 firstLongValueRow = 3;
    const quint32 userOwnedRow = firstLongValueRow + 2 * quint32(catalogLongValues.size());
    const quint32 userFreeRow = userOwnedRow + 1;

    // The user table's definition size does not depend on counts or map
    // references, so its page count is known before any row is laid out.
    const int userTdefPages = tdefPageCount(tdefStream(user, 0, 0, 0, {}).size());
    const quint32 firstDataPage = kUserTdefPage + quint32(userTdefPages);

    // Data rows.
    int smallestRow;
    {
        QByteArray empty;
        encodeRow(user, std::vector<Cell>(user.columns.size()), empty);
        smallestRow = int(empty.size());
    }
    DataPageWriter data(kUserTdefPage, firstDataPage, smallestRow);
    {
        std::vector<Cell> cells(user.columns.size());
        QByteArray row;
        row.reserve(kPageSize);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const Row &values = table.rows[r];
            if (values.size() != user.columns.size())
                throw Error(
                    QStringLiteral("the row has %1 values, expected %2").arg(values.size()).arg(user.columns.size()), 0,
                    qsizetype(r));
            for (std::size_t c = 0; c < values.size(); ++c) {
                const Value &v = values[c];
                if (std::holds_alternative<std::monostate>(v)) {
                    cells[c] = std::monostate{};
                } else if (shape.columns[int(c)].type == ColumnType::Long) {
                    if (!std::holds_alternative<qint32>(v))
                        throw Error(QStringLiteral("column %1 holds long integers, the value is text")
                                        .arg(shape.columns[int(c)].name),
                                    0, qsizetype(r));
                    cells[c] = std::get<qint32>(v);
                } else {
                    if (!std::holds_alternative<QString>(v))
                        throw Error(QStringLiteral("column %1 holds text, the value is a number")
                                        .arg(shape.columns[int(c)].name),
                                    0, qsizetype(r));
                    const QString &s = std::get<QString>(v);
                    if (s.size() > kMaxTextUnits)
                        throw Error(QStringLiteral("column %1: the text has %2 UTF-16 units, more than %3")
                                        .arg(shape.columns[int(c)].name)
                                        .arg(s.size())
                                        .arg(kMaxTextUnits),
                                    0, qsizetype(r));
                    cells[c] = QStringView(s);
                }
            }
            try {
                encodeRow(user, cells, row);
            } catch (const Error &e) {
                throw Error(e.message(), 0, qsizetype(r));
            }
            data.add(row);
        }
        data.finish();
    }
    const quint32 afterData = firstDataPage + quint32(data.pages().size());

    // Usage maps of the user table, with their type 5 pages (if any) after the data.
    UsageMap owned = UsageMap::plan(data.pages());
    UsageMap freeSpace = UsageMap::plan(data.pagesWithSpace());
    quint32 next = afterData;
    owned.firstBitmapPage = next;
    next += quint32(owned.bitmapPages);
    freeSpace.firstBitmapPage = next;
    next += quint32(freeSpace.bitmapPages);
    // The global map (pages freed for reuse: none) covers every page of the
    // file, its own bitmap pages included.
    UsageMap global;
    for (quint32 total = next;;) {
        global = UsageMap::plan({}, total);
        const quint32 withGlobal = next + quint32(global.bitmapPages);
        if (withGlobal == total)
            break;
        total = withGlobal;
    }
    global.firstBitmapPage = next;
    const quint32 totalPages = next + quint32(global.bitmapPages);
    if (qint64(totalPages) * kPageSize > kMaxFileSize)
        throw Error(QStringLiteral("the database would be larger than the format's 2 GB"));

    // The catalog: its own row, the containers, and the user table.
    std::vector<std::vector<Cell>> catalogRows;
    catalogRows.push_back(
        catalogRow(catalog, kTablesContainer, kContainerParent, u"Tables", kObjectContainer, date, 0));
    catalogRows.push_back(
        catalogRow(catalog, kDatabasesContainer, kContainerParent, u"Databases", kObjectContainer, date, 0));
    catalogRows.push_back(
        catalogRow(catalog, kRelationshipsContainer, kContainerParent, u"Relationships", kObjectContainer, date, 0));
    catalogRows.push_back(catalogRow(catalog, kCatalogTdefPage, kTablesContainer, u"MSysObjects", kObjectTable, date,
                                     kSystemObjectFlags));
    catalogRows.push_back(catalogRow(catalog, kUserTdefPage, kTablesContainer, shape.name, kObjectTable, date, 0));
    QByteArray catalogData;
    {
        QByteArray empty;
        encodeRow(catalog, std::vector<Cell>(catalog.columns.size()), empty);
        DataPageWriter writer(kCatalogTdefPage, kCatalogDataPage, int(empty.size()));
        QByteArray row;
        for (const auto &cells : catalogRows) {
            encodeRow(catalog, cells, row);
            writer.add(row);
        }
        writer.finish();
        Q_ASSERT(writer.pages().size() == 1);
        catalogData = writer.bytes();
    }

    std::vector<QByteArray> mapRows;
    mapRows.push_back(global.row());
    mapRows.push_back(UsageMap::plan({kCatalogDataPage}).row());
    mapRows.push_back(UsageMap::plan({kCatalogDataPage}).row());
    std::vector<LongValueMaps> catalogLongValueMaps;
    for (std::size_t i = 0; i < catalogLongValues.size(); ++i) {
        const quint32 ownedRow = firstLongValueRow + 2 * quint32(i);
        mapRows.push_back(UsageMap::plan({}).row());
        mapRows.push_back(UsageMap::plan({}).row());
        catalogLongValueMaps.push_back(
            {catalogLongValues[i], pageRow(kUsageMapPage, ownedRow), pageRow(kUsageMapPage, ownedRow + 1)});
    }
    mapRows.push_back(owned.row());
    mapRows.push_back(freeSpace.row());
    Q_ASSERT(mapRows.size() == userFreeRow + 1);

    const QByteArray catalogTdef =
        splitTdef(tdefStream(catalog, quint32(catalogRows.size()), pageRow(kUsageMapPage, catalogOwnedRow),
                             pageRow(kUsageMapPage, catalogFreeRow), catalogLongValueMaps),
                  kCatalogTdefPage);
    Q_ASSERT(catalogTdef.size() == kPageSize);
    const QByteArray userTdef =
        splitTdef(tdefStream(user, quint32(table.rows.size()), pageRow(kUsageMapPage, userOwnedRow),
                             pageRow(kUsageMapPage, userFreeRow), {}),
                  kUserTdefPage);
    Q_ASSERT(userTdef.size() == qsizetype(userTdefPages) * kPageSize);

    QByteArray image;
    image.reserve(qsizetype(totalPages) * kPageSize);
    image.append(headerPage(created));
    image.append(usageMapPage(mapRows));
    image.append(catalogTdef);
    image.append(catalogData);
    image.append(userTdef);
    image.append(data.bytes());
    image.append(owned.bitmapPageBytes());
    image.append(freeSpace.bitmapPageBytes());
    image.append(global.bitmapPageBytes());
    Q_ASSERT(image.size() == qsizetype(totalPages) * kPageSize);
    return image;
}

} // namespace jetwriter
