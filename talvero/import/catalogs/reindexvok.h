#pragma once
// The catalog rebuild: the local catalogs in Datos\ made anew from the register's catalogs.

#include "platform/dbf/transaction.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Rebuilds every local catalog from the register's data folder _vmpathvokdat, and the
// index files of the shipped tables bypass, etareo and grup_000, step by step, each step
// announced in the status window ("Reindexando Capitulo.dbf...") until the next, and ends
// with "Terminado la reindexacion de tablas". A source that is missing or unreadable is
// named in the status window and its local catalog is left as it was; the other steps go
// on (rebuild_catalog). Every new file is put in place at the end, in one transaction, so
// an error or a crash halfway leaves every catalog as it was. When _vmpathvokdat names no
// folder, shows "No existe la carpeta " followed by it for 10 seconds and changes nothing;
// when the folder holds none of the register's catalogs, says so once, likewise.
// True when every step was done; false when the folder or a source was missing.
// Throws as rebuild_catalog() does.
bool reindexvok(Session& session);

// Rebuilds the staff catalog mstrpers without its fixed first row, as the monthly import
// leaves it, within the import's `transaction`; false, with the old catalog kept, when the
// register's mstrpers can't be read.
bool rebuild_staff_catalog(Session& session, dbf::Transaction& transaction);

}  // namespace vok::talvero
