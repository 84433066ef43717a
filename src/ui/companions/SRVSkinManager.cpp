/*
 * Holds skins, looks up fonts, pictures and schemes in the current one, and draws with them. A
 * lookup such as GetSkinElement goes from the stored index to CurrentSkin, into that skin's
 * collection and through TypedItem to an item or nil; DrawSkinElement and DrawSkinBand then paint
 * it. Changes travel the other way: an item's Repaint climbs to its skin and on to the manager,
 * whose InvalidateAll calls SkinChanged on the clients. All managers share one client list. Skins
 * and pictures may still wait to be made, so even a const lookup can run a fill or a draw.
 */
#include "ui/companions/SRVSkinManager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The list serves the whole program and does not own the clients. As a local static it is built at
// the first call, which a client's constructor makes, so it is ready for a client that is itself
// static and is destroyed after it.
std::vector<TSRVSkinClient*>& Clients() {
  static std::vector<TSRVSkinClient*> clients;
  return clients;
}

UnicodeString NumberedName(const char16_t* Kind, int Index) {
  return UnicodeString(Kind) + u" " + Utf8ToUnicode(std::to_string(Index));
}

template <typename T>
T* TypedItem(TCollection* C, int Index) {
  // The -1 that a scheme stores for no element ends here as nil, like an index past the end, so
  // scheme values can be passed on unchecked. An item of another type gives nil too.
  if (!C || Index < 0 || Index >= C->Count()) return nullptr;
  return dynamic_cast<T*>(C->GetItem(Index));
}

}  // namespace

TSRVDrawStates MakeSRVDrawStates(bool Hot, bool Down, bool Focused, bool Enabled) {
  TSRVDrawStates s;
  if (Hot) s.Include(srvdsHot);
  if (Down) s.Include(srvdsDown);
  if (Focused) s.Include(srvdFocused);
  if (Enabled) s.Include(srvdsEnabled);
  return s;
}

TSRVSkin* TSRVSkinOwnedCollection::Skin() const { return dynamic_cast<TSRVSkin*>(FOwner); }

// ---- items ---------------------------------------------------------------------------------------

TSRVSkinItem::TSRVSkinItem(TCollection* Collection, const char16_t* Kind) : TCollectionItem(Collection) {
  // The number is the last index in the collection at this moment: with three items listed the
  // name ends in 2. Without a collection it is 0.
  FName = NumberedName(Kind, Collection ? Collection->Count() - 1 : 0);
}

void TSRVSkinItem::Repaint() {
  // Skin() is nil for a collection owned by a manager, so calling this on a skin itself repaints
  // nothing; only the items inside a skin get through.
  auto* c = dynamic_cast<TSRVSkinOwnedCollection*>(GetCollection());
  if (TSRVSkin* skin = c ? c->Skin() : nullptr) skin->InvalidateAll();
}

TSRVSkinElement::TSRVSkinElement(TCollection* Collection) : TSRVSkinItem(Collection, u"Skin Item") {}

TPicture* TSRVSkinElement::GetPicture(TSRVElementState State) {
  // Peeking first lets a waiting draw run, so its picture is not lost to an empty one. The pointer
  // stays the element's own and dies when the state is cleared or given a new draw.
  if (TPicture* p = PeekPicture(State)) return p;
  FPictures[State] = std::make_unique<TPicture>();
  return FPictures[State].get();
}

TPicture* TSRVSkinElement::PeekPicture(TSRVElementState State) const {
  if (FOnDemand[State]) {
    // The draw is taken out before it runs, so it runs once, and a Draw that reads this same state
    // gets the picture being made instead of starting over.
    const auto draw = std::exchange(FOnDemand[State], nullptr);
    FPictures[State] = std::make_unique<TPicture>();
    draw(*FPictures[State]);
  }
  return FPictures[State].get();
}

void TSRVSkinElement::SetPictureOnDemand(TSRVElementState State, std::function<void(TPicture&)> Draw) {
  // The old picture goes at once, so an empty Draw leaves the state without a picture and
  // PeekPicture answers nil.
  FPictures[State].reset();
  FOnDemand[State] = std::move(Draw);
}

void TSRVSkinElement::SetPicture(TSRVElementState State, TPicture* Value) {
  // Cancelled first: otherwise GetPicture would run the waiting draw just to have it overwritten,
  // and after a nil Value the next read would bring a picture back.
  FOnDemand[State] = nullptr;
  if (!Value) {
    FPictures[State].reset();
  } else {
    GetPicture(State)->Assign(Value);
  }
  Repaint();
}

void TSRVSkinElement::SetColor(TColor Value) {
  // An equal colour stops here because a repaint reaches every client of the program, not just the
  // users of this element.
  if (FColor == Value) return;
  FColor = Value;
  Repaint();
}

void TSRVSkinElement::SetTranparentColor(TColor Value) {
  if (FTranparentColor == Value) return;
  FTranparentColor = Value;
  Repaint();
}

void TSRVSkinElement::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVSkinElement*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  for (int i = 0; i < 5; ++i) {
    FOnDemand[i] = nullptr;
    // Peeking runs a draw that still waits in the source, so the copy receives finished pictures.
    // A state the source lacks is freed here instead of keeping its old picture.
    if (TPicture* p = src->PeekPicture(static_cast<TSRVElementState>(i)))
      GetPicture(static_cast<TSRVElementState>(i))->Assign(p);
    else
      FPictures[i].reset();
  }
  FColor = src->FColor;
  FTranparentColor = src->FTranparentColor;
}

TSRVSkinFont::TSRVSkinFont(TCollection* Collection) : TSRVSkinItem(Collection, u"Skin Font") {}

TFont* TSRVSkinFont::GetFont(TSRVElementState State) {
  // A mere read makes Has true for the state from then on, and with it IsHot, IsDown or IsFocused.
  // Code that only wants to know asks Has.
  if (!FFonts[State]) {
    FFonts[State] = std::make_unique<TFont>();
    FFonts[State]->SetName(u"Tahoma");
  }
  return FFonts[State].get();
}

void TSRVSkinFont::SetFont(TSRVElementState State, const TFont* Value) {
  if (!Value)
    FFonts[State].reset();
  else
    GetFont(State)->Assign(*Value);
  Repaint();
}

void TSRVSkinFont::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVSkinFont*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  FName = src->FName;
  for (int i = 0; i < 5; ++i) {
    // The source's array is read directly, since GetFont on the source would create the fonts it
    // lacks.
    if (src->FFonts[i])
      GetFont(static_cast<TSRVElementState>(i))->Assign(*src->FFonts[i]);
    else
      FFonts[i].reset();
  }
}

TSRVSkinScheme::TSRVSkinScheme(TCollection* Collection, const char16_t* Kind, int Count)
    : TSRVSkinItem(Collection, Kind), FIndexes(static_cast<std::size_t>(Count), -1) {}

void TSRVSkinScheme::SetIndex(int Slot, int Value) {
  // at() throws std::out_of_range for a slot the scheme lacks; a negative slot turns into a huge
  // unsigned value and is caught as well.
  int& v = FIndexes.at(static_cast<std::size_t>(Slot));
  if (v == Value) return;
  v = Value;
  Repaint();
}

void TSRVSkinScheme::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVSkinScheme*>(Source);
  // The exact type must match because a slot number means something else in each scheme: slot 2 is
  // ThumbBegin in a scroll bar scheme, TabBegin in a tab scheme and Top in a box scheme, and the
  // counts differ.
  if (!src || typeid(*src) != typeid(*this)) {
    TCollectionItem::Assign(Source);
    return;
  }
  FName = src->FName;
  FIndexes = src->FIndexes;
}

// ---- skins ---------------------------------------------------------------------------------------

TSRVSkin::TSRVSkin(TCollection* Collection)
    : TSRVSkinItem(Collection, u"Skin"),
      FFonts(&NewCollectionItem<TSRVSkinFont>, this),
      FElements(&NewCollectionItem<TSRVSkinElement>, this),
      FHorizontalScrollBarSchemes(&NewCollectionItem<TSRVScrollBarSkinScheme>, this),
      FVerticalScrollBarSchemes(&NewCollectionItem<TSRVScrollBarSkinScheme>, this),
      FHorizontalTabSetSchemes(&NewCollectionItem<TSRVTabSetSkinScheme>, this),
      FVerticalTabSetSchemes(&NewCollectionItem<TSRVTabSetSkinScheme>, this),
      FBoxSchemes(&NewCollectionItem<TSRVBoxScheme>, this) {}

TSRVSkinElement* TSRVSkin::AddElement(const UnicodeString& Name) {
  // Elements() runs a waiting fill first, so the new element comes after the filled ones and the
  // indexes in their schemes stay right. Called from the fill itself it does not recurse, as the
  // fill is already taken out.
  auto* e = static_cast<TSRVSkinElement*>(Elements()->Add());
  if (!Name.empty()) e->SetName(Name);
  return e;
}

TSRVSkinFont* TSRVSkin::AddFont(const UnicodeString& Name) {
  auto* f = static_cast<TSRVSkinFont*>(Fonts()->Add());
  if (!Name.empty()) f->SetName(Name);
  return f;
}

void TSRVSkin::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVSkin*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  FName = src->FName;
  // Everything is replaced: a filling of this skin that waits is not wanted any more, one of
  // the source is done first.
  FPendingFill = nullptr;
  // Fonts() on the source runs its waiting fill, so the six reads after it find the collections
  // complete.
  FFonts.Assign(src->Fonts());
  FElements.Assign(src->Elements());
  FHorizontalScrollBarSchemes.Assign(src->HorizontalScrollBarSchemes());
  FVerticalScrollBarSchemes.Assign(src->VerticalScrollBarSchemes());
  FHorizontalTabSetSchemes.Assign(src->HorizontalTabSetSchemes());
  FVerticalTabSetSchemes.Assign(src->VerticalTabSetSchemes());
  FBoxSchemes.Assign(src->BoxSchemes());
}

TSRVSkinManager* TSRVSkin::Manager() const {
  auto* c = dynamic_cast<TSRVSkinOwnedCollection*>(GetCollection());
  return c ? dynamic_cast<TSRVSkinManager*>(c->GetOwner()) : nullptr;
}

void TSRVSkin::InvalidateAll() {
  // During a fill each changed index or colour would otherwise repaint the clients, whose lookups
  // would then meet a half-made skin.
  if (FFilling) return;
  if (TSRVSkinManager* m = Manager()) m->InvalidateAll();
}

// ---- the manager ---------------------------------------------------------------------------------

TSRVSkinManager::TSRVSkinManager(TComponent* AOwner)
    : TComponent(AOwner), FSkins(std::make_unique<TSRVSkinOwnedCollection>(&NewCollectionItem<TSRVSkin>, this)) {}

// Every client is told, whichever manager it uses, and gets this pointer to compare with its own.
// The loop walks a copy, so the shared list may change during the calls.
TSRVSkinManager::~TSRVSkinManager() {
  // The controls drop their reference before the skins go.
  for (TSRVSkinClient* c : std::vector<TSRVSkinClient*>(Clients())) c->SkinManagerGone(this);
  // FSkins is a member and is freed after this body, so a handler can still read the skins.
  if (OnDestroying) OnDestroying(this);
}

TSRVSkin* TSRVSkinManager::AddSkin(const UnicodeString& Name) {
  auto* s = static_cast<TSRVSkin*>(FSkins->Add());
  if (!Name.empty()) s->SetName(Name);
  return s;
}

void TSRVSkinManager::SetSkins(TCollection* Value) {
  if (Value)
    FSkins->Assign(Value);
  else
    FSkins->Clear();
  InvalidateAll();
}

void TSRVSkinManager::SetSkinIndex(int Value) {
  // An index that names no skin is stored too: CurrentSkin is then nil, the lookups answer nil and
  // IsSkinMode is false, which turns skinning off.
  if (Value == FSkinIndex) return;
  FSkinIndex = Value;
  // A skin chosen for the first time is made now rather than in the middle of the paint.
  if (TSRVSkin* s = CurrentSkin()) s->FillNow();
  InvalidateAll();
}

TSRVSkin* TSRVSkinManager::CurrentSkin() const { return TypedItem<TSRVSkin>(FSkins.get(), FSkinIndex); }

bool IsSkinMode(const TSRVSkinManager* Manager) { return Manager && Manager->CurrentSkin(); }

TSRVSkinFont* TSRVSkinManager::GetFont(int Index, int DefaultIndex) const {
  TSRVSkin* s = CurrentSkin();
  if (!s) return nullptr;
  // Fonts() also makes a waiting skin that became current without SetSkinIndex, for instance after
  // Delete. The fallback is range-checked as well, so a DefaultIndex of -1 means none.
  if (auto* f = TypedItem<TSRVSkinFont>(s->Fonts(), Index)) return f;
  return TypedItem<TSRVSkinFont>(s->Fonts(), DefaultIndex);
}

TSRVSkinElement* TSRVSkinManager::GetSkinElement(int Index, int DefaultIndex) const {
  TSRVSkin* s = CurrentSkin();
  if (!s) return nullptr;
  if (auto* e = TypedItem<TSRVSkinElement>(s->Elements(), Index)) return e;
  return TypedItem<TSRVSkinElement>(s->Elements(), DefaultIndex);
}

TSRVScrollBarSkinScheme* TSRVSkinManager::GetScrollVar(int Index, bool IsHorizontal) const {
  TSRVSkin* s = CurrentSkin();
  if (!s) return nullptr;
  return TypedItem<TSRVScrollBarSkinScheme>(
      IsHorizontal ? s->HorizontalScrollBarSchemes() : s->VerticalScrollBarSchemes(), Index);
}

TSRVTabSetSkinScheme* TSRVSkinManager::GetTab(int Index, bool IsHorizontal, int DefaultIndex) const {
  TSRVSkin* s = CurrentSkin();
  if (!s) return nullptr;
  // Both indexes are tried in the list of one orientation; a horizontal scheme does not stand in
  // for a missing vertical one.
  TCollection* list = IsHorizontal ? s->HorizontalTabSetSchemes() : s->VerticalTabSetSchemes();
  if (auto* t = TypedItem<TSRVTabSetSkinScheme>(list, Index)) return t;
  return TypedItem<TSRVTabSetSkinScheme>(list, DefaultIndex);
}

TSRVBoxScheme* TSRVSkinManager::GetBox(int Index, int DefaultIndex) const {
  TSRVSkin* s = CurrentSkin();
  if (!s) return nullptr;
  if (auto* b = TypedItem<TSRVBoxScheme>(s->BoxSchemes(), Index)) return b;
  return TypedItem<TSRVBoxScheme>(s->BoxSchemes(), DefaultIndex);
}

void TSRVSkinManager::Delete(int Index) {
  if (Index < 0 || Index >= FSkins->Count()) return;
  // FSkinIndex is kept, so it can name another skin afterwards: with three skins and index 1,
  // deleting skin 0 makes the former third skin current.
  FSkins->Delete(Index);
  InvalidateAll();
}

void TSRVSkinManager::Clear() {
  FSkins->Clear();
  InvalidateAll();
}

void TSRVSkinManager::InvalidateAll() {
  // A copy is walked so that a client registering during SkinChanged does not invalidate the
  // loop's iterators.
  for (TSRVSkinClient* c : std::vector<TSRVSkinClient*>(Clients())) c->SkinChanged();
}

TSRVSkinClient::TSRVSkinClient() { Clients().push_back(this); }

TSRVSkinClient::~TSRVSkinClient() {
  auto& c = Clients();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// ---- drawing -------------------------------------------------------------------------------------

bool IsPictureUsable(const TPicture* Picture) {
  const TGraphic* g = Picture ? Picture->GetGraphic() : nullptr;
  return g && !g->GetEmpty() && g->GetWidth() >= 1 && g->GetHeight() >= 1;
}

TPicture* SkinPictureForState(const TSRVSkinElement* Element, bool Hot, bool Down, bool FocusShown, bool Enabled) {
  if (!Element) return nullptr;
  auto usable = [Element](TSRVElementState s) {
    TPicture* p = Element->PeekPicture(s);
    return IsPictureUsable(p) ? p : nullptr;
  };
  // Later choices override earlier ones, and an unusable picture leaves the choice as it was: with
  // Hot and Down both set but no Down picture, Hot is taken. Pictures of states not asked for stay
  // undrawn.
  TPicture* p = Element->PeekPicture(srvesNormal);
  if (FocusShown && usable(srvesFocused)) p = usable(srvesFocused);
  if (Down && usable(srvesDown))
    p = usable(srvesDown);
  else if (Hot && usable(srvesHot))
    p = usable(srvesHot);
  if (!Enabled && usable(srvesDisabled)) p = usable(srvesDisabled);
  return IsPictureUsable(p) ? p : nullptr;
}

bool DrawSkinElement(TCanvas* Canvas, const TRect& R, const TSRVSkinElement* Element, bool Hot, bool Down,
                     bool FocusShown, bool Enabled) {
  if (!Element || R.Width() <= 0 || R.Height() <= 0) return false;
  if (TPicture* p = SkinPictureForState(Element, Hot, Down, FocusShown, Enabled)) {
    TGraphic* g = p->GetGraphic();
    if (auto* bmp = dynamic_cast<TBitmap*>(g)) {
      // The key colour belongs to the element, not the bitmap, so it is set again at each draw.
      // tmFixed makes the bitmap use this colour instead of picking one from its pixels; clNone
      // turns transparency off.
      bmp->SetTransparentMode(tmFixed);
      bmp->SetTransparentColor(Element->GetTranparentColor());
      bmp->SetTransparent(Element->GetTranparentColor() != clNone);
    }
    Canvas->StretchDraw(R, g);
    return true;
  }
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(Element->GetColor());
  Canvas->FillRect(R);
  return true;
}

TSRVBandResult DrawSkinBand(TCanvas* Canvas, const TRect& R, bool Horizontal, const TSRVSkinElement* BeginE,
                            const TSRVSkinElement* EndE, const TSRVSkinElement* MiddleE, bool Hot, bool Down,
                            bool FocusShown, bool Enabled) {
  TSRVBandResult res;
  // A piece without a usable picture has length 0 and is left out, even though DrawSkinElement
  // could fill it with the element's colour. Only the middle gets that plain fill.
  auto natural = [&](const TSRVSkinElement* e) {
    TPicture* p = SkinPictureForState(e, Hot, Down, FocusShown, Enabled);
    if (!p) return 0;
    return Horizontal ? p->GetWidth() : p->GetHeight();
  };
  const int b = natural(BeginE), e = natural(EndE);
  TRect rb = R, re = R, rm = R;
  // With R from 0 to 100 and both pieces 5 long, the parts are 0..5, 5..95 and 95..100. In a band
  // 8 long they are 0..5 and 3..8: the end piece overlaps the begin piece, and the middle is held
  // at 5..5 instead of turning negative.
  if (Horizontal) {
    rb.Right = std::min(R.Right, R.Left + b);
    re.Left = std::max(R.Left, R.Right - e);
    rm.Left = rb.Right;
    rm.Right = std::max(rm.Left, re.Left);
  } else {
    rb.Bottom = std::min(R.Bottom, R.Top + b);
    re.Top = std::max(R.Top, R.Bottom - e);
    rm.Top = rb.Bottom;
    rm.Bottom = std::max(rm.Top, re.Top);
  }
  if (b > 0) res.Begin = DrawSkinElement(Canvas, rb, BeginE, Hot, Down, FocusShown, Enabled);
  if (e > 0) res.End = DrawSkinElement(Canvas, re, EndE, Hot, Down, FocusShown, Enabled);
  // When the ends leave no room, the middle's rectangle is empty and DrawSkinElement answers
  // false.
  res.Middle = DrawSkinElement(Canvas, (b > 0 || e > 0) ? rm : R, MiddleE, Hot, Down, FocusShown, Enabled);
  return res;
}
