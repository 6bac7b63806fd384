#include "print/QtPrintForm.h"

#include "print/FormRenderer.h"
#include "print/PreviewKeys.h"
#include "store/AppError.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTimer>

#include <memory>

namespace {

// Runs shorter than this draw without a progress dialog.
constexpr int PagesWithoutProgress = 50;

void setUp(QPrinter &printer, int copies)
{
    printer.setPageLayout(FormRenderer::pageLayout());
    printer.setFullPage(false);
    printer.setCopyCount(copies);
    // A document's copies lie together, as the pages drawn for a PDF do.
    printer.setCollateCopies(false);
}

// The preview draws through a picture engine of its own in place of the printer's.
bool isPreview(QPrinter &printer)
{
    return printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
}

// Whether the device makes the copies itself; a PDF file does not, so they are drawn.
bool deviceMakesCopies(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.supportsMultipleCopies();
}

} // namespace

QtPrintForm::QtPrintForm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("QR_blank"));
}

QString QtPrintForm::noPrinterMessage()
{
    return QStringLiteral("Принтер не установлен: печатать не на чем. Просмотр (Ctrl+Enter) и запись в PDF "
                          "(payorders pdf) работают и без принтера.");
}

bool QtPrintForm::paint(QPrinter &printer, const QVector<PaymentOrder> &documents)
{
    const bool previewing = isPreview(printer);
    const int copies = previewing || deviceMakesCopies(printer) ? 1 : printer.copyCount();
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("Не удалось начать печать на принтере %1").arg(printer.printerName()));
    std::unique_ptr<QProgressDialog> progress;
    const int pages = int(documents.size()) * copies;
    if (pages > PagesWithoutProgress) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Печать платёжных поручений"),
                                                     QStringLiteral("Отмена"), 0, pages, QApplication::activeWindow());
        progress->setObjectName(QStringLiteral("printProgress"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    const bool done = FormRenderer::drawRun(painter, printer, documents, copies, [&](int page, int) {
        if (!progress)
            return true;
        progress->setValue(page);
        return !progress->wasCanceled();
    });
    if (!done && !previewing)
        printer.abort();
    painter.end();
    return done;
}

void QtPrintForm::say(const QString &text, QWidget *over)
{
    if (m_say) {
        m_say(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Печать"), text, QMessageBox::Ok, over);
    box.exec();
    // Without a window manager nobody else gives the preview the keyboard back.
    over->raise();
    over->activateWindow();
}

bool QtPrintForm::choosePrinter(QPrinter &printer, QWidget *over)
{
    if (m_choose)
        return m_choose(printer, over);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        say(noPrinterMessage(), over);
        return false;
    }
    QPrintDialog dialog(&printer, over);
    return dialog.exec() == QDialog::Accepted;
}

void QtPrintForm::preview(const QVector<PaymentOrder> &documents)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, copies());
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("Просмотр печати: Ctrl+P — печать, Esc — закрыть"));
    // The preview draws one page per document; printing from it makes the copies.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [&](QPrinter *target) { paint(*target, documents); });
    auto *help = new QLabel(PreviewKeys::help(copies()), &dialog);
    help->setObjectName(QStringLiteral("previewHelp"));
    help->setContentsMargins(8, 4, 8, 4);
    // On a narrow screen the line wraps rather than widen the preview past the screen.
    help->setWordWrap(true);
    if (auto *layout = qobject_cast<QBoxLayout *>(dialog.layout()))
        layout->addWidget(help);
    PreviewKeys keys(dialog, [&] {
        try {
            if (!choosePrinter(printer, &dialog))
                return;
            if (auto *pages = dialog.findChild<QPrintPreviewWidget *>())
                pages->print();
            dialog.accept();
        } catch (const AppError &error) {
            // Said over the preview, which stays open; nothing may leave a key's handler.
            say(error.message(), &dialog);
        }
    });
    // Without a window manager maximizing changes nothing, so the preview takes the screen itself.
    if (const QScreen *screen = dialog.screen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    // Without a window manager nobody gives the shown preview the keyboard; its pages take the keys.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
        if (auto *pages = dialog.findChild<QPrintPreviewWidget *>())
            pages->setFocus(Qt::ActiveWindowFocusReason);
    });
    dialog.exec();
    if (QWidget *over = dialog.parentWidget()) {
        over->window()->raise();
        over->window()->activateWindow();
    }
}

void QtPrintForm::print(const QVector<PaymentOrder> &documents)
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw AppError(noPrinterMessage());
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, copies());
    paint(printer, documents);
}
