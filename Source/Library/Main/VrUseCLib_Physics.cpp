// Teardown of a model instance's physics world.
#include "Source/Library/Main/VrUseCLib_Physics.h"

#include <btBulletDynamicsCommon.h>

namespace ViRer {

namespace {

template <typename T>
void DeleteOwned(T*& object) {
  if (object == nullptr) return;
  delete object;
  object = nullptr;
}

void RemoveConstraints(btDynamicsWorld* world) {
  // Counts down because each removal shrinks the array: with three constraints, n runs 2, 1, 0 and
  // stays a valid index.
  for (int n = world->getNumConstraints() - 1; n >= 0; --n) {
    btTypedConstraint* constraint = world->getConstraint(n);
    world->removeConstraint(constraint);
    delete constraint;
  }
}

void RemoveCollisionObjects(btDynamicsWorld* world) {
  for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i) {
    btCollisionObject* object = world->getCollisionObjectArray()[i];
    btRigidBody* body = btRigidBody::upcast(object);
    // The motion state is reachable only through its body, so it goes first; upcast gives null for
    // objects that are not rigid bodies.
    if (body != nullptr && body->getMotionState() != nullptr) delete body->getMotionState();
    world->removeCollisionObject(object);
    delete object;
  }
}

}  // namespace

int TerminateModelPhysics(MODEL_PHYSICS_RECORD* physics) {
  // A second call on the same record ends here, since the first one cleared World.
  if (physics->World == nullptr) return -1;
  // Constraints refer to their bodies, FixedBody included, so they go before any body is deleted.
  RemoveConstraints(physics->World);
  RemoveCollisionObjects(physics->World);
  DeleteOwned(physics->FixedBody);
  DeleteOwned(physics->World);
  DeleteOwned(physics->Solver);
  DeleteOwned(physics->Broadphase);
  DeleteOwned(physics->Dispatcher);
  DeleteOwned(physics->CollisionConfiguration);
  return 0;
}

}  // namespace ViRer
