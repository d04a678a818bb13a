/*
 * Runs the morbidity report at one of four code levels. The report code picks an entry of a
 * constant table, which supplies the second title and the fields that name a row; counting and
 * writing are left to the ClassReport base. The constructor and the variant test use the same
 * lookup, so they can't disagree on which codes exist.
 */
#include "talvero/reports/general/r_morb.h"

#include "talvero/reports/general/diagnosis_report.h"

namespace vok::talvero {
namespace {

class MorbReport final : public ClassReport {
 public:
  MorbReport(Session& session, std::string_view creporte)
      : ClassReport(session, creporte, RowTriplets::BySex), level_(find(creporte)) {
    if (level_ != nullptr) titles_ = {"M O R B I L I D A D", level_->titulo2, "MORBILIDAD"};
  }
  static bool has_level(std::string_view creporte) { return find(creporte) != nullptr; }

 private:
  struct Level {
    std::string_view creporte;
    std::string_view titulo2;
    RowCodes codes;
  };
  static constexpr Level kLevels[] = {
      {"10301", "MORBILIDAD GENERAL POR CAPITULOS SEGÚN GRUPO ETAREO Y SEXO", {"cod_cap", "capitulo", "desc_cap"}},
      {"10302", "MORBILIDAD GENERAL POR GRUPOS SEGÚN GRUPO ETAREO Y SEXO", {"cod_gru", "grupo", "desc_gru"}},
      {"10303", "MORBILIDAD GENERAL POR CATEGORIAS SEGÚN GRUPO ETAREO Y SEXO", {"cod_cat", "categori", "desc_cat"}},
      {"10304", "MORBILIDAD GENERAL POR SUBCATEGORIAS SEGÚN GRUPO ETAREO Y SEXO", {"diag", {}, "descrip"}},
  };
  static const Level* find(std::string_view creporte) {
    for (const Level& l : kLevels)
      if (l.creporte == creporte) return &l;
    return nullptr;
  }

  // Null for an unknown report code. row_codes() reads level_ without a test, so it may be called
  // only when this gives titles.
  const Titles* titles() const override { return level_ == nullptr ? nullptr : &titles_; }
  std::string_view clase() const override { return "1"; }
  RowCodes row_codes() const override { return level_->codes; }

  const Level* level_;  // null when the argument is no report code
  Titles titles_;
};

}  // namespace

void r_morb(Session& session, std::string_view creporte) { MorbReport(session, creporte).run(); }

bool r_morb_variant(std::string_view creporte) { return MorbReport::has_level(creporte); }

}  // namespace vok::talvero
