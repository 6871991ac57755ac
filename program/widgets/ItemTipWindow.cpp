/*
 * A label used as a floating tip. The constructor makes it a window that takes neither focus nor
 * input, and each ShowAt restyles, measures and moves it before it becomes visible.
 */
#include "widgets/ItemTipWindow.h"

ItemTipWindow::ItemTipWindow(bool bordered)
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus),
      m_bBordered(bordered)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Margins 0, -1, 0, -1: the text sits where the entry draws it, one pixel higher.
    setContentsMargins(0, -1, 0, -1);
    setMaximumWidth(32767);
    setAutoFillBackground(true);
    // Not skinned: the tip keeps the colours it is given.
    setProperty("skin", "none");
}

void ItemTipWindow::ShowAt(const QString& text, const QPoint& screenTopLeft, const QFont& font,
                           const QColor& textColour, const QColor& background)
{
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, textColour);
    setPalette(pal);
    // The frame takes the text colour, which may change from call to call, so the style sheet is
    // rebuilt each time.
    if (m_bBordered) setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; }").arg(textColour.name()));
    setText(text);
    // The size follows from font, frame and text, so all three must be set before this.
    adjustSize();
    move(screenTopLeft);
    if (!isVisible()) show();
    raise();
}
