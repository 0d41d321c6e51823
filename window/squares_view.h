// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/progress.h"

#include <QDialog>
#include <QString>

class PupilKeeper;

/// A pupil's squares: each from 2² up to the highest drawn, in words and colour ("7² = 49 : sue",
/// "13² = 169 : à revoir"), one cell each, which a screen reader reads cell by cell; the best score of
/// each fall; and the teacher's export of every pupil.
class SquaresView : public QDialog {
    Q_OBJECT
public:
    /// The view of `progress`, the squares of the pupil called `name`; `keeper` exports them all.
    SquaresView(const QString& name, const jeu::Progress& progress, PupilKeeper* keeper, QWidget* parent = nullptr);

    /// What a square stands at for a pupil, in words: "sue", "à revoir", "en cours" or "pas encore vue".
    static QString StateOf(const jeu::Progress& progress, int n);

    /// Asks where to write the teacher's export, and writes it there.
    void exportAll();

private:
    PupilKeeper* keeper_; ///< who writes the export; not owned
};
