#include "bank/StatementReader.h"

#include "store/AppError.h"

#include <QHash>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

#include <utility>

namespace {

enum class Field {
    Version, Encoding, From, To, Account, Opening, Credited, Debited, Closing, Number, Date, Amount,
    PayerAccount, PayerSettlement, Payer, Payer1, RecipientAccount, RecipientSettlement, Recipient, Recipient1,
    DebitedOn, CreditedOn,
};

const struct
{
    const char *key;
    Field field;
} fieldKeys[] = {
    {"ВерсияФормата", Field::Version},
    {"Кодировка", Field::Encoding},
    {"ДатаНачала", Field::From},
    {"ДатаКонца", Field::To},
    {"РасчСчет", Field::Account},
    {"НачальныйОстаток", Field::Opening},
    {"ВсегоПоступило", Field::Credited},
    {"ВсегоСписано", Field::Debited},
    {"КонечныйОстаток", Field::Closing},
    {"Номер", Field::Number},
    {"Дата", Field::Date},
    {"Сумма", Field::Amount},
    {"ПлательщикСчет", Field::PayerAccount},
    {"ПлательщикРасчСчет", Field::PayerSettlement},
    {"Плательщик", Field::Payer},
    {"Плательщик1", Field::Payer1},
    {"ПолучательСчет", Field::RecipientAccount},
    {"ПолучательРасчСчет", Field::RecipientSettlement},
    {"Получатель", Field::Recipient},
    {"Получатель1", Field::Recipient1},
    {"ДатаСписано", Field::DebitedOn},
    {"ДатаПоступило", Field::CreditedOn},
};

enum class Marker { AccountStart, AccountEnd, DocumentStart, DocumentEnd, FileEnd };

const struct
{
    const char *word;
    Marker marker;
} markerWords[] = {
    {"СекцияРасчСчет", Marker::AccountStart},  {"КонецРасчСчет", Marker::AccountEnd},
    {"СекцияДокумент", Marker::DocumentStart}, {"КонецДокумента", Marker::DocumentEnd},
    {"КонецФайла", Marker::FileEnd},
};

struct CodePage
{
    const char *codec;
    const char *shown;
    QStringList names; // as a header may spell it, in small letters
};

const QList<CodePage> &codePages()
{
    static const QList<CodePage> pages = {
        {"windows-1251", "Windows-1251", {"windows", "windows-1251", "cp1251", "1251"}},
        {"IBM866", "DOS (866)", {"dos", "cp866", "ibm866", "866"}},
        {"UTF-8", "UTF-8", {"utf-8", "utf8"}},
    };
    return pages;
}

const QByteArray firstLine = "1CClientBankExchange";
constexpr qsizetype LongestLine = 64 * 1024;
constexpr qsizetype ChunkSize = 256 * 1024;
// Header lines held until the header says its code page.
constexpr int HeldHeaderLines = 1000;

QByteArray trimmed(QByteArrayView bytes)
{
    return bytes.trimmed().toByteArray();
}

// The lines of a device, read a chunk at a time.
class Lines
{
public:
    explicit Lines(QIODevice &device) : m_device(device) {}

    // The next line without its end; false after the last.
    bool next(QByteArray &line, int number)
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n', m_at);
            if (end >= 0) {
                line = m_buffer.mid(m_at, end - m_at);
                m_done += end + 1 - m_at;
                m_at = end + 1;
                return true;
            }
            if (m_buffer.size() - m_at > LongestLine)
                throw AppError(QStringLiteral("Строка %1 длиннее %2 байт: это не выписка").arg(number).arg(LongestLine));
            if (m_end) {
                if (m_at >= m_buffer.size())
                    return false;
                line = m_buffer.mid(m_at);
                m_done += m_buffer.size() - m_at;
                m_at = m_buffer.size();
                return true;
            }
            m_buffer.remove(0, m_at);
            m_at = 0;
            const QByteArray chunk = m_device.read(ChunkSize);
            // A file that cannot be read on ends here, and is then found cut short.
            m_end = chunk.isEmpty();
            m_buffer += chunk;
        }
    }
    qint64 done() const { return m_done; }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_done = 0;
    bool m_end = false;
};

// An amount as the file writes it, 1500.00 or 1500,5 or 1500, in kopecks; none when unreadable.
std::optional<qint64> kopecks(QByteArrayView text, bool maySign)
{
    QByteArray digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    bool negative = false;
    qsizetype at = 0;
    if (maySign && digits.startsWith('-')) {
        negative = true;
        at = 1;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; at < digits.size() && digits.at(at) >= '0' && digits.at(at) <= '9'; ++at, ++wholeDigits) {
        if (wholeDigits >= 16)
            return std::nullopt;
        whole = whole * 10 + (digits.at(at) - '0');
    }
    if (wholeDigits == 0)
        return std::nullopt;
    qint64 cents = 0;
    if (at < digits.size()) {
        if (digits.at(at) != '.' && digits.at(at) != ',')
            return std::nullopt;
        ++at;
        int fraction = 0;
        for (; at < digits.size() && digits.at(at) >= '0' && digits.at(at) <= '9'; ++at, ++fraction) {
            if (fraction >= 2)
                return std::nullopt;
            cents = cents * 10 + (digits.at(at) - '0');
        }
        if (at < digits.size() || fraction == 0)
            return std::nullopt;
        if (fraction == 1)
            cents *= 10;
    }
    const qint64 value = whole * 100 + cents;
    return negative ? -value : value;
}

class Parser
{
public:
    Parser(StatementReader &reader, Lines &lines, qint64 size) : m_reader(reader), m_lines(lines), m_size(size) {}

    void run()
    {
        QByteArray line;
        int number = 0;
        while (m_lines.next(line, number + 1)) {
            ++number;
            if (number == 1) {
                readFirst(line);
            } else if (m_decoder) {
                take(line, number);
            } else {
                hold(line, number);
            }
            if (m_reader.progress && number % 4096 == 0)
                m_reader.progress(m_lines.done(), m_size);
        }
        if (number == 0)
            throw AppError(QStringLiteral("Файл выписки пуст"));
        if (!m_decoder)
            decide(0, nullptr);
        if (m_state == State::Account || m_state == State::Document)
            throw AppError(QStringLiteral("Выписка оборвана: секция строки %1 не закрыта и нет строки КонецФайла").arg(m_openedAt));
        if (m_state != State::Ended)
            throw AppError(QStringLiteral("Выписка оборвана: нет строки КонецФайла"));
        if (m_reader.progress)
            m_reader.progress(m_lines.done(), m_size);
    }

private:
    enum class State { Header, Between, Account, Document, Ended };

    void readFirst(QByteArray line)
    {
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        if (trimmed(line) != firstLine)
            throw AppError(QStringLiteral("Это не выписка в формате обмена с банком: первая строка не «1CClientBankExchange»"));
    }

    // Before the header names its code page, a line is held; the code page is known from the
    // line that names it, or taken as Windows-1251 where a section starts first.
    void hold(const QByteArray &line, int number)
    {
        m_held.append({number, line});
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = trimmed(QByteArrayView(line).first(eq < 0 ? line.size() : eq));
        for (int page = 0; page < codePages().size(); ++page) {
            QStringEncoder encoder(codePages().at(page).codec);
            if (eq >= 0 && key == QByteArray(encoder.encode(QStringLiteral("Кодировка")))) {
                decide(number, &codePages().at(page), line.mid(eq + 1));
                return;
            }
            for (const auto &m : markerWords)
                if (key == QByteArray(encoder.encode(QString::fromUtf8(m.word)))) {
                    decide(number, nullptr);
                    return;
                }
        }
        if (m_held.size() > HeldHeaderLines)
            throw AppError(QStringLiteral("В первых %1 строках выписки нет ни кодировки, ни секций").arg(HeldHeaderLines));
    }

    void decide(int number, const CodePage *written, const QByteArray &value = {})
    {
        const CodePage *page = &codePages().first();
        if (written) {
            const QString name = QStringDecoder(written->codec).decode(trimmed(value));
            page = nullptr;
            for (const CodePage &p : codePages())
                if (p.names.contains(name.toLower()))
                    page = &p;
            if (!page)
                throw AppError(QStringLiteral("Строка %1: кодировка «%2» не знакома; выписка читается в Windows, DOS или UTF-8")
                                   .arg(number)
                                   .arg(name));
            if (page != written)
                throw AppError(QStringLiteral("Строка %1: заголовок называет кодировку «%2», а сама строка записана в %3")
                                   .arg(number)
                                   .arg(name, QLatin1String(written->shown)));
            m_header.encoding = name;
        }
        m_page = page;
        m_decoder.emplace(page->codec);
        QStringEncoder encoder(page->codec);
        for (const auto &f : fieldKeys)
            m_fields.insert(encoder.encode(QString::fromUtf8(f.key)), f.field);
        for (const auto &m : markerWords)
            m_markers.insert(encoder.encode(QString::fromUtf8(m.word)), m.marker);
        const QList<std::pair<int, QByteArray>> held = std::exchange(m_held, {});
        for (const auto &[heldNumber, heldLine] : held)
            take(heldLine, heldNumber);
    }

    QString decode(QByteArrayView bytes, int number)
    {
        m_decoder->resetState();
        QString text = m_decoder->decode(bytes);
        if (m_decoder->hasError())
            throw AppError(QStringLiteral("Строка %1: байты не в кодировке %2").arg(number).arg(QLatin1String(m_page->shown)));
        return text;
    }

    QString shown(const QByteArray &line, int number)
    {
        const QString text = decode(line, number);
        return text.size() > 60 ? text.left(60) + QStringLiteral("…") : text;
    }

    void take(const QByteArray &raw, int number)
    {
        const QByteArray line = trimmed(raw);
        if (line.isEmpty())
            return;
        if (m_state == State::Ended)
            throw AppError(QStringLiteral("Строка %1: текст после строки КонецФайла").arg(number));
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = trimmed(QByteArrayView(line).first(eq < 0 ? line.size() : eq));
        const QByteArrayView value = eq < 0 ? QByteArrayView() : QByteArrayView(line).sliced(eq + 1).trimmed();
        const auto marker = m_markers.constFind(key);
        if (marker != m_markers.cend()) {
            mark(*marker, line, value, number);
            return;
        }
        if (eq < 0)
            throw AppError(QStringLiteral("Строка %1: непонятная строка «%2»").arg(number).arg(shown(line, number)));
        const auto field = m_fields.constFind(key);
        switch (m_state) {
        case State::Header:
            if (field != m_fields.cend())
                headerField(*field, value, number);
            break;
        case State::Between:
            throw AppError(QStringLiteral("Строка %1: «%2» вне секции").arg(number).arg(shown(line, number)));
        case State::Account:
            if (field != m_fields.cend())
                accountField(*field, value, number);
            break;
        case State::Document:
            if (field != m_fields.cend())
                documentField(*field, value, number);
            break;
        case State::Ended:
            break;
        }
    }

    void mark(Marker marker, const QByteArray &line, QByteArrayView value, int number)
    {
        const bool open = m_state == State::Account || m_state == State::Document;
        const bool starts = marker == Marker::AccountStart || marker == Marker::DocumentStart || marker == Marker::FileEnd;
        if (open && starts)
            throw AppError(QStringLiteral("Строка %1: «%2» внутри секции строки %3, которая не закрыта")
                               .arg(number)
                               .arg(shown(line, number))
                               .arg(m_openedAt));
        if (m_state == State::Header) {
            m_state = State::Between;
            if (m_reader.header)
                m_reader.header(m_header);
        }
        switch (marker) {
        case Marker::AccountStart:
            m_account = StatementAccount{};
            m_account.line = number;
            m_openedAt = number;
            m_state = State::Account;
            break;
        case Marker::DocumentStart:
            m_document = StatementDocument{};
            m_document.line = number;
            m_document.kind = decode(value, number);
            m_amountSeen = false;
            m_openedAt = number;
            m_state = State::Document;
            break;
        case Marker::FileEnd:
            m_state = State::Ended;
            break;
        case Marker::AccountEnd:
            if (m_state != State::Account)
                throw AppError(QStringLiteral("Строка %1: КонецРасчСчет без начала секции").arg(number));
            if (m_account.account.isEmpty())
                throw AppError(QStringLiteral("Строка %1: в секции счёта нет строки РасчСчет").arg(m_account.line));
            if (m_reader.account)
                m_reader.account(m_account);
            m_state = State::Between;
            break;
        case Marker::DocumentEnd:
            if (m_state != State::Document)
                throw AppError(QStringLiteral("Строка %1: КонецДокумента без начала документа").arg(number));
            if (!m_amountSeen)
                throw AppError(QStringLiteral("Строка %1: в документе нет суммы").arg(m_document.line));
            if (m_reader.document)
                m_reader.document(m_document);
            m_state = State::Between;
            break;
        }
    }

    QDate date(QByteArrayView value, int number)
    {
        if (value.isEmpty())
            return {};
        // dd.mm.yyyy read by hand: a parser by format costs more than the rest of a line.
        const auto digits = [&](qsizetype at, qsizetype count) {
            int n = 0;
            for (qsizetype i = at; i < at + count; ++i) {
                if (value.at(i) < '0' || value.at(i) > '9')
                    return -1;
                n = n * 10 + (value.at(i) - '0');
            }
            return n;
        };
        const bool shaped = value.size() == 10 && value.at(2) == '.' && value.at(5) == '.';
        const int year = shaped ? digits(6, 4) : -1, month = shaped ? digits(3, 2) : -1, day = shaped ? digits(0, 2) : -1;
        const QDate d = year > 0 && month > 0 && day > 0 ? QDate(year, month, day) : QDate();
        if (!d.isValid())
            throw AppError(QStringLiteral("Строка %1: дата «%2» не читается (нужно дд.мм.гггг)").arg(number).arg(decode(value, number)));
        return d;
    }

    std::optional<qint64> amount(QByteArrayView value, int number, bool balance)
    {
        if (value.isEmpty() && balance)
            return std::nullopt;
        const std::optional<qint64> k = kopecks(value, balance);
        if (!k)
            throw AppError(QStringLiteral("Строка %1: сумма «%2» не читается").arg(number).arg(decode(value, number)));
        return k;
    }

    void headerField(Field field, QByteArrayView value, int number)
    {
        switch (field) {
        case Field::Version:
            m_header.version = decode(value, number);
            break;
        case Field::From:
            m_header.from = date(value, number);
            break;
        case Field::To:
            m_header.to = date(value, number);
            break;
        case Field::Account:
            if (!value.isEmpty())
                m_header.accounts << decode(value, number);
            break;
        default:
            break;
        }
    }

    void accountField(Field field, QByteArrayView value, int number)
    {
        switch (field) {
        case Field::Account:
            m_account.account = decode(value, number);
            break;
        case Field::From:
            m_account.from = date(value, number);
            break;
        case Field::To:
            m_account.to = date(value, number);
            break;
        case Field::Opening:
            m_account.opening = amount(value, number, true);
            break;
        case Field::Credited:
            m_account.credited = amount(value, number, true);
            break;
        case Field::Debited:
            m_account.debited = amount(value, number, true);
            break;
        case Field::Closing:
            m_account.closing = amount(value, number, true);
            break;
        default:
            break;
        }
    }

    void documentField(Field field, QByteArrayView value, int number)
    {
        StatementDocument &d = m_document;
        switch (field) {
        case Field::Number:
            d.number = decode(value, number);
            break;
        case Field::Date:
            d.date = date(value, number);
            break;
        case Field::Amount:
            d.amount = *amount(value, number, false);
            m_amountSeen = true;
            break;
        case Field::PayerAccount:
            d.payerAccount = decode(value, number);
            break;
        case Field::PayerSettlement:
            d.payerSettlementAccount = decode(value, number);
            break;
        case Field::Payer:
            d.payer = decode(value, number);
            break;
        case Field::Payer1:
            if (d.payer.isEmpty())
                d.payer = decode(value, number);
            break;
        case Field::RecipientAccount:
            d.recipientAccount = decode(value, number);
            break;
        case Field::RecipientSettlement:
            d.recipientSettlementAccount = decode(value, number);
            break;
        case Field::Recipient:
            d.recipient = decode(value, number);
            break;
        case Field::Recipient1:
            if (d.recipient.isEmpty())
                d.recipient = decode(value, number);
            break;
        case Field::DebitedOn:
            d.debited = date(value, number);
            break;
        case Field::CreditedOn:
            d.credited = date(value, number);
            break;
        default:
            break;
        }
    }

    StatementReader &m_reader;
    Lines &m_lines;
    qint64 m_size;
    State m_state = State::Header;
    QList<std::pair<int, QByteArray>> m_held;
    const CodePage *m_page = nullptr;
    std::optional<QStringDecoder> m_decoder;
    QHash<QByteArray, Field> m_fields;
    QHash<QByteArray, Marker> m_markers;
    StatementHeader m_header;
    StatementAccount m_account;
    StatementDocument m_document;
    bool m_amountSeen = false;
    int m_openedAt = 0;
};

} // namespace

void StatementReader::read(QIODevice &device)
{
    Lines lines(device);
    Parser(*this, lines, device.size()).run();
}
