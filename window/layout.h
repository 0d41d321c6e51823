// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"

#include <QColor>
#include <QRect>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

// The window as it stands when it is created: every control, in the order of creation, which is
// also the stacking order (later above earlier); the choice of what to practise, a group of its own;
// and the order Tab goes through them.
namespace layout {

/// What a control is.
enum class Kind {
    Shape,  ///< a rectangle drawn on the window's surface (the play area)
    Label,  ///< a text label on the window's surface
    Panel,  ///< a raised panel with a centred caption (the brick, the landing panels)
    Button, ///< a push button
    Edit,   ///< a single-line edit box
    Memo,   ///< a multi-line, word-wrapping text box
    Check,  ///< a check box with its text
    Spin,   ///< a box holding a whole number, which the arrows change
    Radio,  ///< one of a group of exclusive buttons with its text
};

/// One control of the window.
struct Control {
    const char* name;                  ///< the control's name, also its Qt object name
    Kind kind;                         ///< what it is
    QRect geometry;                    ///< Left, Top, Width, Height in client pixels
    const char* text;                  ///< caption or text at creation (UTF-8)
    std::optional<QColor> background;  ///< fill; none leaves the window's surface showing
    std::optional<QColor> foreground;  ///< text colour; none is the window's text colour
    int fontPixels;                    ///< character height; 0 keeps the window's font
    bool visible;                      ///< shown at creation
    const char* spoken;                ///< what a screen reader calls it (French)
};

/// Client size the window asks for: room for the 593 × 485 the controls need, as the game was drawn.
inline constexpr QSize kClientSize{602, 503};
/// Where the window asks to be placed on the screen.
inline constexpr QPoint kScreenPosition{277, 114};
/// Window background.
inline constexpr QColor kBackground{0, 128, 0};
/// Face of every text unless a control says otherwise.
inline constexpr const char* kFontFamily = "Comic Sans MS";
/// Character height of the window's font.
inline constexpr int kFontPixels = 16;
/// Interval of the fall timer `chrono` at creation, ms: a new game's.
inline constexpr int kChronoInterval = jeu::kStartInterval;
/// Interval of the warning blink timer `alerte`, ms.
inline constexpr int kAlerteInterval = 500;

/// A colour of the rules as the window paints it.
constexpr QColor ToQColor(jeu::Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

inline constexpr QColor kWhite = ToQColor(jeu::kClearFill);
inline constexpr QColor kBrick{255, 192, 192};
inline constexpr QColor kSlot{131, 227, 160};
inline constexpr QColor kLossGrey = ToQColor(jeu::kLossFill);
inline constexpr QColor kRed{255, 0, 0};

/// A brick's and a landing panel's size: one column wide, overlapping the next column's edge by a pixel.
inline constexpr QSize kBrickSize{jeu::kColumnPitch + 1, 33};
/// The top of the landing panels: the play area's bottom edge, where a brick on the lowest row rests.
inline constexpr int kPanelTop = jeu::kLowestTop + kBrickSize.height() - 1;

// clang-format off
/// The controls, in the order of creation.
inline constexpr Control kControls[] = {
    // name       kind           Left                Top                 Width   Height  text                                       background  text colour  font  visible  spoken name
    {"Shape1",  Kind::Shape,  {168,                48,                 281,    353},   "",                                          kWhite,     {},          0,    true,    "Aire de jeu"},
    {"Label1",  Kind::Label,  { 24,                88,                  53,     23},   "Score :",                                   {},         {},          0,    true,    "Score :"},
    {"Label2",  Kind::Label,  {200,               184,                 214,     95},   "Perdu !",                                   kLossGrey,  kRed,        67,   false,   "Perdu !"},
    {"Label3",  Kind::Label,  {136,               456,                 348,     29},   "Vous n'avez plus le droit à l'erreur !",    {},         kRed,        21,   false,   "Vous n'avez plus le droit à l'erreur !"},
    {"Label4",  Kind::Label,  {457,                48,                 136,    253},   "",                                          {},         {},          0,    false,   "À revoir"},
    {"Label5",  Kind::Label,  {200,               184,                 214,     95},   "Bravo !",                                   kBackground, kWhite,     67,   false,   "Bravo !"},
    // The best score of the pupil who plays, under the score, for the fall chosen; hidden for nobody.
    {"Label9",  Kind::Label,  { 24,               156,                 136,     23},   "",                                          {},         {},          0,    false,   "Record"},
    {"calcul",  Kind::Panel,  {QPoint{jeu::kEntryLeft, jeu::kEntryTop},   kBrickSize},   "",                                          kBrick,     {},          0,    false,   "Brique"},
    {"Panel2",  Kind::Panel,  {QPoint{jeu::ColumnLeft(1), kPanelTop},    kBrickSize},   "",                                          kSlot,      {},          0,    true,    "Case 1"},
    {"Panel3",  Kind::Panel,  {QPoint{jeu::ColumnLeft(2), kPanelTop},    kBrickSize},   "",                                          kSlot,      {},          0,    true,    "Case 2"},
    {"Panel4",  Kind::Panel,  {QPoint{jeu::ColumnLeft(3), kPanelTop},    kBrickSize},   "",                                          kSlot,      {},          0,    true,    "Case 3"},
    {"Panel5",  Kind::Panel,  {QPoint{jeu::ColumnLeft(4), kPanelTop},    kBrickSize},   "",                                          kSlot,      {},          0,    true,    "Case 4"},
    {"Panel6",  Kind::Panel,  {QPoint{jeu::ColumnLeft(5), kPanelTop},    kBrickSize},   "",                                          kSlot,      {},          0,    true,    "Case 5"},
    {"Button1", Kind::Button, {168,                16,                 129,     25},   "Nouvelle partie",                           {},         {},          0,    true,    "Nouvelle partie"},
    {"Button4", Kind::Button, {457,                16,                 136,     25},   "Revoir ces carrés",                         {},         {},          0,    false,   "Revoir ces carrés"},
    {"Edit1",   Kind::Edit,   { 24,               120,                  97,     31},   "",                                          {},         {},          0,    true,    "Score"},
    {"Button2", Kind::Button, {320,                16,                 129,     25},   "Explications",                              {},         {},          0,    true,    "Explications"},
    {"Memo1",   Kind::Memo,   { 16,                48,                 577,    385},   nullptr /* kExplanations */,                 {},         {},          0,    false,   "Explications du jeu"},
    {"Button3", Kind::Button, {224,               360,                 153,     33},   "Retourner au jeu",                          {},         {},          0,    false,   "Retourner au jeu"},
};

/// Where the choice of what to practise lies on the explanations, shown with them: under their text
/// and above "Retourner au jeu", one group of two rows, the squares and the fall.
inline constexpr QRect kChoiceArea{24, 300, 480, 54};
/// The choice's controls, in the order of creation, placed within kChoiceArea.
inline constexpr Control kChoiceControls[] = {
    // name          kind         Left  Top  Width Height  text                       background  text colour  font  visible  spoken name
    {"CheckBox1",    Kind::Check, {  0,   0,  190,  26},   "Choisir les carrés de",   {},         {},          0,    true,    "Choisir les carrés"},
    {"SpinEdit1",    Kind::Spin,  {192,   0,   60,  26},   "",                        {},         {},          0,    true,    "Premier nombre"},
    {"Label6",       Kind::Label, {256,   0,   18,  26},   "à",                       {},         {},          0,    true,    "à"},
    {"SpinEdit2",    Kind::Spin,  {278,   0,   60,  26},   "",                        {},         {},          0,    true,    "Dernier nombre"},
    {"Label7",       Kind::Label, {  0,  28,   64,  26},   "Chute :",                 {},         {},          0,    true,    "Chute"},
    {"RadioButton1", Kind::Radio, { 66,  28,  130,  26},   "qui accélère",            {},         {},          0,    true,    "Chute qui accélère"},
    {"RadioButton2", Kind::Radio, {198,  28,  110,  26},   "régulière",               {},         {},          0,    true,    "Chute régulière"},
    {"RadioButton3", Kind::Radio, {310,  28,  170,  26},   "à la flèche bas",         {},         {},          0,    true,    "Chute à la flèche bas"},
};
/// Where a pupil gives their name, on the explanations: under "Retourner au jeu", one row.
inline constexpr QRect kPupilArea{24, 398, 480, 30};
/// The controls of who plays, placed within kPupilArea.
inline constexpr Control kPupilControls[] = {
    // name          kind          Left  Top  Width Height  text                       background  text colour  font  visible  spoken name
    {"Label8",       Kind::Label,  {  0,   2,   70,  26},   "Prénom :",                {},         {},          0,    true,    "Prénom"},
    {"Edit2",        Kind::Edit,   { 72,   2,  150,  26},   "",                        {},         {},          0,    true,    "Prénom de l'élève"},
    {"Button5",      Kind::Button, {240,   0,  130,  30},   "Mes carrés",              {},         {},          0,    true,    "Mes carrés"},
};
/// The range a chosen one starts with, before any is chosen: the squares up to 12², as schools stop.
inline constexpr jeu::Squares kFirstRangeOffered{2, 12};

/// The order Tab goes through the controls that take the focus, Shift+Tab the other way: the
/// buttons and the boxes as the window has always had them, with the practice button and the review
/// after "Nouvelle partie", then the choice of what to practise after "Retourner au jeu", and who
/// plays. The play
/// area, the other labels and the panels take none.
inline constexpr std::array<const char*, 15> kFocusOrder{
    "Button1", "Button4", "Label4", "Edit1", "Button2", "Memo1", "Button3",
    "CheckBox1", "SpinEdit1", "SpinEdit2", "RadioButton1", "RadioButton2", "RadioButton3", "Edit2", "Button5"};
// clang-format on

/// The landing panels, column 1 to the last: the slots' panels.
inline constexpr std::array<const char*, jeu::kColumns> kLandingPanels{"Panel2", "Panel3", "Panel4", "Panel5", "Panel6"};

/// The control of the layout called `name`, the window's or the choice's; its geometry is within its parent.
constexpr const Control& Find(std::string_view name)
{
    for (const Control& c : kControls)
        if (name == c.name)
            return c;
    for (const Control& c : kChoiceControls)
        if (name == c.name)
            return c;
    for (const Control& c : kPupilControls)
        if (name == c.name)
            return c;
    throw std::out_of_range("no such control");
}

/// Where the control called `name` lies in the window's client area.
constexpr QRect Place(std::string_view name)
{
    for (const Control& c : kChoiceControls)
        if (name == c.name)
            return c.geometry.translated(kChoiceArea.topLeft());
    for (const Control& c : kPupilControls)
        if (name == c.name)
            return c.geometry.translated(kPupilArea.topLeft());
    return Find(name).geometry;
}

// The play area is drawn around the rules' columns and steps: its left edge is column 1's, its right
// edge the last panel's, its top the brick's entry row and its bottom the panels' top edge.
static_assert(Find("Shape1").geometry.left() == jeu::kFirstColumnLeft);
static_assert(Find("Shape1").geometry.right() == jeu::ColumnLeft(jeu::kColumns) + kBrickSize.width() - 1);
static_assert(Find("Shape1").geometry.top() == jeu::kEntryTop);
static_assert(Find("Shape1").geometry.bottom() == kPanelTop);

/// The review's title, above one line per square missed.
inline constexpr const char* kReviewTitle = "À revoir :";

/// The explanations shown in `Memo1`, line by line; lines 3 and 4 end in a blank.
inline const QStringList kExplanations = {
    QStringLiteral("Cliquez sur Nouvelle partie pour commencer."),
    QString(),
    QStringLiteral("Une brique sur laquelle est inscrite un calcul va apparaître et tomber petit à "),
    QStringLiteral("petit. Utilisez les flèches droite et gauche pour la diriger et faire en sorte "),
    QStringLiteral("qu'elle tombe sur le bon résultat."),
    QString(),
    QStringLiteral("Vous pouvez accélérer la chute avec la flèche bas."),
    QString(),
    QStringLiteral("A chaque erreur, le fond devient plus sombre. Au bout de 9 erreurs, un"),
    QStringLiteral("message d'alerte clignote. A la dixième erreur, vous avez perdu."),
    QStringLiteral("La touche M coupe le son ou le remet."),
    QStringLiteral("Après une partie perdue, Revoir ces carrés fait rejouer les carrés manqués."),
    QStringLiteral("Ci-dessous, choisissez les carrés et la chute de la prochaine partie."),
};

} // namespace layout
