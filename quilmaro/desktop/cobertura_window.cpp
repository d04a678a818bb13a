/*
 * Drives the evaluation window: it builds the controls, passes what the user does to the Cobertura
 * model and redraws itself from that model. A signal handler calls run, which performs the work
 * through run_ and then show_state; this refills the scope levels and the period and goes on to
 * show_browser and show_grid. The table in the grid is reopened just when its identity changes or
 * grid_stale_ is set, because show_state runs after nearly every action. Key presses take a
 * separate path, where a short wait lets a second key replace the first before the model tests it.
 */
#include "quilmaro/desktop/cobertura_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/ui/qt_text.h"
#include "platform/ui/table_grid.h"
#include "quilmaro/desktop/controls.h"
#include "quilmaro/desktop/detalles_window.h"
#include "quilmaro/desktop/save_dialog.h"
#include "quilmaro/results/colour_rules.h"
#include "quilmaro/results/detalles.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/principal.h"

namespace vok::quilmaro {
namespace {

using L = ScopeLevel;

constexpr int kWidth = 1000, kHeight = 760;

QPushButton* add_button(QWidget* parent, const char* name, const char* text, QRect geometry) {
  auto* b = new QPushButton(ui::to_qstring(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(geometry);
  return b;
}

void show_button(QPushButton& button, const Button& state) {
  button.setVisible(state.shown);
  button.setEnabled(state.enabled);
}

QColor label_colour(LabelColour c) {
  switch (c) {
    case LabelColour::Red: return QColor(255, 0, 0);
    case LabelColour::Green: return QColor(0, 128, 0);
    case LabelColour::Black: break;
  }
  return QColor(0, 0, 0);
}

// The level's numeric value is its place in levels_, so the enumerators and that array have to
// stay in step.
size_t index_of(ScopeLevel level) { return static_cast<size_t>(level); }

// An option group shows no choice only while it is not exclusive.
void check(QButtonGroup& options, int option) {
  options.setExclusive(false);
  // An option that matches no button's id, for example 0 where the ids are 1 and 2, leaves the
  // whole group unchecked.
  for (QAbstractButton* b : options.buttons()) b->setChecked(options.id(b) == option);
  options.setExclusive(true);
}

// Shift, Ctrl and Alt pressed alone are no key: they only change the next one.
bool modifier_alone(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Turns a key press into the number that key_pressed of the model receives, or nothing when the
// key has none. F1 gives 28 and F2 to F10 give -1 to -9, but not together with Shift, Ctrl or Alt.
// F11 and F12 give 133 and 134, plus 2 with Shift, 4 with Ctrl or 6 with Alt, so Ctrl+F12 is 138.
// With several modifiers held, Alt wins over Ctrl and Ctrl over Shift.
std::optional<int> administrator_key_code(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers m = event.modifiers();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    const int f = key - Qt::Key_F1 + 1;
    if (f >= 11) {
      const int plain = f == 11 ? 133 : 134;
      if (m & Qt::AltModifier) return plain + 6;
      if (m & Qt::ControlModifier) return plain + 4;
      if (m & Qt::ShiftModifier) return plain + 2;
      return plain;
    }
    if (m & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)) return std::nullopt;
    return f == 1 ? 28 : 1 - f;
  }
  // Other keys count by the character they type, so "a" gives 97 and "A" gives 65. A key without
  // text, such as an arrow, gives nothing, and so does text longer than one UTF-16 unit.
  const QString text = event.text();
  if (text.size() == 1) return text.at(0).unicode();
  return std::nullopt;
}

// The save dialog takes the drives from the session of model_, so model_ must be declared ahead of
// save_dialog_ in the class: members are initialised in declaration order, whatever the order
// written here.
CoberturaWindow::CoberturaWindow(std::unique_ptr<Cobertura> model, CommandRun run_command,
                                 const std::filesystem::path& background, const std::filesystem::path& icon,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(std::move(model)),
      run_(std::move(run_command)),
      background_(ui::path_to_qstring(background)),
      pictures_(background.parent_path()),
      icon_(icon),
      save_dialog_(qt_save_dialog(this, model_->session().drives)),
      key_wait_(new QTimer(this)) {
  setObjectName(QStringLiteral("cobertura"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(ui::path_to_qstring(icon)));
  setFixedSize(kWidth, kHeight);

  lblTitulo_ = add_label(this, "", {20, 10, 520, 30});
  lblTitulo_->setObjectName(QStringLiteral("lblTitulo"));
  QFont big = lblTitulo_->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  lblTitulo_->setFont(big);

  add_label(this, "Nivel de Evaluación :", {20, 48, 200, 20});
  QFrame* evaluacion = add_container(this, "ContEvaluacion", {20, 70, 520, 176});
  add_level(evaluacion, L::Disa, "GrupoDiresa", "Todas las DIRESA", "DIRESA particular", "CmbDisa", 8);
  add_level(evaluacion, L::Red, "GrupoRed", "Todas las redes", "Red particular", "CmbRed", 50);
  add_level(evaluacion, L::Microred, "GrupoMicrored", "Todas las microredes", "Microred particular", "CmbMicred", 92);
  add_level(evaluacion, L::Establishment, "GrupoEESS", "Todos los EE.SS", "EE.SS particular", "CmbEstab", 134);
  // Needs the four levels in place, since it reads the group and the list of each entry of
  // levels_.
  align_levels(*evaluacion);

  add_label(this, "Seleccione el período a evaluar: ", {20, 256, 260, 20});
  add_period(this);

  // The report step is started by "Ejecutar"; its own button never shows.
  auto* reporte = new QPushButton(QStringLiteral("Generar reporte"), this);
  reporte->setObjectName(QStringLiteral("btnReporte"));
  reporte->hide();

  add_browser();

  key_wait_->setSingleShot(true);
  key_wait_->setInterval(kKeyWaitMilliseconds);
  // The exchange empties waiting_key_ before the test begins, so the same key cannot be tested a
  // second time.
  connect(key_wait_, &QTimer::timeout, this, [this] { test_key(std::exchange(waiting_key_, std::nullopt)); });
  // Comes last because it writes to the controls created above.
  show_state();
}

// The window can be destroyed without having been closed, during a key wait. Removing a filter
// that is not installed does nothing.
CoberturaWindow::~CoberturaWindow() { qApp->removeEventFilter(this); }

// Builds one scope level: a group with options 1 and 2 and the list that goes with it. Both
// connections use signals that only the user's own action raises, idClicked and activated, so
// show_level can set options and entries without calling the model back.
void CoberturaWindow::add_level(QWidget* parent, ScopeLevel level, const char* group, const char* first,
                                const char* second, const char* combo, int top) {
  Level& l = levels_[index_of(level)];
  l.group = add_container(parent, group, {10, top, 300, 34});
  l.options = new QButtonGroup(l.group);
  // Each option as wide as its text needs, so that a long one does not run into the next.
  int left = 6;
  for (const auto& [option, text] : {std::pair{1, first}, std::pair{2, second}}) {
    auto* b = new QRadioButton(ui::to_qstring(text), l.group);
    b->setObjectName(QStringLiteral("Option%1").arg(option));
    // With two short texts the options start at 6 and 6 + 146 + 8 = 160, and left ends at 314,
    // which becomes the width of the group.
    const int width = std::max(146, b->sizeHint().width());
    b->setGeometry(left, 6, width, 22);
    l.options->addButton(b, option);
    left += width + 8;
  }
  l.group->resize(left, l.group->height());
  connect(l.options, &QButtonGroup::idClicked, this,
          [this, level](int option) { run([this, level, option] { model_->option_chosen(level, option); }); });
  l.combo = add_list(parent, combo, {320, top + 5, 190, 24});
  connect(l.combo, &QComboBox::activated, this, [this, level, box = l.combo](int index) {
    // The model is given the entry's code, which show_level stored as item data, and not the name
    // on display.
    const std::string code = box->itemData(index).toString().toStdString();
    run([this, level, &code] { model_->entry_chosen(level, code); });
  });
}

// Puts the four lists in one column to the right of the widest group and fits the container around
// them. If the widest group starts at 10 and is 314 wide, its right edge is 323, the lists move to
// 333 and, being 190 wide, end at 522, so the container becomes 532 wide.
void CoberturaWindow::align_levels(QFrame& container) {
  int right = 0;
  for (const Level& l : levels_) right = std::max(right, l.group->geometry().right());
  for (const Level& l : levels_) l.combo->move(right + 10, l.combo->y());
  container.resize(levels_[0].combo->geometry().right() + 10, container.height());
}

void CoberturaWindow::add_period(QWidget* parent) {
  QFrame* cobertura = add_container(parent, "ContCobertura", {20, 278, 380, 56});
  add_label(cobertura, "Año", {10, 16, 35, 24});
  ComboAnioCobertura_ = add_list(cobertura, "ComboAnioCobertura", {45, 16, 90, 24});
  ComboAnioCobertura_->insertSeparator(0);
  for (std::string_view anio : kAnios) ComboAnioCobertura_->addItem(ui::to_qstring(anio));
  add_label(cobertura, "Mes", {150, 16, 35, 24});
  ComboMesCobertura_ = add_list(cobertura, "ComboMesCobertura", {185, 16, 130, 24});
  ComboMesCobertura_->insertSeparator(0);
  for (std::string_view mes : kMeses) ComboMesCobertura_->addItem(ui::to_qstring(mes));
  // Behind each separator line the month's position is its number.
  connect(ComboAnioCobertura_, &QComboBox::activated, this, [this](int index) {
    // Position 0 is the separator, so it stands for no year and is passed on as an empty string.
    const std::string anio = index > 0 ? ComboAnioCobertura_->itemText(index).toStdString() : std::string();
    run([this, &anio] { model_->ComboAnioCobertura_changed(anio); });
  });
  connect(ComboMesCobertura_, &QComboBox::activated, this,
          [this](int index) { run([this, index] { model_->ComboMesCobertura_changed(index); }); });

  btnConfirmar_ = new QPushButton(QStringLiteral("Ejecutar"), parent);
  btnConfirmar_->setObjectName(QStringLiteral("btnConfirmar"));
  btnConfirmar_->setGeometry(420, 292, 120, 28);
  connect(btnConfirmar_, &QPushButton::clicked, this, [this] { run([this] { model_->btnConfirmar(); }); });
}

void CoberturaWindow::add_browser() {
  browser_ = new QWidget(this);
  browser_->setObjectName(QStringLiteral("browser"));
  // The browser fills the window below the period controls: 760 - 346 leaves it 414 high.
  browser_->setGeometry(0, 346, kWidth, kHeight - 346);
  add_label(browser_, "Seleccione Categoría:", {20, 4, 160, 24});
  ComboCategoria_ = add_list(browser_, "ComboCategoria", {180, 4, 300, 24});
  add_label(browser_, "Seleccione Criterio :", {20, 34, 160, 24});
  ComboTablas_ = add_list(browser_, "ComboTablas", {180, 34, 300, 24});
  Edit1_ = new QPlainTextEdit(browser_);
  Edit1_->setObjectName(QStringLiteral("Edit1"));
  Edit1_->setReadOnly(true);
  Edit1_->setGeometry(500, 4, 480, 56);
  lblGrid_ = add_label(browser_, "", {20, 64, 960, 20});
  lblGrid_->setObjectName(QStringLiteral("lblGrid"));
  Grid1_ = new ui::TableGrid(browser_);
  Grid1_->setObjectName(QStringLiteral("Grid1"));
  Grid1_->setGeometry(20, 88, 960, 262);

  QFrame* edicion = add_container(browser_, "ContEdicion", {20, 358, 960, 44});
  btnCorregir_ = add_button(edicion, "btnCorregir", "Corregir", {8, 8, 130, 28});
  btnGuardar_ = add_button(edicion, "btnGuardar", "Guardar cambios", {146, 8, 150, 28});
  Exp_excel_ = add_button(edicion, "Exp_excel", "Exportar Tabla", {304, 8, 130, 28});
  Exp_todos_ = add_button(edicion, "Exp_todos", "Exportar Todos", {442, 8, 130, 28});
  btnExpGeneral_ = add_button(edicion, "btnExpGeneral", "Exportar", {580, 8, 130, 28});
  btnMas_ = add_button(edicion, "btnMas", "Más", {822, 8, 130, 28});

  connect(ComboCategoria_, &QComboBox::activated, this, [this](int index) {
    const std::string categoria = ComboCategoria_->itemText(index).toStdString();
    run([this, &categoria] { model_->browser().categoria_chosen(categoria); });
  });
  connect(ComboTablas_, &QComboBox::activated, this, [this](int index) {
    const std::string nom_tabla = ComboTablas_->itemData(index).toString().toStdString();
    // Choosing the table already on show leaves its name and alias as they were, so without this
    // mark show_grid would keep the old copy open.
    grid_stale_ = true;
    run([this, &nom_tabla] { model_->browser().tabla_chosen(nom_tabla); });
  });
  connect(btnCorregir_, &QPushButton::clicked, this, [this] { run([this] { model_->browser().corregir(); }); });
  connect(btnGuardar_, &QPushButton::clicked, this, [this] {
    Grid1_->grid_model().store_row();  // the row being edited goes with the others
    run([this] { model_->btnGuardar(); });
  });
  // The grid's row buffer hands a changed row to the correction model, which stores it in
  // the shown copy with its edit mark and keeps its values before the first edit.
  Grid1_->grid_model().set_row_store([this](uint32_t recno, const std::vector<ui::GridModel::CellText>& cells) {
    // Cells arrive with a column number while the model expects field names, so the names are
    // looked up in the table the grid has open at this moment.
    const dbf::Table& table = Grid1_->grid_model().table();
    std::vector<CellEdit> edits;
    for (const ui::GridModel::CellText& cell : cells) edits.push_back({table.fields()[cell.column].name, cell.text});
    run([this, recno, &edits] {
      // The grid counts records from 0 and the model from 1, hence the + 1. A returned text is the
      // reason for a refusal and is shown to the user; no text means that the row was taken.
      if (const std::optional<std::string> refused = model_->browser().store_row(recno + 1, edits))
        model_->session().ui.message(*refused, kRevisionTitle, ui::Icon::Exclamation, ui::Buttons::Ok);
    });
  });
  Grid1_->set_current_changed([this](int row, int) {
    // Here too the grid's row 0 is record 1 for the model.
    run([this, row] { model_->browser().cell_moved(static_cast<uint32_t>(row) + 1); });
  });
  connect(btnMas_, &QPushButton::clicked, this, [this] { open_detalles(); });
  // The exports read the shown copy: the row being edited is stored in it first.
  connect(Exp_excel_, &QPushButton::clicked, this, [this] {
    Grid1_->grid_model().store_row();
    run([this] { Exp_excel(model_->session(), model_->browser(), save_dialog_); });
  });
  connect(btnExpGeneral_, &QPushButton::clicked, this, [this] {
    Grid1_->grid_model().store_row();
    run([this] { btnExpGeneral(model_->session(), model_->browser(), save_dialog_); });
  });
  connect(Exp_todos_, &QPushButton::clicked, this, [this] { exportar_todos(); });
}

// Releases the grid's table before the export runs and closes the window only if the export
// reports that it was done. The flag starts as false, so work that run_ breaks off leaves the
// window open.
void CoberturaWindow::exportar_todos() {
  Grid1_->grid_model().clear();
  // Answered No, the browser still shows its table and the grid opens it again.
  grid_stale_ = true;
  bool exported = false;
  run([this, &exported] { exported = Exp_todos(model_->session(), model_->browser()); });
  if (exported) close();
}

// Copies the browser controls of the model to the widgets and ends with the grid. The two lists
// are emptied and refilled each time, under signal blockers, so that the passing changes of their
// current entry are not announced.
void CoberturaWindow::show_browser() {
  const BrowserControls& b = model_->browser().controls();
  browser_->setVisible(b.shown);
  {
    const QSignalBlocker categorias(ComboCategoria_), tablas(ComboTablas_);
    ComboCategoria_->clear();
    for (const std::string& c : b.ComboCategoria) ComboCategoria_->addItem(ui::to_qstring(c));
    // An empty category selects nothing. The same comes of a category that is not in the list, as
    // findText then returns -1.
    ComboCategoria_->setCurrentIndex(b.categoria.empty() ? -1 : ComboCategoria_->findText(ui::to_qstring(b.categoria)));
    ComboTablas_->clear();
    for (const RelacionEntry& e : b.ComboTablas) ComboTablas_->addItem(ui::to_qstring(e.nom_tabla), ui::to_qstring(e.nom_tabla));
    ComboTablas_->setCurrentIndex(b.tabla.empty() ? -1 : ComboTablas_->findData(ui::to_qstring(b.tabla)));
    ComboTablas_->setEnabled(b.ComboTablas_enabled);
  }
  // Setting the text again would send the cursor and the scroll position back to the start, so an
  // unchanged message is left alone.
  if (Edit1_->toPlainText() != ui::to_qstring(b.Edit1)) Edit1_->setPlainText(ui::to_qstring(b.Edit1));
  lblGrid_->setText(ui::to_qstring(b.lblGrid));
  QPalette palette = lblGrid_->palette();
  palette.setColor(QPalette::WindowText, label_colour(b.lblGrid_colour));
  lblGrid_->setPalette(palette);
  show_button(*btnCorregir_, b.btnCorregir);
  show_button(*btnGuardar_, b.btnGuardar);
  show_button(*Exp_excel_, b.Exp_excel);
  show_button(*Exp_todos_, b.Exp_todos);
  show_button(*btnExpGeneral_, b.btnExpGeneral);
  show_button(*btnMas_, b.btnMas);
  show_grid();
}

// Brings the grid in line with the model: it opens or clears the table when needed, then sets
// whether it can be edited. Table and alias together identify what is shown, so the same file
// under another alias is opened anew.
void CoberturaWindow::show_grid() {
  const BrowserControls& b = model_->browser().controls();
  const std::string shown = b.grid.table + "|" + b.grid.alias;
  if (shown != grid_shown_ || grid_stale_) {
    // Both marks are updated before the table is opened. A show_state that happens while it opens
    // then finds nothing to do, and an open that fails is not repeated at each refresh but waits
    // for another table or a new grid_stale_.
    grid_stale_ = false;
    grid_shown_ = shown;
    if (b.grid.table.empty()) {
      Grid1_->grid_model().clear();
    } else {
      // Calls run_ directly, because run would end in show_state and so come back to this method.
      run_("cobertura", [this, &b] {
        Session& session = model_->session();
        Grid1_->show_table(dbf::Table::open(host(session, b.grid.table), dbf::Access::Shared));
        const dbf::Table& table = Grid1_->grid_model().table();
        Grid1_->hide_columns_from(b.grid.shown_columns);
        // The colour functions outlive this block, so each keeps a shared hold on the rules. They
        // are prepared for the fields of the table just opened and have to be rebuilt with it.
        auto colours = std::make_shared<const CellColours>(colour_rules(), colour_rules_of(b), table);
        std::vector<ui::GridModel::Colour> by_column(table.fields().size());
        // A column without rules keeps an empty function.
        for (size_t c = 0; c < by_column.size(); ++c)
          if (colours->has_rules(c)) by_column[c] = [colours, c](const dbf::Row& row) { return colours->colour(row, c); };
        Grid1_->grid_model().set_colours(std::move(by_column));
        // Key fields stay closed to editing even when the grid is editable; those the table does
        // not have are passed over.
        for (const std::string_view key : kKeyFields)
          if (const auto f = table.find_field(key)) Grid1_->grid_model().set_read_only(f->index);
      });
    }
  }
  // Checked outside the block above, since the model can switch editing on or off while the same
  // table stays open.
  if (Grid1_->grid_model().has_table() && Grid1_->grid_model().editable() != b.grid.editable)
    Grid1_->set_editable(b.grid.editable);
}

// Opens the details window over the browser and lets it filter the browser's table. The window is
// modal, so the locals that filtrar captures by reference last as long as it can be called.
void CoberturaWindow::open_detalles() {
  // The grid's table is closed, its buffered row stored, before the filter replaces it.
  std::unique_ptr<Detalles> detalles;
  // When the details cannot be built, run_ returns false and no window opens.
  if (!run_("detalles", [this, &detalles] { detalles = std::make_unique<Detalles>(model_->session()); })) return;
  bool filtered = false;
  const auto filtrar = [this, &filtered](Detalles& d) {
    Grid1_->grid_model().clear();
    grid_stale_ = true;
    run([this, &d, &filtered] { filtered = d.btnFiltrar(model_->browser()); });
  };
  DetallesWindow window(*detalles, filtrar, pictures_ / "pantalla errores generales.png", icon_, this);
  window.exec();
  show_state();
  // The filtered grid stands on its first row, whose messages Edit1 shows.
  if (filtered && Grid1_->model()->rowCount() > 0) Grid1_->setCurrentIndex(Grid1_->model()->index(0, 0));
}

// The common path for user actions: do the work, then redraw, even if the work failed, so that the
// controls match whatever state the model is left in. Callers capture locals by reference, so run_
// has to finish the work before it returns.
void CoberturaWindow::run(const std::function<void()>& work) {
  run_("cobertura", work);
  show_state();
}

// Shows one scope level from the model. Option 2, the particular one, can be disabled by itself
// while the rest of the group stays available. The list is rebuilt under a blocker and its entry
// found by code; an empty or unlisted code leaves it without a choice.
void CoberturaWindow::show_level(ScopeLevel level, const OptionGroup& group, const ScopeCombo& combo, int option,
                                 const std::string& code) {
  const Level& l = levels_[index_of(level)];
  l.group->setVisible(group.shown);
  l.group->setEnabled(group.enabled);
  l.options->button(2)->setEnabled(group.second_available);
  check(*l.options, option);
  const QSignalBlocker blocker(l.combo);
  l.combo->clear();
  for (const ScopeEntry& e : combo.items) l.combo->addItem(ui::to_qstring(e.name), ui::to_qstring(e.code));
  l.combo->setCurrentIndex(code.empty() ? -1 : l.combo->findData(ui::to_qstring(code)));
  l.combo->setEnabled(combo.enabled);
}

// Redraws the whole window from the model, with no regard to what changed. It must therefore stay
// free of calls that act on the model, or a redraw would start another action.
void CoberturaWindow::show_state() {
  const CoberturaControls& c = model_->controls();
  const State& s = model_->state();
  setWindowTitle(ui::to_qstring(c.Caption));
  lblTitulo_->setText(ui::to_qstring(c.lblTitulo));
  show_level(L::Disa, c.GrupoDiresa, c.CmbDisa, s.inddisa, s.valdisa);
  show_level(L::Red, c.GrupoRed, c.CmbRed, s.indred, s.valred);
  show_level(L::Microred, c.GrupoMicrored, c.CmbMicred, s.indmicrored, s.valmicred);
  show_level(L::Establishment, c.GrupoEESS, c.CmbEstab, s.indestab, s.valestab);
  {
    const QSignalBlocker anio(ComboAnioCobertura_), mes(ComboMesCobertura_);
    const int year = ComboAnioCobertura_->findText(ui::to_qstring(c.ComboAnioCobertura));
    ComboAnioCobertura_->setCurrentIndex(c.ComboAnioCobertura.empty() ? -1 : year);
    // Month 0 means none chosen and becomes -1, as position 0 holds the separator; month 3 selects
    // position 3.
    ComboMesCobertura_->setCurrentIndex(c.ComboMesCobertura == 0 ? -1 : c.ComboMesCobertura);
  }
  ComboAnioCobertura_->setEnabled(c.period_enabled);
  ComboMesCobertura_->setEnabled(c.period_enabled);
  btnConfirmar_->setEnabled(c.period_enabled);
  show_browser();
}

// Starts the key wait with the first key that reaches the window itself. The code is kept even
// when it is empty, since the key that follows may still have one. If no other key comes before
// the timeout, the kept code is tested.
void CoberturaWindow::keyPressEvent(QKeyEvent* event) {
  if (!key_wait_->isActive() && !modifier_alone(*event)) {
    waiting_key_ = administrator_key_code(*event);
    // While the wait runs, the next key to any control of the window is the test's.
    qApp->installEventFilter(this);
    key_wait_->start();
  }
  QWidget::keyPressEvent(event);
}

// Takes the second key of a wait, whichever control of this window it was meant for. Other events,
// keys for other windows and modifiers pressed alone go on their way and leave the wait running.
bool CoberturaWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !key_wait_->isActive()) return QWidget::eventFilter(watched, event);
  const auto& key = *static_cast<QKeyEvent*>(event);
  // An application-wide filter also sees objects that are not widgets, such as the QWindow a key
  // passes through first, so the cast may give null.
  auto* target = qobject_cast<QWidget*>(watched);
  if (target == nullptr || target->window() != this || modifier_alone(key)) return QWidget::eventFilter(watched, event);
  // The second key replaces the first: the timer is stopped and the kept code dropped before the
  // new one is tested, so one wait leads to at most one test.
  key_wait_->stop();
  waiting_key_.reset();
  test_key(administrator_key_code(key));
  // The key is used up here and does not reach the control it was typed in.
  return true;
}

// Both ends of a wait, timeout and second key, arrive here, so this is where the filter comes off.
// A key without a code ends the wait and the model is not called.
void CoberturaWindow::test_key(std::optional<int> code) {
  qApp->removeEventFilter(this);
  if (code) run([this, key = *code] { model_->key_pressed(key); });
}

// The timer and the filter go first, so that no key test can reach the model after its close. It
// calls run_ and not run, as there is nothing left to redraw: accepting the event deletes the
// window.
void CoberturaWindow::closeEvent(QCloseEvent* event) {
  key_wait_->stop();
  qApp->removeEventFilter(this);
  run_("cobertura", [this] { model_->close(); });
  event->accept();
}

void CoberturaWindow::paintEvent(QPaintEvent* event) {
  paint_background(*this, background_);
  QWidget::paintEvent(event);
}

void CoberturaWindow::showEvent(QShowEvent* event) {
  // Centred when opened; a window restored from the task bar stays where it was.
  if (event->spontaneous()) return QWidget::showEvent(event);
  // The frame, title bar included, is what gets centred, and move takes the frame's top left
  // corner.
  QRect area = frameGeometry();
  area.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  move(area.topLeft());
  QWidget::showEvent(event);
}

}  // namespace vok::quilmaro
