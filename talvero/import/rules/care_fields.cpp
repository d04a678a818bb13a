/*
 * Looks up each field handle by name while the object is built, so a missing field stops the work
 * before a row is read through it.
 */
#include "talvero/import/rules/care_fields.h"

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
    : filter(care), fichafam(care.field("fichafam")), servicio(care.field("servicio")), slots(care) {}

}  // namespace vok::talvero
