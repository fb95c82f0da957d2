#include "mdb_reader.h"

#include "platform/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <mdbtools.h>

#include <vector>

using morvane::Failure;

namespace mdb {

struct Database::Handle
{
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

struct Table::State
{
    std::shared_ptr<Database::Handle> handle;
    MdbTableDef *def = nullptr;
    QString name;
    QStringList columns;
    std::vector<MdbColumn *> cols;
    mutable std::vector<char> nulls; // per row, filled when an empty value needs telling apart
    mutable bool nullsKnown = false;
    bool onRow = false; // next() gave a row and the values are that row's

    ~State()
    {
        if (def)
            mdb_free_tabledef(def);
    }

    bool isNull(int column) const
    {
        if (!nullsKnown) {
            nullsKnown = true;
            // Unknown stays NULL: libmdb only hands out rows it could crack.
            nulls.assign(cols.size(), 1);
            MdbHandle *mdb = handle->mdb;
            int start = 0;
            size_t size = 0;
            if (def->cur_row > 0 && mdb_find_row(mdb, int(def->cur_row) - 1, &start, &size) == 0) {
                std::vector<MdbField> fields(def->num_cols);
                // Every column gets its field, also those past the row's own
                // column count (added to the table after the row was
                // written): those are NULL.
                if (mdb_crack_row(def, start & 0x1fff, size, fields.data()) >= 0)
                    for (const MdbField &field : fields)
                        if (field.colnum >= 0 && size_t(field.colnum) < nulls.size())
                            nulls[size_t(field.colnum)] = field.is_null ? 1 : 0;
            }
        }
        return nulls[size_t(column)] != 0;
    }
};

Database::Database(const QString &path, const QString &name)
    : m_name(name.isEmpty() ? QFileInfo(path).fileName() : name)
{
    if (!QFileInfo(path).isFile())
        throw Failure(QStringLiteral("数据库文件不存在：%1").arg(m_name));
    auto handle = std::make_shared<Handle>();
    handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb)
        throw Failure(QStringLiteral("无法打开数据库 %1").arg(m_name));
    m_handle = std::move(handle);
}

Database::~Database() = default;
Database::Database(Database &&) noexcept = default;
Database &Database::operator=(Database &&) noexcept = default;

Table Database::table(const QString &name) const
{
    QByteArray utf8 = name.toUtf8();
    MdbTableDef *def = mdb_read_table_by_name(m_handle->mdb, utf8.data(), MDB_TABLE);
    if (!def)
        throw Failure(QStringLiteral("数据库 %1 中没有表 %2").arg(m_name, name));
    auto state = std::make_unique<Table::State>();
    state->handle = m_handle;
    state->def = def;
    state->name = name;
    if (!mdb_read_columns(def))
        throw Failure(QStringLiteral("无法读取表 %1 的列").arg(name));
    for (unsigned i = 0; i < def->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
        state->cols.push_back(col);
        state->columns << QString::fromUtf8(col->name);
    }
    mdb_rewind_table(def);
    return Table(std::move(state));
}

Table::Table(std::unique_ptr<State> state) : d(std::move(state)) {}
Table::~Table() = default;
Table::Table(Table &&) noexcept = default;
Table &Table::operator=(Table &&) noexcept = default;

const QString &Table::name() const
{
    return d->name;
}

const QStringList &Table::columnNames() const
{
    return d->columns;
}

int Table::columnIndex(const QString &name) const
{
    return int(d->columns.indexOf(name));
}

int Table::requireColumn(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw Failure(QStringLiteral("表 %1 中没有列 %2").arg(d->name, name));
    return i;
}

bool Table::next()
{
    d->nullsKnown = false;
    d->onRow = mdb_fetch_row(d->def) != 0;
    return d->onRow;
}

namespace {

// Bytes a fixed-size value of this type takes; 0 for other types.
qsizetype fixedSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    default:
        return 0;
    }
}

} // namespace

QVariant Table::value(int column) const
{
    if (column < 0 || size_t(column) >= d->cols.size())
        throw Failure(QStringLiteral("表 %1 没有第 %2 列").arg(d->name).arg(column + 1));
    if (!d->onRow)
        throw Failure(QStringLiteral("表 %1 没有当前行").arg(d->name));
    const MdbColumn *col = d->cols[size_t(column)];
    MdbHandle *mdb = d->handle->mdb;
    const qint64 start = col->cur_value_start;
    const qint64 len = col->cur_value_len;
    const int type = col->col_type;
    auto damaged = [&] {
        return Failure(QStringLiteral("表 %1 的列 %2 中有损坏的值").arg(d->name, d->columns[column]));
    };
    if (type == MDB_BOOL)
        return QVariant(len == 0); // kept in the null bit; libmdb gives length 0 when it is set, which is true
    if (len == 0) {
        if (d->isNull(column))
            return QVariant();
        if (fixedSize(type) > 0)
            throw damaged();
        return QString(QLatin1String("")); // the empty text, not NULL
    }
    // The value must lie on the page, and a number must fill its field
    // exactly: reading past either takes bytes of another value.
    if (len < 0 || start < 0 || start > MDB_PGSIZE - len)
        throw damaged();
    if (const qsizetype size = fixedSize(type); size > 0 && len != size)
        throw damaged();
    const auto *p = mdb->pg_buf + start;
    switch (type) {
    case MDB_BYTE:
        return int(p[0]);
    case MDB_INT:
        return int(qFromLittleEndian<qint16>(p));
    case MDB_LONGINT:
        return int(qFromLittleEndian<qint32>(p));
    case MDB_FLOAT:
        return double(qFromLittleEndian<float>(p));
    case MDB_DOUBLE:
        return qFromLittleEndian<double>(p);
    case MDB_TEXT:
        return decodeJetText(QByteArrayView(reinterpret_cast<const char *>(p), len));
    default: {
        char *text = mdb_col_to_string(mdb, mdb->pg_buf, int(start), type, int(len));
        QString s = QString::fromUtf8(text);
        g_free(text);
        return s;
    }
    }
}

QString decodeJetText(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        out.reserve(n);
        bool compressed = true;
        for (qsizetype i = 2; i < n;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out += QChar(p[i++]);
            } else if (i + 1 < n) {
                out += QChar(char16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                break; // an odd byte at the end
            }
        }
        return out;
    }
    out.resize(n / 2);
    for (qsizetype i = 0; i < n / 2; ++i)
        out[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return out;
}

} // namespace mdb
