/*
 * Condenses a loaded space into a flat record of facts, and that record into lines of "key: value"
 * text. FactsOfSpace reads the space and FormatSpaceFacts reads the record alone, so the text
 * depends on nothing else. Whether the census field is filled settles both ends of the text: name
 * or file at the top, volume and homology at the bottom.
 */
#include "space/space_facts.h"

#include <cstdio>

namespace orvex {

namespace {

const char* GeometryName(GeometryKind geometry) {
  switch (geometry) {
    case Spherical:
      return "spherical";
    case Flat:
      return "flat";
    default:
      return "hyperbolic";
  }
}

// TooBig leaves the switch for the final return, so a value outside the enumeration gets that word
// too.
const char* DomainOutcomeName(DomainOutcome outcome) {
  switch (outcome) {
    case DomainOutcome::Polyhedron:
      return "polyhedron";
    case DomainOutcome::SimplyConnected:
      return "simply connected";
    case DomainOutcome::Projective:
      return "projective";
    case DomainOutcome::NotPolyhedron:
      return "not a polyhedron";
    case DomainOutcome::TooManyFaces:
      return "too many faces";
    case DomainOutcome::Cancelled:
      return "cancelled";
    case DomainOutcome::TooBig:
      break;
  }
  return "too big";
}

}  // namespace

SpaceFacts FactsOfSpace(const LoadedSpace& space, const std::string& path, const CensusManifold* census) {
  SpaceFacts facts;
  if (census) {
    facts.name = census->name;
    facts.census = *census;
  } else {
    facts.file = path;
  }
  facts.geometry = space.data.geometry;
  facts.elements = space.data.Count();
  // A parity is 1 for a reversing element, so the sum is a count: 0, 1, 1, 0 gives 2.
  for (int parity : space.data.parities) facts.reversing += parity;
  facts.cutoff = space.data.cutoff;
  // Without a domain the summary keeps its default values.
  if (space.domain) facts.domain = space.domain->Summary();
  return facts;
}

std::string FormatSpaceFacts(const SpaceFacts& facts) {
  std::string text;
  const auto line = [&](const char* key, const std::string& value) {
    text.append(key).append(": ").append(value).append("\n");
  };
  if (facts.census)
    line("name", facts.name);
  else
    line("file", facts.file);
  line("geometry", GeometryName(facts.geometry));
  line("orientable", facts.reversing == 0 ? "yes" : "no");
  line("elements", std::to_string(facts.elements));
  line("reversing", std::to_string(facts.reversing));
  if (facts.cutoff) {
    char cutoff[32];
    // Ten significant digits: 1.7049403140838386 becomes 1.704940314, and the longest result, with
    // sign and exponent, fits the buffer.
    std::snprintf(cutoff, sizeof cutoff, "%.10g", *facts.cutoff);
    line("cutoff", cutoff);
  }
  line("domain", DomainOutcomeName(facts.domain.outcome));
  if (facts.domain.outcome == DomainOutcome::Polyhedron) {
    line("vertices", std::to_string(facts.domain.vertices));
    line("edges", std::to_string(facts.domain.edges));
    line("faces", std::to_string(facts.domain.faces));
    line("unmated faces", std::to_string(facts.domain.unmatedFaces));
  }
  if (facts.census) {
    line("volume", facts.census->volume);
    line("homology", facts.census->homology);
  }
  return text;
}

}  // namespace orvex
