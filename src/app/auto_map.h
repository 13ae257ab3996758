// Automatic pairing of sheet columns with the target labels by their header texts:
// headers compare without regard to case, accents, spaces and punctuation, against
// the usual French and English names of each field.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Lower-case ASCII letters and digits of a UTF-8 header, accents taken off the Latin
// letters, everything else left out: "N° de Téléphone" -> "ndetelephone".
std::string NormaliseHeader(std::string_view header);

// The target label (one of kLabels) a header names, or empty when none.
std::string LabelForHeader(std::string_view header);

}  // namespace app
