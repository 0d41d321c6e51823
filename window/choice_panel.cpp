// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/choice_panel.h"

#include "window/controls.h"
#include "window/layout.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {

/// The least a range's last number lies above its first: five numbers for five different panels.
constexpr int kSpan = jeu::kColumns - 1;

} // namespace

// Builds the controls from the layout's rows, then keeps them and one remembered choice, told_, in
// step. The number boxes pass through firstChanged() or lastChanged(), which repair the range
// before handing over to changed(); the check box and the radio buttons go there directly.
// changed() compares what the controls show with told_ and signals only a difference. setChoice()
// works the other way, writing to the controls silently and refreshing told_.
ChoicePanel::ChoicePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Choix"));
    setGeometry(layout::kChoiceArea);
    QWidget* built[std::size(layout::kChoiceControls)];
    for (std::size_t i = 0; i < std::size(layout::kChoiceControls); ++i)
        built[i] = MakeControl(layout::kChoiceControls[i], this);
    // Works only after the loop above, since MakeControl sets the object names searched for here.
    const auto named = [this](const char* name) { return findChild<QWidget*>(QString::fromUtf8(name)); };
    squares_ = qobject_cast<QCheckBox*>(named("CheckBox1"));
    first_ = qobject_cast<QSpinBox*>(named("SpinEdit1"));
    last_ = qobject_cast<QSpinBox*>(named("SpinEdit2"));
    ramp_ = qobject_cast<QRadioButton*>(named("RadioButton1"));
    steady_ = qobject_cast<QRadioButton*>(named("RadioButton2"));
    key_ = qobject_cast<QRadioButton*>(named("RadioButton3"));
    Q_ASSERT(squares_ && first_ && last_ && ramp_ && steady_ && key_);

    // Each box stops kSpan short of the end the other needs, so the value one handler pushes into
    // the other box always fits its range.
    first_->setRange(jeu::kLowestNumber, jeu::kHighestNumber - kSpan);
    last_->setRange(jeu::kLowestNumber + kSpan, jeu::kHighestNumber);
    for (QSpinBox* spin : {first_, last_})
        spin->setAlignment(Qt::AlignRight);
    // "à" and "Chute :" read left to right, as their neighbours' texts do.
    for (QWidget* w : built)
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Comes before the connections; it also checks a first radio button and fills told_, which
    // changed() compares against.
    setChoice({});

    connect(squares_, &QCheckBox::toggled, this, &ChoicePanel::changed);
    connect(first_, &QSpinBox::valueChanged, this, &ChoicePanel::firstChanged);
    connect(last_, &QSpinBox::valueChanged, this, &ChoicePanel::lastChanged);
    for (QRadioButton* fall : {ramp_, steady_, key_})
        connect(fall, &QRadioButton::toggled, this, &ChoicePanel::changed);
}

jeu::Choice ChoicePanel::choice() const
{
    jeu::Choice c;
    // Unchecked, the numbers still visible in the disabled boxes stay out of the choice.
    if (squares_->isChecked())
        c.squares = {first_->value(), last_->value()};
    c.fall = key_->isChecked() ? jeu::Fall::Key : steady_->isChecked() ? jeu::Fall::Steady : jeu::Fall::Ramp;
    return c;
}

void ChoicePanel::setChoice(const jeu::Choice& c)
{
    // Silences all six controls until return; otherwise the handlers would run on a half-written
    // choice and announce it.
    const QSignalBlocker a(squares_), b(first_), d(last_), e(ramp_), f(steady_), g(key_);
    const bool chosen = c.squares.chosen() && jeu::Playable(c.squares.first, c.squares.last);
    const jeu::Squares shown = chosen ? c.squares : layout::kFirstRangeOffered;
    squares_->setChecked(chosen);
    first_->setValue(shown.first);
    last_->setValue(shown.last);
    first_->setEnabled(chosen);
    last_->setEnabled(chosen);
    (c.fall == jeu::Fall::Key ? key_ : c.fall == jeu::Fall::Steady ? steady_ : ramp_)->setChecked(true);
    // Read back from the controls rather than copied from c, so a range replaced above is not
    // remembered as chosen.
    told_ = choice();
}

void ChoicePanel::changed()
{
    first_->setEnabled(squares_->isChecked());
    last_->setEnabled(squares_->isChecked());
    const jeu::Choice now = choice();
    if (now == told_)  // a radio button unchecked as another is checked, a number pushed by the other
        return;
    told_ = now;
    Q_EMIT choiceChanged(now);
}

void ChoicePanel::firstChanged()
{
    // With 2 to 12 shown, a first number of 9 moves the last to 13. That runs lastChanged(), which
    // finds 9 already four below and tells 9 to 13; the changed() below then sees nothing new.
    if (last_->value() < first_->value() + kSpan)
        last_->setValue(first_->value() + kSpan);
    changed();
}

void ChoicePanel::lastChanged()
{
    if (first_->value() > last_->value() - kSpan)
        first_->setValue(last_->value() - kSpan);
    changed();
}
