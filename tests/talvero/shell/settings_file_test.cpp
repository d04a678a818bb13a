/*
 * Checks that program settings survive a trip through their text file, and how single values are
 * typed in by name. Most tests start from chosen_settings() or default_settings(), write the file
 * with save_settings(), read it back with restore_settings() and compare through expect_same().
 * The damage cases pass the saved text through damaged_text() in between, so that one line is
 * wrong while the rest stays good. The last test needs no file: it gives set_setting() names and
 * strings directly and looks at the struct and the returned flag.
 */
#include "talvero/shell/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/files/file_ops.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

using fixtures::TempFolder;

// Uses EXPECT rather than ASSERT, so one run reports each field that differs. A field added to
// Settings is compared only once it is listed here, and needs a value in chosen_settings() too.
void expect_same(const Settings& a, const Settings& b) {
  EXPECT_EQ(a._vmpathvokdat, b._vmpathvokdat);
  EXPECT_EQ(a._vmnivel, b._vmnivel);
  EXPECT_EQ(a._vmentorno, b._vmentorno);
  EXPECT_EQ(a._vmtipoestablecimiento, b._vmtipoestablecimiento);
  EXPECT_EQ(a._vmservicio, b._vmservicio);
  EXPECT_EQ(a._vmambitoeess, b._vmambitoeess);
  EXPECT_EQ(a._vmfechaini, b._vmfechaini);
  EXPECT_EQ(a._vmfechafin, b._vmfechafin);
  EXPECT_EQ(a._vmgrupoetareo, b._vmgrupoetareo);
  EXPECT_EQ(a._vmgrupoetareoN, b._vmgrupoetareoN);
  EXPECT_EQ(a._vmgrupoprofesional, b._vmgrupoprofesional);
  EXPECT_EQ(a._vmpersonal, b._vmpersonal);
  EXPECT_EQ(a._vmgrupomedicos, b._vmgrupomedicos);
  EXPECT_EQ(a._vmfinanciador, b._vmfinanciador);
  EXPECT_EQ(a._vmgrupoetnico, b._vmgrupoetnico);
  EXPECT_EQ(a._vmetnia, b._vmetnia);
}

// Every setting away from its default.
Settings chosen_settings() {
  Settings s;
  s._vmpathvokdat = "D:\\Registro VOK\\";
  s._vmnivel = 4;
  // The quotes inside the value, like the backslashes in the path above, have to be escaped in the
  // file, so even the plain round trip depends on the escaping.
  s._vmentorno = "15;LIMA CIUDAD ;01;RED 1;03;MICRORED \"SUR\"";
  s._vmtipoestablecimiento = "2";
  s._vmservicio = "301201";
  s._vmambitoeess = "2";
  s._vmfechaini = dbf::Date::from_ymd(2016, 3, 1);
  s._vmfechafin = dbf::Date::from_ymd(2016, 3, 31);
  s._vmgrupoetareo = "903";
  // The empty entries before the ninth show that positions are kept: dropping blanks on save or
  // restore would move "NUEVE" forward.
  s._vmgrupoetareoN = {"ETAPAS DE VIDA", "QUINQUENAL", "ADULTOS", "", "", "", "", "", "NUEVE"};
  s._vmgrupoprofesional = "05";
  s._vmpersonal = "12345678901";
  s._vmgrupomedicos = true;
  s._vmfinanciador = "02";
  s._vmgrupoetnico = "03";
  s._vmetnia = "0301";
  return s;
}

TEST(SettingsFileTest, EveryByteOfEverySettingComesBack) {
  TempFolder tmp;
  Settings s = chosen_settings();
  // The explicit length of 14 keeps the bytes after the embedded NUL; built from the literal
  // alone, the string would end at "A". Line breaks, the quote and the bytes above 0x7f would each
  // upset a line-based text file if written raw.
  s._vmentorno = std::string("A\0B\\C\"D\r\n\t\x7f\xd1\xff;", 14);
  save_settings(tmp / "talvero.mem", s);
  // The year given here only feeds the defaults. It differs from the 2016 dates that were saved,
  // so a date that fell back to its default would show.
  expect_same(restore_settings(tmp / "talvero.mem", 2020), s);
  // Written beside and renamed: nothing else is left in the folder.
  EXPECT_EQ(files::list_folder(tmp.path()), std::vector<std::string>{"talvero.mem"});
}

TEST(SettingsFileTest, FileReadsAsOneLinePerSetting) {
  TempFolder tmp;
  Settings s = default_settings(2018);
  s._vmentorno = "15;LIMA \xd1";
  save_settings(tmp / "talvero.mem", s);
  const std::string text = file_bytes::read(tmp / "talvero.mem");
  // Each expected piece ends in its newline, so extra text after a value fails the search. The
  // byte 0xd1 is expected as the four characters \xD1, and each backslash of the path doubled.
  for (const char* line : {"_vmpathvokdat text \"C:\\\\VOK\\\\VOKV4\\\\VOKDAT\\\\\"\n", "_vmnivel number 1\n",
                           "_vmentorno text \"15;LIMA \\xD1\"\n", "_vmfechaini date 2018-01-01\n",
                           "_vmfechafin date 2018-12-31\n", "_vmgrupoetareo1 text \"ETAPAS DE VIDA\"\n",
                           "_vmgrupoetareo9 text \"\"\n", "_vmgrupomedicos logical false\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST(SettingsFileTest, SaveReplacesTheFileInWhateverCaseItHas) {
  TempFolder tmp;
  file_bytes::write(tmp / "TALVERO.MEM", "_vmservicio text \"301201\"\n");
  save_settings(tmp / "talvero.mem", default_settings(2018));
  // A single entry under the old upper-case name means the save found the existing file despite
  // the case and did not put a second one next to it.
  EXPECT_EQ(files::list_folder(tmp.path()), std::vector<std::string>{"TALVERO.MEM"});
  EXPECT_EQ(restore_settings(tmp / "talvero.mem", 2018)._vmservicio, "000000");
}

// The saved text of chosen_settings() with the line of `name` replaced by `line` (dropped
// when `line` is empty), or with `line` added at the end when `name` is empty.
std::string damaged_text(const std::string& name, const std::string& line) {
  TempFolder tmp;
  save_settings(tmp / "talvero.mem", chosen_settings());
  std::istringstream in(file_bytes::read(tmp / "talvero.mem"));
  std::string text, current;
  while (std::getline(in, current)) {
    // The search is pinned to position 0, and the blank after the name keeps a name from matching
    // a longer one: "_vmgrupoetareo" would not take the line of "_vmgrupoetareo1".
    if (!name.empty() && current.rfind(name + " ", 0) == 0) {
      if (!line.empty()) text += line + "\n";
    } else {
      text += current + "\n";
    }
  }
  // With both arguments empty this adds just a blank line, so restoring that text must still give
  // chosen_settings().
  if (name.empty()) text += line + "\n";
  return text;
}

TEST(SettingsFileTest, WhatCantBeReadTakesItsDefault) {
  const Settings defaults = default_settings(2018);
  // Level and scope text belong together: when either can't be read, both take their defaults,
  // because a level of 4 says nothing about a scope text that was meant for another level.
  const auto scope = [&](Settings& s) {
    s._vmnivel = defaults._vmnivel;
    s._vmentorno = defaults._vmentorno;
  };
  // The two dates also fall back as a pair. A bad start with a good end of 2016-03-31 gives the
  // whole default period of 2018, not a mixture of the two years.
  const auto period = [&](Settings& s) {
    s._vmfechaini = defaults._vmfechaini;
    s._vmfechafin = defaults._vmfechafin;
  };
  struct Case {
    std::string name;  // the line replaced; empty: `line` is added
    std::string line;
    std::function<void(Settings&)> expect;  // chosen_settings() becomes what restore gives
  };
  // Besides wrong types, the rows cover values that parse but are out of range (level 12, 30
  // February), an unknown escape, a bare quote inside a text and a \x with one digit. Of two lines
  // for one setting the later wins: 07 after the saved 02 gives 07. Unknown names and lines
  // starting with # change nothing.
  const Case cases[] = {
      {"_vmnivel", "_vmnivel text \"4\"", scope},
      {"_vmnivel", "_vmnivel number 12", scope},
      {"_vmnivel", "_vmnivel number 4x", scope},
      {"_vmentorno", "", scope},
      {"_vmentorno", "_vmentorno text \"15;LIMA", scope},
      {"_vmfechaini", "_vmfechaini date 2016-02-30", period},
      {"_vmfechaini", "_vmfechaini date empty", period},
      {"_vmfechafin", "_vmfechafin text \"2016-03-31\"", period},
      {"_vmservicio", "_vmservicio text \"30\\q1\"", [](Settings& s) { s._vmservicio = "000000"; }},
      {"_vmservicio", "_vmservicio text \"30\"1\"", [](Settings& s) { s._vmservicio = "000000"; }},
      {"_vmfinanciador", "_vmfinanciador text \"0\\x4\"", [](Settings& s) { s._vmfinanciador = "00"; }},
      {"_vmgrupomedicos", "_vmgrupomedicos logical yes", [](Settings& s) { s._vmgrupomedicos = false; }},
      {"_vmgrupomedicos", "_vmgrupomedicos", [](Settings& s) { s._vmgrupomedicos = false; }},
      {"_vmpersonal", "\x01\xff\xfe garbage", [](Settings& s) { s._vmpersonal = "00000000000"; }},
      {"_vmpathvokdat", "_vmpathvokdat text", [](Settings& s) { s._vmpathvokdat = "C:\\VOK\\VOKV4\\VOKDAT\\"; }},
      {"", "_vmotro text \"x\"", [](Settings&) {}},
      {"", "_vmfinanciador text \"07\"", [](Settings& s) { s._vmfinanciador = "07"; }},
      {"", "# _vmfinanciador text \"07\"", [](Settings&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " <- " + c.line);
    TempFolder tmp;
    file_bytes::write(tmp / "talvero.mem", damaged_text(c.name, c.line));
    // Starting from the chosen values and changing only what the case names also proves that one
    // bad line leaves the other settings as saved.
    Settings expected = chosen_settings();
    c.expect(expected);
    expect_same(restore_settings(tmp / "talvero.mem", 2018), expected);
  }
}

TEST(SettingsFileTest, LinesEndingInCarriageReturnsAreRead) {
  TempFolder tmp;
  std::string text;
  for (const char c : damaged_text("", "")) {
    // Puts a carriage return before each newline, turning the saved text into one with
    // two-character line ends.
    if (c == '\n') text += '\r';
    text += c;
  }
  file_bytes::write(tmp / "talvero.mem", text);
  expect_same(restore_settings(tmp / "talvero.mem", 2018), chosen_settings());
}

TEST(SettingsFileTest, UnreadableFileGivesDefaults) {
  TempFolder tmp;
  files::make_folder(tmp / "talvero.mem");  // a folder where the file should be
  expect_same(restore_settings(tmp / "talvero.mem", 2018), default_settings(2018));
  expect_same(restore_settings(tmp / "missing.mem", 2018), default_settings(2018));
}

}  // namespace
}  // namespace vok::talvero

namespace vok::talvero {
namespace {

TEST(SetSetting, TakesValuesAsTyped) {
  Settings s = default_settings(2019);
  EXPECT_TRUE(set_setting(s, "_vmpathvokdat", "/srv/vok/"));
  EXPECT_EQ(s._vmpathvokdat, "/srv/vok/");
  // Typed dates are day first, so this is 1 March and not 3 January.
  EXPECT_TRUE(set_setting(s, "_vmfechaini", "01-03-2019"));
  EXPECT_EQ(s._vmfechaini, dbf::Date::from_ymd(2019, 3, 1));
  EXPECT_TRUE(set_setting(s, "_vmnivel", "2"));
  EXPECT_EQ(s._vmnivel, 2);
  EXPECT_TRUE(set_setting(s, "_vmgrupomedicos", ".T."));
  EXPECT_TRUE(s._vmgrupomedicos);
  EXPECT_TRUE(set_setting(s, "_vmgrupoetareo3", "MIS GRUPOS"));
  // The names count from 1 and the array from 0, so the suffix 3 lands at index 2.
  EXPECT_EQ(s._vmgrupoetareoN[2], "MIS GRUPOS");
  EXPECT_FALSE(set_setting(s, "_vmfechafin", "2019-03-31"));  // day first
  EXPECT_FALSE(set_setting(s, "_vmnivel", "dos"));
  EXPECT_FALSE(set_setting(s, "_vmnada", "1"));
  // The refused "dos" must leave the 2 set earlier in place.
  EXPECT_EQ(s._vmnivel, 2);
}

}  // namespace
}  // namespace vok::talvero
