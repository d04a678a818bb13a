// The scope procedures of `filtros`: the level pickers, the step-up buttons and the
// derivation of every scope value from the level and the chain.

#include <array>

#include "platform/dbf/compare.h"
#include "talvero/filters/filtros.h"
#include "talvero/framework/arguments.h"

namespace vok::talvero {
namespace {

// Reads one code or name of the chain without its padding blanks. A position past the end of the
// chain gives the empty text, so a short chain yields blank values rather than an error.
std::string item(std::string_view chain, int position) {
  return std::string(dbf::trim(CArgumento(chain, position)));
}

// The chain without its last code and name: cut at its last ";" twice.
std::string without_last_pair(std::string chain) {
  // "15;AAA;02;BBB" becomes "15;AAA;02" and then "15;AAA". A chain of a single pair, or an empty
  // one, ends up empty because the last cut finds no separator.
  for (int i = 0; i < 2; ++i) {
    const size_t cut = chain.rfind(';');
    chain.resize(cut == std::string::npos ? 0 : cut);
  }
  return chain;
}

std::string shown(std::string_view text) { return text == kNone ? std::string(kNone) : std::string(text); }

}  // namespace

Filtros::Filtros(Session& session, FilterDialogs& dialogs)
    : session_(session), window_(session.board), menu_(session.prompts), dialogs_(dialogs) {}

void Filtros::window_changed() const {
  if (window_changed_) window_changed_();
}

void Filtros::ZonaTrab(int level) {
  static constexpr std::array<Picker, 10> kPickers = {Picker::hdisa,   Picker::hred,    Picker::hmicrred,
                                                      Picker::hestable, Picker::hdpto,  Picker::hprov,
                                                      Picker::hdist,   Picker::hrhdpto, Picker::hrhprov,
                                                      Picker::hrhdist};
  // Level 1 has no picker. The check also keeps the index inside the table: level 5 takes entry 3,
  // hestable, and level 11 the last entry, 9.
  if (level < 2 || level > 11) return;
  ZonaLevel(level, kPickers[level - 2]);
}

void Filtros::ZonaLevel(int level, Picker picker) {
  std::string chosen = dialogs_.open_picker(picker);
  // An empty text means that no row was chosen, so the level, the chain and the window stay as
  // they were.
  if (chosen.empty()) return;
  // The level and the chain must change together before p_Ambito1 runs, since the level decides
  // how many items of the chain are read.
  session_.state.settings._vmnivel = level;
  session_.state.settings._vmentorno = std::move(chosen);
  p_Ambito1();
}

void Filtros::step_up(int level, bool empty_chain) {
  Settings& s = session_.state.settings;
  s._vmnivel = level;
  // One pair is dropped whatever the level was before. Going from level 5 to level 2 thus leaves
  // six items in the chain, of which p_Ambito1 reads the first two.
  s._vmentorno = empty_chain ? std::string() : without_last_pair(std::move(s._vmentorno));
  p_Ambito1();
}

void Filtros::p_DisaNo() { step_up(1, true); }
void Filtros::p_RedNo() { step_up(2, false); }
void Filtros::p_MicroRedNo() { step_up(3, false); }
void Filtros::p_EstablecimientoNo() { step_up(4, false); }
void Filtros::p_DptoNo() { step_up(1, true); }
void Filtros::p_ProvNo() { step_up(6, false); }
void Filtros::p_DistNo() { step_up(7, false); }
void Filtros::p_RHDptoNo() { step_up(1, true); }
void Filtros::p_RHProvNo() { step_up(9, false); }
void Filtros::p_RHDistNo() { step_up(10, false); }

void Filtros::p_Ambito1() {
  State& st = session_.state;
  const int level = st.settings._vmnivel;
  const std::string& chain = st.settings._vmentorno;

  // All codes are emptied first, because the blocks below fill only those the level reaches;
  // otherwise a step up from level 5 to 2 would keep the old _cred, _cmred and _ccodestab.
  st._cdisa.clear();
  st._cred.clear();
  st._cmred.clear();
  st._ccodestab.clear();
  st._cdpto.clear();
  st._cprov.clear();
  st._cdist.clear();
  // A text still at kNone after the blocks marks a level that is not part of the scope; the
  // prompts below test for it.
  std::string disa{kNone}, red{kNone}, mred{kNone}, estab{kNone};
  std::string dpto{kNone}, prov{kNone}, dist{kNone};
  std::string rh_dpto{kNone}, rh_prov{kNone}, rh_dist{kNone};

  // The administrative blocks accumulate: level 4 runs this one and the next two, each overwriting
  // _centinombre, so the deepest name wins. Item positions follow the order in which the pickers
  // return their fields, code before name.
  if (level >= 2 && level <= 5) {
    st._cdisa = item(chain, 1);
    disa = item(chain, 2);
    st._centinombre = disa;
    st._cnivelactual = "A";
    st.nom_disa = disa;
  }
  if (level >= 3 && level <= 5) {
    st._cred = item(chain, 3);
    red = item(chain, 4);
    st._centinombre = "RED: " + red;
    st.nom_red = red;
  }
  if (level >= 4 && level <= 5) {
    st._cmred = item(chain, 5);
    mred = item(chain, 6);
    st._centinombre = "MICRORED: " + mred;
    st.nom_mred = mred;
  }
  if (level == 5) {
    st._ccodestab = item(chain, 7);
    estab = item(chain, 8);
    st._centinombre = estab;
    st.nom_estab = estab;
  }
  // Levels 6-8 (the establishment's place) and 9-11 (the usual residence) share the codes
  // and names; only the fields they show differ.
  if (level >= 6 && level <= 11) {
    // Level 7 gives (7 - 6) % 3 + 1 = 2 and level 11 gives 5 % 3 + 1 = 3.
    const int depth = (level - 6) % 3 + 1;  // 1 department, 2 province, 3 district
    // The references direct the names to one group of fields; the other group stays at kNone and
    // so shows as not chosen.
    std::string& dpto_text = level <= 8 ? dpto : rh_dpto;
    std::string& prov_text = level <= 8 ? prov : rh_prov;
    std::string& dist_text = level <= 8 ? dist : rh_dist;
    st._cdpto = item(chain, 1);
    dpto_text = item(chain, 2);
    st._centinombre = dpto_text;
    st._cnivelactual = "G";
    st.nom_dpto = dpto_text;
    if (depth >= 2) {
      st._cprov = item(chain, 3);
      prov_text = item(chain, 4);
      st._centinombre = dpto_text + " - " + prov_text;
      st.nom_prov = prov_text;
    }
    if (depth == 3) {
      st._cdist = item(chain, 5);
      dist_text = item(chain, 6);
      st._centinombre = dpto_text + " - " + prov_text + " - " + dist_text;
      st.nom_dist = dist_text;
    }
  }
  // No block above runs at level 1, so _cnivelactual keeps the last family, which
  // choose_scope_family may then switch.
  if (level == 1) st._centinombre = std::string(kNone);

  // The entries refer to the local texts above, so the table must not outlive this call. The
  // residence names have no entry: at levels 9 to 11 they reach only the window fields.
  const struct {
    int bar;
    std::string_view label;
    const std::string& text;
  } prompts[] = {
      {2, "   DIRESA/DISA :  ", disa}, {3, "   Red :  ", red},         {4, "   Microred :  ", mred},
      {12, "Establecimiento :  ", estab}, {7, "   Dpto :  ", dpto},    {8, "   Provincia :  ", prov},
      {9, "   Distrito :  ", dist},
  };
  for (const auto& p : prompts) menu_.set("ambito", p.bar, std::string(p.label) + p.text, p.text != kNone);

  window_.txtDisa = shown(disa);
  window_.txtRed = shown(red);
  window_.txtMRed = shown(mred);
  window_.txtEstab = shown(estab);
  window_.txtDpto = shown(dpto);
  window_.txtProv = shown(prov);
  window_.txtDist = shown(dist);
  window_.txtRHDpto = shown(rh_dpto);
  window_.txtRHProv = shown(rh_prov);
  window_.txtRHDist = shown(rh_dist);

  const bool administrative = level >= 2 && level <= 5;
  window_.cmdDisaBorrar = administrative;
  // An establishment is picked without restriction and brings its own codes, so at level 5 the red
  // or microred may be "00"; its button is then off. Levels 3 and 4 need no such test here.
  window_.cmdRedBorrar = (level == 3 || level == 4) || (level == 5 && st._cred != "00");
  window_.cmdMicroredBorrar = level == 4 || (level == 5 && st._cmred != "00");
  window_.cmdEstablecimientoBorrar = level == 5;
  window_.cmdDptoBorrar = level >= 6 && level <= 8;
  window_.cmdProvBorrar = level == 7 || level == 8;
  window_.cmdDistBorrar = level == 8;
  window_.cmdRHDptoBorrar = level >= 9 && level <= 11;
  window_.cmdRHProvBorrar = level == 10 || level == 11;
  window_.cmdRHDistBorrar = level == 11;

  // One establishment has one type: the type filter goes back to all and stays off.
  window_.cboTipoEstablecimiento_enabled = level != 5;
  p_TipoEstablecimiento(level == 5 ? std::string_view("0") : std::string_view(st.settings._vmtipoestablecimiento));
  // Comes last because it reads _cnivelactual and then signals the change, by which time every
  // window field above must be written.
  p_Ambito2();
}

void Filtros::p_Ambito2() {
  // Any value other than "A", the empty text included, puts the mark on the geographic title.
  const bool administrative = session_.state._cnivelactual == "A";
  window_.tituloA = administrative ? "Ámbito Administrativo (*)" : "Ámbito Administrativo";
  window_.tituloG = administrative ? "Ámbito Geográfico" : "Ámbito Geográfico (*)";
  window_changed();
}

void Filtros::choose_scope_family(std::string_view family) {
  // From level 2 on, the level itself fixes the family in p_Ambito1, so a free choice would
  // contradict the chain.
  if (session_.state.settings._vmnivel != 1) return;
  session_.state._cnivelactual = std::string(family);
  p_Ambito2();
}

}  // namespace vok::talvero
