#pragma once

class Database;

// Brings the tables a database holds to the schema's list, every row kept. Runs inside the
// caller's transaction, so that a failure leaves nothing half done.
namespace TableMend {

// Creates the tables that are missing and gives the others the columns of the list they
// lack: at the end, in the list's order (a document table whose columns are out of that
// order is made anew), narrow text widened, the hidden row key added.
void bringTablesToList(Database &db);
// The indexes every installation relies on: one document per ID, dates, BIKs, passwords.
void createIndexes(Database &db);

} // namespace TableMend
