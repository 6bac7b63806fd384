#include "directories/DefaultPayer.h"
#include "store/AppError.h"
#include "store/Database.h"
#include "store/DataSet.h"
#include "store/TableQuery.h"
#include "store/WriteTransaction.h"

namespace {

const QString payerTable = QStringLiteral("S_PLAT");
const QString prior = QStringLiteral("PRIOR");
const QString mark = QStringLiteral("v");

} // namespace

bool IsDefaultPayer(const DataSet &payers)
{
    return payers.text(prior) == mark;
}

void MakeDefaultPayer(Database &db, DataSet &payers)
{
    // A row already marked would write nothing after the clearing, leaving no default.
    if (IsDefaultPayer(payers))
        return;
    // Two computers changing the mark run one after the other; plain reads go on.
    WriteTransaction transaction(db, payerTable);
    try {
        TableQuery marked{payerTable};
        marked.tests = {{prior, ColumnTest::Test::NotEqual, {QString(QLatin1String(""))}, true}};
        marked.update(db, {{prior, QString(QLatin1String(""))}});
        // The clearing just changed this row too; its post compares with the row as it is now.
        if (!payers.refreshRow())
            throw AppError(QStringLiteral("Плательщик удалён с другого компьютера. Обновите список."));
        payers.edit();
        payers.setValue(prior, mark);
        // Writes by the row key and throws when no row has it: the clearing is then undone.
        payers.post();
        transaction.commit();
    } catch (...) {
        payers.cancel();
        throw;
    }
    const QVariant current = payers.rowKey();
    payers.close();
    payers.open();
    payers.findRowKey(current);
}
