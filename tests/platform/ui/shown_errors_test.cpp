// What the error box says when the table engine, the file layer, the expression parser, the
// workbook reader or a library fails under a command: Spanish, naming the file.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "platform/expr/expression.h"
#include "platform/files/drive_map.h"
#include "platform/files/file_ops.h"
#include "platform/ui/command_runner.h"
#include "platform/ui/exception_text.h"
#include "platform/workbook/template_reader.h"
#include "tests/support/english_words.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

namespace fs = std::filesystem;

// The least host a CommandRunner can be given: no current table to name, and a request to abort
// the program does nothing, so the test process lives on to check the box.
class NoHost : public CommandHost {
 public:
  std::string current_table_path() const override { return ""; }
  void abort_program() override {}
};

// One row of the test's table. `work` is expected to throw; a case whose work returns normally
// fails the test, as no box is then recorded.
struct FailingWork {
  const char* name;
  std::function<void(const fs::path&)> work;  // given the test's folder
  const char* said;                           // a part of the box's message
};

// A small catalog, the one table the cases damage or misuse.
fs::path write_cpt(const fs::path& dir) {
  // The name is fixed, so each call in the same folder writes to the same cpt.dbf, and the cases
  // may build the path again from the folder. In the rows the bar parts the fields: "A01|1" gives
  // codigo A01 and valor 1.
  const fs::path path = dir / "cpt.dbf";
  fixtures::write_table(path, {dbf::FieldDef::character("codigo", 6), dbf::FieldDef::numeric("valor", 2)},
                        {"A01|1", "B02|2"});
  return path;
}

// Cuts the file down to its first `keep` bytes. The whole content is read before the write starts,
// so reading and writing the same path is no conflict; a `keep` beyond the end leaves the content
// as it was.
void damage(const fs::path& path, size_t keep) { file_bytes::write(path, file_bytes::read(path).substr(0, keep)); }

// The only names the formula cases may use, one of each type: `ed = sx` therefore fails on the
// types, while `zz` fails as a name.
expr::Schema formula_schema() {
  expr::Schema schema;
  schema.add("ed", expr::Type::Number);
  schema.add("sx", expr::Type::Text);
  return schema;
}

const std::vector<FailingWork>& failing_work() {
  using dbf::Access;
  using dbf::Table;
  // Built once, on the first call; the works run later, each in the folder handed to it. Positions
  // in the messages count from 1: in "ed = 1 = 1" the second equals sign is character 8, and "ed >
  // " has 5 characters, so its end is reported as 6. Records are named the same way:
  // set_deleted(7) asks for a row counted from 0 and the box speaks of registro 8.
  static const std::vector<FailingWork> cases = {
      {"missing table", [](const fs::path& d) { Table::open(d / "cpt.dbf"); }, "cpt.dbf: la tabla no existe"},
      {"truncated header",
       [](const fs::path& d) {
         // A DBF header starts with a fixed block of 32 bytes, so 20 bytes cannot hold even that.
         damage(write_cpt(d), 20);
         Table::open(d / "cpt.dbf");
       },
       "cpt.dbf: el archivo es demasiado corto"},
      {"header length too small",
       [](const fs::path& d) {
         std::string bytes = file_bytes::read(write_cpt(d));
         // Bytes 8 and 9 of a DBF header hold its length, low byte first: 10 + 0 * 256 = 10, the
         // figure the message repeats. The rest of the file stays intact, so only this length can
         // be refused.
         bytes[8] = 10;
         bytes[9] = 0;
         file_bytes::write(d / "cpt.dbf", bytes);
         Table::open(d / "cpt.dbf");
       },
       "cpt.dbf: la cabecera mide 10 bytes"},
      {"truncated records",
       [](const fs::path& d) {
         const fs::path path = write_cpt(d);
         // A record takes 9 bytes here: the deletion mark, 6 for codigo and 2 for valor. Four
         // bytes less cut into the second one even if an end-of-file mark follows it, while the
         // header still counts 2.
         damage(path, file_bytes::read(path).size() - 4);
         Table::open(path);
       },
       "cpt.dbf: la cabecera cuenta 2 registros"},
      {"table of another layout", [](const fs::path& d) { Table::open(write_cpt(d)).field("fecha"); },
       "cpt.dbf: la tabla no tiene el campo fecha"},
      {"write to a read-only table",
       [](const fs::path& d) { Table::open(write_cpt(d), Access::ReadOnly).set_deleted(0, true); },
       "cpt.dbf: la tabla está abierta solo para lectura"},
      {"pack without exclusive use", [](const fs::path& d) { Table::open(write_cpt(d), Access::Shared).pack(); },
       "cpt.dbf: compactar la tabla necesita la tabla abierta en forma exclusiva"},
      {"no such record", [](const fs::path& d) { Table::open(write_cpt(d), Access::Shared).set_deleted(7, true); },
       "cpt.dbf: no existe el registro 8"},
      {"missing index", [](const fs::path& d) { dbf::Index::load(d / "cpt.idx", Table::open(write_cpt(d))); },
       "cpt.idx: no existe el archivo de índice"},
      {"damaged index",
       [](const fs::path& d) {
         // The table opened beside it is sound, so the failure can come only from these 64 bytes.
         file_bytes::write(d / "cpt.idx", std::string(64, 'x'));
         dbf::Index::load(d / "cpt.idx", Table::open(write_cpt(d)));
       },
       "cpt.idx: el archivo de índice está dañado"},
      {"bad index key", [](const fs::path& d) { dbf::Index::build(Table::open(write_cpt(d)), "UPPER(codigo"); },
       "cpt.dbf: la clave del índice"},
      {"copy of a missing file", [](const fs::path& d) { files::copy_file_atomically(d / "cpt.dbf", d / "copia.dbf"); },
       "cpt.dbf: no se puede abrir el archivo para copiarlo (no existe el archivo o la carpeta)"},
      {"copy onto itself", [](const fs::path& d) { files::copy_file_atomically(write_cpt(d), d / "cpt.dbf"); },
       "cpt.dbf: no se puede copiar sobre sí mismo"},
      {"rename of a missing file", [](const fs::path& d) { files::rename_file(d / "cpt.dbf", d / "otro.dbf"); },
       "cpt.dbf: no se puede renombrar: no existe"},
      {"delete of a folder",
       [](const fs::path& d) {
         // A real folder under the name to delete, so the refusal is about its kind and not about
         // a missing file.
         fs::create_directory(d / "Datos");
         files::remove_file(d / "Datos");
       },
       "Datos: es una carpeta, no un archivo"},
      {"folder where a file stands",
       [](const fs::path& d) {
         // The file comes first, so that the folder's name is already taken when make_folder asks
         // for it.
         write_cpt(d);
         files::make_folder(d / "cpt.dbf");
       },
       "cpt.dbf: no se puede crear la carpeta"},
      {"bad drive configuration", [](const fs::path& d) { files::DriveMap::parse("C=relativa\n", d / "drives.conf"); },
       "drives.conf: línea 1"},
      {"formula without its value", [](const fs::path&) { expr::Expression::parse("ed > ", formula_schema()); },
       "se esperaba un valor y se encontró el final de la expresión en el carácter 6"},
      {"formula with an equals sign too many",
       [](const fs::path&) { expr::Expression::parse("ed = 1 = 1", formula_schema()); },
       "no se esperaba '=' en el carácter 8"},
      {"formula comparing a number with a text",
       [](const fs::path&) { expr::Expression::parse("ed = sx", formula_schema()); },
       "no se puede comparar un número con un texto"},
      {"formula with an unknown name", [](const fs::path&) { expr::Expression::parse("zz = 1", formula_schema()); },
       "nombre desconocido 'zz'"},
      {"missing template", [](const fs::path& d) { workbook::read_workbook(d / "Reporte.xlsx"); },
       "Reporte.xlsx: no se puede abrir el libro: no existe el archivo o la carpeta"},
      {"template that is no workbook",
       [](const fs::path& d) {
         // An Office Open XML workbook is a ZIP package; plain text exists and can be read, so
         // this case gets past the missing-file error of the one before.
         file_bytes::write(d / "Reporte.xlsx", "Código;Descripción\n");
         workbook::read_workbook(d / "Reporte.xlsx");
       },
       "Reporte.xlsx: el archivo no es un libro Office Open XML"},
      {"library's file error", [](const fs::path& d) { (void)fs::file_size(d / "cpt.dbf"); },
       "cpt.dbf: no existe el archivo o la carpeta"},
      {"system error", [](const fs::path&) { throw std::system_error(ENOSPC, std::generic_category(), "write"); },
       "el disco está lleno"},
      {"no memory", [](const fs::path&) { throw std::bad_alloc(); }, kNoMemoryText.data()},
      {"number that is none", [](const fs::path&) { (void)std::stoi("x"); }, kInternalErrorText.data()},
      {"index past the end", [](const fs::path&) { (void)std::vector<int>{}.at(3); }, kInternalErrorText.data()},
      {"bad format", [](const fs::path&) { (void)fmt::format(fmt::runtime("{:d}"), "x"); }, kInternalErrorText.data()},
  };
  // The list is static, so the reference stays valid after the return.
  return cases;
}

TEST(ShownErrors, TheErrorBoxSaysEveryFailureInSpanish) {
  for (const FailingWork& c : failing_work()) {
    SCOPED_TRACE(c.name);
    // A new folder for each case: "missing table" and "copy of a missing file" need cpt.dbf to be
    // absent, and other cases leave one behind.
    fixtures::TempFolder dir;
    fixtures::RecordingUi ui;
    NoHost host;
    CommandRunner runner(ui, host, "a la MESA DE AYUDA");
    // The answer the recording interface gives to the error box, set before the run because the
    // box is asked for inside it.
    ui.answers = {Answer::Ignore};
    EXPECT_FALSE(runner.run("r_gene11", [&] { c.work(dir.path()); }));
    // Exactly one box per failure, and a hard stop otherwise, since the next line reads the first
    // message.
    ASSERT_EQ(ui.messages.size(), 1u);
    std::string text = ui.messages[0].text;
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    // The test's own folder is no text of the program's.
    for (size_t at; (at = text.find(dir.path().string())) != std::string::npos;) text.erase(at, dir.path().string().size());
    // The word found is compared with the empty text instead of merely tested, so a failure prints
    // the word along with the message.
    EXPECT_EQ(fixtures::english_word_in(text), "") << text;
  }
}

}  // namespace
}  // namespace vok::ui
