/*
 * Shows the principal part of the session state as a folder field, a period group and a DISA
 * group, and turns user input into calls on that state. List choices change the state directly,
 * while buttons go through run and the supplied command runner. Both paths end in show_state,
 * which copies the state back into the widgets, so the widgets hold no truth of their own. The
 * signals of the lists are blocked during that copy.
 */
#include "quilmaro/desktop/principal_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

#include "platform/dbf/codepage.h"
#include "platform/ui/qt_text.h"
#include "quilmaro/desktop/controls.h"

namespace vok::quilmaro {
PrincipalWindow::PrincipalWindow(Session& session, PrincipalDesktop& desktop, CommandRun run_command,
                                 std::function<void()> on_ok, const std::filesystem::path& background,
                                 QWidget* parent)
    : QWidget(parent),
      session_(session),
      desktop_(desktop),
      run_(std::move(run_command)),
      on_ok_(std::move(on_ok)),
      background_(ui::path_to_qstring(background)) {
  setObjectName(QStringLiteral("principal"));
  add_label(this, "Ruta de Tablas VOK :", {20, 20, 130, 24});
  txtRutaBase_ = new QLineEdit(this);
  txtRutaBase_->setObjectName(QStringLiteral("txtRutaBase"));
  txtRutaBase_->setReadOnly(true);
  txtRutaBase_->setGeometry(150, 20, 300, 24);
  // The outer function is the click handler and the inner one is the work, so cmdRuta runs inside
  // the command runner rather than straight from the signal.
  button(this, "cmdRuta", "...", {455, 20, 40, 24}, [this] { run([this] { cmdRuta(session_, desktop_); }); });

  add_label(this, "Período de Evaluación:", {20, 60, 200, 20});
  contPeriodo_ = add_container(this, "contPeriodo", {20, 82, 480, 56});
  add_label(contPeriodo_, "Año:", {10, 16, 35, 24});
  ComboAnio_ = add_list(contPeriodo_, "ComboAnio", {45, 16, 90, 24});
  for (std::string_view anio : kAnios) ComboAnio_->addItem(ui::to_qstring(anio));
  add_label(contPeriodo_, "Mes:", {150, 16, 35, 24});
  ComboMes_ = add_list(contPeriodo_, "ComboMes", {185, 16, 120, 24});
  for (std::string_view mes : kMeses) ComboMes_->addItem(ui::to_qstring(mes));
  btnPeriodo_ = button(contPeriodo_, "btnPeriodo", "Confirmar", {340, 14, 120, 28},
                       [this] { run([this] { btnPeriodo(session_); }); });
  // Qt emits activated only for a choice made by the user, so setting the index in show_state does
  // not come back here.
  connect(ComboAnio_, &QComboBox::activated, this, [this](int index) {
    ComboAnio_changed(session_.state, ComboAnio_->itemText(index).toStdString());
    show_state();
  });
  connect(ComboMes_, &QComboBox::activated, this, [this](int index) {
    // The state counts months from 1 and the list from 0: the third entry has index 2 and is
    // stored as 3. show_state subtracts the 1 again.
    ComboMes_changed(session_.state, index + 1);
    show_state();
  });

  add_label(this, "Ámbito Administrativo:", {20, 150, 200, 20});
  contLocalizacion_ = add_container(this, "contLocalizacion", {20, 172, 480, 56});
  ComboDisa_ = add_list(contLocalizacion_, "ComboDisa", {10, 16, 310, 24});
  btnLocalizacion_ = button(contLocalizacion_, "btnLocalizacion", "OK", {340, 14, 120, 28},
                            [this] { run(on_ok_); });
  connect(ComboDisa_, &QComboBox::activated, this, [this](int index) {
    // The item data holds the DISA code; the visible text is only its description.
    ComboDisa_chosen(session_.state, ComboDisa_->itemData(index).toString().toStdString());
    show_state();
  });
  // The signal covers the whole application, so focus_changed has to sort out the moves that
  // concern this window.
  connect(qApp, &QApplication::focusChanged, this, &PrincipalWindow::focus_changed);
  show_state();
}

PrincipalWindow::~PrincipalWindow() = default;

QPushButton* PrincipalWindow::button(QWidget* parent, const char* name, const char* caption, QRect geometry,
                                     std::function<void()> work) {
  auto* b = new QPushButton(ui::to_qstring(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(geometry);
  connect(b, &QPushButton::clicked, this, [work = std::move(work)] { work(); });
  return b;
}

void PrincipalWindow::run(const std::function<void()>& work) {
  // An empty function is skipped, but the state is still shown. The runner's result is not used,
  // so the widgets are refreshed whether or not the work succeeded.
  if (work) run_("principal", work);
  show_state();
}

void PrincipalWindow::focus_changed(QWidget* old, QWidget* now) {
  const auto inside = [this](QWidget* w) { return w != nullptr && contLocalizacion_->isAncestorOf(w); };
  // Focus coming back from another window (the combo's own popup among them) is no entry.
  if (!inside(now) || old == nullptr || old->window() != window() || inside(old)) return;
  // Reached when focus enters the group from elsewhere in this window, such as from btnPeriodo to
  // ComboDisa. A move from ComboDisa to btnLocalizacion stays inside the group and has already
  // returned.
  ComboDisa_cleared(session_.state);
  show_state();
}

void PrincipalWindow::show_state() {
  PrincipalControls& c = session_.state.principal;
  txtRutaBase_->setText(ui::to_qstring(c.txtRutaBase));
  // Qt also disables the children of a disabled container, so the flags of the two lists and the
  // button below take effect only while this one is on.
  contPeriodo_->setEnabled(c.contPeriodo_enabled);
  ComboAnio_->setEnabled(c.ComboAnio_enabled);
  ComboMes_->setEnabled(c.ComboMes_enabled);
  btnPeriodo_->setEnabled(c.btnPeriodo_enabled);
  contLocalizacion_->setEnabled(c.contLocalizacion_enabled);
  ComboDisa_->setVisible(c.ComboDisa_shown);
  ComboDisa_->setEnabled(c.ComboDisa_enabled);
  btnLocalizacion_->setVisible(c.btnLocalizacion_shown);
  btnLocalizacion_->setEnabled(c.btnLocalizacion_enabled);
  {
    const QSignalBlocker anio(ComboAnio_), mes(ComboMes_), disa(ComboDisa_);
    ComboAnio_->setCurrentIndex(ComboAnio_->findText(ui::to_qstring(c.ComboAnio)));
    // A month of 0 gives index -1, which Qt shows as no choice; findText likewise returns -1 for a
    // year that is not in the list.
    ComboMes_->setCurrentIndex(c.ComboMes - 1);
    if (ComboDisa_->count() != static_cast<int>(c.ComboDisa_items.size())) {
      ComboDisa_->clear();
      for (const DisaEntry& entry : c.ComboDisa_items) {
        // The description is held in code page 1252 and must become UTF-8 before to_qstring. The
        // code travels as item data, where the chosen handler and the findData call below look for
        // it.
        ComboDisa_->addItem(ui::to_qstring(dbf::to_utf8(entry.desc_disa, dbf::Codepage::CP1252)),
                            ui::to_qstring(entry.cod_disa));
      }
    }
    ComboDisa_->setCurrentIndex(c.ComboDisa.empty() ? -1 : ComboDisa_->findData(ui::to_qstring(c.ComboDisa)));
  }
  if (!c.focus.empty()) {
    // The request is matched against object names, so renaming a control also means changing the
    // names the state uses. Giving focus to a control in the DISA group can trigger focus_changed,
    // and with it a nested show_state, before the request is cleared.
    if (auto* target = findChild<QWidget*>(QString::fromStdString(c.focus))) target->setFocus();
    c.focus.clear();
  }
}

void PrincipalWindow::paintEvent(QPaintEvent* event) {
  paint_background(*this, background_);
  QWidget::paintEvent(event);
}

}  // namespace vok::quilmaro
