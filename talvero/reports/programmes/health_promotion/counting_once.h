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

class CountingOnce {
 public:
  // Keeps the session under `activity`.
  void session(std::string_view identificador, int64_t activity);
  // True when the person key is new under `activity`: id_dni when `documented`, else
  // id_sin_documento (the two kinds are kept apart).
  bool first_person(std::string_view person, int64_t activity, bool documented);
  // True when the establishment is new under `activity` and `index`.
  bool first_establishment(std::string_view establishment, int64_t activity, int64_t index);
  // How many sessions were kept under `activity`.
  size_t sessions(int64_t activity) const;

 private:
  static std::string key(std::string_view text, int64_t activity, int64_t index);

  std::unordered_set<std::string> sessions_, documented_, undocumented_, establishments_;
  std::array<size_t, 1000> session_count_{};  // by activity, 0 to 999
};

}  // namespace vok::talvero::health_promotion
