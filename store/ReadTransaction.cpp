#include "store/ReadTransaction.h"
#include "store/Database.h"

ReadTransaction::ReadTransaction(Database &db) : m_db(db)
{
    // PostgreSQL's default takes a new view per statement; SQLite's read lock holds one view anyway.
    m_db.execute(m_db.engine() == Engine::PostgreSQL ? QStringLiteral("begin isolation level repeatable read read only")
                                                     : QStringLiteral("begin"));
}

ReadTransaction::~ReadTransaction()
{
    if (m_open)
        m_db.rollback();
}

void ReadTransaction::end()
{
    m_open = false;
    m_db.commit();
}
