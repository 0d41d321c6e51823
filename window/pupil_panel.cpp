// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/pupil_panel.h"

#include "window/controls.h"
#include "window/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

PupilPanel::PupilPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Eleve"));
    setGeometry(layout::kPupilArea);
    for (const layout::Control& c : layout::kPupilControls)
        MakeControl(c, this);
    name_ = findChild<QLineEdit*>(QStringLiteral("Edit2"));
    squares_ = findChild<QPushButton*>(QStringLiteral("Button5"));
    Q_ASSERT(name_ && squares_);
    findChild<QLabel*>(QStringLiteral("Label8"))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only what can name a pupil's file, and a teacher's line: letters and digits first.
    name_->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromUtf8(jeu::kNameRule)), name_));
    name_->setMaxLength(jeu::kLongestName);
    squares_->setEnabled(false);
    connect(name_, &QLineEdit::editingFinished, this, &PupilPanel::edited);
    // An emptied box is no name a validator takes, and tells no end of editing: it is nobody at once.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.trimmed().isEmpty())
            edited();
    });
    connect(squares_, &QPushButton::clicked, this, &PupilPanel::squaresAsked);
}

QString PupilPanel::name() const
{
    return told_;
}

void PupilPanel::setName(const QString& name)
{
    const QSignalBlocker quiet(name_);
    name_->setText(name);
    told_ = name_->hasAcceptableInput() ? name_->text().trimmed() : QString();
    squares_->setEnabled(!told_.isEmpty());
}

void PupilPanel::edited()
{
    const QString now = name_->hasAcceptableInput() ? name_->text().trimmed() : QString();
    squares_->setEnabled(!now.isEmpty());
    if (now == told_)
        return;
    told_ = now;
    Q_EMIT nameChanged(now);
}
