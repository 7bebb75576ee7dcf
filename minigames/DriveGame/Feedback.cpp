/*
 * Builds and drives the feedback drawn over the level: the running score and combo, the judgement
 * pop and the result card. Build creates the objects and ends in Reset, which puts them in the
 * state a song starts from. During play SetScore rewrites the two top labels, while Pop starts a
 * judgement that Update then animates by a timer and hides. ShowResult fills the card, shows it
 * and hides the rest until the next Reset. The labels are held by handles and tested before use,
 * so one that is gone is skipped.
 */
#include "minigames/DriveGame/Feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Layers.h"
#include "ui/views/UIText.h"

namespace DriveGame {

using Platform::Engine;
using Platform::GameObject;
using Platform::Text;
using Platform::Vector2;
using Music::HitResult;

namespace {

GameObject* Node(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
  GameObject* o = Engine::Current().CreateGameObject(name, parent);
  o->layer = Platform::NameToLayer("UI");
  auto* r = o->AddComponent<Platform::RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->anchoredPosition = position;
  r->sizeDelta = size;
  return o;
}

// Best fit may shrink the text to half the asked size, so a label of 56 can go down to 28 to hold
// a long translation.
Text* Label(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
            float fontSize, Platform::Color color = {1, 1, 1, 1}) {
  auto* t = Node(parent, name, anchorMin, anchorMax, position, size)->AddComponent<Text>();
  t->fontSize = fontSize;
  t->color = color;
  t->materialName = "shadow";
  t->bestFit = true;
  t->minFontSize = fontSize * 0.5f;
  t->maxFontSize = fontSize;
  return t;
}

// Wraps the id in the UI's template syntax and has it expanded: DRIVE_COMBO is passed on as
// "[/s.DRIVE_COMBO]".
std::string Localized(const std::string& id) { return UI::ExpandTemplate("[/s." + id + "]"); }

}  // namespace

void PlayFeedback::Build() {
  GameObject* root = GetGameObject();
  root->layer = Platform::NameToLayer("UI");
  auto* canvas = root->AddComponent<Platform::Canvas>();
  canvas->sortingOrder = SORTING_ORDER;
  // Below the HUD's bar and title, clear of its buttons.
  scoreText = Label(root, "Score", {0.5f, 1}, {0.5f, 1}, {0, -300}, {400, 70}, 56);
  comboText = Label(root, "Combo", {0.5f, 1}, {0.5f, 1}, {0, -360}, {400, 50}, 36, {1, 0.85f, 0.3f, 1});
  popText = Label(root, "Judgement", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {500, 90}, 64);
  popText->GetGameObject()->SetActive(false);

  GameObject* c = Node(root, "ResultCard", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {560, 520});
  auto* panel = c->AddComponent<Platform::Image>();
  panel->color = {0.06f, 0.09f, 0.16f, 0.88f};
  panel->raycastTarget = false;
  // The card's lines are anchored across its whole width, so their -40 is relative to it: 560 - 40
  // leaves 520.
  cardTitle = Label(c, "Title", {0, 1}, {1, 1}, {0, -55}, {-40, 70}, 44);
  cardRank = Label(c, "Rank", {0, 1}, {1, 1}, {0, -170}, {-40, 150}, 140, {1, 0.85f, 0.3f, 1});
  cardScore = Label(c, "Score", {0, 1}, {1, 1}, {0, -295}, {-40, 60}, 40);
  cardAccuracy = Label(c, "Accuracy", {0, 1}, {1, 1}, {0, -360}, {-40, 60}, 40);
  cardBest = Label(c, "Best", {0, 1}, {1, 1}, {0, -440}, {-40, 60}, 40, {0.55f, 0.9f, 1, 1});
  card = c;
  Reset();
}

// Leaves pops, popTimer and lastPop as they were. Hiding the pop is enough, because Update skips a
// hidden one and Pop restarts the timer.
void PlayFeedback::Reset() {
  if (GameObject* c = card.Get()) c->SetActive(false);
  if (Text* t = popText.Get()) t->GetGameObject()->SetActive(false);
  for (auto* h : {&scoreText, &comboText})
    if (Text* t = h->Get()) t->GetGameObject()->SetActive(true);
  SetScore(0, 0);
}

void PlayFeedback::SetScore(int score, int combo) {
  if (Text* t = scoreText.Get()) t->text = std::to_string(score);
  if (Text* t = comboText.Get()) {
    // A streak shows from its second note on.
    t->text = combo >= 2 ? Localized("DRIVE_COMBO") + " x" + std::to_string(combo) : "";
  }
}

Platform::Color PlayFeedback::ColorOf(HitResult result) {
  switch (result) {
    case HitResult::Good: return {0.35f, 1, 0.45f, 1};
    case HitResult::Normal: return {0.4f, 0.75f, 1, 1};
    default: return {1, 0.3f, 0.3f, 1};
  }
}

const char* PlayFeedback::TextIdOf(HitResult result) {
  switch (result) {
    case HitResult::Good: return "DRIVE_GOOD";
    case HitResult::Normal: return "DRIVE_NORMAL";
    default: return "DRIVE_MISS";
  }
}

void PlayFeedback::Pop(HitResult result) {
  Text* t = popText.Get();
  if (!t) return;
  lastPop = result;
  ++pops;
  // Restarting the timer lets a new judgement replace one that is still on screen.
  popTimer = 0;
  t->text = Localized(TextIdOf(result));
  t->color = ColorOf(result);
  t->GetGameObject()->SetActive(true);
  // Update ignores an inactive pop, so the object has to be switched on first. The zero step then
  // sets the starting pose at once: scale 1.35, y -120, full alpha.
  Update(0);
}

void PlayFeedback::Update(float dt) {
  Text* t = popText.Get();
  if (!t || !t->GetGameObject()->IsActiveSelf()) return;
  popTimer += dt;
  if (popTimer >= POP_TIME) {
    t->GetGameObject()->SetActive(false);
    return;
  }
  // Springs up, then rises and fades.
  float f = popTimer / POP_TIME;
  // The scale decays from 1.35 towards 1; at half time f is 0.5 and s is 1 + 0.35 * e^-5, about
  // 1.002.
  float s = 1 + 0.35f * std::exp(-f * 10);
  t->GetGameObject()->localScale = {s, s, 1};
  if (auto* r = t->GetGameObject()->GetComponent<Platform::RectTransform>()) r->anchoredPosition = {0, -120 + 60 * f};
  Platform::Color c = ColorOf(lastPop);
  // Opaque for the first 60% of the time (0.36 s), then a straight fade: f = 0.8 gives an alpha of
  // 0.5.
  c.a = f < 0.6f ? 1 : 1 - (f - 0.6f) / 0.4f;
  t->color = c;
}

void PlayFeedback::ShowResult(const SongResult& r) {
  GameObject* c = card.Get();
  if (!c) return;
  char accuracy[32];
  // The fraction becomes a percentage with one decimal: 0.934 prints as "93.4%".
  std::snprintf(accuracy, sizeof accuracy, "%.1f%%", r.accuracy * 100);
  if (Text* t = cardTitle.Get()) t->text = Localized("DRIVE_RESULT_TITLE");
  if (Text* t = cardRank.Get()) t->text = r.rank;
  if (Text* t = cardScore.Get()) t->text = Localized("DRIVE_SCORE") + " " + std::to_string(r.score);
  if (Text* t = cardAccuracy.Get()) t->text = Localized("DRIVE_ACCURACY") + " " + accuracy;
  if (Text* t = cardBest.Get())
    t->text = r.isBestScore ? Localized("DRIVE_NEW_BEST") : Localized("DRIVE_BEST") + " " + std::to_string(r.best);
  c->SetActive(true);
  // The card carries the score now.
  for (auto* h : {&popText, &scoreText, &comboText})
    if (Text* t = h->Get()) t->GetGameObject()->SetActive(false);
}

bool PlayFeedback::IsShowingResult() const {
  GameObject* c = card.Get();
  return c && c->IsActiveSelf();
}

}  // namespace DriveGame
