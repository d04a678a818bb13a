// The 2013 code equivalence: the codes it writes, the months it leaves alone, and a month
// that is never half converted, whatever stops the run.

#include "talvero/import/equivalence/equivale2013.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;
using testing::ImportFolder;
using testing::read_rows;

// Builds the slots of one record from plain texts; slots beyond the texts given stay blank. A text
// must not be longer than a slot, because the copy doesn't check its length.
SlotCodes codes(std::vector<std::string> texts) {
  SlotCodes c;
  for (size_t k = 0; k < c.size(); ++k) {
    // Blanks go in before the copy, so a short code such as Z240 ends in spaces and not in zero
    // bytes.
    c[k].fill(' ');
    if (k < texts.size()) std::copy(texts[k].begin(), texts[k].end(), c[k].begin());
  }
  return c;
}

// Z240 becomes 90713 when Z2061 occurs in the record and 90712 when it doesn't. The two tests
// differ: Z240 has to be the whole code, so Z2401 stays, while Z2061 counts even as a part of
// Z20611.
TEST(Equivalence, TheVaccineRuleSplitsEveryZ240) {
  const struct {
    const char* what;
    std::vector<std::string> in, out;
  } cases[] = {
      {"with Z2061 in another slot", {"Z240", "A00", "Z240", "Z2061"}, {"90713", "A00", "90713", "Z2061"}},
      {"without it", {"Z240", "A00"}, {"90712", "A00"}},
      {"Z2061 only inside a longer code still joins", {"Z240", "Z20611"}, {"90713", "Z20611"}},
      {"a longer code is no Z240", {"Z2401", "Z2061"}, {"Z2401", "Z2061"}},
  };
  for (const auto& c : cases) {
    SlotCodes got = codes(c.in);
    // The slots are changed in place, so each case works on a copy of its own.
    reemplazar_qota(got);
    EXPECT_EQ(got, codes(c.out)) << c.what;
  }
}

// An import folder with a small equivalence table of old and new codes. A001 turns into B001, C001
// has a blank new code and is kept as it is, and Z240 maps to itself, so a change to Z240 can only
// come from the vaccine rule.
struct EquivalenceFolder : ImportFolder {
  EquivalenceFolder() {
    fixtures::write_table(datos() / "equivale2013.dbf",
                          {dbf::FieldDef::character("codigo_a", 6), dbf::FieldDef::character("codigo_n", 6)},
                          {"A001|B001", "C001|", "Z240|Z240"});
  }
  // The period is the month and the two-digit year, as in "0113" for January 2013.
  fs::path month(const char* period) const { return register_folder() / (std::string("voka") + period + ".dbf"); }
  fs::path backup(const char* period) const {
    return register_folder() / (std::string("voka") + period + "_old.dbf");
  }
  // Shows all of slot 1 but only the codes of slots 2 and 3, enough to tell that type and lab
  // value survive while the codes change.
  std::vector<std::string> slots(const fs::path& table) const {
    return read_rows(table, {"diagnost1", "codigo1", "labconf1", "codigo2", "codigo3"});
  }
};

// The first record has Z240 without Z2061 and the second has both, so January gives 90712 in one
// and 90713 in the other.
const std::vector<fixtures::Line> kRecords = {
    rec("", {"DA001  3  ", "PC001     ", "DZ240     "}),
    rec("", {"RZ240     ", "DZ2061    ", "DZ240  1  "}),
};

TEST(Equivalence, RewritesThePresentMonthsOnceAndKeepsTheirBackups) {
  EquivalenceFolder f;
  f.write_month(kRecords, {}, 2013, 1);
  // November lies outside the vaccine rule and comes in the other layout, which the conversion
  // turns into DBase3.
  f.write_month(kRecords, {}, 2013, 11, fixtures::MonthLayout::FoxPro);
  const std::string january = file_bytes::read(f.month("0113"));

  equivale2013(f.session);

  // In the second record both Z240 slots change, since Z2061 in slot 2 counts for the whole
  // record.
  EXPECT_EQ(f.slots(f.month("0113")), (std::vector<std::string>{"D|B001|3|C001|90712", "R|90713||Z2061|90713"}));
  // The vaccine rule is for January to September: November keeps its Z240.
  EXPECT_EQ(f.slots(f.month("1113")), (std::vector<std::string>{"D|B001|3|C001|Z240", "R|Z240||Z2061|Z240"}));
  EXPECT_EQ(f.slots(f.backup("0113")), (std::vector<std::string>{"D|A001|3|C001|Z240", "R|Z240||Z2061|Z240"}));
  for (const char* period : {"0113", "1113"}) {
    // The marker is the first byte of the file: the converted month ends closed with 0x04 and its
    // backup carries 0x03.
    const std::string month = file_bytes::read(f.month(period)), backup = file_bytes::read(f.backup(period));
    EXPECT_EQ(static_cast<uint8_t>(month[0]), 0x04) << period;
    EXPECT_EQ(static_cast<uint8_t>(backup[0]), 0x03) << period;
    EXPECT_EQ(dbf::Table::open(f.month(period), dbf::Access::ReadOnly).format(), dbf::Format::DBase3) << period;
  }
  // Its rows and fields as they were, marker aside.
  EXPECT_EQ(file_bytes::read(f.backup("0113")).substr(1), january.substr(1));

  std::vector<std::string> expected;
  // January and November are present, so the other ten months are reported missing. Those up to
  // September are named twice in a row and October and December once, which makes 18 messages.
  for (int m = 2; m <= 12; ++m) {
    if (m == 11) continue;
    const std::string text = "No existe el archivo VOKA" + std::string(m < 10 ? "0" : "") + std::to_string(m) + "13.dbf";
    expected.push_back(text);
    if (m <= 9) expected.push_back(text);
  }
  EXPECT_EQ(f.ui.statuses, expected);

  // A second run leaves both months and their backups as they are, and says so.
  const std::vector<std::string> files = {file_bytes::read(f.month("0113")), file_bytes::read(f.backup("0113")),
                                          file_bytes::read(f.month("1113")), file_bytes::read(f.backup("1113"))};
  // Cleared so that message 0 below is the first of the second run.
  f.ui.statuses.clear();
  equivale2013(f.session);
  EXPECT_EQ(files, (std::vector<std::string>{file_bytes::read(f.month("0113")), file_bytes::read(f.backup("0113")),
                                             file_bytes::read(f.month("1113")), file_bytes::read(f.backup("1113"))}));
  EXPECT_EQ(f.ui.statuses[0], "El archivo VOKA0113.dbf ya fue convertido (existe VOKA0113_old.dbf)");
}

TEST(Equivalence, AnErrorWhileAMonthIsWrittenLeavesItAsItWasForTheNextRun) {
  EquivalenceFolder f;
  f.write_month(kRecords, {}, 2013, 1);
  const std::string before = file_bytes::read(f.month("0113"));
  const ConversionFiles files = conversion_files(f.register_folder(), "0113");
  // A folder that isn't empty stands where the backup should be written. No file can be created
  // under that name, and a plain remove can't clear it away either.
  fs::create_directories(files.new_backup / "in the way");  // the backup can't be written

  EXPECT_ANY_THROW(equivale2013(f.session));
  EXPECT_EQ(file_bytes::read(f.month("0113")), before);  // old codes, marker closed
  EXPECT_FALSE(fs::exists(files.new_month));
  EXPECT_FALSE(fs::exists(f.backup("0113")));

  fs::remove_all(files.new_backup);
  // Once the obstacle is gone, the same month converts in full, so the failed run has left nothing
  // that makes it look already done.
  equivale2013(f.session);
  EXPECT_EQ(f.slots(f.month("0113"))[0], "D|B001|3|C001|90712");
  EXPECT_EQ(f.slots(f.backup("0113"))[0], "D|A001|3|C001|Z240");
}

TEST(Equivalence, ARunCutShortIsFinishedOrStartedAfresh) {
  {
    // Cut after the new month was put in place: only the backup's rename was left.
    EquivalenceFolder f;
    f.write_month(kRecords, {}, 2013, 1);
    const ConversionFiles files = conversion_files(f.register_folder(), "0113");
    // These bytes still hold the old codes, so a second conversion would turn A001 into B001 and
    // show up in the comparison.
    const std::string converted = file_bytes::read(f.month("0113"));
    // A new backup without a new month beside it is the sign that the month is already in place.
    // The run then only renames the backup.
    fs::copy_file(f.month("0113"), files.new_backup);
    equivale2013(f.session);
    EXPECT_EQ(file_bytes::read(f.month("0113")), converted);  // not converted again
    EXPECT_TRUE(fs::exists(f.backup("0113")));
    EXPECT_FALSE(fs::exists(files.new_backup));
  }
  {
    // Cut while the backup was being written: both temporary files go, the month converts.
    EquivalenceFolder f;
    f.write_month(kRecords, {}, 2013, 1);
    const ConversionFiles files = conversion_files(f.register_folder(), "0113");
    // With both temporary files present the month itself hasn't been replaced yet, so they can be
    // thrown away and the conversion started again from it.
    file_bytes::write(files.new_month, "half");
    file_bytes::write(files.new_backup, "half");
    equivale2013(f.session);
    EXPECT_EQ(f.slots(f.month("0113"))[0], "D|B001|3|C001|90712");
    EXPECT_FALSE(fs::exists(files.new_month));
    EXPECT_FALSE(fs::exists(files.new_backup));
  }
}

TEST(Equivalence, AnEquivalenceTableThatCantBeTrustedTouchesNoMonth) {
  const struct {
    std::vector<std::string> rows;  // empty: no table
    const char* status;
  } cases[] = {
      {{}, "No existe el archivo equivale2013.dbf"},
      {{"A001|B001", "A001|B002"}, "El código A001 figura más de una vez en equivale2013.dbf"},
  };
  for (const auto& c : cases) {
    EquivalenceFolder f;
    // Removes the good table written by the constructor, so the case decides whether there is one
    // and what it holds.
    fs::remove(f.datos() / "equivale2013.dbf");
    if (!c.rows.empty())
      fixtures::write_table(f.datos() / "equivale2013.dbf",
                            {dbf::FieldDef::character("codigo_a", 6), dbf::FieldDef::character("codigo_n", 6)}, c.rows);
    f.write_month(kRecords, {}, 2013, 1);
    const std::string before = file_bytes::read(f.month("0113"));
    equivale2013(f.session);
    // One message in all: the run stops before it looks at the months, or the eleven absent ones
    // would be named here too.
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>{c.status});
    EXPECT_EQ(file_bytes::read(f.month("0113")), before);
    EXPECT_FALSE(fs::exists(f.backup("0113")));
  }
}

}  // namespace
}  // namespace vok::talvero
