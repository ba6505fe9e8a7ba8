/*
 * Renders notes and drum hits from formulas into sample buffers, and turns finished buffers into
 * WAV bytes on disk. Note, Kick, Hat and Snare each return a fresh buffer, which Mix adds into a
 * longer one at a sample offset. The loop filters, Master and Fade then rework that buffer in
 * place, and EncodeWav and WriteFile come last. The only state kept between calls is the caller's
 * Rng, which Hat and Snare advance, so the order of drum calls affects the result.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sound {

// The state must never be zero, or the shifts would return zero forever; the constructor replaces
// a zero seed. The multiplication scrambles only the returned value, not the state.
uint64_t Rng::Next() {
  s_ ^= s_ >> 12;
  s_ ^= s_ << 25;
  s_ ^= s_ >> 27;
  return s_ * 0x2545F4914F6CDD1Dull;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
// stays below 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

// Note 69 is 440 Hz and twelve notes double the frequency, so 81 gives 880 Hz.
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double Adsr::At(double t, double hold) const {
  double level;
  if (t < attack) {
    level = t / attack;
  } else if (t < attack + decay) {
    level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
  } else {
    level = sustain;
  }
  if (t > hold) {
    // Release from wherever the envelope was when the note let go.
    double at_hold = At(hold, hold + 1.0);
    double r = (t - hold) / release;
    level = r >= 1.0 ? 0.0 : at_hold * (1.0 - r) * (1.0 - r);
  }
  return std::max(0.0, level);
}

namespace {

// Percussive instruments ring with an exponential decay and are damped after `hold`.
double Damp(double t, double hold, double release) {
  if (t <= hold) return 1.0;
  double r = (t - hold) / release;
  if (r >= 1.0) return 0.0;
  // A raised cosine has no corner at either end, so the damping itself adds no click.
  return 0.5 + 0.5 * std::cos(kPi * r);
}

// Three milliseconds of rise, since a wave starting at full level would click.
double OnsetRamp(double t) { return t < 0.003 ? t / 0.003 : 1.0; }

}  // namespace

Buffer Note(Instrument inst, double hz, double hold, double velocity) {
  const double w = 2.0 * kPi * hz;
  // Used for pluck, marimba and piano. The buffer length is hold plus release, so the enveloped
  // instruments must copy env.release here or their tails would be cut off.
  double release = 0.08;
  Adsr env;
  switch (inst) {
    case Instrument::Pad: env = {0.25, 0.3, 0.8, 0.6}; release = env.release; break;
    case Instrument::Bass: env = {0.006, 0.25, 0.55, 0.09}; release = env.release; break;
    case Instrument::Lead: env = {0.015, 0.12, 0.65, 0.12}; release = env.release; break;
    case Instrument::Bell: release = 0.5; break;
    default: break;
  }
  const int n = Samples(hold + release);
  Buffer out(n);
  double lead_phase = 0.0;
  // FM sidebands of high notes would fold back past Nyquist as off-key partials; high notes
  // get a smaller index, which is also how struck instruments behave.
  const double fm = std::min(1.0, 1200.0 / hz);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double s = 0.0;
    switch (inst) {
      case Instrument::Pluck: {
        // The index decays faster than the loudness, so the tone starts bright and mellows as it
        // rings.
        double index = fm * 2.5 * std::exp(-t * 9.0);
        s = std::sin(w * t + index * std::sin(2.0 * w * t)) * std::exp(-t * 5.0);
        s *= OnsetRamp(t) * Damp(t, hold, release);
        break;
      }
      case Instrument::Bell: {
        // The 3.5 ratio puts sidebands between the harmonics, such as 2.5 and 4.5 times the pitch,
        // which gives the metallic ring.
        double index = fm * 2.0 * std::exp(-t * 3.0);
        s = std::sin(w * t + index * std::sin(3.5 * w * t)) * std::exp(-t * 2.8);
        s += 0.25 * std::sin(2.0 * w * t) * std::exp(-t * 6.0);
        s *= OnsetRamp(t) * Damp(t, hold, release);
        break;
      }
      case Instrument::Marimba: {
        s = std::sin(w * t) * std::exp(-t * 7.0) + 0.35 * std::sin(4.0 * w * t) * std::exp(-t * 28.0);
        s *= OnsetRamp(t) * Damp(t, hold, release);
        break;
      }
      case Instrument::Piano: {
        double index = fm * 1.4 * std::exp(-t * 4.0);
        s = std::sin(w * t + index * std::sin(w * t)) * std::exp(-t * 3.0);
        s += 0.12 * std::sin(14.0 * w * t) * std::exp(-t * 40.0);
        s *= OnsetRamp(t) * Damp(t, hold, release);
        break;
      }
      case Instrument::Pad: {
        // Two slightly detuned band-limited saws: a slow chorus without any noise.
        for (int h = 1; h <= 6; ++h) {
          s += (std::sin(h * w * 1.003 * t) + std::sin(h * w * 0.997 * t + 1.0)) / (h * 2.0);
        }
        s *= 0.5 * env.At(t, hold);
        break;
      }
      case Instrument::Bass: {
        s = std::sin(w * t) + 0.3 * std::sin(2.0 * w * t) + 0.08 * std::sin(3.0 * w * t);
        s *= env.At(t, hold);
        break;
      }
      case Instrument::Lead: {
        // Vibrato bends the frequency, so the phase is integrated rather than computed from t.
        double vib = t > 0.15 ? 0.004 * std::sin(2.0 * kPi * 5.5 * t) : 0.0;
        // Vibrato waits 0.15 s, so short notes stay steady. Multiplying the bent frequency by t
        // instead would make the phase jump.
        lead_phase += w * (1.0 + vib) / kRate;
        double ph = lead_phase;
        s = std::sin(ph) + std::sin(3.0 * ph) / 5.0 + std::sin(5.0 * ph) / 14.0 + std::sin(2.0 * ph) / 6.0;
        s *= 0.8 * env.At(t, hold);
        break;
      }
    }
    out[i] = static_cast<float>(s * velocity);
  }
  return out;
}

void Mix(Buffer& dst, const Buffer& src, long at, double gain, bool wrap) {
  const long n = static_cast<long>(dst.size());
  if (n == 0) return;
  for (size_t i = 0; i < src.size(); ++i) {
    long j = at + static_cast<long>(i);
    if (wrap) {
      // The remainder also handles a source longer than the loop. C++ keeps the sign of a negative
      // offset, hence the added n: with n = 100, offset -5 lands on 95.
      j %= n;
      if (j < 0) j += n;
    } else if (j < 0 || j >= n) {
      continue;
    }
    dst[j] += static_cast<float>(src[i] * gain);
  }
}

Buffer Kick(double velocity) {
  const int n = Samples(0.28);
  Buffer out(n);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch drops from 158 Hz towards 48 Hz within a few hundredths of a second, which makes
    // the thump.
    double hz = 48.0 + 110.0 * std::exp(-t * 32.0);
    phase += 2.0 * kPi * hz / kRate;
    double amp = std::exp(-t * 9.0) * OnsetRamp(t) * Damp(t, 0.2, 0.08);
    out[i] = static_cast<float>(std::sin(phase) * amp * velocity);
  }
  return out;
}

// Takes one random number per sample, 3087 per hit, so repeated hits differ slightly.
Buffer Hat(Rng& rng, double velocity) {
  const int n = Samples(0.07);
  Buffer out(n);
  double prev = 0.0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = rng.Range(-1.0, 1.0);
    double hp = x - prev;  // first difference: keeps only the hiss
    prev = x;
    double amp = std::exp(-t * 70.0) * OnsetRamp(t) * Damp(t, 0.05, 0.02);
    out[i] = static_cast<float>(0.5 * hp * amp * velocity);
  }
  return out;
}

Buffer Snare(Rng& rng, double velocity) {
  const int n = Samples(0.22);
  Buffer out(n);
  double lp = 0.0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    lp += 0.35 * (rng.Range(-1.0, 1.0) - lp);
    double tone = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t * 30.0);
    double amp = OnsetRamp(t) * Damp(t, 0.16, 0.06);
    out[i] = static_cast<float>((0.9 * lp * std::exp(-t * 16.0) + 0.5 * tone) * amp * velocity);
  }
  return out;
}

void LowPassLoop(Buffer& b, double cutoff_hz) {
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoff_hz / kRate);
  double y = 0.0;
  // This pass only warms up y and writes nothing; the second starts with the state left by the
  // loop's end.
  for (float x : b) y += a * (x - y);
  for (float& x : b) {
    y += a * (x - y);
    x = static_cast<float>(y);
  }
}

void EchoLoop(Buffer& b, int delay, double feedback, double mix) {
  const long n = static_cast<long>(b.size());
  if (n == 0 || delay <= 0) return;
  Buffer wet(b.begin(), b.end());
  // Gauss-Seidel passes around the loop converge on the circular steady state.
  for (int pass = 0; pass < 8; ++pass) {
    for (long i = 0; i < n; ++i) {
      // The double remainder keeps j in range even when the delay exceeds the loop. Feedback must
      // stay below 1 for the passes to settle.
      long j = ((i - delay) % n + n) % n;
      wet[i] = static_cast<float>(b[i] + feedback * wet[j]);
    }
  }
  // Since wet contains the dry signal, this adds only the echoes and leaves the dry level alone.
  for (long i = 0; i < n; ++i) b[i] = static_cast<float>(b[i] + mix * (wet[i] - b[i]));
}

void Master(Buffer& b, double peak) {
  float m = 0.0f;
  for (float x : b) m = std::max(m, std::fabs(x));
  // A silent buffer is left as it is; going on would divide by zero.
  if (m <= 0.0f) return;
  // Gentle: enough to round off the rare peak, not so much that chords grind together.
  const double drive = 1.1;
  const double norm = 1.0 / std::tanh(drive);
  // The loudest sample lands on peak, and quieter ones are lifted: one at half the maximum comes
  // out at about 0.63 of peak.
  for (float& x : b) x = static_cast<float>(peak * norm * std::tanh(drive * x / m));
}

void Fade(Buffer& b, double in_seconds, double out_seconds) {
  const int n = static_cast<int>(b.size());
  const int fi = std::min(n, Samples(in_seconds));
  const int fo = std::min(n, Samples(out_seconds));
  // The gain starts at exactly 0. A zero-length fade skips the loop, so there is no division by
  // zero.
  for (int i = 0; i < fi; ++i) b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fi));
  for (int i = 0; i < fo; ++i) {
    b[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / fo));
  }
}

namespace {
// WAV fields are little-endian, so the low byte goes first.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x & 0xff));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, static_cast<uint16_t>(x & 0xffff));
  Put16(v, static_cast<uint16_t>(x >> 16));
}
void PutTag(std::vector<uint8_t>& v, const char* tag) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> EncodeWav(const Buffer& b) {
  const uint32_t data_bytes = static_cast<uint32_t>(b.size() * 2);
  std::vector<uint8_t> v;
  v.reserve(44 + data_bytes);
  PutTag(v, "RIFF");
  // The RIFF size leaves out its own first eight bytes: 44 header bytes minus 8 is 36.
  Put32(v, 36 + data_bytes);
  PutTag(v, "WAVE");
  PutTag(v, "fmt ");
  Put32(v, 16);
  Put16(v, 1);  // PCM
  Put16(v, 1);  // mono
  Put32(v, kRate);
  // Bytes per second, two per mono sample; the next two fields are bytes per frame and bits per
  // sample.
  Put32(v, kRate * 2);
  Put16(v, 2);
  Put16(v, 16);
  PutTag(v, "data");
  Put32(v, data_bytes);
  for (float x : b) {
    long s = std::lround(static_cast<double>(x) * 32767.0);
    // Clamping comes before the 16-bit cast, which would otherwise wrap loud samples to the
    // opposite sign.
    s = std::clamp(s, -32767L, 32767L);
    Put16(v, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return v;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "pastime_sound: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may fail to reach the disk only at close, so that result counts too. Closing
  // comes first in the expression so it happens even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::fprintf(stderr, "pastime_sound: short write to %s\n", path.c_str());
  return ok;
}

}  // namespace sound
