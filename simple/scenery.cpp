/*
 * Makes, places and turns the two solids. theSceneryObjects owns them and the frame step is lent
 * raw pointers, so deletion empties the frame step's list first. Placing reads both the edition
 * and theGeometry, so these must be set beforehand.
 */
#include "simple/scenery.h"

#include <new>

#include "viewer/navigation.h"

namespace orvex {

std::unique_ptr<SceneryObject> theSceneryObjects[2];

void SpinningSceneryObject::Update(double seconds) {
  spinAngle_ += theSimpleEdition->turnPerSecond * seconds;
  // One subtraction suffices while a step adds no more than a full turn: in degrees, 350 + 45 *
  // 0.5 = 372.5 becomes 12.5.
  if (spinAngle_ > theSimpleEdition->fullTurn) spinAngle_ -= theSimpleEdition->fullTurn;
}

bool CreateSceneryObjects() {
  try {
    theSceneryObjects[0] = std::make_unique<SceneryObjectCube>();
    theSceneryObjects[1] = std::make_unique<SceneryObjectOctahedron>();
  } catch (const std::bad_alloc&) {
    // The cube may already exist when the octahedron fails.
    DeleteSceneryObjects();
    return false;
  }
  PlaceSceneryObjects();
  SetTurningObjects({theSceneryObjects[0].get(), theSceneryObjects[1].get()});
  return true;
}

void DeleteSceneryObjects() {
  SetTurningObjects({});
  for (auto& object : theSceneryObjects) object.reset();
}

void PlaceSceneryObjects() {
  const double distances[2] = {0.2, 0.4};
  for (int i = 0; i < 2; i++) {
    if (!theSceneryObjects[i]) continue;
    Matrix44 placement;
    MatrixTranslation(placement, 2, theSimpleEdition->ahead * distances[i]);
    theSceneryObjects[i]->SetPlacement(placement);
  }
}

void SelectSpace(GeometryKind kind) {
  theGeometry = kind;
  MatrixIdentity(thePlacement);
  theSpeed = 0;
  PlaceSceneryObjects();
}

void ResetSimpleState() {
  DeleteSceneryObjects();
  theGeometry = Flat;
  SetSimpleEdition(kOpenGLSimple);
}

}  // namespace orvex
