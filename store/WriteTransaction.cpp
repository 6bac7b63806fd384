#include "store/WriteTransaction.h"
#include "store/Database.h"

WriteTransaction::WriteTransaction(Database &db, const QString &lockedTable) : m_db(db)
{
    m_db.execute(m_db.dialect().beginWrite());
    const QString lock = lockedTable.isEmpty() ? QString() : m_db.dialect().lockTable(lockedTable);
    if (lock.isEmpty())
        return;
    try {
        m_db.execute(lock);
    } catch (...) {
        m_db.rollback();
        throw;
    }
}

WriteTransaction::~WriteTransaction()
{
    if (m_open)
        m_db.rollback();
}

void WriteTransaction::commit()
{
    m_db.commit();
    m_open = false;
}
