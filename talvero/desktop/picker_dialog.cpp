/*
 * Shows a searchable list in a modal dialog and returns the text of the row chosen. A PickerModel
 * holds the rows, the search and the current row; ListModel is a thin adapter that lets the table
 * view read it. The current row lives both in the view and in the PickerModel: show_current_row()
 * carries it to the view, and the currentRowChanged connection carries it back. Choosing reads the
 * PickerModel, so that connection must stay in place for the highlighted row to be the one
 * returned.
 */
#include "talvero/desktop/picker_dialog.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/capitals.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"

namespace vok::talvero {
namespace {

// Widest a column is drawn, in characters: the long names would push the rest out of sight.
constexpr int kWidestColumn = 45;
// Height of the list, about fifteen rows.
constexpr int kListHeight = 320;

}  // namespace

// The picker's list as Qt reads it; the rows change only through search().
class PickerDialog::ListModel final : public QAbstractTableModel {
 public:
  // Keeps a reference to the picker, which must stay alive for as long as a view reads this model.
  ListModel(PickerModel& picker, QObject* parent) : QAbstractTableModel(parent), picker_(picker) {}

  // A cell has no children in a flat table, so a valid parent gives 0.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(picker_.row_count());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(picker_.column_count());
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    // Roles other than the display text get an empty QVariant, which leaves font, colour and
    // alignment to the view. The validity test also keeps a row of -1 from turning into a huge
    // size_t below.
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return ui::to_qstring(picker_.cell(static_cast<size_t>(index.row()), static_cast<size_t>(index.column())));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
      return QAbstractTableModel::headerData(section, orientation, role);
    return ui::to_qstring(picker_.header(static_cast<size_t>(section)));
  }
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

  bool search(std::string_view text) {
    // The search can replace all rows at once, so it is wrapped in a model reset. The view drops
    // its current index and selection at the reset, which is why buscar() calls show_current_row()
    // afterwards.
    beginResetModel();
    const bool found = picker_.search(text);
    endResetModel();
    return found;
  }

 private:
  PickerModel& picker_;
};

// model_ is declared before list_model_, which dereferences it in its initialiser. A
// dbf::TableError from the PickerModel leaves the constructor before the list model and the
// controls exist.
PickerDialog::PickerDialog(const State& state, Picker picker, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      model_(std::make_unique<PickerModel>(state, picker)),
      list_model_(new ListModel(*model_, this)),
      txtTexto_(new QLineEdit),
      cmdBuscar_(new QPushButton(QStringLiteral("Buscar"))),
      cmdSeleccionar_(new QPushButton(QStringLiteral("Seleccionar"))),
      cmdCerrar_(new QPushButton(QStringLiteral("Cerrar"))),
      grdLista_(new QTableView) {
  setWindowTitle(ui::to_qstring(model_->caption()));
  setModal(true);
  txtTexto_->setObjectName(QStringLiteral("txtTexto"));
  ui::type_in_capitals(txtTexto_, kPickerSearchLength);
  cmdBuscar_->setObjectName(QStringLiteral("cmdBuscar"));
  cmdSeleccionar_->setObjectName(QStringLiteral("cmdSeleccionar"));
  cmdCerrar_->setObjectName(QStringLiteral("cmdCerrar"));

  grdLista_->setObjectName(QStringLiteral("grdLista"));
  grdLista_->setModel(list_model_);
  grdLista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdLista_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdLista_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the list for the next control instead of stepping from cell to cell.
  grdLista_->setTabKeyNavigation(false);
  grdLista_->setWordWrap(false);
  grdLista_->verticalHeader()->hide();
  grdLista_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  grdLista_->horizontalHeader()->setStretchLastSection(true);
  const int char_width = fontMetrics().horizontalAdvance(QLatin1Char('X'));
  int list_width = 0;
  for (size_t column = 0; column < model_->column_count(); ++column) {
    // The width is capped at kWidestColumn, but a longer header still gets its room. With
    // characters 8 pixels wide, a column of 60 under a header of 11 gives max(45, 11) * 8 + 12 =
    // 372 pixels; a column of 3 under a header of 6 gives 60.
    const int chars = std::min(static_cast<int>(model_->column_width(column)), kWidestColumn);
    const int width = std::max(chars, static_cast<int>(model_->header(column).size())) * char_width + 12;
    grdLista_->setColumnWidth(static_cast<int>(column), width);
    list_width += width;
  }
  grdLista_->installEventFilter(this);
  txtTexto_->installEventFilter(this);

  auto* search_row = new QHBoxLayout;
  search_row->addWidget(new QLabel(QStringLiteral("Texto:")));
  search_row->addWidget(txtTexto_, 1);
  search_row->addWidget(cmdBuscar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSeleccionar_);
  buttons->addWidget(cmdCerrar_);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(search_row);
  layout->addWidget(grdLista_, 1);
  layout->addLayout(buttons);

  // QDialog closes on Escape and on the close control through reject(), as "Cerrar" does.
  connect(txtTexto_, &QLineEdit::returnPressed, this, [this] { buscar(); });
  connect(cmdBuscar_, &QPushButton::clicked, this, [this] { buscar(); });
  connect(cmdSeleccionar_, &QPushButton::clicked, this, [this] { seleccionar(); });
  connect(cmdCerrar_, &QPushButton::clicked, this, &QDialog::reject);
  connect(grdLista_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) seleccionar();
  });
  // setModel() creates the selection model, so this connection has to come after it; a later
  // setModel() with another model would leave the connection on the old one.
  connect(grdLista_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) model_->set_current_row(static_cast<size_t>(current.row()));
          });

  // Enter is routed by hand (box: Buscar, list: Seleccionar); on a button it presses that one.
  ui::use_dialog_keys(*this);

  // Needs the connection above and the column widths in place; it highlights the row the
  // PickerModel starts on.
  show_current_row();
  txtTexto_->setFocus();
  const QRect area = screen()->availableGeometry();
  // Limits the list to the screen. On an area of 1366 by 768, columns adding up to 1500 give
  // min(1520, 1306) = 1306 wide and min(320, 628) = 320 high. The size is fixed before
  // adjustSize(), which fits the dialog around it.
  grdLista_->setFixedSize(std::min(list_width + 20, area.width() - 60), std::min(kListHeight, area.height() - 140));
  adjustSize();
  move(area.center() - rect().center());
}

// model_ is destroyed after this body but before the base class deletes the child widgets, so for
// a while list_model_ refers to a PickerModel that is gone.
PickerDialog::~PickerDialog() {
  // The list must not read the model while the dialog's children go.
  grdLista_->setModel(nullptr);
}

void PickerDialog::buscar() {
  const bool found = list_model_->search(txtTexto_->text().toStdString());
  // A later search that finds rows enables the button again.
  cmdSeleccionar_->setEnabled(found);
  if (found) {
    show_current_row();
    grdLista_->setFocus();
  } else {
    txtTexto_->setFocus();
  }
}

void PickerDialog::seleccionar() {
  // Enter and a double-click in the list call this directly, so the button's disabled state has to
  // be tested here too.
  if (!cmdSeleccionar_->isEnabled()) return;
  creturn_ = model_->choose();
  accept();
}

void PickerDialog::show_current_row() {
  const std::optional<size_t> row = model_->current_row();
  // Without a current row the view is left as it is.
  if (!row) return;
  const QModelIndex index = list_model_->index(static_cast<int>(*row), 0);
  grdLista_->setCurrentIndex(index);
  grdLista_->scrollTo(index);
}

bool PickerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grdLista_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      seleccionar();
      // Consumes the key, so the dialog does not handle the same Enter a second time.
      return true;
    }
  }
  // Up and Down in the search box move through the list and into it, so that Enter then
  // takes the row reached; the typing stays where it is.
  if (watched == txtTexto_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      // sendEvent() delivers the key at once and passes through this filter again with the list as
      // the watched object; Up and Down match neither branch there and reach the table. From row
      // 0, Down makes row 1 current, and the PickerModel follows through currentRowChanged.
      QCoreApplication::sendEvent(grdLista_, event);
      grdLista_->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::string open_picker_dialog(const State& state, Picker picker, QWidget* parent) {
  PickerDialog dialog(state, picker, parent);
  dialog.exec();
  // The text is copied out before the dialog is destroyed.
  return dialog.creturn();
}

}  // namespace vok::talvero
