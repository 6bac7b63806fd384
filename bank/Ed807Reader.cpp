#include "bank/Ed807Reader.h"

#include "bank/DbfCodePage.h"
#include "document/CheckDigits.h"
#include "store/AppError.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString ns = QStringLiteral("urn:cbr-ru:ed:v2.0");

// Restriction codes and participant statuses that end a bank's right to make payments.
bool endsParticipation(QStringView rstr)
{
    return rstr == u"LWRS";
}

bool excludedStatus(QStringView status)
{
    return status == u"PSDL";
}

// Accounts that serve as the BIK's correspondent account, best first; NoAccount for the others.
constexpr int NoAccount = 4;

int accountRank(const QXmlStreamAttributes &a)
{
    const QStringView type = a.value(QStringLiteral("RegulationAccountType"));
    const bool closed = a.value(QStringLiteral("AccountStatus")) == u"ACDL";
    if (type == u"CRSA")
        return closed ? 2 : 0;
    if (type == u"UTRA")
        return closed ? 3 : 1;
    return NoAccount;
}

[[noreturn]] void fail(const QXmlStreamReader &xml, const QString &what)
{
    throw AppError(QStringLiteral("ED807, строка %1, позиция %2: %3").arg(xml.lineNumber()).arg(xml.columnNumber()).arg(what));
}

// The elements of one BICDirectoryEntry, the reader left on its end.
BankRecord readEntry(QXmlStreamReader &xml)
{
    BankRecord bank;
    bank.bik = xml.attributes().value(QStringLiteral("BIC")).toString();
    const qint64 line = xml.lineNumber();
    if (!CheckDigits::isBik(bank.bik))
        fail(xml, QStringLiteral("БИК «%1» не из девяти цифр").arg(bank.bik));
    bool haveInfo = false;
    int bestRank = NoAccount;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        if (name == u"ParticipantInfo") {
            haveInfo = true;
            bank.name = a.value(QStringLiteral("NameP")).toString();
            bank.settlementType = a.value(QStringLiteral("Tnp")).toString();
            bank.settlement = a.value(QStringLiteral("Nnp")).toString();
            if (excludedStatus(a.value(QStringLiteral("ParticipantStatus"))))
                bank.revoked = true;
        } else if (name == u"RstrList") {
            if (endsParticipation(a.value(QStringLiteral("Rstr"))))
                bank.revoked = true;
        } else if (name == u"Accounts") {
            // A bank's correspondent account (CRSA), else a treasury division's single treasury
            // account (UTRA); a closed one gives way to an open one.
            const int rank = accountRank(a);
            if (rank < bestRank) {
                bestRank = rank;
                bank.correspondent = a.value(QStringLiteral("Account")).toString();
            }
        }
    }
    if (xml.hasError())
        return bank;
    if (!haveInfo || bank.name.trimmed().isEmpty())
        throw AppError(QStringLiteral("ED807, строка %1: у БИК %2 нет названия банка (ParticipantInfo/@NameP)").arg(line).arg(bank.bik));
    if (!bank.correspondent.isEmpty() && !CheckDigits::isAccount(bank.correspondent))
        throw AppError(QStringLiteral("ED807, строка %1: у БИК %2 корреспондентский счёт «%3» не из двадцати цифр")
                           .arg(line).arg(bank.bik, bank.correspondent));
    return bank;
}

} // namespace

namespace {

// The encoding the declaration names; UTF-8 where it names none, as XML has it.
QString declaredEncoding(const QByteArray &start)
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(start));
    return m.hasMatch() ? m.captured(1).toLower() : QStringLiteral("utf-8");
}

bool isUtf8(const QString &encoding)
{
    return encoding == u"utf-8" || encoding == u"utf8";
}

bool isWindows1251(const QString &encoding)
{
    return encoding == u"windows-1251" || encoding == u"cp1251" || encoding == u"cp-1251";
}

// What the bytes are, read once through: any beyond ASCII, and whether they are UTF-8.
struct ByteKind
{
    bool ascii = true;
    bool utf8 = true;
};

ByteKind scan(QIODevice &device)
{
    ByteKind kind;
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (!device.atEnd()) {
        const QByteArray chunk = device.read(1 << 16);
        if (chunk.isEmpty())
            break;
        if (kind.ascii && std::any_of(chunk.begin(), chunk.end(), [](char c) { return uchar(c) >= 0x80; }))
            kind.ascii = false;
        if (kind.utf8) {
            (void)QString(utf8.decode(chunk));
            kind.utf8 = !utf8.hasError();
        }
    }
    // A sequence cut at the end is no UTF-8 either.
    if (kind.utf8 && !QString(utf8.decode(QByteArray())).isEmpty())
        kind.utf8 = false;
    device.seek(0);
    return kind;
}

// The text the file holds when its declaration plainly misnames the encoding of its bytes;
// nothing when the declaration holds. Throws AppError when the bytes are neither.
std::optional<QString> misdeclaredText(QIODevice &device)
{
    const QString declared = declaredEncoding(device.peek(512));
    const ByteKind kind = scan(device);
    if (kind.ascii)
        return std::nullopt;
    if (isWindows1251(declared) && kind.utf8)
        return QString(QStringDecoder(QStringDecoder::Utf8).decode(device.readAll()));
    if (!isUtf8(declared) || kind.utf8)
        return std::nullopt;
    const QString text = QStringDecoder("windows-1251").decode(device.readAll());
    if (RussianScore(text) <= 0)
        throw AppError(QStringLiteral("ED807: файл объявлен в кодировке UTF-8, но его байты не UTF-8 и не читаются по-русски "
                                      "в Windows-1251; справочник не загружен"));
    return text;
}

BankFile readXml(QXmlStreamReader &xml, const std::function<qint64()> &position, qint64 total, const BankProgress &progress)
{
    BankFile file;
    file.format = QStringLiteral("ED807");
    QSet<QString> seen;
    bool rootSeen = false;
    int entries = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!rootSeen) {
            if (xml.name() != u"ED807" || xml.namespaceUri() != ns)
                fail(xml, QStringLiteral("это не справочник БИК ED807 (корень %1 в пространстве имён «%2»)")
                              .arg(xml.name().toString(), xml.namespaceUri().toString()));
            rootSeen = true;
            // FIRR is the whole directory; any other type, or none, only changes it.
            file.fullDirectory = xml.attributes().value(QStringLiteral("InfoTypeCode")) == u"FIRR";
            continue;
        }
        if (xml.name() != u"BICDirectoryEntry") {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 line = xml.lineNumber();
        BankRecord bank = readEntry(xml);
        if (xml.hasError())
            break;
        if (seen.contains(bank.bik)) {
            file.skipped << QStringLiteral("строка %1: БИК %2 уже был выше").arg(line).arg(bank.bik);
        } else {
            seen.insert(bank.bik);
            file.banks << std::move(bank);
        }
        if (progress && ++entries % 1000 == 0)
            progress(position(), total);
    }
    if (xml.hasError())
        fail(xml, xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                      ? QStringLiteral("файл обрывается раньше конца (%1)").arg(xml.errorString())
                      : xml.errorString());
    if (!rootSeen)
        throw AppError(QStringLiteral("ED807: в файле нет ни одного элемента"));
    if (progress)
        progress(total, total);
    return file;
}

} // namespace

BankFile ReadEd807(QIODevice &device, const BankProgress &progress)
{
    // A declaration that misnames the bytes would store every name garbled: the bytes decide.
    if (const std::optional<QString> text = misdeclaredText(device)) {
        QXmlStreamReader xml(*text);
        return readXml(xml, [&] { return xml.characterOffset(); }, text->size(), progress);
    }
    QXmlStreamReader xml(&device);
    return readXml(xml, [&] { return device.pos(); }, device.size(), progress);
}
