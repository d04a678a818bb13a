#pragma once
// What the health-promotion rules count once: sessions, persons within a session and
// establishments, each under an activity number, kept in memory for one run. A key is
// compared as text with its trailing blanks ignored.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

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

// A key of one kind ('S' session, 'D' person with a document, 'U' one without, 'E'
// establishment) under an activity (and an index), its text trimmed of trailing blanks,
// hashed where it is made: the scanning threads make the keys, the calling thread only
// looks them up.
struct OnceKey {
  size_t hash = 0;
  std::string text;

  // Makes the key, reusing the buffer.
  void assign(char kind, std::string_view text, int64_t activity, int64_t index = 0);
  bool operator==(const OnceKey& other) const { return hash == other.hash && text == other.text; }
};

struct OnceKeyHash {
  size_t operator()(const OnceKey& k) const { return k.hash; }
};
using OnceKeySet = std::unordered_set<OnceKey, OnceKeyHash>;

class CountingOnce {
 public:
  // Keeps the session key under its activity.
  void session(OnceKey&& key, int64_t activity);
  // True when the person or establishment key is new.
  bool first(OnceKey&& key);
  // How many sessions were kept under `activity`.
  size_t sessions(int64_t activity) const;

 private:
  OnceKeySet sessions_, keys_;
  std::array<size_t, 1000> session_count_{};  // by activity, 0 to 999
};

}  // namespace vok::talvero::health_promotion
