/*
 * Drives the batching logic frame by frame with hand-made pieces and checks which are merged,
 * which stay loose and when a batch is rebuilt. Tests edit Prop objects in place; Scene::Frame
 * then lists the drawn ones afresh and hands the list to Update. Groups and loose entries come
 * back as indices into that list, so the query helpers describe the latest Frame and need one to
 * have run. No window is needed.
 */
#include "platform/window/StaticBatches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Platform;

namespace {
// A renderer as the scene drawer sees it each frame.
struct Prop {
  std::string mesh = "box", texture;
  float color[4] = {1, 1, 1, 1};
  float specular = 0.2f;
  float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The matrix is stored column by column, which puts the translation in elements 12 to 14.
  void MoveTo(float x) { model[12] = x; }
};

struct Scene {
  StaticBatches batches;
  std::vector<Prop*> drawn;
  std::vector<StaticBatches::Piece> pieces;
  void Frame() {
    pieces.clear();
    // The address of a Prop is its identity from frame to frame, so a copy of a Prop would count
    // as a new piece.
    for (Prop* p : drawn) pieces.push_back({p, p->mesh, p->texture, p->color, p->specular, p->model});
    batches.Update(pieces);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  bool Batched(const Prop& p) const {
    for (const auto& g : batches.Groups())
      for (size_t i : g.members)
        if (pieces[i].id == &p) return true;
    return false;
  }
  // Not the opposite of Batched: a Prop that was not drawn in the latest frame is in neither list.
  bool Loose(const Prop& p) const {
    for (size_t i : batches.Loose())
      if (pieces[i].id == &p) return true;
    return false;
  }
  // Counts the flags left by the latest Update. After Frames(10) it tells about the tenth frame
  // alone.
  int Rebuilds() const {
    int n = 0;
    for (const auto& g : batches.Groups()) n += g.rebuild ? 1 : 0;
    return n;
  }
  // The pointer is meant for comparison within one frame, since the next Update may change the
  // list it points into.
  const StaticBatches::Group* GroupOf(const Prop& p) const {
    for (const auto& g : batches.Groups())
      for (size_t i : g.members)
        if (pieces[i].id == &p) return &g;
    return nullptr;
  }
};
}  // namespace

TEST(StaticBatches, StillPiecesJoinOneBatchPerTextureAndHighlightOnceTheyHaveSettled) {
  Scene s;
  Prop wall, ground, tree, glossy;
  ground.mesh = "plane";
  tree.texture = "Textures/Wood";
  glossy.specular = 0.8f;
  s.drawn = {&wall, &ground, &tree, &glossy};
  s.Frames(StaticBatches::FIRST_SETTLE_FRAMES);
  for (Prop* p : s.drawn) EXPECT_TRUE(s.Loose(*p));  // not yet: they may still be about to move
  EXPECT_EQ(s.Rebuilds(), 0);
  s.Frame();
  EXPECT_TRUE(s.batches.Loose().empty());
  // Wall and ground share the default texture and highlight; the tree differs by texture and the
  // glossy piece by highlight, which makes three.
  ASSERT_EQ(s.batches.Groups().size(), 3u);
  EXPECT_EQ(s.Rebuilds(), 3);
  EXPECT_EQ(s.GroupOf(wall), s.GroupOf(ground));  // other meshes, same material
  EXPECT_NE(s.GroupOf(wall), s.GroupOf(tree));
  EXPECT_NE(s.GroupOf(wall), s.GroupOf(glossy));
  EXPECT_EQ(s.GroupOf(tree)->texture, "Textures/Wood");
  s.Frames(10);
  EXPECT_EQ(s.Rebuilds(), 0);  // baked once, then left alone
  EXPECT_TRUE(s.Batched(wall) && s.Batched(tree));
}

TEST(StaticBatches, AMovedPieceLeavesAtOnceAndComesBackWhenStillAgain) {
  Scene s;
  Prop car, wall;
  s.drawn = {&car, &wall};
  s.Frames(StaticBatches::SETTLE_FRAMES + 1);
  ASSERT_TRUE(s.Batched(car));
  for (int i = 1; i <= 20; ++i) {  // dragged for a while
    car.MoveTo(0.1f * static_cast<float>(i));
    s.Frame();
    EXPECT_TRUE(s.Loose(car));
    EXPECT_TRUE(s.Batched(wall));
    EXPECT_EQ(s.Rebuilds(), i == 1 ? 1 : 0);  // its batch is baked without it once
    // The batch's picture changed where the car stood when batched, once.
    ASSERT_EQ(s.batches.Changes().size(), i == 1 ? 1u : 0u);
    if (i == 1) {
      // The change holds the old matrix: the car was batched at x = 0 and already stands at 0.1.
      EXPECT_EQ(s.batches.Changes()[0].model[12], 0);
    }
  }
  // Having moved, it waits the longer time before it is merged again.
  s.Frames(StaticBatches::SETTLE_FRAMES - 1);
  EXPECT_TRUE(s.Loose(car));
  EXPECT_TRUE(s.batches.Changes().empty());
  s.Frame();
  EXPECT_TRUE(s.Batched(car));
  EXPECT_EQ(s.Rebuilds(), 1);
  ASSERT_EQ(s.batches.Changes().size(), 1u);  // where it joined
  EXPECT_FLOAT_EQ(s.batches.Changes()[0].model[12], 2);
  EXPECT_EQ(s.batches.Changes()[0].mesh, "box");
}

TEST(StaticBatches, ChangedHiddenOrDestroyedMembersLeaveTheirBatch) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they get the piece
    // and the scene as arguments.
    void (*change)(Prop&, Scene&);
  };
  const Case cases[] = {
      {"colour", [](Prop& p, Scene&) { p.color[1] = 0.5f; }},
      {"mesh", [](Prop& p, Scene&) { p.mesh = "sphere"; }},
      {"texture", [](Prop& p, Scene&) { p.texture = "Textures/Wood"; }},
      {"highlight", [](Prop& p, Scene&) { p.specular = 0.5f; }},
      {"no longer drawn", [](Prop&, Scene& s) { s.drawn.pop_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    Prop wall, piece;
    // The piece must come last, because the "no longer drawn" case removes it with pop_back.
    s.drawn = {&wall, &piece};
    s.Frames(StaticBatches::SETTLE_FRAMES + 1);
    ASSERT_TRUE(s.Batched(piece));
    c.change(piece, s);
    s.Frame();
    EXPECT_FALSE(s.Batched(piece));
    EXPECT_TRUE(s.Batched(wall));
    ASSERT_NE(s.GroupOf(wall), nullptr);
    EXPECT_TRUE(s.GroupOf(wall)->rebuild);
    // A batch of one is kept: the wall does not become loose when its partner leaves.
    EXPECT_EQ(s.GroupOf(wall)->members.size(), 1u);
    ASSERT_EQ(s.batches.Changes().size(), 1u);  // the piece as it was batched
    EXPECT_EQ(s.batches.Changes()[0].mesh, "box");
  }
}

TEST(StaticBatches, ABatchWhoseLastMemberLeavesIsEmptiedAndAPieceWithANaNStaysLoose) {
  Scene s;
  Prop only, broken;
  // NaN is unequal even to itself, so comparing this matrix with last frame's copy cannot show the
  // piece to be still.
  broken.model[13] = std::nanf("");
  s.drawn = {&only, &broken};
  s.Frames(StaticBatches::SETTLE_FRAMES + 5);
  EXPECT_TRUE(s.Batched(only));
  EXPECT_TRUE(s.Loose(broken));
  s.drawn = {&broken};
  s.Frame();
  // The emptied group stays listed with its rebuild flag set, so whoever holds its baked geometry
  // learns that it is now empty.
  ASSERT_EQ(s.batches.Groups().size(), 1u);
  EXPECT_TRUE(s.batches.Groups()[0].rebuild);
  EXPECT_TRUE(s.batches.Groups()[0].members.empty());
}
