#pragma once
// What the main window `talvero` and the scope and filter prompts of the menu bar show,
// held apart from any screen: the scope and filter procedures write it, the Qt widgets
// show it, the criteria line of the reports reads it. Texts are UTF-8.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace vok::talvero {

// The text a field shows while its setting is all or unset.
inline constexpr std::string_view kNone = "- - -";

// Items of the main window's two combos: caption and hidden code, in the order shown.
struct ComboItem {
  std::string_view caption;
  std::string_view code;
};
inline constexpr ComboItem kTipoEstablecimientoItems[] = {
    {"- - -", "0"}, {"SOLO INSTITUTOS", "4"}, {"SOLO HOSPITALES", "1"}, {"SOLO CENTROS DE SALUD", "2"},
    {"SOLO PUESTOS DE SALUD", "3"}};
inline constexpr ComboItem kAmbitoItems[] = {{"- - -", "0"}, {"TEKAR", "1"},    {"ESSALUD", "2"},
                                             {"FF.AA", "3"}, {"PRIVADOS", "4"}, {"OTROS", "9"}};

// The caption of `code` among `items`; the empty text for a code no item has.
template <size_t N>
constexpr std::string_view combo_caption(const ComboItem (&items)[N], std::string_view code) {
  for (const ComboItem& item : items) {
    if (item.code == code) return item.caption;
  }
  return {};
}

// The main window's fields, buttons, combos and titles, under the controls' own names.
struct MainWindowModel {
  // Read-only fields.
  std::string txtDisa{kNone}, txtRed{kNone}, txtMRed{kNone}, txtEstab{kNone};
  std::string txtDpto{kNone}, txtProv{kNone}, txtDist{kNone};
  std::string txtRHDpto{kNone}, txtRHProv{kNone}, txtRHDist{kNone};
  std::string txtUPS{kNone}, txtPeriodo, txtEdad, txtPersonal{kNone}, txtFinanciador{kNone}, txtEtnia{kNone};

  // Visibility of the "-" buttons (each shown only while its setting is not all).
  bool cmdDisaBorrar = false, cmdRedBorrar = false, cmdMicroredBorrar = false, cmdEstablecimientoBorrar = false;
  bool cmdDptoBorrar = false, cmdProvBorrar = false, cmdDistBorrar = false;
  bool cmdRHDptoBorrar = false, cmdRHProvBorrar = false, cmdRHDistBorrar = false;
  bool cmdUPSBorrar = false, cmdPersonalBorrar = false, cmdFinanciadorBorrar = false, cmdEtniaBorrar = false;
  // The ethnic-group button, shown only while the period starts in 2017 or earlier.
  bool Command25 = true;

  // Combos: the value is the hidden code of the item shown.
  std::string cboTipoEstablecimiento = "0";
  bool cboTipoEstablecimiento_enabled = true;
  std::string comboAmbito = "0";

  // Block titles; the "(*)" marks the active scope family.
  std::string tituloA = "Ámbito Administrativo (*)";
  std::string tituloG = "Ámbito Geográfico";

  // The displayed text of the establishment-type combo.
  std::string_view tipo_establecimiento_caption() const {
    return combo_caption(kTipoEstablecimientoItems, cboTipoEstablecimiento);
  }
};

// A rewritable prompt of the menu bar, addressed by popup and bar number.
struct MenuPrompt {
  std::string text;
  bool bold = false;
  bool enabled = true;
};

// The prompts the scope and filter procedures rewrite ("ambito" bars 2-4, 7-9, 11, 12, 14;
// "filtro" bars 1 and 3-6). The menu bar shows them and is told of every change.
class MenuPrompts {
 public:
  // Rewrites the prompt of `bar` in `popup` and tells the listener.
  void set(std::string_view popup, int bar, std::string text, bool bold) {
    MenuPrompt& prompt = slot(popup, bar);
    prompt.text = std::move(text);
    prompt.bold = bold;
    if (listener_) listener_(popup, bar);
  }
  // Enables or disables the bar, keeping its prompt, and tells the listener.
  void set_enabled(std::string_view popup, int bar, bool enabled) {
    slot(popup, bar).enabled = enabled;
    if (listener_) listener_(popup, bar);
  }
  // The prompt of `bar` in `popup`; nullptr before the first set.
  const MenuPrompt* find(std::string_view popup, int bar) const {
    const auto it = prompts_.find({std::string(popup), bar});
    return it == prompts_.end() ? nullptr : &it->second;
  }

  // Called with the popup and bar after each change; empty: nobody listens.
  void on_change(std::function<void(std::string_view popup, int bar)> listener) { listener_ = std::move(listener); }

 private:
  MenuPrompt& slot(std::string_view popup, int bar) { return prompts_[{std::string(popup), bar}]; }

  std::map<std::pair<std::string, int>, MenuPrompt> prompts_;
  std::function<void(std::string_view, int)> listener_;
};

}  // namespace vok::talvero
