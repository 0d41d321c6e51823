// SPDX-License-Identifier: GPL-3.0-or-later
// How long a blind player listens to the game, brick by brick: a scripted game of the rules (seeded,
// so the same every run) is told by the narrator, handler by handler, each sentence is synthesised
// by espeak-ng in French at a screen reader's rate, and the spoken time, silence trimmed, is summed.
// The same game is also told in the wording the game used before it had sounds, for the comparison.
//
// usage: tileroots_listening [--rate WORDS_PER_MINUTE] [--bricks N]
//   the player steers straight to the brick's panel and lands it, missing every fifth brick.
#include "game/jeu.h"
#include "game/random.h"
#include "harness/fake_window.h"
#include "window/screen_reader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

/// The sentences of one game, one per handler that had something to say.
using Told = std::vector<std::vector<jeu::Event>>;

/// What the game said before it had sounds: the outcome, the panel's name and the square in words.
QString formerSentence(const std::vector<jeu::Event>& events)
{
    using Kind = jeu::Event::Kind;
    QStringList parts;
    for (const jeu::Event& e : events) {
        const QString under = QStringLiteral("Case %1 : %2").arg(e.column).arg(e.square);
        switch (e.kind) {
        case Kind::Hit:
            parts << QStringLiteral("Juste ! Score : %1.").arg(e.count);
            break;
        case Kind::Missed:
            parts << (e.count == 1 ? QStringLiteral("Raté ! 1 erreur.") : QStringLiteral("Raté ! %1 erreurs.").arg(e.count));
            break;
        case Kind::Warned:
            parts << QStringLiteral("Vous n'avez plus le droit à l'erreur !");
            break;
        case Kind::Lost:
            parts << QStringLiteral("Perdu !");
            break;
        case Kind::Won:
            parts << QStringLiteral("Bravo !");
            break;
        case Kind::Launched:
            parts << screen_reader::SpokenFormula(QString::fromStdString(jeu::Formula(e.number))) + QLatin1Char('.') << under;
            break;
        case Kind::Moved:
            parts << under;
            break;
        case Kind::Fell:
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

/// Plays `bricks` bricks and keeps the events of each handler.
Told play(int bricks)
{
    testing_support::FakeWindow win;
    jeu::ResetModule();
    jeu::RandSeed(2024);
    for (int i = 1; i <= jeu::kColumns; ++i)
        jeu::Slots[i].Panel = jeu::PanelHandle{i};
    jeu::BindWindow(&win);
    Told told;
    auto handler = [&](auto&& act) {
        win.events.clear();
        act();
        told.push_back(win.events);
    };
    handler([] { jeu::NewGame(); });
    for (int brick = 1; brick <= bricks && jeu::GameInPlay(); ++brick) {
        int column = brick % 5 == 0 ? jeu::TargetSlot % jeu::kColumns + 1 : jeu::TargetSlot;
        while (jeu::ColumnAt(win.left) > column)
            handler(jeu::SteerLeft);
        while (jeu::ColumnAt(win.left) < column)
            handler(jeu::SteerRight);
        const int before = jeu::Score + jeu::Misses;
        while (jeu::Score + jeu::Misses == before)
            handler(jeu::Drop);
    }
    jeu::BindWindow(nullptr);
    return told;
}

/// Seconds espeak-ng takes to say `sentence` at `rate`, without the silence before and after.
double spoken(const QString& sentence, int rate)
{
    static std::map<QString, double> known;
    if (auto it = known.find(sentence); it != known.end())
        return it->second;
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("fr"), QStringLiteral("-s"),
                                                QString::number(rate), QStringLiteral("--stdout"), sentence});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0) {
        std::fprintf(stderr, "espeak-ng failed on \"%s\"\n", qPrintable(sentence));
        std::exit(1);
    }
    const QByteArray wav = espeak.readAllStandardOutput();
    // A WAV of 16-bit mono samples: the rate at byte 24, the samples after the "data" chunk's header.
    std::uint32_t sampleRate = 0;
    std::memcpy(&sampleRate, wav.constData() + 24, 4);
    const qsizetype data = wav.indexOf("data") + 8;
    const auto* samples = reinterpret_cast<const std::int16_t*>(wav.constData() + data);
    const qsizetype count = (wav.size() - data) / 2;
    qsizetype first = 0, last = count - 1;
    constexpr int kSilence = 300; // about -40 dB
    while (first < count && std::abs(samples[first]) < kSilence)
        ++first;
    while (last > first && std::abs(samples[last]) < kSilence)
        --last;
    const double seconds = count ? double(last - first + 1) / sampleRate : 0.0;
    return known[sentence] = seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rate = 175, bricks = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rate") == 0)
            rate = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--bricks") == 0)
            bricks = std::atoi(argv[i + 1]);
    }
    const Told told = play(bricks);
    int landed = 0;
    double before = 0, after = 0, longestBefore = 0, longestAfter = 0;
    QString longest;
    for (const auto& events : told) {
        for (const jeu::Event& e : events)
            landed += e.kind == jeu::Event::Kind::Hit || e.kind == jeu::Event::Kind::Missed;
        const QString former = formerSentence(events), now = screen_reader::Sentence(events);
        const double b = former.isEmpty() ? 0 : spoken(former, rate);
        const double a = now.isEmpty() ? 0 : spoken(now, rate);
        before += b;
        after += a;
        longestBefore = std::max(longestBefore, b);
        if (a > longestAfter) {
            longestAfter = a;
            longest = now;
        }
    }
    std::printf("| listening, espeak-ng French at %d words a minute, %d bricks | before sounds | with sounds |\n", rate, landed);
    std::printf("|---|---|---|\n");
    std::printf("| per brick (s) | %.2f | %.2f |\n", before / landed, after / landed);
    std::printf("| longest sentence (s) | %.2f | %.2f |\n", longestBefore, longestAfter);
    std::printf("\nthe longest sentence now: \"%s\"\n", qPrintable(longest));
    return 0;
}
