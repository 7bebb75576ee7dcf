/*
 * Wraps a Bullet dynamics world behind plain integer body ids. Each id is a slot in Impl::bodies
 * holding the description, the shapes and the btRigidBody built from them; Build makes the shapes,
 * Insert makes the body and adds it, and Reinsert does both again when a change cannot be applied
 * in place. Bullet simulates in its own frame, so poses pass through the slot's `offset` on the
 * way in and out. Step advances the world and then rebuilds the contact list from Bullet's
 * manifolds. Ray and sweep queries filter by the same slots and turn hits back into ids and user
 * data.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Platform {

namespace {
btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
btTransform Pose(Vector3 p, Quaternion r) { return btTransform(ToBt(r.Normalized()), ToBt(p)); }

// Two surfaces meet with the mean of their frictions (ice on asphalt is half as slippery as ice
// on ice) and the larger bounciness (a ball bounces on any floor).
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar CombinedBounciness(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

// A contact with a triangle of a mesh takes the normal the mesh would have there as a whole, so a
// body sliding over the seam between two flat triangles is not caught on the shared edge.
bool SmoothMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                     const btCollisionObjectWrapper* b, int partB, int indexB) {
  // Either side may be the mesh triangle. The adjusting call takes the triangle's wrapper first,
  // so the second branch swaps the wrappers and passes B's part and index.
  if (a->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
      a->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, a, b, partA, indexA);
  else if (b->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
           b->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, b, a, partB, indexB);
  return false;
}

// Contacts closer than this count as touching (Bullet keeps points a little apart too).
constexpr float TOUCH_DISTANCE = 0.01f;

// One Bullet shape with the data it points into. Bullet keeps raw pointers to the vertex array,
// the indices, the positions and the edge map, so these must live as long as `shape`. Moving a
// Shape is fine, since the heap buffers stay where they are.
struct Shape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::shared_ptr<const TriangleMesh> mesh;
  std::vector<int> indices;  // Bullet wants int indices
  std::unique_ptr<btTriangleInfoMap> edges;  // the mesh's edge angles (smooth contacts)
};

// Builds one shape without its pose; Build places it. Sizes are kept to at least 1e-4, so a zero
// or negative size still gives a usable shape.
Shape MakeShape(const ShapeDesc& d) {
  Shape s;
  switch (d.kind) {
    case ShapeKind::SPHERE: s.shape = std::make_unique<btSphereShape>(std::max(1e-4f, d.radius)); break;
    case ShapeKind::CAPSULE: {
      // Bullet's capsule height runs between the centres of the two caps: total height 2 with
      // radius 0.5 gives h = 1. A height below the diameter gives h = 0, a ball.
      float r = std::max(1e-4f, d.radius), h = std::max(0.0f, d.height - 2 * r);
      if (d.axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (d.axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(r, h);
      else s.shape = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case ShapeKind::MESH:
      if (d.mesh && d.mesh->indices.size() >= 3 && !d.mesh->positions.empty()) {
        // The vertex array below reads the mesh's positions in place; this shared pointer keeps
        // them alive.
        s.mesh = d.mesh;
        s.indices.assign(d.mesh->indices.begin(), d.mesh->indices.end());
        // Three ints make one triangle, and the stride of a whole Vector3 lets Bullet step through
        // the positions without a copy.
        s.triangles = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(s.indices.size() / 3), s.indices.data(), 3 * int(sizeof(int)),
            static_cast<int>(d.mesh->positions.size()), const_cast<float*>(&d.mesh->positions[0].x),
            int(sizeof(Vector3)));
        auto mesh = std::make_unique<btBvhTriangleMeshShape>(s.triangles.get(), true);
        s.edges = std::make_unique<btTriangleInfoMap>();
        // Also hands the map to the mesh shape, where btAdjustInternalEdgeContacts looks it up at
        // each contact.
        btGenerateInternalEdgeInfo(mesh.get(), s.edges.get());
        s.shape = std::move(mesh);
        break;
      }
      s.shape = std::make_unique<btBoxShape>(btVector3(1e-3f, 1e-3f, 1e-3f));  // an empty mesh touches nothing
      break;
    case ShapeKind::BOX: {
      Vector3 h = d.halfExtents;
      s.shape = std::make_unique<btBoxShape>(btVector3(std::max(1e-4f, h.x), std::max(1e-4f, h.y), std::max(1e-4f, h.z)));
      break;
    }
  }
  return s;
}
}  // namespace

// Member order matters: the world uses the dispatcher, broad phase, solver and configuration, so
// they are declared before it and destroyed after it. `bodies` comes later and is destroyed first,
// which is why the destructor of PhysicsWorld takes the bodies out of the world beforehand.
struct PhysicsWorld::Impl {
  // A slot for one body. `descs` is what the caller asked for and the source for every rebuild;
  // `shapes`, `compound` and `object` are made from it. A freed slot stays in the vector with
  // `live` false, so the other ids do not shift.
  struct Body {
    std::unique_ptr<btRigidBody> object;
    std::unique_ptr<btCompoundShape> compound;  // dynamic and kinematic bodies, or several shapes
    std::vector<Shape> shapes;
    std::vector<BodyShape> descs;
    // Bullet's pose = body pose * offset, and body pose = Bullet's pose * offset.inverse(). With
    // the centre of mass at (0, 1, 0), an unrotated moving body at (5, 0, 0) has its Bullet origin
    // at (5, 1, 0).
    btTransform offset = btTransform::getIdentity();  // Bullet's frame within the body's frame
    BodyDesc desc;
    bool live = false;
  };

  // Stands in for Bullet's own group and mask test, so the 1 and -1 given to addRigidBody decide
  // nothing. Bodies are found through their user index, which therefore must be set before they
  // enter the world.
  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
      auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
      return impl->Touch(oa->getUserIndex(), ob->getUserIndex());
    }
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Bullet keeps a swept body's predictive contacts until the start of the next step; a body
  // taken out in between must not leave them naming it.
  struct World : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void DropPredictiveContacts() { releasePredictiveContacts(); }
  };
  World world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  std::vector<Body> bodies;
  std::vector<int> freeIds;
  // Bit y of row x says whether layers x and y meet. SetLayersCollide writes both halves, so the
  // matrix stays symmetric.
  uint32_t layerMatrix[32];
  std::vector<ContactPair> contacts;

  Impl() {
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xffffffffu);
    filter.impl = this;
    // These three hooks are globals of Bullet, shared by all worlds in the process; each Impl
    // installs the same functions.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedBounciness;
    gContactAddedCallback = &SmoothMeshEdges;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // The same inputs give the same results: no solver randomisation, a fixed order.
    solver.setRandSeed(0);
    world.getSolverInfo().m_numIterations = 6;
    // Overlaps are undone by moving the bodies apart, never by giving them speed: a bounce
    // never gains height.
    world.getSolverInfo().m_splitImpulse = 1;
    // With 0, even the shallowest overlap is solved by the split impulse instead of being added to
    // the bodies' velocity.
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    // Static colliders move only when told (their bounds are updated then), so only moving bodies
    // need their bounds refreshed each step.
    world.setForceUpdateAllAabbs(false);
  }

  // Guards the public calls that take a body id. Ids are reused by NewId, so one kept after
  // RemoveBody may later name a different body.
  bool Valid(int id) const { return id >= 0 && id < int(bodies.size()) && bodies[size_t(id)].live; }
  Body& At(int id) { return bodies.at(size_t(id)); }
  const Body& At(int id) const { return bodies.at(size_t(id)); }

  // Decides whether two bodies may form a pair at all; the broad phase asks through Filter.
  // Refused pairs get no manifold, so they never reach Contacts.
  bool Touch(int a, int b) const {
    if (!Valid(a) || !Valid(b)) return false;
    const BodyDesc& A = bodies[size_t(a)].desc;
    const BodyDesc& B = bodies[size_t(b)].desc;
    // Group 0 means no group; bodies sharing any other number ignore each other.
    if (A.group != 0 && A.group == B.group) return false;
    // The mask keeps the shift within the 32 bits: layer 33 counts as layer 1.
    if (!((layerMatrix[A.layer & 31] >> (B.layer & 31)) & 1u)) return false;
    // Comes before the trigger exception below, so a static trigger does not report static
    // colliders, though it does report kinematic bodies.
    if (A.type == BodyType::STATIC && B.type == BodyType::STATIC) return false;
    // Kinematic and static bodies only meet dynamic ones, unless one side is a trigger.
    if (A.type != BodyType::DYNAMIC && B.type != BodyType::DYNAMIC && !A.trigger && !B.trigger) return false;
    return true;
  }

  // Makes the shapes and the offset, but no rigid body. An existing body must be out of the world
  // by now, because its btRigidBody still points at the shapes destroyed here. Reinsert passes
  // b.descs itself, so the assignment to descs may be a self-assignment, which a vector allows.
  void Build(Body& b, const std::vector<BodyShape>& shapes) {
    b.shapes.clear();
    b.descs = shapes;
    b.compound.reset();
    bool moving = b.desc.type != BodyType::STATIC;
    btTransform com(btQuaternion::getIdentity(), ToBt(b.desc.centerOfMass));
    // One shape around the centre of mass needs no compound (a compound costs twice in contacts).
    if (shapes.size() == 1 && (!moving || shapes[0].position == b.desc.centerOfMass)) {
      // The shape becomes the root itself and its whole pose, rotation included, moves into the
      // offset. For a moving body that is right only because the shape's position equals the
      // centre of mass.
      b.offset = Pose(shapes[0].position, shapes[0].rotation);
      b.shapes.push_back(MakeShape(shapes[0].shape));
      return;
    }
    // Bullet turns a moving body about its origin, so that origin has to be the centre of mass. A
    // static body does not turn by itself and keeps its own frame.
    b.offset = moving ? com : btTransform::getIdentity();
    b.compound = std::make_unique<btCompoundShape>(true, int(shapes.size()));
    for (auto& s : shapes) {
      b.shapes.push_back(MakeShape(s.shape));
      // Children are placed relative to Bullet's frame: with the centre of mass at (0, 1, 0), a
      // shape at (0, 1.5, 0) sits at (0, 0.5, 0) in the compound. The compound does not own them;
      // b.shapes does.
      b.compound->addChildShape(b.offset.inverse() * Pose(s.position, s.rotation), b.shapes.back().shape.get());
    }
    if (shapes.empty()) {
      // A body with no collider still moves: a tiny shape that nothing touches (see Touch).
      b.shapes.push_back(MakeShape(ShapeDesc{ShapeKind::SPHERE, {}, 1e-3f, 0, 1, nullptr}));
      b.compound->addChildShape(btTransform::getIdentity(), b.shapes.back().shape.get());
    }
  }

  // Half the thinnest size of a body's shapes: moving further in a step could skip a wall.
  static float SweepSize(const Body& b) {
    // Zero stands for "nothing found yet". A box with half extents (0.5, 0.1, 1) beside a sphere
    // of radius 0.3 gives 0.1. Meshes count as 0 and are passed over, so a body of meshes alone
    // returns 0, which turns sweeping off in ApplyDesc.
    float size = 0;
    for (auto& s : b.descs) {
      const ShapeDesc& d = s.shape;
      float half = d.kind == ShapeKind::BOX ? std::min(d.halfExtents.x, std::min(d.halfExtents.y, d.halfExtents.z))
                   : d.kind == ShapeKind::MESH ? 0.0f
                                               : d.radius;
      if (half > 0) size = size == 0 ? half : std::min(size, half);
    }
    return size;
  }

  // Bodies resting on (or touching) this one wake, so nothing hovers where it was.
  void WakeTouching(const btCollisionObject* o) {
    // The manifolds are those of the last collision pass, so this must run before the body or its
    // pairs are removed: removal discards the manifolds that name its neighbours.
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : m->getBody1() == o ? m->getBody0() : nullptr;
      if (other) const_cast<btCollisionObject*>(other)->activate(true);
    }
  }

  btCollisionShape* RootShape(Body& b) { return b.compound ? b.compound.get() : b.shapes[0].shape.get(); }

  // Writes b.desc onto the rigid body without touching shapes or pairs. Insert calls it on a new
  // body just before adding it, and SetDesc calls it on a body already in the world when nothing
  // needs rebuilding.
  void ApplyDesc(Body& b) {
    btRigidBody* o = b.object.get();
    const BodyDesc& d = b.desc;
    // Clears just the three flags decided here, so a dynamic or solid body does not inherit them
    // from its earlier description.
    int flags = o->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (d.type == BodyType::KINEMATIC) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (d.type == BodyType::STATIC) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (d.trigger || b.descs.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Without this flag Bullet does not call the contact-added hook, and SmoothMeshEdges would not
    // see the mesh's contacts.
    for (auto& s : b.shapes)
      if (s.edges) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    o->setCollisionFlags(flags);
    // Sweeping is for solid dynamic bodies that ask for it. With a sweep size of 0.1, a body
    // moving more than 0.1 in one step is swept as a sphere of radius 0.08, which stays within the
    // shape; a threshold of 0 leaves sweeping off.
    float sweep = d.type == BodyType::DYNAMIC && d.continuous && !d.trigger ? SweepSize(b) : 0.0f;
    o->setCcdMotionThreshold(sweep);
    o->setCcdSweptSphereRadius(sweep * 0.8f);
    if (d.type == BodyType::DYNAMIC) {
      float mass = std::max(1e-4f, d.mass);
      btVector3 inertia(0, 0, 0);
      RootShape(b)->calculateLocalInertia(mass, inertia);
      // A body without shapes, or with zero inertia, turns like a solid ball of radius 0.5: 0.4 *
      // mass * 0.25, so mass 10 gives 1 about each axis.
      if (b.descs.empty() || !(inertia.length2() > 0)) inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);
      o->setMassProps(mass, inertia);
      o->setActivationState(ACTIVE_TAG);
    } else {
      // Zero mass means infinite mass to Bullet: forces and contacts do not move the body.
      o->setMassProps(0, btVector3(0, 0, 0));
      o->setLinearVelocity(btVector3(0, 0, 0));
      o->setAngularVelocity(btVector3(0, 0, 0));
      // A kinematic body must stay awake so that its moves keep being turned into velocity; the
      // forced call sets the state whatever it was before.
      if (d.type == BodyType::KINEMATIC) o->forceActivationState(DISABLE_DEACTIVATION);
    }
    o->updateInertiaTensor();
    o->setFriction(d.friction);
    o->setRollingFriction(0);
    o->setRestitution(d.restitution);
    // Bullet keeps (1 - damping) of the speed per second: this makes drag a rate, v' = -drag v.
    o->setDamping(1 - std::exp(-std::max(0.0f, d.linearDamping)), 1 - std::exp(-std::max(0.0f, d.angularDamping)));
    // The flag keeps Bullet from writing the world's gravity over this body's own, both in
    // addRigidBody and when the world's gravity changes.
    o->setFlags(d.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    o->setGravity(d.gravity && d.type == BodyType::DYNAMIC ? world.getGravity() : btVector3(0, 0, 0));
    o->setLinearFactor(ToBt(d.linearFactor));
    o->setAngularFactor(ToBt(d.angularFactor));
    // Below 0.8 units a second and 1 radian a second together, a body counts as still and may fall
    // asleep after a while.
    o->setSleepingThresholds(0.8f, 1.0f);
  }

  // Needs Build to have run and the slot to be marked live, since the pair filter may be asked
  // about this id while the body is being added.
  void Insert(Body& b, int id, const btTransform& bodyPose) {
    // Mass 0 is a placeholder until ApplyDesc. There is no motion state, so the rigid body's own
    // transform is the one record of the pose.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, RootShape(b));
    b.object = std::make_unique<btRigidBody>(info);
    b.object->setUserIndex(id);
    b.object->setWorldTransform(bodyPose * b.offset);
    // Bullet measures kinematic motion from the interpolation transform to the world transform;
    // equal at the start, they give no velocity.
    b.object->setInterpolationWorldTransform(bodyPose * b.offset);
    // Follows the transforms, because the world inertia tensor it updates depends on the rotation.
    ApplyDesc(b);
    world.addRigidBody(b.object.get(), 1, -1);
  }

  // Rebuilds shapes and rigid body under the same id. Pose and velocities are read first: Build
  // replaces the offset and Insert replaces the object. Forces queued since the last step go with
  // the old object.
  void Reinsert(Body& b, int id) {
    btTransform pose = b.object->getWorldTransform() * b.offset.inverse();
    btVector3 v = b.object->getLinearVelocity(), w = b.object->getAngularVelocity();
    world.DropPredictiveContacts();
    WakeTouching(b.object.get());
    world.removeRigidBody(b.object.get());
    Build(b, b.descs);
    Insert(b, id, pose);
    // A body that has just become static or kinematic does not get its old velocity back.
    if (b.desc.type == BodyType::DYNAMIC) {
      b.object->setLinearVelocity(v);
      b.object->setAngularVelocity(w);
    }
  }

  // Hands out the most recently freed slot first, else grows the vector. Growing may move every
  // Body, so a Body reference must not be held across this call; Bullet's pointers survive because
  // the objects live on the heap.
  int NewId() {
    if (!freeIds.empty()) {
      int id = freeIds.back();
      freeIds.pop_back();
      return id;
    }
    bodies.emplace_back();
    return int(bodies.size()) - 1;
  }

  // Finds which shape's user data to report. In a compound `index` is the child's position; a
  // single shape needs no index, and an index out of range, such as the -1 of an unknown part,
  // falls back to the first shape. A body without shapes reports its own user data.
  void* ShapeUser(const Body& b, int index) const {
    if (b.descs.empty()) return b.desc.userData;
    if (!b.compound) return b.descs[0].userData;
    if (index < 0 || index >= int(b.descs.size())) return b.descs[0].userData;
    return b.descs[size_t(index)].userData;
  }
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

// The world still lists the bodies by raw pointer, and they are destroyed before it, so they leave
// it here.
PhysicsWorld::~PhysicsWorld() {
  for (auto& b : impl->bodies)
    if (b.live) impl->world.removeRigidBody(b.object.get());
}

int PhysicsWorld::AddBody(const BodyDesc& desc, const std::vector<BodyShape>& shapes, Vector3 position,
                          Quaternion rotation) {
  int id = impl->NewId();
  auto& b = impl->At(id);
  // Clears the slot before it is filled, so a reused one carries nothing over.
  b = {};
  b.desc = desc;
  // Must precede Insert: Touch refuses every pair of a slot that is not live.
  b.live = true;
  impl->Build(b, shapes);
  impl->Insert(b, id, Pose(position, rotation));
  return id;
}

int PhysicsWorld::AddBody(const ShapeDesc& shape, Vector3 position, Quaternion rotation, int layer, void* userData) {
  BodyDesc d;
  d.layer = layer;
  d.userData = userData;
  // The user data goes on the shape as well as the body, because ShapeUser reads the shape's for a
  // body that has one.
  return AddBody(d, {BodyShape{shape, {}, {}, userData}}, position, rotation);
}

// The order counts: neighbours are woken while their manifolds exist, the world lets go of the
// body, and then the slot is cleared, which destroys the object. An unknown id does nothing, so
// removing twice in a row is harmless.
void PhysicsWorld::RemoveBody(int body) {
  if (!impl->Valid(body)) return;
  auto& b = impl->At(body);
  impl->world.DropPredictiveContacts();
  impl->WakeTouching(b.object.get());
  impl->world.removeRigidBody(b.object.get());
  b = {};
  impl->freeIds.push_back(body);
  // Contacts of the last step may name it; drop them so nobody reads a stale id.
  auto& c = impl->contacts;
  c.erase(std::remove_if(c.begin(), c.end(), [&](const ContactPair& p) { return p.bodyA == body || p.bodyB == body; }),
          c.end());
}

bool PhysicsWorld::HasBody(int body) const { return impl->Valid(body); }

// A teleport: both transforms jump together, so no velocity comes from the move. A dynamic body
// keeps the velocity it had.
void PhysicsWorld::SetPose(int body, Vector3 position, Quaternion rotation) {
  if (!impl->Valid(body)) return;
  auto& b = impl->At(body);
  btTransform t = Pose(position, rotation) * b.offset;
  b.object->setWorldTransform(t);
  b.object->setInterpolationWorldTransform(t);
  // Drops the velocity left from an earlier MoveKinematic, which could otherwise push bodies at
  // the new place.
  if (b.desc.type == BodyType::KINEMATIC) {
    b.object->setLinearVelocity(btVector3(0, 0, 0));
    b.object->setAngularVelocity(btVector3(0, 0, 0));
  }
  // The manifolds still describe the old place, so this wakes whatever was resting on the body
  // there.
  impl->WakeTouching(b.object.get());
  b.object->activate(true);
  // Step refreshes the bounds of active bodies only, and queries made before the next step need
  // the new bounds too.
  impl->world.updateSingleAabb(b.object.get());
}

// For an unknown id both outputs keep the values the caller gave them.
void PhysicsWorld::GetPose(int body, Vector3& position, Quaternion& rotation) const {
  if (!impl->Valid(body)) return;
  auto& b = impl->At(body);
  btTransform t = b.object->getWorldTransform() * b.offset.inverse();
  position = FromBt(t.getOrigin());
  rotation = FromBt(t.getRotation());
}

// Moves the body so that it pushes others. Unlike SetPose it leaves the interpolation transform at
// the old pose: moving 0.1 before a step of 0.02 gives a velocity of 5.
void PhysicsWorld::MoveKinematic(int body, Vector3 position, Quaternion rotation) {
  if (!impl->Valid(body)) return;
  auto& b = impl->At(body);
  // Bullet derives the kinematic velocity from the last pose to this one when it steps.
  b.object->setWorldTransform(Pose(position, rotation) * b.offset);
  impl->world.updateSingleAabb(b.object.get());
}

// Swaps the geometry of the first shape and keeps its position, rotation and user data, as well as
// the other shapes. A body without shapes stays without.
void PhysicsWorld::SetShape(int body, const ShapeDesc& shape) {
  if (!impl->Valid(body)) return;
  auto descs = impl->At(body).descs;
  if (descs.empty()) return;
  descs[0].shape = shape;
  SetShapes(body, descs);
}

// Stores the new list first, since Reinsert builds from b.descs. Pose and, for a dynamic body,
// velocity are kept.
void PhysicsWorld::SetShapes(int body, const std::vector<BodyShape>& shapes) {
  if (!impl->Valid(body)) return;
  auto& b = impl->At(body);
  b.descs = shapes;
  impl->Reinsert(b, body);
}

void PhysicsWorld::SetLayer(int body, int layer) {
  if (!impl->Valid(body)) return;
  auto& b = impl->At(body);
  // An unchanged layer keeps its pairs and cached contacts.
  if (b.desc.layer == layer) return;
  b.desc.layer = layer;
  // Pairs already found were filtered with the old layer: let the broad phase look again.
  impl->WakeTouching(b.object.get());
  b.object->activate(true);
  // Removing the pairs drops their manifolds as well, so the touching bodies had to be woken
  // first.
  impl->broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(b.object->getBroadphaseHandle(), &impl->dispatcher);
}

void PhysicsWorld::SetDesc(int body, const BodyDesc& desc) {
  if (!impl->Valid(body)) return;
  auto& b = impl->At(body);
  // Compared before b.desc is overwritten. Type and centre of mass change Bullet's frame or the
  // choice of a compound; trigger, layer and group change which pairs Touch allows. Other fields,
  // such as mass or friction, are applied in place.
  bool rebuild = desc.type != b.desc.type || !(desc.centerOfMass == b.desc.centerOfMass) || desc.trigger != b.desc.trigger ||
                 desc.layer != b.desc.layer || desc.group != b.desc.group;
  b.desc = desc;
  if (rebuild) impl->Reinsert(b, body);
  else impl->ApplyDesc(b);
}

// The velocity of the centre of mass; GetPointVelocity gives that of another point.
Vector3 PhysicsWorld::GetLinearVelocity(int body) const {
  return impl->Valid(body) ? FromBt(impl->At(body).object->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetLinearVelocity(int body, Vector3 v) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  // The factor removes motion along locked axes: with a factor of (1, 1, 0), setting (3, 0, 4)
  // gives (3, 0, 0).
  o.setLinearVelocity(ToBt(v) * o.getLinearFactor());
  o.activate(true);
}

Vector3 PhysicsWorld::GetAngularVelocity(int body) const {
  return impl->Valid(body) ? FromBt(impl->At(body).object->getAngularVelocity()) : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(int body, Vector3 w) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  o.setAngularVelocity(ToBt(w) * o.getAngularFactor());
  o.activate(true);
}

// Linear velocity plus spin times lever arm, measured from the centre of mass: spinning at 2 about
// z, a point 1 along x from the centre moves at 2 along y on top of the body's own speed.
Vector3 PhysicsWorld::GetPointVelocity(int body, Vector3 worldPoint) const {
  if (!impl->Valid(body)) return {};
  auto& o = *impl->At(body).object;
  return FromBt(o.getVelocityInLocalPoint(ToBt(worldPoint) - o.getCenterOfMassPosition()));
}

// Bullet stores the inverse, which is 0 for static and kinematic bodies; they report 0 here rather
// than infinity.
float PhysicsWorld::GetMass(int body) const {
  if (!impl->Valid(body)) return 0;
  float inv = float(impl->At(body).object->getInvMass());
  return inv > 0 ? 1 / inv : 0;
}

Vector3 PhysicsWorld::GetWorldCenterOfMass(int body) const {
  return impl->Valid(body) ? FromBt(impl->At(body).object->getCenterOfMassPosition()) : Vector3{};
}

// Forces add up until the next step, which uses and clears them. The body is woken, because a
// sleeping one is not moved by its forces.
void PhysicsWorld::AddForce(int body, Vector3 force) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  o.applyCentralForce(ToBt(force));
  o.activate(true);
}

void PhysicsWorld::AddForceAtPoint(int body, Vector3 force, Vector3 worldPoint) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  // Bullet takes the point relative to the centre of mass; a force off that centre adds a torque
  // as well.
  o.applyForce(ToBt(force), ToBt(worldPoint) - o.getCenterOfMassPosition());
  o.activate(true);
}

// Changes the velocity at once instead of waiting for the step: an impulse of 10 on mass 2 adds 5
// along a free axis.
void PhysicsWorld::AddImpulse(int body, Vector3 impulse) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  o.applyCentralImpulse(ToBt(impulse));
  o.activate(true);
}

void PhysicsWorld::AddImpulseAtPoint(int body, Vector3 impulse, Vector3 worldPoint) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  // The arm from the centre of mass to the point turns part of the impulse into spin.
  o.applyImpulse(ToBt(impulse), ToBt(worldPoint) - o.getCenterOfMassPosition());
  o.activate(true);
}

void PhysicsWorld::AddTorque(int body, Vector3 torque) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  o.applyTorque(ToBt(torque));
  o.activate(true);
}

// The turning counterpart of AddImpulse: the angular velocity changes at once, by the inverse
// inertia times the impulse.
void PhysicsWorld::AddTorqueImpulse(int body, Vector3 impulse) {
  if (!impl->Valid(body)) return;
  auto& o = *impl->At(body).object;
  o.applyTorqueImpulse(ToBt(impulse));
  o.activate(true);
}

// The change in angular velocity an angular impulse v would cause, in world axes and before the
// angular factor. It is zero for bodies of infinite mass.
Vector3 PhysicsWorld::InverseInertiaTimes(int body, Vector3 v) const {
  if (!impl->Valid(body)) return {};
  auto& o = *impl->At(body).object;
  return FromBt(o.getInvInertiaTensorWorld() * ToBt(v));
}

bool PhysicsWorld::IsSleeping(int body) const {
  return impl->Valid(body) && impl->At(body).object->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(int body) {
  if (impl->Valid(body)) impl->At(body).object->activate(true);
}

// The force gathered since the last step, already scaled by the linear factor; a step with dt
// above 0 returns it to zero.
Vector3 PhysicsWorld::PendingForce(int body) const {
  return impl->Valid(body) ? FromBt(impl->At(body).object->getTotalForce()) : Vector3{};
}

Vector3 PhysicsWorld::PendingTorque(int body) const {
  return impl->Valid(body) ? FromBt(impl->At(body).object->getTotalTorque()) : Vector3{};
}

// The distance per step above which the body is swept, as set by ApplyDesc; 0 means it is not
// swept.
float PhysicsWorld::SweepThreshold(int body) const {
  return impl->Valid(body) ? float(impl->At(body).object->getCcdMotionThreshold()) : 0.0f;
}

void PhysicsWorld::SetGravity(Vector3 g) {
  impl->world.setGravity(ToBt(g));
  // Bullet's own setGravity passes over sleeping bodies, so each dynamic body using gravity is set
  // and woken here. Otherwise one asleep would keep the old pull.
  for (auto& b : impl->bodies)
    if (b.live && b.desc.type == BodyType::DYNAMIC && b.desc.gravity) {
      b.object->setGravity(ToBt(g));
      b.object->activate(true);
    }
}

Vector3 PhysicsWorld::GetGravity() const { return FromBt(impl->world.getGravity()); }

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  // Layers outside 0..31 are ignored; shifting a 32-bit value by more than 31 would be undefined.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // Called for both orders, so Touch gets the same answer whichever body comes first.
  auto set = [&](int x, int y) {
    if (collide) impl->layerMatrix[x] |= 1u << y;
    else impl->layerMatrix[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Drop the pairs found under the old matrix; the broad phase finds the allowed ones again.
  for (auto& body : impl->bodies)
    if (body.live && (body.desc.layer == a || body.desc.layer == b)) {
      impl->WakeTouching(body.object.get());
      body.object->activate(true);
      impl->broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(body.object->getBroadphaseHandle(),
                                                                        &impl->dispatcher);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl->layerMatrix[a] >> b) & 1u;
}

namespace {
// A ray against a box body, answered exactly (slabs in the box's frame): Bullet's convex ray
// tests lose the face of a long box (a road of a kilometre) by centimetres, or miss it. A ray
// starting inside the box does not hit it.
bool RayBox(const btCollisionObject* o, const btVector3& from, const btVector3& to, float& fraction, btVector3& normal) {
  // The cast relies on the caller having checked IsBox. Bullet's box stores its half extents less
  // the margin, so the margin is added back to get the true faces.
  btVector3 h = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
  const btTransform& t = o->getWorldTransform();
  // In the box's frame the ray is a + s * d with s from 0 to 1, so the result is a share of the
  // ray's length.
  btVector3 a = t.invXform(from), d = t.invXform(to) - a;
  float enter = 0, leave = 1;
  int axis = -1;
  float side = 0;
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to this pair of faces either misses the box or is not limited by them;
    // dividing by d[k] would be meaningless.
    if (std::fabs(float(d[k])) < 1e-12f) {
      if (a[k] < -h[k] || a[k] > h[k]) return false;
      continue;
    }
    // Where the ray crosses the two faces: from -3 to 1 along an axis with half extent 1 gives 2/4
    // = 0.5 and 4/4 = 1, so it enters halfway.
    float ta = float((-h[k] - a[k]) / d[k]), tb = float((h[k] - a[k]) / d[k]);
    float near = std::min(ta, tb), far = std::max(ta, tb);
    if (near > enter) {
      enter = near;
      axis = k;
      // The face entered looks back at the ray, so its normal is opposite to the direction along
      // this axis.
      side = d[k] > 0 ? -1.0f : 1.0f;
    }
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  // No axis raised `enter` above 0, so the ray starts inside the box or on its surface.
  if (axis < 0) return false;
  btVector3 n(0, 0, 0);
  n[axis] = side;
  normal = t.getBasis() * n;
  fraction = enter;
  return true;
}

// Looks at the root shape: a box inside a compound is not matched and goes through Bullet's own
// test.
bool IsBox(const btCollisionObject* o) { return o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE; }

// Collects every hit of a ray. `accept`, `from` and `to` must be set before rayTest, as the box
// test uses them.
struct AllHits : btCollisionWorld::RayResultCallback {
  std::function<bool(int)> accept;
  btVector3 from, to;
  struct Hit {
    float fraction;
    int body;
    int part;
    btVector3 normal;
  };
  mutable std::vector<Hit> hits;
  // Boxes are answered right here, and the false returned keeps Bullet from testing them again. As
  // the method is const, `hits` has to be mutable.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!accept(obj->getUserIndex())) return false;
    if (!IsBox(obj)) return true;
    float f;
    btVector3 n;
    if (RayBox(obj, from, to, f, n)) hits.push_back({f, obj->getUserIndex(), -1, n});
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The index is a triangle for a body that is a single mesh and a child shape for a compound;
    // MakeHit tells them apart.
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.push_back({float(r.m_hitFraction), r.m_collisionObject->getUserIndex(), part, n.normalized()});
    return m_closestHitFraction;  // keep collecting every hit
  }
};
}  // namespace

namespace {
// Whether a ray or sweep may hit this body.
struct QueryFilter {
  const std::vector<PhysicsWorld::Impl::Body>* bodies;
  uint32_t layerMask;
  bool hitTriggers;
  int ignoreGroup;
  bool operator()(int id) const {
    if (id < 0 || id >= int(bodies->size())) return false;
    const auto& b = (*bodies)[size_t(id)];
    if (!b.live || b.descs.empty()) return false;
    const ShapeDesc& first = b.descs[0].shape;
    if (first.kind == ShapeKind::MESH && (!first.mesh || first.mesh->indices.size() < 3)) return false;  // no triangles
    if (!hitTriggers && b.desc.trigger) return false;
    // An ignoreGroup of 0 ignores nobody, in line with 0 meaning no group in Touch.
    if (ignoreGroup != 0 && b.desc.group == ignoreGroup) return false;
    return ((layerMask >> (b.desc.layer & 31)) & 1u) != 0;
  }
};

// Keeps the nearest hit from two sources: boxes solved in needsCollision and other shapes reported
// by Bullet. Both compare against `fraction`, which starts at 2, beyond the 0..1 of a real hit.
struct NearestHit : btCollisionWorld::RayResultCallback {
  QueryFilter accept;
  btVector3 from, to;
  mutable float fraction = 2;
  mutable int body = -1, part = -1;
  mutable btVector3 normal;
  NearestHit(QueryFilter f, btVector3 a, btVector3 b) : accept(f), from(a), to(b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!accept(obj->getUserIndex())) return false;
    if (!IsBox(obj)) return true;
    float f;
    btVector3 n;
    if (RayBox(obj, from, to, f, n) && f < fraction) {
      fraction = f;
      body = obj->getUserIndex();
      part = -1;
      normal = n;
    }
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // A nearer box may have been found without Bullet knowing, since needsCollision does not lower
    // m_closestHitFraction; such a farther result is dropped here.
    if (r.m_hitFraction >= fraction) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    fraction = float(r.m_hitFraction);
    body = r.m_collisionObject->getUserIndex();
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    normal = n.normalized();
    // Lowering the limit lets Bullet skip whatever lies behind this hit.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    return r.m_hitFraction;
  }
};
}  // namespace

PhysicsHit PhysicsWorld::MakeHit(const Ray& ray, float distance, int body, int part, Vector3 normal) const {
  const auto& b = impl->At(body);
  PhysicsHit hit;
  hit.body = body;
  hit.distance = distance;
  hit.point = ray.GetPoint(hit.distance);
  hit.normal = normal;
  // `part` is a child index only in a compound; for a single mesh it is a triangle, so 0 is passed
  // instead.
  hit.userData = impl->ShapeUser(b, b.compound ? part : 0);
  if (!b.compound && b.shapes[0].mesh && part >= 0) {
    // The uv at the hit: the triangle's corner uvs blended by the point's barycentric weights.
    const TriangleMesh& m = *b.shapes[0].mesh;
    hit.triangle = part;
    // Three indices a triangle: triangle 4 starts at index 12.
    size_t t = size_t(part) * 3;
    // Texture coordinates are used only when there is one for each position, since both are read
    // with the same index.
    if (t + 2 < m.indices.size() && m.uvs.size() == m.positions.size()) {
      // The positions are in the mesh's frame, which is Bullet's frame here because the mesh is
      // the root shape.
      Vector3 p = FromBt(b.object->getWorldTransform().invXform(ToBt(hit.point)));
      Vector3 a = m.positions[m.indices[t]], bb = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
      Vector3 v0 = bb - a, v1 = c - a, v2 = p - a;
      float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
      float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
      float den = d00 * d11 - d01 * d01;
      // A triangle without area has no barycentric weights; the hit then keeps its default texture
      // coordinate.
      if (std::fabs(den) > 1e-12f) {
        // The weights sum to 1: a point halfway between the second and third corners has v = w =
        // 0.5 and u = 0.
        float v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den, u = 1 - v - w;
        hit.textureCoord = m.uvs[m.indices[t]] * u + m.uvs[m.indices[t + 1]] * v + m.uvs[m.indices[t + 2]] * w;
      }
    }
  }
  return hit;
}

std::vector<PhysicsHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                                 bool hitTriggers, int ignoreGroup) const {
  // Keeps the ray's end finite when the caller passes infinity. Distances come out as fraction *
  // maxDistance, 0.25 of 100 being 25, so the ray's direction should have unit length.
  maxDistance = std::min(maxDistance, 1e6f);
  AllHits cb;
  // The default ray test of convex shapes drifts by centimetres on large boxes (a road); GJK is exact.
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  QueryFilter filter{&impl->bodies, layerMask, hitTriggers, ignoreGroup};
  cb.accept = filter;
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * maxDistance);
  cb.from = from;
  cb.to = to;
  impl->world.rayTest(from, to, cb);
  // Nearest first; the stable sort keeps hits at the same distance in the order they were found.
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  std::vector<PhysicsHit> out;
  for (auto& h : cb.hits) out.push_back(MakeHit(ray, h.fraction * maxDistance, h.body, h.part, FromBt(h.normal)));
  return out;
}

// The nearest hit of the same kind RaycastAll lists. `hit` is left untouched when nothing is
// found.
bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, PhysicsHit& hit, bool hitTriggers,
                           int ignoreGroup) const {
  maxDistance = std::min(maxDistance, 1e6f);
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * maxDistance);
  NearestHit cb(QueryFilter{&impl->bodies, layerMask, hitTriggers, ignoreGroup}, from, to);
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  impl->world.rayTest(from, to, cb);
  if (cb.body < 0) return false;
  hit = MakeHit(ray, cb.fraction * maxDistance, cb.body, cb.part, FromBt(cb.normal));
  return true;
}

namespace {
// Bullet's closest-sweep result with a body filter, which also remembers the part that was hit.
struct FirstSweepHit : btCollisionWorld::ClosestConvexResultCallback {
  std::function<bool(int)> accept;
  int part = -1;
  FirstSweepHit(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return accept(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Bullet passes on only results no farther than the closest so far, so the last part stored
    // belongs to the hit the base class keeps.
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

bool PhysicsWorld::ShapeCast(const ShapeDesc& shape, Vector3 from, Quaternion rotation, Vector3 direction,
                             float maxDistance, uint32_t layerMask, PhysicsHit& hit, bool hitTriggers,
                             int ignoreGroup) const {
  maxDistance = std::min(maxDistance, 1e6f);
  // The negated test also refuses a NaN distance; a direction close to zero cannot be normalised.
  if (!(maxDistance > 0) || direction.Magnitude() < 1e-6f) return false;
  direction = direction.Normalized();
  std::unique_ptr<btConvexShape> cast;
  // Spheres and boxes can be swept; other kinds report no hit.
  if (shape.kind == ShapeKind::SPHERE) cast = std::make_unique<btSphereShape>(std::max(1e-4f, shape.radius));
  else if (shape.kind == ShapeKind::BOX) cast = std::make_unique<btBoxShape>(ToBt(shape.halfExtents));
  else return false;
  btTransform start = Pose(from, rotation), end = Pose(from + direction * maxDistance, rotation);
  FirstSweepHit cb(start.getOrigin(), end.getOrigin());
  // Nearly the rules of QueryFilter, with the sweep answered by Bullet for boxes too.
  cb.accept = [&](int id) {
    if (!impl->Valid(id)) return false;
    const auto& b = impl->At(id);
    if (!hitTriggers && b.desc.trigger) return false;
    if (ignoreGroup != 0 && b.desc.group == ignoreGroup) return false;
    if (b.descs.empty()) return false;
    return ((layerMask >> (b.desc.layer & 31)) & 1u) != 0;
  };
  impl->world.convexSweepTest(cast.get(), start, end, cb);
  if (!cb.hasHit()) return false;
  int id = cb.m_hitCollisionObject->getUserIndex();
  const auto& b = impl->At(id);
  hit = {};
  hit.body = id;
  // The distance the shape's centre travels before touching, not the distance to the contact
  // point.
  hit.distance = float(cb.m_closestHitFraction) * maxDistance;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  hit.userData = impl->ShapeUser(b, b.compound ? cb.part : 0);
  if (!b.compound && b.shapes[0].mesh) hit.triangle = cb.part;
  return true;
}

// Advances the world and lists the touching pairs afresh. With dt of 0 or less nothing moves, and
// the list is rebuilt from the manifolds already there.
void PhysicsWorld::Step(float dt) {
  // Zero substeps makes Bullet take one step of exactly dt instead of dividing time into fixed
  // ticks.
  if (dt > 0) impl->world.stepSimulation(dt, 0);
  auto& out = impl->contacts;
  out.clear();
  int n = impl->dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = impl->dispatcher.getManifoldByIndexInternal(i);
    int a = m->getBody0()->getUserIndex(), b = m->getBody1()->getUserIndex();
    if (!impl->Valid(a) || !impl->Valid(b)) continue;
    ContactPair pair;
    int partA = -1, partB = -1;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > TOUCH_DISTANCE) continue;
      // The first touching point names the part for the whole pair, so a compound touching with
      // several children through one manifold reports the first one's user data.
      if (partA < 0) {
        partA = p.m_index0;
        partB = p.m_index1;
      }
      ContactInfo c;
      c.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      // Points from the second body towards the first. The swap below flips it with the ids, so it
      // runs from bodyB to bodyA in each listed pair.
      c.normal = FromBt(p.m_normalWorldOnB);
      c.separation = float(p.getDistance());
      c.impulse = float(p.getAppliedImpulse());
      pair.points.push_back(c);
    }
    // Bodies whose bounds overlap, or that are merely near, have a manifold without touching.
    if (pair.points.empty()) continue;
    const auto& A = impl->At(a);
    const auto& B = impl->At(b);
    pair.bodyA = a;
    pair.bodyB = b;
    pair.userDataA = impl->ShapeUser(A, A.compound ? partA : 0);
    pair.userDataB = impl->ShapeUser(B, B.compound ? partB : 0);
    if (a > b) {  // a stable order: the lower id first
      std::swap(pair.bodyA, pair.bodyB);
      std::swap(pair.userDataA, pair.userDataB);
      for (auto& c : pair.points) c.normal = -c.normal;
    }
    out.push_back(std::move(pair));
  }
  // Sorting by ids makes the list independent of the order in which the dispatcher holds its
  // manifolds.
  std::stable_sort(out.begin(), out.end(), [](const ContactPair& x, const ContactPair& y) {
    return x.bodyA != y.bodyA ? x.bodyA < y.bodyA : x.bodyB < y.bodyB;
  });
}

const std::vector<ContactPair>& PhysicsWorld::Contacts() const { return impl->contacts; }

// Freed slots stay in the vector, so they are subtracted: 5 slots with 2 free give 3 bodies.
int PhysicsWorld::BodyCount() const { return static_cast<int>(impl->bodies.size() - impl->freeIds.size()); }

// The world-axis box around the shape at its present pose, worked out directly rather than read
// from the broad phase. An unknown id gives default Bounds.
Bounds PhysicsWorld::GetBounds(int body) const {
  Bounds out;
  if (!impl->Valid(body)) return out;
  auto& b = impl->At(body);
  btVector3 lo, hi;
  b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo, hi);
  out.center = FromBt((lo + hi) * 0.5f);
  out.extents = FromBt((hi - lo) * 0.5f);
  return out;
}

std::vector<PhysicsWorld::DebugShape> PhysicsWorld::DebugShapes() const {
  std::vector<DebugShape> out;
  for (auto& b : impl->bodies) {
    if (!b.live) continue;
    btTransform pose = b.object->getWorldTransform() * b.offset.inverse();
    Vector3 p = FromBt(pose.getOrigin());
    Quaternion r = FromBt(pose.getRotation());
    for (auto& s : b.descs) {
      DebugShape d{};
      d.kind = s.shape.kind;
      // Built from the descriptions rather than Bullet's shapes, so the centre-of-mass offset has
      // already been taken out of the pose.
      d.world = Matrix4::TRS(p, r, {1, 1, 1}) * Matrix4::TRS(s.position, s.rotation, {1, 1, 1});
      d.halfExtents = s.shape.halfExtents;
      d.radius = s.shape.radius;
      d.height = s.shape.height;
      d.axis = s.shape.axis;
      d.trigger = b.desc.trigger;
      d.type = b.desc.type;
      // A borrowed pointer: the description's shared pointer owns the mesh, so use it before the
      // body is removed or reshaped.
      d.mesh = s.shape.mesh.get();
      out.push_back(d);
    }
  }
  return out;
}

}  // namespace Platform
