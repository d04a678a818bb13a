/*
 * Limits the table in work area 11 to the current period and scope, relating it to establec first
 * because the filter is built over both.
 */
#include "talvero/framework/set_filter_d.h"

#include <stdexcept>

#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"

namespace vok::talvero {

void SetFilterD(Session& session) {
  xbase::WorkArea& data = session.areas.area(kSetFilterDDataArea);
  if (!data.is_open()) throw std::logic_error("SetFilterD: work area 11 has no table open");
  xbase::WorkArea& establec = open_catalog(session, kSetFilterDEstablecArea, "establec", true);
  data.relate(establec, "cod_estab");
  data.set_filter(period_and_scope(session.state, data.table(), establec));
  // The row current before the filter was set may not pass it.
  data.go_top();
  session.areas.select(kSetFilterDDataArea);
}

}  // namespace vok::talvero
