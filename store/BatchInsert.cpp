#include "store/BatchInsert.h"

#include "store/AppError.h"
#include "store/Database.h"
#include "store/SqlText.h"

#include <QSqlError>

namespace {

// Bound values per statement: under SQLite's oldest limit of 999 and far under PostgreSQL's 65535.
constexpr int valuesPerStatement(Engine engine)
{
    return engine == Engine::SQLite ? 900 : 4000;
}

} // namespace

BatchInsert::BatchInsert(Database &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns),
      m_rowsPerStatement(qMax(1, valuesPerStatement(db.engine()) / int(qMax<qsizetype>(1, columns.size()))))
{
    m_values.reserve(m_rowsPerStatement * columns.size());
}

QString BatchInsert::sql(int rows) const
{
    const QString row = QLatin1Char('(') + bindMarks(m_columns.size()) + QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << row;
    return QStringLiteral("insert into %1 (%2) values %3").arg(m_table, m_columns.join(QLatin1Char(',')), all.join(QLatin1Char(',')));
}

void BatchInsert::add(const QVariantList &row)
{
    m_values.append(row);
    if (m_values.size() >= qsizetype(m_rowsPerStatement) * m_columns.size())
        flush();
}

void BatchInsert::flush()
{
    if (m_columns.isEmpty() || m_values.isEmpty())
        return;
    const int rows = int(m_values.size() / m_columns.size());
    if (rows < m_rowsPerStatement) {
        m_db.run(sql(rows), m_values);
    } else {
        if (!m_prepared) {
            m_full = m_db.query();
            if (!m_full.prepare(sql(m_rowsPerStatement))) {
                m_db.noteFailure();
                throw AppError(Database::errorText(m_full.lastError()));
            }
            m_prepared = true;
        }
        for (int i = 0; i < m_values.size(); ++i)
            m_full.bindValue(i, m_values.at(i));
        if (!m_full.exec()) {
            m_db.noteFailure();
            throw AppError(Database::errorText(m_full.lastError()));
        }
    }
    m_values.clear();
}

void BatchInsert::finish()
{
    flush();
}
