#pragma once
// The table opener: every module opens its tables by logical name, so that each table
// always lands in the same numbered work area under the same alias, and modules can
// address and relate tables without agreeing on anything else.
//
//   name                  area  alias      file (found without regard to case)
//   "vok", "cod", "for"   1     ladata     <_pathanno>/<name>_<yyyy>.dbf, yyyy of _vmfechaini
//   "disa"                3     disa       <_pathdatos>/disa.dbf with disa.idx
//   "red", "microred", "establec", "dpto", "prov", "dist"            4-9, with .idx
//   "transm"              10    transm     no index
//   "capitulo", "grupo", "categori", "tabdiag"                       11-14, with .idx
//   "mstrpers", "tablaups", "profesio", "etnias", "financia",
//   "tabetnia", "etareo", "tabvar"                                   16-23, with .idx
//   "reporte" 31 and "item_000" 33 without index, "grup_000" 32 with grup_000.idx,
//   "establec3" 34 without index.
//
// Every table opens shared; a catalog's alias is its name. Index files are the program's
// own (dbf::Index::save), loaded as the area's order.

#include <string_view>

#include "platform/xbase/work_area.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The year tables' area and alias.
inline constexpr int kLadataArea = 1;
inline constexpr std::string_view kLadata = "ladata";

// Opens the table of logical name `ltabla` (any case) in its work area, closing what the
// area held, and leaves that area selected; returns true.
// A year table that does not exist: shows "El Año <yyyy>, no ha sido importado ni
// procesado" in the status window without waiting, sets session.ended_early and returns
// false; work area 1 and the current area stay as they were. A name the opener does not know: false, nothing
// opened, no message.
// Throws dbf::TableError when a catalog or its index file is missing or unreadable (the
// area is then left closed).
bool opendbf(Session& session, std::string_view ltabla);

// Opens the catalog `name` of Datos (<name>.dbf, with <name>.idx as its order when
// `indexed`) shared in work area `area` under the alias `name`, and selects that area.
// Throws dbf::TableError as opendbf() does.
xbase::WorkArea& open_catalog(Session& session, int area, std::string_view name, bool indexed);

// Opens the year table `lbd` ("vok", "cod" or "for", any case) as ladata with the
// catalogs establec, tabetnia and mstrpers, relates ladata to them (cod_estab, cod_etni
// and plaza through each catalog's index), sets FilterCad() as ladata's filter, puts
// ladata on its first row that passes and selects it; returns true.
// When the year table does not exist, returns false as opendbf() does and opens no
// catalog. Throws std::invalid_argument for a name that is no year table, and
// dbf::TableError as opendbf() does.
bool AbrirBD(Session& session, std::string_view lbd);

// Closes every open table when it goes: a report leaves none open, however it ends.
class AllTablesClosed {
 public:
  explicit AllTablesClosed(Session& session) : session_(session) {}
  AllTablesClosed(const AllTablesClosed&) = delete;
  AllTablesClosed& operator=(const AllTablesClosed&) = delete;
  ~AllTablesClosed() { session_.areas.close_all(); }

 private:
  Session& session_;
};

// Closes mstrpers, tabetnia, establec and ladata, in that order.
// Throws std::logic_error, closing nothing, when one of them is not open.
void CerrarBD(Session& session);

}  // namespace vok::talvero
