// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/squares_view.h"

#include "game/jeu.h"
#include "window/pupil_panel.h"
#include "window/screen_reader.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shows one pupil's progress as a grid of coloured cells in a dialog, and lets the teacher export
// the progress of the pupils. The constructor does all the reading: it finds the highest square
// drawn, sizes the table from it, then passes each number through StateOf, whose words give both
// the cell's text and, through colourOf, its background. Nothing refreshes the grid afterwards.
// The keeper is the one thing held for later, for exportAll.
constexpr int kColumnsShown = 3;

/// The colour of a square's cell by its state: known green, to review pink, under way yellow, not met white.
QColor colourOf(const QString& state)
{
    // These words must match those StateOf returns, letter for letter: a state reworded there
    // alone would fall through to white.
    if (state == QStringLiteral("sue"))
        return {131, 227, 160};
    if (state == QStringLiteral("à revoir"))
        return {255, 192, 192};
    if (state == QStringLiteral("en cours"))
        return {255, 236, 160};
    return {255, 255, 255};
}

} // namespace

// The order of the tests matters: a number with no record, or one never drawn, is settled first,
// then the last box, then the first box with a miss. A square in box 1 without a miss is still "en
// cours".
QString SquaresView::StateOf(const jeu::Progress& progress, int n)
{
    const auto it = progress.numbers.find(n);
    if (it == progress.numbers.end() || it->second.drawn == 0)
        return QStringLiteral("pas encore vue");
    if (it->second.box >= jeu::kBoxes)
        return QStringLiteral("sue");
    if (it->second.box == 1 && it->second.misses > 0)
        return QStringLiteral("à revoir");
    return QStringLiteral("en cours");
}

// `progress` is read only while the dialog is built and no reference to it is kept, whereas
// `keeper` must stay valid for as long as an export can be asked for.
SquaresView::SquaresView(const QString& name, const jeu::Progress& progress, PupilKeeper* keeper, QWidget* parent)
    : QDialog(parent), keeper_(keeper)
{
    setObjectName(QStringLiteral("Carres"));
    setWindowTitle(QStringLiteral("Les carrés de %1").arg(name));
    auto* column = new QVBoxLayout(this);

    auto* best = new QLabel(QStringLiteral("Meilleurs scores : chute qui accélère %1, régulière %2, à la flèche bas %3.")
                                .arg(progress.bestFor(jeu::Fall::Ramp))
                                .arg(progress.bestFor(jeu::Fall::Steady))
                                .arg(progress.bestFor(jeu::Fall::Key)),
                            this);
    best->setObjectName(QStringLiteral("Records"));
    best->setWordWrap(true);
    column->addWidget(best);

    int highest = 0;
    for (const auto& [n, r] : progress.numbers)
        if (r.drawn > 0)
            highest = std::max(highest, n);
    // With 2 as the lowest number and 8 the highest drawn, count is 7 and the rounded-up division
    // gives 3 rows, the last holding one cell. Undrawn numbers below the highest keep their cell.
    // With nothing drawn, the test avoids a negative count.
    const int count = highest >= jeu::kLowestNumber ? highest - jeu::kLowestNumber + 1 : 0;
    auto* table = new QTableWidget((count + kColumnsShown - 1) / kColumnsShown, kColumnsShown, this);
    table->setObjectName(QStringLiteral("Grille"));
    table->setAccessibleName(QStringLiteral("Carrés de %1").arg(name));
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);  // Tab leaves the grid for the buttons; the arrows go from cell to cell
    for (int i = 0; i < count; ++i) {
        const int n = jeu::kLowestNumber + i;
        const QString state = StateOf(progress, n);
        const QString formula = QString::fromStdString(jeu::Formula(n));
        auto* cell = new QTableWidgetItem(QStringLiteral("%1 = %2 : %3").arg(formula).arg(n * n).arg(state));
        cell->setData(Qt::AccessibleTextRole, QStringLiteral("%1 = %2 : %3")
                                                  .arg(screen_reader::SpokenFormula(formula)).arg(n * n).arg(state));
        cell->setBackground(colourOf(state));
        // Black is set explicitly because the backgrounds are fixed pale colours, on which a dark
        // theme's light text would be hard to read.
        cell->setForeground(QColor(0, 0, 0));
        table->setItem(i / kColumnsShown, i % kColumnsShown, cell);
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(table, 1);
    if (count > 0)
        table->setCurrentCell(0, 0);
    else
        table->setAccessibleDescription(QStringLiteral("Aucun carré encore joué."));

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole leaves the dialog open after an export; RejectRole below makes the box emit
    // rejected, which closes it.
    auto* exporting = buttons->addButton(QStringLiteral("Exporter pour l'enseignant…"), QDialogButtonBox::ActionRole);
    exporting->setObjectName(QStringLiteral("Exporter"));
    auto* close = buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Fermer"));
    connect(exporting, &QPushButton::clicked, this, &SquaresView::exportAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(560, 400);
}

void SquaresView::exportAll()
{
    if (!keeper_)
        return;
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter les progrès de tous les élèves"),
                                                      QStringLiteral("progres-tileroots.csv"),
                                                      QStringLiteral("Texte séparé par des points-virgules (*.csv)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    QString error;
    if (!keeper_->exportTo(file, &error))
        QMessageBox::warning(this, windowTitle(), QStringLiteral("L'export n'a pas pu être écrit : %1").arg(error));
}
