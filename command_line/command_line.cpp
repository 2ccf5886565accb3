/*
 * Turns argv into options and operands, checked against a Program description, and builds the
 * usage, help and error texts from that same description. ParseCommandLine walks the arguments
 * once and returns an exit status as soon as the program has to end, or nothing when it may run.
 * ParseWindowProgramCommandLine builds a description for a window program, hands it to
 * ParseCommandLine and moves the result into a StartSpace. Usage errors go through UsageError, so
 * they share one wording and status 2.
 */
#include "command_line/command_line.h"

#include <algorithm>
#include <cstring>

namespace orvex::cli {

namespace {

// Kept apart from Program::options: ParseCommandLine tests for these two before it searches a
// program's own lists, and HelpText adds them itself, so a program need not list them.
constexpr Option kHelp{"--help", "", "show this help and exit"};
constexpr Option kVersion{"--version", "", "show the version and exit"};

// The left column of an option's help line: "--census NAME" for an option with a value, the bare
// name for a flag.
std::string OptionColumn(const Option& option) {
  std::string column(option.name);
  if (!option.value.empty()) column.append(" ").append(option.value);
  return column;
}

// Exact, case-sensitive match on a name already stripped of any "=value". The result points into
// options, so it is valid only while that vector lives unchanged.
const Option* FindOption(const std::vector<Option>& options, std::string_view name) {
  for (const Option& option : options)
    if (option.name == name) return &option;
  return nullptr;
}

// Qt's options that a window program may be given (QApplication takes them
// out of the command line).
const std::vector<Option> kQtOptions{{"-platform", "NAME", ""},
                                     {"-platformtheme", "NAME", ""},
                                     {"-plugin", "NAME", ""},
                                     {"-display", "DISPLAY", ""},
                                     {"-geometry", "GEOMETRY", ""},
                                     {"-qwindowgeometry", "GEOMETRY", ""},
                                     {"-style", "STYLE", ""},
                                     {"-stylesheet", "FILE", ""},
                                     {"-qwindowtitle", "TITLE", ""},
                                     {"-qwindowicon", "FILE", ""},
                                     {"-reverse", "", ""},
                                     {"-nograb", "", ""},
                                     {"-dograb", "", ""},
                                     {"-sync", "", ""}};

// HelpText prints this as it stands, without wrapping, so line breaks are set by hand. It ends
// without a newline because HelpText adds one. ORVEX_DATA_INSTALL_PATH has to be a string literal
// to join its neighbours.
constexpr char kCompleteDetails[] =
    "FILE is a space file, opened at start-up: a generator file (name ending in \"gen\":\n"
    "a cutoff radius, then 4x4 generator matrices) or a matrix file (\"mat\": the\n"
    "group elements).  A file that cannot be read is reported in a box, and the\n"
    "program starts without it.  The sample spaces are in share/orvex/spaces beside\n"
    "the program's bin folder; File > Open... starts there.\n"
    "\n"
    "NAME is the name of a manifold of the closed hyperbolic census (11,048 of them,\n"
    "in share/orvex/census), opened at start-up as File > Open Census Manifold...\n"
    "opens it: the Weeks manifold is m003(-3,1), the Meyerhoff manifold m003(-2,3).\n"
    "Spaces and letter case do not matter; a name the census does not hold is\n"
    "reported in a box with the nearest names, and the program starts without it.\n"
    "\n"
    "The textures (Textures/EarthColor.bmp, EarthGrey.bmp, Beam.bmp, Spaceship.bmp)\n"
    "are looked for in the working directory, beside the program, in ../share/orvex\n"
    "from the program's folder, in the build tree's data folder beside it, and in\n" ORVEX_DATA_INSTALL_PATH
    ".\n"
    "\n"
    "Qt's own options (-platform NAME, -display DISPLAY, -style STYLE, ...) are\n"
    "passed on to Qt.";

constexpr char kSimpleDetails[] =
    "The program reads no files: the Space menu picks a spherical, flat or hyperbolic\n"
    "space.\n"
    "\n"
    "Qt's own options (-platform NAME, -display DISPLAY, -style STYLE, ...) are\n"
    "passed on to Qt.";

// The %.*s pairs pass a length because a string_view need not end in NUL. The returned 2 is the
// exit status that callers hand straight on.
int UsageError(const Program& program, std::FILE* err, const std::string& problem) {
  std::fprintf(err, "%.*s: %s\n%s\nTry '%.*s --help' for more information.\n",
               static_cast<int>(program.name.size()), program.name.data(), problem.c_str(),
               UsageLine(program).c_str(), static_cast<int>(program.name.size()), program.name.data());
  return 2;
}

}  // namespace

bool Arguments::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [name](const auto& o) { return o.first == name; });
}

std::optional<std::string> Arguments::Value(std::string_view name) const {
  // Searched from the back so that a repeated option's last value wins: "--census A --census B"
  // gives B. A flag that was given yields an empty string, which differs from nothing.
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

std::string_view Version() { return ORVEX_VERSION; }

std::string UsageLine(const Program& program) {
  std::string line = "usage: ";
  line.append(program.name);
  if (!program.synopsis.empty()) line.append(" ").append(program.synopsis);
  return line;
}

std::string HelpText(const Program& program) {
  std::string text = UsageLine(program);
  text.append("\n").append(program.summary).append("\n\nOptions:\n");
  std::vector<const Option*> all;
  for (const Option& option : program.options) all.push_back(&option);
  all.push_back(&kHelp);
  all.push_back(&kVersion);
  // The widest column sets where the help texts start. With "--census NAME" (13 characters) the
  // widest, "--help" (6) is followed by 13 - 6 + 2 = 9 spaces, so each text begins after 17
  // characters, indent included.
  std::size_t width = 0;
  for (const Option* option : all) width = std::max(width, OptionColumn(*option).size());
  for (const Option* option : all) {
    const std::string column = OptionColumn(*option);
    text.append("  ").append(column).append(width - column.size() + 2, ' ').append(option->help).append("\n");
  }
  if (!program.details.empty()) text.append("\n").append(program.details).append("\n");
  return text;
}

std::optional<int> ParseCommandLine(const Program& program, int argc, const char* const* argv,
                                    Arguments& arguments, std::FILE* out, std::FILE* err) {
  // Drops what an earlier call left. After a usage error, arguments may hold the part read so far,
  // so use it only when nothing is returned.
  arguments = {};
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The size test makes a lone "-" and an empty argument operands. Testing optionsEnded first
    // means that a second "--" is an operand too.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      arguments.operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first '=' splits, so "--name=a=b" gives the value "a=b". Without one, equals is
    // npos and substr takes the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    // Answered on the spot, before later arguments or the operand count are looked at: "--help
    // --bogus" prints the help and returns 0, while an unknown option placed before --help still
    // returns 2.
    if (name == kHelp.name || name == kVersion.name) {
      if (equals != std::string_view::npos)
        return UsageError(program, err, "option '" + std::string(name) + "' takes no value");
      if (name == kHelp.name) {
        std::fputs(HelpText(program).c_str(), out);
      } else {
        std::fprintf(out, "%.*s %.*s\n", static_cast<int>(program.name.size()), program.name.data(),
                     static_cast<int>(Version().size()), Version().data());
      }
      return 0;
    }
    // Accepted but not recorded in arguments. The ++i in the condition runs only when a value is
    // due and none came with '=', and steps over it; otherwise the NAME of "-platform NAME" would
    // be counted as an operand.
    if (const Option* passed = FindOption(program.passedOn, name)) {
      if (!passed->value.empty() && equals == std::string_view::npos && ++i >= argc)
        return UsageError(program, err, "option '" + std::string(name) + "' needs a value");
      continue;
    }
    const Option* option = FindOption(program.options, name);
    if (!option) return UsageError(program, err, "unknown option '" + std::string(argument) + "'");
    std::string value;
    if (option->value.empty()) {
      if (equals != std::string_view::npos)
        return UsageError(program, err, "option '" + std::string(name) + "' takes no value");
    } else if (equals != std::string_view::npos) {
      // "--name=" passes with an empty value; only a missing next argument counts as no value.
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // Taken whatever it looks like, even with a leading '-': "--census --help" looks for a
      // manifold named "--help".
      value = argv[++i];
    } else {
      return UsageError(program, err, "option '" + std::string(name) + "' needs a value");
    }
    arguments.options.emplace_back(name, std::move(value));
  }
  // Counted only after the loop, since operands may stand between options. The one named as
  // unexpected is the first beyond the limit, at index maxOperands.
  const int count = static_cast<int>(arguments.operands.size());
  if (count < program.minOperands) return UsageError(program, err, "missing operand");
  if (count > program.maxOperands)
    return UsageError(program, err, "unexpected operand '" + arguments.operands[program.maxOperands] + "'");
  return std::nullopt;
}

std::optional<int> ParseWindowProgramCommandLine(const WindowProgram& program, int argc,
                                                 const char* const* argv, StartSpace& start, std::FILE* out,
                                                 std::FILE* err) {
  std::vector<Option> options;
  if (program.opensFiles)
    options.push_back(
        {"--census", "NAME",
         "open the census manifold NAME instead of a FILE, e.g. 'm003(-3,1)' (the Weeks manifold)"});
  // The Program holds views of these texts, which are string literals or static arrays and so
  // outlive it; the option lists are copied in.
  const Program description{program.name,
                            program.opensFiles ? "[OPTION]... [FILE | --census NAME]" : "[OPTION]...",
                            program.opensFiles
                                ? "Flies through a curved three-dimensional space, the one in FILE if given."
                                : "Flies through a simply connected spherical, flat or hyperbolic space.",
                            options,
                            program.opensFiles ? kCompleteDetails : kSimpleDetails,
                            0,
                            program.opensFiles ? 1 : 0,
                            kQtOptions};
  Arguments arguments;
  // An exit status leaves start as the caller had it; it is reset only once parsing has succeeded.
  if (const auto exit = ParseCommandLine(description, argc, argv, arguments, out, err)) return exit;
  start = {};
  if (!arguments.operands.empty()) start.file = arguments.operands.front();
  start.census = arguments.Value("--census");
  // Tests whether each was given, not whether it has text, so "--census=" beside a FILE is refused
  // as well.
  if (start.file && start.census)
    return UsageError(description, err, "give a FILE or --census NAME, not both");
  return std::nullopt;
}

}  // namespace orvex::cli
