// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/layout.h"

#include <QColor>
#include <QString>
#include <QWidget>

/// A filled rectangle with a 1-pixel black outline: the play area.
class PlayArea : public QWidget {
    Q_OBJECT
public:
    /// An area filled with `fill`.
    explicit PlayArea(QColor fill, QWidget* parent = nullptr);
    /// The current fill.
    QColor fill() const { return fill_; }
    /// Changes the fill and repaints.
    void setFill(QColor fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_; ///< inside colour
};

/// A raised panel with its caption centred both ways: the brick and the landing panels.
class BevelPanel : public QWidget {
    Q_OBJECT
public:
    /// A panel filled with `background`.
    explicit BevelPanel(QColor background, QWidget* parent = nullptr);
    /// The caption.
    QString text() const { return text_; }
    /// Changes the caption and repaints.
    void setText(const QString& text);
    /// The fill colour.
    QColor background() const { return background_; }

Q_SIGNALS:
    /// The caption changed.
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;  ///< fill inside the bevel
    QString text_;       ///< caption
};

/// Builds the control `c` of the layout in `parent`: its kind, name, spoken name, place, text, colours,
/// font and visibility.
QWidget* MakeControl(const layout::Control& c, QWidget* parent);
