#pragma once

#include <QAbstractTableModel>

class DataSet;

// The table model over a data set's rows: views forget the rows before they are replaced and
// read them again after, hear which one row came or went, and draw a row changed in place again.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSetModel(DataSet &rows, QObject *parent = nullptr);

    // Between a change's notice and its end; a view's cursor that moves meanwhile moves on its own.
    bool isChangingRows() const { return m_changing; }

signals:
    // The rows were replaced, or one came or went: the view's cursor is to follow the data set's again.
    void rowsSettled();

protected:
    // The rows were replaced, perhaps by a statement with other columns.
    virtual void rowsReplaced() {}

    DataSet &m_rows;

private:
    bool m_changing = false;
};
