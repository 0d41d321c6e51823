// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;
class QSpinBox;

/// What to practise, chosen on the explanations: which squares a new game draws (the game's own, or
/// a range FIRST..LAST of five numbers at least), and how its brick falls. It owns its controls, named
/// as screen readers and tests know them; what it shows is the next game's choice, and each change the
/// player makes is told by choiceChanged().
class ChoicePanel : public QWidget {
    Q_OBJECT
public:
    /// Builds the controls from the layout, at their place in `parent`, showing nothing chosen.
    explicit ChoicePanel(QWidget* parent = nullptr);

    /// What a new game practises, as the controls show it.
    jeu::Choice choice() const;
    /// Shows `choice`, untold; one whose range cannot be played shows as the game's own numbers.
    void setChoice(const jeu::Choice& choice);

Q_SIGNALS:
    /// The player changed what a new game practises: now `choice`. Told once a change.
    void choiceChanged(const jeu::Choice& choice);

private:
    /// The check box or a fall changed: the numbers' boxes follow the check box, and a new choice is told.
    void changed();
    /// The range's first number changed: the last stays four above it at least.
    void firstChanged();
    /// The range's last number changed: the first stays four below it at least.
    void lastChanged();

    QCheckBox* squares_ = nullptr;          ///< "Choisir les carrés de": a range, or the game's own numbers
    QSpinBox* first_ = nullptr;             ///< the range's first number
    QSpinBox* last_ = nullptr;              ///< the range's last number
    QRadioButton* ramp_ = nullptr;          ///< a fall that speeds up as the score grows
    QRadioButton* steady_ = nullptr;        ///< a steady fall
    QRadioButton* key_ = nullptr;           ///< a fall by the down arrow alone
    jeu::Choice told_;                      ///< the choice last shown or told
};
