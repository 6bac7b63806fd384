#pragma once

#include <QStringList>

// `payorders export-bank OUT.txt [--utf8] [--strict] [--resend] [--archive] [--marked | --all | --id ID ...]`:
// the chosen completed orders not sent yet (all of them with --resend) as a client-bank exchange
// file, recorded as sent; the exit status of the program.
int ExportBankCommand(const QStringList &args);
