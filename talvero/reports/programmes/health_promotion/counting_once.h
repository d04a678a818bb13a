#pragma once
// What the health-promotion rules count once: sessions, persons within a session and
// establishments, each under an activity number, kept in memory for one run. A key is
// compared as text with its trailing blanks ignored.
//
// The scanning threads write each block's sights of keys, in record order, into the
// block's own OnceBlock, split into shards by the keys' hashes; after the pass each shard
// is tallied on a thread of its own, block after block. A key lies in one shard only, so
// its first sight in the shard is its first in the table: the one that counts.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::talvero::health_promotion {

// A record's keys: its session (establishment, staff code, date and shift), the person in
// it, and its establishment.
struct RecordKeys {
  std::string identificador;     // cod_estab;plaza;year;month;day;cod_turno
  std::string id_dni;            // identificador;dni for a person with a document, else empty
  std::string id_sin_documento;  // identificador;edad;dni for one without, else empty
  std::string id_cod_estab;      // cod_estab as stored
  int tipo_doc = 0;              // 1 with a document, 2 without, 0 neither (a blank dni too)
};

// The fields the keys are read from, resolved once. Throws dbf::TableError when the year
// table lacks one.
class KeyFields {
 public:
  explicit KeyFields(const dbf::Table& table);
  // Fills `keys` from `row`, reusing its buffers.
  void read(const dbf::Row& row, RecordKeys& keys) const;

 private:
  dbf::Field cod_estab_, plaza_, fecha_, cod_turno_, dni_, edad_;
};

// The person type of an identity number as stored: 1 with a document, 2 without ("SD" in
// it, or "PER5C01" first), 0 for a blank one or one that begins "PER5" otherwise.
int person_type(std::string_view dni);

// The activity numbers a session can be kept under.
inline constexpr int64_t kActivities = 1000;

// One sight of a key of one kind ('S' session, 'D' person with a document, 'U' one
// without, 'E' establishment) under an activity (and an index), its text (trailing blanks
// trimmed) in its block's `text`. Its first sight adds 1 to target `target`'s count, or
// for a session to its activity's sessions.
struct OnceSight {
  uint64_t hash;
  uint32_t offset, length;
  int64_t activity, index;
  uint32_t target;
  char kind;
};

// Keys, each kept once: open addressing over the sights' hashes, each key's sight and
// text left where they lie.
class OnceKeySet {
 public:
  // Keeps the key of `sight`, whose text starts at `text`; true when it was not kept
  // before. Both must stay where they are while the set holds them.
  bool insert(const OnceSight& sight, const char* text);
  // Forgets every key, keeping the room.
  void clear();
  // Makes room for `keys` keys at once, so that the set need not grow up to them.
  void reserve(size_t keys);

 private:
  struct Slot {
    const OnceSight* sight;  // nullptr: free
    const char* text;
  };
  void grow(size_t places);  // a power of two, more than the keys kept

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// The sights of one block of records, in record order within each shard.
class OnceBlock {
 public:
  // Empties the block for `shards` shards, keeping its buffers.
  void reset(size_t shards);
  // Adds a sight of the key. Throws std::logic_error for a session's activity outside 0
  // to 999.
  void add(char kind, std::string_view key, int64_t activity, int64_t index, uint32_t target);
  // The block's first sight of each key, in no more room than they take (a later sight of
  // a key has its first earlier); `scratch` is any set, emptied first.
  OnceBlock first_sights(OnceKeySet& scratch) const;

  const std::string& text() const { return text_; }
  std::span<const OnceSight> shard(size_t s) const { return shards_[s]; }

 private:
  std::string text_;
  std::vector<std::vector<OnceSight>> shards_;
};

// What the first sights add up to: per target, and the sessions per activity.
struct OnceCounts {
  std::vector<double> targets;
  std::array<size_t, kActivities> sessions{};
};

// Tallies the blocks' sights, in block order, a shard a thread; `shards` is the blocks'.
OnceCounts tally(std::span<const OnceBlock> blocks, size_t shards, uint32_t target_count);

}  // namespace vok::talvero::health_promotion
