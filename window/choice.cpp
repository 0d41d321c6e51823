// SPDX-License-Identifier: GPL-3.0-or-later
// What to practise, chosen on the explanations: which squares a new game draws, and how its brick
// falls. A choice holds from the next "Nouvelle partie"; nothing chosen is the game as it always was.
#include "window/tform1.h"

#include "game/jeu.h"
#include "window/layout.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

/// The least a range's last number lies above its first: five numbers for five different panels.
constexpr int kSpan = jeu::kColumns - 1;

} // namespace

void TForm1::buildChoice()
{
    SpinEdit1->setRange(jeu::kLowestNumber, jeu::kHighestNumber - kSpan);
    SpinEdit2->setRange(jeu::kLowestNumber + kSpan, jeu::kHighestNumber);
    for (QSpinBox* spin : {SpinEdit1, SpinEdit2})
        spin->setAlignment(Qt::AlignRight);
    // Label6 and Label7 read left to right, as their neighbours' texts do.
    for (QLabel* label : {Label6, Label7})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setChoice({});
    // After the explanations' text and before "Retourner au jeu", in the order they read.
    QWidget::setTabOrder(Memo1, CheckBox1);
    QWidget::setTabOrder(CheckBox1, SpinEdit1);
    QWidget::setTabOrder(SpinEdit1, SpinEdit2);
    QWidget::setTabOrder(SpinEdit2, RadioButton1);
    QWidget::setTabOrder(RadioButton1, RadioButton2);
    QWidget::setTabOrder(RadioButton2, RadioButton3);
    QWidget::setTabOrder(RadioButton3, Button3);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::ChoiceChange);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TForm1::SpinEdit2Change);
    for (QRadioButton* fall : {RadioButton1, RadioButton2, RadioButton3})
        connect(fall, &QRadioButton::toggled, this, &TForm1::ChoiceChange);
}

jeu::Choice TForm1::choice() const
{
    jeu::Choice c;
    if (CheckBox1->isChecked())
        c.squares = {SpinEdit1->value(), SpinEdit2->value()};
    c.fall = RadioButton3->isChecked() ? jeu::Fall::Key : RadioButton2->isChecked() ? jeu::Fall::Steady : jeu::Fall::Ramp;
    return c;
}

void TForm1::setChoice(const jeu::Choice& c)
{
    const QSignalBlocker a(CheckBox1), b(SpinEdit1), d(SpinEdit2), e(RadioButton1), f(RadioButton2), g(RadioButton3);
    const bool chosen = c.squares.chosen() && jeu::Playable(c.squares.first, c.squares.last);
    const jeu::Squares shown = chosen ? c.squares : layout::kFirstRangeOffered;
    CheckBox1->setChecked(chosen);
    SpinEdit1->setValue(shown.first);
    SpinEdit2->setValue(shown.last);
    SpinEdit1->setEnabled(chosen);
    SpinEdit2->setEnabled(chosen);
    (c.fall == jeu::Fall::Key ? RadioButton3 : c.fall == jeu::Fall::Steady ? RadioButton2 : RadioButton1)->setChecked(true);
    jeu::Chosen = choice();
}

void TForm1::ChoiceChange()
{
    SpinEdit1->setEnabled(CheckBox1->isChecked());
    SpinEdit2->setEnabled(CheckBox1->isChecked());
    const jeu::Choice now = choice();
    if (now == jeu::Chosen)  // a radio button unchecked as another is checked, a number pushed by the other
        return;
    jeu::Chosen = now;
    if (keepChoice_)
        keepChoice_(now);
}

void TForm1::SpinEdit1Change()
{
    if (SpinEdit2->value() < SpinEdit1->value() + kSpan)
        SpinEdit2->setValue(SpinEdit1->value() + kSpan);
    ChoiceChange();
}

void TForm1::SpinEdit2Change()
{
    if (SpinEdit1->value() > SpinEdit2->value() - kSpan)
        SpinEdit1->setValue(SpinEdit2->value() - kSpan);
    ChoiceChange();
}

void TForm1::setChoiceVisible(bool visible)
{
    for (const char* name : layout::kChoiceControls)
        findChild<QWidget*>(QString::fromUtf8(name))->setVisible(visible);
}
