// Reading the text sources of the shipped tables into tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/dbf/table.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen_source.h"

namespace vok::datagen {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Defines the order and widths of the written table; a source may name the same fields in another
// order. repo_row holds at most two digits.
const std::vector<dbf::FieldDef> kFields = {dbf::FieldDef::character("codigo", 6),
                                            dbf::FieldDef::numeric("repo_row", 2)};

// Each test gets a folder of its own, with one source name and one table name in it. Writing a
// second time within a test therefore replaces the source and aims at the same table.
class SourceTest : public ::testing::Test {
 protected:
  fs::path write_source(const std::string& content) {
    const fs::path path = folder_ / "rules.txt";
    // Binary mode keeps line ends and the bytes of the UTF-8 mark exactly as the test spells them.
    // The stream is a temporary, so it is closed, and the file complete, before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // The rows of the table written from `content`, as "codigo|repo_row" with codigo as stored.
  std::vector<std::string> table_rows(const std::string& content) {
    write_table_from_source(write_source(content), table_path(), kFields);
    const dbf::Table table = dbf::Table::open(table_path(), dbf::Access::ReadOnly);
    const dbf::Field codigo = table.field("codigo");
    const dbf::Field repo_row = table.field("repo_row");
    std::vector<std::string> rows;
    table.scan([&](const dbf::Row& row) {
      // raw keeps the padding, so the tests see text filled up on the right and numbers on the
      // left: T560 and 2 give "T560  | 2".
      rows.push_back(std::string(row.raw(codigo)) + "|" + std::string(row.raw(repo_row)));
    });
    return rows;
  }
  fs::path table_path() const { return folder_ / "rules.dbf"; }

  fixtures::TempFolder folder_;
};

TEST_F(SourceTest, ReadsRowsPastCommentsBlankLinesAndPadding) {
  // Mixes both line ends, a byte order mark, an indented comment and a header in the reverse of
  // the table's field order. The last line has a separator but no values, so it is a row of blanks
  // and not a blank line.
  const std::string content =
      "\xEF\xBB\xBF# rules of one sub-form\r\n"
      "\n"
      "repo_row | codigo\r\n"
      "   # a comment between rows\n"
      " 2       | T560   \r\n"
      "12|A\xC3\x91O\n"
      "         |\n";
  // The two UTF-8 bytes C3 91 become the single byte D1 in code page 1252, so that code takes 3 of
  // the 6 characters and gets three blanks.
  EXPECT_THAT(table_rows(content), ::testing::ElementsAre("T560  | 2", "A\xD1O   |12", "      |  "));
  const dbf::Table table = dbf::Table::open(table_path(), dbf::Access::ReadOnly);
  EXPECT_EQ(table.format(), dbf::Format::DBase3);
  EXPECT_EQ(table.codepage(), dbf::Codepage::CP1252);
}

TEST_F(SourceTest, MistakesNameTheFileTheLineAndWhatIsWrong) {
  const struct {
    const char* content;
    const char* message;
  } cases[] = {
      {"# only a comment\n", "rules.txt: the header line naming the fields is missing"},
      {"codigo | repo_row | valor\n", "rules.txt, line 1: the header names 'valor', which is no field"},
      {"codigo\n", "rules.txt, line 1: the header lacks the field 'repo_row'"},
      {"codigo | codigo | repo_row\n", "rules.txt, line 1: the header names 'codigo' twice"},
      {"codigo | repo_row\n# rule\nT560 | 2 | 3\n", "rules.txt, line 3: 3 values where the header names 2"},
      {"codigo | repo_row\nT560\n", "rules.txt, line 2: 1 values where the header names 2"},
      {"codigo | repo_row\nT56000X | 2\n", "rules.txt, line 2: codigo: 'T56000X' is longer than its 6 characters"},
      {"codigo | repo_row\n\xCE\xA9 | 2\n", "line 2: codigo: '\xCE\xA9' has characters that code page 1252 lacks"},
      {"codigo | repo_row\nT560 | 2x\n", "line 2: repo_row: '2x' is not a number"},
      {"codigo | repo_row\nT560 | 1.5\n", "line 2: repo_row: '1.5' is not a whole number"},
      {"codigo | repo_row\nT560 | 100\n", "line 2: repo_row: 100 does not fit N(2,0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    try {
      write_table_from_source(write_source(c.content), table_path(), kFields);
      // Reached only if nothing was thrown. An exception of another type isn't caught below and
      // fails the test too.
      ADD_FAILURE() << "no error";
    } catch (const SourceError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
      // The message must carry the source's path, not just its file name.
      EXPECT_THAT(e.what(), HasSubstr((folder_ / "rules.txt").string()));
    }
  }
}

// The second source has a good row before the bad one, so this also shows that rows read before
// the mistake don't reach the table.
TEST_F(SourceTest, AMistakeLeavesTheEarlierTableAsItWas) {
  ASSERT_EQ(table_rows("codigo | repo_row\nT560 | 2\n").size(), 1u);
  EXPECT_THROW(write_table_from_source(write_source("codigo | repo_row\nT561 | 3\nT562 | x\n"), table_path(), kFields),
               SourceError);
  const dbf::Table table = dbf::Table::open(table_path(), dbf::Access::ReadOnly);
  // One row with T560 means the first table is still there; T561 would mean it had been partly
  // replaced.
  ASSERT_EQ(table.record_count(), 1u);
  EXPECT_EQ(table.row(0).raw(table.field("codigo")), "T560  ");
  // Exactly two entries also means that the failed attempt left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2);  // source, table
}

TEST_F(SourceTest, AMissingSourceIsNamed) {
  try {
    // Reads the source without writing a table, since the error has to come from opening the file.
    read_source(folder_ / "etareo.txt", kFields);
    ADD_FAILURE() << "no error";
  } catch (const SourceError& e) {
    EXPECT_THAT(e.what(), HasSubstr("etareo.txt: the file is missing or can't be read"));
    EXPECT_EQ(e.line(), 0);
  }
}

}  // namespace
}  // namespace vok::datagen
