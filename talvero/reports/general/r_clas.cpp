/*
 * Supplies ClassReport with what sets one code class apart: the class number, the second title and
 * the fields behind a row's code and description. ClasReport looks the class up once, when it is
 * built, and its overrides answer from that entry.
 */
#include "talvero/reports/general/r_clas.h"

#include "talvero/reports/general/diagnosis_report.h"

namespace vok::talvero {
namespace {

class ClasReport final : public ClassReport {
 public:
  ClasReport(Session& session, std::string_view cclase)
      : ClassReport(session, cclase, RowTriplets::None), class_(find(cclase)) {
    // For an unknown class the titles keep their defaults, and titles() returns null instead of
    // them.
    if (class_ != nullptr) titles_ = {{}, class_->titulo2, "DESCRIPCIÓN"};
  }
  static bool has_class(std::string_view cclase) { return find(cclase) != nullptr; }

 private:
  struct CodeClass {
    std::string_view cclase;
    std::string_view titulo2;
  };
  static constexpr CodeClass kClasses[] = {
      {"2", "ACTIVIDADES / PROCEDIMIENTOS CLASE 2"}, {"3", "ACTIVIDADES / PROCEDIMIENTOS CLASE 3"},
      {"4", "PROCEDIMIENTOS REALIZADOS (CLASE 4)"},  {"5", "ACTIVIDADES / PROCEDIMIENTOS CLASE 5"},
      {"6", "ACTIVIDADES EN ANIMALES (CLASE 6)"},    {"7", "ACTIVIDADES DE SALUD (CLASE 7)"},
  };
  static const CodeClass* find(std::string_view cclase) {
    for (const CodeClass& c : kClasses)
      if (c.cclase == cclase) return &c;
    return nullptr;
  }

  const Titles* titles() const override { return class_ == nullptr ? nullptr : &titles_; }
  // Requires a known class: class_ is not tested here, so it may be called only when titles() is
  // not null.
  std::string_view clase() const override { return class_->cclase; }
  RowCodes row_codes() const override { return {"diag", {}, "descrip"}; }

  const CodeClass* class_;  // null when the argument is no class of the report
  Titles titles_;
};

}  // namespace

void r_clas(Session& session, std::string_view cclase) { ClasReport(session, cclase).run(); }

bool r_clas_variant(std::string_view cclase) { return ClasReport::has_class(cclase); }

}  // namespace vok::talvero
