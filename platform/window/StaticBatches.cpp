#include "platform/window/StaticBatches.h"

#include <algorithm>

namespace Platform {

bool StaticBatches::Same(const Record& r, const Piece& p) {
  // Exact comparison: a still object's matrix is worked out the same way every frame, and a
  // NaN never compares equal, so such a piece simply stays unbatched.
  return std::equal(r.model, r.model + 16, p.model) && std::equal(r.color, r.color + 4, p.color) &&
         r.specular == p.specular && r.mesh == p.mesh && r.texture == p.texture;
}

size_t StaticBatches::GroupOf(std::string_view texture, float specular) {
  for (size_t g = 0; g < groups.size(); ++g)
    if (groups[g].texture == texture && groups[g].specular == specular) return g;
  groups.push_back({std::string(texture), specular, {}, false});
  dirty.push_back(0);
  return groups.size() - 1;
}

void StaticBatches::Changed(const Record& r) {
  Change& c = changes.emplace_back();
  c.mesh = r.mesh;
  std::copy(r.model, r.model + 16, c.model);
}

void StaticBatches::Update(const std::vector<Piece>& pieces) {
  ++frame;
  loose.clear();
  current.clear();
  changes.clear();
  std::fill(dirty.begin(), dirty.end(), 0);
  for (const Piece& p : pieces) {
    auto [it, fresh] = records.try_emplace(p.id);
    Record& r = it->second;
    if (fresh || !Same(r, p)) {
      if (r.batched) {  // it leaves its batch now
        dirty[r.group] = 1;
        Changed(r);
      }
      r.mesh.assign(p.mesh);
      r.texture.assign(p.texture);
      std::copy(p.color, p.color + 4, r.color);
      r.specular = p.specular;
      std::copy(p.model, p.model + 16, r.model);
      r.still = 0;
      r.moved = !fresh;
      r.batched = false;
    } else if (r.still < SETTLE_FRAMES) {
      ++r.still;
    }
    r.seen = frame;
    current.push_back(&r);
  }
  // Pieces not drawn this frame (disabled, destroyed, turned transparent) leave their batch.
  for (auto it = records.begin(); it != records.end();) {
    if (it->second.seen == frame) {
      ++it;
      continue;
    }
    if (it->second.batched) {
      dirty[it->second.group] = 1;
      Changed(it->second);
    }
    it = records.erase(it);
  }
  // Groups are made as pieces settle, so a piece whose look keeps changing makes none.
  for (Record* r : current)
    if (Settled(*r) && !r->batched) {
      r->group = GroupOf(r->texture, r->specular);
      dirty[r->group] = 1;
    }
  for (size_t g = 0; g < groups.size(); ++g) {
    groups[g].members.clear();
    groups[g].rebuild = dirty[g] != 0;
  }
  // A group baked again takes in every piece of it that has settled.
  for (Record* r : current)
    if (Settled(*r) && groups[r->group].rebuild && !r->batched) {
      r->batched = true;
      Changed(*r);
    }
  for (size_t i = 0; i < current.size(); ++i)
    (current[i]->batched ? groups[current[i]->group].members : loose).push_back(i);
}

}  // namespace Platform
