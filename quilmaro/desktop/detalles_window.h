#pragma once
// The error-detail window `detalles` on Qt: modal over the results window, centred, with no
// minimise or maximise button, over the picture "pantalla errores generales.png". It shows
// the model of quilmaro/results/detalles.h; "Filtrar" hands the model to `filtrar` and
// closes the window.

#include <QDialog>
#include <QPixmap>

#include <filesystem>
#include <functional>

#include "quilmaro/results/detalles.h"

class QPushButton;
class QTableWidget;

namespace vok::quilmaro {

class DetallesWindow final : public QDialog {
 public:
  DetallesWindow(Detalles& model, std::function<void(Detalles&)> filtrar, const std::filesystem::path& background,
                 const std::filesystem::path& icon, QWidget* parent = nullptr);

  const QTableWidget& List1() const { return *List1_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void show_state();

  Detalles& model_;
  std::function<void(Detalles&)> filtrar_;
  QPixmap background_;
  QTableWidget* List1_;
  QPushButton* btnFiltrar_;
};

}  // namespace vok::quilmaro
