// The reconciliation's launcher on its real widgets, offscreen.

#include "talvero/desktop/proc_inmuni_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <fstream>

#include "platform/dbf/compare.h"
#include "platform/ui/qt_text.h"
#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// Presses the launcher's buttons over real tables in a test program folder and checks its list,
// its messages and the files it leaves. The work runner handed to the dialog notes the name and
// runs the work at once, so everything a click starts is finished when the next line checks it.
// The file chooser and the comparison form are replaced by callbacks, and answers to questions are
// queued in the folder's interface before the click.
struct Launcher {
  Launcher() {
    for (const std::string_view f : qota_jux::kFolders) fs::create_directories(folder.datos() / f);
    fixtures::write_table(folder.datos() / qota_jux::kMedicamento, qota_jux::medicamento_fields(),
                          {"31|38268|38268|VACUNA|1.00||10|0|0|FCO|VARICELA"});
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < dialog->List1()->count(); ++i) out.push_back(dialog->List1()->item(i)->text().toStdString());
    return out;
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    // Opened afresh and read-only on each call, so it gives what is on disk after the dialog's own
    // writes.
    const dbf::Table t = dbf::Table::open(folder.datos() / qota_jux::kMedicamento, dbf::Access::ReadOnly);
    for (uint32_t r = 0; r < t.record_count(); ++r) out.emplace_back(dbf::trim(t.row(r).raw(t.field("cod_medica"))));
    return out;
  }

  testing::ProgramFolder folder;
  std::vector<std::string> started;
  // A member initializer runs before the constructor body, so the dialog is made before the
  // folders and the table exist. It stays last because it uses the session and its runner writes
  // to started.
  std::unique_ptr<ProcInmuniDialog> dialog = std::make_unique<ProcInmuniDialog>(
      folder.session, [this](std::string_view name, const std::function<void()>& work) {
        started.emplace_back(name);
        work();
      });
};

const std::string kRule(67, '-');

TEST(ProcInmuniDialog, OpensModelessWithTheListAndTheNumberedButtons) {
  Launcher f;
  EXPECT_EQ(f.dialog->windowTitle(), "Verificar Archivo a Procesar");
  EXPECT_FALSE(f.dialog->isModal());
  EXPECT_FALSE(f.dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // Each heading has a rule and an empty line under it; the copied file will be listed at index 5,
  // under the second heading.
  EXPECT_EQ(f.lines(), (std::vector<std::string>{"ARCHIVO QOTA", kRule, "", "ARCHIVO JUX", kRule, ""}));
  EXPECT_TRUE(f.dialog->Text1()->isReadOnly());
  EXPECT_TRUE(f.dialog->Text1()->text().isEmpty());
  EXPECT_EQ(f.dialog->Command6()->text(), " (1)  Procesar ");
  EXPECT_EQ(f.dialog->Command7()->text(), "(2)  Ubicar DBF FARQON");
  EXPECT_EQ(f.dialog->Command1()->text(), " (3) Procesar Comparativo");
  EXPECT_EQ(f.dialog->Command2()->text(), "Salir");
}

TEST(ProcInmuniDialog, ThePickedTableIsShownCopiedAndListed) {
  Launcher f;
  const fs::path picked = f.folder.root() / "consumo marzo.dbf";
  fixtures::write_table(picked, qota_jux::consumption_fields(), {});
  QString answer;
  // The lambda holds answer by reference, so the test changes the user's choice between clicks
  // without installing another chooser.
  f.dialog->set_table_chooser([&](QWidget*) { return answer; });
  // The chooser returns an empty path here, as after a cancelled choice: the user gets a message
  // and the text box stays empty.
  f.dialog->Command7()->click();
  ASSERT_EQ(f.folder.ui.messages.size(), 1u);
  EXPECT_EQ(f.folder.ui.messages[0].text, "Seleccione Archivo a Procesar");
  EXPECT_TRUE(f.dialog->Text1()->text().isEmpty());
  answer = ui::path_to_qstring(picked);
  f.dialog->Command7()->click();
  // The same file is picked again on purpose. The list must have seven lines, the six at opening
  // plus one, so a repeated pick adds no second entry.
  f.dialog->Command7()->click();
  EXPECT_EQ(f.dialog->Text1()->text(), answer);
  const std::vector<std::string> lines = f.lines();
  ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
  // Only the first 27 characters are compared, the name with its lead and one space; what follows
  // in the line is left open.
  EXPECT_EQ(lines[5].substr(0, 27), " - detalle_consumo_jux.DBF ");
  EXPECT_TRUE(fs::exists(f.folder.datos() / qota_jux::kConsumption));
  EXPECT_EQ(f.folder.ui.messages.size(), 1u);
}

TEST(ProcInmuniDialog, TheComparisonStepAsksAndOnYesOpensTheFormThenCloses) {
  Launcher f;
  int opened = 0;
  f.dialog->set_comparison_opener([&](QWidget*) { ++opened; });
  f.dialog->show();
  // Taken in order: the first click gets No, the second Yes.
  f.folder.ui.answers = {ui::Answer::No, ui::Answer::Yes};
  f.dialog->Command1()->click();
  EXPECT_TRUE(f.dialog->isVisible());
  EXPECT_EQ(opened, 0);
  // The table began with 38268 alone. Code 32251 is added even though the answer was No, so that
  // step does not wait for the question.
  EXPECT_EQ(f.codes(), (std::vector<std::string>{"38268", "32251"}));
  f.dialog->Command1()->click();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(f.dialog->isVisible());
  // The second click finds 32251 already there and adds no duplicate.
  EXPECT_EQ(f.codes(), (std::vector<std::string>{"38268", "32251"}));
  EXPECT_EQ(f.folder.ui.messages.back().title, "Aviso al usaurio");
}

TEST(ProcInmuniDialog, SalirCloses) {
  Launcher f;
  f.dialog->show();
  f.dialog->Command2()->click();
  EXPECT_FALSE(f.dialog->isVisible());
}

}  // namespace
}  // namespace vok::talvero
