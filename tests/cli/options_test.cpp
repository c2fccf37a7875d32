// The option table parser: a table of command lines and what each gives, and the help text.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lyr::cli {
namespace {

enum { kFlagA, kFlagB, kDir, kColor };

constexpr Option kRows[] = {
    {kFlagA, 'a', "all", "", "a flag"},
    {kFlagB, 'b', "", "", "a short flag"},
    {kDir, 'd', "dir", "DIR", "a value\non two lines"},
    {kColor, 0, "color", "WHEN", "an optional value", true},
    {kHelpOption, 'h', "help", "", "help"},
};
constexpr Tool kTool = {"tool", "[OPTION]... WORD\n", "Does things.\n", kRows, "The end.\n"};

// A parse written as one text: each option as "ID=value" (ID the row's short name or long
// name), each operand as "[operand]", or "error: ..." alone.
std::string Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tool");
  const ParsedArguments p = ParseArguments(kTool, static_cast<int>(args.size()), args.data());
  if (!p.error.empty()) return "error: " + p.error;
  std::string out;
  for (const GivenOption& o : p.options) {
    if (!out.empty()) out += ' ';
    out += o.spelling + "=" + o.value;
  }
  for (const std::string& operand : p.operands) out += " [" + operand + "]";
  return out;
}

TEST(ParseArguments, TableOfCommandLines) {
  const struct {
    std::vector<const char*> args;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{"-a", "w"}, "-a= [w]"},
      {{"--all", "w"}, "--all= [w]"},
      {{"-ab"}, "-a= -b="},                     // grouped
      {{"-dsrc"}, "-d=src"},                    // value in the group
      {{"-d", "src"}, "-d=src"},                // value in the next argument
      {{"-ad", "src", "w"}, "-a= -d=src [w]"},  // the last of a group takes it
      {{"-da"}, "-d=a"},                        // a value, not the flag
      {{"--dir=src"}, "--dir=src"},
      {{"--dir", "src"}, "--dir=src"},
      {{"--dir="}, "--dir="},                    // an empty value after '='
      {{"--dir", "-a"}, "--dir=-a"},             // the next argument, whatever it is
      {{"w", "-a", "x"}, "-a= [w] [x]"},         // options after operands
      {{"--", "-a", "--dir"}, " [-a] [--dir]"},  // "--" ends the options
      {{"-", "-a"}, "-a= [-]"},                  // "-" is an operand
      {{"--color"}, "--color="},                 // an optional value left out
      {{"--color", "w"}, "--color= [w]"},        // ... is never the next argument
      {{"--color=never"}, "--color=never"},
      {{"-h"}, "-h="},
      {{"-q"}, "error: unknown option -q"},
      {{"-aq"}, "error: unknown option -q"},
      {{"--bogus"}, "error: unknown option --bogus"},
      {{"--al"}, "error: unknown option --al"},  // long names are matched whole
      {{"--bogus=1"}, "error: unknown option --bogus"},
      {{"-d"}, "error: option -d needs a value"},
      {{"w", "--dir"}, "error: option --dir needs a value"},
      {{"--all=yes"}, "error: option --all takes no value"},
      {{"-c"}, "error: unknown option -c"},  // --color has no short form
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(Parse(c.args), c.expected) << "tool " << line;
  }
}

TEST(HelpText, HoldsEveryRowWithItsValueAndTheUsage) {
  EXPECT_EQ(HelpText(kTool),
            "usage: tool [OPTION]... WORD\n"
            "Does things.\n"
            "options:\n"
            "  -a, --all               a flag\n"
            "  -b                      a short flag\n"
            "  -d, --dir=DIR           a value\n"
            "                          on two lines\n"
            "      --color[=WHEN]      an optional value\n"
            "  -h, --help              help\n"
            "The end.\n");
  EXPECT_EQ(UsageText(kTool), "usage: tool [OPTION]... WORD\n");
  EXPECT_EQ(VersionText(kTool).rfind("tool (Lyrshell) ", 0), 0u);
}

}  // namespace
}  // namespace lyr::cli
