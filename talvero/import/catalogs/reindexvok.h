#pragma once
// The catalog rebuild: the local catalogs in Datos\ made anew from the register's catalogs.

#include "talvero/shell/session.h"

namespace vok::talvero {

// Rebuilds every local catalog from the register's data folder _vmpathvokdat, and the
// index files of the shipped tables bypass, etareo and grup_000.
void reindexvok(Session& session);

}  // namespace vok::talvero
