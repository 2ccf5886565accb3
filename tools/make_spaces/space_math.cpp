/*
 * Builds isometries of flat, spherical and hyperbolic space as 4x4 matrices, closes finite groups
 * under multiplication and constructs the two kinds of polyhedra. The functions share no state:
 * results travel by value, and a failed construction throws std::runtime_error. The longest path
 * is the Coxeter tetrahedron, which goes from a Gram matrix through its eigenvectors to face
 * normals, from the inverse Gram matrix to vertices, and then through a hyperbolic translation
 * that brings the chosen centre to the origin.
 */
#include "tools/make_spaces/space_math.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvex::spaces {

Mat4 Identity4() {
  Mat4 r{};
  for (int i = 0; i < 4; i++) r[i][i] = 1.0;
  return r;
}

// Points are row vectors, so v * (a * b) equals (v * a) * b: the left factor acts first.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double s = 0.0;
      for (int k = 0; k < 4; k++) s += a[i][k] * b[k][j];
      r[i][j] = s;
    }
  return r;
}

Vec4 operator*(const Vec4& v, const Mat4& m) {
  Vec4 r{};
  for (int j = 0; j < 4; j++) {
    double s = 0.0;
    for (int k = 0; k < 4; k++) s += v[k] * m[k][j];
    r[j] = s;
  }
  return r;
}

Mat4 Transpose(const Mat4& m) {
  Mat4 r{};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r[i][j] = m[j][i];
  return r;
}

double MaxDifference(const Mat4& a, const Mat4& b) {
  double d = 0.0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) d = std::max(d, std::fabs(a[i][j] - b[i][j]));
  return d;
}

namespace {
// The unsigned 3x3 minor left when one row and one column are dropped; Determinant and Inverse
// supply the alternating sign themselves.
double Det3(const Mat4& m, int skipRow, int skipCol) {
  double a[3][3];
  for (int i = 0, r = 0; i < 4; i++) {
    if (i == skipRow) continue;
    for (int j = 0, c = 0; j < 4; j++) {
      if (j == skipCol) continue;
      a[r][c++] = m[i][j];
    }
    r++;
  }
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}
}  // namespace

double Determinant(const Mat4& m) {
  double d = 0.0;
  for (int j = 0; j < 4; j++) d += ((j % 2) ? -1.0 : 1.0) * m[0][j] * Det3(m, 0, j);
  return d;
}

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The vector must not be zero, since its length is the divisor.
Vec3 Normalized(const Vec3& v) {
  double n = std::sqrt(Dot(v, v));
  return {v[0] / n, v[1] / n, v[2] / n};
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Mat4 FlatMotion(const double linear[3][3], const Vec3& translation) {
  Mat4 r = Identity4();
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) r[i][j] = linear[i][j];
    r[3][i] = translation[i];
  }
  return r;
}

Mat4 FlatTranslation(const Vec3& translation) {
  const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  return FlatMotion(identity, translation);
}

// The rotation leaves row 3 as (0, 0, 0, 1), so setting its z entry adds the translation. With
// angle pi/2 and height 1, the point (1, 0, 0) goes to (0, 1, 1).
Mat4 FlatScrewZ(double angle, double height) {
  Mat4 r = RotationAbout({0, 0, 1}, angle);
  r[3][2] = height;
  return r;
}

Mat4 FlatDiagonalMotion(const Vec3& diagonal, const Vec3& translation) {
  const double linear[3][3] = {{diagonal[0], 0, 0}, {0, diagonal[1], 0}, {0, 0, diagonal[2]}};
  return FlatMotion(linear, translation);
}

Mat4 RotationAbout(const Vec3& axis, double angle) {
  const Vec3 u = Normalized(axis);
  const double c = std::cos(angle), s = std::sin(angle);
  // Row-vector form of Rodrigues' rotation: the transpose of the usual one.
  const double cross[3][3] = {{0, -u[2], u[1]}, {u[2], 0, -u[0]}, {-u[1], u[0], 0}};
  // Row and column 3 stay those of the identity, which is why the same matrix fixes the origin in
  // all three models.
  Mat4 r = Identity4();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r[i][j] = (i == j ? c : 0.0) - s * cross[i][j] + (1.0 - c) * u[i] * u[j];
  return r;
}

// The real part comes last in the result. The order of the factors matters: i * j gives k, but j *
// i gives -k.
Quat operator*(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Because row vectors meet the left matrix first, the matrix of a times the matrix of b is the
// matrix of the quaternion b * a.
Mat4 LeftMultiplication(const Quat& q) {
  const Quat basis[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  Mat4 r{};
  for (int i = 0; i < 4; i++) {
    const Quat p = q * basis[i];
    r[i][0] = p.x;
    r[i][1] = p.y;
    r[i][2] = p.z;
    r[i][3] = p.w;
  }
  return r;
}

// The component along u turns together with w, and whatever is perpendicular to u stays put. The
// opposite signs in row 3 and column 3 keep the matrix orthogonal: for angle pi/2 along x, the
// origin goes to (1, 0, 0, 0) and (1, 0, 0, 0) goes to (0, 0, 0, -1).
Mat4 SphericalTranslation(const Vec3& direction, double angle) {
  const Vec3 u = Normalized(direction);
  const double c = std::cos(angle), s = std::sin(angle);
  Mat4 r = Identity4();
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) r[i][j] += (c - 1.0) * u[i] * u[j];
    r[i][3] = -s * u[i];
    r[3][i] = s * u[i];
  }
  r[3][3] = c;
  return r;
}

double Lorentz(const Vec4& a, const Vec4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] - a[3] * b[3]; }

// Unlike the spherical case, row 3 and column 3 have the same sign: cosh^2 - sinh^2 = 1 then
// preserves the Lorentz form. A negative distance gives the inverse motion.
Mat4 HyperbolicTranslation(const Vec3& direction, double distance) {
  const Vec3 u = Normalized(direction);
  const double c = std::cosh(distance), s = std::sinh(distance);
  Mat4 r = Identity4();
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) r[i][j] += (c - 1.0) * u[i] * u[j];
    r[i][3] = s * u[i];
    r[3][i] = s * u[i];
  }
  r[3][3] = c;
  return r;
}

// Valid only for matrices that preserve the Lorentz form. Entry [3][3] keeps its sign because J
// negates it twice.
Mat4 LorentzInverse(const Mat4& m) {
  Mat4 r = Transpose(m);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if ((i == 3) != (j == 3)) r[i][j] = -r[i][j];
  return r;
}

// The row vector x times the column jn is Lorentz(x, n), so subtracting 2 * jn * n gives the
// reflection. It needs Lorentz(n, n) = 1; n itself then goes to -n.
Mat4 LorentzReflection(const Vec4& n) {
  const Vec4 jn = {n[0], n[1], n[2], -n[3]};
  Mat4 r = Identity4();
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r[i][j] -= 2.0 * jn[i] * n[j];
  return r;
}

// Rounding can bring the product for coinciding points just below 1, where acosh would return NaN;
// the clamp gives distance 0.
double HyperbolicDistance(const Vec4& a, const Vec4& b) { return std::acosh(std::max(1.0, -Lorentz(a, b))); }

// k must lie strictly inside the unit ball. For k = (0.6, 0, 0), s is 1.25 and the point is (0.75,
// 0, 0, 1.25), whose Lorentz square is -1.
Vec4 FromKlein(const Vec3& k) {
  const double s = 1.0 / std::sqrt(1.0 - Dot(k, k));
  return {k[0] * s, k[1] * s, k[2] * s, s};
}

Vec3 ToKlein(const Vec4& p) { return {p[0] / p[3], p[1] / p[3], p[2] / p[3]}; }

// The result doubles as the work queue: the outer loop rereads its size, so elements appended on
// the way are multiplied in turn. Inverses need not be among the generators, since in a finite
// group they are positive powers.
std::vector<Mat4> FiniteGroup(const std::vector<Mat4>& generators, std::size_t limit) {
  std::vector<Mat4> elements{Identity4()};
  for (std::size_t n = 0; n < elements.size(); n++) {
    for (const Mat4& g : generators) {
      const Mat4 c = g * elements[n];
      bool known = false;
      // Equal elements reached by different products differ by rounding, hence the tolerance;
      // distinct elements must differ by more than it in some entry.
      for (const Mat4& e : elements)
        if (MaxDifference(c, e) < 1e-9) {
          known = true;
          break;
        }
      if (known) continue;
      elements.push_back(c);
      // Tested after the append, so exactly limit elements are accepted. It also ends the search
      // when the generators make an infinite group.
      if (elements.size() > limit) throw std::runtime_error("group larger than expected");
    }
  }
  return elements;
}

Dodecahedron RegularDodecahedron() {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  Dodecahedron d;
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sz = -1; sz <= 1; sz += 2) d.vertices.push_back({double(sx), double(sy), double(sz)});
  // These twelve vertices join the eight cube corners on one sphere: phi^2 + 1/phi^2 = 3, the
  // squared length of (1, 1, 1).
  for (int a = -1; a <= 1; a += 2)
    for (int b = -1; b <= 1; b += 2) {
      d.vertices.push_back({0, a / phi, b * phi});
      d.vertices.push_back({a / phi, b * phi, 0});
      d.vertices.push_back({a * phi, 0, b / phi});
    }
  // The face normals point at the vertices of the dual icosahedron.
  for (int a = -1; a <= 1; a += 2)
    for (int b = -1; b <= 1; b += 2) {
      d.normals.push_back(Normalized({0, a * phi, b * 1.0}));
      d.normals.push_back(Normalized({a * 1.0, 0, b * phi}));
      d.normals.push_back(Normalized({a * phi, b * 1.0, 0}));
    }
  // The largest projection of a vertex on a normal is the distance of that face plane. By symmetry
  // one normal serves for the whole solid.
  double inradius = 0.0;
  for (const Vec3& v : d.vertices) inradius = std::max(inradius, Dot(v, d.normals[0]));
  for (Vec3& v : d.vertices)
    for (double& c : v) c /= inradius;
  // Faces are appended in the order of the normals, so faces[i] belongs to normals[i].
  for (const Vec3& u : d.normals) {
    std::vector<int> face;
    for (int i = 0; i < int(d.vertices.size()); i++)
      if (std::fabs(Dot(d.vertices[i], u) - 1.0) < 1e-9) face.push_back(i);
    if (face.size() != 5) throw std::runtime_error("dodecahedron face without five vertices");
    // Counterclockwise seen from outside: by angle in the basis (e1, e2, u).
    const Vec3& v0 = d.vertices[face[0]];
    // With the plane at distance 1, u is the centre of the face, so v0 - u lies in the plane and
    // points to angle 0.
    const Vec3 e1 = Normalized({v0[0] - u[0], v0[1] - u[1], v0[2] - u[2]});
    const Vec3 e2 = Cross(u, e1);
    // The angles are about -144, -72, 0, 72 and 144 degrees, so v0 ends up third. No vertex is
    // near the jump of atan2 at 180 degrees, where rounding could change the order.
    std::sort(face.begin(), face.end(), [&](int a, int b) {
      return std::atan2(Dot(d.vertices[a], e2), Dot(d.vertices[a], e1)) <
             std::atan2(Dot(d.vertices[b], e2), Dot(d.vertices[b], e1));
    });
    d.faces.push_back({face[0], face[1], face[2], face[3], face[4]});
  }
  return d;
}

double DodecahedronFaceDistance(double dihedralAngle) {
  // Outward normals (u, d) of two adjacent faces, u.u' = 1/sqrt 5, meet at
  // cos(angle) = (d^2 - 1/sqrt 5) / (1 - d^2).
  const double c = std::cos(dihedralAngle), adjacent = 1.0 / std::sqrt(5.0);
  // A right angle gives c = 0 and d = sqrt(0.4472), about 0.669. The angle must be below the
  // Euclidean 116.57 degrees, where d shrinks to 0.
  return std::sqrt((c + adjacent) / (1.0 + c));
}

namespace {

// Eigenvalues and eigenvectors (columns of v) of a symmetric 4x4 matrix by
// cyclic Jacobi rotations.
void SymmetricEigen(double a[4][4], double values[4], double v[4][4]) {
  // v starts as the identity and collects the rotations. The input a is overwritten, so callers
  // that still need it pass a copy.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) v[i][j] = (i == j);
  for (int sweep = 0; sweep < 100; sweep++) {
    double off = 0.0;
    for (int p = 0; p < 4; p++)
      for (int q = p + 1; q < 4; q++) off += a[p][q] * a[p][q];
    if (off < 1e-30) break;
    for (int p = 0; p < 4; p++)
      for (int q = p + 1; q < 4; q++) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        // The smaller root of t^2 + 2*theta*t - 1 = 0, which keeps the turn within 45 degrees.
        // Equal diagonal entries give theta = 0, t = 1 and c = s = 0.7071.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        // Rotating columns and then rows makes a similarity transform that zeroes a[p][q] and
        // keeps a symmetric. Both old values are saved before either is replaced.
        for (int k = 0; k < 4; k++) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 4; k++) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        // v takes the column step alone, so its column k stays matched with values[k].
        for (int k = 0; k < 4; k++) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  for (int i = 0; i < 4; i++) values[i] = a[i][i];
}

// Cofactors over the determinant, transposed by writing to r[j][i]. It serves the Gram matrix,
// which LorentzInverse cannot invert; the determinant must not be zero.
Mat4 Inverse(const Mat4& m) {
  Mat4 r{};
  const double det = Determinant(m);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) r[j][i] = (((i + j) % 2) ? -1.0 : 1.0) * Det3(m, i, j) / det;
  return r;
}

}  // namespace

// m must be symmetric with nonzero entries off the diagonal; its diagonal is not read. An entry 2
// gives perpendicular faces and Gram entry 0, an entry 3 gives -0.5.
CoxeterTetrahedron MakeCoxeterTetrahedron(const int m[4][4]) {
  const double pi = std::acos(-1.0);
  double gram[4][4], work[4][4];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) gram[i][j] = work[i][j] = (i == j) ? 1.0 : -std::cos(pi / m[i][j]);
  // gram = N J N^T: the normals are the eigenvectors scaled by the roots of
  // the eigenvalues' magnitudes, the one negative eigenvalue going to w.
  double values[4], vectors[4][4];
  SymmetricEigen(work, values, vectors);
  int negative = -1;
  for (int i = 0; i < 4; i++)
    if (values[i] < 0) {
      if (negative >= 0) throw std::runtime_error("Gram matrix with two negative eigenvalues");
      negative = i;
    }
  if (negative < 0) throw std::runtime_error("Gram matrix not hyperbolic");
  // Positive eigenvalues fill x, y, z in order. If the negative one has index 1, column becomes
  // {0, 3, 1, 2}.
  int column[4], next = 0;
  for (int i = 0; i < 4; i++) column[i] = (i == negative) ? 3 : next++;
  CoxeterTetrahedron t{};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) t.normals[i][column[k]] = vectors[i][k] * std::sqrt(std::fabs(values[k]));

  // The dual basis: <w_k, n_i> = -delta_ki, so w_k lies on every face but k.
  Mat4 g{};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) g[i][j] = gram[i][j];
  const Mat4 ginv = Inverse(g);
  // Pairing the sum with n_i multiplies ginv by gram, which leaves the negated identity. The
  // lambda reads t.normals by reference, so a second call sees reversed normals.
  auto duals = [&]() {
    std::array<Vec4, 4> w{};
    for (int k = 0; k < 4; k++)
      for (int j = 0; j < 4; j++)
        for (int c = 0; c < 4; c++) w[k][c] -= ginv[k][j] * t.normals[j][c];
    return w;
  };
  std::array<Vec4, 4> w = duals();
  // Eigenvectors have arbitrary sign, so either sheet can come out. Negating w in the normals
  // leaves their Lorentz products unchanged, and ginv remains valid.
  if (w[0][3] < 0) {  // the polyhedron lies in the lower sheet: reverse time
    for (Vec4& n : t.normals) n[3] = -n[3];
    w = duals();
  }
  // The base point: the circumcentre, <centre, v_k> equal for all k, which
  // makes the cutoff smallest, when it lies inside; else the incentre,
  // <centre, n_i> equal for all i.
  Vec4 circumcentre{}, incentre{};
  for (int k = 0; k < 4; k++) {
    // A compact tetrahedron needs its vertices timelike and on the upper sheet; a product of zero
    // would put a vertex at infinity.
    if (Lorentz(w[k], w[k]) >= 0 || w[k][3] <= 0) throw std::runtime_error("Coxeter tetrahedron not compact");
    const double s = std::sqrt(-Lorentz(w[k], w[k]));
    for (int c = 0; c < 4; c++) {
      // The sum of the duals pairs to -1 with each normal, and the sum of s * n_k pairs to -1 with
      // each normalized vertex w_k / s.
      incentre[c] += w[k][c];
      circumcentre[c] += s * t.normals[k][c];
    }
  }
  if (circumcentre[3] < 0)
    for (double& c : circumcentre) c = -c;
  bool inside = Lorentz(circumcentre, circumcentre) < 0;
  // Inside means a negative product with every outward normal; the margin sends a centre on or
  // very near a face to the incentre instead.
  for (const Vec4& n : t.normals) inside = inside && Lorentz(circumcentre, n) < -1e-6;
  Vec4 centre = inside ? circumcentre : incentre;
  // After this scaling centre[3] is the cosh of the distance from the origin, as the acosh below
  // requires.
  const double norm = std::sqrt(-Lorentz(centre, centre));
  for (double& c : centre) c /= norm;
  const Vec3 direction = {centre[0], centre[1], centre[2]};
  // A centre already at the origin gives no direction to normalize, so no motion is made.
  const Mat4 back = Dot(direction, direction) < 1e-24
                        ? Identity4()
                        : LorentzInverse(HyperbolicTranslation(direction, std::acosh(centre[3])));
  // Vertices and normals move by the same isometry, which preserves their incidences and the
  // dihedral angles.
  for (int k = 0; k < 4; k++) {
    const double s = std::sqrt(-Lorentz(w[k], w[k]));
    Vec4 v = {w[k][0] / s, w[k][1] / s, w[k][2] / s, w[k][3] / s};
    t.vertices[k] = v * back;
    t.normals[k] = t.normals[k] * back;
  }
  return t;
}

}  // namespace orvex::spaces
