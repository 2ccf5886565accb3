// orvex-make-census SOURCE OUTPUT: packs the closed census in folder SOURCE
// (catalogue.csv and one generator file a manifold, named in its "file"
// column) into the census file OUTPUT (files/census.h tells its form), in
// the catalogue's order, and reads every manifold back to check that its
// generator text is its file, byte for byte.  Exit status: 0 written, 1 a
// source that cannot be read or packed, 2 usage.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "files/census.h"
#include "tools/make_census/csv_fields.h"

namespace {

// Manifolds per compressed block. It goes into the file header too, so the value used is on record
// there. With 1000 rows the blocks hold 512 and 488.
constexpr std::uint32_t kBlockSize = 512;

struct Row {
  std::string file;
  orvex::CensusManifold manifold;
  std::vector<double> numbers;  // the cutoff, then the generators' entries
};

// Reads in binary mode so that no line ending is altered, which the byte comparison at the end of
// main relies on. False means the file did not open; an empty file gives an empty string and true.
bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  bytes = content.str();
  return true;
}

// Appends the least significant byte first whatever the host's byte order: 512 becomes the bytes
// 0, 2, 0, 0.
void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; i++) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// size goes in as the room available, the worst case from compressBound, and comes back as the
// length really used, so the string is cut to it. An empty result means that zlib failed.
std::string Deflate(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                raw.size(), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  packed.resize(size);
  return packed;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "orvex-make-census: %s\n", message.c_str());
  return 1;
}

const orvex::cli::Program kProgram{
    "orvex-make-census",
    "SOURCE OUTPUT",
    "Packs the closed census into the programs' census file.",
    {},
    "SOURCE holds catalogue.csv and the generator files it names.\n"
    "Exit status: 0 written, 1 a source that cannot be read or packed, 2 usage.",
    2,
    2};

}  // namespace

int main(int argc, char** argv) {
  orvex::cli::Arguments arguments;
  if (const auto exit = orvex::cli::ParseCommandLine(kProgram, argc, argv, arguments)) return *exit;
  const std::string source = arguments.operands[0], output = arguments.operands[1];

  std::ifstream catalogue(source + "/catalogue.csv");
  if (!catalogue) return Fail("cannot read " + source + "/catalogue.csv");
  std::string line;
  std::getline(catalogue, line);
  const std::vector<std::string> header = orvex::CsvFields(line);
  // Looks columns up by name, so their order in the catalogue is free and further columns are
  // ignored. If a name occurs twice, the first one counts.
  const auto column = [&](const char* name) {
    for (std::size_t i = 0; i < header.size(); i++)
      if (header[i] == name) return static_cast<int>(i);
    return -1;
  };
  const char* const needed[] = {"file",     "census", "index", "name",     "volume",    "homology",
                                "vertices", "edges",  "faces", "elements", "generators"};
  // Must come before any row is read: field() below uses the result of column() as an index
  // without testing for -1.
  for (const char* name : needed)
    if (column(name) < 0) return Fail(std::string("catalogue.csv has no column ") + name);

  std::vector<Row> rows;
  while (std::getline(catalogue, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> fields = orvex::CsvFields(line);
    // Equal lengths make every index found in the header valid for this line too.
    if (fields.size() != header.size()) return Fail("a catalogue line of another length: " + line);
    const auto field = [&](const char* name) { return fields[column(name)]; };
    Row row;
    row.file = field("file");
    orvex::CensusManifold& m = row.manifold;
    m.name = field("name");
    m.orientable = field("census") == "orientable";
    m.index = std::stoi(field("index"));
    // Volume and homology stay text, so the catalogue's digits are packed unrounded.
    m.volume = field("volume");
    m.homology = field("homology");
    m.vertices = std::stoi(field("vertices"));
    m.edges = std::stoi(field("edges"));
    m.faces = std::stoi(field("faces"));
    m.elements = std::stoi(field("elements"));
    m.generators = std::stoi(field("generators"));
    std::string text;
    if (!ReadWhole(source + "/" + row.file, text)) return Fail("cannot read " + row.file);
    std::istringstream numbers(text);
    // Stops at the first thing that is not a number; the count below then shows whether anything
    // was lacking.
    for (double x; numbers >> x;) row.numbers.push_back(x);
    // One cutoff and a 4 x 4 matrix for each generator: 2 generators need 1 + 32 = 33 numbers.
    if (row.numbers.size() != 1 + 16 * std::size_t(m.generators))
      return Fail(row.file + " does not hold " + std::to_string(m.generators) + " generators");
    rows.push_back(std::move(row));
  }

  // The file name is not packed, so the read-back below pairs manifolds with rows by position.
  std::string lines;
  for (const Row& row : rows) {
    const orvex::CensusManifold& m = row.manifold;
    lines += m.name + '\t' + (m.orientable ? "o" : "n") + '\t' + std::to_string(m.index) + '\t' + m.volume +
             '\t' + m.homology + '\t' + std::to_string(m.vertices) + '\t' + std::to_string(m.edges) + '\t' +
             std::to_string(m.faces) + '\t' + std::to_string(m.elements) + '\t' +
             std::to_string(m.generators) + '\n';
  }
  std::string out = "ORVXCNS1";
  PutU32(out, static_cast<std::uint32_t>(rows.size()));
  PutU32(out, kBlockSize);
  const std::string packedLines = Deflate(lines);
  PutU32(out, static_cast<std::uint32_t>(lines.size()));
  PutU32(out, static_cast<std::uint32_t>(packedLines.size()));
  out += packedLines;
  // The table takes each block's raw and packed size and precedes all the blocks, so a block's
  // start is the sum of the packed sizes before it.
  std::string table, blocks;
  for (std::size_t first = 0; first < rows.size(); first += kBlockSize) {
    std::vector<double> numbers;
    for (std::size_t i = first; i < std::min(rows.size(), first + kBlockSize); i++)
      numbers.insert(numbers.end(), rows[i].numbers.begin(), rows[i].numbers.end());
    // Byte planes: like bytes of the numbers side by side compress better.
    std::string planes(8 * numbers.size(), '\0');
    // Byte j of number k goes to j * count + k: among 3 numbers, byte 2 of number 1 lands at 7.
    // Taking bytes by shifting keeps the planes' order independent of the host.
    for (std::size_t k = 0; k < numbers.size(); k++) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &numbers[k], sizeof bits);
      for (std::size_t j = 0; j < 8; j++) planes[j * numbers.size() + k] = static_cast<char>(bits >> (8 * j));
    }
    const std::string packed = Deflate(planes);
    PutU32(table, static_cast<std::uint32_t>(planes.size()));
    PutU32(table, static_cast<std::uint32_t>(packed.size()));
    blocks += packed;
  }
  out += table + blocks;
  {
    // The flush brings out write errors while they can still be reported, and the enclosing scope
    // closes the file before it is opened again for checking.
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush())
      return Fail("cannot write " + output);
  }

  std::string error;
  const auto census = orvex::CensusCatalogue::Open(output, error);
  if (!census) return Fail(error);
  // Only the numbers were packed, so a source file whose spacing or number format differs from
  // what GeneratorText writes fails here, even with equal values. The output file stays on disk in
  // that case.
  for (std::size_t i = 0; i < rows.size(); i++) {
    std::string original;
    const auto text = census->GeneratorText(census->Manifolds()[i], error);
    if (!ReadWhole(source + "/" + rows[i].file, original) || !text || *text != original)
      return Fail(rows[i].file + " does not read back as it is");
  }
  std::printf("%zu manifolds, %zu bytes: %s\n", rows.size(), out.size(), output.c_str());
  return 0;
}
