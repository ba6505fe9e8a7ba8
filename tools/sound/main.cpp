// Writes the app's sound effects and per-game music loops as WAV files, plus a
// sounds.json manifest (key -> file, length, loop flag). Usage: pastime_sound OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "synth.h"

using namespace sound;

namespace {

// One-shots start from this zeroed buffer, and its length sets theirs: an unwrapped Mix drops
// whatever runs past the end, and the closing Fade smooths the cut.
Buffer Silence(double seconds) { return Buffer(Samples(seconds), 0.0f); }

double Sec(int sample) { return static_cast<double>(sample) / kRate; }

// ---- one-shots -------------------------------------------------------------------------------

Buffer Click() {
  Buffer b = Silence(0.09);
  Rng rng(11);
  // The marimba note lasts 0.03 s of hold plus 0.08 s of release, so its last 0.02 s falls outside
  // the 0.09 s buffer.
  Mix(b, Note(Instrument::Marimba, 1568.0, 0.03, 0.8), 0, 1.0, false);
  Mix(b, Hat(rng, 1.0), 0, 0.6, false);
  // Master comes before Fade because it rescales to the peak it finds; fading afterwards can only
  // lower samples, so the peak still holds as a ceiling.
  Master(b, 0.7);
  Fade(b, 0.0005, 0.02);
  return b;
}

// Two bell notes rise five semitones, from about 988 Hz to 1319 Hz. The second would ring until
// 0.77 s, so the last 0.1 s fade closes it at the 0.5 s end.
Buffer Coin() {
  Buffer b = Silence(0.5);
  Mix(b, Note(Instrument::Bell, MidiToHz(83), 0.06, 0.8), 0, 1.0, false);
  Mix(b, Note(Instrument::Bell, MidiToHz(88), 0.2, 1.0), Samples(0.07), 1.0, false);
  Mix(b, Note(Instrument::Lead, MidiToHz(88), 0.12, 0.3), Samples(0.07), 1.0, false);
  Master(b, 0.8);
  Fade(b, 0.001, 0.1);
  return b;
}

Buffer Toast() {
  Buffer b = Silence(0.55);
  Mix(b, Note(Instrument::Marimba, MidiToHz(79), 0.08, 0.9), 0, 1.0, false);
  Mix(b, Note(Instrument::Marimba, MidiToHz(86), 0.25, 0.9), Samples(0.09), 1.0, false);
  // The pad needs 0.25 s to reach full level but is let go at 0.15 s, so it swells to only 0.6
  // before releasing.
  Mix(b, Note(Instrument::Pad, MidiToHz(74), 0.15, 0.2), 0, 1.0, false);
  Master(b, 0.7);
  Fade(b, 0.002, 0.15);
  return b;
}

Buffer Pop() {
  Buffer b = Silence(0.16);
  double phase = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = Sec(static_cast<int>(i));
    double hz = 420.0 + 1100.0 * (1.0 - std::exp(-t * 40.0));
    // The pitch climbs from 420 Hz towards 1520 Hz, reaching about 1115 Hz after 25 ms. Summing
    // the phase step by step keeps the wave continuous while the frequency moves.
    phase += 2.0 * kPi * hz / kRate;
    double amp = (t < 0.002 ? t / 0.002 : 1.0) * std::exp(-t * 28.0);
    b[i] = static_cast<float>(std::sin(phase) * amp);
  }
  Master(b, 0.75);
  // The 2 ms ramp in amp already opens the sound, so the fade-in is zero, which Fade skips.
  Fade(b, 0.0, 0.03);
  return b;
}

Buffer Slide() {
  Buffer b = Silence(0.32);
  Rng rng(23);
  double lo = 0.0, hi = 0.0, phase = 0.0;
  const double len = Sec(static_cast<int>(b.size()));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = Sec(static_cast<int>(i));
    double u = t / len;
    // A band that sweeps upward through the noise: the difference of two low-passes.
    double fc = 500.0 + 3500.0 * u;
    // The two cutoffs sit at 1.6 and 0.6 times fc, so the band runs from 300-800 Hz at the start
    // to 2400-6400 Hz at the end.
    double a_hi = 1.0 - std::exp(-2.0 * kPi * fc * 1.6 / kRate);
    double a_lo = 1.0 - std::exp(-2.0 * kPi * fc * 0.6 / kRate);
    double x = rng.Range(-1.0, 1.0);
    hi += a_hi * (x - hi);
    lo += a_lo * (x - lo);
    phase += 2.0 * kPi * (260.0 + 260.0 * u) / kRate;
    double env = std::sin(kPi * u);
    b[i] = static_cast<float>(env * ((hi - lo) * 2.2 + 0.15 * std::sin(phase)));
  }
  Master(b, 0.6);
  Fade(b, 0.005, 0.02);
  return b;
}

// The house turning to its next wall: a slow airy sweep down, then up, under
// a soft two-note chime.
Buffer Turn() {
  Buffer b = Silence(0.9);
  Rng rng(41);
  double lo = 0.0, hi = 0.0;
  const double len = Sec(static_cast<int>(b.size()));
  for (size_t i = 0; i < b.size(); ++i) {
    double t = Sec(static_cast<int>(i));
    double u = t / len;
    double fc = 700.0 + 1800.0 * std::abs(std::sin(kPi * u * 1.2));
    double a_hi = 1.0 - std::exp(-2.0 * kPi * fc * 1.4 / kRate);
    double a_lo = 1.0 - std::exp(-2.0 * kPi * fc * 0.7 / kRate);
    double x = rng.Range(-1.0, 1.0);
    hi += a_hi * (x - hi);
    lo += a_lo * (x - lo);
    double env = std::sin(kPi * u);
    double chime = 0.0;
    for (double start : {0.15, 0.4}) {
      if (t < start) continue;
      double f = start < 0.2 ? 784.0 : 1046.5, tt = t - start;
      chime += 0.25 * std::sin(2.0 * kPi * f * tt) * std::exp(-tt * 6.0);
    }
    b[i] = static_cast<float>(env * (hi - lo) * 1.6 + chime);
  }
  Master(b, 0.55);
  Fade(b, 0.01, 0.05);
  return b;
}

Buffer Bump() {
  Buffer b = Silence(0.24);
  Rng rng(37);
  Mix(b, Kick(1.0), 0, 1.0, false);
  double lp = 0.0;
  // A 50 ms burst of dulled noise gives the kick its knock. It writes to b directly, so it must
  // stay shorter than the 0.24 s buffer.
  for (int i = 0; i < Samples(0.05); ++i) {
    lp += 0.2 * (rng.Range(-1.0, 1.0) - lp);
    b[i] += static_cast<float>(0.6 * lp * std::exp(-Sec(i) * 60.0));
  }
  Master(b, 0.8);
  Fade(b, 0.0005, 0.04);
  return b;
}

Buffer Fanfare() {
  Buffer b = Silence(1.9);
  const int run[] = {72, 76, 79};
  for (int k = 0; k < 3; ++k) {
    long at = Samples(0.12 * k);
    Mix(b, Note(Instrument::Lead, MidiToHz(run[k]), 0.1, 0.7), at, 1.0, false);
    Mix(b, Note(Instrument::Bell, MidiToHz(run[k] + 12), 0.1, 0.3), at, 1.0, false);
  }
  const long chord_at = Samples(0.36);
  for (int n : {72, 76, 79, 84}) {
    Mix(b, Note(Instrument::Lead, MidiToHz(n), 0.9, 0.45), chord_at, 1.0, false);
    Mix(b, Note(Instrument::Pad, MidiToHz(n - 12), 0.9, 0.25), chord_at, 1.0, false);
  }
  Mix(b, Note(Instrument::Bell, MidiToHz(96), 0.4, 0.35), chord_at, 1.0, false);
  Mix(b, Kick(0.6), chord_at, 1.0, false);
  // The echo runs around its buffer; padding with silence keeps the tail from wrapping to the start.
  const size_t length = b.size();
  // With a 0.18 s delay and 0.25 feedback, four repeats fit in the 0.8 s of padding, and the fifth
  // is already down to about 0.001.
  b.resize(length + Samples(0.8), 0.0f);
  EchoLoop(b, Samples(0.18), 0.25, 0.2);
  // Cutting back to the original length must come before Master and Fade, so that the peak and the
  // fade-out belong to the part that is kept.
  b.resize(length);
  Master(b, 0.85);
  Fade(b, 0.002, 0.3);
  return b;
}

Buffer Fail() {
  Buffer b = Silence(1.4);
  const int fall[] = {67, 66, 65};
  for (int k = 0; k < 3; ++k) {
    Mix(b, Note(Instrument::Lead, MidiToHz(fall[k]), 0.16, 0.6), Samples(0.22 * k), 1.0, false);
  }
  // The last note sags in pitch: a sad trombone without the trombone.
  const long at = Samples(0.66);
  double phase = 0.0;
  // These samples are added without Mix's bounds check. The note ends at 0.66 + 0.7 = 1.36 s,
  // inside the 1.4 s buffer; lengthening it means lengthening the buffer too.
  for (int i = 0; i < Samples(0.7); ++i) {
    double t = Sec(i);
    // The sag reaches 2.1 percent by 0.7 s, roughly a third of a semitone, with a 6 Hz vibrato on
    // top.
    double hz = MidiToHz(64) * (1.0 - 0.03 * t) * (1.0 + 0.012 * std::sin(2.0 * kPi * 6.0 * t));
    phase += 2.0 * kPi * hz / kRate;
    double env = std::min(1.0, t / 0.02) * (t > 0.5 ? std::max(0.0, 1.0 - (t - 0.5) / 0.2) : 1.0);
    double s = std::sin(phase) + std::sin(2.0 * phase) / 4.0 + std::sin(3.0 * phase) / 8.0;
    b[at + i] += static_cast<float>(0.6 * s * env);
  }
  Mix(b, Note(Instrument::Pad, MidiToHz(52), 1.0, 0.2), 0, 1.0, false);
  Master(b, 0.75);
  Fade(b, 0.002, 0.2);
  return b;
}

// ---- the rescue game's clips ----------------------------------------------------------------

// Noise through a one-pole low-pass whose cutoff and level follow the given
// curves (t in seconds); what the cuts, shots and blasts are made of.
void AddNoise(Buffer& b, Rng& rng, long at, double seconds, const std::function<double(double)>& cutoff,
              const std::function<double(double)>& env) {
  double lp = 0.0;
  const int n = Samples(seconds);
  for (int i = 0; i < n && at + i < static_cast<long>(b.size()); ++i) {
    double t = Sec(i);
    double a = 1.0 - std::exp(-2.0 * kPi * cutoff(t) / kRate);
    lp += a * (rng.Range(-1.0, 1.0) - lp);
    b[at + i] += static_cast<float>(lp * env(t));
  }
}

// A sine whose pitch follows hz(t), under env(t); `bright` adds two overtones.
void AddSweep(Buffer& b, long at, double seconds, const std::function<double(double)>& hz,
              const std::function<double(double)>& env, double bright = 0.0) {
  double phase = 0.0;
  const int n = Samples(seconds);
  for (int i = 0; i < n && at + i < static_cast<long>(b.size()); ++i) {
    double t = Sec(i);
    phase += 2.0 * kPi * hz(t) / kRate;
    double s = std::sin(phase) + bright * (std::sin(2.0 * phase) / 2.0 + std::sin(3.0 * phase) / 3.0);
    b[at + i] += static_cast<float>(s * env(t));
  }
}

double Attack(double t, double seconds) { return t < seconds ? t / seconds : 1.0; }

// Button: a hollow wooden knock, lower and rounder than the shell's click.
Buffer QombiBtn() {
  Buffer b = Silence(0.1);
  Mix(b, Note(Instrument::Marimba, MidiToHz(76), 0.03, 0.9), 0, 1.0, false);
  Mix(b, Note(Instrument::Pluck, MidiToHz(88), 0.02, 0.4), 0, 1.0, false);
  Master(b, 0.7);
  Fade(b, 0.0005, 0.02);
  return b;
}

// A rope cut: a quick downward swish ending in a bright snip.
Buffer QombiSlice() {
  Buffer b = Silence(0.26);
  Rng rng(71);
  AddNoise(b, rng, 0, 0.2, [](double t) { return 6000.0 - 20000.0 * t; },
           [](double t) { return std::sin(kPi * std::min(1.0, t / 0.2)) * 1.2; });
  AddSweep(b, Samples(0.11), 0.12, [](double t) { return 2900.0 - 3000.0 * t; },
           [](double t) { return 0.45 * Attack(t, 0.001) * std::exp(-t * 45.0); });
  Master(b, 0.7);
  Fade(b, 0.002, 0.03);
  return b;
}

// The hero reaching the door: a rising major run into a bright held chord.
Buffer QombiWin() {
  Buffer b = Silence(1.7);
  const int run[] = {67, 71, 74, 79};
  for (int k = 0; k < 4; ++k) {
    long at = Samples(0.1 * k);
    Mix(b, Note(Instrument::Pluck, MidiToHz(run[k]), 0.09, 0.8), at, 1.0, false);
    Mix(b, Note(Instrument::Bell, MidiToHz(run[k] + 12), 0.08, 0.35), at, 1.0, false);
  }
  const long at = Samples(0.42);
  for (int n : {67, 71, 74, 79, 83}) Mix(b, Note(Instrument::Lead, MidiToHz(n), 0.8, 0.4), at, 1.0, false);
  Mix(b, Note(Instrument::Pad, MidiToHz(55), 0.9, 0.4), at, 1.0, false);
  Mix(b, Note(Instrument::Bell, MidiToHz(91), 0.5, 0.4), at, 1.0, false);
  Mix(b, Kick(0.7), at, 1.0, false);
  Master(b, 0.85);
  Fade(b, 0.002, 0.35);
  return b;
}

// The level lost: three slow minor steps down over a dark pad.
Buffer QombiFail() {
  Buffer b = Silence(1.3);
  const int fall[] = {69, 65, 62};
  for (int k = 0; k < 3; ++k)
    Mix(b, Note(Instrument::Piano, MidiToHz(fall[k]), k == 2 ? 0.6 : 0.2, 0.8), Samples(0.25 * k), 1.0, false);
  Mix(b, Note(Instrument::Pad, MidiToHz(50), 1.0, 0.35), 0, 1.0, false);
  Mix(b, Note(Instrument::Bass, MidiToHz(38), 0.7, 0.6), Samples(0.5), 1.0, false);
  Master(b, 0.75);
  Fade(b, 0.002, 0.25);
  return b;
}

// Maze: a plate set down on a bridge, a short wooden clack.
Buffer MazeDrop() {
  Buffer b = Silence(0.14);
  Rng rng(41);
  Mix(b, Note(Instrument::Marimba, MidiToHz(67), 0.05, 0.9), 0, 1.0, false);
  AddNoise(b, rng, 0, 0.05, [](double t) { return 2500.0 - 20000.0 * t; },
           [](double t) { return 0.5 * std::exp(-t * 80.0); });
  Master(b, 0.7);
  Fade(b, 0.0005, 0.03);
  return b;
}

// Maze: a plate picked up; the five notes rise a step each, so a long pick-up run climbs.
Buffer MazeCombo(int step) {
  static constexpr int kNotes[5] = {72, 74, 76, 79, 84};
  Buffer b = Silence(0.3);
  const int n = kNotes[std::clamp(step, 0, 4)];
  Mix(b, Note(Instrument::Bell, MidiToHz(n), 0.12, 0.9), 0, 1.0, false);
  Mix(b, Note(Instrument::Marimba, MidiToHz(n + 12), 0.05, 0.4), 0, 1.0, false);
  Master(b, 0.75);
  Fade(b, 0.001, 0.08);
  return b;
}

// Maze: a slide that finds no plate, a dull low thud.
Buffer MazeNoPlate() {
  Buffer b = Silence(0.25);
  AddSweep(b, 0, 0.22, [](double t) { return 70.0 + 60.0 * std::exp(-t * 25.0); },
           [](double t) { return Attack(t, 0.002) * std::exp(-t * 14.0); });
  Master(b, 0.8);
  Fade(b, 0.0, 0.05);
  return b;
}

// The hero hit: a cartoon "oof", a voice-like tone dropping fast over a thud.
Buffer QombiDied() {
  Buffer b = Silence(0.55);
  AddSweep(b, 0, 0.5, [](double t) { return 520.0 * std::exp(-t * 3.2) + 90.0; },
           [](double t) { return 0.6 * Attack(t, 0.01) * std::exp(-t * 5.0); }, 0.8);
  Mix(b, Kick(0.9), 0, 1.0, false);
  Master(b, 0.8);
  Fade(b, 0.001, 0.08);
  return b;
}

// A cannon: a deep boom with a rumbling tail.
Buffer QombiCannon() {
  Buffer b = Silence(0.75);
  Rng rng(73);
  AddSweep(b, 0, 0.6, [](double t) { return 40.0 + 90.0 * std::exp(-t * 18.0); },
           [](double t) { return Attack(t, 0.002) * std::exp(-t * 6.0); });
  AddNoise(b, rng, 0, 0.7, [](double t) { return 300.0 + 2500.0 * std::exp(-t * 14.0); },
           [](double t) { return 1.6 * Attack(t, 0.001) * std::exp(-t * 5.5); });
  Master(b, 0.85);
  Fade(b, 0.0005, 0.15);
  return b;
}

// A gunshot: a short bright crack with a little ring.
Buffer QombiGun() {
  Buffer b = Silence(0.22);
  Rng rng(79);
  AddNoise(b, rng, 0, 0.2, [](double t) { return 9000.0 * std::exp(-t * 12.0) + 800.0; },
           [](double t) { return Attack(t, 0.0005) * std::exp(-t * 35.0); });
  AddSweep(b, 0, 0.15, [](double) { return 1750.0; },
           [](double t) { return 0.15 * std::exp(-t * 30.0); });
  Mix(b, Kick(0.35), 0, 1.0, false);
  Master(b, 0.8);
  Fade(b, 0.0003, 0.04);
  return b;
}

// A spring pad: a wobbling "boing" that rises as it settles.
Buffer QombiSpring() {
  Buffer b = Silence(0.5);
  AddSweep(b, 0, 0.48,
           [](double t) { return 220.0 + 220.0 * t + 90.0 * std::sin(2.0 * kPi * 16.0 * t) * std::exp(-t * 4.0); },
           [](double t) { return Attack(t, 0.003) * std::exp(-t * 6.0); }, 0.3);
  Master(b, 0.75);
  Fade(b, 0.001, 0.06);
  return b;
}

// A bomb: a long low blast, the roar closing down as it fades.
Buffer QombiBomb() {
  Buffer b = Silence(1.1);
  Rng rng(83);
  AddNoise(b, rng, 0, 1.05, [](double t) { return 150.0 + 4000.0 * std::exp(-t * 6.0); },
           [](double t) { return 1.8 * Attack(t, 0.002) * std::exp(-t * 3.2); });
  AddSweep(b, 0, 0.9, [](double t) { return 32.0 + 60.0 * std::exp(-t * 10.0); },
           [](double t) { return 0.9 * Attack(t, 0.002) * std::exp(-t * 3.5); });
  Master(b, 0.9);
  Fade(b, 0.0005, 0.25);
  return b;
}

// A bear: a low rough growl, a buzzing tone shaken by slow noise.
Buffer QombiBear() {
  Buffer b = Silence(0.8);
  Rng rng(89);
  double phase = 0.0, wobble = 0.0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = Sec(static_cast<int>(i));
    wobble += 0.002 * (rng.Range(-1.0, 1.0) - wobble);
    double hz = 95.0 + 25.0 * std::sin(kPi * t / 0.8) + 900.0 * wobble;
    phase += 2.0 * kPi * hz / kRate;
    double saw = 2.0 * (phase / (2.0 * kPi) - std::floor(phase / (2.0 * kPi))) - 1.0;
    double rough = 0.75 + 0.25 * std::sin(2.0 * kPi * 23.0 * t);
    double env = std::sin(kPi * t / 0.8);
    b[i] = static_cast<float>(saw * rough * env * 0.8);
  }
  // Soften the buzz into a throat: two passes of a gentle low-pass.
  for (int pass = 0; pass < 2; ++pass) {
    double lp = 0.0;
    const double a = 1.0 - std::exp(-2.0 * kPi * 900.0 / kRate);
    for (float& x : b) x = static_cast<float>(lp += a * (x - lp));
  }
  Master(b, 0.8);
  Fade(b, 0.01, 0.08);
  return b;
}

// ---- music loops -----------------------------------------------------------------------------

enum class ChordStyle { Sustain, Stabs, Arpeggio };
enum class Drums { Shaker, Backbeat, FourOnFloor };

// Recipe for one loop. The seed drives both the drum noise and the melody, and cutoff is the
// low-pass frequency in Hz applied to the finished mix. Progression degrees count from 0, the
// tonic.
struct Song {
  const char* key;
  int bpm;                 // chosen so a beat is a whole number of samples
  int root;                // MIDI note of the key's tonic, around middle C
  bool minor;
  int progression[4];      // scale degrees, one chord per bar
  Instrument lead, chords;
  ChordStyle style;
  Drums drums;
  uint64_t seed;
  double cutoff;
};

// Semitones above the tonic for the seven scale degrees; Degree() picks one of these tables by the
// song's minor flag.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

int Degree(const Song& s, int degree) {
  const int* scale = s.minor ? kMinor : kMajor;
  // Rounds the octave down for negative degrees too, so d stays within 0 to 6. Degree -1 gives
  // octave -1 and d 6, which in major is one semitone below the root; degree 9 gives octave 1 and
  // d 2.
  int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int d = degree - oct * 7;
  return s.root + 12 * oct + scale[d];
}

// Renders four bars of chords, bass and drums, then composes a melody over them, and finally
// treats the whole mix. Notes are mixed with wrap on, so tails crossing the end sound at the start
// and the loop has no seam.
Buffer Music(const Song& s) {
  const int beat = kRate * 60 / s.bpm;
  const int eighth = beat / 2;
  const int bar = beat * 4;
  const int bars = 4;
  Buffer b(static_cast<size_t>(bar) * bars, 0.0f);
  // One generator feeds the drums first and the melody after them. Adding, removing or reordering
  // a draw, even one more hat, changes the tune that follows.
  Rng rng(s.seed);
  const double beat_s = Sec(beat);

  for (int k = 0; k < bars; ++k) {
    const int c = s.progression[k];
    const long at = static_cast<long>(k) * bar;
    // Chords, voiced around the tonic.
    int tones[3] = {Degree(s, c), Degree(s, c + 2), Degree(s, c + 4)};
    switch (s.style) {
      case ChordStyle::Sustain:
        for (int t : tones) Mix(b, Note(s.chords, MidiToHz(t), beat_s * 3.8, 0.5), at, 1.0, true);
        break;
      case ChordStyle::Stabs:
        for (int q = 0; q < 4; ++q) {
          for (int t : tones) {
            Mix(b, Note(s.chords, MidiToHz(t), beat_s * 0.3, q % 2 ? 0.45 : 0.3), at + q * beat + eighth,
                1.0, true);
          }
        }
        break;
      case ChordStyle::Arpeggio:
        for (int e = 0; e < 8; ++e) {
          const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
          // The sixth eighth plays the chord's fifth an octave higher, giving the figure one peak
          // per bar.
          int t = tones[pattern[e]] + (e == 5 ? 12 : 0);
          Mix(b, Note(s.chords, MidiToHz(t), beat_s * 0.45, e % 2 ? 0.35 : 0.5), at + e * eighth, 1.0, true);
        }
        break;
    }
    // Bass: root on one, fifth on three, a pickup before the next bar.
    Mix(b, Note(Instrument::Bass, MidiToHz(Degree(s, c) - 24), beat_s * 1.2, 0.9), at, 1.0, true);
    Mix(b, Note(Instrument::Bass, MidiToHz(Degree(s, c + 4) - 24), beat_s * 0.8, 0.8), at + 2 * beat, 1.0,
        true);
    // The pickup's release runs past the bar line; in the last bar the wrap carries it into bar
    // one.
    Mix(b, Note(Instrument::Bass, MidiToHz(Degree(s, c) - 24), beat_s * 0.4, 0.6), at + 3 * beat + eighth, 1.0,
        true);
    // Drums.
    for (int q = 0; q < 4; ++q) {
      long qa = at + static_cast<long>(q) * beat;
      switch (s.drums) {
        case Drums::Shaker:
          Mix(b, Hat(rng, 0.5), qa + eighth, 1.0, true);
          if (q == 0) Mix(b, Kick(0.5), qa, 1.0, true);
          break;
        case Drums::Backbeat:
          if (q % 2 == 0) Mix(b, Kick(0.9), qa, 1.0, true);
          else Mix(b, Snare(rng, 0.45), qa, 1.0, true);
          Mix(b, Hat(rng, 0.6), qa, 1.0, true);
          Mix(b, Hat(rng, 0.4), qa + eighth, 1.0, true);
          break;
        case Drums::FourOnFloor:
          Mix(b, Kick(0.85), qa, 1.0, true);
          Mix(b, Hat(rng, 0.7), qa + eighth, 1.0, true);
          if (q % 2 == 1) Mix(b, Snare(rng, 0.3), qa, 1.0, true);
          break;
      }
    }
  }

  // Melody: a two-bar phrase, played twice with a new ending that comes home to the tonic.
  struct Step { int degree; int len; };
  // Degree -100 marks a rest. It has to stay far outside the degrees the melody can reach, since
  // later steps test for exactly this value.
  std::vector<Step> phrase(16, {-100, 0});
  // Fills eighths in the given range, carrying the last sounded degree in prev. On-beat eighths
  // sound with chance 0.8 and take a chord tone; off-beat ones sound with chance 0.35 and step one
  // degree up or down from prev.
  auto compose = [&](int from, int to, int prev) {
    for (int e = from; e < to; ++e) {
      const int chord = s.progression[(e / 8) % 4];
      const bool strong = e % 2 == 0;
      if (rng.Uniform() > (strong ? 0.8 : 0.35)) continue;
      int d;
      if (strong) {
        // Nearest chord tone to the previous note keeps the line singable.
        int best = chord + 7, best_dist = 100;
        for (int oct = 0; oct <= 2; ++oct) {
          for (int off : {0, 2, 4}) {
            int cand = chord + off + 7 * oct;
            // The random extra step of distance sometimes lets another tone win, for variety. The
            // draw happens for out-of-range candidates as well, so skipping those early would
            // alter the random sequence.
            int dist = std::abs(cand - prev) + (rng.Uniform() < 0.3 ? 1 : 0);
            if (cand >= 5 && cand <= 13 && dist < best_dist) best = cand, best_dist = dist;
          }
        }
        d = best;
      } else {
        d = prev + (rng.Uniform() < 0.5 ? -1 : 1);
      }
      phrase[e] = {d, 1};
      prev = d;
    }
  };
  compose(0, 16, 7);
  std::vector<Step> line(32);
  // The answer keeps the phrase's rhythm and contour but moves each strong note to the nearest
  // tone of the chord now sounding, so the repeat never clashes with the harmony under it.
  auto nearest_tone = [&](int chord, int d) {
    int best = d, best_dist = 100;
    for (int oct = -1; oct <= 2; ++oct) {
      for (int off : {0, 2, 4}) {
        int cand = chord + off + 7 * oct;
        if (std::abs(cand - d) < best_dist) best = cand, best_dist = std::abs(cand - d);
      }
    }
    return best;
  };
  // Holds the move of the latest on-beat note so the off-beat note after it shifts equally. Over
  // chord 3, a 9 moves to 10, and a following 10 becomes 11.
  int shift = 0;
  for (int e = 0; e < 32; ++e) {
    const Step& src = phrase[e % 16];
    line[e] = src;
    if (e < 16 || src.degree == -100) continue;
    if (e % 2 == 0) {
      int moved = nearest_tone(s.progression[e / 8], src.degree);
      shift = moved - src.degree;
    }
    line[e].degree = src.degree + shift;
  }
  // Clears the last two beats for a fixed cadence: the last chord's third, then the tonic, both an
  // octave up. For progression[3] = 3 these are degrees 12 and 7.
  for (int e = 28; e < 32; ++e) line[e] = {-100, 0};
  line[28] = {s.progression[3] + 7 + 2, 1};
  line[30] = {7, 2};
  for (int e = 0; e < 32; ++e) {
    if (line[e].degree == -100) continue;
    // A note stretches over the rests after it, up to three eighths, and stops at the loop's end.
    int len = 1;
    while (e + len < 32 && line[e + len].degree == -100 && len < 3) ++len;
    int midi = Degree(s, line[e].degree);
    Mix(b, Note(s.lead, MidiToHz(midi), Sec(eighth) * len * 0.9, 0.55), static_cast<long>(e) * eighth, 1.0,
        true);
  }

  // The echo lands three eighths later. Master runs last so the peak counts echo and filter, and
  // there is no Fade, which would leave a dip at each repeat.
  EchoLoop(b, eighth * 3, 0.28, 0.22);
  LowPassLoop(b, s.cutoff);
  Master(b, 0.82);
  return b;
}

// The key names both the WAV and its manifest entry. Each bpm divides 2646000, the samples in a
// minute: 112 gives beats of exactly 23625 samples.
const Song kSongs[] = {
    {"music_launcher", 112, 60, false, {0, 4, 5, 3}, Instrument::Marimba, Instrument::Pad, ChordStyle::Sustain,
     Drums::Backbeat, 101, 7000.0},
    {"music_letspop", 126, 65, false, {0, 5, 3, 4}, Instrument::Pluck, Instrument::Piano, ChordStyle::Stabs,
     Drums::FourOnFloor, 202, 8000.0},
    {"music_popcan", 120, 67, false, {0, 3, 4, 3}, Instrument::Lead, Instrument::Marimba, ChordStyle::Arpeggio,
     Drums::Backbeat, 303, 6500.0},
    {"music_ferrule", 100, 62, false, {0, 2, 3, 4}, Instrument::Bell, Instrument::Pad, ChordStyle::Sustain,
     Drums::Shaker, 404, 6000.0},
    {"music_housepaint", 105, 58, false, {1, 4, 0, 5}, Instrument::Piano, Instrument::Piano, ChordStyle::Stabs,
     Drums::Backbeat, 505, 6500.0},
    {"music_maze", 98, 57, true, {0, 5, 2, 6}, Instrument::Bell, Instrument::Marimba, ChordStyle::Arpeggio,
     Drums::Shaker, 606, 5500.0},
    {"music_qombi", 140, 64, true, {0, 6, 5, 6}, Instrument::Pluck, Instrument::Pad, ChordStyle::Sustain,
     Drums::FourOnFloor, 707, 7500.0},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pastime_sound OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "pastime_sound: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  struct Clip { std::string key; std::function<Buffer()> make; bool loop; };
  std::vector<Clip> clips = {
      {"click", Click, false}, {"coin", Coin, false},   {"toast", Toast, false},   {"pop", Pop, false},
      {"slide", Slide, false}, {"bump", Bump, false},   {"win", Fanfare, false},   {"fail", Fail, false},
      {"turn", Turn, false},
      {"maze_drop", MazeDrop, false},       {"maze_noplate", MazeNoPlate, false},
      {"maze_combo1", [] { return MazeCombo(0); }, false}, {"maze_combo2", [] { return MazeCombo(1); }, false},
      {"maze_combo3", [] { return MazeCombo(2); }, false}, {"maze_combo4", [] { return MazeCombo(3); }, false},
      {"maze_combo5", [] { return MazeCombo(4); }, false},
      {"qombi_btn", QombiBtn, false},       {"qombi_slice", QombiSlice, false},
      {"qombi_win", QombiWin, false},       {"qombi_fail", QombiFail, false},
      {"qombi_died", QombiDied, false},     {"qombi_cannon", QombiCannon, false},
      {"qombi_gun", QombiGun, false},       {"qombi_spring", QombiSpring, false},
      {"qombi_bomb", QombiBomb, false},     {"qombi_bear", QombiBear, false},
  };
  for (const Song& s : kSongs) clips.push_back({s.key, [&s] { return Music(s); }, true});

  nlohmann::json manifest = nlohmann::json::object();
  bool ok = true;
  for (const Clip& c : clips) {
    Buffer b = c.make();
    const std::string file = c.key + ".wav";
    ok = WriteFile((dir / file).string(), EncodeWav(b)) && ok;
    manifest[c.key] = {{"file", "sounds/" + file},
                       {"samples", b.size()},
                       {"rate", kRate},
                       {"loop", c.loop}};
  }
  std::string text = manifest.dump(2) + "\n";
  ok = WriteFile((dir / "sounds.json").string(), std::vector<uint8_t>(text.begin(), text.end())) && ok;
  return ok ? 0 : 1;
}
