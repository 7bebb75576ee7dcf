/*
 * Fills a root object with waypoint children, from a circle, an ellipse, a straight line or a
 * chain of track pieces. Each Generate first works out a list of points and then hands it to
 * PlaceWaypoints, which destroys the old children before it creates new ones. Hand-made changes to
 * those children are therefore lost on the next run.
 */
#include "minigames/RoadCrash/Authoring.h"

#include "minigames/RoadCrash/track/Generators.h"

namespace RoadCrash {

using Platform::Engine;
using Platform::GameObject;
using Platform::Quaternion;

void PlaceWaypoints(GameObject& root, const std::vector<Vector3>& points) {
  // The pointers are gathered first so that the destroying loop doesn't walk the child list while
  // it changes.
  std::vector<GameObject*> old;
  for (const auto& child : root.GetChildren()) old.push_back(child.get());
  for (GameObject* o : old) Engine::Current().DestroyNow(o);
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* w = Engine::Current().CreateGameObject("Waypoint" + std::to_string(i), &root);
    w->SetPosition(points[i]);
    // The index wraps, so the last waypoint faces the first. Height is dropped to keep the
    // waypoints upright, and a point directly above or on its neighbour gets no rotation, as it
    // has no direction to face.
    Vector3 d = points[(i + 1) % n] - points[i];
    d.y = 0;
    if (d.Magnitude() > 1e-6f) w->SetRotation(Quaternion::LookRotation(d));
  }
}

void CircleWaypointGenerator::Generate() {
  PlaceWaypoints(*GetGameObject(), Track::CirclePoints(radius, centerPos, startAngle, endAngle, startY, endY, numPoints));
}

void EllipseWaypointGenerator::Generate() {
  PlaceWaypoints(*GetGameObject(), Track::EllipsePoints(a, b, centerPos, startAngle, endAngle, startY, endY, numPoints));
}

void StraightWaypointGenerator::Generate() {
  PlaceWaypoints(*GetGameObject(), Track::StraightPoints(startPos, endPos, numPoints));
}

GameObject* Segment::GetStartPoint() const {
  GameObject* root = waypointRoot.Get();
  return root && !root->GetChildren().empty() ? root->GetChildren().front().get() : nullptr;
}

GameObject* Segment::GetEndPoint() const {
  GameObject* root = waypointRoot.Get();
  return root && !root->GetChildren().empty() ? root->GetChildren().back().get() : nullptr;
}

void TrackGenerator::Generate() {
  GameObject* root = waypointRoot.Get();
  if (!root) return;
  std::vector<Vector3> points;
  Vector3 at = GetGameObject()->GetPosition();
  Quaternion heading = GetGameObject()->GetRotation();
  int laid = 0;
  for (const SegmentData& s : segments) {
    if (!s.segmentTemplate) continue;
    // The laid counter runs on across all entries, so MAX_SEGMENTS limits the whole track and not
    // each entry.
    for (int k = 0; k < s.count && laid < MAX_SEGMENTS; ++k, ++laid) {
      GameObject* piece = Engine::Current().Instantiate(*s.segmentTemplate.asset, at, heading, nullptr);
      if (s.flipX) piece->localScale.x = -piece->localScale.x;
      Segment* segment = piece->GetComponent<Segment>();
      GameObject* start = segment ? segment->GetStartPoint() : nullptr;
      GameObject* end = segment ? segment->GetEndPoint() : nullptr;
      if (start && end) {
        // The piece's start lies on the end of the one before: every waypoint but its last
        // (which the next piece starts on) joins the track.
        const Vector3 shift = at - start->GetPosition();
        const auto& children = segment->waypointRoot->GetChildren();
        // Writing i + 1 < size avoids the unsigned wrap that size - 1 would give on an empty list.
        for (size_t i = 0; i + 1 < children.size(); ++i) points.push_back(children[i]->GetPosition() + shift);
        at = end->GetPosition() + shift;
        heading = end->GetRotation();
      }
      // The piece serves only to be measured; its points have been copied by now.
      Engine::Current().DestroyNow(piece);
    }
  }
  // The final piece's end is not among the points, which suits a track that closes on its own
  // start. With no usable segments the list is empty and the root is left without children.
  PlaceWaypoints(*root, points);
}

}  // namespace RoadCrash
