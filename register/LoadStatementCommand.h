#pragma once

class Session;

// "ЗАГРУЗКА ВЫПИСКИ БАНКА": asks for the bank's statement (kl_to_1c.txt in the working folder is
// offered), reads it under a progress box that can be cancelled, marks the orders its debits
// paid, shows the report and the list with the orders as they now stand. A refusal throws
// AppError and marks nothing.
void LoadStatementCommand(Session &session);

// The name the bank's client program gives its statement, in the working folder.
inline constexpr const char *BankStatementFileName = "kl_to_1c.txt";
