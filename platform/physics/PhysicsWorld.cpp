#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <functional>

namespace Platform {

namespace {
btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
  switch (d.kind) {
    case ShapeKind::SPHERE: return std::make_unique<btSphereShape>(d.radius);
    case ShapeKind::CAPSULE: return std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2 * d.radius));
    case ShapeKind::BOX: break;
  }
  return std::make_unique<btBoxShape>(ToBt(d.halfExtents));
}
}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  struct Body {
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    int layer = 0;
    void* userData = nullptr;
  };
  std::vector<Body> bodies;
  std::vector<int> freeIds;
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  for (auto& b : impl->bodies)
    if (b.object) impl->world.removeCollisionObject(b.object.get());
}

int PhysicsWorld::AddBody(const ShapeDesc& shape, Vector3 position, Quaternion rotation, int layer, void* userData) {
  int id;
  if (!impl->freeIds.empty()) {
    id = impl->freeIds.back();
    impl->freeIds.pop_back();
  } else {
    id = static_cast<int>(impl->bodies.size());
    impl->bodies.emplace_back();
  }
  auto& b = impl->bodies[static_cast<size_t>(id)];
  b.shape = MakeShape(shape);
  b.object = std::make_unique<btCollisionObject>();
  b.object->setCollisionShape(b.shape.get());
  b.object->setUserIndex(id);
  b.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  b.layer = layer;
  b.userData = userData;
  btTransform t(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBt(position));
  b.object->setWorldTransform(t);
  impl->world.addCollisionObject(b.object.get(), 1, -1);
  return id;
}

void PhysicsWorld::RemoveBody(int body) {
  if (body < 0 || body >= static_cast<int>(impl->bodies.size())) return;
  auto& b = impl->bodies[static_cast<size_t>(body)];
  if (!b.object) return;
  impl->world.removeCollisionObject(b.object.get());
  b = {};
  impl->freeIds.push_back(body);
}

void PhysicsWorld::SetPose(int body, Vector3 position, Quaternion rotation) {
  auto& b = impl->bodies.at(static_cast<size_t>(body));
  if (!b.object) return;
  b.object->setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), ToBt(position)));
  impl->world.updateSingleAabb(b.object.get());
}

void PhysicsWorld::SetShape(int body, const ShapeDesc& shape) {
  auto& b = impl->bodies.at(static_cast<size_t>(body));
  if (!b.object) return;
  impl->world.removeCollisionObject(b.object.get());
  b.shape = MakeShape(shape);
  b.object->setCollisionShape(b.shape.get());
  impl->world.addCollisionObject(b.object.get(), 1, -1);
}

void PhysicsWorld::SetLayer(int body, int layer) { impl->bodies.at(static_cast<size_t>(body)).layer = layer; }

namespace {
struct AllHits : btCollisionWorld::RayResultCallback {
  std::function<bool(int)> accept;
  btVector3 from, to;
  std::vector<std::pair<float, std::pair<int, btVector3>>> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return accept(obj->getUserIndex());
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({float(r.m_hitFraction), {r.m_collisionObject->getUserIndex(), n}});
    return m_closestHitFraction;  // keep collecting every hit
  }
};
}  // namespace

std::vector<PhysicsHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) const {
  AllHits cb;
  cb.accept = [&](int id) {
    if (id < 0 || id >= static_cast<int>(impl->bodies.size())) return false;
    return ((layerMask >> impl->bodies[static_cast<size_t>(id)].layer) & 1u) != 0;
  };
  cb.from = ToBt(ray.origin);
  cb.to = ToBt(ray.origin + ray.direction * maxDistance);
  impl->world.rayTest(cb.from, cb.to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<PhysicsHit> out;
  for (auto& [frac, h] : cb.hits) {
    PhysicsHit hit;
    hit.body = h.first;
    hit.userData = impl->bodies[static_cast<size_t>(h.first)].userData;
    hit.distance = frac * maxDistance;
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = FromBt(h.second);
    out.push_back(hit);
  }
  return out;
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, PhysicsHit& hit) const {
  auto all = RaycastAll(ray, maxDistance, layerMask);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

void PhysicsWorld::Step(float dt) {
  if (dt > 0) impl->world.stepSimulation(dt, 0);
}

int PhysicsWorld::BodyCount() const {
  return static_cast<int>(impl->bodies.size() - impl->freeIds.size());
}

}  // namespace Platform
