// The option table of a command-line tool: the parsing, the usage and the help text of one table.
#include "cli/options.h"

#ifndef LYR_VERSION
// Turns one tool's option table into everything its command line needs: ParseArguments looks each
// argument up in it, and HelpText prints it row by row below UsageText. The parser prints nothing
// itself; it hands back an error text, which a caller can pass to UsageError to get the message,
// the usage and the exit status. LYR_VERSION has to be a string literal, as VersionText joins it
// to its neighbours at compile time.
#define LYR_VERSION "unknown"
#endif

namespace lyr::cli {

namespace {

const Option* FindShort(const Tool& tool, char c) {
  for (const Option& o : tool.options)
    if (o.shortName != 0 && o.shortName == c) return &o;
  return nullptr;
}

// The empty-name test matters for an argument such as "--=x", whose name is empty: without it, a
// row that has no long name would match.
const Option* FindLong(const Tool& tool, std::string_view name) {
  for (const Option& o : tool.options)
    if (!o.longName.empty() && o.longName == name) return &o;
  return nullptr;
}

// "-d, --dir=DIR" as the help shows a row.
std::string Tag(const Option& o) {
  // Two blanks stand in for a missing "-d", so the long names of all rows start in the same
  // column.
  std::string tag = o.shortName != 0 ? std::string("-") + o.shortName : std::string("  ");
  if (!o.longName.empty()) {
    tag += o.shortName != 0 ? ", --" : "  --";
    tag += o.longName;
    if (o.takesValue()) tag.append(o.valueOptional ? "[=" : "=").append(o.value);
    if (o.takesValue() && o.valueOptional) tag += ']';
  } else if (o.takesValue()) {
    tag.append(" ").append(o.value);
  }
  return tag;
}

// Appends `text` with every line after the first indented by `indent` blanks.
void AppendIndented(std::string& out, std::string_view text, size_t indent) {
  for (size_t at = 0;;) {
    const size_t nl = text.find('\n', at);
    out.append(text.substr(at, nl == std::string_view::npos ? nl : nl - at));
    out += '\n';
    // A final '\n' ends the text without an indented blank line after it, so "a" and "a\n" both
    // give "a\n".
    if (nl == std::string_view::npos || nl + 1 == text.size()) return;
    out.append(indent, ' ');
    at = nl + 1;
  }
}

}  // namespace

ParsedArguments ParseArguments(const Tool& tool, int argc, const char* const* argv) {
  ParsedArguments parsed;
  // Drops what was parsed so far, so a caller never sees half a command line next to an error.
  auto fail = [&parsed](std::string text) {
    parsed.options.clear();
    parsed.operands.clear();
    parsed.error = std::move(text);
    return parsed;
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The size test makes "-" and an empty argument operands.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.substr(0, 2) == "--") {
      const size_t eq = arg.find('=');
      // For "--dir=src" eq is 5 and the name is the 3 characters from index 2. Without '=' the
      // count is npos, which takes the rest.
      const std::string_view name = arg.substr(2, eq == std::string_view::npos ? eq : eq - 2);
      const Option* o = FindLong(tool, name);
      const std::string spelling = "--" + std::string(name);
      if (!o) return fail("unknown option " + spelling);
      GivenOption given{o->id, spelling, {}};
      if (eq != std::string_view::npos) {
        if (!o->takesValue()) return fail("option " + spelling + " takes no value");
        given.value = arg.substr(eq + 1);
      } else if (o->takesValue() && !o->valueOptional) {
        if (i + 1 >= argc) return fail("option " + spelling + " needs a value");
        // The next argument is taken whatever it looks like, even "--" or one beginning with '-'.
        given.value = argv[++i];
      }
      parsed.options.push_back(std::move(given));
      continue;
    }
    // Walks a group letter by letter: "-rdsrc" gives r, then d with the value "src" if d takes
    // one.
    for (size_t k = 1; k < arg.size(); ++k) {
      const Option* o = FindShort(tool, arg[k]);
      const std::string spelling = std::string("-") + arg[k];
      if (!o) return fail("unknown option " + spelling);
      GivenOption given{o->id, spelling, {}};
      if (o->takesValue()) {
        if (k + 1 < arg.size()) {
          given.value = arg.substr(k + 1);
        } else if (i + 1 < argc) {
          given.value = argv[++i];
        } else {
          return fail("option " + spelling + " needs a value");
        }
        // The rest of the group was the value, so this ends the loop over its letters.
        k = arg.size();
      }
      parsed.options.push_back(std::move(given));
    }
  }
  return parsed;
}

std::string UsageText(const Tool& tool) {
  std::string out = "usage: ";
  out.append(tool.name).append(" ");
  // 8 is the length of "usage: " plus the blank after the name, so further lines start under the
  // synopsis.
  AppendIndented(out, tool.synopsis, 8 + tool.name.size());
  return out;
}

std::string HelpText(const Tool& tool) {
  std::string out = UsageText(tool);
  out.append(tool.description);
  out.append("options:\n");
  constexpr size_t kColumn = 26;  // where the help of a row begins
  for (const Option& o : tool.options) {
    std::string line = "  " + Tag(o);
    // At least two blanks must separate tag and help; a line over 24 characters stands alone and
    // its help starts on the next line, at the same column.
    if (line.size() + 2 > kColumn) {
      out.append(line).append("\n");
      line.clear();
    }
    line.resize(kColumn, ' ');
    out.append(line);
    AppendIndented(out, o.help, kColumn);
  }
  out.append(tool.epilog);
  return out;
}

std::string VersionText(const Tool& tool) {
  return std::string(tool.name) + " (Lyrshell) " LYR_VERSION "\n";
}

int UsageError(const Tool& tool, std::string_view message) {
  Complain(tool, message);
  const std::string usage = UsageText(tool);
  std::fputs(usage.c_str(), stderr);
  std::fprintf(stderr, "Try '%.*s --help' for more information.\n",
               static_cast<int>(tool.name.size()), tool.name.data());
  return kExitUsage;
}

void Complain(const Tool& tool, std::string_view text) {
  // A string_view need not end in a NUL, so the length is passed as the precision, which printf
  // takes as an int.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.name.size()), tool.name.data(),
               static_cast<int>(text.size()), text.data());
}

void Complain(const Tool& tool, std::string_view path, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s: %.*s\n", static_cast<int>(tool.name.size()), tool.name.data(),
               static_cast<int>(path.size()), path.data(), static_cast<int>(text.size()),
               text.data());
}

}  // namespace lyr::cli
