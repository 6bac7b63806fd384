#include "support/BankSamples.h"
#include "support/Engines.h"
#include "support/Mutator.h"
#include "support/TableDigest.h"
#include "support/TempDatabase.h"
#include "support/Watchdog.h"

#include "bank/BankDirectoryImport.h"
#include "bank/BankFileReader.h"
#include "bank/ClientBankExchange.h"
#include "bank/DbfTable.h"
#include "bank/Ed807Reader.h"
#include "document/OrderFacts.h"
#include "store/AppError.h"
#include "store/DataSet.h"
#include "store/Installer.h"
#include "store/Schema.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

// The readers of files need no database: they run in the first engine's row only.
#define ONCE()                                                                                                       \
    if (Engines::current() != Engine::SQLite)                                                                        \
        QSKIP("a file reader, tried in the sqlite row");

namespace {

constexpr quint32 seedBase = 20261211;

struct Tally
{
    const char *reader;
    int tried = 0, read = 0, refused = 0;
    explicit Tally(const char *name) : reader(name) {}
    ~Tally() { qInfo("%s: seeds from %u, %d inputs tried, %d read, %d refused", reader, seedBase, tried, read, refused); }
};

QByteArray shown(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes.left(160))
        out += c >= 0x20 && c < 0x7F ? QByteArray(1, c) : "\\x" + QByteArray::number(uchar(c), 16);
    return out + (bytes.size() > 160 ? "... (" + QByteArray::number(bytes.size()) + " bytes)" : QByteArray());
}

const char *const ed807Entries = R"xml(
  <BICDirectoryEntry BIC="044525225">
    <ParticipantInfo NameP="ПАО СБЕРБАНК" Tnp="г" Nnp="Москва" PtType="20" ParticipantStatus="PSAC"/>
    <Accounts Account="30101810400000000225" RegulationAccountType="CRSA" AccountStatus="ACAC"/>
  </BICDirectoryEntry>
  <BICDirectoryEntry BIC="044525999">
    <ParticipantInfo NameP="КБ 'ОТОЗВАННЫЙ' &amp; &quot;К&quot;" Tnp="пгт." Nnp="Посёлок" ParticipantStatus="PSAC">
      <RstrList Rstr="LWRS" RstrDate="2026-01-15"/>
    </ParticipantInfo>
  </BICDirectoryEntry>
  <BICDirectoryEntry BIC="046311001">
    <ParticipantInfo NameP="БАНК НА ХУТОРЕ" Tnp="х" Nnp="Весёлый"/>
  </BICDirectoryEntry>
)xml";

QByteArray ed807(const char *encoding)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<ED807 xmlns=\"urn:cbr-ru:ed:v2.0\" EDNo=\"1\" InfoTypeCode=\"FIRR\">%2</ED807>\n")
                             .arg(QLatin1String(encoding), QString::fromUtf8(ed807Entries));
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

struct DbfRecord
{
    QByteArray bik, real, name, correspondent, settlement, type; // code page 866 bytes, padded by the builder
    bool deleted = false;
};

QByteArray cp866(const char *utf8)
{
    QStringEncoder encoder("IBM866");
    return encoder.encode(QString::fromUtf8(utf8));
}

// A BNKSEEK.DBF as dBASE III writes it; `pad` fills the rest of each field.
QByteArray bnkseek(const QList<DbfRecord> &records, char pad = ' ')
{
    static const std::pair<const char *, int> fields[] = {{"NEWNUM", 9}, {"REAL", 4}, {"NAMEP", 45}, {"KSNP", 20}, {"NNP", 25}, {"TNP", 1}};
    int recordLength = 1;
    for (const auto &f : fields)
        recordLength += f.second;
    QByteArray data(32, '\0');
    data[0] = 0x03;
    data[1] = char(126);
    data[2] = 12;
    data[3] = 10;
    qToLittleEndian<quint32>(quint32(records.size()), data.data() + 4);
    qToLittleEndian<quint16>(quint16(32 + 32 * int(std::size(fields)) + 1), data.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), data.data() + 10);
    for (const auto &f : fields) {
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, int(qstrlen(f.first)), f.first);
        descriptor[11] = 'C';
        descriptor[16] = char(f.second);
        data += descriptor;
    }
    data += '\r';
    for (const DbfRecord &r : records) {
        data += r.deleted ? '*' : ' ';
        const QByteArray values[] = {r.bik, r.real, r.name, r.correspondent, r.settlement, r.type};
        for (int i = 0; i < int(std::size(fields)); ++i)
            data += values[i].leftJustified(fields[i].second, pad, true);
    }
    return data + '\x1A';
}

const QList<DbfRecord> dbfRecords = {
    {"044525225", "", cp866("ПАО СБЕРБАНК"), "30101810400000000225", cp866("МОСКВА"), "1"},
    {"044525111", "", cp866("УДАЛЁННЫЙ"), "", cp866("МОСКВА"), "1", true},
    {"044525999", cp866("ОТЗВ"), cp866("КБ \"ОТОЗВАННЫЙ\""), "30101810900000000999", cp866("МОСКВА"), "1"},
};

// What a reader promises of every bank it gives back.
bool soundBanks(const BankFile &file, QByteArray *why)
{
    QSet<QString> seen;
    for (const BankRecord &b : file.banks) {
        static const QRegularExpression bik(QStringLiteral("^[0-9]{9}$"));
        if (!bik.match(b.bik).hasMatch() || b.name.trimmed().isEmpty() || seen.contains(b.bik)) {
            *why = "bank " + b.bik.toUtf8() + " / " + b.name.toUtf8();
            return false;
        }
        if (b.name.contains(QChar(0)) || b.settlement.contains(QChar(0)) || b.correspondent.contains(QChar(0))) {
            *why = "a NUL in the texts of " + b.bik.toUtf8();
            return false;
        }
        seen.insert(b.bik);
    }
    return true;
}

// The whole of BANK as one digest, to tell that a refused file changed nothing.
QByteArray bankDigest(TempDatabase &t)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QSqlQuery q = t.db().run(QStringLiteral("select NEWNUM, NAMEP, KSNP, NNP, TNP, OTZYV from BANK order by NEWNUM, NAMEP"));
    int rows = 0;
    while (q.next()) {
        ++rows;
        for (int c = 0; c < 6; ++c)
            hash.addData(q.value(c).toString().toUtf8() + '\x1F');
    }
    return QByteArray::number(rows) + ':' + hash.result().toHex();
}

} // namespace

class HostileFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void ed807Mutated();
    void dbfMutated();
    void dbfNasty_data();
    void dbfNasty();
    void filesThatAreNoFiles();

    void importRefusedLeavesBank();
    void hostileBanksStoredOrRefused();
    void exchangeWithHostileTexts();
    void initRefusesTablesItCannotUse_data();
    void initRefusesTablesItCannotUse();
};

void HostileFilesTest::initTestCase_data()
{
    Engines::addRows();
}

void HostileFilesTest::ed807Mutated()
{
    ONCE();
    Mutator m(seedBase + 1);
    Tally tally("ED807");
    Watchdog dog(30);
    const QByteArray samples[] = {ed807("UTF-8"), ed807("windows-1251"), ed807("UTF-16")};
    for (const QByteArray &sample : samples) {
        QBuffer buffer;
        buffer.setData(sample);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(ReadEd807(buffer).banks.size(), 3);
    }
    for (int i = 0; i < 4000; ++i) {
        const QByteArray bytes = m.mutate(samples[m.below(3)]);
        const QByteArray input = "ED807 " + QByteArray::number(i) + ": " + shown(bytes);
        dog.pet(input);
        ++tally.tried;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            const BankFile file = ReadEd807(buffer);
            QByteArray why;
            QVERIFY2(soundBanks(file, &why), input + ": " + why);
            QVERIFY2(file.banks.size() <= 10000, input);
            ++tally.read;
        } catch (const AppError &e) {
            QVERIFY2(!e.message().trimmed().isEmpty(), input);
            ++tally.refused;
        }
    }
}

void HostileFilesTest::dbfMutated()
{
    ONCE();
    Mutator m(seedBase + 2);
    Tally tally("BNKSEEK.DBF");
    Watchdog dog(30);
    const QByteArray sample = bnkseek(dbfRecords);
    QCOMPARE(ReadBnkseek(sample).banks.size(), 2);
    for (int i = 0; i < 6000; ++i) {
        QByteArray bytes = sample;
        if (m.chance(50)) {
            // The header decides where every read goes: hit it hardest.
            const int edits = 1 + m.below(3);
            for (int e = 0; e < edits; ++e)
                bytes[m.below(32 + 32 * 6 + 1)] = char(m.chance(50) ? m.below(256) : "\0\x01\xFF\x7F\r "[m.below(6)]);
        } else {
            bytes = m.mutate(bytes);
        }
        const QByteArray input = "DBF " + QByteArray::number(i) + ": " + shown(bytes.left(64));
        dog.pet(input);
        ++tally.tried;
        try {
            const BankFile file = ReadBnkseek(bytes);
            QByteArray why;
            QVERIFY2(soundBanks(file, &why), input + ": " + why);
            ++tally.read;
        } catch (const AppError &e) {
            QVERIFY2(!e.message().trimmed().isEmpty(), input);
            ++tally.refused;
        }
    }
}

void HostileFilesTest::dbfNasty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names"); // empty: refused
    const QByteArray good = bnkseek(dbfRecords);
    const QStringList names = {"ПАО СБЕРБАНК", "КБ \"ОТОЗВАННЫЙ\""};
    QTest::newRow("fields padded with NULs") << bnkseek(dbfRecords, '\0') << names;
    QByteArray nulInside = bnkseek({{"044525225", "", cp866("ПАО") + QByteArray("\0X", 2), "", "", ""}});
    QTest::newRow("NUL inside a name") << nulInside << QStringList{"ПАО"};
    QByteArray bikNul = bnkseek({{QByteArray("04452\0" "225", 9), "", cp866("БАНК"), "", "", ""}});
    QTest::newRow("NUL inside a BIK") << bikNul << QStringList();
    QByteArray header = good;
    qToLittleEndian<quint16>(0xFFFF, header.data() + 8);
    QTest::newRow("header longer than the file") << header << QStringList();
    QByteArray zeroLength = good;
    qToLittleEndian<quint16>(0, zeroLength.data() + 10);
    QTest::newRow("record length 0") << zeroLength << QStringList();
    QByteArray count = good;
    qToLittleEndian<quint32>(0xFFFFFFFF, count.data() + 4);
    QTest::newRow("record count 2^32-1") << count << QStringList();
    QByteArray noEnd = good;
    noEnd[32 + 32 * 6] = 'X';
    // The header's length, not the mark, ends the descriptors.
    QTest::newRow("no end of the descriptors") << noEnd << names;
    QTest::newRow("header only") << good.left(32) << QStringList();
    QTest::newRow("cut in a descriptor") << good.left(100) << QStringList();
    QTest::newRow("no records") << bnkseek({}) << QStringList();
}

void HostileFilesTest::dbfNasty()
{
    ONCE();
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    try {
        const BankFile file = ReadBnkseek(bytes);
        QStringList read;
        for (const BankRecord &b : file.banks)
            read << b.name;
        QCOMPARE(read, names);
        QByteArray why;
        QVERIFY2(soundBanks(file, &why), why);
    } catch (const AppError &e) {
        QVERIFY2(names.isEmpty(), qPrintable(e.message()));
        QVERIFY(!e.message().trimmed().isEmpty());
    }
}

void HostileFilesTest::filesThatAreNoFiles()
{
    ONCE();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("BNKSEEK.DBF"));
    QVERIFY(QDir().mkdir(folder));
    const QString fifo = dir.filePath(QStringLiteral("ED807.xml"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    const QStringList paths = {folder, fifo, QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("absent")),
                               write("empty", {}), write("bom", "\xEF\xBB\xBF"), write("lt", "<"),
                               write("nuls", QByteArray(4096, '\0')), write("utf16bom", "\xFF\xFE")};
    Watchdog dog(30);
    for (const QString &path : paths) {
        dog.pet(QFile::encodeName(path));
        try {
            ReadBankFile(path);
            QFAIL(qPrintable(path + QStringLiteral(" was read")));
        } catch (const AppError &e) {
            QVERIFY2(!e.message().trimmed().isEmpty(), qPrintable(path));
        }
    }
}

void HostileFilesTest::importRefusedLeavesBank()
{
    TempDatabase::Options options;
    options.engine = Engines::current();
    TempDatabase t(options);
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    Tally tally(Engines::current() == Engine::SQLite ? "bank directory import (SQLite)" : "bank directory import (PostgreSQL)");
    Mutator m(seedBase + 3);
    Watchdog dog(60);
    const QByteArray samples[] = {ed807("windows-1251"), bnkseek(dbfRecords)};
    const QString path = QDir(t.folder()).filePath(QStringLiteral("bank.file"));
    for (int i = 0; i < 150; ++i) {
        const QByteArray bytes = m.mutate(samples[m.below(2)]);
        const QByteArray input = "import " + QByteArray::number(i) + ": " + shown(bytes.left(64));
        dog.pet(input);
        ++tally.tried;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const QByteArray before = bankDigest(t);
        const int rowsBefore = t.scalar(QStringLiteral("select count(*) from BANK")).toInt();
        try {
            const BankFile read = ReadBankFile(path);
            const BankImportSummary summary = ImportBankDirectory(t.db(), read);
            QCOMPARE(summary.banks, int(read.banks.size()));
            // A mutated type makes a change list, which keeps the banks it does not name.
            QCOMPARE(t.scalar(QStringLiteral("select count(*) from BANK")).toInt(),
                     summary.fullReplacement ? int(read.banks.size()) : rowsBefore + summary.added);
            ++tally.read;
        } catch (const AppError &e) {
            QVERIFY2(!e.message().trimmed().isEmpty(), input);
            QVERIFY2(bankDigest(t) == before, input + ": BANK changed by a refused file");
            ++tally.refused;
        }
    }
}

void HostileFilesTest::hostileBanksStoredOrRefused()
{
    TempDatabase::Options options;
    options.engine = Engines::current();
    TempDatabase t(options);
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    Tally tally(Engines::current() == Engine::SQLite ? "hostile banks to BANK (SQLite)" : "hostile banks to BANK (PostgreSQL)");
    Mutator m(seedBase + 4);
    for (int round = 0; round < 30; ++round) {
        BankFile file;
        for (int b = 0; b < 20; ++b) {
            BankRecord bank;
            bank.bik = QStringLiteral("04%1").arg(round * 100 + b, 7, 10, QLatin1Char('0'));
            bank.name = QString::fromUtf8(m.nastyText(80).toUtf8());

            if (bank.name.trimmed().isEmpty())
                bank.name = QStringLiteral("Б") + bank.name;
            bank.settlement = QString::fromUtf8(m.nastyText(40).toUtf8());
            bank.settlementType = m.chance(50) ? QStringLiteral("г.") : QString::fromUtf8(m.nastyText(3).toUtf8());
            bank.correspondent = QString::fromUtf8(m.nastyText(25).toUtf8());
            bank.revoked = m.chance(20);
            // Every other round without NULs, which are refused, so that both ways are tried.
            if (round % 2 == 0)
                for (QString *text : {&bank.name, &bank.settlement, &bank.settlementType, &bank.correspondent})
                    text->remove(QChar(0));
            file.banks << bank;
        }
        ++tally.tried;
        const QByteArray before = bankDigest(t);
        try {
            ImportBankDirectory(t.db(), file);
            QCOMPARE(t.scalar(QStringLiteral("select count(*) from BANK")).toInt(), int(file.banks.size()));
            // Each name comes back as it was given, cut to the column and without its outer blanks.
            QSqlQuery q = t.db().run(QStringLiteral("select NEWNUM, NAMEP from BANK order by NEWNUM"));
            for (const BankRecord &bank : file.banks) {
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toString(), bank.bik);
                // SQLite takes a leading U+FEFF of a UTF-16 text for a byte-order mark.
                QVERIFY2(QString(bank.name.trimmed()).remove(QChar(0xFEFF)).startsWith(q.value(1).toString().remove(QChar(0xFEFF))),
                         qPrintable(bank.name));
            }
            ++tally.read;
        } catch (const AppError &e) {
            QVERIFY(!e.message().trimmed().isEmpty());
            QVERIFY2(bankDigest(t) == before, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("NUL")), qPrintable(e.message()));
            ++tally.refused;
        }
    }
}

void HostileFilesTest::exchangeWithHostileTexts()
{
    TempDatabase::Options options;
    options.engine = Engines::current();
    TempDatabase t(options);
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    Tally tally(Engines::current() == Engine::SQLite ? "client-bank exchange (SQLite)" : "client-bank exchange (PostgreSQL)");
    Mutator m(seedBase + 5);
    const TableDef &pl = *Schema::table(QStringLiteral("PL"));
    // The texts no rule of the check judges, which go into the file as they are: names, banks,
    // places, purpose lines, the operation kind. The check's own columns hold what passes it.
    const QStringList free = {"NAME_PL1", "NAME_PL2", "NAME_PL3", "NAME_PL4", "NAME_POL1", "NAME_POL2", "NAME_POL3", "NAME_POL4",
                              "BANK_PL1", "BANK_POL1", "TNP_PL", "NNP_PL", "TNP_POL", "NNP_POL", "NAZNACH1", "NAZNACH2",
                              "NAZNACH3", "VID_OP", "PER1"};
    const int documents = 60;
    for (int i = 0; i < documents; ++i) {
        const QString id = QStringLiteral("X%1").arg(i);
        const QString number = QString::number(i + 1);
        QVariantMap doc = i % 2 == 0 ? BankSamples::taxOrder(id, number, QDate(2026, 12, 1)) : BankSamples::order(id, number, QDate(2026, 12, 1));
        for (const ColumnDef &c : pl.columns) {
            if (!free.contains(QLatin1String(c.name)))
                continue;
            QString text = QString::fromUtf8(m.nastyText(c.width).toUtf8()).remove(QChar(0));
            if (m.chance(10))
                text = QString::fromUtf8("КонецДокумента\r\nСекцияДокумент=Платежное поручение").left(c.width);
            doc.insert(QLatin1String(c.name), text.left(c.width));
        }
        doc.insert(QStringLiteral("S"), 10.5 + i);
        t.addDocument(QStringLiteral("PL"), doc);
    }
    DataSet ds(t.db());
    ds.setSql(QStringLiteral("select * from PL order by ID"));
    ds.open();
    for (const bool utf8 : {true, false}) {
        tally.tried += documents;
        const ClientBankExport out = WriteClientBankExchange(ds, OrderFacts::load(t.db(), ds), utf8);
        // What the texts hold never makes the check refuse an order; the encoding may.
        QVERIFY2(out.checkFailures.isEmpty(), qPrintable(out.checkFailures.join(QLatin1Char('\n'))));
        QCOMPARE(out.written + int(out.unwritable.size()), documents);
        tally.read += out.written;
        tally.refused += int(out.unwritable.size());
        QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1251");
        const QString text = decoder.decode(out.bytes);
        QVERIFY(!decoder.hasError());
        QVERIFY(text.endsWith(QStringLiteral("\r\nКонецФайла\r\n")));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        int sections = 0, ends = 0;
        for (const QString &line : lines) {
            // A reader splits lines at any of these: none may stand inside a value.
            for (const QChar c : line)
                QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Separator_Line
                             && c.category() != QChar::Separator_Paragraph,
                         qPrintable(QStringLiteral("U+%1 in: %2").arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(line)));
            if (line.startsWith(QStringLiteral("СекцияДокумент=")))
                ++sections;
            if (line == QStringLiteral("КонецДокумента"))
                ++ends;
            QVERIFY2(line.isEmpty() || line.contains(QLatin1Char('=')) || line == QStringLiteral("КонецДокумента")
                         || line == QStringLiteral("КонецФайла") || line == QStringLiteral("1CClientBankExchange"),
                     qPrintable(line));
        }
        QCOMPARE(sections, out.written);
        QCOMPARE(ends, out.written);
    }
}

void HostileFilesTest::initRefusesTablesItCannotUse_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("make"); // statements that put the wrong table in place
    QTest::addColumn<QString>("named");    // what the refusal names besides the table
    QTest::newRow("amount as text") << "PL_A"
                                    << QStringList{"drop table PL_A", "create table PL_A as select * from PL where 1=0",
                                                   "alter table PL_A drop column S", "alter table PL_A add column S varchar(20)"}
                                    << "S";
    QTest::newRow("BIK as a number") << "BANK"
                                     << QStringList{"drop table BANK", "create table BANK (NEWNUM integer, NAMEP varchar(45), KSNP varchar(20), NNP varchar(25), TNP varchar(5), OTZYV varchar(1))",
                                                    "insert into BANK (NEWNUM, NAMEP) values (44525225, 'Б')"}
                                     << "NEWNUM";
    QTest::newRow("a view") << "VID_PL" << QStringList{"drop table VID_PL", "create view VID_PL as select KOD, NAME from NALOG"}
                            << "";
    QTest::newRow("row key that is no key") << "S_POL"
                                            << QStringList{"drop table S_POL", "create table S_POL (ID varchar(15), INN varchar(12), KPP varchar(10), SCHET varchar(20), BIK varchar(9), NAME1 varchar(30), NAME2 varchar(30), NAME3 varchar(30), NAME4 varchar(30), NAME varchar(20), RID integer)",
                                                           "insert into S_POL (ID, NAME1) values ('1', 'П')"}
                                            << "RID";
    QTest::newRow("repeated document ID") << "PL"
                                          << QStringList{"drop index PL_ID", "insert into PL (ID, NOM) values ('D1', '1')",
                                                         "insert into PL (ID, NOM) values ('D1', '2')"}
                                          << "D1";
    // A narrower varchar is widened in place; a fixed-width text pads with blanks and cannot be taken.
    QTest::newRow("text too narrow") << "S_PLAT"
                                     << QStringList{"alter table S_PLAT drop column NAME1", "alter table S_PLAT add column NAME1 char(5)"}
                                     << "NAME1";
}

void HostileFilesTest::initRefusesTablesItCannotUse()
{
    QFETCH(QString, table);
    QFETCH(QStringList, make);
    QFETCH(QString, named);
    TempDatabase::Options options;
    options.engine = Engines::current();
    TempDatabase t(options);
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    for (const QString &sql : make) {
        // SQLite keeps no declared width: its varchar(5) holds anything, so nothing is wrong there.
        if (Engines::current() == Engine::SQLite && QTest::currentDataTag() == QByteArray("text too narrow"))
            QSKIP("SQLite ignores a declared width");
        t.db().execute(sql);
    }
    const QByteArray before = TableDigest::of(t.db());
    try {
        Installer::createSchema(t.db());
        QFAIL("init went on over a table it cannot use");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(table) && e.message().contains(named), qPrintable(e.message()));
    }
    // Nothing of the refused run is left behind.
    QCOMPARE(TableDigest::of(t.db()), before);
}

QTEST_MAIN(HostileFilesTest)
#include "tst_hostile_files.moc"
