// The option table of a command-line tool: the parsing, the usage and the help text of one table.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::cli {

// Exit statuses every tool shares.
constexpr int kExitUsage = 2;    // bad arguments: a message, the usage line and a hint on stderr
constexpr int kExitTrouble = 2;  // something could not be read or written (named on stderr)

// The ids of the two rows every table holds: -h, --help and --version.
constexpr int kHelpOption = -1;
constexpr int kVersionOption = -2;

// One row of a tool's table. `id` is the tool's own number for the option; `shortName` is 0 and
// `longName` empty where the option has no such form (it has at least one). `value` names the
// option's value in the help ("DIR", "and|or|xor"); empty when the option takes none. `help` is
// its text in the help; a '\n' in it starts a new line under the first.
struct Option {
  int id;
  char shortName;
  std::string_view longName;
  std::string_view value;
  std::string_view help;
  // The value may be left out: it is then only taken after '=' (--color, --color=never).
  bool valueOptional = false;

  bool takesValue() const { return !value.empty(); }
};

// A tool: its name (also the prefix of its messages), the part of its usage line after the
// name, what the help says before and after the table of options, and the table.
struct Tool {
  std::string_view name;
  std::string_view synopsis;     // e.g. "[OPTION]... WORD1 [PATH]..."; '\n' for further lines
  std::string_view description;  // after the usage line(s), ending with '\n'
  std::span<const Option> options;
  std::string_view epilog;  // after the table, ending with '\n'
};

// An option as given on the command line, with its value ("" for one without).
struct GivenOption {
  int id;
  std::string spelling;  // as named on the command line: "-d" or "--dir"
  std::string value;
};

// The command line split into options and operands.
struct ParsedArguments {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
  std::string error;  // not empty: what was wrong, without the tool's name (nothing else is set)
};

// Splits argv[1..argc) by the table. Short options may be grouped (-ri); a short option's value
// is the rest of its group or the next argument (-dsrc, -d src); a long option's value follows
// '=' or is the next argument (--dir=src, --dir src). Long names are matched whole. Options and
// operands may come in any order; "--" ends the options; "-" is an operand. An option whose value
// is optional has one only after '=' (and no short form). Errors: an unknown
// option, a missing value, a value given to a long option that takes none.
ParsedArguments ParseArguments(const Tool& tool, int argc, const char* const* argv);

// "usage: NAME SYNOPSIS\n" (each further synopsis line indented under the first).
std::string UsageText(const Tool& tool);

// The usage, the description, "options:" and one line per row ("  -d, --dir=DIR  help"), the
// epilog.
std::string HelpText(const Tool& tool);

// "NAME (Lyrshell) VERSION\n".
std::string VersionText(const Tool& tool);

// Writes "NAME: MESSAGE", the usage and "Try 'NAME --help' for more information." to stderr and
// returns kExitUsage.
int UsageError(const Tool& tool, std::string_view message);

// Writes "NAME: TEXT\n" to stderr; with a path, "NAME: PATH: TEXT\n".
void Complain(const Tool& tool, std::string_view text);
void Complain(const Tool& tool, std::string_view path, std::string_view text);

}  // namespace lyr::cli
