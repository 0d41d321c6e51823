// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/controls.h"

#include <QPainter>

namespace {
const QColor kOutline{0, 0, 0};
const QColor kBevelLight{255, 255, 255};
const QColor kBevelShadow{160, 160, 160};
} // namespace

PlayArea::PlayArea(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill)
{
    // Qt no longer clears the background first, so paintEvent must cover the whole rectangle or
    // stale pixels would show.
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
    // QRect::bottom() is top + height - 1, so a 33-pixel-high panel at 0 gets this strip on row
    // 32, still inside. Drawn after the light edges, the dark ones take the top-right and
    // bottom-left corners.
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
    // An equal caption causes neither a repaint nor a signal.
    if (text == text_)
        return;
    text_ = text;
    update();
    // Emitted once text_ is stored, so a directly connected slot calling text() reads the new
    // caption.
    Q_EMIT textChanged();
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, background_);
    frame(p, r, kBevelLight, kBevelShadow);
    // The caption takes its colour from the widget's palette, unlike the fixed bevel colours.
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter, text_);
}
