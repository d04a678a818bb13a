/*
 * Lays out the board of scope and filters and keeps it in step with the model. A click or a combo
 * choice goes through run(), which hands the matching Filtros procedure to run_ and then calls
 * refresh() to copy the whole model to the controls. Controls are not kept as members: the
 * constructor gives them object names and refresh() finds them by these, so a name has to be the
 * same in both places.
 */
#include "talvero/desktop/main_window.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"

namespace vok::talvero {
namespace {

constexpr int kButtonWidth = 24;

// A null name is for captions that nothing looks up later.
QLabel* label(QWidget* parent, const char* name, std::string_view text) {
  auto* l = new QLabel(ui::to_qstring(text), parent);
  if (name != nullptr) l->setObjectName(name);
  return l;
}

QLabel* title(QWidget* parent, const char* name, std::string_view text) {
  QLabel* l = label(parent, name, text);
  QFont font = l->font();
  font.setBold(true);
  l->setFont(font);
  return l;
}

// The cursor goes to the start so that a text longer than the field shows its beginning; setText
// alone would leave it at the end.
void set_text(QLineEdit* field, const std::string& text) {
  const QString q = ui::to_qstring(text);
  if (field->text() != q) field->setText(q);
  field->setCursorPosition(0);
}

void select_code(QComboBox* combo, const std::string& code) {
  // findData gives -1 for a code that no item carries, and the first item is then shown.
  const int index = combo->findData(ui::to_qstring(code));
  // Showing the model is not a choice by the user, so the combo's signals are held back until this
  // function returns.
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

}  // namespace

MainWindow::MainWindow(const MainWindowModel& model, Filtros& filtros, CommandRun run,
                       const std::filesystem::path& background, QWidget* parent)
    : QWidget(parent),
      model_(model),
      filtros_(filtros),
      run_(std::move(run)),
      background_(ui::path_to_qstring(background)) {
  setObjectName("talvero");
  setAttribute(Qt::WA_StyledBackground, false);

  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  outer->addStretch(1);
  // The field column takes the spare width, and the buttons beside it keep theirs.
  grid->setColumnStretch(1, 1);
  int row = 0;

  // One line of the board: label, field, change buttons, and the "-" button.
  struct Change {
    const char* name;
    const char* caption;
    std::string_view procedure;
    std::function<void()> work;
  };
  // The caption goes in column 0, the field in 1, the change buttons from 2 on and the "-" button
  // in 5. That leaves room for three change buttons, as "Personal:" has; a fourth would land on
  // the "-" button's cell.
  const auto line = [&](std::string_view caption, const char* field_name, std::initializer_list<Change> changes,
                        const char* minus_name, std::string_view minus_procedure, std::function<void()> minus) {
    grid->addWidget(label(this, nullptr, caption), row, 0);
    grid->addWidget(field(field_name), row, 1);
    int column = 2;
    for (const Change& c : changes) grid->addWidget(button(c.name, c.caption, c.procedure, c.work), row, column++);
    // A null minus_name leaves column 5 empty, and the procedure and work passed with it are not
    // used.
    if (minus_name != nullptr) grid->addWidget(button(minus_name, "-", minus_procedure, std::move(minus)), row, 5);
    ++row;
  };
  // Capturing f by reference binds the lambdas to the Filtros object itself, not to this local
  // name, so they stay valid after the constructor ends.
  Filtros& f = filtros_;

  grid->addWidget(title(this, "tituloA", model_.tituloA), row++, 0, 1, 6);
  // The number given to ZonaTrab rises by one with each scope line, from 2 here to 11 at the
  // residence's "Distrito:". The lines share one procedure name, so the number alone tells them
  // apart.
  line("Diresa/Disa:", "txtDisa", {{"cmdDisa", "D", "ZonaTrab", [&f] { f.ZonaTrab(2); }}}, "cmdDisaBorrar",
       "p_DisaNo", [&f] { f.p_DisaNo(); });
  line("RED:", "txtRed", {{"Command1", "R", "ZonaTrab", [&f] { f.ZonaTrab(3); }}}, "cmdRedBorrar", "p_RedNo",
       [&f] { f.p_RedNo(); });
  line("Microred:", "txtMRed", {{"Command2", "M", "ZonaTrab", [&f] { f.ZonaTrab(4); }}}, "cmdMicroredBorrar",
       "p_MicroRedNo", [&f] { f.p_MicroRedNo(); });
  line("ESTABLECIMIENTO", "txtEstab", {{"Command3", "E", "ZonaTrab", [&f] { f.ZonaTrab(5); }}},
       "cmdEstablecimientoBorrar", "p_EstablecimientoNo", [&f] { f.p_EstablecimientoNo(); });

  grid->addWidget(title(this, "tituloG", model_.tituloG), row++, 0, 1, 6);
  line("DPTO.:", "txtDpto", {{"Command4", "D", "ZonaTrab", [&f] { f.ZonaTrab(6); }}}, "cmdDptoBorrar", "p_DptoNo",
       [&f] { f.p_DptoNo(); });
  line("Provincia:", "txtProv", {{"Command5", "P", "ZonaTrab", [&f] { f.ZonaTrab(7); }}}, "cmdProvBorrar",
       "p_ProvNo", [&f] { f.p_ProvNo(); });
  line("Distrito:", "txtDist", {{"Command6", "D", "ZonaTrab", [&f] { f.ZonaTrab(8); }}}, "cmdDistBorrar",
       "p_DistNo", [&f] { f.p_DistNo(); });

  // The residence block is never shown; only its "-" buttons are switched by the scope.
  const int residence_first = row;
  grid->addWidget(title(this, "tituloRH", "Residencia Habitual"), row++, 0, 1, 6);
  line("DPTO.:", "txtRHDpto", {{"Command8", "D", "ZonaTrab", [&f] { f.ZonaTrab(9); }}}, "cmdRHDptoBorrar",
       "p_RHDptoNo", [&f] { f.p_RHDptoNo(); });
  line("Provincia:", "txtRHProv", {{"Command9", "P", "ZonaTrab", [&f] { f.ZonaTrab(10); }}}, "cmdRHProvBorrar",
       "p_RHProvNo", [&f] { f.p_RHProvNo(); });
  line("Distrito:", "txtRHDist", {{"Command10", "D", "ZonaTrab", [&f] { f.ZonaTrab(11); }}}, "cmdRHDistBorrar",
       "p_RHDistNo", [&f] { f.p_RHDistNo(); });
  // Columns 0 to 4 are hidden for good. Column 5 is left out because refresh() shows or hides the
  // "-" buttons there from the model.
  for (int r = residence_first; r < row; ++r) {
    for (int c = 0; c < 5; ++c) {
      // Cells without a button give null here. The block's title spans all the columns, so it is
      // met five times, and hiding it again changes nothing.
      if (QLayoutItem* item = grid->itemAtPosition(r, c); item != nullptr && item->widget() != nullptr) {
        item->widget()->hide();
      }
    }
  }
  // The block is the half-open range from residence_first up to, but not including, this row.
  const int residence_end = row;

  grid->addWidget(label(this, nullptr, "Tipo de Establecimiento:"), row, 0);
  grid->addWidget(combo("cboTipoEstablecimiento", kTipoEstablecimientoItems, "p_TipoEstablecimiento",
                        [&f](std::string_view code) { f.p_TipoEstablecimiento(code); }),
                  row++, 1);
  line("Unidad Productora (UPS)", "txtUPS", {{"Command17", "U", "p_Servicio", [&f] { f.p_Servicio(); }}},
       "cmdUPSBorrar", "p_Servicio2", [&f] { f.p_Servicio2(); });
  line("Periodo:", "txtPeriodo", {{"Command7", "P", "p_Periodo", [&f] { f.p_Periodo(); }}}, nullptr, {}, {});
  line("Edad:", "txtEdad", {{"Command19", "E", "p_Edad", [&f] { f.p_Edad(); }}}, nullptr, {}, {});
  line("Personal:", "txtPersonal",
       {{"Command21", "G", "p_GrupoProfesional", [&f] { f.p_GrupoProfesional(); }},
        {"Command20", "P", "p_Personal", [&f] { f.p_Personal(); }},
        {"Command28", "M", "p_GrupoMedicos", [&f] { f.p_GrupoMedicos(); }}},
       "cmdPersonalBorrar", "p_GrupoProfesional2", [&f] { f.p_GrupoProfesional2(); });
  line("Financd.:", "txtFinanciador", {{"Command23", "F", "p_Financiador", [&f] { f.p_Financiador(); }}},
       "cmdFinanciadorBorrar", "p_Financiador2", [&f] { f.p_Financiador2(); });
  line("Etnia:", "txtEtnia",
       {{"Command25", "G", "p_GrupoEtnico", [&f] { f.p_GrupoEtnico(); }},
        {"Command27", "E", "p_Etnia", [&f] { f.p_Etnia(); }}},
       "cmdEtniaBorrar", "p_GrupoEtnico2", [&f] { f.p_GrupoEtnico2(); });
  // line() returns nothing, so the button is fetched by its name.
  findChild<QPushButton*>("Command25")->setToolTip("Grupo Etnico");
  grid->addWidget(label(this, nullptr, "Ambito del EE.SS"), row, 0);
  grid->addWidget(combo("comboAmbito", kAmbitoItems, "p_AmbitoEESS",
                        [&f](std::string_view code) { f.p_AmbitoEESS(code); }),
                  row++, 1);
  grid->addWidget(title(this, "lblEtnias", "CAMBIOS DE ETNIAS A PARTIR DE 2018"), row++, 0, 1, 6);

  // These labels have no double-click signal of their own, so eventFilter listens for it.
  for (const char* name : {"tituloA", "tituloG", "tituloRH", "lblEtnias"}) {
    findChild<QLabel*>(name)->installEventFilter(this);
  }
  // Every control keeps its place whether the buttons beside it show or not: a "-" button
  // that appears moves nothing the user is about to click. The residence block, which
  // never shows, takes no room (its "-" buttons show only at levels a saved setting alone
  // reaches).
  for (int i = 0; i < grid->count(); ++i) {
    int r = 0, c = 0, rows = 0, columns = 0;
    grid->getItemPosition(i, &r, &c, &rows, &columns);
    QWidget* w = grid->itemAt(i)->widget();
    // The residence rows are skipped so that their hidden widgets give up their room.
    if (w == nullptr || (r >= residence_first && r < residence_end)) continue;
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    // sizePolicy() gives a copy, so the change counts only once it is set back.
    w->setSizePolicy(policy);
  }
  // Comes last because refresh() uses what findChild returns without a null check: every named
  // control must exist by now.
  refresh();
}

QLineEdit* MainWindow::field(const char* name) {
  auto* f = new QLineEdit(this);
  f->setObjectName(name);
  f->setReadOnly(true);
  f->setFocusPolicy(Qt::NoFocus);  // the Tab key skips every field
  return f;
}

// The click handler keeps procedure as a view, so its text must live as long as the button; the
// constructor passes string literals.
QPushButton* MainWindow::button(const char* name, const char* caption, std::string_view procedure,
                                std::function<void()> work) {
  auto* b = new QPushButton(QString::fromUtf8(caption), this);
  b->setObjectName(name);
  b->setFixedWidth(kButtonWidth);
  connect(b, &QPushButton::clicked, this, [this, procedure, work = std::move(work)] { run(procedure, work); });
  return b;
}

QComboBox* MainWindow::combo(const char* name, std::span<const ComboItem> items, std::string_view procedure,
                             std::function<void(std::string_view code)> choose) {
  auto* c = new QComboBox(this);
  c->setObjectName(name);
  // The caption is what the user sees; the code travels as the item's data, and select_code
  // searches that data.
  for (const ComboItem& item : items) c->addItem(ui::to_qstring(item.caption), ui::to_qstring(item.code));
  // activated comes only from a choice by the user, also when the same item is picked again, so
  // setting the index in refresh() can't start a procedure.
  connect(c, &QComboBox::activated, this, [this, c, procedure, choose = std::move(choose)](int index) {
    const std::string code = c->itemData(index).toString().toStdString();
    // The inner lambda refers to the local code, so run_ must do the work before it returns.
    run(procedure, [&] { choose(code); });
  });
  return c;
}

void MainWindow::run(std::string_view procedure, const std::function<void()>& work) {
  run_(procedure, work);
  // Runs whatever run_ returned, so a procedure that stopped halfway still leaves the board
  // showing the model as it now stands.
  refresh();
}

void MainWindow::refresh() {
  const MainWindowModel& m = model_;
  // Pointers to the model's strings avoid copying them at each refresh. A field missing from this
  // list would keep its old text.
  const std::pair<const char*, const std::string*> fields[] = {
      {"txtDisa", &m.txtDisa},         {"txtRed", &m.txtRed},           {"txtMRed", &m.txtMRed},
      {"txtEstab", &m.txtEstab},       {"txtDpto", &m.txtDpto},         {"txtProv", &m.txtProv},
      {"txtDist", &m.txtDist},         {"txtRHDpto", &m.txtRHDpto},     {"txtRHProv", &m.txtRHProv},
      {"txtRHDist", &m.txtRHDist},     {"txtUPS", &m.txtUPS},           {"txtPeriodo", &m.txtPeriodo},
      {"txtEdad", &m.txtEdad},         {"txtPersonal", &m.txtPersonal}, {"txtFinanciador", &m.txtFinanciador},
      {"txtEtnia", &m.txtEtnia},
  };
  for (const auto& [name, text] : fields) set_text(findChild<QLineEdit*>(name), *text);

  // Command25 is the one change button whose visibility the model decides; the rest of the list
  // are "-" buttons.
  const std::pair<const char*, bool> buttons[] = {
      {"cmdDisaBorrar", m.cmdDisaBorrar},
      {"cmdRedBorrar", m.cmdRedBorrar},
      {"cmdMicroredBorrar", m.cmdMicroredBorrar},
      {"cmdEstablecimientoBorrar", m.cmdEstablecimientoBorrar},
      {"cmdDptoBorrar", m.cmdDptoBorrar},
      {"cmdProvBorrar", m.cmdProvBorrar},
      {"cmdDistBorrar", m.cmdDistBorrar},
      {"cmdRHDptoBorrar", m.cmdRHDptoBorrar},
      {"cmdRHProvBorrar", m.cmdRHProvBorrar},
      {"cmdRHDistBorrar", m.cmdRHDistBorrar},
      {"cmdUPSBorrar", m.cmdUPSBorrar},
      {"cmdPersonalBorrar", m.cmdPersonalBorrar},
      {"cmdFinanciadorBorrar", m.cmdFinanciadorBorrar},
      {"cmdEtniaBorrar", m.cmdEtniaBorrar},
      {"Command25", m.Command25},
  };
  for (const auto& [name, visible] : buttons) findChild<QPushButton*>(name)->setVisible(visible);

  auto* tipo = findChild<QComboBox*>("cboTipoEstablecimiento");
  select_code(tipo, m.cboTipoEstablecimiento);
  tipo->setEnabled(m.cboTipoEstablecimiento_enabled);
  select_code(findChild<QComboBox*>("comboAmbito"), m.comboAmbito);
  // These two titles change with the model; "Residencia Habitual" and lblEtnias keep the text
  // given at construction.
  findChild<QLabel*>("tituloA")->setText(ui::to_qstring(m.tituloA));
  findChild<QLabel*>("tituloG")->setText(ui::to_qstring(m.tituloG));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    // tituloA chooses family "A"; a double click on another watched title, lblEtnias included,
    // chooses "G".
    const std::string_view family = watched->objectName() == "tituloA" ? "A" : "G";
    run("p_Ambito2", [this, family] { filtros_.choose_scope_family(family); });
    // True ends the event here, so the label doesn't get the double click as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  // A picture that couldn't be loaded is a null pixmap and is skipped. Otherwise it is stretched
  // over the whole window, whatever its proportions, and the child controls are painted on top.
  if (!background_.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(rect(), background_);
  }
  QWidget::paintEvent(event);
}

}  // namespace vok::talvero
