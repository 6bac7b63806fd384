#include "app/OpenDatabase.h"

#include "store/Database.h"
#include "store/SchemaUpgrade.h"

#include <QTextStream>

void OpenWorkingDatabase(Database &db, const DataLink &link, const QString &folder)
{
    db.open(link, folder);
    const QString notice = SchemaUpgrade::notice(SchemaUpgrade::bringUpToDate(db));
    if (!notice.isEmpty())
        QTextStream(stderr) << notice << "\n";
}
