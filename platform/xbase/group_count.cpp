/*
 * Groups rows by sorting them on their encoded key fields and measuring the runs of equal keys.
 * The variant that writes a table turns each group into one record, taking the key columns from
 * the group's first row and adding the count.
 */
#include "platform/xbase/group_count.h"

#include "platform/xbase/sorted_keys.h"
#include "platform/xbase/table_writer.h"

namespace vok::xbase {

std::vector<GroupCount> group_count(const dbf::Table& table, const std::vector<std::string>& key_fields) {
  std::vector<dbf::Field> fields;
  KeyEncoder encoder(table);
  for (const std::string& name : key_fields) {
    fields.push_back(table.field(name));
    encoder.add(fields.back(), false, 0, fields.back().null_bit >= 0);
  }
  const SortedKeys sorted(table, encoder);
  std::vector<GroupCount> groups;
  for (size_t i = 0; i < sorted.size();) {
    // For sorted keys A, A, B the first run ends at 2 and counts 2, then the next starts at 2 and
    // counts 1.
    size_t end = i + 1;
    while (end < sorted.size() && sorted.key_at(end) == sorted.key_at(i)) ++end;
    GroupCount g{{}, sorted.row_at(i), static_cast<uint32_t>(end - i)};
    // The raw key bytes come from the table, not from the encoded sort key, which serves only for
    // ordering and comparing.
    const dbf::Row row = table.row(g.first_row);
    for (const dbf::Field& f : fields) g.key += row.raw(f);
    groups.push_back(std::move(g));
    i = end;
  }
  return groups;
}

uint32_t group_count_to(const dbf::Table& table, const std::vector<std::string>& key_fields,
                        const std::string& count_field, const std::filesystem::path& dest) {
  std::vector<dbf::FieldDef> defs;
  for (const std::string& name : key_fields) defs.push_back(table.fields()[table.field(name).index]);
  defs.push_back(dbf::FieldDef::numeric(count_field, 10));
  TableWriter writer(dest, defs, {.format = table.format(), .codepage = table.codepage()});
  const dbf::Table& out = writer.table();
  std::vector<ColumnCopy> columns;
  for (size_t i = 0; i < key_fields.size(); ++i) columns.emplace_back(table, table.field(key_fields[i]), out, out.field(i));
  // The count was appended after the key fields, so its index equals their number.
  const dbf::Field count = out.field(key_fields.size());
  for (const GroupCount& g : group_count(table, key_fields)) {
    dbf::RecordBuffer& record = writer.blank_row();
    const dbf::Row row = table.row(g.first_row);
    for (const ColumnCopy& c : columns) c.copy(row, record);
    record.set_integer(count, g.count);
    writer.append(record);
  }
  writer.commit();
  return writer.rows();
}

}  // namespace vok::xbase
