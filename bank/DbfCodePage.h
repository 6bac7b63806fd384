#pragma once

#include <QList>
#include <QStringView>

class DbfTable;

// The code page of a dBASE table of Russian texts, "IBM866" or "windows-1251": the one its
// header's language driver names, or, where that names none, the one in which `textFields`
// (bank and settlement names) read as Russian. Throws AppError rather than give a code page
// whose reading would be garbled: none fits, or the header's contradicts the texts.
const char *DbfCodePage(const DbfTable &table, const QList<int> &textFields);

// How Russian a text reads: capital Cyrillic letters, which bank names are written in, count for
// it; box drawing and the other symbols a wrong code page turns them into count against.
int RussianScore(QStringView text);
