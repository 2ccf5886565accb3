#include "tests/space_domain/domain_check.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "space/beams.h"

namespace orvex::testing {

Vec3 Chart(const DomainVertex& v) {
  return {v.position[0] / v.position[3], v.position[1] / v.position[3], v.position[2] / v.position[3]};
}
Vec3 Chart(const float corner[3]) { return {corner[0], corner[1], corner[2]}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

std::vector<const DomainVertex*> Vertices(const DomainPolyhedron& p) {
  std::vector<const DomainVertex*> list;
  for (const DomainVertex* v = p.vertexListBegin.next; v && v != &p.vertexListEnd; v = v->next)
    list.push_back(v);
  return list;
}
std::vector<const DomainEdge*> Edges(const DomainPolyhedron& p) {
  std::vector<const DomainEdge*> list;
  for (const DomainEdge* e = p.edgeListBegin.next; e && e != &p.edgeListEnd; e = e->next) list.push_back(e);
  return list;
}
std::vector<const DomainFace*> Faces(const DomainPolyhedron& p) {
  std::vector<const DomainFace*> list;
  for (const DomainFace* f = p.faceListBegin.next; f && f != &p.faceListEnd; f = f->next) list.push_back(f);
  return list;
}

namespace {

// The next edge around f after e, and the vertex e leads to, walking f's
// boundary counterclockwise from outside.
const DomainEdge* NextAround(const DomainEdge* e, const DomainFace* f) {
  return e->f[left] == f ? e->e[tip][left] : e->e[tail][right];
}
const DomainVertex* LeadsTo(const DomainEdge* e, const DomainFace* f) {
  return e->f[left] == f ? e->v[tip] : e->v[tail];
}

double PlaneSide(const DomainFace* f, const DomainVertex* v) {
  double s = 0;
  for (int i = 0; i < 4; i++) s += f->plane[i] * v->position[i] / v->position[3];
  return s;
}

Vec3 Centroid(const std::vector<const DomainVertex*>& vertices) {
  Vec3 c{0, 0, 0};
  for (const DomainVertex* v : vertices) {
    const Vec3 p = Chart(*v);
    c = {c.x + p.x, c.y + p.y, c.z + p.z};
  }
  const double n = vertices.empty() ? 1.0 : double(vertices.size());
  return {c.x / n, c.y / n, c.z / n};
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class Problems {
 public:
  template <typename... Parts>
  void Add(const Parts&... parts) {
    if (list_.size() >= 20) return;  // the first few tell the story
    std::ostringstream text;
    (text << ... << parts);
    list_.push_back(text.str());
  }
  std::vector<std::string> Take() { return std::move(list_); }

 private:
  std::vector<std::string> list_;
};

// The link from edge e at one end, on one side, must reach a neighbour that
// shares that end, borders the same face, and links back to e.
void CheckLink(Problems& problems, int index, const DomainEdge* e, int end, int side,
               const std::set<const DomainEdge*>& edges) {
  const DomainEdge* n = e->e[end][side];
  const DomainVertex* v = e->v[end];
  const DomainFace* f = e->f[side];
  if (!edges.count(n))
    return problems.Add("edge ", index, ": link [", end, "][", side, "] is not a live edge");
  if (n == e) return problems.Add("edge ", index, ": links to itself");
  // Around face f, e[tip][left] and e[tail][right] come next, e[tail][left]
  // and e[tip][right] come before.
  const bool next = (end == tip) == (side == left);
  int nEnd;
  if (n->v[tail] == v)
    nEnd = tail;
  else if (n->v[tip] == v)
    nEnd = tip;
  else
    return problems.Add("edge ", index, ": neighbour [", end, "][", side, "] does not share the vertex");
  // The neighbour has f on the side that makes the walk continue through v.
  const int nSide = next ? (nEnd == tail ? left : right) : (nEnd == tip ? left : right);
  if (n->f[nSide] != f)
    return problems.Add("edge ", index, ": neighbour [", end, "][", side, "] is on another face");
  if (n->e[nEnd][nSide] != e)
    problems.Add("edge ", index, ": neighbour [", end, "][", side, "] does not link back");
}

}  // namespace

std::vector<std::string> CheckDomain(const DirichletDomain& domain, GeometryKind geometry, Mates mates,
                                     Checks checks) {
  Problems problems;
  const DomainPolyhedron* polyhedron = domain.Polyhedron();
  if ((polyhedron != nullptr) != (domain.Outcome() == DomainOutcome::Polyhedron))
    problems.Add("the outcome does not match the polyhedron");
  if (!polyhedron) return problems.Take();
  const DomainPolyhedron& p = *polyhedron;

  // The lists: linked both ways between their sentinels.
  auto checkList = [&](const auto& begin, const auto& end, const char* name) {
    if (begin.prev != nullptr || end.next != nullptr) problems.Add(name, " list: sentinels linked outward");
    int count = 0;
    for (auto* r = begin.next; r != &end; r = r->next, count++) {
      if (!r || r->prev->next != r || count > 1000000) return problems.Add(name, " list: broken links");
    }
  };
  checkList(p.vertexListBegin, p.vertexListEnd, "vertex");
  checkList(p.edgeListBegin, p.edgeListEnd, "edge");
  checkList(p.faceListBegin, p.faceListEnd, "face");

  const auto vertexList = Vertices(p);
  const auto edgeList = Edges(p);
  const auto faceList = Faces(p);
  const std::set<const DomainVertex*> vertices(vertexList.begin(), vertexList.end());
  const std::set<const DomainEdge*> edges(edgeList.begin(), edgeList.end());
  const std::set<const DomainFace*> faces(faceList.begin(), faceList.end());

  const int V = int(vertices.size()), E = int(edges.size()), F = int(faces.size());
  if (V - E + F != 2) problems.Add("Euler characteristic V - E + F = ", V, " - ", E, " + ", F, " != 2");

  // Edges: live ends and faces, and links that follow the orientation.
  std::set<const DomainVertex*> usedVertices;
  for (int i = 0; i < E; i++) {
    const DomainEdge* e = edgeList[i];
    if (!vertices.count(e->v[tail]) || !vertices.count(e->v[tip]) || e->v[tail] == e->v[tip]) {
      problems.Add("edge ", i, ": bad end vertices");
      continue;
    }
    usedVertices.insert(e->v[tail]);
    usedVertices.insert(e->v[tip]);
    if (!faces.count(e->f[left]) || !faces.count(e->f[right]) || e->f[left] == e->f[right]) {
      problems.Add("edge ", i, ": bad faces");
      continue;
    }
    for (int end : {tail, tip})
      for (int side : {left, right}) CheckLink(problems, i, e, end, side, edges);
  }
  if (usedVertices.size() != vertices.size()) problems.Add("a vertex belongs to no edge");
  // The walks below need sound links.
  std::vector<std::string> found = problems.Take();
  if (!found.empty()) return found;

  // Faces: each boundary closes, and every edge lies on exactly two walks.
  std::map<const DomainEdge*, int> walks;
  for (int i = 0; i < F; i++) {
    const DomainFace* f = faceList[i];
    if (f->isBoundingFace) problems.Add("face ", i, ": a bounding face survived");
    if (!(f->plane[3] < 0)) problems.Add("face ", i, ": the origin is not strictly inside its plane");
    const DomainEdge* start = f->someEdge;
    if (!edges.count(start) || (start->f[left] != f && start->f[right] != f)) {
      problems.Add("face ", i, ": someEdge is not on its boundary");
      continue;
    }
    const DomainEdge* e = start;
    int steps = 0;
    do {
      walks[e]++;
      e = NextAround(e, f);
      if (!edges.count(e) || (e->f[left] != f && e->f[right] != f)) break;
    } while (e != start && ++steps <= E);
    if (e != start) problems.Add("face ", i, ": boundary does not close");
    if (steps + 1 < 3) problems.Add("face ", i, ": boundary of fewer than three edges");
  }
  for (const DomainEdge* e : edgeList)
    if (walks[e] != 2) problems.Add("an edge lies on ", walks[e], " face walks, not 2");

  // Mates.
  for (int i = 0; i < F; i++) {
    const DomainFace* f = faceList[i];
    if (!f->mate) {
      if (mates == Mates::Paired) problems.Add("face ", i, ": no mate");
      continue;
    }
    if (!faces.count(f->mate)) {
      problems.Add("face ", i, ": mate is not a live face");
      continue;
    }
    // Near the identity, relative to the size of the terms (the elements of
    // real hyperbolic spaces have entries of 10 or more): the construction
    // tests its exact elements within 1e-5, these are rounded to single
    // precision, and a wrong mate is off by far more.
    bool inverse = true;
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) {
        double sum = 0, size = 0;
        for (int k = 0; k < 4; k++) {
          sum += double(f->g[r][k]) * f->mate->g[k][c];
          size += std::fabs(double(f->g[r][k]) * f->mate->g[k][c]);
        }
        inverse = inverse && std::fabs(sum - (r == c)) <= 1e-4 * std::fmax(1.0, size);
      }
    if (!inverse) problems.Add("face ", i, ": mate's element is not the inverse");
  }

  found = problems.Take();
  if (checks == Checks::Topology || !found.empty()) return found;

  // Shape: convex, edges on their faces' planes, no slivers, and the
  // orientation seen from outside.
  // Vertices within 1e-5 of a cutting plane are taken to lie on it.
  const double onPlane = 1.5e-5;
  const Vec3 inside = Centroid(vertexList);
  for (int i = 0; i < F; i++)
    for (const DomainVertex* v : vertexList)
      if (PlaneSide(faceList[i], v) > onPlane)
        problems.Add("face ", i, ": a vertex lies ", PlaneSide(faceList[i], v), " beyond its plane");
  for (int i = 0; i < E; i++) {
    const DomainEdge* e = edgeList[i];
    const Vec3 t = Chart(*e->v[tail]), h = Chart(*e->v[tip]), d = h - t;
    if (Length(d) < 1e-4) problems.Add("edge ", i, ": a sliver of length ", Length(d));
    for (int side : {left, right})
      for (int end : {tail, tip})
        if (std::fabs(PlaneSide(e->f[side], e->v[end])) > onPlane)
          problems.Add("edge ", i, ": off its face's plane");
    const DomainFace* l = e->f[left];
    const DomainFace* r = e->f[right];
    const Vec3 nl{l->plane[0], l->plane[1], l->plane[2]}, nr{r->plane[0], r->plane[1], r->plane[2]};
    if (Dot(Cross(nl, d), Centroid(FaceVertices(l)) - t) <= 0)
      problems.Add("edge ", i, ": left face not on its left");
    if (Dot(Cross(nr, Vec3{-d.x, -d.y, -d.z}), Centroid(FaceVertices(r)) - t) <= 0)
      problems.Add("edge ", i, ": right face not on its right");
  }

  // Beams: each corner on the line from its end vertex towards the far end
  // of its neighbouring edge (geodesics are straight in the chart), 0.02
  // along it in a flat space, and the quadrilateral facing the inside.
  for (const DomainVertex* v : vertexList) {
    const Point4<double> n{v->normalized[0], v->normalized[1], v->normalized[2], v->normalized[3]};
    if (std::fabs(std::fabs(GeometryInnerProduct(n, n, geometry)) - 1) > 1e-9)
      problems.Add("a vertex is not normalized");
  }
  for (int i = 0; i < E; i++) {
    const DomainEdge* e = edgeList[i];
    const DomainEdge* neighbour[4] = {e->e[tail][right], e->e[tail][left], e->e[tip][left], e->e[tip][right]};
    bool overshoots = false;
    double widest = 0;
    for (int c = 0; c < 4; c++) {
      const DomainVertex* at = e->v[c < 2 ? tail : tip];
      const DomainEdge* n = neighbour[c];
      const DomainVertex* far = n->v[tail] == at ? n->v[tip] : n->v[tail];
      const Vec3 corner = Chart(e->corner[c]), a = Chart(*at), b = Chart(*far);
      const Vec3 along = b - a, offset = corner - a;
      if (!Finite(corner)) {
        problems.Add("edge ", i, ": corner ", c, " is not a number");
        continue;
      }
      if (Length(Cross(along, offset)) > 1e-5 * Length(along) || Dot(along, offset) <= 0)
        problems.Add("edge ", i, ": corner ", c, " is off its neighbouring edge");
      if (geometry == Flat && std::fabs(Length(offset) - 0.02) > 1e-6)
        problems.Add("edge ", i, ": corner ", c, " lies ", Length(offset), " from its vertex");
      if (Length(offset) > Length(along)) overshoots = true;
      widest = std::fmax(widest, Length(offset));
    }
    // A corner beyond the far end of a neighbour shorter than the inset can
    // twist the quadrilateral, and so can neighbours that turn apart along
    // an edge hardly longer than the beam is wide; the others face the
    // inside.
    const Vec3 c0 = Chart(e->corner[0]), c1 = Chart(e->corner[1]), c2 = Chart(e->corner[2]);
    const bool stubby = Length(Chart(*e->v[tip]) - Chart(*e->v[tail])) < 4 * widest;
    if (!overshoots && !stubby && Dot(Cross(c1 - c0, c2 - c1), inside - c0) <= 0)
      problems.Add("edge ", i, ": beam faces outward");
  }
  std::vector<std::string> more = problems.Take();
  found.insert(found.end(), more.begin(), more.end());
  return found;
}

std::vector<const DomainVertex*> FaceVertices(const DomainFace* f) {
  std::vector<const DomainVertex*> list;
  const DomainEdge* start = f->someEdge;
  const DomainEdge* e = start;
  do {
    list.push_back(LeadsTo(e, f));
    e = NextAround(e, f);
  } while (e != start && list.size() < 10000);
  return list;
}

}  // namespace orvex::testing
