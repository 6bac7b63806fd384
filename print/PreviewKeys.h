#pragma once

#include <QObject>

#include <functional>

class QPrintPreviewDialog;
class QPrintPreviewWidget;

// The print preview worked with the keyboard alone, whichever of its controls has the focus:
// Ctrl+P and Enter print, Page Up and Page Down turn the pages, Home and End go to the first and
// the last, + and − zoom, Esc closes; in the preview's page or zoom box, Enter, Home, End, + and −
// are that box's. Lives while the preview is open.
class PreviewKeys : public QObject
{
    Q_OBJECT

public:
    PreviewKeys(QPrintPreviewDialog &dialog, std::function<void()> print);
    ~PreviewKeys() override;

    // The help line under the pages, with the copies that printing will make.
    static QString help(int copies);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void turnTo(int page);
    void zoom(bool in);

    QPrintPreviewDialog &m_dialog;
    QPrintPreviewWidget *m_pages;
    std::function<void()> m_print;
};
