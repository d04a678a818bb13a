/*
 * Shows three modal dialogs, each opened from the one before: a chooser of age group sets, a table
 * of one set's ranges, and a form for one range. The chooser works on the session's settings; the
 * other two share one AgeGroupEditor, which holds the rows and the current row, while the table is
 * refreshed from it after a change. Button handlers that do work run inside guarded(), which
 * stores an exception and closes the dialog; run() then rethrows it, so an error climbs from the
 * inner dialog outwards. The dialogs therefore have to be started with run(), not exec().
 */
#include "talvero/desktop/age_group_dialogs.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

#include "platform/ui/capitals.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"

namespace vok::talvero {
namespace {

// The field is made without a parent; the layout it is put in, or setParent(), gives it an owner
// later.
QLineEdit* line_edit(const char* name, int max_length = 0) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  ui::type_in_capitals(edit, max_length);
  return edit;
}


// A set's name on a check box: "&" is no shortcut there.
QString box_text(const std::string& caption) {
  return ui::to_qstring(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

std::string utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// --- GuardedDialog ---

int GuardedDialog::run() {
  const int result = exec();
  // The exchange empties error_, so a later run() of the same dialog can't throw the same
  // exception again.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return result;
}

// Qt doesn't support exceptions passing through its event loop, so they are caught here, whatever
// their type, and thrown on by run() once exec() has returned.
void GuardedDialog::guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    error_ = std::current_exception();
    // Ends exec(); without it the dialog would stay open and the error would wait until the user
    // closed it.
    reject();
  }
}

// --- hetareox ---

HetareoxDialog::HetareoxDialog(Session& session, QWidget* parent)
    : GuardedDialog(parent),
      session_(session),
      txtNombre_(line_edit("txtNombre")),
      cmdCerrar_(ui::dialog_button(QStringLiteral("Cerrar"), QStringLiteral("cmdCerrar"))),
      open_editor_([this](const std::string& argument) { open_age_group_editor(session_, argument, this); }) {
  setWindowTitle(QStringLiteral("Grupos Etáreos"));
  setModal(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Aplicar")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Rangos")), 0, 1, Qt::AlignHCenter);
  // Sets count from 1 and the arrays from 0, so set 3 is chkGrupo_[2]. Row 0 of the grid holds the
  // headings, so a set's row is its digit.
  for (int digit = 1; digit <= kAgeGroupSets; ++digit) {
    QCheckBox* box = new QCheckBox;
    box->setObjectName(QStringLiteral("chkGrupo%1").arg(digit));
    QPushButton* ranges = ui::dialog_button(QStringLiteral("..."), QStringLiteral("cmdRango%1").arg(digit));
    ranges->setToolTip(QStringLiteral("Editar los rangos para el grupo etáreo"));
    chkGrupo_[digit - 1] = box;
    cmdRango_[digit - 1] = ranges;
    grid->addWidget(box, digit, 0);
    grid->addWidget(ranges, digit, 1);
    // Set 1 can't be renamed here, so its box is not watched for double clicks.
    if (digit > 1) box->installEventFilter(this);
    // clicked comes from the user and not from setChecked(), so show_box() can set the check
    // without calling check_box() again. digit is captured by value because the slot outlives the
    // loop; the inner [&] runs at once.
    connect(box, &QCheckBox::clicked, this, [this, digit] { guarded([&] { check_box(digit); }); });
    connect(ranges, &QPushButton::clicked, this, [this, digit] { guarded([&] { open_ranges(digit); }); });
    show_box(digit);
  }
  grid->setColumnStretch(0, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Definición de los Grupos Etáreos Personalizados")));
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QStringLiteral("El Grupo Etareo con el check, es el que se aplicará en los\n"
                                              "Reportes de Morbilidad, Procedimientos y Actividades.")));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdCerrar_);
  layout->addLayout(buttons);

  // Not in the layout: laid over the box being renamed.
  txtNombre_->setParent(this);
  txtNombre_->hide();
  txtNombre_->installEventFilter(this);
  connect(txtNombre_, &QLineEdit::returnPressed, this, [this] { finish_rename(); });
  // QDialog closes on Escape through reject(), as "Cerrar" does.
  connect(cmdCerrar_, &QPushButton::clicked, this, &QDialog::reject);
  ui::use_dialog_keys(*this);
}

// Draws a box from the settings and not from its own state. The settings give one digit, so at
// most one box ends up checked and bold.
void HetareoxDialog::show_box(int digit) {
  QCheckBox* box = chkGrupo_[digit - 1];
  const bool checked = age_group_digit(session_.state.settings._vmgrupoetareo) == digit;
  box->setText(box_text(age_group_caption(session_.state.settings, digit)));
  box->setChecked(checked);
  QFont font = box->font();
  font.setBold(checked);
  box->setFont(font);
}

// Qt has already toggled the clicked box by now, and the one chosen before still shows its check,
// so all boxes are redrawn from the settings.
void HetareoxDialog::check_box(int digit) {
  choose_age_group(session_.state.settings, digit);
  for (int d = 1; d <= kAgeGroupSets; ++d) show_box(d);
}

void HetareoxDialog::start_rename(int digit) {
  // renaming_ holds one digit, 0 for none, so a rename still open is stored before the digit is
  // overwritten.
  if (renaming_ != 0) finish_rename();
  renaming_ = digit;
  txtNombre_->setText(ui::to_qstring(session_.state.settings._vmgrupoetareoN[digit - 1]));
  // Box and field are both children of the dialog, so the box's geometry fits the field unchanged.
  txtNombre_->setGeometry(chkGrupo_[digit - 1]->geometry());
  txtNombre_->show();
  txtNombre_->raise();
  txtNombre_->setFocus();
  txtNombre_->selectAll();
}

void HetareoxDialog::finish_rename() {
  // Cleared before anything else: hide() below takes the focus from the field, and the FocusOut
  // brings eventFilter() back here, where 0 ends the second call. Return, loss of focus and
  // closing can thus each call this without storing a name twice.
  const int digit = std::exchange(renaming_, 0);
  if (digit == 0) return;
  name_age_group(session_.state.settings, digit, utf8(txtNombre_));
  show_box(digit);
  txtNombre_->hide();
}

// The editor opens on top of this dialog. If it fails, its run() throws here, guarded() catches
// that, and this dialog closes as well.
void HetareoxDialog::open_ranges(int digit) {
  open_editor_(age_group_editor_argument(digit, age_group_caption(session_.state.settings, digit)));
}

// accept(), reject() and the window's close button all arrive here, so a name still being typed is
// kept, even on Escape.
void HetareoxDialog::done(int result) {
  finish_rename();
  GuardedDialog::done(result);
}

bool HetareoxDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtNombre_ && event->type() == QEvent::FocusOut) {
    finish_rename();
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    // The first click of a double click has already chosen the set. The second press is swallowed,
    // so the box isn't toggled again.
    for (int digit = 2; digit <= kAgeGroupSets; ++digit) {
      if (watched != chkGrupo_[digit - 1]) continue;
      start_rename(digit);
      return true;
    }
  }
  return GuardedDialog::eventFilter(watched, event);
}

// --- hetareo ---

// The editor's rows as Qt reads them; only the abbreviation takes typing.
class HetareoDialog::ListModel final : public QAbstractTableModel {
 public:
  // The order of the columns on screen; kHeaders and the widths in the dialog's constructor have
  // to follow it.
  enum Column { kCod, kDesc, kAbrev, kDesde, kHasta, kColumns };
  using AbbreviationTyped = std::function<void(size_t row, const std::string& text)>;

  // Keeps a reference and copies no rows, so the editor has to live as long as the model is read,
  // and added or removed rows show only after reload().
  ListModel(const AgeGroupEditor& editor, AbbreviationTyped typed, QObject* parent)
      : QAbstractTableModel(parent), editor_(editor), typed_(std::move(typed)) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(editor_.rows().size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : kColumns; }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole))
      return {};
    if (role == Qt::TextAlignmentRole)
      return index.column() == kCod ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    const AgeGroupRow& row = editor_.rows()[static_cast<size_t>(index.row())];
    switch (index.column()) {
      case kCod: return QString::number(row.eta_cod);
      case kDesc: return ui::to_qstring(row.eta_desc);
      case kAbrev: return ui::to_qstring(row.eta_abrev);
      case kDesde: return ui::to_qstring(age_display(row.eta_ed_ini, AgeForm::List));
      default: return ui::to_qstring(age_display(row.eta_ed_fin, AgeForm::List));
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override {
    if (!index.isValid() || index.column() != kAbrev || role != Qt::EditRole) return false;
    // The text reaches the editor through the guarded() call given by the dialog; dataChanged then
    // makes the view read back what the editor holds.
    typed_(static_cast<size_t>(index.row()), value.toString().toStdString());
    emit dataChanged(index, index);
    return true;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
      return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kHeaders[kColumns] = {"Cód.", "Descripción", "Abreviado", "Desde", "Hasta"};
    return QString::fromUtf8(kHeaders[section]);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // With a read-only editor no cell takes typing, whatever edit triggers the view has.
    if (index.column() == kAbrev && !editor_.read_only()) f |= Qt::ItemIsEditable;
    return f;
  }

  // The rows have already changed in the editor when this is called, so nothing stands between the
  // two calls. A reset also clears the view's current cell, which refresh() sets again.
  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  const AgeGroupEditor& editor_;
  AbbreviationTyped typed_;
};

HetareoDialog::HetareoDialog(Session& session, std::string_view argument, QWidget* parent)
    : GuardedDialog(parent),
      session_(session),
      editor_(std::make_unique<AgeGroupEditor>(session, argument)),
      open_record_([this](AgeGroupEditor& editor) { open_age_group_record(editor, this); }),
      list_model_(new ListModel(
          *editor_,
          [this](size_t row, const std::string& text) { guarded([&] { editor_->set_abbreviation(row, text); }); },
          this)),
      grdEtareo_(new QTableView),
      cmdAgregar_(ui::dialog_button(QStringLiteral("Agregar"), QStringLiteral("cmdAgregar"))),
      cmdEditar_(ui::dialog_button(QStringLiteral("EDITAR"), QStringLiteral("cmdEditar"))),
      cmdQuitar_(ui::dialog_button(QStringLiteral("Quitar"), QStringLiteral("cmdQuitar"))),
      cmdVerificar_(ui::dialog_button(QStringLiteral("Verificar"), QStringLiteral("cmdVerificar"))),
      cmdCerrar_(ui::dialog_button(QStringLiteral("Cerrar"), QStringLiteral("cmdCerrar"))) {
  setWindowTitle(ui::to_qstring(editor_->title()));
  setModal(true);

  grdEtareo_->setObjectName(QStringLiteral("grdEtareo"));
  // The model was built from *editor_, so editor_ has to be declared before list_model_ in the
  // class.
  grdEtareo_->setModel(list_model_);
  grdEtareo_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdEtareo_->setSelectionMode(QAbstractItemView::SingleSelection);
  grdEtareo_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  grdEtareo_->setWordWrap(false);
  grdEtareo_->verticalHeader()->hide();
  grdEtareo_->horizontalHeader()->setStretchLastSection(true);
  const int char_width = fontMetrics().horizontalAdvance(QLatin1Char('X'));
  // One entry per column, in characters; the loop reads kColumns of them. With an "X" 8 pixels
  // wide the code column gets 5 * 8 + 12 = 52 pixels.
  const int widths[] = {5, kAgeGroupDescriptionLength, kAgeGroupAbbreviationLength, 6, 6};
  for (int column = 0; column < ListModel::kColumns; ++column)
    grdEtareo_->setColumnWidth(column, widths[column] * char_width + 12);
  grdEtareo_->setMinimumWidth((5 + kAgeGroupDescriptionLength + kAgeGroupAbbreviationLength + 12) * char_width + 80);
  // Connected after setModel(), which gives the view a new selection model; a connection made
  // earlier would be to the old one.
  connect(grdEtareo_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // When the view has no current cell, the editor keeps its own current row.
            if (current.isValid()) editor_->set_current(static_cast<size_t>(current.row()));
          });

  const bool writable = !editor_->read_only();
  for (QPushButton* button : {cmdAgregar_, cmdEditar_, cmdQuitar_, cmdVerificar_}) button->setEnabled(writable);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {cmdAgregar_, cmdEditar_, cmdQuitar_, cmdVerificar_}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(cmdCerrar_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grdEtareo_, 1);
  layout->addLayout(buttons);

  connect(cmdAgregar_, &QPushButton::clicked, this, [this] { guarded([this] { agregar(); }); });
  connect(cmdEditar_, &QPushButton::clicked, this, [this] { guarded([this] { editar(); }); });
  connect(cmdQuitar_, &QPushButton::clicked, this, [this] { guarded([this] { quitar(); }); });
  connect(cmdVerificar_, &QPushButton::clicked, this, [this] { guarded([this] { verificar(); }); });
  // QDialog closes on Escape through reject(), as "Cerrar" does.
  connect(cmdCerrar_, &QPushButton::clicked, this, &QDialog::reject);
  refresh();
  ui::use_dialog_keys(*this);
}

HetareoDialog::~HetareoDialog() = default;

// The editor's current row decides which row is selected. The cell is put on the abbreviation, the
// one column that takes typing, so a key press can start editing there.
void HetareoDialog::refresh() {
  list_model_->reload();
  if (const std::optional<size_t> row = editor_->current()) {
    const QModelIndex index = list_model_->index(static_cast<int>(*row), ListModel::kAbrev);
    grdEtareo_->setCurrentIndex(index);
    grdEtareo_->scrollTo(index);
  }
}

void HetareoDialog::agregar() {
  editor_->agregar();
  refresh();
}

void HetareoDialog::editar() {
  // The record form is given the editor and no row number, so without a current row there is
  // nothing to open.
  if (!editor_->current()) return;
  open_record_(*editor_);
  refresh();
}

void HetareoDialog::quitar() {
  editor_->quitar();
  refresh();
}

void HetareoDialog::verificar() {
  editor_->verificar();
  refresh();
}

// --- hetareo1 ---

Hetareo1Dialog::Hetareo1Dialog(AgeGroupEditor& editor, QWidget* parent)
    : GuardedDialog(parent),
      editor_(editor),
      txtCodigo_(new QLineEdit),
      txtDescripcion_(line_edit("txtDescripcion", kAgeGroupDescriptionLength)),
      txtAbreviado_(line_edit("txtAbreviado", kAgeGroupAbbreviationLength)),
      txtDesde_(line_edit("txtDesde")),
      txtHasta_(line_edit("txtHasta", kAgeGroupHastaLength)),
      cmdAceptar_(ui::dialog_button(QStringLiteral("Aceptar"), QStringLiteral("cmdAceptar"))),
      cmdCancelar_(ui::dialog_button(QStringLiteral("Cancelar"), QStringLiteral("cmdCancelar"))) {
  setWindowTitle(QStringLiteral("Editando Grupo Etareo"));
  setModal(true);
  txtCodigo_->setObjectName(QStringLiteral("txtCodigo"));
  txtCodigo_->setReadOnly(true);
  txtCodigo_->setFocusPolicy(Qt::NoFocus);

  // The editor supplies the texts to show, and aceptar() hands them back to it; in between, typing
  // changes only the form.
  const AgeGroupEntry entry = editor_.begin_record();
  txtCodigo_->setText(ui::to_qstring(entry.codigo));
  txtDescripcion_->setText(ui::to_qstring(entry.descripcion));
  txtAbreviado_->setText(ui::to_qstring(entry.abreviado));
  txtDesde_->setText(ui::to_qstring(entry.desde));
  txtHasta_->setText(ui::to_qstring(entry.hasta));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Código:"), txtCodigo_);
  form->addRow(QStringLiteral("Descripción:"), txtDescripcion_);
  form->addRow(QStringLiteral("Abreviado:"), txtAbreviado_);
  form->addRow(QStringLiteral("Desde:"), txtDesde_);
  form->addRow(QStringLiteral("Hasta:"), txtHasta_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdAceptar_);
  buttons->addWidget(cmdCancelar_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  txtDescripcion_->setFocus();

  connect(cmdAceptar_, &QPushButton::clicked, this, [this] { guarded([this] { aceptar(); }); });
  // QDialog closes on Escape through reject(), as "Cancelar" does.
  connect(cmdCancelar_, &QPushButton::clicked, this, &QDialog::reject);
}

void Hetareo1Dialog::aceptar() {
  // The texts are matched by position, so their order has to follow the members of AgeGroupEntry.
  const AgeGroupEntry entry{utf8(txtCodigo_), utf8(txtDescripcion_), utf8(txtAbreviado_), utf8(txtDesde_),
                            utf8(txtHasta_)};
  // An empty result means the entry was taken. Otherwise the form stays open with its texts, and
  // the refused age is selected, ready to be typed over.
  const std::optional<AgeBound> refused = editor_.aceptar(entry);
  if (!refused) {
    accept();
    return;
  }
  QLineEdit* field = *refused == AgeBound::Desde ? txtDesde_ : txtHasta_;
  field->setFocus();
  field->selectAll();
}

// --- opening ---

void open_age_group_chooser(Session& session, QWidget* parent) {
  HetareoxDialog dialog(session, parent);
  dialog.run();
  // Runs after the dialog has closed, when done() has already put a pending name into the
  // settings.
  close_age_group_chooser(session);
}

void open_age_group_editor(Session& session, std::string_view argument, QWidget* parent) {
  HetareoDialog dialog(session, argument, parent);
  dialog.run();
}

void open_age_group_record(AgeGroupEditor& editor, QWidget* parent) {
  // The form works on the caller's own editor, so the caller has to refresh its table after this
  // returns, as editar() does.
  Hetareo1Dialog dialog(editor, parent);
  dialog.run();
}

}  // namespace vok::talvero
