// The domain fuzz targets' common part: a space that a reader handed back
// goes into the Dirichlet domain, whose records must then hold together
// (the link, face-walk and mate checks of the domain tests), and the
// viewer is carried back into it from positions taken from the input.
// Any broken record, crash, hang or leak is a finding.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/recording_backend.h"
#include "space/dirichlet.h"
#include "space/readers.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/space_domain/domain_check.h"

namespace orvex::fuzzing {

// Builds the domain of space from its single-precision elements and, when
// the reader gave them, from its double-precision ones.
inline void CheckDomainOf(const SpaceData& space, const std::uint8_t* data, std::size_t size) {
  platform::ScopedRecordingBackend backend;
  std::vector<std::unique_ptr<DirichletDomain>> domains;
  auto build = [&](auto&& make) {
    const std::size_t boxes = backend->boxes.size();
    domains.push_back(make());
    // A polyhedron, or exactly one box that says why there is none.
    if (backend->boxes.size() - boxes != (domains.back()->Polyhedron() ? 0u : 1u)) __builtin_trap();
  };
  build([&] {
    return std::make_unique<DirichletDomain>(space.Count(), space.elements.data(), space.geometry);
  });
  if (!space.exactElements.empty())
    build([&] {
      return std::make_unique<DirichletDomain>(space.Count(), space.exactElements.data(), space.geometry);
    });

  // Positions from the input's bytes: inside, near and far beyond the faces.
  std::uint32_t state = 2166136261u;
  for (std::size_t i = 0; i < size; i++) state = (state ^ data[i]) * 16777619u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / (1u << 24) * 2 - 1;
  };

  for (const auto& domain : domains) {
    const std::vector<std::string> problems =
        testing::CheckDomain(*domain, space.geometry, testing::Mates::Optional, testing::Checks::Topology);
    if (!problems.empty()) {
      for (const std::string& problem : problems) std::fprintf(stderr, "domain: %s\n", problem.c_str());
      __builtin_trap();
    }
    for (int k = 0; k < 8; k++) {
      const double scale = k < 4 ? 1.0 : 6.0;
      Matrix44 m = IdentityMatrix();
      const double x = scale * next(), y = scale * next(), z = scale * next();
      switch (space.geometry) {
        case Flat:
          m[3][0] = static_cast<float>(x), m[3][1] = static_cast<float>(y), m[3][2] = static_cast<float>(z);
          break;
        default: {
          // A point of the space's model: on the unit 3-sphere, or on the
          // hyperboloid, with the same direction.
          const double r2 = x * x + y * y + z * z;
          const double w =
              space.geometry == Spherical ? std::sqrt(std::fmax(0.0, 1 - r2 / 36)) : std::sqrt(1 + r2);
          const double s = space.geometry == Spherical ? 1.0 / 6 : 1.0;
          m[3][0] = static_cast<float>(s * x), m[3][1] = static_cast<float>(s * y);
          m[3][2] = static_cast<float>(s * z), m[3][3] = static_cast<float>(w);
        }
      }
      for (int frame = 0; frame < 3; frame++) domain->KeepInDomain(m);
    }
  }
}

// The whole of a domain target: the input as a space file with the given
// suffix, read by the OpenGL edition's reader (with a lower element limit
// than the program's, which keeps each run short), and its domain checked.
template <typename Reader>
int FuzzDomainThrough(Reader read, const char* suffix, const std::uint8_t* data, std::size_t size) {
  const char* path = WriteInputFile(data, size, suffix);
  std::optional<SpaceData> space;
  {
    platform::ScopedRecordingBackend backend;
    space = read(path, kOpenGLReaders, ReaderLimits{.maxElements = 2000});
  }
  if (space) CheckDomainOf(*space, data, size);
  return 0;
}

}  // namespace orvex::fuzzing
