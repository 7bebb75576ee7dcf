#pragma once
// Authoring components placed next to a track: they lay out the waypoint children a track's scene
// is saved with. The game logic never runs them; a tool or a test calls Generate.
#include <vector>

#include "platform/engine/Engine.h"

namespace RoadCrash {

using Platform::Handle;
using Platform::Vector3;

// Replaces the children of `root` by one waypoint at each point, each facing the next.
void PlaceWaypoints(Platform::GameObject& root, const std::vector<Vector3>& points);

class CircleWaypointGenerator : public Platform::Component {
 public:
  float radius = 10;
  Vector3 centerPos;
  float startAngle = 0, endAngle = 360, startY = 0, endY = 0;  // degrees, world units
  int numPoints = 36;
  static void Describe(Platform::Fields<CircleWaypointGenerator>& f) {
    f("radius", &CircleWaypointGenerator::radius)("centerPos", &CircleWaypointGenerator::centerPos)(
        "startAngle", &CircleWaypointGenerator::startAngle)("endAngle", &CircleWaypointGenerator::endAngle)(
        "startY", &CircleWaypointGenerator::startY)("endY", &CircleWaypointGenerator::endY)(
        "numPoints", &CircleWaypointGenerator::numPoints);
  }
  // The object's children become the waypoints.
  void Generate();
};

class EllipseWaypointGenerator : public Platform::Component {
 public:
  float a = 10, b = 5;  // half-axes along x and z
  Vector3 centerPos;
  float startAngle = 0, endAngle = 360, startY = 0, endY = 0;
  int numPoints = 36;
  static void Describe(Platform::Fields<EllipseWaypointGenerator>& f) {
    f("a", &EllipseWaypointGenerator::a)("b", &EllipseWaypointGenerator::b)("centerPos", &EllipseWaypointGenerator::centerPos)(
        "startAngle", &EllipseWaypointGenerator::startAngle)("endAngle", &EllipseWaypointGenerator::endAngle)(
        "startY", &EllipseWaypointGenerator::startY)("endY", &EllipseWaypointGenerator::endY)(
        "numPoints", &EllipseWaypointGenerator::numPoints);
  }
  void Generate();
};

class StraightWaypointGenerator : public Platform::Component {
 public:
  Vector3 startPos, endPos{0, 0, 10};
  int numPoints = 2;
  static void Describe(Platform::Fields<StraightWaypointGenerator>& f) {
    f("startPos", &StraightWaypointGenerator::startPos)("endPos", &StraightWaypointGenerator::endPos)(
        "numPoints", &StraightWaypointGenerator::numPoints);
  }
  void Generate();
};

// A piece of track whose waypoints are the children of waypointRoot, from start to end.
class Segment : public Platform::Component {
 public:
  Handle<Platform::GameObject> waypointRoot;
  static void Describe(Platform::Fields<Segment>& f) { f("waypointRoot", &Segment::waypointRoot); }
  Platform::GameObject* GetStartPoint() const;  // the first waypoint, or null
  Platform::GameObject* GetEndPoint() const;    // the last waypoint, or null
};

// Lays segment templates end to end and gathers their waypoints under waypointRoot.
class TrackGenerator : public Platform::Component {
 public:
  struct SegmentData {
    Platform::TemplateRef segmentTemplate;  // a template with a Segment
    int count = 1;
    bool flipX = false;  // mirrored: a left bend from a right one
    static void Describe(Platform::Fields<SegmentData>& f) {
      f("template", &SegmentData::segmentTemplate)("count", &SegmentData::count)("flipX", &SegmentData::flipX);
    }
  };
  static constexpr int MAX_SEGMENTS = 512;  // pieces laid at the most, however large the counts
  Handle<Platform::GameObject> waypointRoot;
  std::vector<SegmentData> segments;
  static void Describe(Platform::Fields<TrackGenerator>& f) {
    f("waypointRoot", &TrackGenerator::waypointRoot)("segments", &TrackGenerator::segments);
  }
  void Generate();
};

// Marks an object whose children the editor view draws as spheres of radius 1; nothing in the game.
class WaypointDrawer : public Platform::Component {
 public:
  static void Describe(Platform::Fields<WaypointDrawer>&) {}
};

}  // namespace RoadCrash
