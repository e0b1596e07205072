// Tests - the man page, written by hand, against what ostrel --help says.
#include <cctype>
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

  // Options are listed one per line, indented ("  -q,--quiet ...", "  --obj OUT ..."),
  // and so are the exit statuses ("  0  every file was read").
  int options = 0, statuses = 0;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) == 0) {
      const std::string names = line.substr(2, line.find(' ', 2) - 2);
      const std::string::size_type dashes = names.find("--");
      if (dashes == std::string::npos) continue;
      ++options;
      const std::string name = names.substr(dashes);
      EXPECT_NE(page.find(Roff(name)), std::string::npos) << name << " is not in the man page";
    } else if (line.size() > 5 && line.rfind("  ", 0) == 0 &&
               std::isdigit(static_cast<unsigned char>(line[2])) && line.compare(3, 2, "  ") == 0) {
      ++statuses;
      EXPECT_NE(page.find("\n.TP\n.B " + line.substr(2, 1) + "\n"), std::string::npos)
          << "exit status " << line[2] << " is not in the man page";
    }
  }
  EXPECT_GE(options, 8) << help.out;
  EXPECT_GE(statuses, 3) << help.out;
}

}  // namespace
