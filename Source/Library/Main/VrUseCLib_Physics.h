// The physics world of a model instance and its teardown.  The objects are
// the physics library's own, reached only through their virtual operations,
// so this header needs none of its declarations.
#pragma once

class btCollisionConfiguration;
class btDispatcher;
class btBroadphaseInterface;
class btConstraintSolver;
class btDynamicsWorld;
class btCollisionObject;

namespace ViRer {

struct MODEL_PHYSICS_RECORD {
  btCollisionConfiguration* CollisionConfiguration;
  btDispatcher* Dispatcher;
  btBroadphaseInterface* Broadphase;
  btConstraintSolver* Solver;
  btDynamicsWorld* World;
  // The static body that constraints with one body attach to; owned by the
  // record and never added to the world.
  btCollisionObject* FixedBody;
};

// Removes and deletes the world's constraints and collision objects (with the
// motion states of rigid bodies), then deletes the record's own objects and
// clears their fields.  0, or -1 when the record has no world.  Collision
// shapes belong to the model's physics tables and are left to their owner.
int TerminateModelPhysics(MODEL_PHYSICS_RECORD* physics);

}  // namespace ViRer
