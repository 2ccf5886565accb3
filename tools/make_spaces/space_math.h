// Double-precision geometry for the sample-space generator: 4x4 matrices in
// the program's convention (row vectors, the image of the origin is row 3),
// unit quaternions, the isometries of the three models and the regular and
// Coxeter polyhedra the hyperbolic samples are cut from.  Everything here is
// computed from first principles; the files only round the results once.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace orvex::spaces {

using Vec3 = std::array<double, 3>;
using Vec4 = std::array<double, 4>;

struct Mat4 {
  double m[4][4];
  double* operator[](int row) { return m[row]; }
  const double* operator[](int row) const { return m[row]; }
};

Mat4 Identity4();
Mat4 operator*(const Mat4& a, const Mat4& b);
// The row vector v times m.
Vec4 operator*(const Vec4& v, const Mat4& m);
Mat4 Transpose(const Mat4& m);
// Largest entry-wise difference.
double MaxDifference(const Mat4& a, const Mat4& b);
double Determinant(const Mat4& m);

Vec3 Normalized(const Vec3& v);
double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);

// --- Flat space (the hyperplane w = 1) ---------------------------------------
// The motion x -> x*linear + translation, for row vectors x.
Mat4 FlatMotion(const double linear[3][3], const Vec3& translation);
Mat4 FlatTranslation(const Vec3& translation);
// A screw motion along z: turns x towards y by angle, then moves by height.
Mat4 FlatScrewZ(double angle, double height);
// A diagonal linear part (reflections and half-turns in the coordinate
// axes) followed by a translation.
Mat4 FlatDiagonalMotion(const Vec3& diagonal, const Vec3& translation);

// --- Rotations shared by all three geometries ---------------------------------
// The right-handed rotation by angle about the unit axis, fixing the origin.
Mat4 RotationAbout(const Vec3& axis, double angle);

// --- Spherical space (the unit 3-sphere) -------------------------------------
// Unit quaternions with w the real part.
struct Quat {
  double x, y, z, w;
};
Quat operator*(const Quat& a, const Quat& b);
// The isometry p -> q*p of the 3-sphere as a matrix: its row i is q times
// the basis quaternion i, j, k, 1, so its row 3 is q itself.
Mat4 LeftMultiplication(const Quat& q);
// The isometry that carries the origin to distance angle along the unit
// direction u, as MatrixTranslation does along an axis.
Mat4 SphericalTranslation(const Vec3& u, double angle);

// --- Hyperbolic space (the hyperboloid x^2+y^2+z^2-w^2 = -1) -----------------
double Lorentz(const Vec4& a, const Vec4& b);
Mat4 HyperbolicTranslation(const Vec3& u, double distance);
// The inverse of a Lorentz matrix: J * transpose * J.
Mat4 LorentzInverse(const Mat4& m);
// The reflection in the plane with unit spacelike normal n: x -> x - 2<x,n>n.
Mat4 LorentzReflection(const Vec4& n);
// The hyperbolic distance between two points of the hyperboloid.
double HyperbolicDistance(const Vec4& a, const Vec4& b);
// The point of the hyperboloid over a point of the Klein model.
Vec4 FromKlein(const Vec3& k);
Vec3 ToKlein(const Vec4& p);

// --- Groups --------------------------------------------------------------------
// Every element of the finite group the generators make (the identity
// first, breadth first), computed in double precision.  Throws when the
// group has more than limit elements.
std::vector<Mat4> FiniteGroup(const std::vector<Mat4>& generators, std::size_t limit);

// --- Polyhedra -----------------------------------------------------------------
// A regular dodecahedron centred at the origin: 12 unit face normals, 20
// vertices on the unit sphere scaled to face distance 1 and, per face, its 5
// vertex indices in counterclockwise order seen from outside.
struct Dodecahedron {
  std::vector<Vec3> normals;
  std::vector<Vec3> vertices;  // Euclidean, face planes at distance 1
  std::vector<std::array<int, 5>> faces;
};
Dodecahedron RegularDodecahedron();

// The Klein-model distance d of the face planes of the hyperbolic regular
// dodecahedron with the given dihedral angle.
double DodecahedronFaceDistance(double dihedralAngle);

// The outward unit normals of the compact hyperbolic Coxeter tetrahedron
// with the given dihedral angles pi/m[i][j] between faces i and j, moved so
// that its circumcentre (or, when that lies outside, its incentre) is the
// origin; its four vertices come with it.
struct CoxeterTetrahedron {
  std::array<Vec4, 4> normals;
  std::array<Vec4, 4> vertices;  // on the hyperboloid; vertex i is off face i
};
CoxeterTetrahedron MakeCoxeterTetrahedron(const int m[4][4]);

}  // namespace orvex::spaces
