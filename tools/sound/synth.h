#pragma once
// Small deterministic synthesiser for the app's clips and music loops.
// Everything is mono float at kRate; nothing depends on the clock or on
// library random engines, so a build always writes the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// xorshift64*: fixed sequence for a given seed on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t Next();
  double Uniform();              // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int n) { return static_cast<int>(Uniform() * n); }
 private:
  uint64_t s_;
};

double MidiToHz(double note);
int Samples(double seconds);

// Attack / decay / sustain / release envelope; value at time t of a note held for `hold` seconds.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
  double At(double t, double hold) const;
  double Length(double hold) const { return hold + release; }
};

enum class Instrument { Pluck, Bell, Marimba, Pad, Bass, Lead, Piano };

// One note of an instrument, including its release tail.
Buffer Note(Instrument inst, double hz, double hold, double velocity);

// Adds `src` into `dst` at `at`; with `wrap`, samples past the end continue at the start,
// which is how loops stay seamless: a tail that crosses the seam sounds at the loop's start.
void Mix(Buffer& dst, const Buffer& src, long at, double gain, bool wrap);

// Percussion, all short and tuned to sit under the music.
Buffer Kick(double velocity);
Buffer Hat(Rng& rng, double velocity);
Buffer Snare(Rng& rng, double velocity);

// One-pole low-pass over a loop, run twice so the filter state at the seam is the steady one.
void LowPassLoop(Buffer& b, double cutoff_hz);
// Feedback echo computed around the loop (the echo of the end lands on the start).
void EchoLoop(Buffer& b, int delay, double feedback, double mix);

// Scales to a target peak and soft-limits with tanh so nothing reaches full scale.
void Master(Buffer& b, double peak);
// Short fades so one-shots start and end at silence.
void Fade(Buffer& b, double in_seconds, double out_seconds);

// 16-bit PCM mono WAV.
std::vector<uint8_t> EncodeWav(const Buffer& b);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sound
