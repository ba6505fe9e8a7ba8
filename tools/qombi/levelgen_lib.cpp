// The pieces of `qombi_levelgen` that need no kit: command line, bands,
// proof lines, the process pool and the description's file form.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "qombi/levelgen.h"

namespace fs = std::filesystem;

namespace qombi::levelgen {

// ---- command line ---------------------------------------------------------

const char* UsageText() {
  return R"(usage: qombi_levelgen search [--levels A-B] [--jobs N] [options]
       qombi_levelgen prove [--levels A-B] [--jobs N] [--pastime PATH] [--timeout S]
       qombi_levelgen check [--levels A-B] [--description FILE]
       qombi_levelgen --help

search  draws each level's motifs and parameters from its seed, expands it,
        proves it in the game on the three clocks (1/60, 1/30, 1/120 s) and
        keeps the first candidate that passes, is new (layout hash) and fits
        its band; writes seed, motifs, parameters, plan and what the proof
        measured into the description, in level order. Levels 6-260 (default).
prove   proves the built pack's levels on the three clocks; prints each
        failed level and the total; exit status 1 when any level fails.
check   expands the description's levels with the kit as built: each level's
        layout hash, or why it no longer expands (after a kit change).

  --levels A-B        levels A to B (or one level N, or such ranges joined by
                      commas: 12,40-45); 1 <= A <= B <= 260
  --jobs N            game processes at once (default 1)
  --pastime PATH      the game binary (default the build's)
  --timeout S         seconds one game process may run (default 900)
search (and check) only:
  --description FILE  the description to write (default the source tree's
                      content/packs/qombi/rescue_levels.json)
  --attempts N        candidates per level before giving up (default 40)
  --first-draw N      start each level's draws (seeds) at N (default 0): other
                      candidates than the last search's
  --packs-tool PATH   the pack builder (default the build's pastime_packs)
  --packs FILE        the pack description holding the qombi group
                      (default the source tree's content/packs.json)
  --generated DIR     the build's generated directory (default the build's)
  --work DIR          scratch directory (default a fresh one under /tmp)
  --keep-work         keep the scratch directory
  --quiet             no progress on stderr (search and prove)
)";
}

bool ParseRange(const std::string& text, int& from, int& to, std::string& err) {
  auto whole = [](const std::string& s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
  };
  size_t dash = text.find('-');
  int a = 0, b = 0;
  bool ok = dash == std::string::npos ? whole(text, a) && (b = a, true)
                                      : whole(text.substr(0, dash), a) && whole(text.substr(dash + 1), b);
  if (!ok || a < kFirstLevel || b > kLastLevel || a > b) {
    err = "--levels " + text + ": expected A-B or N with 1 <= A <= B <= 260";
    return false;
  }
  from = a;
  to = b;
  return true;
}

bool ParseLevels(const std::string& text, int& from, int& to, std::set<int>& levels, std::string& err) {
  std::set<int> got;
  size_t b = 0;
  int parts = 0;
  for (;;) {
    size_t e = text.find(',', b);
    int a = 0, z = 0;
    if (!ParseRange(text.substr(b, e == std::string::npos ? std::string::npos : e - b), a, z, err)) {
      err = "--levels " + text + ": expected ranges A-B or levels N, joined by commas, within 1-260";
      return false;
    }
    for (int lv = a; lv <= z; ++lv) got.insert(lv);
    ++parts;
    if (e == std::string::npos) break;
    b = e + 1;
  }
  from = *got.begin();
  to = *got.rbegin();
  levels.clear();
  if (parts > 1) levels = got;
  return true;
}

int Options::Count() const {
  int n = 0;
  for (int lv = from; lv <= to; ++lv) n += Has(lv);
  return n;
}

bool ParseArgs(const std::vector<std::string>& args, const Options& defaults, Options& out, std::string& err) {
  Options o = defaults;
  if (args.empty()) {
    err = "expected a command: search or prove (--help for the usage)";
    return false;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    o.command = Options::Command::Help;
    out = o;
    return true;
  }
  if (cmd == "search") o.command = Options::Command::Search;
  else if (cmd == "prove") o.command = Options::Command::Prove;
  else if (cmd == "check") o.command = Options::Command::Check;
  else {
    err = "unknown command " + cmd + " (expected search or prove)";
    return false;
  }
  const bool search = o.command == Options::Command::Search || o.command == Options::Command::Check;
  auto whole = [&](const std::string& flag, const std::string& v, int lo, int hi, int& dst) {
    int x = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size() || x < lo || x > hi) {
      err = flag + " " + v + ": expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
      return false;
    }
    dst = x;
    return true;
  };
  bool levelsGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.command = Options::Command::Help;
      out = o;
      return true;
    }
    const bool searchOnly = a == "--description" || a == "--attempts" || a == "--first-draw" || a == "--packs-tool" || a == "--packs" ||
                            a == "--generated" || a == "--work" || a == "--keep-work";
    const bool known =
        searchOnly || a == "--levels" || a == "--jobs" || a == "--pastime" || a == "--timeout" || a == "--quiet";
    if (!known) {
      err = "unknown option " + a + " (--help for the usage)";
      return false;
    }
    if (searchOnly && !search) {
      err = a + " is an option of search, not of prove";
      return false;
    }
    if (a == "--keep-work") {
      o.keepWork = true;
      continue;
    }
    if (a == "--quiet") {
      o.quiet = true;
      continue;
    }
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
      err = a + ": expected a value";
      return false;
    }
    const std::string& v = args[++i];
    if (a == "--levels") {
      if (!ParseLevels(v, o.from, o.to, o.levels, err)) return false;
      levelsGiven = true;
    } else if (a == "--jobs") {
      if (!whole(a, v, 1, 256, o.jobs)) return false;
    } else if (a == "--attempts") {
      if (!whole(a, v, 1, 999, o.attempts)) return false;
    } else if (a == "--first-draw") {
      if (!whole(a, v, 0, 99999, o.firstDraw)) return false;
    } else if (a == "--timeout") {
      int t = 0;
      if (!whole(a, v, 1, 86400, t)) return false;
      o.timeout = t;
    } else if (a == "--pastime") o.pastime = v;
    else if (a == "--description") o.description = v;
    else if (a == "--packs-tool") o.packsTool = v;
    else if (a == "--packs") o.packs = v;
    else if (a == "--generated") o.generated = v;
    else if (a == "--work") o.work = v;
  }
  if (!levelsGiven) {
    o.from = search ? kFirstSearched : kFirstLevel;
    o.to = kLastLevel;
  }
  if (search && o.from < kFirstSearched) {
    err = "--levels: levels 1-5 are the tutorial levels and are not searched";
    return false;
  }
  if (o.pastime.empty()) {
    err = "--pastime: no game binary known (give --pastime PATH)";
    return false;
  }
  if (search && (o.description.empty() || o.packsTool.empty() || o.packs.empty() || o.generated.empty())) {
    err = "search needs --description, --packs-tool, --packs and --generated (no build defaults known)";
    return false;
  }
  out = o;
  return true;
}

// ---- proof lines ------------------------------------------------------------

namespace {

std::optional<double> NumberAfter(const std::string& line, const std::string& key) {
  size_t p = line.find(key);
  if (p == std::string::npos) return std::nullopt;
  p += key.size();
  size_t e = p;
  while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e]))) ++e;
  std::string v = line.substr(p, e - p);
  double d = 0;
  auto [q, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (v.empty() || ec != std::errc() || q != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  return s.substr(b);
}

}  // namespace

std::optional<ProofLine> ParseProofLine(const std::string& line) {
  static const std::string kHead = "qombiproof: level ";
  size_t p = line.find(kHead);
  if (p == std::string::npos) return std::nullopt;
  p += kHead.size();
  ProofLine r;
  auto [q, ec] = std::from_chars(line.data() + p, line.data() + line.size(), r.level);
  if (ec != std::errc() || r.level < 1) return std::nullopt;
  std::string rest = line.substr(static_cast<size_t>(q - line.data()));
  if (rest.rfind(" ok", 0) == 0 && (rest.size() == 3 || std::isspace(static_cast<unsigned char>(rest[3])))) {
    r.ok = true;
    rest = rest.substr(3);
  } else if (rest.rfind(" FAIL", 0) == 0) {
    r.ok = false;
    rest = rest.substr(5);
  } else {
    return std::nullopt;
  }
  r.losingShare = NumberAfter(rest, "losing_share=");
  r.window = NumberAfter(rest, "window=");
  if (!r.ok) {
    size_t m = rest.find("losing_share=");
    r.reason = Trim(rest.substr(0, m));
    if (r.reason.empty()) r.reason = "failed";
  }
  return r;
}

bool ParseProofTotal(const std::string& line, int& won, int& failed) {
  static const std::string kHead = "qombiproof: ";
  size_t p = line.find(kHead);
  if (p == std::string::npos) return false;
  int a = 0, b = 0;
  char tail[2] = {0, 0};
  if (std::sscanf(line.c_str() + p + kHead.size(), "%d won, %d failed%1c", &a, &b, tail) < 2) return false;
  won = a;
  failed = b;
  return true;
}

// ---- bands ------------------------------------------------------------------

Band BandOf(int level) {
  Band b;
  if (level <= 30) {
    b.minHazards = b.maxHazards = 1;
    b.maxTiers = level <= 10 ? 0 : 1;
    b.maxCuts = level <= 10 ? 2 : 0;
  } else if (level <= 120) {
    b.minHazards = b.maxHazards = 2;
    b.maxTiers = level <= 60 ? 1 : 2;
  } else {
    // Two to four hazards, the ceiling rising over the band: 2-3 up to 190,
    // 2-4 after; timed motifs join.
    b.minHazards = 2;
    b.maxHazards = level <= 190 ? 3 : 4;
    b.maxTiers = 2;
    b.timed = true;
  }
  return b;
}

uint64_t SeedOf(int level, int draw) { return static_cast<uint64_t>(level) * 100000u + static_cast<uint64_t>(draw); }

namespace {

const MotifKind* Pick(const std::vector<const MotifKind*>& pool, Draws& d) {
  return pool.empty() ? nullptr : pool[static_cast<size_t>(d.Int(0, static_cast<int>(pool.size()) - 1))];
}

}  // namespace

const char* RequiredKind(int level) {
  switch (level) {
    case 30: return "drop";    // binds GiveForceComp.CB_Lv30
    case 223: return "shove";  // binds CB_223
    default: return nullptr;
  }
}

std::vector<std::string> DrawKinds(const Kit& kit, int level, int attempt, Draws& d) {
  const Band band = BandOf(level);
  auto allowed = [&](const MotifKind& k) { return band.timed || !k.timed; };
  // The lead (it carries a hazard, a rig or a hazard motif): the band's kinds
  // in a fixed order, shuffled once per block of ten and taken in turn, so the
  // rooms of a block differ; a later attempt moves on to the next kind.
  std::vector<const MotifKind*> leads;
  for (const auto& k : kit.kinds)
    if (allowed(k) && k.role != Role::Tier && k.hazards >= 1 && k.hazards <= band.maxHazards) leads.push_back(&k);
  if (leads.empty()) return {};
  std::sort(leads.begin(), leads.end(), [](auto* a, auto* b) { return a->kind < b->kind; });
  {
    auto block = kit.rng(0x51ed0000u + static_cast<uint64_t>((level - 1) / 10));
    for (size_t i = leads.size(); i > 1; --i)
      std::swap(leads[i - 1], leads[static_cast<size_t>(block->Int(0, static_cast<int>(i) - 1))]);
  }
  const MotifKind* lead = leads[static_cast<size_t>((level - 1) % 10 + attempt) % leads.size()];
  // A level whose scene events need a motif of their own leads with it.
  if (const char* req = RequiredKind(level))
    for (const auto& k : kit.kinds)
      if (k.kind == req) lead = &k;

  // A timed level carries the band's most hazards: its cut at the moment
  // comes on top of a full puzzle (and its difficulty keeps up with the
  // band's).
  bool wantTimed = band.timed && !lead->timed && d.Int(0, 1) == 1;
  const int hazards = lead->timed || wantTimed ? band.maxHazards
                                               : d.Int(std::max(band.minHazards, lead->hazards), band.maxHazards);
  const int tiers = band.maxTiers ? d.Int(0, band.maxTiers) : 0;
  int left = hazards - lead->hazards;

  const MotifKind* rig = lead->role == Role::Rig ? lead : nullptr;
  if (!rig) {
    std::vector<const MotifKind*> pool;
    for (const auto& k : kit.kinds)
      if (k.role == Role::Rig && allowed(k) && k.hazards <= left) pool.push_back(&k);
    // Mostly a plain rig: one with hazards of its own only now and then.
    std::vector<const MotifKind*> plain;
    for (auto* k : pool)
      if (k->hazards == 0) plain.push_back(k);
    std::vector<const MotifKind*> timed;
    for (auto* k : pool)
      if (k->timed) timed.push_back(k);
    if (wantTimed && !timed.empty()) {
      rig = Pick(timed, d);
      wantTimed = false;
    } else {
      rig = !plain.empty() && d.Int(0, 2) > 0 ? Pick(plain, d) : Pick(pool, d);
    }
    if (!rig) return {};
    left -= rig->hazards;
  }
  std::vector<std::string> out = {rig->kind};
  std::vector<const MotifKind*> tierPool;
  for (const auto& k : kit.kinds)
    if (k.role == Role::Tier && allowed(k) && k.hazards <= left) tierPool.push_back(&k);
  for (int t = 0; t < tiers; ++t)
    if (const MotifKind* k = Pick(tierPool, d)) {
      out.push_back(k->kind);
      left -= k->hazards;
    }
  std::vector<std::string> hazardKinds;
  if (lead != rig) hazardKinds.push_back(lead->kind);
  while (left > 0) {
    std::vector<const MotifKind*> pool, timed;
    for (const auto& k : kit.kinds)
      if (k.role == Role::Hazard && allowed(k) && k.hazards >= 1 && k.hazards <= left) {
        pool.push_back(&k);
        if (k.timed) timed.push_back(&k);
      }
    const MotifKind* k = wantTimed && !timed.empty() ? Pick(timed, d) : Pick(pool, d);
    if (!k) return {};
    wantTimed = wantTimed && !k->timed;
    hazardKinds.push_back(k->kind);
    left -= k->hazards;
  }
  out.insert(out.end(), hazardKinds.begin(), hazardKinds.end());
  int sum = 0;
  for (const auto& name : out)
    for (const auto& k : kit.kinds)
      if (k.kind == name) sum += k.hazards;
  if (sum < band.minHazards || sum > band.maxHazards) return {};
  return out;
}

// ---- the description --------------------------------------------------------

ordered_json ReadDescription(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    ordered_json d;
    d["comment"] = "The rescue levels: per level the motifs, their parameters, the seed that drew them, the plan that "
                   "wins it and what the proof measured (losing share of other cut orders, narrowest timed window). "
                   "Levels 6-260 are written by qombi_levelgen search; the build expands them.";
    d["levels"] = ordered_json::array();
    return d;
  }
  ordered_json d = ordered_json::parse(in);  // throws on bad text
  if (!d.is_object() || !d.contains("levels") || !d["levels"].is_array())
    throw std::runtime_error(path + ": $.levels: expected a list");
  return d;
}

void PutLevel(ordered_json& desc, const ordered_json& level) {
  auto& lv = desc["levels"];
  const int n = level.at("level").get<int>();
  for (auto& e : lv)
    if (e.is_object() && e.value("level", 0) == n) {
      e = level;
      return;
    }
  lv.push_back(level);
  std::stable_sort(lv.begin(), lv.end(),
                   [](const ordered_json& a, const ordered_json& b) { return a.value("level", 0) < b.value("level", 0); });
}

std::string FormatDescription(const ordered_json& desc) {
  std::string s = "{\n";
  bool first = true;
  for (const auto& [k, v] : desc.items()) {
    if (k == "levels") continue;
    s += std::string(first ? "" : ",\n") + "  " + ordered_json(k).dump() + ": " + v.dump();
    first = false;
  }
  s += std::string(first ? "" : ",\n") + "  \"levels\": [";
  const auto& lv = desc.at("levels");
  for (size_t i = 0; i < lv.size(); ++i) s += std::string(i ? ",\n" : "\n") + "    " + lv[i].dump();
  s += lv.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return s;
}

bool WriteDescription(const std::string& path, const ordered_json& desc, std::string& err) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << FormatDescription(desc);
    if (!out) {
      err = "cannot write " + tmp;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    err = "cannot rename " + tmp + ": " + ec.message();
    return false;
  }
  return true;
}

// ---- the process pool -------------------------------------------------------

struct Pool::Running {
  pid_t pid = -1;
  int fd = -1;
  std::string partial;
  JobResult result;
  std::chrono::steady_clock::time_point start;
  double timeout = 0;
  bool killed = false;
  std::string keep;
  std::vector<std::string> tail;
};

namespace {

// The children running now, for the signal handler: a stopped search or
// proof takes its game processes with it.
constexpr int kMaxChildren = 512;
volatile sig_atomic_t g_children[kMaxChildren];

void Track(pid_t pid, bool on) {
  for (int i = 0; i < kMaxChildren; ++i)
    if (on ? g_children[i] == 0 : g_children[i] == pid) {
      g_children[i] = on ? pid : 0;
      return;
    }
}

void OnStop(int sig) {
  for (int i = 0; i < kMaxChildren; ++i)
    if (g_children[i] > 0) kill(static_cast<pid_t>(g_children[i]), SIGKILL);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

Pool::Pool(int parallel) : parallel_(parallel < 1 ? 1 : parallel) {
  signal(SIGINT, OnStop);
  signal(SIGTERM, OnStop);
}

Pool::~Pool() {
  for (auto& r : running_) {
    if (r->pid > 0) {
      kill(r->pid, SIGKILL);
      waitpid(r->pid, nullptr, 0);
      Track(r->pid, false);
    }
    if (r->fd >= 0) close(r->fd);
  }
}

void Pool::Cancel(const std::string& prefix) {
  for (auto& r : running_)
    if (r->pid > 0 && !r->killed && r->result.tag.rfind(prefix, 0) == 0) {
      kill(r->pid, SIGKILL);
      r->killed = true;
    }
}

namespace {

// Starts argv with stdout and stderr on one pipe; the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int& readFd, std::string& err) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    err = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    err = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    execv(cargv[0], cargv.data());
    std::fprintf(stderr, "cannot run %s: %s\n", cargv[0], std::strerror(errno));
    _exit(127);
  }
  close(fds[1]);
  readFd = fds[0];
  fcntl(readFd, F_SETFL, fcntl(readFd, F_GETFL) | O_NONBLOCK);
  return pid;
}

void TakeLines(std::string& partial, std::vector<std::string>& lines, bool flush) {
  size_t b = 0, e;
  while ((e = partial.find('\n', b)) != std::string::npos) {
    lines.push_back(partial.substr(b, e - b));
    b = e + 1;
  }
  partial.erase(0, b);
  if (flush && !partial.empty()) {
    lines.push_back(partial);
    partial.clear();
  }
}

}  // namespace

void Pool::Run(const std::function<bool(Job&)>& next, const std::function<void(const JobResult&)>& done) {
  for (;;) {
    // Fill the free slots; a job that cannot start is done at once.
    while (static_cast<int>(running_.size()) < parallel_) {
      Job job;
      if (!next(job)) break;
      auto r = std::make_unique<Running>();
      r->result.tag = job.tag;
      r->timeout = job.timeout;
      r->keep = job.keep;
      r->start = std::chrono::steady_clock::now();
      std::string err = "empty command";
      if (!job.argv.empty()) r->pid = Spawn(job.argv, r->fd, err);
      if (r->pid > 0) Track(r->pid, true);
      if (r->pid < 0) {
        r->result.lines.push_back(err);
        done(r->result);
        continue;
      }
      running_.push_back(std::move(r));
    }
    // Nothing runs and nothing more to hand out: finished.
    if (running_.empty()) return;
    std::vector<pollfd> pfds;
    for (auto& r : running_) pfds.push_back({r->fd, POLLIN, 0});
    poll(pfds.data(), pfds.size(), 200);
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < running_.size();) {
      Running& r = *running_[i];
      bool eof = false;
      char buf[8192];
      for (;;) {
        ssize_t n = read(r.fd, buf, sizeof buf);
        if (n > 0) {
          r.partial.append(buf, static_cast<size_t>(n));
          continue;
        }
        if (n == 0) eof = true;
        else if (errno == EINTR) continue;
        break;
      }
      {
        std::vector<std::string> got;
        TakeLines(r.partial, got, eof);
        for (auto& l : got) {
          if (r.keep.empty() || l.find(r.keep) != std::string::npos) r.result.lines.push_back(l);
          else {
            r.tail.push_back(std::move(l));
            if (r.tail.size() > kTailLines) r.tail.erase(r.tail.begin());
          }
        }
      }
      const double secs = std::chrono::duration<double>(now - r.start).count();
      if (!eof && !r.killed && secs > r.timeout) {
        kill(r.pid, SIGKILL);
        r.killed = true;
        r.result.timedOut = true;
      }
      if (!eof) {
        ++i;
        continue;
      }
      int st = 0;
      waitpid(r.pid, &st, 0);
      Track(r.pid, false);
      close(r.fd);
      r.fd = -1;
      r.pid = -1;
      r.result.status = WIFEXITED(st) && !r.killed ? WEXITSTATUS(st) : -1;
      r.result.seconds = secs;
      JobResult res = std::move(r.result);
      res.lines.insert(res.lines.end(), r.tail.begin(), r.tail.end());
      running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
      done(res);
    }
  }
}

int RunOnce(const std::vector<std::string>& argv, std::vector<std::string>& lines) {
  Pool pool(1);
  bool given = false;
  int status = -1;
  pool.Run(
      [&](Job& j) {
        if (given) return false;
        given = true;
        j.argv = argv;
        j.tag = "once";
        j.timeout = 600;
        return true;
      },
      [&](const JobResult& r) {
        status = r.status;
        lines.insert(lines.end(), r.lines.begin(), r.lines.end());
      });
  return status;
}

// ---- verdicts -----------------------------------------------------------------

Verdict Judge(int level, const std::map<std::string, std::vector<std::string>>& linesByClock,
              const std::map<std::string, int>& statusByClock) {
  Verdict v;
  bool first = true;
  for (const auto& dt : Clocks()) {
    auto it = linesByClock.find(dt);
    std::optional<ProofLine> got;
    if (it != linesByClock.end())
      for (const auto& l : it->second) {
        auto p = ParseProofLine(l);
        if (p && p->level == level) got = p;
      }
    auto st = statusByClock.find(dt);
    const int status = st == statusByClock.end() ? -1 : st->second;
    if (!got) {
      std::string tail;
      if (it != linesByClock.end() && !it->second.empty()) tail = ": " + it->second.back();
      v.failures.push_back("dt " + dt + ": no proof line (exit " + std::to_string(status) + ")" + tail);
    } else if (!got->ok) {
      v.failures.push_back("dt " + dt + ": " + got->reason);
    } else if (status != 0) {
      v.failures.push_back("dt " + dt + ": ok line but exit status " + std::to_string(status));
    }
    if (got && first) {
      v.losingShare = got->losingShare;
      v.window = got->window;
    }
    first = false;
  }
  v.ok = v.failures.empty();
  return v;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace qombi::levelgen
