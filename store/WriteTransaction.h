#pragma once

class Database;

#include <QString>

// A transaction that holds the write lock from its start and is rolled back
// unless committed, whatever ends its scope.
class WriteTransaction
{
public:
    // With a table, no other connection writes to it until the end, on every engine.
    explicit WriteTransaction(Database &db, const QString &lockedTable = {});
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_open = true;
};
