#pragma once

#include <QString>

// The first character of `text` that Windows-1251, the bank file's encoding, lacks, whole (a
// surrogate pair as one); empty when the bank can be sent every character of it.
QString CharacterNotInWindows1251(const QString &text);

// What the editor says of such a character.
QString CharacterNotSentMessage(const QString &character);
