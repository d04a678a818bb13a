#include "tools/synth.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "register/care_record.h"
#include "register/encoders.h"
#include "register/tables.h"
#include "tests/support/register_builder.h"
#include "tools/synth_world.h"

namespace vok::synth {
namespace {

namespace fs = std::filesystem;
using dbf::Field;
using dbf::RecordBuffer;

constexpr size_t kChunk = 50000;  // rows per append
constexpr uint32_t kCheckedCasesPerMille = 50;  // patients' records drawn from the checked cases
// With oral-health visits: activity sheets of oral health, and pages of the school unit.
constexpr uint32_t kOralSheetsPerMille = 200;
constexpr uint32_t kSchoolPagesPerMille = 40;
constexpr uint32_t kVaccineCasesPerMille = 167;  // patients' records, not checked cases, that are vaccinations
constexpr uint64_t kVaccineStream = 0x76616363696E6573;  // the vaccinations' stream: seed ^ this
constexpr uint32_t kProgrammeCasesPerMille = 50;  // with RegisterOptions::programmes
constexpr uint64_t kVectorBorneStream = 0x76656374'6F72'6273ull;  // with RegisterOptions::vector_borne_per_mille
constexpr uint64_t kLifeStageStream = 0x6C69'6665'7374'6167ull;  // with RegisterOptions::life_stage_per_mille
constexpr uint64_t kHivStream = 0x6869'7673'7472'6561ull;  // with RegisterOptions::hiv_per_mille
constexpr uint64_t kHealthPromotionStream = 0x7072'6F6D'6F63'696Full;  // with RegisterOptions::health_promotion_per_mille
constexpr uint64_t kNcdStream = 0x6E63'6473'7472'6561ull;  // with RegisterOptions::ncd_per_mille
constexpr std::array<std::string_view, 7> kProgrammeUnits = {"302101", "302305", "301902", "301903",
                                                             "301904", "301905", "301906"};
using reg::kSlots;

// A short text built in place, without allocating.
struct SmallText {
  std::array<char, 24> bytes{};
  size_t size = 0;
  void clear() { size = 0; }
  void append(std::string_view s) {
    for (char c : s) bytes[size++] = c;
  }
  void append_number(uint64_t n) {
    size = static_cast<size_t>(std::to_chars(bytes.data() + size, bytes.data() + bytes.size(), n).ptr - bytes.data());
  }
  std::string_view view() const { return {bytes.data(), size}; }
};

struct Slot {
  char type = ' ';
  std::string_view code;
  std::string_view lab;
};

// One care record as drawn, before it is laid out in a table.
struct Visit {
  // Its page.
  const Establishment* establishment = nullptr;
  int lote = 0;
  int pag = 0;
  int reg = 0;
  int day = 0;
  std::string_view plaza;
  std::string_view care_unit;
  char shift = 'M';
  int page_size = 0;  // records drawn for the page
  // The person.
  bool activity = false;
  SmallText fichafam;
  SmallText dni;
  const Place* residence = nullptr;
  int edad = 0;
  char unit = ' ';
  char sex = ' ';
  char establec = ' ';
  char servicio = ' ';
  std::array<Slot, kSlots> slots{};
  int slot_count = 0;
  std::string_view fi;
  std::string_view et;
  std::string_view batch;  // the year table's nom_lote in place of the lot; empty: the lot
  std::string_view record_unit;  // the year table's cod_servsa in place of the page's; empty: the page's
};

int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// "0" .. "99": lab values of activity sheets (participants) without formatting per record.
const std::array<std::string, 100>& small_numbers() {
  static const std::array<std::string, 100> numbers = [] {
    std::array<std::string, 100> n;
    for (int i = 0; i < 100; ++i) n[i] = std::to_string(i);
    return n;
  }();
  return numbers;
}

// A procedure of the oral-health results report and the labs it is keyed with.
struct OralCode {
  std::string_view code;
  std::vector<std::string_view> labs;
};

const std::vector<OralCode>& oral_codes() {
  static const std::vector<OralCode> codes = {
      {"U510", {"", "", "G"}},
      {"D1310", {"1", "2"}},          {"D0120", {"1", "2"}},          {"D1330", {"1", "2"}},
      {"D1206", {"1", "2"}},          {"D1204", {"1", "2"}},          {"D1110", {"1", "2"}},
      {"D1351", {"1", "2", "3", "4", "FIN"}}, {"U502", {"1", "2", "4"}},
      {"E1311", {"1", "2"}},          {"E1352", {"1", "2", "4", "FIN", "FIG"}},
      {"D3221", {"1"}},               {"40800", {"1"}},               {"D7152", {"1"}},
      {"D0160", {"1"}},               {"D0140", {"1"}},               {"D7111", {"1", "2"}},
      {"D7140", {"1", "2", "FIN"}},   {"E2395", {"1", "2", "3"}},     {"U525", {"1", "3", "FIN"}},
      {"D2330", {"1", "2", "4"}},     {"E2336", {"1", "4", "FIN"}},   {"U529", {"2", "4"}},
      {"D3220", {"1", "2", "FIN"}},   {"U5181", {"1", "2"}},          {"D3230", {"1", "IA", "CA", "TA"}},
      {"D3240", {"IA", "TA"}},        {"D3353", {"1", "IA", "CA", "TA"}}, {"D3351", {"1", "IA", "TA"}},
      {"D3410", {"1"}},               {"D7118", {"1"}},               {"D4210", {"1", "IA", "CA"}},
      {"D3310", {"1", "IA", "TA"}},   {"D3330", {"1", "IA"}},         {"E3322", {"1"}},
      {"D1515", {"1", "IA", "CA"}},   {"D1520", {"1", "IA", "TA"}},   {"D5110", {"IP", "ID", "RI", "PEN", "IN", "1C", "1", "TA"}},
      {"D5120", {"IP", "ID", "RI", "PEN", "IN", "1C"}}, {"D5213", {"IP", "IN", "1C"}}, {"D1526", {"IP", "2", "3"}},
      {"D2799", {""}},                {"E4130", {"1", ""}},           {"E4320", {"1", ""}},
      {"D7210", {"1"}},               {"D7960", {"1", "IA"}},         {"U5337", {"IA"}},
      {"K021", {"1", "2", "3"}},      {"K040", {"1", "2"}},           {"U160", {"SBU", ""}},
  };
  return codes;
}

// Draws the records of a register, page by page.
class VisitSource {
 public:
  VisitSource(uint64_t seed, bool with_invalid)
      : random_(seed), vaccine_random_(seed ^ kVaccineStream), with_invalid_(with_invalid), world_(World::get()), pages_(world_.establishments.size(), 0) {
    for (size_t e = 0; e < world_.establishments.size(); ++e) chosen_.push_back(e);
  }

  // A share of pages at the programme units and of records from the programme cases.
  void with_programmes() { programmes_ = true; }

  // Draws `per_mille` of the records from `cases`, each share on a random stream of its own,
  // so that every other record is drawn as without it.
  void with_share(const std::vector<CheckedCase>& cases, uint32_t per_mille, uint64_t stream) {
    if (per_mille > 0) shares_.push_back({case_pool(cases), Random(stream), per_mille});
  }

  // Monthly records only of the establishments of DISA `disa` (none: all); pages of
  // `page_lines` lines (0: drawn).
  void restrict(const std::string& disa, int page_lines) {
    page_lines_ = page_lines;
    if (disa.empty()) return;
    chosen_.clear();
    for (size_t e = 0; e < world_.establishments.size(); ++e)
      if (world_.establishments[e].disa == disa) chosen_.push_back(e);
    if (chosen_.empty()) throw std::invalid_argument("no establishment of DISA " + disa);
  }

  // Draws `per_mille` of the patients' records as oral-health visits, from a random stream
  // of their own, so that every other record is drawn as without them.
  void with_oral_health(uint32_t per_mille, uint64_t seed) {
    oral_per_mille_ = per_mille;
    oral_ = Random(seed ^ 0x6F72'616C'6865'616Cull);
  }

  // Starts a month: page numbers begin again.
  void start_month(int year, int month) {
    days_ = days_in_month(year, month);
    std::fill(pages_.begin(), pages_.end(), 0);
    visit_.reg = visit_.page_size;  // the next record opens a page
  }

  // The next record. `left` counts the records still to draw in the month, this one included.
  // new_page() tells whether it opened a page.
  const Visit& next(uint64_t left) {
    new_page_ = visit_.reg >= visit_.page_size;
    if (new_page_) draw_page(left);
    ++visit_.reg;
    draw_person();
    if (oral_per_mille_ > 0 && !visit_.activity && oral_.chance(oral_per_mille_)) draw_oral_visit();
    if (oral_per_mille_ > 0 && visit_.activity && oral_.chance(kOralSheetsPerMille)) draw_oral_activity();
    return visit_;
  }
  bool new_page() const { return new_page_; }

 private:
  void draw_page(uint64_t left) {
    Visit& v = visit_;
    const size_t e = chosen_[random_.below(static_cast<uint32_t>(chosen_.size()))];
    v.establishment = &world_.establishments[e];
    const int n = pages_[e]++;
    v.lote = 1 + n / 500;
    v.pag = 1 + n % 500;
    v.reg = 0;
    v.day = random_.between(1, days_);
    v.plaza = v.establishment->staff[random_.below(static_cast<uint32_t>(v.establishment->staff.size()))];
    // Now and then a monthly sheet names nobody, or only zeros.
    if (with_invalid_ && random_.chance(8)) v.plaza = random_.chance(500) ? "00000000000" : "";
    v.care_unit = world_.care_units.draw(random_);
    if (oral_per_mille_ > 0 && oral_.chance(kSchoolPagesPerMille)) v.care_unit = "302305";
    if (programmes_ && random_.chance(50)) v.care_unit = kProgrammeUnits[random_.below(static_cast<uint32_t>(kProgrammeUnits.size()))];
    v.shift = random_.chance(600) ? 'M' : 'T';
    const int lines = page_lines_ > 0 ? page_lines_ : random_.between(8, 25);
    v.page_size = static_cast<int>(std::min<uint64_t>(left, static_cast<uint64_t>(lines)));
  }

  void draw_person() {
    Visit& v = visit_;
    v.activity = random_.chance(50);
    if (v.activity) {
      draw_activity();
      return;
    }
    v.fichafam.clear();
    if (random_.chance(300)) v.fichafam.append("HC");
    v.fichafam.append_number(static_cast<uint64_t>(random_.between(1, 9999999)));
    v.dni.clear();
    if (random_.chance(800)) {
      v.dni.append("PER1");
      v.dni.append_number(static_cast<uint64_t>(random_.between(10000000, 79999999)));
    }
    v.residence = random_.chance(850) ? v.establishment->place
                                      : &world_.places[random_.below(static_cast<uint32_t>(world_.places.size()))];
    draw_age();
    v.sex = random_.chance(580) ? 'F' : 'M';
    draw_conditions();
    static const WeightedPick slot_count = {45, 30, 13, 7, 3, 2};
    // Diagnoses are definitive, presumptive or repeated; procedures and activities are
    // nearly always keyed as definitive.
    static const WeightedPick diagnosis_type = {55, 25, 20};
    static const WeightedPick other_type = {90, 5, 5};
    v.slot_count = static_cast<int>(slot_count.pick(random_)) + 1;
    for (size_t k = 0; k < kSlots; ++k) {
      Slot& s = v.slots[k];
      if (static_cast<int>(k) < v.slot_count) {
        const SlotCode& code = world_.codes.draw(random_);
        s.type = "DPR"[(code.morbidity ? diagnosis_type : other_type).pick(random_)];
        s.code = code.code;
        s.lab = draw_lab(code.lab);
      } else {
        s = Slot{};
      }
    }
    v.fi = world_.financers.draw(random_);
    v.et = world_.ethnicities.draw(random_);
    v.batch = v.record_unit = {};
    const bool checked = random_.chance(kCheckedCasesPerMille);
    if (checked) draw_case(*world_.checked_cases.draw(random_), random_);
    // Drawn on every patient's record, so that the main stream never depends on it.
    const bool vaccination = vaccine_random_.chance(kVaccineCasesPerMille);
    const CheckedCase& vaccine = *world_.vaccine_cases.draw(vaccine_random_);
    if (vaccination && !checked) draw_case(vaccine, vaccine_random_);
    if (programmes_ && random_.chance(kProgrammeCasesPerMille)) draw_case(*programme_case_pool().draw(random_), random_);
    for (Share& share : shares_)
      if (share.random.chance(share.per_mille)) draw_case(*share.pool.draw(share.random), share.random);
  }

  template <class T>
  static const T& any_of(const std::vector<T>& values, Random& random) {
    return values[random.below(static_cast<uint32_t>(values.size()))];
  }
  static char any_of(std::string_view letters, Random& random) {
    return letters[random.below(static_cast<uint32_t>(letters.size()))];
  }

  static const Pool<const CheckedCase*>& programme_case_pool() {
    static const Pool<const CheckedCase*> pool = case_pool(programme_cases());
    return pool;
  }

  // Replaces what case `c` fixes of the patient just drawn: age, slots, and where the case
  // says so sex, financer, fichafam and conditions, each drawn from `random`.
  void draw_case(const CheckedCase& c, Random& random) {
    Visit& v = visit_;
    const AgeBand& band = any_of(c.ages, random);
    v.unit = band.unit;
    v.edad = random.between(band.low, band.high);
    if (!c.sexes.empty()) v.sex = any_of(c.sexes, random);
    v.slot_count = static_cast<int>(c.slots.size());
    for (size_t k = 0; k < kSlots; ++k) {
      if (k < c.slots.size()) {
        const CaseSlot& slot = c.slots[k];
        v.slots[k] = Slot{any_of(slot.types, random), any_of(slot.codes, random), any_of(slot.labs, random)};
      } else {
        v.slots[k] = Slot{};
      }
    }
    if (!c.financers.empty()) v.fi = any_of(c.financers, random);
    if (!c.fichafams.empty()) {
      v.fichafam.clear();
      v.fichafam.append(any_of(c.fichafams, random));
    }
    if (!c.conditions.empty()) {
      const std::string_view pair = any_of(c.conditions, random);
      v.establec = pair[0];
      v.servicio = pair[1];
    }
    if (!c.ethnicities.empty()) v.et = any_of(c.ethnicities, random);
    if (!c.batches.empty()) v.batch = any_of(c.batches, random);
    if (!c.units.empty()) v.record_unit = any_of(c.units, random);
    if (!c.dnis.empty()) {
      const std::string_view dni = any_of(c.dnis, random);
      v.dni.clear();
      if (dni == "N") v.dni.append_number(static_cast<uint64_t>(random.between(10000000, 99999999)));
      else if (dni != "_") v.dni.append(dni);
    }
  }

  std::string_view draw_lab(SlotLab lab) {
    static const WeightedPick visit_number = {3, 70, 15, 8, 4};  // blank now and then, else 1 to 4
    switch (lab) {
      case SlotLab::Any:
        return world_.labs.draw(random_);
      case SlotLab::Visit: {
        const size_t n = visit_number.pick(random_);
        return n == 0 ? std::string_view() : small_numbers()[n];
      }
      case SlotLab::Count:
        return small_numbers()[random_.between(1, 20)];
      case SlotLab::Blank:
        break;
    }
    return {};
  }

  // A group, community or animal activity: no person, the lab values count participants,
  // animals or further activities.
  void draw_activity() {
    Visit& v = visit_;
    v.dni.clear();
    v.residence = v.establishment->place;
    v.edad = 0;
    v.unit = v.sex = v.establec = v.servicio = ' ';
    v.fi = v.et = v.batch = v.record_unit = {};
    v.fichafam.clear();
    for (Slot& s : v.slots) s = Slot{};
    static const WeightedPick sheet = {50, 25, 25};
    switch (sheet.pick(random_)) {
      case 0:
        draw_group_activity();
        break;
      case 1:
        draw_numbered_sheet("AMS04", world_.community_codes, random_.between(1, 2));
        break;
      default:
        draw_numbered_sheet("AAA", world_.animal_codes, 1);
        break;
    }
  }

  // An APP sheet: its place, the activity with its participants, the strategy or life stage
  // it was meant for, and now and then further activities with their own counts.
  void draw_group_activity() {
    Visit& v = visit_;
    v.fichafam.append(world_.app_places.draw(random_));
    int n = 0;
    v.slots[n++] = Slot{'D', world_.app_activities.draw(random_), participants()};
    const std::string_view target = world_.app_targets.draw(random_);
    if (!target.empty()) v.slots[n++] = Slot{'D', target, {}};
    const CodePair& tally = world_.app_tallies.draw(random_);
    for (const std::string_view code : {tally.first, tally.second}) {
      if (!code.empty()) v.slots[n++] = Slot{'D', code, small_numbers()[random_.between(1, 20)]};
    }
    v.slot_count = n;
  }

  void draw_numbered_sheet(std::string_view prefix, const TextPool& codes, int slots) {
    Visit& v = visit_;
    v.fichafam.append(prefix);
    v.fichafam.append_number(static_cast<uint64_t>(random_.between(1, 99)));
    for (int k = 0; k < slots; ++k) v.slots[k] = Slot{'D', codes.draw(random_), participants()};
    v.slot_count = slots;
  }

  std::string_view participants() { return small_numbers()[random_.between(5, 40)]; }

  // An oral-health visit: one to four of the report's procedures with their labs, now and
  // then a marker ("G" for a woman of 12 to 59, else "FIN" or "FIG") in a slot of its own.
  void draw_oral_visit() {
    Visit& v = visit_;
    const auto& codes = oral_codes();
    v.slot_count = oral_.between(1, 4);
    for (size_t k = 0; k < kSlots; ++k) {
      if (static_cast<int>(k) >= v.slot_count) {
        v.slots[k] = Slot{};
        continue;
      }
      const OralCode& c = codes[oral_.below(static_cast<uint32_t>(codes.size()))];
      v.slots[k] = Slot{oral_.chance(950) ? 'D' : 'P', c.code, c.labs[oral_.below(static_cast<uint32_t>(c.labs.size()))]};
    }
    if (oral_.chance(150)) {
      const bool pregnant = v.sex == 'F' && v.unit == 'A' && v.edad >= 12 && v.edad <= 59;
      v.slots[v.slot_count++] = Slot{'D', "D0150", pregnant ? "G" : oral_.chance(700) ? "FIN" : "FIG"};
    }
  }

  // An oral-health group activity: its kind of sheet, C0009 or C0010 with the participants,
  // and U0004.
  void draw_oral_activity() {
    static constexpr std::array<std::string_view, 12> kinds = {"APP140", "APP141", "APP142", "APP143", "APP144", "APP145",
                                                               "APP146", "APP151", "APP152", "APP153", "APP162", "APP166"};
    Visit& v = visit_;
    v.fichafam.clear();
    v.fichafam.append(kinds[oral_.below(kinds.size())]);
    v.fichafam.append_number(static_cast<uint64_t>(oral_.between(1000, 9999)));
    for (Slot& s : v.slots) s = Slot{};
    v.slots[0] = Slot{'D', oral_.chance(600) ? "C0009" : "C0010", small_numbers()[oral_.between(5, 40)]};
    v.slots[1] = Slot{'D', "U0004", {}};
    v.slot_count = 2;
  }

  void draw_age() {
    Visit& v = visit_;
    if (with_invalid_ && random_.chance(15)) {
      switch (random_.below(5)) {
        case 0:
          v.unit = 'D', v.edad = random_.between(30, 45);
          break;
        case 1:
          v.unit = 'M', v.edad = random_.between(12, 20);
          break;
        case 2:
          v.unit = 'A', v.edad = 0;
          break;
        case 3:
          v.unit = ' ', v.edad = random_.between(1, 90);
          break;
        default:
          v.unit = 'X', v.edad = random_.between(1, 90);
          break;
      }
      return;
    }
    static const WeightedPick unit = {5, 7, 88};
    static const WeightedPick band = {12, 13, 15, 22, 28, 10};
    static constexpr std::array<std::array<int, 2>, 6> bands = {
        {{1, 4}, {5, 11}, {12, 17}, {18, 29}, {30, 59}, {60, 99}}};
    switch (unit.pick(random_)) {
      case 0:
        v.unit = 'D', v.edad = random_.between(1, 29);
        break;
      case 1:
        v.unit = 'M', v.edad = random_.between(1, 11);
        break;
      default: {
        const auto& b = bands[band.pick(random_)];
        v.unit = 'A', v.edad = random_.between(b[0], b[1]);
      }
    }
  }

  void draw_conditions() {
    Visit& v = visit_;
    static const WeightedPick condition = {45, 45, 10};
    if (with_invalid_ && random_.chance(5)) {
      v.establec = v.servicio = random_.chance(500) ? ' ' : 'X';
      return;
    }
    v.establec = "NCR"[condition.pick(random_)];
    v.servicio = v.establec == 'N' || random_.chance(800) ? v.establec : 'N';
  }

  Random random_;
  Random oral_{0};
  uint32_t oral_per_mille_ = 0;
  Random vaccine_random_;  // the vaccinations alone draw from it
  bool with_invalid_;
  bool programmes_ = false;
  struct Share {
    Pool<const CheckedCase*> pool;
    Random random;
    uint32_t per_mille;
  };
  std::vector<Share> shares_;  // drawn on the patients' records, after everything else
  const World& world_;
  std::vector<int> pages_;  // pages drawn this month, per establishment
  std::vector<size_t> chosen_;  // the establishments pages are drawn among
  int page_lines_ = 0;
  int days_ = 31;
  bool new_page_ = false;
  Visit visit_;
};

// Collects rows and appends them in chunks, reusing the buffers.
class ChunkedAppender {
 public:
  explicit ChunkedAppender(dbf::Table& table) : table_(table), blank_(table.blank_record()) { chunk_.reserve(kChunk); }

  // A blank row to fill; it is written with its chunk.
  RecordBuffer& next() {
    if (used_ == kChunk) {
      table_.append_all(chunk_);
      used_ = 0;
    }
    if (used_ < chunk_.size()) {
      chunk_[used_].bytes() = blank_.bytes();
    } else {
      chunk_.push_back(blank_);
    }
    return chunk_[used_++];
  }

  // Writes the rows not yet written and flushes the table.
  void finish() {
    chunk_.resize(used_);
    if (!chunk_.empty()) table_.append_all(chunk_);
    chunk_.clear();
    used_ = 0;
    table_.flush();
  }

 private:
  dbf::Table& table_;
  RecordBuffer blank_;
  std::vector<RecordBuffer> chunk_;
  size_t used_ = 0;
};

std::string_view one(const char& c) { return {&c, 1}; }

struct SlotWriter {
  reg::SlotFields fields;
  explicit SlotWriter(const dbf::Table& t) : fields(t) {}
  void fill(RecordBuffer& r, const Visit& v) const {
    for (size_t k = 0; k < static_cast<size_t>(v.slot_count); ++k) {
      r.set_text(fields[k].diagnost, one(v.slots[k].type));
      r.set_text(fields[k].codigo, v.slots[k].code);
      r.set_text(fields[k].labconf, v.slots[k].lab);
    }
  }
};

// The page key of both monthly tables: establishment, year, month, lot and sheet.
struct PageKeyFields {
  Field cod_2000, ano, mes, nom_lote, num_pag;
  explicit PageKeyFields(const dbf::Table& t)
      : cod_2000(t.field("cod_2000")),
        ano(t.field("ano")),
        mes(t.field("mes")),
        nom_lote(t.field("nom_lote")),
        num_pag(t.field("num_pag")) {}
  void fill(RecordBuffer& r, const Visit& v, int year, int month, std::string_view lote) const {
    r.set_text(cod_2000, v.establishment->key);
    r.set_integer(ano, year);
    r.set_integer(mes, month);
    r.set_text(nom_lote, lote);
    r.set_integer(num_pag, v.pag);
  }
};

// What both the monthly record and the year care record say of the person, by the same names.
struct PersonFields {
  Field fichafam, dni, cod_dpto, cod_prov, cod_dist, sexo, establec, servicio;
  explicit PersonFields(const dbf::Table& t)
      : fichafam(t.field("fichafam")),
        dni(t.field("dni")),
        cod_dpto(t.field("cod_dpto")),
        cod_prov(t.field("cod_prov")),
        cod_dist(t.field("cod_dist")),
        sexo(t.field("sexo")),
        establec(t.field("establec")),
        servicio(t.field("servicio")) {}
  void fill(RecordBuffer& r, const Visit& v) const {
    r.set_text(fichafam, v.fichafam.view());
    r.set_text(dni, v.dni.view());
    r.set_text(cod_dpto, v.residence->cod_dpto);
    r.set_text(cod_prov, v.residence->cod_prov);
    r.set_text(cod_dist, v.residence->cod_dist);
    r.set_text(sexo, one(v.sex));
    r.set_text(establec, one(v.establec));
    r.set_text(servicio, one(v.servicio));
  }
};

// Handles of the monthly record table, resolved once.
struct VokaFields {
  PageKeyFields key;
  PersonFields person;
  Field num_reg, dia, edad, tip_edad, mt, fi, et;
  SlotWriter slots;
  explicit VokaFields(const dbf::Table& t)
      : key(t),
        person(t),
        num_reg(t.field("num_reg")),
        dia(t.field("dia")),
        edad(t.field("edad")),
        tip_edad(t.field("tip_edad")),
        mt(t.field("mt")),
        fi(t.field("fi")),
        et(t.field("et")),
        slots(t) {}

  void fill(RecordBuffer& r, const Visit& v, int year, int month, std::string_view lote) const {
    key.fill(r, v, year, month, lote);
    person.fill(r, v);
    r.set_integer(num_reg, v.reg);
    r.set_integer(dia, v.day);
    r.set_integer(edad, v.edad);
    r.set_text(tip_edad, one(v.unit));
    slots.fill(r, v);
    r.set_text(mt, one(v.shift));
    r.set_text(fi, v.fi);
    r.set_text(et, v.et);
  }
};

// Handles of the monthly page table.
struct Vok1Fields {
  PageKeyFields key;
  Field plaza, cod_servsa, tot_reg, mt, st, esta_pag, codif, flagenvio;
  explicit Vok1Fields(const dbf::Table& t)
      : key(t),
        plaza(t.field("plaza")),
        cod_servsa(t.field("cod_servsa")),
        tot_reg(t.field("tot_reg")),
        mt(t.field("mt")),
        st(t.field("st")),
        esta_pag(t.field("esta_pag")),
        codif(t.field("codif")),
        flagenvio(t.field("flagenvio")) {}

  void fill(RecordBuffer& r, const Visit& v, int year, int month, std::string_view lote) const {
    key.fill(r, v, year, month, lote);
    r.set_text(plaza, v.plaza);
    r.set_text(cod_servsa, v.care_unit);
    r.set_integer(tot_reg, v.page_size);
    r.set_text(mt, one(v.shift));
    // A page keyed, coded and sent, as the register leaves a month it hands on.
    for (const Field& f : {st, esta_pag, codif, flagenvio}) r.set_text(f, "1");
  }
};

// Handles of the per-year care table.
struct YearCareFields {
  PersonFields person;
  Field cod_estab, nom_lote, num_pag, num_reg, plaza, fecha, edad, cod_fina, cod_etni, cod_servsa, cod_turno;
  SlotWriter slots;
  explicit YearCareFields(const dbf::Table& t)
      : person(t),
        cod_estab(t.field("cod_estab")),
        nom_lote(t.field("nom_lote")),
        num_pag(t.field("num_pag")),
        num_reg(t.field("num_reg")),
        plaza(t.field("plaza")),
        fecha(t.field("fecha")),
        edad(t.field("edad")),
        cod_fina(t.field("cod_fina")),
        cod_etni(t.field("cod_etni")),
        cod_servsa(t.field("cod_servsa")),
        cod_turno(t.field("cod_turno")),
        slots(t) {}

  void fill(RecordBuffer& r, const Visit& v, int year, int month, std::string_view lote) const {
    person.fill(r, v);
    r.set_text(cod_estab, v.establishment->key);
    r.set_text(nom_lote, v.batch.empty() ? lote : v.batch);
    r.set_integer(num_pag, v.pag);
    r.set_integer(num_reg, v.reg);
    r.set_text(plaza, v.plaza);
    r.set_date(fecha, dbf::Date::from_ymd(year, month, v.day));
    // The import keeps an activity sheet's age as keyed and encodes every other.
    r.set_integer(edad, v.activity ? v.edad : reg::encoded_age(v.edad, one(v.unit)));
    slots.fill(r, v);
    r.set_text(cod_fina, reg::financer_code(v.fi));
    r.set_text(cod_etni, v.et);
    r.set_text(cod_servsa, v.record_unit.empty() ? v.care_unit : v.record_unit);
    r.set_text(cod_turno, one(v.shift));
  }
};

// The lot number as three digits.
struct Lote {
  SmallText text;
  void set(int lote) {
    text.clear();
    if (lote < 100) text.append(lote < 10 ? "00" : "0");
    text.append_number(static_cast<uint64_t>(lote));
  }
};

void check(const RegisterOptions& o) {
  if (o.first_month < 1 || o.last_month > 12 || o.first_month > o.last_month) {
    throw std::invalid_argument("months must lie in 1-12, first before last");
  }
  if (o.year < 1900 || o.year > 2099) throw std::invalid_argument("the year must lie in 1900-2099");
}

// Records of month `month` when `records` are spread over the range.
uint64_t month_share(const RegisterOptions& o, int month) {
  const uint64_t months = static_cast<uint64_t>(o.last_month - o.first_month + 1);
  const uint64_t i = static_cast<uint64_t>(month - o.first_month);
  return o.records / months + (i < o.records % months ? 1 : 0);
}

}  // namespace

void write_first_start_register(const fs::path& dir, int year, int month, uint64_t seed) {
  constexpr uint64_t kRecordsAMonth = 5000;
  constexpr int kQuilmaroYear = 2019, kQuilmaroLastMonth = 3;
  const auto months = [&](int y, int first, int last) {
    write_register(dir, {.year = y, .first_month = first, .last_month = last,
                         .records = kRecordsAMonth * static_cast<uint64_t>(last - first + 1), .seed = seed});
  };
  if (year != kQuilmaroYear) months(kQuilmaroYear, 1, kQuilmaroLastMonth);
  months(year, 1, year == kQuilmaroYear ? std::max(month, kQuilmaroLastMonth) : month);
}

void write_register(const fs::path& dir, const RegisterOptions& options) {
  check(options);
  fs::create_directories(dir);
  write_register_catalogs(dir);
  VisitSource source(options.seed, true);
  source.restrict(options.disa, options.page_lines);
  source.with_oral_health(options.oral_health_per_mille, options.seed);
  const dbf::CreateOptions create = fixtures::month_table_options(fixtures::MonthLayout::DBase);
  for (int month = options.first_month; month <= options.last_month; ++month) {
    dbf::Table voka = dbf::Table::create(dir / reg::voka_file_name(month, options.year), reg::voka_fields(), create);
    dbf::Table vok1 = dbf::Table::create(dir / reg::vok1_file_name(month, options.year), reg::vok1_fields(), create);
    const VokaFields record_fields(voka);
    const Vok1Fields page_fields(vok1);
    ChunkedAppender records(voka), pages(vok1);
    Lote lote;
    source.start_month(options.year, month);
    for (uint64_t left = month_share(options, month); left > 0; --left) {
      const Visit& v = source.next(left);
      lote.set(v.lote);
      if (source.new_page()) page_fields.fill(pages.next(), v, options.year, month, lote.text.view());
      record_fields.fill(records.next(), v, options.year, month, lote.text.view());
    }
    records.finish();
    pages.finish();
  }
}

void write_year_care_table(const fs::path& path, const RegisterOptions& options) {
  check(options);
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  dbf::Table table = dbf::Table::create(path, reg::vok_year_fields());
  const YearCareFields fields(table);
  ChunkedAppender rows(table);
  VisitSource source(options.seed, false);
  source.with_oral_health(options.oral_health_per_mille, options.seed);
  if (options.programmes) source.with_programmes();
  source.with_share(vector_borne_cases(), options.vector_borne_per_mille, options.seed ^ kVectorBorneStream);
  source.with_share(life_stage_cases(), options.life_stage_per_mille, options.seed ^ kLifeStageStream);
  source.with_share(hiv_cases(), options.hiv_per_mille, options.seed ^ kHivStream);
  source.with_share(health_promotion_cases(), options.health_promotion_per_mille, options.seed ^ kHealthPromotionStream);
  source.with_share(ncd_cases(), options.ncd_per_mille, options.seed ^ kNcdStream);
  Lote lote;
  for (int month = options.first_month; month <= options.last_month; ++month) {
    source.start_month(options.year, month);
    for (uint64_t left = month_share(options, month); left > 0; --left) {
      const Visit& v = source.next(left);
      lote.set(v.lote);
      fields.fill(rows.next(), v, options.year, month, lote.text.view());
    }
  }
  rows.finish();
}

}  // namespace vok::synth
