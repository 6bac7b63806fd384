#pragma once

#include <QStringList>

// `payorders import-statement FILE`: the bank's statement read, the orders its debits paid marked,
// and the report printed; the exit status of the program.
int ImportStatementCommand(const QStringList &args);
