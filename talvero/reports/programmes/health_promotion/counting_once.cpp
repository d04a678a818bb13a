/*
 * Turns records into text keys and counts each distinct key once. KeyFields::read builds a
 * record's keys, OnceBlock::add files each sight under a shard chosen by its hash, first_sights
 * can shrink a block to its distinct keys, and tally settles each shard with a OnceKeySet of its
 * own and sums the results. Sets hold pointers to sights and text, so a block must not change
 * while a set still refers to it.
 */
#include "talvero/reports/programmes/health_promotion/counting_once.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/dbf/compare.h"
#include "platform/xbase/parallel_parts.h"

namespace vok::talvero::health_promotion {
namespace {

// The whole number written in `digits`, leading zeros dropped ("03" 3).
int64_t number_in(std::string_view digits) {
  int64_t n = 0;
  for (const char c : digits)
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

// Spreads the bits of a hash over the word, so that its low bits pick a slot and its high
// bits a shard.
uint64_t mixed(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  return h ^ (h >> 31);
}

// Takes the upper 32 bits because OnceKeySet picks slots by the low ones; keys sharing a shard
// would otherwise crowd into the same slots.
size_t shard_of(uint64_t hash, size_t shards) { return static_cast<size_t>((hash >> 32) % shards); }

}  // namespace

KeyFields::KeyFields(const dbf::Table& table)
    : cod_estab_(table.field("cod_estab")),
      plaza_(table.field("plaza")),
      fecha_(table.field("fecha")),
      cod_turno_(table.field("cod_turno")),
      dni_(table.field("dni")),
      edad_(table.field("edad")) {}

// "PER5C01" has to be tested before the shorter "PER5", which would turn it into 0. "PER5C0199"
// gives 2, "PER5A" gives 0, "12345678" gives 1.
int person_type(std::string_view dni) {
  const std::string_view trimmed = dbf::trim(dni);
  if (dni.find("SD") != std::string_view::npos || trimmed.starts_with("PER5C01")) return 2;
  if (trimmed.starts_with("PER5") || trimmed.empty()) return 0;
  return 1;
}

namespace {

// Appends ";" and the number, as "{}" writes it, to `key`: the keys of a keyed record are
// built without a format string to read.
void append_number(std::string& key, int64_t number) {
  char digits[24];
  key.push_back(';');
  key.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

void KeyFields::read(const dbf::Row& row, RecordKeys& keys) const {
  const std::string_view fecha = row.raw(fecha_);  // "YYYYMMDD"
  const std::string_view dni = row.text(dni_);
  keys.identificador.assign(row.text(cod_estab_));
  keys.identificador.push_back(';');
  keys.identificador.append(row.text(plaza_));
  // A fecha of "20180307" appends ";2018;3;7".
  append_number(keys.identificador, number_in(fecha.substr(0, 4)));
  append_number(keys.identificador, number_in(fecha.substr(4, 2)));
  append_number(keys.identificador, number_in(fecha.substr(6, 2)));
  keys.identificador.push_back(';');
  keys.identificador.append(row.text(cod_turno_));
  keys.id_cod_estab.assign(row.text(cod_estab_));
  // The buffers still hold the previous record's keys, and at most one of these two is refilled
  // below.
  keys.id_dni.clear();
  keys.id_sin_documento.clear();
  const std::string_view trimmed = dbf::trim(dni);
  // Wider than person type 2: a blank dni has type 0 and still gets a key here, told apart by age
  // within its session.
  const bool without = trimmed.empty() || dni.find("SD") != std::string_view::npos || trimmed.starts_with("PER5C01");
  keys.tipo_doc = person_type(dni);
  if (keys.tipo_doc == 1) {
    keys.id_dni = keys.identificador;
    keys.id_dni.push_back(';');
    keys.id_dni.append(dni);
  } else if (without) {
    keys.id_sin_documento = keys.identificador;
    append_number(keys.id_sin_documento, row.integer(edad_));
    keys.id_sin_documento.push_back(';');
    keys.id_sin_documento.append(dni);
  }
}

void OnceBlock::reset(size_t shards) {
  text_.clear();
  shards_.resize(shards);
  for (std::vector<OnceSight>& s : shards_) s.clear();
}

// Only a session's activity is range-checked, because only it indexes an array in tally. reset
// must have run first: with no shards, the choice of a shard would divide by zero.
void OnceBlock::add(char kind, std::string_view key, int64_t activity, int64_t index, uint32_t target) {
  if (kind == 'S' && (activity < 0 || activity >= kActivities))
    throw std::logic_error(fmt::format("activity {} lies outside 0 to {}", activity, kActivities - 1));
  const std::string_view text = dbf::trim_right(key);
  uint64_t h = std::hash<std::string_view>{}(text);
  // Activity, index and kind go into the hash, so equal keys reach the same shard, while one text
  // under two activities makes two keys.
  h = mixed(h ^ mixed(static_cast<uint64_t>(activity) * 0x9e3779b97f4a7c15ULL + static_cast<uint64_t>(index) * 31 +
                      static_cast<unsigned char>(kind)));
  shards_[shard_of(h, shards_.size())].push_back(
      {h, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size()), activity, index, target, kind});
  text_.append(text);
}

// The first pass finds the distinct keys and their total length, so that the second can reserve
// its buffers exactly. One set serves all shards, since a key lies in only one.
OnceBlock OnceBlock::first_sights(OnceKeySet& scratch) const {
  scratch.clear();
  std::vector<std::vector<const OnceSight*>> firsts(shards_.size());
  size_t bytes = 0;
  for (size_t s = 0; s < shards_.size(); ++s)
    for (const OnceSight& sight : shards_[s])
      if (scratch.insert(sight, text_.data() + sight.offset)) {
        firsts[s].push_back(&sight);
        bytes += sight.length;
      }
  OnceBlock kept;
  kept.text_.reserve(bytes);
  kept.shards_.resize(shards_.size());
  for (size_t s = 0; s < shards_.size(); ++s) {
    kept.shards_[s].reserve(firsts[s].size());
    for (const OnceSight* sight : firsts[s]) {
      kept.shards_[s].push_back(*sight);
      kept.shards_[s].back().offset = static_cast<uint32_t>(kept.text_.size());
      kept.text_.append(text_, sight->offset, sight->length);
    }
  }
  return kept;
}

bool OnceKeySet::insert(const OnceSight& sight, const char* text) {
  // Keeps at least half the slots free, so the probe below always meets a free one and ends. The
  // 33rd key in 64 slots gives 66 > 64 and doubles them.
  if ((used_ + 1) * 2 > slots_.size()) grow(std::max<size_t>(slots_.size() * 2, 64));
  const size_t mask = slots_.size() - 1;
  for (size_t i = sight.hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.sight == nullptr) {
      slot = {&sight, text};
      ++used_;
      return true;
    }
    const OnceSight& kept = *slot.sight;
    // The target takes no part: a key seen again for another target counts for its first target
    // alone.
    if (kept.hash == sight.hash && kept.kind == sight.kind && kept.activity == sight.activity &&
        kept.index == sight.index && kept.length == sight.length && std::memcmp(slot.text, text, sight.length) == 0)
      return false;
  }
}

void OnceKeySet::clear() {
  if (used_ == 0) return;
  std::fill(slots_.begin(), slots_.end(), Slot{});
  used_ = 0;
}

// 100 keys need 200 places, so 64 doubles to 256, which meets insert's half-full limit.
void OnceKeySet::reserve(size_t keys) {
  size_t places = std::max<size_t>(slots_.size(), 64);
  while (places < 2 * keys) places *= 2;
  if (places > slots_.size()) grow(places);
}

void OnceKeySet::grow(size_t places) {
  std::vector<Slot> old(places, Slot{});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.sight == nullptr) continue;
    // Kept keys are distinct, so they are placed without comparing; the new mask gives them new
    // slots.
    size_t i = slot.sight->hash & mask;
    while (slots_[i].sight != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

OnceCounts tally(std::span<const OnceBlock> blocks, size_t shards, uint32_t target_count) {
  std::vector<xbase::PartState<OnceCounts>> counts(shards);
  // Each part writes its own state, so no lock is needed. Blocks are walked in order because the
  // first sight decides which target gets the 1.
  xbase::run_parts(shards, [&](size_t s) {
    OnceCounts& mine = counts[s].state;
    mine.targets.assign(target_count, 0);
    OnceKeySet seen;
    size_t sights = 0;
    for (const OnceBlock& block : blocks) sights += block.shard(s).size();
    seen.reserve(sights);
    for (const OnceBlock& block : blocks)
      for (const OnceSight& sight : block.shard(s)) {
        if (!seen.insert(sight, block.text().data() + sight.offset)) continue;
        if (sight.kind == 'S') ++mine.sessions[static_cast<size_t>(sight.activity)];
        else mine.targets[sight.target] += 1;
      }
  });
  OnceCounts all;
  all.targets.assign(target_count, 0);
  for (const xbase::PartState<OnceCounts>& c : counts) {
    for (uint32_t t = 0; t < target_count; ++t) all.targets[t] += c.state.targets[t];
    for (size_t a = 0; a < all.sessions.size(); ++a) all.sessions[a] += c.state.sessions[a];
  }
  return all;
}

}  // namespace vok::talvero::health_promotion
