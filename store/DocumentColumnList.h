#pragma once

// The columns of a document, one row each, in the order of PL and PL_A. The schema takes
// the name, kind and width; PaymentOrder has one member per row, named by its first entry;
// the printed form and the client-bank exchange file are held to the last two.
//
//   X(member, column, kind, width, printed, exportKey)
//
// kind is a ColumnKind; width counts characters of a Text column, 0 otherwise; printed:
// the form 0401060 shows it; exportKey: its key in the client-bank exchange file, "" for none.
// A new column goes at the end: the archive moves copy whole rows by position.
#define DOCUMENT_COLUMNS(X)                                                                   \
    X(number, "NOM", Text, 7, true, "Номер")                                                  \
    X(date, "DATE", Date, 0, true, "Дата")                                                    \
    X(amount, "S", Number, 0, true, "Сумма") /* none while no amount is entered */           \
    X(payerName1, "NAME_PL1", Text, 40, true, "")                                  \
    X(payerName2, "NAME_PL2", Text, 40, true, "")                                  \
    X(payerName3, "NAME_PL3", Text, 40, true, "")                                  \
    X(payerName4, "NAME_PL4", Text, 40, true, "")                                  \
    X(payerInn, "INN_PL", Text, 12, true, "ПлательщикИНН")                                    \
    X(payerAccount, "SCH_DT", Text, 20, true, "ПлательщикРасчСчет")                           \
    X(payerKpp, "KPP_PL", Text, 10, true, "ПлательщикКПП")                                    \
    X(payerBank, "BANK_PL1", Text, 160, true, "ПлательщикБанк1")                              \
    X(payerCorrespondent, "K_SBANK_DT", Text, 20, true, "ПлательщикКорсчет")                  \
    X(payerBik, "MFOBANK_PL", Text, 9, true, "ПлательщикБИК")                                 \
    X(payerSettlementType, "TNP_PL", Text, 5, false, "ПлательщикБанк2")                       \
    X(payerSettlement, "NNP_PL", Text, 25, true, "ПлательщикБанк2")                           \
    X(recipientName1, "NAME_POL1", Text, 30, true, "")                             \
    X(recipientName2, "NAME_POL2", Text, 30, true, "")                             \
    X(recipientName3, "NAME_POL3", Text, 30, true, "")                             \
    X(recipientName4, "NAME_POL4", Text, 30, true, "")                             \
    X(recipientInn, "INN_POL", Text, 12, true, "ПолучательИНН")                               \
    X(recipientAccount, "SCH_KT", Text, 20, true, "ПолучательРасчСчет")                       \
    X(recipientKpp, "KPP_POL", Text, 10, true, "ПолучательКПП")                               \
    X(recipientBank, "BANK_POL1", Text, 160, true, "ПолучательБанк1")                         \
    X(recipientCorrespondent, "K_SBANK_KT", Text, 20, true, "ПолучательКорсчет")              \
    X(recipientBik, "MFOBANKPOL", Text, 9, true, "ПолучательБИК")                             \
    X(recipientSettlementType, "TNP_POL", Text, 5, true, "ПолучательБанк2")                   \
    X(recipientSettlement, "NNP_POL", Text, 25, true, "ПолучательБанк2")                      \
    X(purpose1, "NAZNACH1", Text, 50, true, "НазначениеПлатежа1")                             \
    X(purpose2, "NAZNACH2", Text, 50, true, "НазначениеПлатежа2")                             \
    X(purpose3, "NAZNACH3", Text, 50, true, "НазначениеПлатежа3")                             \
    X(purpose4, "NAZNACH4", Text, 40, true, "НазначениеПлатежа4")                             \
    X(vatLine, "NAZNACH5", Text, 30, true, "НазначениеПлатежа5") /* the purpose's VAT line */ \
    X(priority, "OCHER_PL", Text, 1, true, "Очередность")                                     \
    X(vatRate, "NDS", Text, 2, false, "")                                                     \
    X(status, "P101_STATU", Text, 2, true, "СтатусСоставителя") /* fields 101, 104 to 110 */  \
    X(kbk, "P104_KBK", Text, 20, true, "ПоказательКБК")                                       \
    X(okato, "P105_OKATO", Text, 11, true, "ОКАТО")                                           \
    X(basis, "P106_OSNOV", Text, 2, true, "ПоказательОснования")                              \
    X(period, "P107_PERIO", Text, 10, true, "ПоказательПериода")                              \
    X(basisNumber, "P108_N_DOC", Text, 10, true, "ПоказательНомера")                          \
    X(basisDate, "P109_D_DOC", Text, 10, true, "ПоказательДаты")                              \
    X(paymentType, "P110_TIP", Text, 2, true, "ПоказательТипа")                               \
    X(state, "PRIZN_DK", Text, 1, false, "")                                                  \
    X(paymentKind, "VID_PLAT", Text, 1, true, "ВидПлатежа")                                   \
    X(amountInWords, "PER1", Text, 250, true, "")                                             \
    X(operationKind, "VID_OP", Text, 2, true, "ВидОплаты")                                    \
    X(tax, "NALOG", Logical, 0, false, "")                                                    \
    X(id, "ID", Text, 15, false, "")                                                          \
    X(mark, "CHEKED", Text, 1, false, "")                                                     \
    X(login, "LOGIN", Text, 1, false, "")                                                     \
    X(accrualId, "P22_KOD", Text, 25, true, "Код") /* field 22: the accrual's identifier or "0" */ \
    X(sentAt, "SENT_AT", Text, 19, false, "") /* when it last went into a bank file */           \
    X(paidOn, "PAID_ON", Date, 0, false, "")  /* the day the bank's statement says it was debited */
