/*
 * Builds and applies rotations and matrices, and does the box, smoothing and angle arithmetic.
 * Products read right to left: in a * b the right side acts first, which Euler relies on for its
 * order. Rotating a vector takes a unit quaternion for granted, so Slerp ends in Normalized. No
 * function here keeps state: the velocity that SmoothDamp updates belongs to the caller, who must
 * pass it back on the next call.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Platform {

Quaternion Quaternion::Euler(Vector3 d) {
  // q = qy * qx * qz: roll about z first, then pitch about x, then yaw about y.
  Quaternion qx = AngleAxis(d.x, {1, 0, 0});
  Quaternion qy = AngleAxis(d.y, {0, 1, 0});
  Quaternion qz = AngleAxis(d.z, {0, 0, 1});
  return qy * qx * qz;
}

// A quaternion holds half the angle: 90 degrees about y gives h = 45 degrees and (0, 0.707, 0,
// 0.707). The axis may have any non-zero length.
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float h = degrees * DEG2RAD * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

// Gives the rotation that turns +z to forward and +y as near to up as it can. A zero forward gives
// identity.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.Magnitude() < 1e-6f) return Identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // When up is parallel to forward their cross product vanishes, so x serves as the right axis and
  // the basis stays valid.
  if (r.Magnitude() < 1e-6f) r = {1, 0, 0};
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves first for a component that is not close to zero, as the others are divided
  // by it. A half turn about y has the diagonal (-1, 1, -1), so tr = -1 and the m11 branch runs: s
  // = 4 and y = 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q;
}

// Brings an angle into [0, 360): -30 becomes 330. Rounding noise just under a full turn, such as
// 359.9997, reads as 0.
static float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f) a = 0;
  return a;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): yaw (y), pitch (x), roll (z).
  float sinp = 2 * (w * x - y * z);
  // Rounding can push sinp past 1 or -1, where asin gives NaN, so pitch is pinned to a quarter
  // turn there.
  float pitch = std::fabs(sinp) >= 1 ? std::copysign(PI / 2, sinp) : std::asin(sinp);
  float yaw = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
  float roll = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
  return {WrapDegrees(pitch * RAD2DEG), WrapDegrees(yaw * RAD2DEG), WrapDegrees(roll * RAD2DEG)};
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
  return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
          w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

// Rotates v without building a matrix; a quaternion that is not of unit length would also scale
// it. For a quarter turn about y and v = (0, 0, 1), t is (1.414, 0, 0) and the sum is (1, 0, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

// The columns are the rotated axes times their scale, then the translation, so a point is scaled
// first, rotated next and moved last.
Matrix4 Matrix4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4 out;
  Vector3 cx = r * Vector3{1, 0, 0} * s.x;
  Vector3 cy = r * Vector3{0, 1, 0} * s.y;
  Vector3 cz = r * Vector3{0, 0, 1} * s.z;
  float v[16] = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1};
  for (int i = 0; i < 16; ++i) out.m[i] = v[i];
  return out;
}

Matrix4 Matrix4::Perspective(float fovY, float aspect, float zNear, float zFar) {
  Matrix4 p;
  float f = 1.0f / std::tan(fovY * DEG2RAD * 0.5f);
  // A new Matrix4 is the identity; its last element must go to 0 so that w becomes -z alone.
  for (float& e : p.m) e = 0;
  p.At(0, 0) = f / aspect;
  p.At(1, 1) = f;
  p.At(2, 2) = (zFar + zNear) / (zNear - zFar);
  p.At(2, 3) = 2 * zFar * zNear / (zNear - zFar);
  // The camera looks down -z, so w = -z is the distance ahead. After the divide, zNear lands on -1
  // and zFar on 1.
  p.At(3, 2) = -1;
  return p;
}

// Maps the box to [-1, 1] on each axis: with l = 0 and r = 800, x = 0 goes to -1 and x = 800 to 1.
// The bottom row stays as in the identity, so w is unchanged.
Matrix4 Matrix4::Orthographic(float l, float r, float b, float t, float n, float f) {
  Matrix4 p;
  p.At(0, 0) = 2 / (r - l);
  p.At(1, 1) = 2 / (t - b);
  p.At(2, 2) = -2 / (f - n);
  p.At(0, 3) = -(r + l) / (r - l);
  p.At(1, 3) = -(t + b) / (t - b);
  p.At(2, 3) = -(f + n) / (f - n);
  return p;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(r, k) * o.At(k, c);
      out.At(r, c) = s;
    }
  return out;
}

Vector4 Matrix4::operator*(Vector4 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
          At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
          At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  // Keeps a point with w at zero from causing a division by zero.
  float w = std::fabs(r.w) > 1e-12f ? r.w : 1e-12f;
  return {r.x / w, r.y / w, r.z / w};
}

// Skips the divide, so it suits matrices whose bottom row is 0, 0, 0, 1, such as those from TRS.
Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  return {r.x, r.y, r.z};
}

Vector3 Matrix4::MultiplyVector(Vector3 v) const {
  // With w = 0 the translation drops out, while rotation and scale still apply.
  Vector4 r = *this * Vector4{v.x, v.y, v.z, 0};
  return {r.x, r.y, r.z};
}

Matrix4 Matrix4::Inverse() const {
  // Cofactor expansion; matrices here are small and inverted rarely (cameras, picking).
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4 out;
  // A matrix that can't be inverted yields the identity. Very small scales count as such too: 1e-7
  // on three axes gives a determinant of 1e-21.
  if (std::fabs(det) < 1e-20f) return out;
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
  return out;
}


Quaternion Quaternion::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {  // the shorter way round
    // q and -q are the same rotation, so flipping one picks the shorter arc without changing the
    // end pose.
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  if (d > 0.9995f) {  // nearly the same: a straight blend is exact enough and avoids 0/0
    wa = 1 - t;
    wb = t;
  } else {
    float theta = std::acos(d), s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  // The straight blend falls slightly short of unit length, which the final normalisation
  // restores.
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

bool Bounds::Contains(Vector3 p) const {
  Vector3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Works on the corners, then rebuilds centre and extents: a box from -1 to 1 that takes in x = 3
// gets centre 1 and extent 2. A default box already holds the origin.
void Bounds::Encapsulate(Vector3 p) {
  Vector3 lo = Min(), hi = Max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  // The closed form of a critically damped spring, approximated as in Game Programming Gems 4.
  smoothTime = std::max(0.0001f, smoothTime);
  // Leaves velocity untouched and keeps the division by deltaTime further down from meeting zero.
  if (deltaTime <= 0) return current;
  float omega = 2 / smoothTime;
  float x = omega * deltaTime;
  // Stands in for exp(-x): at x = 1 it gives 1 / 2.715 = 0.368.
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  // The speed limit works by shortening the distance to cover: maxSpeed 10 with smoothTime 0.5
  // pulls from at most 5 units away.
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  float goal = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float out = goal + (change + temp) * decay;
  // Never step past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    // out equals target by now, so velocity becomes 0 and the next call starts from rest.
    velocity = (out - target) / deltaTime;
  }
  return out;
}

// The axes are smoothed one by one, so maxSpeed limits each component and not the vector's length.
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
  return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
          SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
          SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

// From 350 to 10 the remainder is -340, which becomes 20. Exactly half a turn is reported as 180,
// not -180.
float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace Platform
