#include "tax/TaxBoxes.h"

const QList<TaxBox> &taxBoxes()
{
    static const QList<TaxBox> boxes = {
        // caption             box              name     width
        {"статус:",            "DBEdit_s",     "e_s",   36},
        {"кбк:",               "DBEdit_kbk",   nullptr, 232},
        {"окато:",             "DBEdit_okato", nullptr, 136},
        {"основание:",         "DBEdit_o",     "e_o",   36},
        {"период:",            "DBEdit_perio", nullptr, 126},
        {"номер документа:",   "DBEdit_n_doc", nullptr, 126},
        {"дата документа:",    "DBEdit_d_doc", nullptr, 126},
        {"тип платежа:",       "DBEdit_t",     "e_t",   36},
        {"УИН (22):",          "DBEdit_kod",   nullptr, 296},
    };
    return boxes;
}
