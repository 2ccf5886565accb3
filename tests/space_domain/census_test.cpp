// Closed hyperbolic manifolds of the census, whose Dirichlet domains a peer
// program computed (its vertex, edge and face counts confirmed in higher
// precision): the shipped selection and a set of hard cases (features far
// below the single-precision rounding, entries large enough that products
// of single-precision elements miss the identity by more than 1e-5, and two
// Dehn fillings whose single-precision enumeration never ended).  Each
// gives the peer's counts with every face mated, built from the elements
// in double precision as a load builds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/recording_backend.h"
#include "space/readers.h"
#include "tests/space_domain/domain_check.h"
#include "tools/make_census/csv_fields.h"

namespace orvex::testing {
namespace {

namespace fs = std::filesystem;

struct Counts {
  int vertices = 0, edges = 0, faces = 0;
};

// The census catalogue: file name to the peer's counts and our element count.
std::map<std::string, std::pair<Counts, int>> Catalogue(const fs::path& csv) {
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = CsvFields(line);
  auto column = [&header](const char* name) {
    for (std::size_t i = 0; i < header.size(); i++)
      if (header[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return std::size_t(0);
  };
  const std::size_t file = column("file"), elements = column("elements"), vertices = column("vertices"),
                    edges = column("edges"), faces = column("faces");
  std::map<std::string, std::pair<Counts, int>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = CsvFields(line);
    if (f.size() < header.size()) continue;
    rows[f[file]] = {{std::stoi(f[vertices]), std::stoi(f[edges]), std::stoi(f[faces])},
                     std::stoi(f[elements])};
  }
  return rows;
}

// NAME.expected: "vertices: V", "edges: E", "faces: F".
Counts Expected(const fs::path& path) {
  std::ifstream in(path);
  std::map<std::string, int> values;
  std::string key;
  int value;
  while (in >> key >> value) values[key] = value;
  return {values["vertices:"], values["edges:"], values["faces:"]};
}

BuiltDomain Load(const fs::path& path, Checks checks, int* elements = nullptr) {
  std::optional<SpaceData> space;
  {
    platform::ScopedRecordingBackend backend;
    space = ReadSpaceFile(path.string().c_str());
  }
  if (!space) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  EXPECT_EQ(space->geometry, Hyperbolic);
  EXPECT_EQ(space->exactElements.size(), space->elements.size());
  if (elements) *elements = space->Count();
  return BuildDomain(space->exactElements, space->geometry, Mates::Paired, checks);
}

void ExpectCounts(const BuiltDomain& built, const Counts& want) {
  if (!built.domain) return;
  EXPECT_EQ(built.summary.outcome, DomainOutcome::Polyhedron);
  EXPECT_EQ(built.summary.vertices, want.vertices);
  EXPECT_EQ(built.summary.edges, want.edges);
  EXPECT_EQ(built.summary.faces, want.faces);
  EXPECT_EQ(built.summary.unmatedFaces, 0);
}

// Well conditioned: the whole check, shape and beams included.
TEST(CensusDomains, TheShippedCensusGivesThePeersDomainsAndElementCounts) {
  const fs::path folder = fs::path(ORVEX_SOURCE_DIR) / "data/spaces/hyperbolic/census";
  const auto catalogue = Catalogue(folder / "catalogue.csv");
  ASSERT_EQ(catalogue.size(), 36u);
  for (const auto& [file, row] : catalogue) {
    SCOPED_TRACE(file);
    int elements = 0;
    ExpectCounts(Load(folder / file, Checks::Full, &elements), row.first);
    EXPECT_EQ(elements, row.second);
  }
}

// Edges down to 5e-8 long: the records and mates are checked, not the
// shape, whose sliver bound is far above these features.
TEST(CensusDomains, TheHardCasesGiveThePeersDomains) {
  const fs::path folder = fs::path(ORVEX_SOURCE_DIR) / "tests/space_domain/census-hard";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".expected") continue;
    for (const char* extension : {".gen", ".mat"}) {
      const fs::path space = fs::path(entry.path()).replace_extension(extension);
      if (!fs::exists(space)) continue;
      SCOPED_TRACE(space.filename().string());
      ExpectCounts(Load(space, Checks::Topology), Expected(entry.path()));
      files++;
    }
  }
  EXPECT_EQ(files, 34);
}

}  // namespace
}  // namespace orvex::testing
