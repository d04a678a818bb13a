/*
 * Exercises the table engine through real files in a temporary folder: writing and reopening,
 * deletion marks, copies, structure changes, null flags, staged appends and locking. Most tests
 * share one five-field layout, fill it through append_samples and compare the live rows through
 * codes(). Where the state on disk matters, a table is closed or opened a second time, so that the
 * check reads the file and not the memory of the writer. Other tests damage, cut or enlarge the
 * file directly, or kill a process in the middle of a pack, to show what a reader then finds.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::dbf {
namespace {

using fixtures::TempFolder;

// A record of this layout is 1 + 9 + 3 + 8 + 8 + 1 = 30 bytes, counting the deletion mark in
// front. The test of an interrupted append relies on that length.
const std::vector<FieldDef> kFields = {FieldDef::character("cod_estab", 9), FieldDef::numeric("edad", 3),
                                       FieldDef::numeric("valor", 8, 2), FieldDef::date("fecha"),
                                       FieldDef::logical("activo")};

struct Sample {
  std::string cod;
  int edad;
  double valor;
  Date fecha;
  bool activo;
};

// Fields are looked up once, by name in either case, and the finished records go to the table in a
// single append_all call. The table must have the fields of kFields; further ones stay blank.
void append_samples(Table& t, const std::vector<Sample>& rows) {
  const Field cod = t.field("cod_estab"), edad = t.field("EDAD"), valor = t.field("valor"), fecha = t.field("fecha"),
              activo = t.field("activo");
  std::vector<RecordBuffer> batch;
  for (const Sample& s : rows) {
    RecordBuffer r = t.blank_record();
    r.set_text(cod, s.cod);
    r.set_integer(edad, s.edad);
    r.set_number(valor, s.valor);
    r.set_date(fecha, s.fecha);
    r.set_logical(activo, s.activo);
    batch.push_back(std::move(r));
  }
  t.append_all(batch);
}

// scan passes over deleted rows, so the list shows live rows in table order. Codes keep their
// padding to nine characters: A comes back as A and eight blanks.
std::vector<std::string> codes(const Table& t) {
  std::vector<std::string> out;
  const Field cod = t.field("cod_estab");
  t.scan([&](const Row& r) { out.emplace_back(r.text(cod)); });
  return out;
}

// Whole numbers take a path of their own; they must read exactly as set_number lays them out,
// at every width, too wide ones included.
TEST(RecordBuffer, WholeNumbersAreLaidOutAsNumbersAre) {
  // The values sit on both sides of a change in digit count, such as 9 and 10 or 999999999 and
  // 1000000000, with negatives that need one more column for the sign. The last has 12 digits and
  // just fills the widest field tried when there are no decimals.
  const std::vector<int64_t> values = {0, 1, 9, 10, -1, -9, -10, 99, 100, 2019, -12345, 999999999, -999999999,
                                       1000000000, -1000000000, 123456789012};
  for (const char t : {type::Numeric, type::Float})
    for (uint16_t length = 0; length <= 12; ++length)
      for (const uint8_t decimals : {0, 2})
        for (const int64_t value : values) {
          Field f;
          f.type = t;
          // The field starts at byte 1 of a buffer two bytes longer than itself, which leaves an x
          // on either side. With length 3 the buffer is 5 bytes and the field is bytes 1 to 3, so
          // a write outside it by one of the two setters shows up as a difference.
          f.offset = 1;
          f.length = length;
          f.decimals = decimals;
          RecordBuffer by_integer(std::string(length + 2, 'x')), by_number(std::string(length + 2, 'x'));
          by_integer.set_integer(f, value);
          // The conversion loses nothing, as the values are far below 2^53, up to which a double
          // holds whole numbers exactly.
          by_number.set_number(f, static_cast<double>(value));
          EXPECT_EQ(by_integer.bytes(), by_number.bytes()) << value << " in " << length << "," << int{decimals};
        }
}

TEST(Table, WrittenRowsReadBackAfterReopen) {
  TempFolder dir;
  // 105 fills its three-digit field, the second amount is negative, and Date() stands for an empty
  // date.
  const std::vector<Sample> rows = {{"000006208", 105, 12.5, Date::from_ymd(2019, 3, 15), true},
                                    {"000000001", 0, -3.25, Date(), false}};
  {
    Table t = Table::create(dir / "t.dbf", kFields);
    append_samples(t, rows);
  }
  Table t = Table::open(dir / "t.dbf", Access::ReadOnly);
  EXPECT_EQ(t.version_byte(), 0x03);
  EXPECT_EQ(t.format(), Format::DBase3);
  EXPECT_EQ(t.codepage(), Codepage::CP1252);
  ASSERT_EQ(t.record_count(), 2u);
  ASSERT_EQ(t.fields().size(), 5u);
  EXPECT_EQ(t.fields()[0], FieldDef::character("COD_ESTAB", 9));
  const Field cod = t.field("cod_estab"), edad = t.field("edad"), valor = t.field("valor"), fecha = t.field("fecha"),
              activo = t.field("activo");
  for (uint32_t i = 0; i < 2; ++i) {
    const Row r = t.row(i);
    EXPECT_EQ(r.text(cod), rows[i].cod);
    EXPECT_EQ(r.integer(edad), rows[i].edad);
    EXPECT_DOUBLE_EQ(r.number(valor), rows[i].valor);
    EXPECT_EQ(r.date(fecha), rows[i].fecha);
    EXPECT_EQ(r.logical(activo), rows[i].activo);
  }
  // Numbers are stored as text, set to the right with the declared decimals: 12.5 in a field of
  // 8,2 is three blanks and 12.50. An empty date is eight blanks.
  EXPECT_EQ(t.row(0).raw(valor), "   12.50");
  EXPECT_EQ(t.row(1).raw(fecha), "        ");
}

TEST(Table, OpensWhateverTheFirstByteHolds) {
  TempFolder dir;
  for (uint8_t marker : {uint8_t{0x04}, uint8_t{0x31}, uint8_t{0x03}, uint8_t{0x30}}) {
    const auto path = dir / ("m" + std::to_string(marker) + ".dbf");
    CreateOptions o;
    // The layout and the first byte are set apart from each other: 0x30 and 0x31 go with FoxPro,
    // 0x03 and 0x04 with dBASE III. After opening, format() must agree with the layout written.
    o.format = marker >= 0x30 ? Format::FoxPro : Format::DBase3;
    o.version_byte = marker;
    { Table t = Table::create(path, kFields, o); append_samples(t, {{"X", 1, 1, Date(), true}}); }
    Table t = Table::open(path, Access::ReadOnly);
    EXPECT_EQ(t.version_byte(), marker);
    EXPECT_EQ(t.format(), o.format);
    EXPECT_EQ(codes(t), std::vector<std::string>{"X        "});
  }
}

TEST(Table, DeletedRowsAreInvisibleUntilPackRemovesThem) {
  TempFolder dir;
  Table t = Table::create(dir / "t.dbf", kFields);
  append_samples(t, {{"A", 1, 0, Date(), true}, {"B", 2, 0, Date(), true}, {"C", 3, 0, Date(), true}});
  // Deleting sets a mark in the record and moves nothing, so record_count() stays at 3 while
  // live_count() drops to 2.
  t.set_deleted(1, true);
  EXPECT_EQ(t.record_count(), 3u);
  EXPECT_EQ(t.live_count(), 2u);
  EXPECT_EQ(codes(t), (std::vector<std::string>{"A        ", "C        "}));

  // The copy leaves out the marked row and returns the number of rows it wrote.
  EXPECT_EQ(copy_to(t, dir / "copy.dbf"), 2u);
  EXPECT_EQ(Table::open(dir / "copy.dbf").record_count(), 2u);

  t.set_deleted(1, false);  // recall
  EXPECT_EQ(t.live_count(), 3u);
  t.set_deleted(0, true);
  // Packing renumbers the rows: with A removed, B moves from row 1 to row 0, so row numbers kept
  // from before no longer hold.
  t.pack();
  EXPECT_EQ(t.record_count(), 2u);
  EXPECT_EQ(codes(t), (std::vector<std::string>{"B        ", "C        "}));
  t.zap();
  EXPECT_EQ(t.record_count(), 0u);
  // The table is still open in t, so this second opening shows that the emptied count has reached
  // the file.
  EXPECT_EQ(Table::open(dir / "t.dbf", Access::ReadOnly).record_count(), 0u);
}

TEST(Table, ReplaceCopyRenameAndErase) {
  TempFolder dir;
  Table t = Table::create(dir / "t.dbf", kFields);
  append_samples(t, {{"A", 1, 0, Date(), true}, {"B", 2, 0, Date(), true}});
  const Field edad = t.field("edad");
  // The callback edits the record of row 1; the field it leaves alone, cod_estab, must keep its
  // value.
  t.replace(1, edad, [&](RecordBuffer& r) { r.set_integer(edad, 62); });
  EXPECT_EQ(t.row(1).integer(edad), 62);
  EXPECT_EQ(t.row(1).text(t.field("cod_estab")), "B        ");

  // A whole copy holds the same record bytes.
  copy_to(t, dir / "same.dbf");
  Table same = Table::open(dir / "same.dbf", Access::ReadOnly);
  ASSERT_EQ(same.record_count(), 2u);
  // The comparison spans the whole record, the deletion mark and padding included.
  for (uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(std::string(same.row(i).data(), same.record_length()), std::string(t.row(i).data(), t.record_length()));

  create_like(t, dir / "empty.dbf");
  Table empty = Table::open(dir / "empty.dbf", Access::ReadOnly);
  EXPECT_EQ(empty.fields(), t.fields());
  EXPECT_EQ(empty.record_count(), 0u);

  EXPECT_THROW(rename_table(dir / "same.dbf", dir / "empty.dbf"), TableError);  // never over a table
  rename_table(dir / "same.dbf", dir / "moved.dbf");
  EXPECT_TRUE(std::filesystem::exists(dir / "moved.dbf"));
  erase_table(dir / "moved.dbf");
  erase_table(dir / "moved.dbf");  // already gone: no error
  EXPECT_FALSE(std::filesystem::exists(dir / "moved.dbf"));
  EXPECT_THROW(copy_to(t, dir / "t.dbf"), TableError);  // not onto itself
}

TEST(Table, CopyTakesFieldListConditionAndRange) {
  TempFolder dir;
  CreateOptions fox;
  fox.format = Format::FoxPro;
  fox.version_byte = 0x31;
  Table t = Table::create(dir / "t.dbf", kFields, fox);
  append_samples(t, {{"A", 1, 0, Date(), true}, {"B", 2, 0, Date(), false}, {"C", 3, 0, Date(), true},
                     {"D", 4, 0, Date(), true}});
  CopyOptions o;
  // The list sets the order of the fields too: EDAD comes first in the copy although it is second
  // in the source.
  o.fields = {"edad", "cod_estab"};
  const Field activo = t.field("activo");
  o.where = [&](const Row& r) { return r.logical(activo); };
  o.first = 0;
  // The count limits source rows examined, not rows written. Rows 0 to 2 are A, B and C, and B
  // fails the condition, so two are copied; counting written rows would have let D in.
  o.count = 3;
  EXPECT_EQ(copy_to(t, dir / "c.dbf", o), 2u);
  Table c = Table::open(dir / "c.dbf");
  EXPECT_EQ(c.version_byte(), 0x03);  // a plain dBASE III copy
  ASSERT_EQ(c.fields().size(), 2u);
  EXPECT_EQ(c.fields()[0].name, "EDAD");
  EXPECT_EQ(codes(c), (std::vector<std::string>{"A        ", "C        "}));
}

// Whichever fields a copy takes (all, a run of neighbours, others in another order, fields
// a FoxPro source may mark null), each carries the source's bytes; a copy that is not made
// durable is the same file, renamed into place with nothing left beside it.
TEST(Table, CopiedFieldsCarryTheirBytesInEveryOrder) {
  TempFolder dir;
  std::vector<FieldDef> defs = kFields;
  defs.push_back(FieldDef::character("nota", 4).as_nullable());
  CreateOptions fox;
  fox.format = Format::FoxPro;
  Table t = Table::create(dir / "t.dbf", defs, fox);
  append_samples(t, {{"000006208", 105, 12.5, Date::from_ymd(2019, 3, 15), true}, {"B", 2, 0, Date(), false}});
  t.replace(0, t.field("nota"), [&](RecordBuffer& r) { r.set_text(t.field("nota"), "uno"); });
  t.replace(1, t.field("nota"), [&](RecordBuffer& r) { r.set_null(t.field("nota"), t.null_flags_field()); });
  // An empty list stands for all the fields. The others are a run of neighbours, a changed order,
  // and one with the nullable field.
  const std::vector<std::vector<std::string>> field_lists = {
      {}, {"edad", "valor", "fecha"}, {"activo", "cod_estab", "valor"}, {"nota", "edad"}};
  for (const std::vector<std::string>& fields : field_lists) {
    CopyOptions o;
    o.fields = fields;
    copy_to(t, dir / "c.dbf", o);
    const Table c = Table::open(dir / "c.dbf", Access::ReadOnly);
    ASSERT_EQ(c.record_count(), 2u);
    for (const FieldDef& f : c.fields())
      for (uint32_t r = 0; r < 2; ++r) {
        // Row 1 has a null NOTA. The copy is a plain dBASE III table without null flags, so the
        // field must come out as four blanks.
        const std::string expected = r == 1 && f.name == "NOTA" ? "    " : std::string(t.row(r).raw(t.field(f.name)));
        EXPECT_EQ(c.row(r).raw(c.field(f.name)), expected) << f.name << " row " << r;
      }
    const std::string durable = file_bytes::read(dir / "c.dbf");
    o.durable = false;
    // This replaces the c.dbf just written, which copy_to allows, whereas rename_table refuses a
    // target that exists.
    copy_to(t, dir / "c.dbf", o);
    EXPECT_EQ(file_bytes::read(dir / "c.dbf"), durable);
    // The folder may hold just t.dbf and c.dbf; a leftover temporary file would make it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
  }
}

TEST(Table, ColumnChangesKeepRowsAndCanKeepABackup) {
  TempFolder dir;
  Table t = Table::create(dir / "t.dbf", kFields);
  append_samples(t, {{"A", 7, 1.5, Date::from_ymd(2020, 2, 29), true}, {"B", 8, 0, Date(), false}});
  t.set_deleted(1, true);
  const std::string before = file_bytes::read(dir / "t.dbf");
  // The backup takes the table's name with the ending .bak and must equal the bytes read just
  // before the change.
  t.add_columns({FieldDef::numeric("disa", 2)}, {.keep_backup = true});
  EXPECT_EQ(file_bytes::read(dir / "t.bak"), before);
  ASSERT_EQ(t.fields().size(), 6u);
  EXPECT_EQ(t.row(0).raw(t.field("disa")), "  ");
  // The field is looked up again after the change because a Field holds an offset. Dropping edad
  // later moves valor from byte 13 to byte 10, where a Field taken earlier would read the wrong
  // bytes.
  EXPECT_EQ(t.row(0).integer(t.field("edad")), 7);
  ASSERT_EQ(t.record_count(), 2u);  // a column change is no pack
  EXPECT_TRUE(t.deleted(1));

  t.drop_columns({"edad", "FECHA"});
  ASSERT_EQ(t.fields().size(), 4u);
  EXPECT_FALSE(t.find_field("edad"));
  EXPECT_DOUBLE_EQ(t.row(0).number(t.field("valor")), 1.5);
  EXPECT_THROW(t.drop_columns({"nothere"}), TableError);
}

TEST(Table, NullFlagsOfFoxProTablesRoundTrip) {
  TempFolder dir;
  CreateOptions fox;
  fox.format = Format::FoxPro;
  fox.codepage = Codepage::CP850;
  {
    Table t = Table::create(dir / "n.dbf",
                            {FieldDef::character("nombre", 10), FieldDef::character("cat_estab", 5).as_nullable(),
                             FieldDef::numeric("ambito", 1).as_nullable()},
                            fox);
    RecordBuffer r = t.blank_record();
    r.set_text(t.field("nombre"), from_utf8("Peña", Codepage::CP850));
    // The null mark is kept in the hidden flags field, so setting and testing it take that field
    // along with the nullable one.
    r.set_null(t.field("cat_estab"), t.null_flags_field());
    r.set_integer(t.field("ambito"), 1);
    t.append(r);
  }
  Table t = Table::open(dir / "n.dbf", Access::Exclusive);
  EXPECT_EQ(t.format(), Format::FoxPro);
  // Four descriptors for three declared fields: the fourth is _NullFlags, which has its place in
  // the header though fields() leaves it out. The sum is 424 bytes.
  EXPECT_EQ(t.header_length(), 32u + 4 * 32 + 1 + 263);
  EXPECT_EQ(t.codepage(), Codepage::CP850);
  ASSERT_EQ(t.fields().size(), 3u);  // _NullFlags is no user field
  const Row r = t.row(0);
  EXPECT_TRUE(r.is_null(t.field("cat_estab"), t.null_flags_field()));
  EXPECT_FALSE(r.is_null(t.field("ambito"), t.null_flags_field()));
  // The name is padded to ten characters and stored in CP850, so it is trimmed and converted
  // before the comparison.
  EXPECT_EQ(to_utf8(trim_right(r.text(t.field("nombre"))), t.codepage()), "Peña");

  // Structure changes and FoxPro copies carry the null flags.
  t.add_columns({FieldDef::numeric("sw", 1)});
  EXPECT_TRUE(t.row(0).is_null(t.field("cat_estab"), t.null_flags_field()));
  // The format has to be asked for, since a copy is dBASE III by default even when its source is
  // FoxPro.
  copy_to(t, dir / "f.dbf", {.format = Format::FoxPro});
  Table f = Table::open(dir / "f.dbf");
  EXPECT_TRUE(f.row(0).is_null(f.field("cat_estab"), f.null_flags_field()));
}

TEST(Table, AnInterruptedAppendLeavesTheOldCount) {
  TempFolder dir;
  { Table t = Table::create(dir / "t.dbf", kFields); append_samples(t, {{"A", 1, 0, Date(), true}}); }
  // Rows written but the header not yet updated: what a crash mid-append leaves.
  std::string bytes = file_bytes::read(dir / "t.dbf");
  // The mark goes first because new rows begin where it stood. The 60 bytes added after it are two
  // whole records of 30, yet the header still counts one, and opening must go by the header.
  bytes.pop_back();  // end-of-file mark
  bytes += std::string(60, 'x');
  file_bytes::write(dir / "t.dbf", bytes);
  Table t = Table::open(dir / "t.dbf");
  EXPECT_EQ(codes(t), std::vector<std::string>{"A        "});
}

TEST(Table, ReadRowsCopiesTheStoredRowsEndToEnd) {
  TempFolder dir;
  {
    Table t = Table::create(dir / "t.dbf", kFields);
    append_samples(t, {{"A", 1, 0, Date(), true}, {"B", 2, 0, Date(), false}, {"C", 3, 0, Date(), true}});
    t.set_deleted(1, true);
  }
  const Table t = Table::open(dir / "t.dbf", Access::ReadOnly);
  // The caller supplies the memory: the number of rows times the record length, with nothing
  // between the records.
  std::string bytes(2 * t.record_length(), '\0');
  t.read_rows(1, 2, bytes.data());
  EXPECT_EQ(bytes, std::string(t.row(1).data(), t.record_length()) + std::string(t.row(2).data(), t.record_length()));
  EXPECT_TRUE(Row(bytes.data(), 1).deleted());  // deleted rows come as stored

  // A file cut short after the table opened: the read names the file.
  std::filesystem::resize_file(dir / "t.dbf", t.header_length() + t.record_length());
  // The file now ends after row 0, while the open table still counts three rows, so rows 1 and 2
  // pass its own count and the failure has to come from the read.
  try {
    t.read_rows(1, 2, bytes.data());
    FAIL() << "no error";
  } catch (const TableError& e) {
    EXPECT_EQ(e.path(), dir / "t.dbf");
  }
}

TEST(Table, StagedRowsCountOnlyOnceCommitted) {
  TempFolder dir;
  const auto path = dir / "t.dbf";
  { Table t = Table::create(path, kFields); append_samples(t, {{"A", 1, 0, Date(), true}}); }
  {
    Table t = Table::open(path, Access::Exclusive);
    RecordBuffer r = t.blank_record();
    r.set_text(t.field("cod_estab"), "B");
    // Staging leaves the count in the file alone, so a second opening still finds one row, and
    // closing without commit_staged() drops both.
    t.stage({r, r});
    EXPECT_EQ(t.staged_count(), 2u);
    EXPECT_EQ(Table::open(path, Access::ReadOnly).record_count(), 1u);  // not yet
  }  // closed without committing: the table is as it was
  Table t = Table::open(path, Access::Exclusive);
  EXPECT_EQ(codes(t), std::vector<std::string>{"A        "});
  RecordBuffer r = t.blank_record();
  r.set_text(t.field("cod_estab"), "C");
  t.stage({r});
  t.commit_staged();
  EXPECT_EQ(codes(t), (std::vector<std::string>{"A        ", "C        "}));
  // One check goes through the table that committed and one through a fresh opening, so the new
  // count must be in memory and in the file.
  EXPECT_EQ(codes(Table::open(path, Access::ReadOnly)), (std::vector<std::string>{"A        ", "C        "}));
}

TEST(Table, RowsEndToEndAppendInOrderAndAPartialRecordWritesNothing) {
  TempFolder dir;
  Table t = Table::create(dir / "t.dbf", kFields);
  append_samples(t, {{"A", 1, 0, Date(), true}, {"B", 2, 0, Date(), true}});
  // Records lie end to end from the data of row 0, so twice the record length takes in A and B.
  const std::string two(t.row(0).data(), 2 * t.record_length());
  t.append_rows(two);
  // 59 bytes are no multiple of 30. The whole call is refused, including the one full record in
  // it, and the four rows read back below show that nothing was added.
  EXPECT_THROW(t.append_rows(two.substr(1)), TableError);
  EXPECT_THROW(t.stage_rows(two.substr(1)), TableError);
  EXPECT_EQ(codes(Table::open(dir / "t.dbf", Access::ReadOnly)),
            (std::vector<std::string>{"A        ", "B        ", "A        ", "B        "}));
  EXPECT_EQ(file_bytes::read(dir / "t.dbf").back(), '\x1A');  // the end-of-file mark follows the rows
}

TEST(Table, AKilledPackLeavesAReadableTable) {
  TempFolder dir;
  const auto path = dir / "big.dbf";
  {
    Table t = Table::create(path, kFields);
    std::vector<Sample> rows(200000, Sample{"E", 1, 0, Date(), true});
    append_samples(t, rows);
    // Marking each even row leaves 100000 of the 200000 rows live, the number that must survive
    // whatever happens to the pack.
    for (uint32_t i = 0; i < t.record_count(); i += 2) t.set_deleted(i, true);
  }
  // The waits spread the kill over different moments of the pack, from about its start to possibly
  // after its end.
  for (int delay_us : {0, 2000, 8000, 30000}) {
    const pid_t child = ::fork();
    // The child leaves through _exit, since returning would run the rest of the tests in a second
    // process.
    if (child == 0) {
      Table t = Table::open(path, Access::Exclusive);
      t.pack();
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(delay_us));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    Table t = Table::open(path, Access::ReadOnly);
    // Either the old file or the packed one is in place, never a mixture. Once a pack has
    // finished, later rounds start from 100000 rows, so both counts are allowed in each round.
    EXPECT_TRUE(t.record_count() == 200000u || t.record_count() == 100000u) << t.record_count();
    EXPECT_EQ(t.live_count(), 100000u);
  }
}

// The reason the opening of `path` with `access` is refused for; empty when it is not.
std::string refusal(const std::filesystem::path& path, Access access) {
  // The table opened here is a temporary and closes at once, so a successful try holds no lock
  // afterwards. Errors other than TableError pass through to the test.
  try {
    Table::open(path, access);
  } catch (const TableError& e) {
    return e.reason();
  }
  return {};
}

TEST(Table, ExclusiveOpeningExcludesOthers) {
  TempFolder dir;
  { Table t = Table::create(dir / "t.dbf", kFields); }
  {
    // Shared openings get along with each other but keep an exclusive one out, and pack() is
    // refused to a shared holder. The block ends to release this opening before the exclusive one
    // is tried.
    Table shared = Table::open(dir / "t.dbf", Access::Shared);
    EXPECT_NO_THROW(Table::open(dir / "t.dbf", Access::Shared));
    EXPECT_EQ(refusal(dir / "t.dbf", Access::Exclusive), kTableInUse);
    EXPECT_THROW(shared.pack(), TableError);
  }
  Table ex = Table::open(dir / "t.dbf", Access::Exclusive);
  EXPECT_EQ(refusal(dir / "t.dbf", Access::Shared), kTableHeldExclusively);
  // Reading is let in beside an exclusive holder; such a table refuses to append.
  EXPECT_NO_THROW(Table::open(dir / "t.dbf", Access::ReadOnly));
  Table ro = Table::open(dir / "t.dbf", Access::ReadOnly);
  EXPECT_THROW(ro.append(ro.blank_record()), TableError);
}

TEST(Table, RowsBeyondFourGigabytesAreAddressed) {
  TempFolder dir;
  const auto path = dir / "huge.dbf";
  std::vector<FieldDef> wide;
  for (int i = 0; i < 16; ++i) wide.push_back(FieldDef::character("c" + std::to_string(i), 250));
  uint32_t count = 0;
  {
    Table t = Table::create(path, wide);
    // A record is 1 + 16 * 250 = 4001 bytes, so 5 GiB holds 1341841 of them, and the last begins
    // well past the 4 GiB that a 32-bit offset can reach.
    count = static_cast<uint32_t>((5ull << 30) / t.record_length());
  }
  // A sparse file whose header counts rows past 4 GiB.
  {
    std::string bytes = file_bytes::read(path);
    Table probe = Table::open(path, Access::ReadOnly);
    // The cast keeps the product in 64 bits, as a 32-bit one would wrap round.
    const uint64_t size = probe.header_length() + static_cast<uint64_t>(count) * probe.record_length();
    // The row count takes bytes 4 to 7, low byte first: 1341841 is 0x147991 and goes in as 91 79
    // 14 00.
    bytes[4] = static_cast<char>(count & 0xFF);
    bytes[5] = static_cast<char>((count >> 8) & 0xFF);
    bytes[6] = static_cast<char>((count >> 16) & 0xFF);
    bytes[7] = static_cast<char>((count >> 24) & 0xFF);
    // The end-of-file mark is dropped so that it does not become the first byte of row 0 when the
    // file is enlarged.
    bytes.pop_back();
    file_bytes::write(path, bytes);
    std::filesystem::resize_file(path, size);
  }
  Table t = Table::open(path, Access::Shared);
  ASSERT_EQ(t.record_count(), count);
  RecordBuffer r = t.blank_record();
  r.set_text(t.field("c15"), "last");
  // Writing and reading the last row takes the offset past 4 GiB in both directions.
  t.write_record(count - 1, r);
  EXPECT_EQ(t.row(count - 1).text(t.field("c15")).substr(0, 4), "last");
  EXPECT_EQ(t.row(count - 1).deleted(), false);
}

}  // namespace
}  // namespace vok::dbf
