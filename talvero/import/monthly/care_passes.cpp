/*
 * Works out diagnosis rows and rule cells from each care record while the care pass lays it out,
 * so that both year tables are filled from one reading. begin() must come first, as it makes the
 * parts and the two appenders; follow() then writes to its own part alone, and hand_over() empties
 * the parts in order into the appenders.
 */
#include "talvero/import/monthly/care_passes.h"

#include "talvero/import/rules/rule_engine.h"

namespace vok::talvero {

CarePasses::CarePasses(Session& session, const ImportMonth& month, const dbf::Table& care,
                       dbf::Transaction& transaction)
    : session_(session),
      month_(month),
      care_(care),
      cod_(replace_month(session, month, "cod", transaction)),
      cells_(replace_month(session, month, "for", transaction)),
      rules_(load_import_rules(session.state)),
      diagnosis_rows_(care, cod_.table()) {}

void CarePasses::begin(size_t parts) {
  parts_.clear();
  for (size_t k = 0; k < parts; ++k)
    parts_.push_back({cod_.table().blank_record(), {}, std::make_unique<RulePass>(rules_, care_, cells_.table()), 0});
  cod_rows_ = std::make_unique<AppendBehind>(cod_);
  cell_rows_ = std::make_unique<AppendBehind>(cells_);
}

void CarePasses::follow(size_t part, const dbf::Row& care_row) {
  Part& p = parts_[part];
  ++p.followed;
  diagnosis_rows_.add(care_row, p.diagnosis, p.diagnoses);
  p.rules->process(care_row);
}

void CarePasses::hand_over() {
  // Part order becomes the order of the rows in both tables, so the parts have to be emptied one
  // after another.
  for (Part& p : parts_) {
    followed_ += p.followed;
    p.followed = 0;
    cod_rows_->append(std::move(p.diagnoses));
    p.diagnoses = cod_rows_->spare();
    std::string cells = cell_rows_->spare();
    cells.assign(p.rules->gathered());
    cell_rows_->append(std::move(cells));
    p.rules->take_cells();
  }
}

void CarePasses::finish() {
  if (!cod_rows_) begin(0);  // a month without records: the tables get none
  say_diagnosis_pass(session_);
  // With 4,500 records followed, this shows 2,000 and then 4,000; the last 500 get no message.
  say_diagnosis_progress(session_, month_, 0, followed_);
  cod_rows_->finish();
  cod_.finish();
  session_.ui.status("Procesando los archivos de origen");
  say_rule_progress(session_, 0, followed_, followed_);
  cell_rows_->finish();
  cells_.finish();
}

}  // namespace vok::talvero
