#include "tools/make_spaces/catalogue.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <tuple>

namespace orvex::spaces {

namespace {

const double kPi = std::acos(-1.0);

// The cutoff that lists every tile within distance view of anywhere in the
// domain: since the viewer roams the whole domain, view plus the domain's
// circumradius about the origin, rounded up to a hundredth.
double ViewCutoff(double view, double circumradius) {
  return std::ceil((view + circumradius) * 100.0) / 100.0;
}
// How far the fog lets one see: a tile is black from distance 2 on, in flat
// and hyperbolic space alike.
double FogCutoff(double circumradius) { return ViewCutoff(2.0, circumradius); }
// How far the long view reaches with the fog off: 16 unit cells every way,
// about 20,000 tiles for a unit cube.
constexpr double kLongView = 16.0;
// Past pi the enumeration of a finite spherical group lists every element.
constexpr double kWholeSphereCutoff = 3.15;

SampleSpace Space(std::string folder, std::string name, double cutoff, std::vector<Mat4> generators) {
  return SampleSpace{std::move(folder), std::move(name), true, cutoff, std::move(generators)};
}

SampleSpace ElementList(std::string folder, std::string name, std::vector<Mat4> elements) {
  return SampleSpace{std::move(folder), std::move(name), false, 0.0, std::move(elements)};
}

// --- Flat ------------------------------------------------------------------------
// Every domain below is the Voronoi cell of the orbit of the origin, which
// for these base points (on the screw axes and glide planes) is a lattice:
// unit boxes, hexagonal prisms of width 1 and height 1, and for the
// Hantzsche-Wendt space the face-centred cubic lattice.

const Vec3 kX = {1, 0, 0}, kY = {0, 1, 0}, kZ = {0, 0, 1};
const Vec3 kHexagonal = {0.5, std::sqrt(3.0) / 2.0, 0};  // 120 degrees from kX

void AddFlatSpaces(std::vector<SampleSpace>& out) {
  const double unitCube = std::sqrt(3.0) / 2.0;
  // Hexagon of width 1 across its sides (circumradius 1/sqrt 3), height 1.
  const double hexagonalPrism = std::sqrt(1.0 / 3.0 + 0.25);

  const std::vector<Mat4> cubeLattice = {FlatTranslation(kX), FlatTranslation(kY), FlatTranslation(kZ)};
  out.push_back(Space("flat", "CubeTorus", FogCutoff(unitCube), cubeLattice));
  // The same torus listed far past the fog: with the fog off the grid of
  // Earths and beams reaches 16 cells away from anywhere in the domain.
  out.push_back(Space("flat", "CubeTorusLongView", ViewCutoff(kLongView, unitCube), cubeLattice));
  out.push_back(Space("flat", "HalfTurnSpace", FogCutoff(unitCube),
                      {FlatTranslation(kX), FlatTranslation(kY), FlatScrewZ(kPi, 1.0)}));
  out.push_back(Space("flat", "QuarterTurnSpace", FogCutoff(unitCube),
                      {FlatTranslation(kX), FlatTranslation(kY), FlatScrewZ(kPi / 2.0, 1.0)}));
  out.push_back(Space("flat", "ThirdTurnSpace", FogCutoff(hexagonalPrism),
                      {FlatTranslation(kX), FlatTranslation(kHexagonal), FlatScrewZ(2.0 * kPi / 3.0, 1.0)}));
  out.push_back(Space("flat", "SixthTurnSpace", FogCutoff(hexagonalPrism),
                      {FlatTranslation(kX), FlatTranslation(kHexagonal), FlatScrewZ(kPi / 3.0, 1.0)}));
  // Three half-turn screws about pairwise skew axes; their squares are the
  // translations by 2 along the axes.  The orbit of the origin is the
  // face-centred cubic lattice, whose Voronoi cell (circumradius 1) is the
  // rhombic dodecahedron.
  out.push_back(Space("flat", "HantzscheWendtSpace", FogCutoff(1.0),
                      {FlatDiagonalMotion({1, -1, -1}, {1, 1, 0}), FlatDiagonalMotion({-1, 1, -1}, {0, 1, 1}),
                       FlatDiagonalMotion({-1, -1, 1}, {1, 0, 1})}));

  // The four non-orientable ones: a glide reflection in the plane y = 0
  // moving by 1 along x, with a lattice that it preserves...
  const Mat4 glide = FlatDiagonalMotion({1, -1, 1}, {1, 0, 0});
  out.push_back(Space("flat", "FirstAmphicosm", FogCutoff(unitCube),
                      {glide, FlatTranslation(kY), FlatTranslation(kZ)}));
  // ... the second with the centred lattice, whose glide swaps its two
  // diagonal generators: a box 1 x 1.06 x 1.06 turned 45 degrees about x.
  out.push_back(Space("flat", "SecondAmphicosm", FogCutoff(std::sqrt(0.25 + 0.75 * 0.75)),
                      {glide, FlatTranslation({0, 0.75, 0.75}), FlatTranslation({0, -0.75, 0.75})}));
  // ... and with a half-turn screw about an axis along x as well: through
  // the origin, in the glide plane (a unit cube), or a quarter of a lattice
  // step beside it (a hexagonal prism: sides at y = +-1/2, corners at
  // x = +-5/8 and x = +-3/8, height 1).
  const Mat4 glideZ = FlatDiagonalMotion({1, -1, 1}, {0, 0, 1});
  out.push_back(Space("flat", "FirstAmphidicosm", FogCutoff(unitCube),
                      {FlatDiagonalMotion({1, -1, -1}, {1, 0, 0}), glideZ, FlatTranslation(kY)}));
  out.push_back(Space("flat", "SecondAmphidicosm", FogCutoff(std::sqrt(0.625 * 0.625 + 0.25)),
                      {FlatDiagonalMotion({1, -1, -1}, {1, 0.5, 0}), glideZ, FlatTranslation(kY)}));

  // Infinite along z: the domain keeps two faces of the bounding cube.
  out.push_back(
      Space("flat", "Chimney", FogCutoff(std::sqrt(0.5)), {FlatTranslation(kX), FlatTranslation(kY)}));
}

// --- Spherical ---------------------------------------------------------------------

Mat4 Scaled(const Mat4& m, double s) {
  Mat4 r = m;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r[i][j] *= s;
  return r;
}

// The generator of the lens space L(p, q): turns (x, y) by 2 pi/p and
// (z, w) by 2 pi q/p.
Mat4 LensGenerator(int p, int q) {
  const double a = 2.0 * kPi / p, b = 2.0 * kPi * q / p;
  Mat4 r{};
  r[0][0] = std::cos(a);
  r[0][1] = std::sin(a);
  r[1][0] = -std::sin(a);
  r[1][1] = std::cos(a);
  r[2][2] = std::cos(b);
  r[2][3] = std::sin(b);
  r[3][2] = -std::sin(b);
  r[3][3] = std::cos(b);
  return r;
}

// The same group seen from a point off both of its invariant great circles
// (x = y = 0 and z = w = 0): the point at angle theta from the origin
// towards x, where |z1| = sin theta.  From the origin itself the orbit lies
// on one great circle and the domain is a lens.
Mat4 GenericLensGenerator(int p, int q, double theta) {
  const Mat4 move = SphericalTranslation(kX, theta);
  return move * LensGenerator(p, q) * Transpose(move);
}

Quat Unit(double x, double y, double z, double w) {
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {x / n, y / n, z / n, w / n};
}

std::vector<Mat4> QuaternionGroup(const std::vector<Quat>& generators, std::size_t order) {
  std::vector<Mat4> g;
  for (const Quat& q : generators) g.push_back(LeftMultiplication(q));
  std::vector<Mat4> elements = FiniteGroup(g, order);
  if (elements.size() != order) throw std::runtime_error("quaternion group of the wrong order");
  return elements;
}

void AddSphericalSpaces(std::vector<SampleSpace>& out) {
  // The identity alone, with w written just below 1 (the largest float
  // under 1) so that the matrix reader takes the space as spherical rather
  // than flat.
  Mat4 sphere = Identity4();
  sphere[3][3] = 1.0 - std::ldexp(1.0, -24);
  out.push_back(ElementList("spherical", "ThreeSphere", {sphere}));
  out.push_back(ElementList("spherical", "ProjectiveSpace", {Identity4(), Scaled(Identity4(), -1.0)}));

  // L(5,1): both planes turn alike (left multiplication by a fifth root of
  // unity), so every orbit lies on one great circle.
  out.push_back(Space("spherical", "Lens5_1", kWholeSphereCutoff, {LensGenerator(5, 1)}));
  for (const auto& [p, q, theta] :
       std::vector<std::tuple<int, int, double>>{{5, 2, 0.7}, {7, 2, 0.7}, {10, 3, 0.7}})
    out.push_back(Space("spherical", "Lens" + std::to_string(p) + "_" + std::to_string(q), kWholeSphereCutoff,
                        {GenericLensGenerator(p, q, theta)}));

  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  const Quat i = {1, 0, 0, 0}, j = {0, 1, 0, 0};
  const Quat omega = {0.5, 0.5, 0.5, 0.5};  // (1 + i + j + k)/2, order 6
  out.push_back(ElementList("spherical", "QuaternionSpace", QuaternionGroup({i, j}, 8)));
  out.push_back(ElementList("spherical", "BinaryTetrahedralSpace", QuaternionGroup({i, omega}, 24)));
  out.push_back(
      ElementList("spherical", "BinaryOctahedralSpace", QuaternionGroup({Unit(1, 0, 0, 1), omega}, 48)));
  // (phi + i/phi + j)/2 has order 10; with omega it makes the binary
  // icosahedral group.
  out.push_back(ElementList("spherical", "PoincareDodecahedralSpace",
                            QuaternionGroup({Quat{1.0 / (2.0 * phi), 0.5, 0, phi / 2.0}, omega}, 120)));
  // The binary dihedral group of order 12: e^(i pi/3) and j.
  out.push_back(
      Space("spherical", "PrismManifold", kWholeSphereCutoff,
            {LeftMultiplication(Unit(std::sin(kPi / 3), 0, 0, std::cos(kPi / 3))), LeftMultiplication(j)}));
}

// --- Hyperbolic ----------------------------------------------------------------------

// The Seifert-Weber space: the regular dodecahedron with dihedral angle 72
// degrees, each face glued to the opposite one by the screw motion that
// moves the origin twice the inradius along the face's axis and turns by
// 3/10 of a turn, all in the same sense (the other sense gives the mirror
// image).  Checks that every face pairing carries a face onto the opposite
// one and that every edge cycle closes after 5 edges, 6 cycles in all; a
// 1/10 or a 1/2 turn fails these checks at this angle.
SampleSpace SeifertWeberSpace() {
  const Dodecahedron dodecahedron = RegularDodecahedron();
  const double d = DodecahedronFaceDistance(2.0 * kPi / 5.0);
  const double inradius = std::atanh(d);
  std::vector<Vec3> klein;
  double circumradius = 0.0;
  for (const Vec3& v : dodecahedron.vertices) {
    klein.push_back({v[0] * d, v[1] * d, v[2] * d});
    circumradius = std::max(circumradius, std::atanh(std::sqrt(Dot(klein.back(), klein.back()))));
  }
  const int faces = int(dodecahedron.faces.size());
  auto opposite = [&](int f) {
    for (int h = 0; h < faces; h++)
      if (Dot(dodecahedron.normals[f], dodecahedron.normals[h]) < -0.999) return h;
    throw std::runtime_error("dodecahedron face without an opposite");
  };
  auto vertexAt = [&](const Vec4& p) {
    const Vec3 k = ToKlein(p);
    for (int v = 0; v < int(klein.size()); v++)
      if (std::fabs(k[0] - klein[v][0]) + std::fabs(k[1] - klein[v][1]) + std::fabs(k[2] - klein[v][2]) <
          1e-9)
        return v;
    return -1;
  };
  auto faceHas = [&](int f, int v) {
    for (int w : dodecahedron.faces[f])
      if (w == v) return true;
    return false;
  };

  for (double turn : {0.3, -0.3}) {
    // screw[f] carries the opposite face onto face f.
    std::vector<Mat4> screw;
    for (int f = 0; f < faces; f++)
      screw.push_back(RotationAbout(dodecahedron.normals[f], 2.0 * kPi * turn) *
                      HyperbolicTranslation(dodecahedron.normals[f], 2.0 * inradius));
    bool closes = true;
    // Each face pairing must carry a face's vertices onto the opposite face's.
    std::vector<std::vector<int>> image(faces, std::vector<int>(klein.size(), -1));
    for (int f = 0; f < faces && closes; f++) {
      const Mat4& toOpposite = screw[opposite(f)];
      for (int v : dodecahedron.faces[f]) {
        image[f][v] = vertexAt(FromKlein(klein[v]) * toOpposite);
        if (image[f][v] < 0 || !faceHas(opposite(f), image[f][v])) closes = false;
      }
    }
    if (!closes) continue;
    // Follow every edge around its cycle: across face f to the opposite
    // face, then on into the edge's other face there.
    std::set<std::pair<int, int>> seen;
    int cycles = 0;
    for (int f0 = 0; f0 < faces && closes; f0++)
      for (int k = 0; k < 5 && closes; k++) {
        int a = dodecahedron.faces[f0][k], b = dodecahedron.faces[f0][(k + 1) % 5];
        if (seen.count({std::min(a, b), std::max(a, b)})) continue;
        cycles++;
        int f = f0, length = 0;
        const int a0 = a, b0 = b;
        do {
          seen.insert({std::min(a, b), std::max(a, b)});
          const int a1 = image[f][a], b1 = image[f][b], g = opposite(f);
          int next = -1;
          for (int h = 0; h < faces; h++)
            if (h != g && faceHas(h, a1) && faceHas(h, b1)) next = h;
          a = a1;
          b = b1;
          f = next;
          length++;
        } while (length < 30 && !(f == f0 && ((a == a0 && b == b0) || (a == b0 && b == a0))));
        if (length != 5 || a != a0) closes = false;
      }
    if (!closes || cycles != 6 || seen.size() != 30) continue;
    std::vector<Mat4> generators;
    for (int f = 0; f < faces; f++)
      if (f < opposite(f)) generators.push_back(screw[f]);
    return Space("hyperbolic", "SeifertWeberSpace", FogCutoff(circumradius), generators);
  }
  throw std::runtime_error("no twist closes the Seifert-Weber edge cycles");
}

// The reflections in the faces of the regular right-angled dodecahedron.
SampleSpace RightAngledDodecahedron() {
  const Dodecahedron dodecahedron = RegularDodecahedron();
  const double d = DodecahedronFaceDistance(kPi / 2.0);
  const double s = 1.0 / std::sqrt(1.0 - d * d);
  double circumradius = 0.0;
  for (const Vec3& v : dodecahedron.vertices)
    circumradius = std::max(circumradius, std::atanh(d * std::sqrt(Dot(v, v))));
  std::vector<Mat4> reflections;
  for (const Vec3& u : dodecahedron.normals)
    reflections.push_back(LorentzReflection({u[0] * s, u[1] * s, u[2] * s, d * s}));
  return Space("hyperbolic", "RightAngledDodecahedron", FogCutoff(circumradius), reflections);
}

// The reflections in the faces of a compact Coxeter tetrahedron whose faces
// i and j meet at angle pi/m[i][j], seen from its circumcentre.
SampleSpace CoxeterTetrahedronSpace(std::string name, const int m[4][4]) {
  const CoxeterTetrahedron t = MakeCoxeterTetrahedron(m);
  const Vec4 origin = {0, 0, 0, 1};
  double circumradius = 0.0;
  for (const Vec4& v : t.vertices) circumradius = std::max(circumradius, HyperbolicDistance(origin, v));
  std::vector<Mat4> reflections;
  for (const Vec4& n : t.normals) reflections.push_back(LorentzReflection(n));
  return Space("hyperbolic", std::move(name), FogCutoff(circumradius), reflections);
}

void AddHyperbolicSpaces(std::vector<SampleSpace>& out) {
  out.push_back(SeifertWeberSpace());
  out.push_back(RightAngledDodecahedron());
  // Cyclic diagrams: faces 0-1-2-3-0 meet at pi/3, pi/5, pi/3, pi/5 (and at
  // pi/3, pi/4, pi/3, pi/5); the opposite pairs 0-2 and 1-3 at right angles.
  const int m3535[4][4] = {{1, 3, 2, 5}, {3, 1, 5, 2}, {2, 5, 1, 3}, {5, 2, 3, 1}};
  const int m3435[4][4] = {{1, 3, 2, 5}, {3, 1, 4, 2}, {2, 4, 1, 3}, {5, 2, 3, 1}};
  out.push_back(CoxeterTetrahedronSpace("CoxeterTetrahedron3535", m3535));
  out.push_back(CoxeterTetrahedronSpace("CoxeterTetrahedron3435", m3435));
}

}  // namespace

std::string FormatNumber(double x) {
  // Rounding leaves traces like 6e-17 where the value is 0; write them as 0
  // (never as "-0").
  if (std::fabs(x) < 5e-10) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

std::string SampleSpace::RelativePath() const {
  return folder + "/" + name + (generatorFile ? ".gen" : ".mat");
}

std::string SampleSpace::Contents() const {
  std::string text;
  if (generatorFile) text += FormatNumber(cutoff) + "\n";
  for (const Mat4& m : matrices) {
    text += "\n";
    for (int i = 0; i < 4; i++) {
      for (int j = 0; j < 4; j++) {
        if (j) text += " ";
        text += FormatNumber(m[i][j]);
      }
      text += "\n";
    }
  }
  return text;
}

std::vector<SampleSpace> MakeSampleSpaces() {
  std::vector<SampleSpace> spaces;
  AddFlatSpaces(spaces);
  AddSphericalSpaces(spaces);
  AddHyperbolicSpaces(spaces);
  return spaces;
}

std::vector<std::string> CensusFiles() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ORVEX_CENSUS_SOURCE))
    if (entry.is_regular_file()) names.insert(entry.path().filename().string());
  return {names.begin(), names.end()};
}

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file << contents;
  file.close();  // the last of the text reaches the file only here
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::vector<std::string> WriteSampleSpaces(const std::string& directory) {
  std::vector<std::string> written;
  for (const SampleSpace& space : MakeSampleSpaces()) {
    WriteFile(std::filesystem::path(directory) / space.RelativePath(), space.Contents());
    written.push_back(space.RelativePath());
  }
  for (const std::string& name : CensusFiles()) {
    std::ifstream source(std::filesystem::path(ORVEX_CENSUS_SOURCE) / name, std::ios::binary);
    const std::string contents(std::istreambuf_iterator<char>(source), {});
    if (!source) throw std::runtime_error("cannot read the census file " + name);
    const std::string relative = std::string(kCensusFolder) + "/" + name;
    WriteFile(std::filesystem::path(directory) / relative, contents);
    written.push_back(relative);
  }
  return written;
}

}  // namespace orvex::spaces
