#pragma once

#include <QList>

// The tax panel's controls for the items of the field chooser (document/TaxFields), in its order:
// the item's caption, its edit box, the box that shows a code's name, and their design widths.
struct TaxBox
{
    const char *caption; // item of the chooser l3
    const char *box;     // the panel's edit box
    const char *nameBox; // shows the code's NAME; nullptr when none
    int boxWidth;        // design pixels
};

const QList<TaxBox> &taxBoxes();
