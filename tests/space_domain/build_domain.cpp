// BuildDomain: the domain tests' one way to build a domain, checked as it
// is built.  Kept apart from the checks, which the fuzz targets use without
// GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/space_domain/domain_check.h"

namespace orvex::testing {

namespace {

template <typename Element>
BuiltDomain Build(const std::vector<Element>& elements, GeometryKind geometry, Mates mates, Checks checks) {
  platform::ScopedRecordingBackend backend;
  BuiltDomain built;
  built.domain =
      std::make_unique<DirichletDomain>(static_cast<int>(elements.size()), elements.data(), geometry);
  built.boxes = backend->boxes;
  built.summary = built.domain->Summary();
  EXPECT_THAT(CheckDomain(*built.domain, geometry, mates, checks), ::testing::IsEmpty());
  return built;
}

}  // namespace

BuiltDomain BuildDomain(const std::vector<Matrix44>& elements, GeometryKind geometry, Mates mates,
                        Checks checks) {
  return Build(elements, geometry, mates, checks);
}

BuiltDomain BuildDomain(const std::vector<Matrix44d>& elements, GeometryKind geometry, Mates mates,
                        Checks checks) {
  return Build(elements, geometry, mates, checks);
}

}  // namespace orvex::testing
