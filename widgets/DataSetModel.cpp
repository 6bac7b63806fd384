#include "widgets/DataSetModel.h"
#include "store/DataSet.h"

DataSetModel::DataSetModel(DataSet &rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows)
{
    const auto settled = [this] {
        m_changing = false;
        emit rowsSettled();
    };
    connect(&m_rows, &DataSet::aboutToReset, this, [this] {
        m_changing = true;
        beginResetModel();
    });
    connect(&m_rows, &DataSet::reset, this, [this, settled] {
        rowsReplaced();
        endResetModel();
        settled();
    });
    // One row comes or goes: the others keep their selection and the view its scroll position.
    connect(&m_rows, &DataSet::aboutToInsertRow, this, [this](int row) {
        m_changing = true;
        beginInsertRows({}, row, row);
    });
    connect(&m_rows, &DataSet::rowInserted, this, [this, settled] {
        endInsertRows();
        settled();
    });
    connect(&m_rows, &DataSet::aboutToRemoveRow, this, [this](int row) {
        m_changing = true;
        beginRemoveRows({}, row, row);
    });
    connect(&m_rows, &DataSet::rowRemoved, this, [this, settled] {
        endRemoveRows();
        settled();
    });
    connect(&m_rows, &DataSet::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}
