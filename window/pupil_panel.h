// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/progress.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

/// Whoever keeps the pupils' progress for the window: the program keeps it in files, the tests in memory.
class PupilKeeper {
public:
    virtual ~PupilKeeper() = default;
    /// From the next game on, the pupil called `name` plays (a name as progress_store::CleanName gives
    /// it), or nobody when it is empty: their progress to play with, kept up by the rules, or nullptr.
    virtual jeu::Progress* play(const QString& name) = 0;
    /// A landing changed `progress`, one that play() handed out: it is kept now.
    virtual void landed(const jeu::Progress& progress) = 0;
    /// Writes every pupil's progress to `file` as a teacher reads it; false, with `error` said, when
    /// it cannot be written.
    virtual bool exportTo(const QString& file, QString* error) = 0;
};

/// Who plays, on the explanations: a pupil's first name, whose progress is kept and who is brought
/// back what they missed, or no name for nobody, and the button to the view of their squares. It
/// owns its controls, named as screen readers and tests know them.
class PupilPanel : public QWidget {
    Q_OBJECT
public:
    /// Builds the controls from the layout, at their place in `parent`, with no name given.
    explicit PupilPanel(QWidget* parent = nullptr);

    /// The name given, as it is kept: trimmed; empty for nobody, or a name that cannot be kept.
    QString name() const;
    /// Shows `name`, untold.
    void setName(const QString& name);

Q_SIGNALS:
    /// The player gave another name (when they leave the box or press Return): now `name`, empty for nobody.
    void nameChanged(const QString& name);
    /// The player asked for the view of their squares.
    void squaresAsked();

private:
    /// The name's box was left or Return pressed in it: a new name is told once.
    void edited();

    QLineEdit* name_ = nullptr;        ///< the first name
    QPushButton* squares_ = nullptr;   ///< "Mes carrés"
    QString told_;                     ///< the name last shown or told
};
