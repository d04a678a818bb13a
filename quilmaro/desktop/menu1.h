#pragma once
// The menu bar `menu1` of principal on Qt: three pads and their bars. It holds no logic:
// a bar's disabled state comes from quilmaro/shell/menu1.h, and a chosen bar calls what
// the frontend gives it.

#include <QMenu>
#include <QPointer>

#include <functional>
#include <utility>

#include "quilmaro/shell/state.h"

class QAction;
class QMenuBar;

namespace vok::quilmaro {

// What the bars do when chosen.
struct Menu1Actions {
  std::function<void()> salir;       // "Salir": asks, and ends the program on Yes
  std::function<void()> refresh;     // "Actualizar Tablas de Establecimientos"
  std::function<void()> resultados;  // "Resultados, Evaluación y Corrección"
  std::function<void()> acerca;      // "Acerca del sistema"
};

class Menu1 {
 public:
  // Adds the pads "Archivo", "Opciones" and "Ayuda" (access keys A, O and Y) to `bar`.
  // REQUIRES: `bar` and `state` outlive the object.
  Menu1(QMenuBar& bar, const State& state, Menu1Actions actions);
  Menu1(const Menu1&) = delete;
  Menu1& operator=(const Menu1&) = delete;

  // Disables the bars whose flag says so; also done each time "Opciones" opens.
  void show_state();

  QAction* salir() const { return salir_; }
  QAction* refresh() const { return refresh_; }
  QAction* resultados() const { return resultados_; }
  QAction* acerca() const { return acerca_; }
  QMenu* opciones() const { return opciones_; }

 private:
  const State& state_;
  Menu1Actions actions_;
  QAction* salir_;
  QAction* refresh_;
  QAction* resultados_;
  QAction* acerca_;
  QPointer<QMenu> opciones_;
};

}  // namespace vok::quilmaro
