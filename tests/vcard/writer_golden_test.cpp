// The worked example contact written in each version must match the golden files
// byte for byte. Set X2V_UPDATE_GOLDEN=1 to rewrite them after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vcard/contact.h"

namespace {

using namespace vcard;

// Returns an empty string when the file cannot be opened, and the golden check below turns that
// into a failure instead of a silent match.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Describes the first line where two texts differ, for a readable failure.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int line = 1;; ++line) {
    // getline drops each LF, so two texts that differ only in whether the last line ends with LF
    // match line by line and reach the first return.
    bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
    if (ea && eb) return "texts differ only in their line ends";
    if (ea != eb || la != lb)
      return "line " + std::to_string(line) + ":\n  want: " + (ea ? "<end>" : la) + "\n  got:  " + (eb ? "<end>" : lb);
  }
}

// Updated is fixed so REV never comes from the clock and the output stays byte-for-byte the same;
// the time part is 50829 seconds over 86400, about 0.588 of a day.
void FillWorkedExample(TvContact& c, TvCardVersion v) {
  c.vCardVersion = v;
  c.FirstName = "Alice";
  c.LastName = "Durand";
  c.NamePrefix = "Mme";
  c.Company = "Exemple, SARL";
  c.JobTitle = "Comptable";
  c.Updated = 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0;  // 2024-03-05 14:07:09
  c.Note = {"Rappeler lundi"};
  c.GeoLocation.Latitude = 48.85;
  c.GeoLocation.Longitude = 2.35;
  TvAddress& a = c.Addresses.Add();
  a.Street = "3 allée des Érables";
  a.PostCode = "75001";
  a.City = "Paris";
  TvPhone& cell = c.PhoneNumbers.Add();
  cell.PhoneType = {ptCell};
  cell.PhoneNumber = "06 00 00 00 01";
  TvPhone& voice = c.PhoneNumbers.Add();
  voice.PhoneType = {ptVoice};
  voice.PhoneNumber = "01 00 00 00 02";
  c.Emails.Add().EmailAddress = "courriel-alice";
}

struct GoldenCase {
  TvCardVersion version;
  const char* file;
};

class WorkedExample : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(WorkedExample, FileMatchesGolden) {
  const auto [version, file] = GetParam();
  TvCard card;
  FillWorkedExample(card.vContacts.Add(), version);
  // Output goes under the build folder, so a run never touches the golden files unless update mode
  // is on.
  auto out = std::filesystem::path(X2V_BINARY_DIR) / "golden-out" / file;
  std::filesystem::create_directories(out.parent_path());
  card.SaveToFile(out.string());
  const std::string got = ReadFile(out);
  const auto golden = std::filesystem::path(X2V_GOLDEN_DIR) / file;
  // In update mode the fresh output becomes the golden file and the test is skipped, so it cannot
  // pass by comparing a file with itself.
  if (const char* u = std::getenv("X2V_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    std::ofstream(golden, std::ios::binary) << got;
    GTEST_SKIP() << "rewrote " << golden;
  }
  const std::string want = ReadFile(golden);
  // A missing golden file reads as empty; stopping here gives a clear failure instead of a long
  // difference.
  ASSERT_FALSE(want.empty()) << golden;
  EXPECT_TRUE(want == got) << FirstDifference(want, got);
}

INSTANTIATE_TEST_SUITE_P(Versions, WorkedExample,
                         ::testing::Values(GoldenCase{vv21, "worked_example.v21.vcf"},
                                           GoldenCase{vv30, "worked_example.v30.vcf"},
                                           GoldenCase{vv40, "worked_example.v40.vcf"}),
                         [](const auto& info) { return "v" + std::to_string(int(info.param.version)); });

}  // namespace
