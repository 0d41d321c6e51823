// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/tform1.h"

#include "game/jeu.h"
#include "game/random.h"
#include "window/accessible_roles.h"
#include "window/choice_panel.h"
#include "window/controls.h"
#include "window/layout.h"
#include "window/look.h"
#include "window/precise_timer.h"
#include "window/pupil_panel.h"
#include "window/screen_reader.h"
#include "window/squares_view.h"
#include "window/trace.h"
#include "sound/player.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include <map>
#include <string>
#include <utility>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

template <typename T>
T* take(const std::map<std::string, QWidget*>& built, const char* name)
{
    auto* control = qobject_cast<T*>(built.at(name));
    Q_ASSERT(control);
    return control;
}

PreciseTimer* makeTimer(const char* name, int interval, QObject* parent)
{
    auto* timer = new PreciseTimer(interval, parent);
    timer->setObjectName(QString::fromUtf8(name));
    return timer;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    if (!Form1)
        Form1 = this;
    look::UseFixedLook();
    accessible_roles::Install();
    setWindowTitle(QStringLiteral("TILEROOTS"));
    setWindowIcon(look::GameIcon());
    setFont(look::WindowFont());
    resize(layout::kClientSize);
    move(layout::kScreenPosition);

    std::map<std::string, QWidget*> built;
    for (const layout::Control& c : layout::kControls)
        built[c.name] = MakeControl(c, this);
    Shape1 = take<PlayArea>(built, "Shape1");
    Label1 = take<QLabel>(built, "Label1");
    Label2 = take<QLabel>(built, "Label2");
    Label3 = take<QLabel>(built, "Label3");
    Label4 = take<QLabel>(built, "Label4");
    Label5 = take<QLabel>(built, "Label5");
    Label9 = take<QLabel>(built, "Label9");
    Label9->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    calcul = take<BevelPanel>(built, "calcul");
    Panel2 = take<BevelPanel>(built, "Panel2");
    Panel3 = take<BevelPanel>(built, "Panel3");
    Panel4 = take<BevelPanel>(built, "Panel4");
    Panel5 = take<BevelPanel>(built, "Panel5");
    Panel6 = take<BevelPanel>(built, "Panel6");
    Button1 = take<QPushButton>(built, "Button1");
    Button4 = take<QPushButton>(built, "Button4");
    Edit1 = take<QLineEdit>(built, "Edit1");
    Button2 = take<QPushButton>(built, "Button2");
    Memo1 = take<QPlainTextEdit>(built, "Memo1");
    Button3 = take<QPushButton>(built, "Button3");
    // On the explanations, above their text box, shown with them.
    Choix = new ChoicePanel(this);
    Choix->hide();
    Eleve = new PupilPanel(this);
    Eleve->hide();
    for (std::size_t i = 0; i < landingPanels_.size(); ++i)
        landingPanels_[i] = take<BevelPanel>(built, layout::kLandingPanels[i]);
    // The brick and the landing panels: their captions are read.
    narrator_ = new screen_reader::Narrator(this, calcul, {landingPanels_.begin(), landingPanels_.end()});

    // The review reads as a list, from its top left; Tab reaches it, so that a screen reader can read
    // it again.
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4->setFocusPolicy(Qt::TabFocus);

    QWidget* previous = nullptr;
    for (const char* name : layout::kFocusOrder) {
        auto* stop = findChild<QWidget*>(QString::fromUtf8(name));
        Q_ASSERT(stop);
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }

    chrono = makeTimer("chrono", layout::kChronoInterval, this);
    alerte = makeTimer("alerte", layout::kAlerteInterval, this);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(chrono, &PreciseTimer::timeout, this, &TForm1::chronoTimer);
    connect(alerte, &PreciseTimer::timeout, this, &TForm1::alerteTimer);
    // A choice is the next game's (Button1Click reads it), and is kept for the next runs.
    connect(Choix, &ChoicePanel::choiceChanged, this, [this](const jeu::Choice& choice) {
        if (keepChoice_)
            keepChoice_(choice);
        showRecord();  // the record of the fall chosen
    });
    connect(Eleve, &PupilPanel::nameChanged, this, &TForm1::pupilNamed);
    connect(Eleve, &PupilPanel::squaresAsked, this, &TForm1::showSquares);
    // Return and Enter press the focused button, as Space does: the window's and its parts'.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->installEventFilter(this);

    // Keyboard preview: every key the platform delivers reaches the window's QWindow once, before
    // Qt forwards it to the focused control, so the game watches it there.
    create();
    windowHandle()->installEventFilter(this);

    FormCreate();
}

TForm1::~TForm1()
{
    chrono->stop();
    alerte->stop();
    jeu::BindWindow(nullptr);  // the rules must not reach a window that is gone
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    jeu::Randomize();
    for (int i = 1; i <= jeu::kColumns; ++i)
        jeu::Slots[i].Panel = jeu::PanelHandle{i};  // slot i on the landing panel of column i
    jeu::BindWindow(this);
}

void TForm1::Button1Click()
{
    // The pupil named plays this game, whatever name is given during it.
    jeu::BindPupil(pupil_);
    jeu::NewGame(Choix->choice());
    showRecord();
}

void TForm1::Button4Click()
{
    jeu::NewPractice();
}

// The explanations laid over the play area, with the choice of what to practise, and the fall they hold.
void TForm1::Button2Click()
{
    // Laid out only when they are first read: most games never open them, and every start would pay.
    if (!ExplanationsWritten) {
        Memo1->setPlainText(layout::kExplanations.join(QLatin1Char('\n')));
        ExplanationsWritten = true;
    }
    Memo1->show();
    Choix->show();
    Eleve->setVisible(keeper_ != nullptr);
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
    Eleve->hide();
    Button1->setEnabled(true);
    Button4->setEnabled(true);
    Button2->show();
    Button3->hide();
    // A game lost behind the explanations has nothing left to fall.
    if (ResumeAfterHelp && jeu::GameInPlay())
        startChrono();
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    switch (key) {
    case Qt::Key_Left:
        jeu::SteerLeft();
        break;
    case Qt::Key_Right:
        jeu::SteerRight();
        break;
    case Qt::Key_Down:
        jeu::Drop();
        break;
    case Qt::Key_M:
        // A letter typed into the score box or the explanations is text, as it always was.
        if (qobject_cast<QLineEdit*>(focusWidget()) || qobject_cast<QPlainTextEdit*>(focusWidget()))
            return;
        if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return;
        toggleSound();
        break;
    default:
        break;
    }
}

void TForm1::chronoTimer()
{
    if (fallListener_)
        fallListener_->chronoTicked();
    jeu::FallStep();
}

void TForm1::alerteTimer()
{
    Label3->setVisible(Label3->isHidden());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // A key that comes before the handover is done (keys already waiting when the handler ran) goes
    // where it would have gone: the window takes the focus first.
    if (watched == windowHandle() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        takePendingFocus();
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == windowHandle()) {
        FormKeyDown(key->key(), key->modifiers());
        return false;  // the focused control gets the key as it came
    }
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
    return false;
}

bool TForm1::event(QEvent* event)
{
    // A control that hid itself while the window was inactive (a click that activates the window and
    // presses "Nouvelle partie" at once) is still the window's focus, and activation would pass it to
    // the next stop, the score field: the window takes it, as for a control hidden in an active window.
    if (event->type() == QEvent::WindowActivate && focusOnGoneControl())
        narrator_->focusTaken([this] { setFocus(Qt::ActiveWindowFocusReason); });
    return QWidget::event(event);
}

QVariant TForm1::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return false;
    return QWidget::inputMethodQuery(query);
}

bool TForm1::focusNextPrevChild(bool next)
{
    // A control that hides itself or is disabled while it has the focus hands it to the window, as
    // the game's platform always did: no control keeps it, so nothing typed lands in the score, and
    // Tab then enters the order at its first stop that is shown.
    if (focusOnGoneControl()) {
        takeFocusWhenDone();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void TForm1::takeFocusWhenDone()
{
    // Once the handler is over, so that a screen reader hears of the window's focus after everything
    // else the handler changed: a screen reader whose focus is on the window moves to whichever of its
    // children's text changes next, and the score field, emptied by a new game, would take it from the
    // state line. A key that comes sooner takes it first (eventFilter).
    if (focusPending_)
        return;
    focusPending_ = true;
    QMetaObject::invokeMethod(this, &TForm1::takePendingFocus, Qt::QueuedConnection);
}

void TForm1::takePendingFocus()
{
    if (!std::exchange(focusPending_, false))
        return;
    if (focusOnGoneControl())
        narrator_->focusTaken([this] { setFocus(Qt::OtherFocusReason); });
}

bool TForm1::focusOnGoneControl() const
{
    const QWidget* focused = focusWidget();
    return focused && focused != this && !(focused->isVisible() && focused->isEnabled());
}

void TForm1::happened(const jeu::Event& event)
{
    narrator_->hear(event);
    if (player_)
        player_->hear(event);
    // Each landing is kept at once: a crash or a power cut loses at most that brick.
    const bool landed = event.kind == jeu::Event::Kind::Hit || event.kind == jeu::Event::Kind::Missed;
    if (landed && keeper_ && jeu::BoundPupil()) {
        keeper_->landed(*jeu::BoundPupil());
        if (event.kind == jeu::Event::Kind::Hit)
            showRecord();
    }
}

void TForm1::setPupilKeeper(PupilKeeper* keeper, const QString& name)
{
    keeper_ = keeper;
    Eleve->setName(keeper ? name : QString());
    Eleve->setVisible(keeper && Memo1->isVisible());
    pupilNamed(Eleve->name());
}

void TForm1::pupilNamed(const QString& name)
{
    pupil_ = keeper_ ? keeper_->play(name) : nullptr;
    showRecord();
}

void TForm1::showRecord()
{
    const bool playing = jeu::GameInPlay() && !jeu::Practising;
    const jeu::Progress* pupil = playing ? jeu::BoundPupil() : pupil_;
    if (!pupil || !keeper_) {
        Label9->hide();
        return;
    }
    const jeu::Fall fall = playing ? jeu::Practised.fall : Choix->choice().fall;
    Label9->setText(QStringLiteral("Record : %1").arg(pupil->bestFor(fall)));
    Label9->show();
}

void TForm1::showSquares()
{
    if (!pupil_)
        return;
    auto* view = new SquaresView(Eleve->name(), *pupil_, keeper_, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->open();
}

void TForm1::setPlayer(std::unique_ptr<sound::Player> player)
{
    player_ = std::move(player);
}

bool TForm1::soundOn() const
{
    return player_ && player_->on();
}

void TForm1::toggleSound()
{
    if (!player_)
        return;
    narrator_->say(player_->toggle() ? QStringLiteral("Son remis.") : QStringLiteral("Son coupé."));
}

void TForm1::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), layout::kBackground);
}

BevelPanel* TForm1::panelFor(jeu::PanelHandle panel) const
{
    Q_ASSERT(panel.id >= 1 && panel.id <= static_cast<int>(landingPanels_.size()));
    return landingPanels_.at(static_cast<std::size_t>(panel.id - 1));
}

int TForm1::brickLeft() const { return calcul->x(); }
int TForm1::brickTop() const { return calcul->y(); }
void TForm1::setBrickLeft(int left) { calcul->move(left, calcul->y()); }
void TForm1::setBrickTop(int top) { calcul->move(calcul->x(), top); }
void TForm1::setBrickCaption(const std::string& text) { calcul->setText(QString::fromStdString(text)); }
void TForm1::showBrick() { calcul->show(); }
void TForm1::setPanelCaption(jeu::PanelHandle panel, const std::string& text)
{
    panelFor(panel)->setText(QString::fromStdString(text));
}
void TForm1::setScoreText(const std::string& text) { Edit1->setText(QString::fromStdString(text)); }
void TForm1::setPlayAreaFill(jeu::Rgb c) { Shape1->setFill(QColor(c.r, c.g, c.b)); }
void TForm1::setLossTextVisible(bool visible) { Label2->setVisible(visible); }
void TForm1::hideWarning() { Label3->hide(); }
void TForm1::setNewGameVisible(bool visible) { Button1->setVisible(visible); }
void TForm1::setReview(const std::vector<jeu::MissedSquare>& squares)
{
    if (squares.empty()) {
        Label4->hide();
        Label4->clear();
        return;
    }
    QStringList lines{QString::fromUtf8(layout::kReviewTitle)};
    for (const jeu::MissedSquare& m : squares)
        lines << QStringLiteral("%1 = %2").arg(QString::fromStdString(jeu::Formula(m.Number))).arg(m.Square);
    Label4->setText(lines.join(QLatin1Char('\n')));
    const QString spoken = screen_reader::ReviewSentence(squares);
    Label4->setAccessibleName(spoken);
    Label4->show();
    narrator_->tellAfter(spoken);
}
void TForm1::setPracticeVisible(bool visible) { Button4->setVisible(visible); }
void TForm1::setWonTextVisible(bool visible) { Label5->setVisible(visible); }
void TForm1::startChrono()
{
    if (chrono->isActive())  // start() would begin the schedule again
        return;
    chrono->start();
    if (fallListener_)
        fallListener_->chronoStarted(chrono->interval());
}
void TForm1::stopChrono() { chrono->stop(); }
int TForm1::chronoInterval() const { return chrono->interval(); }
void TForm1::setChronoInterval(int ms) { chrono->setInterval(ms); }
void TForm1::startAlerte()
{
    if (!alerte->isActive())
        alerte->start();
}
void TForm1::stopAlerte() { alerte->stop(); }
