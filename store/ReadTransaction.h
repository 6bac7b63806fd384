#pragma once

class Database;

// One view of the database for every statement until it ends: rows and the mark of their
// table are read as of one moment, whatever other computers commit meanwhile. It only reads;
// it ends without a write whatever ends its scope.
class ReadTransaction
{
public:
    explicit ReadTransaction(Database &db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

    void end();

private:
    Database &m_db;
    bool m_open = true;
};
