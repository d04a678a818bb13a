// Malaria: the malaria codes and R509 with the activity codes recorded with them, and the
// confirmed cases by code and age bracket, in the layout of the period end's year: to 2015
// "Reporte Malaria 2015", from 2016 "Reporte Malaria 2016", sheet "Hoja1" of either.
#include "rule_tables/r_malaria_fto_2015.h"
#include "rule_tables/r_malaria_fto_2016.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {
namespace {

constexpr std::string_view a = "malaria_act";

VectorLayout layout_2015() {
  return {2014, "Reporte Malaria 2015", rule_tables::r_malaria_fto_2015_name, rule_tables::r_malaria_fto_2015,
          {"G7", "E6", "G8", "O95"},
          joined({cell_list(a, 1, 1, {"I18", "I22", "I24", "I28", "I30", "I38", "I42", "I46", "I48", "I52", "I54"}),
                  cell_list(a, 12, 1, {"P20", "P22", "P26", "P28", "P32", "P34", "P38"}),
                  {cell_block(a, 20, 23, 1, 6, "K62"), cell_block(a, 24, 24, 1, 6, "K67"),
                   cell_block(a, 25, 26, 3, 6, "M70"), cell_block(a, 27, 29, 1, 6, "K74")},
                  cell_list(a, 30, 1, {"I84", "I87", "I88"}), cell_list(a, 30, 2, {"K84", "K87", "K88"}),
                  cell_list(a, 33, 1, {"I91"})})};
}

VectorLayout layout_2016() {
  return {2016, "Reporte Malaria 2016", rule_tables::r_malaria_fto_2016_name, rule_tables::r_malaria_fto_2016,
          {"G6", "F5", "G7", "O95"},
          joined({cell_list(a, 1, 1, {"I17", "I21", "I23", "I27", "I29", "I37", "I41", "I45", "I47", "I51", "I53"}),
                  cell_list(a, 12, 1, {"S19", "S21", "S25", "S27", "S31"}), cell_list(a, 18, 1, {"S37"}),
                  {cell_block(a, 20, 24, 1, 10, "K64"), cell_block(a, 25, 26, 4, 10, "N70"),
                   cell_block(a, 27, 29, 1, 10, "K73")},
                  cell_list(a, 30, 1, {"I82", "I86", "I87"}), cell_list(a, 30, 2, {"L82", "L86", "L87"}),
                  cell_list(a, 33, 1, {"I90", "AB25", "AB27"}),
                  {cell_block(a, 36, 43, 1, 10, "AB65"), cell_block(a, 44, 45, 1, 10, "AB79")}})};
}

}  // namespace

const VectorMember& r_malaria_fto_member() {
  static const VectorMember member{"r_malaria_fto", a, 45, 10, "Hoja1", {".XLT", ".XLTX"},
                                   {layout_2015(), layout_2016()}};
  return member;
}

void r_malaria_fto(Session& session) { run_vector_report(session, r_malaria_fto_member()); }

}  // namespace vok::talvero
