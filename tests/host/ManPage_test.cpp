// Tests - the man page, written by hand, against what ostrel --help says.
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "RunOstrel.h"

namespace {

// The word as roff spells it: every '-' escaped, so that it prints as a hyphen.
std::string Roff(const std::string& word) {
  std::string escaped;
  for (char c : word) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

TEST(OstrelManPage, DescribesEveryOptionAndExitStatusOfTheHelp) {
  const std::string page = ReadFileText(OSTREL_MAN_PAGE);
  ASSERT_NE(page, "");
  OstrelRun help = RunOstrel({"--help"});
  ASSERT_EQ(help.status, 0);

  // Options are listed one per line, indented: "  -q,--quiet", "  --obj OUT ...".
  const std::regex option("^  (?:-[a-z],)?(--[a-z-]+)");
  const std::regex status("^  ([0-9])  ");
  int options = 0, statuses = 0;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, option)) {
      ++options;
      EXPECT_NE(page.find(Roff(match[1])), std::string::npos) << match[1] << " is not in the man page";
    } else if (std::regex_search(line, match, status)) {
      ++statuses;
      EXPECT_NE(page.find("\n.TP\n.B " + match[1].str() + "\n"), std::string::npos)
          << "exit status " << match[1] << " is not in the man page";
    }
  }
  EXPECT_GE(options, 8) << help.out;
  EXPECT_GE(statuses, 3) << help.out;
}

}  // namespace
