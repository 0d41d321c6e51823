// SPDX-License-Identifier: GPL-3.0-or-later
// The explanations laid over the play area, and the fall they hold.
#include "window/tform1.h"

#include "game/jeu.h"
#include "window/choice_panel.h"
#include "window/layout.h"
#include "window/precise_timer.h"

#include <QPlainTextEdit>
#include <QPushButton>

void TForm1::Button2Click()
{
    // Laid out only when they are first read: most games never open them, and every start would pay.
    if (!ExplanationsWritten) {
        Memo1->setPlainText(layout::kExplanations.join(QLatin1Char('\n')));
        ExplanationsWritten = true;
    }
    Memo1->show();
    Choix->show();
    Button1->setEnabled(false);
    Button4->setEnabled(false);
    Button2->hide();
    Button3->show();
    ResumeAfterHelp = chrono->isActive();
    if (ResumeAfterHelp)
        chrono->stop();
}

void TForm1::Button3Click()
{
    Memo1->hide();
    Choix->hide();
    Button1->setEnabled(true);
    Button4->setEnabled(true);
    Button2->show();
    Button3->hide();
    // A game lost behind the explanations has nothing left to fall.
    if (ResumeAfterHelp && jeu::GameInPlay())
        startChrono();
}
