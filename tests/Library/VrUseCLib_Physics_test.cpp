// Teardown of a model's physics world: every object it owns is deleted (each
// object made here counts itself alive until its destructor runs; the
// sanitizer build reports a second delete), the record's fields are cleared,
// and a record without a world is refused.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <utility>

#include "Source/Library/Main/VrUseCLib_Physics.h"

using namespace ViRer;

namespace {

// Each test sets this back to 0 before it makes anything, so objects left over from one test
// cannot shift the counts of the next.
int g_alive = 0;

// The `override` on the destructor compiles only when T's own destructor is virtual. That is what
// lets a delete through a plain Bullet pointer reach this destructor and lower the count.
template <typename T>
struct Live : T {
  template <typename... Args>
  explicit Live(Args&&... args) : T(std::forward<Args>(args)...) {
    // This runs after T's constructor has finished, so an object whose construction throws is
    // never counted.
    ++g_alive;
  }
  ~Live() override { --g_alive; }
};

btRigidBody* AddBody(btDynamicsWorld* world, btCollisionShape* shape, btScalar mass, bool withMotionState) {
  btVector3 inertia(0, 0, 0);
  // Bullet treats a mass of 0 as a static body, and its inertia stays zero.
  if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  btMotionState* state = withMotionState ? new Live<btDefaultMotionState> : nullptr;
  auto* body = new Live<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, state, shape, inertia));
  world->addRigidBody(body);
  return body;
}

TEST(ModelPhysicsTeardownTest, WorldWithBodiesAndConstraintsIsTornDownToNothing) {
  g_alive = 0;
  MODEL_PHYSICS_RECORD physics{};
  auto* configuration = new Live<btDefaultCollisionConfiguration>;
  physics.CollisionConfiguration = configuration;
  physics.Dispatcher = new Live<btCollisionDispatcher>(configuration);
  physics.Broadphase = new Live<btDbvtBroadphase>;
  auto* solver = new Live<btSequentialImpulseConstraintSolver>;
  physics.Solver = solver;
  auto* world = new Live<btDiscreteDynamicsWorld>(physics.Dispatcher, physics.Broadphase, solver, configuration);
  physics.World = world;
  // The two shapes live on the stack and are not counted. A teardown that deleted them would be an
  // error, as the record does not own them.
  btSphereShape sphere(0.5f);
  btBoxShape box(btVector3(1, 1, 1));
  // This body is never added to the world, so the teardown can reach it only through the record's
  // own field.
  physics.FixedBody = new Live<btRigidBody>(0, nullptr, &box);

  btRigidBody* a = AddBody(world, &sphere, 1, true);
  btRigidBody* b = AddBody(world, &sphere, 1, true);
  AddBody(world, &box, 0, false);
  auto* trigger = new Live<btCollisionObject>;
  trigger->setCollisionShape(&box);
  world->addCollisionObject(trigger);
  world->addConstraint(new Live<btPoint2PointConstraint>(*a, *b, btVector3(0, 1, 0), btVector3(0, -1, 0)));
  world->addConstraint(new Live<btHingeConstraint>(*a, btVector3(1, 0, 0), btVector3(0, 0, 1)));
  // All the objects start at the origin and overlap, so one step fills the world with collision
  // pairs before it is taken down.
  world->stepSimulation(1.0f / 60);
  ASSERT_EQ(g_alive, 14);  // 6 record objects, 2 motion states, 4 objects, 2 constraints

  EXPECT_EQ(TerminateModelPhysics(&physics), 0);
  EXPECT_EQ(g_alive, 0);
  const MODEL_PHYSICS_RECORD cleared{};
  // Comparing the bytes covers all fields at once, so one pointer left behind in the record is
  // enough to fail.
  EXPECT_EQ(std::memcmp(&physics, &cleared, sizeof(physics)), 0);
}

TEST(ModelPhysicsTeardownTest, RecordWithoutAWorldIsRefusedAndKeepsItsObjects) {
  g_alive = 0;
  MODEL_PHYSICS_RECORD physics{};
  physics.CollisionConfiguration = new Live<btDefaultCollisionConfiguration>;
  EXPECT_EQ(TerminateModelPhysics(&physics), -1);
  ASSERT_NE(physics.CollisionConfiguration, nullptr);
  EXPECT_EQ(g_alive, 1);
  // The refused call left the object with the caller, so the test has to delete it itself.
  delete physics.CollisionConfiguration;
}

}  // namespace
