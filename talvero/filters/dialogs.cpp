/*
 * Maps each picker to its form name as text, spelled like its enumerator.
 */
#include "talvero/filters/dialogs.h"

namespace vok::talvero {

std::string_view picker_name(Picker picker) {
  // Without a default case, compilers that check switches can warn when a new Picker has no name
  // here. The empty name after the switch is reached only by a value outside the enumerators.
  switch (picker) {
    case Picker::hdisa: return "hdisa";
    case Picker::hred: return "hred";
    case Picker::hmicrred: return "hmicrred";
    case Picker::hestable: return "hestable";
    case Picker::hdpto: return "hdpto";
    case Picker::hprov: return "hprov";
    case Picker::hdist: return "hdist";
    case Picker::hrhdpto: return "hrhdpto";
    case Picker::hrhprov: return "hrhprov";
    case Picker::hrhdist: return "hrhdist";
    case Picker::hservicios: return "hservicios";
    case Picker::hgrupoprofesional: return "hgrupoprofesional";
    case Picker::hpersonal: return "hpersonal";
    case Picker::hfinanciador: return "hfinanciador";
    case Picker::hgrupoetnico: return "hgrupoetnico";
    case Picker::hetnia: return "hetnia";
    case Picker::hcapitulo: return "hcapitulo";
    case Picker::hgrupom: return "hgrupom";
    case Picker::hcategori: return "hcategori";
  }
  return {};
}

}  // namespace vok::talvero
