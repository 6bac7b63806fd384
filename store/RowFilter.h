#pragma once

#include "store/Schema.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The rows a list shows while its filter is on: those whose column holds the value (or, made
// with `differs`, does not). The value is the program's own text form of the cell, as the user
// saw it: "1234,5" for an amount. Further conditions on other columns narrow it (`also`).
class RowFilter
{
public:
    RowFilter() = default;
    RowFilter(const QString &column, const QString &value, bool differs = false)
        : m_column(column), m_value(value), m_differs(differs)
    {
    }

    QString column() const { return m_column; }
    QString value() const { return m_value; }
    bool isEmpty() const { return m_column.isEmpty(); }

    // The rows must pass `other` as well.
    RowFilter &also(const RowFilter &other)
    {
        m_also.push_back(other);
        return *this;
    }
    std::vector<RowFilter> &further() { return m_also; }

    // Made ready for a column of this kind; a number that is none shows no row.
    void prepare(ColumnKind kind);
    // Whether a raw cell of that column passes.
    bool passes(QByteArrayView raw) const;

private:
    bool holds(QByteArrayView raw) const;

    QString m_column;
    QString m_value;
    bool m_differs = false;
    std::vector<RowFilter> m_also;
    ColumnKind m_kind = ColumnKind::Text;
    QByteArray m_bytes;  // the value's raw form
    double m_number = 0;
    bool m_valid = true;
};
