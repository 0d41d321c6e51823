// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/progress_store.h"
#include "window/pupil_panel.h"

#include <QString>

#include <map>
#include <memory>

class QSettings;

/// The pupils of this account, as the program keeps them: each one's file in `folder`, written at each
/// landing, and the last name given in the player's settings (player=). What cannot be read or written
/// is said on the error output, one line, and the game plays on.
class FilePupils : public PupilKeeper {
public:
    /// Keeps the pupils in `folder`, and the last name given in `own` (not owned).
    FilePupils(QString folder, QSettings* own);

    jeu::Progress* play(const QString& name) override;
    void landed(const jeu::Progress& progress) override;
    bool exportTo(const QString& file, QString* error) override;

private:
    QString folder_;                                               ///< where the files are
    QSettings* own_;                                               ///< the player's settings
    std::map<QString, std::unique_ptr<progress_store::Pupil>> met_; ///< the pupils named this run, by their name case-folded
    bool told_ = false;                                            ///< a failed write was said already
};
