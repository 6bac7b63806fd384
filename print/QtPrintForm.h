#pragma once

#include "print/PrintForm.h"

#include <QObject>

#include <functional>

class QPrinter;
class QWidget;

// QR_blank on Qt's own print preview and printer dialogs.
class QtPrintForm : public QObject, public PrintForm
{
    Q_OBJECT

public:
    explicit QtPrintForm(QObject *parent = nullptr);

    void preview(const QVector<PaymentOrder> &documents) override;
    // A computer without a printer gets an AppError saying so; the preview and the PDF still work.
    void print(const QVector<PaymentOrder> &documents) override;

    // Draws the run on the printer or the preview's page; a long run shows a
    // progress dialog that can cancel it. False when cancelled.
    static bool paint(QPrinter &printer, const QVector<PaymentOrder> &documents);
    static QString noPrinterMessage();

    // Where the preview says what it cannot do; a message box over the preview unless a test records it.
    void setMessenger(std::function<void(const QString &)> say) { m_say = std::move(say); }
    // Chooses the printer to print the preview on, over the preview: Qt's print dialog with the run's
    // copies, or the message that there is no printer. False: nothing is printed.
    using PrinterChoice = std::function<bool(QPrinter &printer, QWidget *over)>;
    void setPrinterChoice(PrinterChoice choose) { m_choose = std::move(choose); }

private:
    bool choosePrinter(QPrinter &printer, QWidget *over);
    void say(const QString &text, QWidget *over);

    std::function<void(const QString &)> m_say;
    PrinterChoice m_choose;
};
