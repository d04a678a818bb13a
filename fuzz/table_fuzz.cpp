// libFuzzer target: any bytes given as a table file must open cleanly or fail with
// TableError, and every field of every row of a table that opens must read in bounds.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vok-fuzz-" + std::to_string(::getpid()) + ".dbf");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    vok::dbf::Table t = vok::dbf::Table::open(path, vok::dbf::Access::ReadOnly);
    double sink = 0;
    for (uint32_t i = 0; i < t.record_count() && i < 1000; ++i) {
      const vok::dbf::Row r = t.row(i);
      for (size_t f = 0; f < t.fields().size(); ++f) {
        const vok::dbf::Field h = t.field(f);
        sink += r.number(h) + static_cast<double>(r.date(h).serial()) + (r.logical(h) ? 1 : 0) +
                (r.is_null(h, t.null_flags_field()) ? 1 : 0) + static_cast<double>(r.raw(h).size());
      }
    }
    if (!t.fields().empty() && t.record_count() < 1000) {
      const vok::dbf::Index ix = vok::dbf::Index::build(t, t.fields()[0].name);
      sink += static_cast<double>(ix.size());
    }
    if (sink == -1) std::puts("");
  } catch (const vok::dbf::TableError&) {
  }
  return 0;
}
