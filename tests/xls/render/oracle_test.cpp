// Compares the renderer with what a spreadsheet application shows for the same
// (value, format) pairs: tests/fixtures/render/pairs.xls as converted to CSV "as shown"
// by LibreOffice in an English locale (see make_pairs.py). Pairs where this program
// deliberately shows something else are listed with the reason in known_differences.tsv.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "xls/render/format_render.h"

namespace xls {
namespace {

const std::string kDir = std::string(X2V_FIXTURES_DIR) + "/render/";

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// First field of a CSV line (comma separated, double quotes around fields with commas).
std::string FirstCsvField(const std::string& line) {
  std::string out;
  if (line.empty() || line[0] != '"') return line.substr(0, line.find(','));
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        out += '"';
        ++i;
      } else {
        break;
      }
    } else {
      out += line[i];
    }
  }
  return out;
}

TVarValue ParseValue(const std::string& v) {
  if (v.rfind("text:", 0) == 0) return TVarValue::String(v.substr(5));
  if (v == "true" || v == "false") return TVarValue::Boolean(v == "true");
  double d = 0;
  std::from_chars(v.data(), v.data() + v.size(), d);
  return TVarValue::Number(d);
}

TEST(RenderOracle, MatchesSpreadsheetDisplayExceptListedDifferences) {
  const auto pairs = ReadLines(kDir + "pairs.tsv");
  const auto shown = ReadLines(kDir + "pairs.lo.csv");
  ASSERT_GT(pairs.size(), 300u);
  ASSERT_EQ(pairs.size(), shown.size());

  struct TKnown {
    std::string ours, theirs;
    bool seen = false;
  };
  std::map<std::string, TKnown> known;  // "value\tformat" -> the listed texts
  for (const auto& line : ReadLines(kDir + "known_differences.tsv")) {
    if (line[0] == '#') continue;
    std::istringstream fields(line);
    std::string value, format, ours, theirs;
    std::getline(fields, value, '\t');
    std::getline(fields, format, '\t');
    std::getline(fields, ours, '\t');
    std::getline(fields, theirs, '\t');
    known[value + "\t" + format] = {ours, theirs};
  }

  int same = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto tab = pairs[i].find('\t');
    const std::string value = pairs[i].substr(0, tab), format = pairs[i].substr(tab + 1);
    std::uint32_t color = 0;
    const std::string ours = FormatCellValue(ParseValue(value), format, false, color, &TFormatSettings::English());
    const std::string theirs = FirstCsvField(shown[i]);
    const auto k = known.find(pairs[i]);
    if (k != known.end()) {
      k->second.seen = true;
      EXPECT_EQ(ours, k->second.ours) << "listed difference changed: " << value << " with " << format
                                      << " (spreadsheet: " << theirs << ")";
      EXPECT_EQ(theirs, k->second.theirs) << "the spreadsheet's text is not the listed one: " << value << " with "
                                          << format;
      EXPECT_NE(ours, theirs) << "listed difference no longer differs, remove its row: " << value << " with "
                              << format;
      continue;
    }
    EXPECT_EQ(ours, theirs) << value << " with " << format;
    // X2V_RENDER_DIFFS=1 prints the differing pairs in the layout of known_differences.tsv.
    if (ours != theirs && std::getenv("X2V_RENDER_DIFFS")) std::printf("%s\t%s\t%s\n", pairs[i].c_str(), ours.c_str(), theirs.c_str());
    same += ours == theirs;
  }
  for (const auto& [pair, k] : known)
    EXPECT_TRUE(k.seen) << "listed difference for a pair that pairs.tsv does not hold: " << pair;
  RecordProperty("matching_pairs", same);
}

}  // namespace
}  // namespace xls
