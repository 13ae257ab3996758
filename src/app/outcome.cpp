#include "app/outcome.h"

#include <algorithm>
#include <iterator>

namespace app {
namespace {

struct TOutcomeText {
  TOutcome outcome;
  std::string_view text;
};

constexpr TOutcomeText kTexts[] = {
    {ocDone, ""},
    {ocMissingField, "Champ manquant !"},
    {ocNothingToRemove, "Rien à retirer !"},
    {ocEmptyGrid, "La grille est vide : Rien à exporter !"},
    {ocNoPair, "Aucun champ ajouté : Rien à exporter !"},
    {ocNoTarget, "Dossier d'enregistrement invalide."},
    {ocWriteError, "Erreur d'écriture du fichier."},
    {ocSaved, "Fichier enregistré."},
};

// The table is indexed by the outcome: a new outcome without its text fails the build.
constexpr bool InOrder() {
  for (std::size_t i = 0; i < std::size(kTexts); ++i)
    if (kTexts[i].outcome != i) return false;
  return true;
}
static_assert(InOrder() && std::size(kTexts) == ocSaved + 1);

}  // namespace

std::string_view MessageOf(TOutcome outcome) {
  return outcome < std::size(kTexts) ? kTexts[outcome].text : std::string_view();
}

}  // namespace app
