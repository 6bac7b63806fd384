#include "widgets/BankTextValidator.h"

#include "document/BankCharacters.h"

QValidator::State BankTextValidator::validate(QString &input, int &) const
{
    const QString character = CharacterNotInWindows1251(input);
    if (character.isEmpty())
        return Acceptable;
    m_refused = character;
    return Invalid;
}
