#include "motif.h"

#include <cmath>
#include <stdexcept>

namespace qombi::levelkit {

double Params::operator[](const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) throw std::logic_error("a motif asked for an undefined parameter " + name);
  return it->second;
}

Registry& Registry::Get() {
  static Registry r;
  return r;
}

bool Registry::Add(MotifDef def) {
  if (defs_.count(def.kind)) return false;
  std::string k = def.kind;
  defs_.emplace(k, std::move(def));
  return true;
}

const MotifDef* Registry::Find(const std::string& kind) const {
  auto it = defs_.find(kind);
  return it == defs_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::Kinds() const {
  std::vector<std::string> k;
  for (const auto& [name, def] : defs_) k.push_back(name);
  return k;
}

std::map<std::string, double> Draw(const std::string& kind, Rng& rng) {
  std::map<std::string, double> out;
  const MotifDef* def = Registry::Get().Find(kind);
  if (!def) return out;
  for (const ParamDef& p : def->params) {
    if (!p.drawn)
      out[p.name] = p.def;
    else if (p.integer)
      out[p.name] = static_cast<double>(rng.Int(static_cast<int64_t>(p.min), static_cast<int64_t>(p.max)));
    else
      out[p.name] = std::min(p.max, std::round(rng.Uniform(p.min, p.max) * 100) / 100);
  }
  return out;
}

json DrawJson(const std::string& kind, Rng& rng) {
  json params = json::object();
  const MotifDef* def = Registry::Get().Find(kind);
  auto drawn = Draw(kind, rng);
  if (!def) return params;
  for (const ParamDef& p : def->params) {
    if (p.integer)
      params[p.name] = static_cast<int64_t>(drawn[p.name]);
    else
      params[p.name] = drawn[p.name];
  }
  return params;
}

}  // namespace qombi::levelkit
