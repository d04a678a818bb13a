/*
 * Checks the index that sorts a table's live rows by a text key worked out from an expression over
 * their fields. A helper fills a small table of pages, an index is built on it, and lookups must
 * return row numbers of the table, counted from 0. The last test saves an index beside the table
 * and shows that it is refused once the table has grown, until it is rebuilt.
 */
#include <gtest/gtest.h>

#include "platform/dbf/index.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::dbf {
namespace {

using fixtures::TempFolder;

// Pages: cod_2000, ano, mes, nom_lote, num_pag.
Table page_table(const TempFolder& dir, const std::vector<std::tuple<std::string, int, int, std::string, int>>& rows) {
  Table t = Table::create(dir / "vok1.dbf", {FieldDef::character("cod_2000", 9), FieldDef::numeric("ano", 4),
                                             FieldDef::numeric("mes", 2), FieldDef::character("nom_lote", 3),
                                             FieldDef::numeric("num_pag", 3)});
  for (const auto& [cod, ano, mes, lote, pag] : rows) {
    RecordBuffer r = t.blank_record();
    r.set_text(t.field("cod_2000"), cod);
    r.set_integer(t.field("ano"), ano);
    r.set_integer(t.field("mes"), mes);
    r.set_text(t.field("nom_lote"), lote);
    r.set_integer(t.field("num_pag"), pag);
    t.append(r);
  }
  return t;
}

// Keys compare as text, so numbers go in at a fixed width, padded on the left with blanks. That
// keeps them in numeric order: month 3 becomes " 3" and sorts before "11", and page "  2" sorts
// before " 12".
constexpr const char* kPageKey = "cod_2000+str(ano,4)+str(mes,2)+nom_lote+str(num_pag,3)";

TEST(Index, SeeksACompositeKey) {
  TempFolder dir;
  Table t = page_table(dir, {{"000006208", 2019, 3, "001", 12}, {"000006208", 2019, 3, "001", 2},
                             {"000000100", 2019, 11, "002", 1}});
  const Index ix = Index::build(t, kPageKey);
  // 9 + 4 + 2 + 3 + 3 = 21.
  EXPECT_EQ(ix.key().key_length(), 21u);
  // key_at takes a place in the sorted order, whereas find returns a row number: page 12 sorts
  // last but is row 0.
  EXPECT_EQ(ix.key_at(0), "000000100201911002  1");
  EXPECT_EQ(ix.find("0000062082019 3001  2"), 1u);
  EXPECT_EQ(ix.find("0000062082019 3001 12"), 0u);
  EXPECT_FALSE(ix.find("0000062082019 3001  3"));
  EXPECT_FALSE(ix.find("000006208"));  // exact: a prefix alone is no match
  EXPECT_EQ(ix.seek_prefix("000006208"), 1u);
  EXPECT_EQ(std::vector<uint32_t>(ix.order().begin(), ix.order().end()), (std::vector<uint32_t>{2, 1, 0}));
}

TEST(Index, UniqueKeepsTheFirstRowPerKeyAndSkipsDeleted) {
  TempFolder dir;
  Table t = page_table(dir, {{"B", 2019, 1, "001", 1}, {"A", 2019, 1, "001", 1}, {"B", 2019, 1, "001", 1},
                             {"A", 2019, 1, "001", 1}, {"C", 2019, 1, "001", 1}});
  t.set_deleted(4, true);
  const Index all = Index::build(t, "cod_2000");
  EXPECT_EQ(all.size(), 4u);
  // A half-open range of sorted places: the keys run A, A, B, B, so the two B entries are 2 and 3.
  EXPECT_EQ(all.equal_range("B        "), (std::pair<size_t, size_t>{2, 4}));
  const Index unique = Index::build(t, "cod_2000", {.unique = true});
  // A comes from row 1 and B from row 0; their repeats in rows 3 and 2 are dropped.
  EXPECT_EQ(std::vector<uint32_t>(unique.order().begin(), unique.order().end()), (std::vector<uint32_t>{1, 0}));
}

TEST(Index, KeyFunctions) {
  TempFolder dir;
  Table t = Table::create(dir / "k.dbf", {FieldDef::character("n", 4), FieldDef::date("f"), FieldDef::numeric("v", 6, 2)});
  RecordBuffer r = t.blank_record();
  r.set_text(t.field("n"), "ab");
  r.set_date(t.field("f"), Date::from_ymd(2019, 3, 1));
  r.set_number(t.field("v"), 2.5);
  t.append(r);
  // The field n is 4 wide and keeps its padding, giving "AB  ", then "20190301", "  2.5" and "a".
  // Function names are accepted in either case.
  EXPECT_EQ(KeyExpression::parse("UPPER(n) + dtos(f) + str(v, 5, 1) + left(n,1)", t).key_of(t.row(0)), "AB  20190301  2.5a");
  EXPECT_THROW(KeyExpression::parse("nothere", t), TableError);
  EXPECT_THROW(KeyExpression::parse("soundex(n)", t), TableError);
  EXPECT_THROW(KeyExpression::parse("str(v,x)", t), TableError);
}

TEST(Index, PersistentFileIsRebuiltWhenStale) {
  TempFolder dir;
  Table t = page_table(dir, {{"B", 2019, 1, "001", 1}, {"A", 2019, 1, "001", 1}});
  const auto idx = dir / "vok1.idx";
  Index::build(t, "cod_2000").save(idx);
  // The stored key is nine wide, yet the bare A matches it: missing trailing blanks do not matter
  // to an exact search.
  EXPECT_EQ(Index::load(idx, t).find("A"), 1u);

  RecordBuffer r = t.blank_record();
  r.set_text(t.field("cod_2000"), "0");
  t.append(r);
  EXPECT_THROW(Index::load(idx, t), TableError);
  // The rebuild also replaces the saved file, which is why the plain load after it succeeds and
  // holds 3 entries.
  EXPECT_EQ(Index::load_or_rebuild(idx, t, "cod_2000").find("0"), 2u);
  EXPECT_EQ(Index::load(idx, t).size(), 3u);

  file_bytes::write(idx, "garbage");
  EXPECT_THROW(Index::load(idx, t), TableError);
  EXPECT_THROW(Index::load(dir / "none.idx", t), TableError);
}

}  // namespace
}  // namespace vok::dbf
