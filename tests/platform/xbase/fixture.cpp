/*
 * Turns rows of text into dBASE tables and reads tables back as lines of text, so that a test can
 * state its input and its expected output as string literals. make_table converts each text by the
 * type of its field and has closed the table when it returns, so the test can reopen the file by
 * its path. dump goes the other way for the rows that a scan visits. TempDir holds the folder for
 * these files as long as the object lives.
 */
#include "fixture.h"

#include <random>
#include <stdexcept>

#include "platform/dbf/compare.h"

namespace vok::xbase::testing {

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("vok_xbase_" + std::to_string(rd()));
    // False means that the folder already exists, so a taken name leads to another number instead
    // of a shared folder.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void make_table(const std::filesystem::path& path, const std::vector<dbf::FieldDef>& fields, const Rows& rows,
                dbf::Format format) {
  dbf::Table t = dbf::Table::create(path, fields, {.format = format});
  std::vector<uint32_t> deleted;
  for (const auto& values : rows) {
    dbf::RecordBuffer r = t.blank_record();
    size_t v = 0;
    if (!values.empty() && values[0] == "*") {
      // The count before the append is the number this row will get, since rows count from 0. The
      // mark is set after all rows are in.
      deleted.push_back(t.record_count());
      v = 1;
    }
    // After a "*", v runs one ahead of i: {"*", "C", "1", "M"} puts "C" in field 0. Fields beyond
    // the last value stay as blank_record() made them.
    for (size_t i = 0; i < fields.size() && v < values.size(); ++i, ++v) {
      const dbf::Field f = t.field(i);
      const std::string& value = values[v];
      switch (f.type) {
        case dbf::type::Numeric:
          if (!value.empty()) r.set_number(f, std::stod(value));
          break;
        case dbf::type::Date:
          r.set_date(f, dbf::Date::from_dtos(value));
          break;
        case dbf::type::Logical:
          r.set_logical(f, value == "T");
          break;
        default:
          r.set_text(f, value);
      }
    }
    t.append(r);
  }
  for (uint32_t recno : deleted) t.set_deleted(recno, true);
  t.flush();
}

std::vector<std::string> dump(const std::filesystem::path& path) {
  const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
  std::vector<std::string> out;
  t.scan([&](const dbf::Row& row) {
    std::string line;
    for (size_t i = 0; i < t.fields().size(); ++i) {
      const dbf::Field f = t.field(i);
      if (i) line += '|';
      line += row.is_null(f, t.null_flags_field()) ? std::string("NULL") : std::string(dbf::trim(row.raw(f)));
    }
    out.push_back(line);
  });
  return out;
}

}  // namespace vok::xbase::testing
