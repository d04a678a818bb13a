// The year tables through kills, a full disk and a second program: after the next start
// of the program the three tables are all as before an import or all hold the month, byte
// for byte, and a reader that reads to the end of each file finds the rows its header counts.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "platform/files/beside.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "talvero/shell/program_folder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kYearTables = {"vok_2019.dbf", "cod_2019.dbf", "for_2019.dbf"};

using TableBytes = std::map<std::string, std::string>;

TableBytes year_tables(const fs::path& program) {
  TableBytes bytes;
  for (const std::string& name : kYearTables) bytes[name] = file_bytes::read(program / "2019" / name);
  return bytes;
}

// What python3-dbfread reads of each year table: "<header count> <rows read to the end>".
std::string dbfread_counts(const fs::path& program) {
  std::vector<std::string> args = {"/usr/bin/python3", VOK_COUNT_ROWS_SCRIPT};
  for (const std::string& name : kYearTables) args.push_back((program / "2019" / name).string());
  return fixtures::run_program(args).out;
}

// Each year table's header count, twice, as dbfread_counts() prints it when the two agree.
std::string agreeing_counts(const fs::path& program) {
  std::string out;
  for (const std::string& name : kYearTables) {
    const std::string header = file_bytes::read(program / "2019" / name).substr(4, 4);
    uint32_t count = 0;
    for (int i = 3; i >= 0; --i) count = count * 256 + static_cast<unsigned char>(header[static_cast<size_t>(i)]);
    out += std::to_string(count) + " " + std::to_string(count) + "\n";
  }
  return out;
}

void copy_folder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

class BatchDurability : public ::testing::Test {
 protected:
  // A register of January to March 2019 (and a second March), and a program folder whose
  // year holds January and February.
  void SetUp() override {
    synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 1, .last_month = 3, .records = 30000});
    synth::write_register(tmp / "VOKDAT2", {.year = 2019, .first_month = 3, .last_month = 3, .records = 10000, .seed = 7});
    ASSERT_EQ(batch(base(), {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "01"}).status, 0);
    ASSERT_EQ(batch(base(), {"import", "2019", "02"}).status, 0);
  }

  fs::path base() const { return tmp / "base"; }

  fixtures::ProcessResult batch(const fs::path& program, const std::vector<std::string>& words,
                                const fixtures::KillWhen& kill_when = {}) {
    std::vector<std::string> args = {VOK_TALVERO_BATCH, "--folder", program.string()};
    args.insert(args.end(), words.begin(), words.end());
    return fixtures::run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()},
                                 kill_when);
  }

  // Kills the import `words` at several moments of its run, each time in a fresh copy of
  // `before_folder`, starts the program again, and checks the year tables. Returns the
  // kills that landed while the import ran.
  int kill_at_several_moments(const fs::path& before_folder, const std::vector<std::string>& words) {
    const TableBytes before = year_tables(before_folder);
    const fs::path clean = tmp / "clean";
    copy_folder(before_folder, clean);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(batch(clean, words).status, 0);
    const double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TableBytes after = year_tables(clean);
    EXPECT_NE(before, after);
    EXPECT_EQ(dbfread_counts(before_folder), agreeing_counts(before_folder));
    EXPECT_EQ(dbfread_counts(clean), agreeing_counts(clean));

    // At the status texts of each pass, and at moments spread over a whole run.
    const std::vector<std::pair<std::string, int>> lines = {
        {"Reindexando Establec.dbf...\n", 1}, {"Terminado la reindexacion de tablas\n", 1},
        {"Generando VOK3\n", 1},             {"- Procesando VOK3: ", 60},
        {"Generando el Cod\n", 1},           {"- Procesando ITM3: ", 1},
        {"- Procesando ITM3: ", 150},        {"Reindexando MstrPers.dbf...\n", 2},
        {"Acumulación de datos\n", 1}};
    std::vector<fixtures::KillWhen> moments;
    for (const auto& [line, times] : lines) {
      moments.push_back([line, times](const std::string& out, double) {
        int seen = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++seen;
        return seen >= times;
      });
    }
    for (int sixth = 1; sixth <= 5; ++sixth)
      moments.push_back([=](const std::string&, double seconds) { return seconds >= duration * sixth / 6; });

    int landed = 0;
    const fs::path killed = tmp / "killed";
    for (size_t i = 0; i < moments.size(); ++i) {
      SCOPED_TRACE(i);
      copy_folder(before_folder, killed);
      const fixtures::ProcessResult run = batch(killed, words, moments[i]);
      landed += run.killed ? 1 : 0;
      // The next start of the program.
      EXPECT_TRUE(talvero::open_program_folder(killed));
      const TableBytes now = year_tables(killed);
      EXPECT_TRUE(now == before || now == after) << "a kill at moment " << i << " left the year tables disagreeing";
      EXPECT_FALSE(fs::exists(killed / std::string(talvero::kJournalFileName)));
      // Every catalog's index goes with its table's rows.
      for (const std::string& name : files::list_folder(killed / "Datos")) {
        if (!name.ends_with(".idx")) continue;
        const fs::path table = files::resolve(killed / "Datos" / (name.substr(0, name.size() - 4) + ".dbf"));
        EXPECT_NO_THROW(dbf::Index::load(killed / "Datos" / name, dbf::Table::open(table, dbf::Access::ReadOnly)))
            << name;
      }
      for (const char* folder : {"", "Datos", "Temp", "2019"})
        for (const std::string& name : files::list_folder(killed / folder))
          EXPECT_TRUE(!files::is_beside_name(name) && !name.ends_with(".tmp")) << folder << "/" << name << " was left";
    }
    return landed;
  }

  fixtures::TempFolder tmp;
};

TEST_F(BatchDurability, KillsDuringAFirstImportAndAReImportLeaveTheYearWholeAfterTheNextStart) {
  const int first = kill_at_several_moments(base(), {"import", "2019", "03"});
  // A re-import of March with other records, over a year that holds March.
  const fs::path with_march = tmp / "with_march";
  copy_folder(base(), with_march);
  ASSERT_EQ(batch(with_march, {"import", "2019", "03"}).status, 0);
  const int again = kill_at_several_moments(
      with_march, {"_vmpathvokdat=" + (tmp / "VOKDAT2").string() + "/", "import", "2019", "03"});
  std::printf("kills that landed during the import: %d of the first import, %d of the re-import\n", first, again);
  EXPECT_GE(first + again, 12);  // most moments fall inside the run
}

TEST_F(BatchDurability, ASecondDriverOnTheFolderSaysItIsInUseAndTouchesNothing) {
  const fs::path clean = tmp / "clean";
  copy_folder(base(), clean);
  ASSERT_EQ(batch(clean, {"import", "2019", "03"}).status, 0);

  // The first holds the folder from its first line on; the second comes meanwhile.
  std::optional<fixtures::ProcessResult> second;
  const fixtures::ProcessResult first = batch(base(), {"import", "2019", "03"}, [&](const std::string& out, double) {
    if (!second && out.find("Reindexando") != std::string::npos)
      second = batch(base(), {"import", "2019", "03"});
    return false;
  });
  EXPECT_EQ(first.status, 0) << first.out;
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 3);
  EXPECT_EQ(second->out, "La carpeta " + base().string() + " está en uso por otra sesión del programa\n");
  EXPECT_EQ(year_tables(base()), year_tables(clean));
}

TEST_F(BatchDurability, AFullDiskLeavesTheTablesAndGivesTheSpaceBack) {
  if (geteuid() != 0) GTEST_SKIP() << "a small file system can only be mounted as root here";
  const fs::path small = tmp / "small";
  fs::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64m") != 0)
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};

  const fs::path program = small / "talvero";
  copy_folder(base(), program);
  const TableBytes before = year_tables(program);
  const auto free_bytes = [&] {
    struct statvfs s{};
    statvfs(small.c_str(), &s);
    return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
  };
  // Room for the catalogs and half of what the month's rows need.
  const fs::path clean = tmp / "clean";
  copy_folder(base(), clean);
  ASSERT_EQ(batch(clean, {"import", "2019", "03"}).status, 0);
  uint64_t growth = 0;
  for (const std::string& name : kYearTables)
    growth += fs::file_size(clean / "2019" / name) - fs::file_size(program / "2019" / name);
  const fs::path filler = small / "filler";
  const uint64_t leave = growth / 2;
  file_bytes::write(filler, std::string(free_bytes() - leave, 'x'));
  const uint64_t free_before = free_bytes();

  const fixtures::ProcessResult full = batch(program, {"import", "2019", "03"});
  EXPECT_EQ(full.status, 1) << full.out;
  EXPECT_NE(full.out.find("el disco está lleno"), std::string::npos) << full.out;
  EXPECT_NE(full.out.find(program.string()), std::string::npos) << full.out;
  EXPECT_EQ(year_tables(program), before);
  EXPECT_GE(free_bytes() + (256u << 10), free_before);
  for (const std::string& name : files::list_folder(program / "2019")) EXPECT_NE(name.find(".dbf"), std::string::npos);
  EXPECT_FALSE(fs::exists(program / std::string(talvero::kJournalFileName)));

  fs::remove(filler);
  EXPECT_EQ(batch(program, {"import", "2019", "03"}).status, 0);
  EXPECT_NE(year_tables(program), before);
  EXPECT_EQ(dbfread_counts(program), agreeing_counts(program));
}

}  // namespace
}  // namespace vok
