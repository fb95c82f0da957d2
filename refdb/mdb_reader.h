#pragma once

// Reads Access (Jet 4) tables through libmdb. Open only files that passed
// 数据库检查::确认可读 (mdb_guard.h): libmdb trusts the file and can loop for
// minutes on a damaged one.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace mdb {

class Table;

// An open database file. A failure (morvane::Failure) with a clear message
// when the file is missing or not an Access database; messages call it by
// name (default: the file name of the path).
class Database
{
public:
    explicit Database(const QString &path, const QString &name = {});
    ~Database();
    Database(Database &&) noexcept;
    Database &operator=(Database &&) noexcept;

    // The table of that name; a failure when there is none.
    Table table(const QString &name) const;

    struct Handle;

private:
    std::shared_ptr<Handle> m_handle;
    QString m_name;
};

// Rows of one table in table order. The table keeps its database open.
class Table
{
public:
    ~Table();
    Table(Table &&) noexcept;
    Table &operator=(Table &&) noexcept;

    const QString &name() const;
    const QStringList &columnNames() const;
    // -1 when there is no such column (names compare exactly).
    int columnIndex(const QString &name) const;
    // A failure naming the table and the column when it is missing.
    int requireColumn(const QString &name) const;

    // Moves to the next row; false after the last one.
    bool next();
    // The value in the current row: QVariant() for NULL, QString for text
    // (empty text stays distinct from NULL), int for integers, double for
    // floating point, and libmdb's text form for anything else.
    QVariant value(int column) const;

    struct State;

private:
    friend class Database;
    explicit Table(std::unique_ptr<State> state);
    std::unique_ptr<State> d;
};

// Jet 4 text as stored: UCS-2LE, or, after the marker FF FE, runs of one-byte
// characters switched to and from UCS-2 by a zero byte.
QString decodeJetText(QByteArrayView bytes);

} // namespace mdb
