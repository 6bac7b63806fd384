#include "document/BankCharacters.h"

#include <QStringDecoder>

#include <bitset>

namespace {

// The characters the 256 bytes of Windows-1251 stand for.
const std::bitset<0x10000> &windows1251()
{
    static const std::bitset<0x10000> held = [] {
        std::bitset<0x10000> set;
        for (int byte = 0; byte < 256; ++byte) {
            QStringDecoder decoder("windows-1251");
            const QString c = decoder.decode(QByteArray(1, char(byte)));
            if (!decoder.hasError() && c.size() == 1 && c.at(0) != QChar::ReplacementCharacter)
                set.set(c.at(0).unicode());
        }
        return set;
    }();
    return held;
}

} // namespace

QString CharacterNotInWindows1251(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        if (!windows1251().test(c.unicode()))
            return QString(c);
    }
    return {};
}

QString CharacterNotSentMessage(const QString &character)
{
    // Short enough for the editor's message line.
    return QStringLiteral("Знак «%1» банк не примет").arg(character);
}
