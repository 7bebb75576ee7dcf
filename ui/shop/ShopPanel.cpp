/*
 * Runs the shop's item grid: it splits a category into pages, builds the buttons of the open page
 * and carries out selecting, buying and equipping. A click reaches the button's SelectItem, which
 * stores purchases and equipped items in the catalogue and then tells its panel; the panel informs
 * the shop view and brings the other buttons into line. The panel's Init has to run first, because
 * it sets the page size and the equipped item the rest works from. Buttons live only as long as
 * their page, so the selected and equipped items are kept in the panel.
 */
#include <algorithm>

#include "ui/shop/ShopView.h"

using Platform::Engine;
using Shop::StatusType;

namespace {
ShopCatalogue* Catalogue() { return ShopCatalogue::Find(); }
int Cash() {
  GameApplication* app = GameApplication::Find();
  return app ? app->GetCashAmount() : 0;
}
bool IsSkinCategory(const ShopItemData* d) { return d && d->categoryName.find("skin") != std::string::npos; }
}  // namespace

// ---- status panels ----

void ShopItemStatusPanel::Init(const ShopItemData* item) {
  if (Platform::Text* t = costText.Get()) t->text = item ? std::to_string(item->cost) : "";
}

// ---- item buttons ----

void ShopItemButton::Describe(Platform::Fields<ShopItemButton>& f) {
  f("highlightImages", &ShopItemButton::highlightImages)("button", &ShopItemButton::button)(
      "normalColor", &ShopItemButton::normalColor)("selectedColor", &ShopItemButton::selectedColor)(
      "activeObject", &ShopItemButton::activeObject)("statusPanels", &ShopItemButton::statusPanels)(
      "normalIcon", &ShopItemButton::normalIcon)("skinIcon", &ShopItemButton::skinIcon);
  f.Method("SelectItem", &ShopItemButton::SelectItem);
}

void ShopItemButton::Init(ShopCategoryPanel* owner, const ShopItemData* item, bool active, bool selected) {
  panel = owner;
  data = item;
  // The template's own values are not the item's: force the first SetActive/SetSelected through.
  isActive = !active;
  SetActive(active);
  isSelected = !selected;
  SetSelected(selected);
  // A skin keeps the sprite of its own icon and differs only by tint, while other items load their
  // sprite into the normal icon. The variable holds whichever of the two is visible, so the colour
  // lands on that one.
  Platform::Image* shown = nullptr;
  if (IsSkinCategory(item)) {
    if (Platform::Image* s = skinIcon.Get()) s->GetGameObject()->SetActive(true), shown = s;
    if (Platform::Image* n = normalIcon.Get()) n->GetGameObject()->SetActive(false);
  } else {
    if (Platform::Image* n = normalIcon.Get()) {
      n->GetGameObject()->SetActive(true);
      n->sprite = item->iconPath;
      shown = n;
    }
    if (Platform::Image* s = skinIcon.Get()) s->GetGameObject()->SetActive(false);
  }
  if (shown) shown->color = item->iconColor;
  // SetSelected above may already have switched a status panel on. All panels go off here, and
  // with the status back at NONE the UpdateStatusPanel below sees a change and shows the right
  // one; otherwise it could find the status unchanged and leave its panel hidden.
  statusType = StatusType::NONE;
  for (auto& p : statusPanels)
    if (ShopItemStatusPanel* sp = p.Get()) sp->SetActive(false);
  canChange = item->category && item->category->canChange;
  UpdateStatusPanel();
}

void ShopItemButton::SetActive(bool value) {
  if (isActive == value) return;
  isActive = value;
  if (Platform::GameObject* o = activeObject.Get()) o->SetActive(value);
}

void ShopItemButton::SetSelected(bool value) {
  if (isSelected == value) return;
  isSelected = value;
  for (auto& h : highlightImages)
    if (Platform::Image* i = h.Get()) i->color = value ? selectedColor : normalColor;
  // Selection is part of the status, for example CASH becomes CASH_SELECTED, so another panel may
  // be due.
  if (data) UpdateStatusPanel();
}

// Worked out afresh from the catalogue and the current cash, whereas statusType is the status last
// shown. The item must be set, since its currency and cost are read unchecked.
StatusType ShopItemButton::GetStatusType() const {
  ShopCatalogue* c = Catalogue();
  bool owned = c && c->HasShopItem(data);
  return Shop::GetStatusType(owned, data->currency, Cash(), data->cost, isSelected);
}

void ShopItemButton::UpdateStatusPanel() {
  StatusType s = GetStatusType();
  // The status value is the index into statusPanels, so the list's order must follow the enum:
  // CASH_NOT_ENOUGH_SELECTED is 4 and takes the fifth entry. NONE, or a list that is too short,
  // gives no panel.
  auto panelOf = [this](StatusType t) -> ShopItemStatusPanel* {
    size_t i = static_cast<size_t>(t);
    return t != StatusType::NONE && i < statusPanels.size() ? statusPanels[i].Get() : nullptr;
  };
  if (s != statusType) {
    if (ShopItemStatusPanel* old = panelOf(statusType)) old->SetActive(false);
    statusType = s;
    if (ShopItemStatusPanel* now = panelOf(s)) now->SetActive(true);
  }
  if (ShopItemStatusPanel* now = panelOf(s)) now->Init(data);
  // In a category without an equipped slot every owned item counts as in use.
  if (!canChange && (s == StatusType::OWNED || s == StatusType::OWNED_SELECTED))
    if (Platform::GameObject* o = activeObject.Get()) o->SetActive(true), isActive = true;
}

// The first click selects and previews an item, and equips it if it is owned and the category has
// an equipped slot. A further click on the selected item buys it.
void ShopItemButton::SelectItem() {
  Services::PlaySound("SFX_SELECT");
  if (!data || !panel) return;
  ShopCatalogue* cat = Catalogue();
  if (!isSelected) {
    // This has to come before the check for OWNED_SELECTED, because it is SetSelected that moves
    // statusType from OWNED to OWNED_SELECTED.
    SetSelected(true);
    panel->NotifySelectItem(data);
    if (statusType == StatusType::OWNED_SELECTED && canChange) {
      if (cat) cat->SaveShopActiveItem(data);
      panel->NotifySwitchItem(data);
    }
    return;
  }
  // The shown status is refreshed only on certain events, so the cash is compared again before any
  // is taken.
  if (statusType != StatusType::CASH_SELECTED || Cash() < data->cost) return;
  GameApplication* app = GameApplication::Find();
  if (!app || !cat) return;
  // Both the payment and the ownership must be in place before NotifyBuyItem, which recomputes the
  // statuses. With 500 cash and a cost of 300, this button turns OWNED_SELECTED and an unowned
  // item at 250 turns CASH_NOT_ENOUGH, as 200 is left.
  app->AddCash(-data->cost, false);
  cat->SaveShopItemData(data, true);
  panel->NotifyBuyItem(data);
  // Without an equipped slot the item is marked directly. NotifySwitchItem would take the mark
  // away from the other owned items.
  if (!canChange) {
    if (Platform::GameObject* o = activeObject.Get()) o->SetActive(true);
    isActive = true;
    return;
  }
  cat->SaveShopActiveItem(data);
  panel->NotifySwitchItem(data);
}

// ---- category panel ----

void ShopCategoryPanel::Describe(Platform::Fields<ShopCategoryPanel>& f) {
  f("shopView", &ShopCategoryPanel::shopView)("itemTemplate", &ShopCategoryPanel::itemTemplate)(
      "emptyItemTemplate", &ShopCategoryPanel::emptyItemTemplate)("pageButtonTemplate",
                                                                   &ShopCategoryPanel::pageButtonTemplate)(
      "itemRoot", &ShopCategoryPanel::itemRoot)("pageButtonRoot", &ShopCategoryPanel::pageButtonRoot)(
      "leftButtonObject", &ShopCategoryPanel::leftButtonObject)("rightButtonObject",
                                                                 &ShopCategoryPanel::rightButtonObject)(
      "pageButtonActive", &ShopCategoryPanel::pageButtonActive)("pageButtonInactive",
                                                                 &ShopCategoryPanel::pageButtonInactive);
  f.Method("NextPage", &ShopCategoryPanel::NextPage).Method("PrevPage", &ShopCategoryPanel::PrevPage);
}

// The last page of each category, by category name. It is held by the engine and not by the panel,
// so that it does not depend on one panel's lifetime.
std::map<std::string, int>& ShopCategoryPanel::PageCache() {
  struct Cache {
    std::map<std::string, int> pages;
  };
  return Engine::Current().Singleton<Cache>().pages;
}

void ShopCategoryPanel::Init(const ShopCategoryData* category) {
  int perRow = 3;
  Platform::GameObject* grid = itemRoot.Get();
  auto* layout = grid ? grid->GetComponent<Platform::GridLayoutGroup>() : nullptr;
  auto* rect = grid ? grid->GetComponent<Platform::RectTransform>() : nullptr;
  if (layout && rect)
    perRow = Shop::ItemsPerRow(rect->Size().x, layout->paddingLeft + layout->paddingRight, layout->cellSpacing.x,
                               layout->cellSize.x);
  // A page is two rows. With the fallback of 3 per row, used when the grid has no layout or
  // rectangle, that makes 6 items.
  maxItemPerPage = 2 * perRow;
  ShopCatalogue* cat = Catalogue();
  // Set before PopulateItems, which looks for the equipped item to choose the opening page. It
  // also starts out as the selected one.
  shopActiveData = shopSelectedData = cat && category ? cat->GetShopActiveItem(category->name) : nullptr;
  PopulateItems(category);
}

void ShopCategoryPanel::PopulateItems(const ShopCategoryData* category) {
  data = category;
  ShopCatalogue* cat = Catalogue();
  const auto* list = cat && category ? cat->GetShopItemList(category->name) : nullptr;
  if (!list) return;
  int count = static_cast<int>(list->size());
  totalPage = Shop::PageCount(count, maxItemPerPage);
  for (auto& h : pageButtonImages)
    if (Platform::Image* i = h.Get()) Engine::Current().Destroy(i->GetGameObject());
  pageButtonImages.clear();
  auto dot = pageButtonTemplate.empty() ? nullptr : Engine::Current().GetResources().LoadTemplate(pageButtonTemplate);
  for (int i = 0; dot && i < totalPage; ++i) {
    Platform::GameObject* o = Engine::Current().Instantiate(*dot, pageButtonRoot.Get());
    // A dot's position in this list is its page number; PopulatePageItems relies on that to colour
    // the current one.
    pageButtonImages.push_back(o->GetComponent<Platform::Image>());
  }
  int activeIndex = -1;
  for (int i = 0; i < count; ++i)
    if ((*list)[static_cast<size_t>(i)] == shopActiveData) activeIndex = i;
  std::optional<int> remembered;
  if (auto it = PageCache().find(category->name); it != PageCache().end()) remembered = it->second;
  // With 14 items, 6 to a page, there are 3 pages. An equipped item at index 7 opens page 1; with
  // none equipped, a remembered page 5 is clamped to 2.
  PopulatePageItems(Shop::OpeningPage(count, maxItemPerPage, activeIndex, remembered));
}

void ShopCategoryPanel::Cleanup() {
  for (auto& h : itemButtons)
    if (ShopItemButton* b = h.Get()) Engine::Current().Destroy(b->GetGameObject());
  for (auto& h : emptyItemObjects)
    if (Platform::GameObject* o = h.Get()) Engine::Current().Destroy(o);
  itemButtons.clear();
  emptyItemObjects.clear();
}

void ShopCategoryPanel::PopulatePageItems(int page) {
  Cleanup();
  curPage = page;
  if (data) PageCache()[data->name] = page;
  for (size_t i = 0; i < pageButtonImages.size(); ++i)
    if (Platform::Image* img = pageButtonImages[i].Get())
      img->color = static_cast<int>(i) == page ? pageButtonActive : pageButtonInactive;
  if (Platform::GameObject* l = leftButtonObject.Get()) l->SetActive(curPage > 0);
  // With no pages at all, totalPage - 1 is -1 and both arrows stay hidden.
  if (Platform::GameObject* r = rightButtonObject.Get()) r->SetActive(curPage < totalPage - 1);
  ShopCatalogue* cat = Catalogue();
  const auto* list = cat && data ? cat->GetShopItemList(data->name) : nullptr;
  if (!list) return;
  auto& res = Engine::Current().GetResources();
  auto item = itemTemplate.empty() ? nullptr : res.LoadTemplate(itemTemplate);
  auto empty = emptyItemTemplate.empty() ? nullptr : res.LoadTemplate(emptyItemTemplate);
  int first = page * maxItemPerPage;
  // The last page can be short: with 14 items and 6 per page, page 2 runs from 12 up to, but not
  // including, 14.
  int last = std::min((page + 1) * maxItemPerPage, static_cast<int>(list->size()));
  for (int i = first; item && i < last; ++i) {
    const ShopItemData* d = (*list)[static_cast<size_t>(i)];
    Platform::GameObject* o = Engine::Current().Instantiate(*item, itemRoot.Get());
    ShopItemButton* b = o->GetComponent<ShopItemButton>();
    if (!b) continue;
    // Items are matched by address, here and in the Notify methods, so they must be the
    // catalogue's own entries and not copies.
    b->Init(this, d, d == shopActiveData, d == shopSelectedData);
    if (Platform::Button* btn = b->button.Get()) {
      Platform::Handle<ShopItemButton> h = b;
      btn->onClick.AddListener(b, [h] {
        if (ShopItemButton* x = h.Get()) x->SelectItem();
      });
    }
    itemButtons.push_back(b);
  }
  // Pads the page so the grid keeps its shape: 2 items on a page of 6 are followed by 4 empty
  // cells, and an empty category gets 6.
  for (int i = std::max(0, last - first); empty && i < maxItemPerPage; ++i)
    emptyItemObjects.push_back(Engine::Current().Instantiate(*empty, itemRoot.Get()));
}

void ShopCategoryPanel::NextPage() {
  if (curPage + 1 < totalPage) PopulatePageItems(curPage + 1);
}

void ShopCategoryPanel::PrevPage() {
  if (curPage > 0) PopulatePageItems(curPage - 1);
}

void ShopCategoryPanel::NotifySelectItem(const ShopItemData* item) {
  if (ShopView* v = shopView.Get()) v->NotifySelectItem(item);
  shopSelectedData = item;
  // Deselects the button selected before. The clicked one has already set itself, so its
  // SetSelected returns at once.
  for (auto& h : itemButtons)
    if (ShopItemButton* b = h.Get()) b->SetSelected(b->data == item);
}

void ShopCategoryPanel::NotifyBuyItem(const ShopItemData* item) {
  if (ShopView* v = shopView.Get()) v->NotifyBuyItem(item);
  // Spending can make affordable items too dear, so every button with a cash status is checked,
  // not just those already short.
  RefreshCashStatuses(false);
}

void ShopCategoryPanel::NotifySwitchItem(const ShopItemData* item) {
  if (ShopView* v = shopView.Get()) v->NotifySwitchItem(item);
  shopActiveData = item;
  for (auto& h : itemButtons)
    if (ShopItemButton* b = h.Get()) b->SetActive(b->data == item);
}

void ShopCategoryPanel::RefreshCashStatuses(bool onlyNotEnough) {
  for (auto& h : itemButtons) {
    ShopItemButton* b = h.Get();
    if (!b) continue;
    StatusType s = b->statusType;
    bool notEnough = s == StatusType::CASH_NOT_ENOUGH || s == StatusType::CASH_NOT_ENOUGH_SELECTED;
    // After cash is earned only the "not enough" buttons can change, which is what onlyNotEnough
    // is for. Owned items do not depend on cash and are left alone in both cases.
    if (onlyNotEnough ? notEnough : Shop::IsCashStatus(s)) b->UpdateStatusPanel();
  }
}

// ---- tab buttons ----

void ShopCategoryButton::Describe(Platform::Fields<ShopCategoryButton>& f) {
  f("highlightColor", &ShopCategoryButton::highlightColor)("normalColor", &ShopCategoryButton::normalColor)(
      "icon", &ShopCategoryButton::icon)("buttonImage", &ShopCategoryButton::buttonImage)("button",
                                                                                          &ShopCategoryButton::button);
}

void ShopCategoryButton::Init(const ShopCategoryData* category) {
  data = category;
  if (Platform::Image* i = icon.Get()) i->sprite = category ? category->iconPath : "";
}

void ShopCategoryButton::SetHightlight(bool value) {
  if (Platform::Image* i = buttonImage.Get()) i->color = value ? highlightColor : normalColor;
}
