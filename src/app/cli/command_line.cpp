/*
 * Runs xls2vcard from its arguments, and Parse fills a TOptions first. RunCommandLine then drives
 * a TConversion through its pick lists: OpenFile loads the input into the grid, whose row 1 holds
 * the headers. Each --map pair, then each auto-mapped header, selects one column item and one
 * label before Button2Click pairs them, and Button3Click exports. Help, sheet listing and column
 * listing end the run at their own stage, and every failure goes to err with status 1.
 */
#include "app/cli/command_line.h"

#include <algorithm>
#include <exception>

#include "app/auto_map.h"
#include "app/conversion.h"
#include "app/grid_loader.h"
#include "app/lists.h"
#include "app/memory_controls.h"
#include "app/outcome.h"
#include "app/workbook_input.h"
#include "grid/sheet_grid.h"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: xls2vcard INPUT -o OUT.vcf [--sheet N|NAME] [--version 2.1|3.0|4.0] [--map COLUMN=LABEL ...] [--auto-map]\n"
    "       xls2vcard INPUT --list-sheets\n"
    "       xls2vcard INPUT [--sheet N|NAME] --list-columns\n"
    "  INPUT   an .xls or .xlsx workbook, or a CSV text file (comma, semicolon or tab;\n"
    "          UTF-8, UTF-16 or Windows-1252), recognised by its content whatever its\n"
    "          name; the first line holds the column headers\n"
    "  --sheet the workbook's sheet to convert: its number from 1 or its name (any case);\n"
    "          default the first sheet\n"
    "  --list-sheets  prints each sheet's number, name, kind and visibility\n"
    "  --list-columns prints the number and header of each column of the first line\n"
    "  --auto-map     after the --map pairs, pairs every column whose header names a\n"
    "          label (French or English, any case, accents and punctuation ignored:\n"
    "          Nom/Last name, Prénom/First name, Courriel/E-mail, CP/ZIP, ...) and prints\n"
    "          the pairs it made\n"
    "  COLUMN  a header text of the first line, or a column number counted from 1\n"
    "  LABEL   one of: Nom, Prénom, Préfixe du nom, Société, Catégorie, N° de Téléphone,\n"
    "          Autre numéro, Email, Adresse, Code Postal, Ville\n"
    "Pairs are applied in the order given. The default version is 3.0.\n";

// Repeated -o, --sheet and --version keep the last value given, while --map pairs accumulate in
// order.
struct TOptions {
  std::string input;
  std::string output;
  std::string sheet;
  bool list_sheets = false;
  bool list_columns = false;
  bool auto_map = false;
  // 0 is 2.1, 1 is 3.0 and 2 is 4.0, so the default 1 gives the usage's 3.0.
  int version_index = 1;
  std::vector<std::pair<std::string, std::string>> maps;
};

// At most nine digits, so std::stoi in ItemFor cannot overflow: 999999999 is below 2^31 - 1.
bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns an error text, empty when the arguments are usable.
std::string Parse(const std::vector<std::string>& args, TOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "-o --auto-map" names the output
    // "--auto-map". It returns false only when no argument follows.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "-o" || a == "--output") {
      if (!value(o.output)) return "missing file name after " + a;
    } else if (a == "--sheet") {
      // An explicit empty name is refused, because an empty sheet string stands for the first
      // sheet.
      if (!value(o.sheet) || o.sheet.empty()) return "missing sheet number or name after --sheet";
    } else if (a == "--list-sheets") {
      o.list_sheets = true;
    } else if (a == "--list-columns") {
      o.list_columns = true;
    } else if (a == "--auto-map") {
      o.auto_map = true;
    } else if (a == "--version") {
      std::string v;
      if (!value(v)) return "missing version after --version";
      if (v == "2.1") o.version_index = 0;
      else if (v == "3.0") o.version_index = 1;
      else if (v == "4.0") o.version_index = 2;
      else return "unknown version \"" + v + "\" (2.1, 3.0 or 4.0)";
    } else if (a == "--map") {
      std::string m;
      if (!value(m)) return "missing COLUMN=LABEL after --map";
      // The last '=' splits, so a header may contain '=' but a label may not: "a=b=Nom" gives
      // column "a=b" and label "Nom".
      std::size_t eq = m.rfind('=');
      if (eq == std::string::npos || eq == 0) return "--map expects COLUMN=LABEL, got \"" + m + "\"";
      o.maps.emplace_back(m.substr(0, eq), m.substr(eq + 1));
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return "unknown option " + a;
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      return "more than one input file";
    }
  }
  if (o.input.empty()) return "no input file";
  return {};
}

// The column-list item a COLUMN argument stands for: a header text (the first
// column with that header still offered), else a column number. Empty if neither.
std::string ItemFor(const std::string& column, const grid::TSheetGrid& grid, const TPickList& champs) {
  // Looks at columns 1 to ColCount()-1 of header row 1. Suppose columns 2 and 5 are both headed
  // "Tel" and "2 - Tel" is already paired: the result is "5 - Tel". When every such column is
  // paired, the first one is returned anyway.
  std::string fallback;
  for (int a = 1; a < grid.ColCount(); ++a) {
    if (grid.Cells(a, 1) != column) continue;
    std::string item = std::to_string(a) + " - " + column;
    if (std::find(champs.Items().begin(), champs.Items().end(), item) != champs.Items().end()) return item;
    if (fallback.empty()) fallback = item;
  }
  if (!fallback.empty()) return fallback;
  // A header text wins over a number: if column 3 is headed "1", the argument "1" names column 3,
  // not column 1.
  if (AllDigits(column)) {
    int a = std::stoi(column);
    if (a >= 1 && a < grid.ColCount() && !grid.Cells(a, 1).empty())
      return std::to_string(a) + " - " + std::string(grid.Cells(a, 1));
  }
  return {};
}

bool IsLabel(const std::string& label) {
  return std::any_of(std::begin(kLabels), std::end(kLabels), [&](const char* l) { return label == l; });
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Checked before parsing, so help wins over any argument error. "xls2vcard --bogus -h" prints
  // the usage and returns 0.
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    out << kUsage;
    return 0;
  }
  TOptions options;
  if (std::string problem = Parse(args, options); !problem.empty()) {
    err << "xls2vcard: " << problem << "\n" << kUsage;
    return 1;
  }

  // Sheet listing needs no grid and ends the run, so --list-columns, --map, --sheet and -o are
  // ignored with it.
  if (options.list_sheets) {
    try {
      for (const TSheetInfo& s : ListWorkbookSheets(options.input))
        out << s.Number << "\t" << s.Name << "\t" << s.Kind << "\t" << s.Visibility << "\n";
    } catch (const std::exception& e) {
      err << options.input << ": " << e.what() << "\n";
      return 1;
    }
    return 0;
  }

  grid::TSheetGrid sheet_grid;
  TPickList champs, carte;
  TPairList memo2;
  TMemoryMessageBox messages;
  TConversion conversion(sheet_grid, champs, carte, memo2, messages);
  const TInputGridImporter importer(options.sheet);
  try {
    conversion.OpenFile(options.input, importer);
  } catch (const std::exception& e) {
    // Whatever the reader gives up with is the user's answer, after the file's name;
    // there is nothing to unwind in a one-shot command.
    err << options.input << ": " << e.what() << "\n";
    return 1;
  }
  // Row 1 holds the headers, so a grid of at most one row has no header line. Only a workbook
  // sheet is refused this way; text input goes on.
  if (importer.WasWorkbook() && sheet_grid.RowCount() <= 1) {
    err << options.input << ": the " << (options.sheet.empty() ? std::string("first sheet") : "sheet \"" + options.sheet + "\"")
        << " holds no cells (an empty sheet or a chart); choose another with --sheet N|NAME"
           " (xls2vcard " << options.input << " --list-sheets shows them)\n";
    return 1;
  }
  conversion.SetVersionIndex(options.version_index);

  if (options.list_columns) {
    int last = 0;
    for (int a = 1; a < sheet_grid.ColCount(); ++a)
      if (!sheet_grid.Cells(a, 1).empty()) last = a;
    for (int a = 1; a <= last; ++a) out << a << "\t" << sheet_grid.Cells(a, 1) << "\n";
    return 0;
  }

  // Pairs are made in the order given. The first unusable pair ends the run with status 1, before
  // anything is written.
  for (const auto& [column, label] : options.maps) {
    std::string item = ItemFor(column, sheet_grid, champs);
    if (item.empty()) {
      err << "xls2vcard: no column \"" << column << "\" in the first line of " << options.input << "\n";
      return 1;
    }
    if (!IsLabel(label)) {
      err << "xls2vcard: unknown label \"" << label << "\"\n" << kUsage;
      return 1;
    }
    // A column or label already paired is no longer offered, as in the window.
    champs.Select(item);
    carte.Select(label);
    if (TOutcome added = conversion.Button2Click(); added != ocDone) {
      err << MessageOf(added) << "\n";
      return 1;
    }
  }

  // Runs after the --map pairs, so those keep their columns and labels. A recognised header whose
  // column or label is already taken is skipped without a word, yet it still counts as recognised.
  // The run fails only when no header names a label at all.
  if (options.auto_map) {
    bool recognised = false;
    for (int a = 1; a < sheet_grid.ColCount(); ++a) {
      const std::string header(sheet_grid.Cells(a, 1));
      const std::string label = LabelForHeader(header);
      if (label.empty()) continue;
      recognised = true;
      // Explicit pairs came first: a column or label already paired is not offered.
      const std::string item = std::to_string(a) + " - " + header;
      // The item is built from the header text the same way ItemFor builds it. The || stops at the
      // first Select that fails, and either failure skips the column.
      if (!champs.Select(item) || !carte.Select(label)) continue;
      // Only a pairing that returns ocDone is printed; any other outcome is passed over.
      if (conversion.Button2Click() == ocDone) out << "auto-map: column " << a << " \"" << header << "\" -> " << label << "\n";
    }
    if (!recognised) {
      err << "xls2vcard: --auto-map recognises no column header in the first line of " << options.input
          << "; pair the columns with --map COLUMN=LABEL (--list-columns shows them)\n";
      return 1;
    }
  }

  conversion.SetTargetPath(options.output);
  conversion.SetKeepContacts(false);
  const TOutcome exported = conversion.Button3Click();
  // Only ocSaved counts as success; any other outcome prints its message and returns 1.
  if (exported != ocSaved) {
    err << MessageOf(exported) << "\n";
    return 1;
  }
  out << MessageOf(ocSaved) << "\n" << conversion.ExportedCount() << " contact(s)\n";
  return 0;
}

}  // namespace app
