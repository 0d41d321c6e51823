#include "window/controls.h"

#include <QPainter>

namespace {
const QColor kOutline{0, 0, 0};
const QColor kBevelLight{255, 255, 255};
const QColor kBevelShadow{160, 160, 160};
} // namespace

PlayArea::PlayArea(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlayArea::setFill(QColor fill)
{
    if (fill == fill_)
        return;
    fill_ = fill;
    update();
}

void PlayArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fill_);
    p.setPen(kOutline);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

BevelPanel::BevelPanel(QColor background, QWidget* parent) : QWidget(parent), background_(background)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BevelPanel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, background_);
    p.setPen(kBevelLight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(kBevelShadow);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter, text_);
}
