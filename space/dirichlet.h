// The Dirichlet domain of the current space: the convex polyhedron cut out
// of a bounding cube by the bisectors of the origin and its images, with its
// faces paired with their mates and the beam corners of every edge, at the
// precision the edition asks for.  The renderers draw the beams from the
// polyhedron's edges; the domain itself draws nothing.
//
// The records keep their fixed layout: doubly linked lists with sentinels
// owned by the polyhedron, linked by raw pointers.  Construction checks
// what every cut leaves before it frees a record, so that no input can
// leave a live record linked to a freed one; a domain that is not a closed
// convex polyhedron, or whose records would not fit in memory, gets no
// polyhedron and a box (shown by the constructors that show boxes, named
// by the outcome for a load that shows none).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "geometry/edition.h"
#include "geometry/matrix.h"
#include "space/load_progress.h"

namespace orvex {

enum { tail = 0, tip = 1 };    // edge ends
enum { left = 0, right = 1 };  // edge sides

struct DomainVertex;
struct DomainEdge;
struct DomainFace;

struct DomainVertex {
  double position[4];
  double normalized[4];
  double distance;
  DomainVertex *prev, *next;
};

struct DomainEdge {
  DomainVertex* v[2];
  DomainEdge* e[2][2];
  DomainFace* f[2];
  float corner[4][3];
  DomainEdge *prev, *next;
};

struct DomainFace {
  Matrix44 g;
  int isBoundingFace;
  double plane[4];
  DomainFace* mate;
  DomainEdge* someEdge;
  int toBeRemoved;
  DomainFace *prev, *next;
};

struct DomainPolyhedron {
  DomainVertex vertexListBegin, vertexListEnd;
  DomainEdge edgeListBegin, edgeListEnd;
  DomainFace faceListBegin, faceListEnd;
};

// What construction made of the element list.  NotPolyhedron: the cuts did
// not leave a closed convex polyhedron; TooManyFaces: its records would not
// fit the memory budget; Cancelled: the progress asked it to stop.  None of
// them leaves a polyhedron.
enum class DomainOutcome {
  Polyhedron,
  SimplyConnected,
  Projective,
  TooBig,
  NotPolyhedron,
  TooManyFaces,
  Cancelled
};

// The box an outcome calls for (none for a polyhedron, or a cancelled one).
std::optional<LoadBox> DomainBox(DomainOutcome outcome);

// The memory the polyhedron's records may take while it is built.
inline constexpr std::int64_t kDomainMemoryBudget = std::int64_t{1} << 30;

// Counts of a built domain, for tools and tests (all 0 with no polyhedron).
struct DomainSummary {
  DomainOutcome outcome = DomainOutcome::TooBig;
  int vertices = 0, edges = 0, faces = 0;
  int unmatedFaces = 0;
};

class DirichletDomain {
 public:
  // Builds the domain of the given elements, showing its own message box
  // for every case that yields no polyhedron; the beam corners are computed
  // with the arithmetic of precision.  The elements are ordered and tried
  // on the machine's cores; the domain is the one a single thread builds.
  DirichletDomain(int numMatrices, const Matrix44* matrices, GeometryKind geometry,
                  BeamPrecision precision = BeamPrecision::Double);
  // The same from the elements in double precision: the cuts and the mates
  // are formed from them, and each face keeps its element rounded.
  DirichletDomain(int numMatrices, const Matrix44d* matrices, GeometryKind geometry,
                  BeamPrecision precision = BeamPrecision::Double);
  // The same, showing no box and reporting to progress (its outcome says
  // what box to show); safe on any thread.  Its records stay within
  // memoryBudget bytes.
  DirichletDomain(int numMatrices, const Matrix44d* matrices, GeometryKind geometry, BeamPrecision precision,
                  LoadProgress& progress, std::int64_t memoryBudget = kDomainMemoryBudget);
  virtual ~DirichletDomain();
  DirichletDomain(const DirichletDomain&) = delete;
  DirichletDomain& operator=(const DirichletDomain&) = delete;

  // Carries a matrix whose last row is the viewer's position back into the
  // domain across any face it lies beyond.
  virtual void KeepInDomain(Matrix44& m);

  const DomainPolyhedron* Polyhedron() const { return polyhedron_; }
  DomainOutcome Outcome() const { return outcome_; }
  DomainSummary Summary() const;
  // Distinct for every domain made in the run (never 0), so that a renderer
  // can tell a new domain from the one it prepared its drawing for, even
  // when the new one takes the old one's address.
  unsigned long Serial() const { return serial_; }

 protected:
  DomainPolyhedron* polyhedron_ = nullptr;

 private:
  void ShowBox() const;

  DomainOutcome outcome_ = DomainOutcome::TooBig;
  inline static std::atomic<unsigned long> lastSerial_ = 0;
  const unsigned long serial_ = ++lastSerial_;
};

}  // namespace orvex
