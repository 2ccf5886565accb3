#include "simple/gl/renderer.h"

#include <GL/gl.h>

#include "platform/program.h"
#include "simple/projection.h"
#include "simple/scenery.h"
#include "viewer/navigation.h"

namespace orvex {

namespace {

// Each solid is drawn in its own frame: the placement puts it in the world,
// the spin (degrees) turns it about its own y axis.  Popped once it is drawn.
void PushSolidFrame(const Matrix44& placement, double spinAngle) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(placement.data());
  glRotated(spinAngle, 0, 1, 0);
}

}  // namespace

void SceneryObjectCube::Draw() {
  PushSolidFrame(placement_, spinAngle_);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, kCubeCorners);
  for (const CubeFace& face : kCubeFaces) {
    glColor3fv(face.colour);
    glDrawElements(GL_QUADS, 4, GL_UNSIGNED_BYTE, face.corners);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

void SceneryObjectOctahedron::Draw() {
  PushSolidFrame(placement_, spinAngle_);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, kOctahedronVertices);
  glColorPointer(3, GL_FLOAT, 0, kOctahedronColours);
  glDrawElements(GL_TRIANGLES, 24, GL_UNSIGNED_SHORT, kOctahedronTriangles);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
}

namespace {

void DrawSceneryWith(const Matrix44& projection) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.data());
  for (auto& object : theSceneryObjects)
    if (object) object->Draw();
}

}  // namespace

void DrawFrame() {
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return;
  glClearColor(0.75f, 0.75f, 0.75f, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // No texturing, culling or fog: OpenGL's defaults.
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);

  // A world point v is at v * thePlacement in eye coordinates.  Spherical
  // space is drawn twice: the hemisphere in front of the eye, then the one
  // behind it, seen beyond the antipodal point.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(thePlacement.data());
  if (theGeometry != Spherical) {
    DrawSceneryWith(theSimpleProjections[kWholeSpace]);
  } else {
    DrawSceneryWith(theSimpleProjections[kFrontHemisphere]);
    DrawSceneryWith(theSimpleProjections[kBackHemisphere]);
  }
  glFlush();
  if (platform::theDeviceContext) platform::SwapBuffers(platform::theDeviceContext);
}

}  // namespace orvex
