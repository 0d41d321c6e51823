// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {
// Turns rows of the layout into widgets and paints the two kinds drawn by hand, the flat play area
// and the bevelled panel. MakeControl() creates the widget for a row's kind, then applies what the
// kinds share: names, place, text colour, font and visibility. Both painted widgets fill their
// whole rectangle and then edge it through frame(), with one colour all round or a light and a
// dark one. Their setters schedule a repaint only when the value really changes.
const QColor kOutline{0, 0, 0};
const QColor kBevelLight{255, 255, 255};
const QColor kBevelShadow{160, 160, 160};
} // namespace

PlayArea::PlayArea(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill)
{
    // Qt no longer clears the background before painting, so paintEvent() must cover every pixel,
    // as its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlayArea::setFill(QColor fill)
{
    if (fill == fill_)
        return;
    fill_ = fill;
    update();
}

namespace {
/// A one-pixel frame inside `r`, drawn as filled strips so that it stays exact at any scale.
void frame(QPainter& p, const QRect& r, QColor topLeft, QColor bottomRight)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // Drawn after the light strips, so the top right and bottom left corners take the bottomRight
    // colour. QRect's bottom() and right() are the last pixels inside: for a 57 by 33 panel, row
    // 32 and column 56.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}
} // namespace

void PlayArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fill_);
    frame(p, rect(), kOutline, kOutline);
}

BevelPanel::BevelPanel(QColor background, QWidget* parent) : QWidget(parent), background_(background)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BevelPanel::setText(const QString& text)
{
    // An unchanged caption causes neither a repaint nor a signal.
    if (text == text_)
        return;
    // Stored before the signal, so a slot that calls text() reads the new caption.
    text_ = text;
    update();
    Q_EMIT textChanged();
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, background_);
    frame(p, r, kBevelLight, kBevelShadow);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter, text_);
}

// The widget belongs to `parent`, which deletes it. A new layout::Kind needs its own case in the
// switch, because the shared steps after it use the widget unconditionally.
QWidget* MakeControl(const layout::Control& c, QWidget* parent)
{
    // Memo1's row has a null text, taken here as empty.
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    QWidget* w = nullptr;
    switch (c.kind) {
    case layout::Kind::Shape:
        w = new PlayArea(c.background.value_or(layout::kWhite), parent);
        break;
    case layout::Kind::Label: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignCenter);
        if (c.background) {
            // A label leaves its background unpainted by default; the palette colour set below
            // shows only with this on.
            label->setAutoFillBackground(true);
            QPalette pal = label->palette();
            pal.setColor(QPalette::Window, *c.background);
            label->setPalette(pal);
        }
        w = label;
        break;
    }
    case layout::Kind::Panel: {
        auto* panel = new BevelPanel(c.background.value_or(layout::kWhite), parent);
        panel->setText(text);
        w = panel;
        break;
    }
    case layout::Kind::Button:
        w = new QPushButton(text, parent);
        break;
    case layout::Kind::Edit:
        w = new QLineEdit(text, parent);
        break;
    case layout::Kind::Memo: {
        auto* memo = new QPlainTextEdit(parent);  // written when first shown (Button2Click)
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setTabChangesFocus(true);  // Tab leaves the text like any other stop instead of typing a tab
        w = memo;
        break;
    }
    case layout::Kind::Check:
        w = new QCheckBox(text, parent);
        break;
    case layout::Kind::Spin:
        w = new QSpinBox(parent);
        break;
    case layout::Kind::Radio:
        w = new QRadioButton(text, parent);
        break;
    }
    w->setObjectName(QString::fromUtf8(c.name));
    w->setAccessibleName(QString::fromUtf8(c.spoken));
    w->setGeometry(c.geometry);
    // Starts from the widget's current palette, so a label's background set above survives.
    // BevelPanel draws its caption with the same WindowText role.
    if (c.foreground) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, *c.foreground);
        w->setPalette(pal);
    }
    // At 0 the widget keeps the font it already has, since setPixelSize() needs a positive size.
    if (c.fontPixels > 0) {
        QFont font = w->font();
        font.setPixelSize(c.fontPixels);
        w->setFont(font);
    }
    // An explicit hide() keeps the control hidden when its parent is shown; the others appear
    // along with the parent.
    if (!c.visible)
        w->hide();
    return w;
}
