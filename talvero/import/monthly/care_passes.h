#pragma once
// The passes of the import that follow the care pass: the diagnosis rows (cod_<yyyy>) and
// the rule cells (for_<yyyy>) of each care record of the month, worked out as the care
// pass lays the record out, in the same part of the same block, so that the month is
// read once. Their rows are appended in the order GeneraCod and GeneraFor append them.

#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/transaction.h"
#include "talvero/import/import_month.h"
#include "talvero/import/monthly/genera_cod.h"
#include "talvero/import/monthly/genera_vok.h"
#include "talvero/import/rules/append_behind.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/import/rules/rule_pass.h"
#include "talvero/import/rules/rule_set.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class CarePasses final : public CareFollower {
 public:
  // Prepares the month's replacements of cod_<yyyy> and for_<yyyy> in `transaction` and
  // loads the rules, for the care records of `care`'s layout. Shows nothing. Throws as
  // GeneraCod and GeneraFor do. REQUIRES: `session` and `transaction` outlive this object.
  CarePasses(Session& session, const ImportMonth& month, const dbf::Table& care, dbf::Transaction& transaction);
  CarePasses(const CarePasses&) = delete;
  CarePasses& operator=(const CarePasses&) = delete;

  void begin(size_t parts) override;
  void follow(size_t part, const dbf::Row& care_row) override;
  void hand_over() override;

  // After the care pass: shows the statuses and progress of the diagnosis pass and of the
  // rule pass, as GeneraCod and GeneraFor show them, and makes both tables' new rows
  // durable. The tables change when the transaction commits: keep this object until then.
  void finish();

 private:
  struct alignas(64) Part {
    dbf::RecordBuffer diagnosis;  // the diagnosis row being laid out
    std::string diagnoses;        // this block's diagnosis rows, end to end
    std::unique_ptr<RulePass> rules;
    uint32_t followed = 0;
  };

  Session& session_;
  const ImportMonth& month_;
  const dbf::Table& care_;
  MonthReplacement cod_;
  MonthReplacement cells_;
  const RuleSet rules_;
  const DiagnosisRows diagnosis_rows_;
  std::vector<Part> parts_;
  std::unique_ptr<AppendBehind> cod_rows_, cell_rows_;
  uint32_t followed_ = 0;  // care records handed over
};

}  // namespace vok::talvero
