// The command-line manners that every Orvex program and tool shares:
// --help (usage, one line per option, what the operands may be, where data
// is looked for) and --version on standard output with exit status 0; an
// unknown option or a wrong number of operands gives a short usage on
// standard error and exit status 2.  Owns the project's version string.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::cli {

// One option besides --help and --version.
struct Option {
  std::string_view name;   // "--elements"
  std::string_view value;  // the value's name ("DIRECTORY"), empty for a flag
  std::string_view help;   // one line
};

// What a program tells about itself.
struct Program {
  std::string_view name;      // "orvex-space-info"
  std::string_view synopsis;  // what follows the name in the usage line: "[OPTION]... [FILE]"
  std::string_view summary;   // one line: what the program does
  std::vector<Option> options;
  std::string_view details;  // after the options: the operands, the data folders
  int minOperands = 0;
  int maxOperands = 0;
  // Options that belong to a library the program hands its command line
  // to (Qt's): accepted, with their values, and left for it.
  std::vector<Option> passedOn = {};
};

// The options and operands that were given, in order.
struct Arguments {
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for a flag)
  std::vector<std::string> operands;

  bool Has(std::string_view name) const;
  // The value of the last occurrence of an option, or nothing.
  std::optional<std::string> Value(std::string_view name) const;
};

// The project's version, as CMake's project() gives it ("1.8.0").
std::string_view Version();

// "usage: NAME SYNOPSIS"
std::string UsageLine(const Program& program);
// The whole --help text.
std::string HelpText(const Program& program);

// Reads argv[1] to argv[argc - 1].  Options may come before, between or
// after the operands; "--" ends them, and a lone "-" is an operand.  An
// option's value follows as "--name=value" or as the next argument.
// Gives the exit status when the program is to end now (0 after --help or
// --version, 2 after a usage error, with the texts written to out and err),
// or nothing when it is to run with `arguments`.
std::optional<int> ParseCommandLine(const Program& program, int argc, const char* const* argv,
                                    Arguments& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

// The command line of a window program: [FILE] or --census NAME when it
// opens space files, Qt's own options (-platform NAME, -display DISPLAY,
// ...) passed on.  Gives the exit status when the program is to end now
// (a FILE and a NAME both given are a usage error); otherwise `start`
// holds what was given, if anything.
struct WindowProgram {
  std::string_view name;  // "orvex-complete-gl"
  bool opensFiles;        // the complete editions
};
struct StartSpace {
  std::optional<std::string> file;
  std::optional<std::string> census;  // a census manifold's name, as typed
};
std::optional<int> ParseWindowProgramCommandLine(const WindowProgram& program, int argc,
                                                 const char* const* argv, StartSpace& start,
                                                 std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace orvex::cli
