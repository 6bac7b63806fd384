#include "store/Schema.h"
#include "store/DocumentColumnList.h"

namespace {

using K = ColumnKind;

QList<ColumnDef> paymentColumns()
{
    return {
#define SCHEMA_COLUMN(member, column, kind, width, printed, exportKey) {column, K::kind, width},
        DOCUMENT_COLUMNS(SCHEMA_COLUMN)
#undef SCHEMA_COLUMN
    };
}

QList<ColumnDef> directoryColumns(bool withPrior)
{
    QList<ColumnDef> columns = {
        {"ID", K::Text, 15},    {"INN", K::Text, 12},   {"KPP", K::Text, 10},
        {"SCHET", K::Text, 20}, {"BIK", K::Text, 9},    {"NAME1", K::Text, 30},
        {"NAME2", K::Text, 30}, {"NAME3", K::Text, 30}, {"NAME4", K::Text, 30},
        {"NAME", K::Text, 20},
    };
    if (withPrior)
        columns.append({"PRIOR", K::Text, 1});
    columns.append({Schema::hiddenKey, K::Integer, 0});
    return columns;
}

QList<TableDef> buildTables()
{
    return {
        {"PL", paymentColumns(), "ID", false},
        {"PL_A", paymentColumns(), "ID", false},
        {"PARAM",
         {{"LOGIN", K::Text, 30}, {"PAS", K::Text, 1}, {"P0", K::Logical, 0},
          {"P1", K::Text, 10}, {"P2", K::Text, 8}, {"P3", K::Text, 5}, {"P4", K::Text, 10},
          {"P5", K::Text, 30}, {"P6", K::Text, 1}, {Schema::hiddenKey, K::Integer, 0}},
         Schema::hiddenKey, true},
        {"S_PLAT", directoryColumns(true), Schema::hiddenKey, true},
        {"S_POL", directoryColumns(false), Schema::hiddenKey, true},
        {"BANK",
         {{"NEWNUM", K::Text, 9}, {"NAMEP", K::Text, 160}, {"KSNP", K::Text, 20},
          {"NNP", K::Text, 25}, {"TNP", K::Text, 1},
          // "V" when the bank's licence is revoked or it left the directory.
          {"OTZYV", K::Text, 1}},
         nullptr, false},
        {"TNP", {{"KOD", K::Text, 1}, {"NAME", K::Text, 5}}, nullptr, false},
        {"N_PARAM", {{"TIP", K::Text, 1}, {"KOD", K::Text, 2}, {"NAME", K::Text, 100}}, nullptr, false},
        {"NALOG", {{"KOD", K::Logical, 0}, {"NAME", K::Text, 20}}, nullptr, false},
        {"VID_PL", {{"KOD", K::Text, 1}, {"NAME", K::Text, 20}}, nullptr, false},
        // The unified tax payment's rules: "s" a status it takes, "e" a KBK (or its leading digits)
        // of a payment made only within it, "x" one still paid under its own KBK to its recipient.
        {"N_ENP", {{"TIP", K::Text, 1}, {"KOD", K::Text, 20}, {"NAME", K::Text, 100}}, nullptr, false},
    };
}

} // namespace

namespace Schema {

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ColumnDef *column(const TableDef &table, const QString &name)
{
    for (const ColumnDef &c : table.columns)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace Schema
