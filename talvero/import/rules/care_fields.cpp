#include "talvero/import/rules/care_fields.h"

#include <string>


namespace vok::talvero {

FilterFields::FilterFields(const dbf::Table& t)
    : cod_estab(t.field("cod_estab")),
      plaza(t.field("plaza")),
      fecha(t.field("fecha")),
      sexo(t.field("sexo")),
      edad(t.field("edad")),
      cod_servsa(t.field("cod_servsa")),
      cod_fina(t.field("cod_fina")),
      cod_etni(t.field("cod_etni")) {}

CareFields::CareFields(const dbf::Table& care)
    : filter(care), fichafam(care.field("fichafam")), servicio(care.field("servicio")) {
  for (int k = 0; k < kSlots; ++k) {
    const std::string n = std::to_string(k + 1);
    slots[k] = {care.field("diagnost" + n), care.field("codigo" + n), care.field("labconf" + n)};
  }
}

}  // namespace vok::talvero
