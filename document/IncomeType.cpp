#include "document/IncomeType.h"

namespace IncomeType {

bool Accepted(const QString &code, const QSet<QString> &listed)
{
    return code.isEmpty() || listed.isEmpty() || listed.contains(code);
}

} // namespace IncomeType
