// The shared command-line manners: what --help, --version and a usage
// error print and where, the exit status, and the arguments a run gets.
#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using orvex::cli::Arguments;
using orvex::cli::ParseCommandLine;
using orvex::cli::Program;

// Parse hands this one description to the parser for each case, so the expected help and error
// texts below must change along with it. The option help starts two spaces after the longest
// entry: "--size PIXELS" has 13 characters, so "--elements", with 10, is followed by 5 spaces.
const Program kTool{"orvex-tool",
                    "[OPTION]... FILE",
                    "Does one thing with FILE.",
                    {{"--elements", "", "list the elements"}, {"--size", "PIXELS", "the size"}},
                    "FILE is a space file.",
                    1,
                    1};

struct ParseRun {
  // Empty when the run should go on; otherwise the status to leave with, 0 after help or version
  // and 2 after a usage error.
  std::optional<int> exit;
  Arguments arguments;
  std::string out, err;
};

// Rewinds first, because the parser's writes leave the position at the end. It also closes the
// file, so each stream can be drained only once.
std::string Drain(std::FILE* file) {
  std::rewind(file);
  std::string text;
  // An int keeps EOF distinct from a byte of value 0xFF.
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

// Takes the arguments by value because it puts the program name in front, where argv[0] belongs.
// Two separate temporary files let a test tell which stream a message went to.
ParseRun Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "orvex-tool");
  ParseRun run;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  run.exit = ParseCommandLine(kTool, static_cast<int>(args.size()), args.data(), run.arguments, out, err);
  run.out = Drain(out);
  run.err = Drain(err);
  return run;
}

TEST(CommandLine, HelpListsEveryOptionOnStandardOutput) {
  const ParseRun run = Parse({"--help"});
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "usage: orvex-tool [OPTION]... FILE\n"
            "Does one thing with FILE.\n"
            "\n"
            "Options:\n"
            "  --elements     list the elements\n"
            "  --size PIXELS  the size\n"
            "  --help         show this help and exit\n"
            "  --version      show the version and exit\n"
            "\n"
            "FILE is a space file.\n");
  // --help wins over what would be a usage error after it.
  EXPECT_EQ(Parse({"--help", "--bogus"}).exit, 0);
}

// An operand before --version does not stop it. The expected text is built from Version() itself,
// so a new version number needs no change here as long as it contains a dot.
TEST(CommandLine, VersionIsTheProjectVersion) {
  const ParseRun run = Parse({"a.gen", "--version"});
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.out, "orvex-tool " + std::string(orvex::cli::Version()) + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(orvex::cli::Version().empty());
  EXPECT_NE(orvex::cli::Version().find('.'), std::string::npos);
}

TEST(CommandLine, UsageErrorsGoToStandardErrorWithStatusTwo) {
  struct Case {
    std::vector<const char*> args;
    const char* problem;
  };
  // Both "-x" and "--bogus" count as unknown options, and a value attached to --version is an
  // error rather than a request for the version.
  const Case cases[] = {
      {{"--bogus", "a.gen"}, "unknown option '--bogus'"},
      {{"-x", "a.gen"}, "unknown option '-x'"},
      {{"a.gen", "--elements=1"}, "option '--elements' takes no value"},
      {{"--version=2"}, "option '--version' takes no value"},
      {{"a.gen", "--size"}, "option '--size' needs a value"},
      {{}, "missing operand"},
      {{"a.gen", "b.gen"}, "unexpected operand 'b.gen'"},
  };
  for (const Case& c : cases) {
    const ParseRun run = Parse(c.args);
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("orvex-tool: ") + c.problem +
                           "\nusage: orvex-tool [OPTION]... FILE\n"
                           "Try 'orvex-tool --help' for more information.\n");
  }
}

TEST(CommandLine, OptionsAndOperandsInAnyOrder) {
  const ParseRun run = Parse({"--size", "48", "x.gen", "--elements", "--size=64"});
  // This tests whether a status is present, not whether it is zero: an exit of 0 would fail here
  // too.
  ASSERT_FALSE(run.exit);
  EXPECT_EQ(run.arguments.operands, std::vector<std::string>{"x.gen"});
  EXPECT_TRUE(run.arguments.Has("--elements"));
  EXPECT_EQ(run.arguments.Value("--size"), "64");  // the last one counts
  EXPECT_FALSE(run.arguments.Value("--help"));
  EXPECT_EQ(run.out + run.err, "");
  // After "--" everything is an operand; so is a lone "-".
  EXPECT_EQ(Parse({"--", "--help"}).arguments.operands, std::vector<std::string>{"--help"});
  EXPECT_EQ(Parse({"-"}).arguments.operands, std::vector<std::string>{"-"});
}

// The window programs: [FILE] for the complete editions, nothing for the
// simple ones, Qt's options left for Qt.
TEST(CommandLine, WindowPrograms) {
  // The expected file and census matter only where exit is empty. Census has a default so that the
  // cases without one can leave it out.
  struct Case {
    std::vector<const char*> args;
    bool opensFiles;
    std::optional<int> exit;
    std::optional<std::string> file;
    std::optional<std::string> census = std::nullopt;
  };
  // "offscreen" belongs to -platform and so is not taken as the file, while -display with nothing
  // after it is an error. "--census=" gives a census that is present but empty, unlike no census
  // at all. A file and a census exclude each other, and a program that opens no files refuses
  // both.
  const Case cases[] = {
      {{}, true, std::nullopt, std::nullopt},
      {{"x.gen"}, true, std::nullopt, "x.gen"},
      {{"-platform", "offscreen", "x.mat", "-reverse"}, true, std::nullopt, "x.mat"},
      {{"-style=fusion"}, false, std::nullopt, std::nullopt},
      {{"--", "-x.gen"}, true, std::nullopt, "-x.gen"},
      {{"a.gen", "b.gen"}, true, 2, std::nullopt},
      {{"x.gen"}, false, 2, std::nullopt},
      {{"-display"}, true, 2, std::nullopt},
      {{"--fullscreen"}, true, 2, std::nullopt},
      {{"--version"}, false, 0, std::nullopt},
      {{"--census", "m003(-3,1)"}, true, std::nullopt, std::nullopt, "m003(-3,1)"},
      {{"--census=", "-platform", "offscreen"}, true, std::nullopt, std::nullopt, ""},
      {{"--census", "m003(-3,1)", "x.gen"}, true, 2, std::nullopt},
      {{"--census"}, true, 2, std::nullopt},
      {{"--census", "m003(-3,1)"}, false, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "orvex-program");
    // Filled with stale values so that a successful parse must clear whatever the command line
    // does not give: with no arguments, both fields have to end up empty.
    orvex::cli::StartSpace start{"stale", "stale"};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    SCOPED_TRACE(::testing::Message()
                 << c.args.size() << " arguments, first " << (c.args.empty() ? "" : c.args[0]));
    const auto exit = orvex::cli::ParseWindowProgramCommandLine(
        {"orvex-program", c.opensFiles}, static_cast<int>(args.size()), args.data(), start, out, err);
    EXPECT_EQ(exit, c.exit) << Drain(err);
    Drain(out);
    // After help, version or an error there is no start to check, so what the parser leaves in it
    // is not pinned down.
    if (!exit) {
      EXPECT_EQ(start.file, c.file);
      EXPECT_EQ(start.census, c.census);
    }
  }
}

}  // namespace
