// Which importer reads a file, decided by what the file holds rather than by its name.
#pragma once

#include <string>

#include "app/grid_loader.h"

namespace app {

// True when the file starts with the signature of a compound document (a workbook).
bool IsCompoundFile(const std::string& path);

// The importer for a file: one that recognises .xls, .xlsx and CSV text by content
// and imports the first sheet of a workbook.
const IGridImporter& ImporterFor(const std::string& path);

}  // namespace app
