#include "print/PreviewKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

namespace {

enum class Action { Print, NextPage, PreviousPage, FirstPage, LastPage, ZoomIn, ZoomOut, Close };

struct Binding
{
    int key;
    Qt::KeyboardModifiers modifiers; // exactly these, the keypad's aside
    Action action;
    // Also while the page or zoom box has the focus; the others are that box's own keys there.
    bool overTextBox;
};

// "+" is Shift and "=" on most layouts, a key of its own on the keypad.
const Binding bindings[] = {
    {Qt::Key_P, Qt::ControlModifier, Action::Print, true},
    {Qt::Key_Return, Qt::NoModifier, Action::Print, false},
    {Qt::Key_Enter, Qt::NoModifier, Action::Print, false},
    {Qt::Key_PageDown, Qt::NoModifier, Action::NextPage, true},
    {Qt::Key_PageUp, Qt::NoModifier, Action::PreviousPage, true},
    {Qt::Key_Home, Qt::NoModifier, Action::FirstPage, false},
    {Qt::Key_End, Qt::NoModifier, Action::LastPage, false},
    {Qt::Key_Plus, Qt::NoModifier, Action::ZoomIn, false},
    {Qt::Key_Plus, Qt::ShiftModifier, Action::ZoomIn, false},
    {Qt::Key_Equal, Qt::NoModifier, Action::ZoomIn, false},
    {Qt::Key_Minus, Qt::NoModifier, Action::ZoomOut, false},
    {Qt::Key_Escape, Qt::NoModifier, Action::Close, true},
};

const Binding *bindingOf(const QKeyEvent &event, bool inTextBox)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    for (const Binding &b : bindings)
        if (b.key == event.key() && b.modifiers == modifiers && (b.overTextBox || !inTextBox))
            return &b;
    return nullptr;
}

} // namespace

PreviewKeys::PreviewKeys(QPrintPreviewDialog &dialog, std::function<void()> print)
    : m_dialog(dialog), m_pages(dialog.findChild<QPrintPreviewWidget *>()), m_print(std::move(print))
{
    qApp->installEventFilter(this);
}

PreviewKeys::~PreviewKeys()
{
    qApp->removeEventFilter(this);
}

QString PreviewKeys::help(int copies)
{
    return QStringLiteral("Ctrl+P или Enter — печать (экземпляров: %1)    PgUp / PgDn — страницы    Home / End — первая / последняя    "
                          "+ / − — масштаб    Esc — закрыть")
        .arg(copies);
}

void PreviewKeys::turnTo(int page)
{
    m_pages->setCurrentPage(page);
    // The preview's own page box and arrows follow, as when its buttons turn the page.
    QMetaObject::invokeMethod(&m_dialog, "_q_previewChanged");
}

void PreviewKeys::zoom(bool in)
{
    // Through the preview's own slot, which also stops fitting the page and shows the factor.
    if (!QMetaObject::invokeMethod(&m_dialog, in ? "_q_zoomIn" : "_q_zoomOut")) {
        if (in)
            m_pages->zoomIn();
        else
            m_pages->zoomOut();
    }
}

bool PreviewKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys of the preview only: a message or the print dialog over it keeps its own.
    if (!widget || widget->window() != &m_dialog || !m_pages)
        return false;
    // A key the box did not take goes on to the box's parents: still the box's.
    const bool inTextBox = qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr;
    const Binding *binding = bindingOf(*static_cast<QKeyEvent *>(event), inTextBox);
    if (!binding)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here, so that no control of the preview takes it as its own shortcut.
        event->accept();
        return false;
    }
    switch (binding->action) {
    case Action::Print:
        m_print();
        break;
    case Action::NextPage:
        turnTo(m_pages->currentPage() + 1);
        break;
    case Action::PreviousPage:
        turnTo(m_pages->currentPage() - 1);
        break;
    case Action::FirstPage:
        turnTo(1);
        break;
    case Action::LastPage:
        turnTo(m_pages->pageCount());
        break;
    case Action::ZoomIn:
        zoom(true);
        break;
    case Action::ZoomOut:
        zoom(false);
        break;
    case Action::Close:
        m_dialog.reject();
        break;
    }
    return true;
}
