#pragma once
// The dialogs the scope and filter procedures open: the catalog pickers, the period dialog
// and the age-group chooser. The Qt dialogs implement it; tests answer as told.

#include <string>
#include <string_view>

namespace vok::talvero {

// The catalog pickers, under their form names.
enum class Picker {
  hdisa,
  hred,
  hmicrred,
  hestable,
  hdpto,
  hprov,
  hdist,
  hrhdpto,  // residence department: as hdpto
  hrhprov,  // residence province: as hprov
  hrhdist,  // residence district: as hdist
  hservicios,
  hgrupoprofesional,
  hpersonal,
  hfinanciador,
  hgrupoetnico,
  hetnia,
  hcapitulo,
  hgrupom,
  hcategori,
};

// The form name of `picker` ("hdisa" ...).
std::string_view picker_name(Picker picker);

class FilterDialogs {
 public:
  virtual ~FilterDialogs() = default;

  // Opens `picker` modally; returns the chosen row's fields at their stored widths joined
  // by ";", or the empty text when the user closed it without a choice.
  virtual std::string open_picker(Picker picker) = 0;
  // Opens the period dialog `hperiodo` modally; true ("OK") when it stored a new period in
  // _vmfechaini and _vmfechafin.
  virtual bool open_period() = 0;
  // Opens the age-group chooser `hetareox` modally; it changes the settings itself.
  virtual void open_age_groups() = 0;
};

}  // namespace vok::talvero
