// The main window offscreen: its buttons run the scope and filter procedures and it shows
// what they wrote.

#include "talvero/desktop/main_window.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <map>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/talvero/filters/fake_dialogs.h"

namespace vok::talvero::testing {
namespace {

// Drives the main window by its buttons, combos and titles and checks the texts, the enabled state
// and the "-" buttons that follow. A click goes through the window's runner, which notes the
// command's name and runs it; the filter procedures then write the settings and captions, and the
// window shows them. The constructor shows the window, runs `p_Ambito1` and refreshes, so each
// test starts from a filled scope. A test that writes settings or calls a procedure directly has
// to call `refresh()` itself, while clicks need no such call.
struct WindowFixture : FiltrosFixture {
  WindowFixture() {
    window_widget.show();
    filtros.p_Ambito1();
    window_widget.refresh();
  }
  // The lookups go by object name and give null for an unknown one, so renaming a widget breaks
  // these tests at the first use of the pointer.
  QLineEdit* text(const char* name) { return window_widget.findChild<QLineEdit*>(name); }
  QPushButton* button(const char* name) { return window_widget.findChild<QPushButton*>(name); }
  QComboBox* combo(const char* name) { return window_widget.findChild<QComboBox*>(name); }
  QLabel* label(const char* name) { return window_widget.findChild<QLabel*>(name); }
  // `isVisible` is true only when the parents show too, which is why the constructor shows the
  // window before anything is checked.
  bool shown(const char* name) { return button(name)->isVisible(); }

  // Declared before the window, whose runner writes to it, so that it is built first and destroyed
  // last.
  std::vector<std::string> commands;
  MainWindow window_widget{window, filtros,
                           [this](std::string_view name, const std::function<void()>& work) {
                             commands.emplace_back(name);
                             work();
                             return true;
                           },
                           folder.root() / "vok.png"};
};

TEST(MainWindow, AnEstablishmentWithoutRedShowsItsChainAndTheRightButtons) {
  WindowFixture f;
  // The picker answers with code and name pairs from the top of the chain down: 34 LIMA SUR, 00
  // SIN RED, 03 MR TRES, 000001234 CS ALFA. Names are padded, yet the text boxes are expected
  // without the trailing blanks.
  f.dialogs.answers[Picker::hestable] = padded("34", 2) + ";" + padded("LIMA SUR", 40) + ";" + "00;" +
                                        padded("SIN RED", 40) + ";" + "03;" + padded("MR TRES", 40) + ";" +
                                        "000001234;" + padded("CS ALFA", 100);
  QTest::mouseClick(f.button("Command3"), Qt::LeftButton);

  EXPECT_EQ(f.commands.back(), "ZonaTrab");
  EXPECT_EQ(f.text("txtDisa")->text(), "LIMA SUR");
  EXPECT_EQ(f.text("txtRed")->text(), "SIN RED");
  EXPECT_EQ(f.text("txtEstab")->text(), "CS ALFA");
  EXPECT_EQ(f.text("txtDpto")->text(), "- - -");
  EXPECT_TRUE(f.text("txtDisa")->isReadOnly());
  EXPECT_EQ(f.text("txtDisa")->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(f.shown("cmdDisaBorrar"));
  // Code 00 means no network: its text shows, but there is nothing to clear, so this is the one
  // link of the chain without a "-" button.
  EXPECT_FALSE(f.shown("cmdRedBorrar"));
  EXPECT_TRUE(f.shown("cmdMicroredBorrar"));
  EXPECT_TRUE(f.shown("cmdEstablecimientoBorrar"));
  EXPECT_FALSE(f.shown("cmdDptoBorrar"));
  // The type of establishment has no use while the scope is a single one; clearing the
  // establishment below enables the combo again.
  EXPECT_FALSE(f.combo("cboTipoEstablecimiento")->isEnabled());

  QTest::mouseClick(f.button("cmdEstablecimientoBorrar"), Qt::LeftButton);
  EXPECT_EQ(f.text("txtEstab")->text(), "- - -");
  EXPECT_FALSE(f.shown("cmdEstablecimientoBorrar"));
  EXPECT_TRUE(f.combo("cboTipoEstablecimiento")->isEnabled());
}

// Choosing an establishment shows three "-" buttons; no field or button moves for them.
TEST(MainWindow, FieldsAndButtonsKeepTheirPlacesWhenMinusButtonsShow) {
  WindowFixture f;
  // Maps each named text box and button, hidden ones included, to its place within its parent.
  // Unnamed widgets are left out because they would all share one key.
  const auto places = [&f] {
    std::map<QString, QRect> at;
    for (QWidget* w : f.window_widget.findChildren<QWidget*>())
      if (!w->objectName().isEmpty() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w)))
        at[w->objectName()] = w->geometry();
    return at;
  };
  // Checked hidden here and shown after the click; otherwise equal places would prove nothing
  // about the buttons' appearing.
  ASSERT_FALSE(f.shown("cmdDisaBorrar"));
  const std::map<QString, QRect> before = places();
  f.dialogs.answers[Picker::hestable] = padded("34", 2) + ";" + padded("LIMA SUR", 40) + ";" + "00;" +
                                        padded("SIN RED", 40) + ";" + "03;" + padded("MR TRES", 40) + ";" +
                                        "000001234;" + padded("CS ALFA", 100);
  QTest::mouseClick(f.button("Command3"), Qt::LeftButton);
  ASSERT_TRUE(f.shown("cmdDisaBorrar"));
  EXPECT_EQ(places(), before);
}

TEST(MainWindow, TheCombosRunTheirProceduresWithTheHiddenCodes) {
  WindowFixture f;
  QComboBox* tipo = f.combo("cboTipoEstablecimiento");
  ASSERT_EQ(tipo->count(), 5);
  EXPECT_EQ(tipo->currentText(), "- - -");
  const int hospitals = tipo->findText("SOLO HOSPITALES");
  EXPECT_EQ(tipo->itemData(hospitals).toString(), "1");
  // Sending `activated` does not change the combo's current item. The procedure has to take the
  // code "1" from the item's data, not from the current selection.
  tipo->activated(hospitals);
  EXPECT_EQ(f.settings()._vmtipoestablecimiento, "1");
  EXPECT_EQ(f.prompt("ambito", 11), "Tipo de Establecimiento :  SOLO HOSPITALES");
  EXPECT_TRUE(f.bold("ambito", 11));
  EXPECT_EQ(f.window.tipo_establecimiento_caption(), "SOLO HOSPITALES");

  QComboBox* sector = f.combo("comboAmbito");
  ASSERT_EQ(sector->count(), 6);
  sector->activated(sector->findText("OTROS"));
  EXPECT_EQ(f.settings()._vmambitoeess, "9");
  // Since the signal alone selects nothing, this reads the item the window itself made current.
  EXPECT_EQ(sector->currentData().toString(), "9");
}

TEST(MainWindow, TheTitlesSwitchTheFamilyOnlyAtLevelOne) {
  WindowFixture f;
  QTest::mouseDClick(f.label("tituloG"), Qt::LeftButton);
  EXPECT_EQ(f.label("tituloA")->text(), "Ámbito Administrativo");
  EXPECT_EQ(f.label("tituloG")->text(), "Ámbito Geográfico (*)");
  QTest::mouseDClick(f.label("tituloA"), Qt::LeftButton);
  EXPECT_EQ(f.label("tituloA")->text(), "Ámbito Administrativo (*)");
  QTest::mouseDClick(f.label("lblEtnias"), Qt::LeftButton);
  EXPECT_EQ(f.state()._cnivelactual, "G");

  // Choosing a DISA takes the scope below level one with the mark on the administrative title, so
  // the double click on `tituloG` that follows must change nothing.
  f.dialogs.answers[Picker::hdisa] = "34;" + padded("LIMA SUR", 40);
  QTest::mouseClick(f.button("cmdDisa"), Qt::LeftButton);
  EXPECT_EQ(f.label("tituloA")->text(), "Ámbito Administrativo (*)");
  QTest::mouseDClick(f.label("tituloG"), Qt::LeftButton);
  EXPECT_EQ(f.label("tituloA")->text(), "Ámbito Administrativo (*)");
}

TEST(MainWindow, TheResidenceBlockStaysHiddenAndTheGroupButtonFollowsThePeriod) {
  WindowFixture f;
  EXPECT_FALSE(f.label("tituloRH")->isVisible());
  EXPECT_FALSE(f.text("txtRHDpto")->isVisible());
  EXPECT_FALSE(f.shown("Command8"));
  // Sets a residence scope straight in the settings. Its "-" button then counts as shown while the
  // text box stays hidden, so the two do not share one visibility.
  f.settings()._vmnivel = 9;
  f.settings()._vmentorno = "15;" + padded("LIMA", 40);
  f.filtros.p_Ambito1();
  f.window_widget.refresh();
  EXPECT_TRUE(f.shown("cmdRHDptoBorrar"));
  EXPECT_FALSE(f.text("txtRHDpto")->isVisible());

  // Both dates fall in one month, which gives the short text "01-31 ENERO 2018" and leaves
  // `Command27` showing in place of `Command25`.
  f.settings()._vmfechaini = dbf::Date::from_ymd(2018, 1, 1);
  f.settings()._vmfechafin = dbf::Date::from_ymd(2018, 1, 31);
  f.filtros.p_Periodo1();
  f.window_widget.refresh();
  EXPECT_FALSE(f.shown("Command25"));
  EXPECT_TRUE(f.shown("Command27"));
  EXPECT_EQ(f.button("Command25")->toolTip(), "Grupo Etnico");
  EXPECT_EQ(f.text("txtPeriodo")->text(), "01-31 ENERO 2018");
}

TEST(MainWindow, DoctorsOnlyShowsItsTextAndTheMinusButtonClearsIt) {
  WindowFixture f;
  EXPECT_FALSE(f.shown("cmdPersonalBorrar"));
  QTest::mouseClick(f.button("Command28"), Qt::LeftButton);
  EXPECT_EQ(f.text("txtPersonal")->text(), "Solo MEDICOS");
  EXPECT_TRUE(f.shown("cmdPersonalBorrar"));
  // Clearing has to undo three things together: the text, the button itself and the
  // `_vmgrupomedicos` setting behind them.
  QTest::mouseClick(f.button("cmdPersonalBorrar"), Qt::LeftButton);
  EXPECT_EQ(f.text("txtPersonal")->text(), "- - -");
  EXPECT_FALSE(f.shown("cmdPersonalBorrar"));
  EXPECT_FALSE(f.settings()._vmgrupomedicos);
}

}  // namespace
}  // namespace vok::talvero::testing
