/*
 * Tallies the outcome of the month's checks and writes the totals into the question put to the
 * user before the import goes on. Counts can be gathered record by record or summed from separate
 * tallies, in whatever order.
 */
#include "talvero/import/monthly/validation_counts.h"

#include <fmt/format.h>

#include "talvero/import/monthly/number_picture.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kCountPicture = "##,###,###.";
constexpr std::string_view kSharePicture = "###.##";

// The picture ends in a point, so 1234 reads "1,234."; from 100,000,000 up the count shows as
// asterisks.
std::string count(uint32_t n) { return picture_number(n, kCountPicture); }

}  // namespace

void ValidationCounts::add(const CheckedRecord& record) {
  ++read;
  staff_errors += record.staff_error;
  age_errors += record.age_error;
  date_errors += record.date_error;
  // Adds 0 to 4 for one record, so this total can exceed the number of records read.
  other_errors += static_cast<uint32_t>(record.other_errors);
  // Counts a record once however many checks it fails: a blank plaza and a blank fi add one staff
  // error, one other error and one discarded record. The error totals therefore need not sum to
  // this.
  discarded += !record.valid();
}

void ValidationCounts::add(const ValidationCounts& other) {
  read += other.read;
  staff_errors += other.staff_errors;
  age_errors += other.age_errors;
  date_errors += other.date_errors;
  other_errors += other.other_errors;
  discarded += other.discarded;
}

std::string observed_records_text(const ValidationCounts& c) {
  // Multiplied as double, so a large count can't overflow: 3 valid of 4 gives 75, shown as "
  // 75.00". With no records read the quotient is not finite and the picture shows six asterisks.
  const double share = static_cast<double>(c.valid()) * 100.0 / static_cast<double>(c.read);
  return fmt::format(
      "TOTAL: {} Registros VokA\r"
      "\r"
      "---> Errores en Plaza   : {}\r"
      "---> Errores en Edad    : {}\r"
      "---> Errores en Fecha   : {}\r"
      "---> Otros Errores      : {} (Financiador, Etnia, Establec, Servicio)\r"
      "------------------------------------------\r"
      "Registros Descartados : {}\r"
      "Registros Válidos     : {}  ({}%)\r"
      "\r"
      "Se recomienda corregir las observaciones en el sistema VOK\r"
      "\r"
      "El Proceso seguidamente mostrará los Registros Observados...\r"
      "Aún así, Usted puede continuar con el proceso de acumulación\r"
      "descartando los registros observados. ¿Desea Continuar con el Proceso? ",
      count(c.read), count(c.staff_errors), count(c.age_errors), count(c.date_errors), count(c.other_errors),
      count(c.discarded), count(c.valid()), picture_number(share, kSharePicture));
}

}  // namespace vok::talvero
