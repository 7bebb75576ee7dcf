// The test car of the physics suites: a 1000 kg body on four wheels, the axles 1.5 ahead and
// behind, 0.8 to the sides, its centre of mass 0.3 below the body's middle.
#pragma once
#include <vector>

#include "platform/engine/Engine.h"

namespace TestSupport {

struct Car {
  Platform::GameObject* root;
  Platform::Rigidbody* body;
  std::vector<Platform::WheelCollider*> wheels;  // front left, front right, rear left, rear right
  Car(Platform::Engine& e, Platform::Vector3 at, float yaw = 0) {
    root = e.CreateGameObject("car");
    root->localPosition = at;
    root->localRotation = Platform::Quaternion::Euler(0, yaw, 0);
    root->AddComponent<Platform::BoxCollider>()->size = {1.6f, 0.5f, 3.6f};
    body = root->AddComponent<Platform::Rigidbody>();
    body->mass = 1000;
    body->centerOfMass = {0, -0.3f, 0};
    for (Platform::Vector3 p : {Platform::Vector3{-0.8f, -0.2f, 1.5f}, Platform::Vector3{0.8f, -0.2f, 1.5f}, Platform::Vector3{-0.8f, -0.2f, -1.5f},
                      Platform::Vector3{0.8f, -0.2f, -1.5f}}) {
      Platform::GameObject* w = e.CreateGameObject("wheel", root);
      w->localPosition = p;
      wheels.push_back(w->AddComponent<Platform::WheelCollider>());
    }
  }
  void Motor(float torque) {
    for (auto* w : wheels) w->motorTorque = torque;
  }
  void Brake(float torque) {
    for (auto* w : wheels) w->brakeTorque = torque;
  }
  void Steer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
  int Grounded() const {
    int n = 0;
    for (auto* w : wheels) n += w->IsGrounded() ? 1 : 0;
    return n;
  }
  float Up() const { return Platform::Vector3::Dot(body->GetRotation() * Platform::Vector3{0, 1, 0}, {0, 1, 0}); }
  float Speed() const { return body->GetVelocity().Magnitude(); }
  // Forward speed along the car's own heading.
  float Forward() const { return Platform::Vector3::Dot(body->GetVelocity(), body->GetRotation() * Platform::Vector3{0, 0, 1}); }
};

}  // namespace TestSupport
