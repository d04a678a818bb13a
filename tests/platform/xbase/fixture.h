#pragma once
// Small tables for the xbase tests, built in a fresh temporary folder per test.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::xbase::testing {

// A new empty folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// One value per field, as text: C as stored, N as a number ("" blank), D as "YYYYMMDD",
// L as "T"/"F". A row whose first value is "*" is deleted; its other values follow.
using Rows = std::vector<std::vector<std::string>>;

// Creates the table at `path` with these rows and closes it.
void make_table(const std::filesystem::path& path, const std::vector<dbf::FieldDef>& fields, const Rows& rows,
                dbf::Format format = dbf::Format::DBase3);

// Every live row of the table as its fields' trimmed texts joined with "|"; a null field
// reads "NULL", a number reads as stored, trimmed.
std::vector<std::string> dump(const std::filesystem::path& path);

}  // namespace vok::xbase::testing
