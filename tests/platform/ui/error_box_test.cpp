/*
 * Checks the unexpected-error box at two levels: the text that error_box_text builds from an
 * ErrorReport, and the dialog that ControlErrores shows with it. RecordingUi stands in for the
 * screen, handing back prepared answers and keeping each message for inspection.
 */
#include "platform/ui/error_box.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <vector>

#include "tests/support/recording_ui.h"

namespace vok::ui {
namespace {

// A program's own last line: the box takes it as given.
constexpr std::string_view kReportTo = "a la MESA DE AYUDA - TEKAR";

// Keeps empty lines in the middle, but a final newline adds no extra element: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ErrorBoxTest, TenLinesWithStopIconAndThreeChoices) {
  fixtures::RecordingUi ui;
  ui.answers = {ui::Answer::Retry};
  // The report's order is not the printed one: the module comes first here but sixth in the text,
  // and the message is printed before the number.
  const ErrorReport report{"r_gene11", 1725, "Alias 'LADATA' is not found", "SELECT ladata", 42,
                           "/home/ana/vok/C/programa/2018/vok_2018.dbf"};
  // The answer chosen in the box is passed back unchanged; acting on it is left to the caller.
  EXPECT_EQ(ControlErrores(ui, report, kReportTo), ui::Answer::Retry);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Stop);
  EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::AbortRetryIgnore);
  EXPECT_EQ(lines_of(ui.messages[0].text), (std::vector<std::string>{
                                               "Ha ocurrido un error inesperado:",
                                               "Mensaje de error: Alias 'LADATA' is not found",
                                               "Número de error : 1725",
                                               "Línea de error  : SELECT ladata",
                                               "Número de línea : 42",
                                               "Módulo de error : r_gene11",
                                               "Tabla procesando: /home/ana/vok/C/programa/2018/vok_2018.dbf",
                                               "",
                                               "El programa finalizará, pero no olvide copiar e informar de este error",
                                               "a la MESA DE AYUDA - TEKAR",
                                           }));
}

TEST(ErrorBoxTest, UnknownPartsStayEmpty) {
  const ErrorReport report{"Finaliza", 1, "disk full", "", 0, ""};
  const std::vector<std::string> lines = lines_of(error_box_text(report, kReportTo));
  // Missing parts must not shorten the text, so each label keeps its fixed position. An empty
  // value leaves the label with its trailing space, and an unknown line number is printed as 0.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[3], "Línea de error  : ");
  EXPECT_EQ(lines[4], "Número de línea : 0");
  EXPECT_EQ(lines[6], "Tabla procesando: ");
}

}  // namespace
}  // namespace vok::ui
