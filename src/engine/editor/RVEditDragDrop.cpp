// Drag and drop of the editor: the drop target of its window, the drop source of a drag of a
// viewer's selection, and the editor's side of a drop: the drop caret while something is dragged
// over it, auto-scrolling near its edges, and the insertion of what is dropped.
//
// A drag inside one editor moves the selection: the dragged content is rendered before the
// selection is deleted, and the deletion and the insertion are one undo step. When nothing could
// be inserted, the deletion is undone at once, so a refused or failed drop never loses text.
#include "engine/editor/RVEditDragDrop.h"
#include "engine/editor/RVEditHTMLHook.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVUni.h"
#include "engine/viewer/RVRootEvents.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ShellAPI.h"

namespace rveditdragdrop_detail {

// The mouse flags cover Shift, Ctrl and the buttons. Alt is not taken from them but read from the
// keyboard, where a negative GetKeyState result means the key is down.
TShiftState ShiftOfKeyState(DWORD KeyState) {
  TShiftState s;
  if (KeyState & MK_SHIFT) s.Include(ssShift);
  if (KeyState & MK_CONTROL) s.Include(ssCtrl);
  if (KeyState & MK_LBUTTON) s.Include(ssLeft);
  if (KeyState & MK_RBUTTON) s.Include(ssRight);
  if (KeyState & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TRVUnicodeString Lower(TRVUnicodeString s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// The extension of a file name or URL in lower case, without the dot: the text after the last
// "." when no "/", ":" or "\" follows it; a query part ("?" and after) is removed first.
TRVUnicodeString ExtensionOf(TRVUnicodeString Name) {
  if (const std::size_t q = Name.find(u'?'); q != TRVUnicodeString::npos) Name.resize(q);
  const std::size_t dot = Name.rfind(u'.');
  if (dot == TRVUnicodeString::npos) return {};
  const TRVUnicodeString ext = Name.substr(dot + 1);
  if (ext.find_first_of(u"/:\\") != TRVUnicodeString::npos) return {};
  return Lower(ext);
}

// Whether the caret moved or the document grew: what tells that an insertion inserted.
struct TInsertStamp {
  // The item length is kept beside the count and the caret, so that text which went into an
  // existing item also makes a difference.
  int ItemCount = 0, ItemNo = -1, Offs = 0;
  std::size_t ItemLength = 0;
  static TInsertStamp Of(TCustomViroZereEdit* Editor) {
    TRVEditRVData* d = Editor->GetEditRVData();
    TInsertStamp s;
    s.ItemCount = d->ItemCount();
    s.ItemNo = d->GetCurItemNo();
    s.Offs = d->GetOffsetInCurItem();
    // The current item number may be -1 or out of range, and then the length stays 0 instead of an
    // item being read that is not there.
    if (s.ItemNo >= 0 && s.ItemNo < s.ItemCount) s.ItemLength = d->GetItemTextW(s.ItemNo).size();
    return s;
  }
  // Compares all four fields, so a change in a single one already counts as an insertion.
  bool operator==(const TInsertStamp&) const = default;
};

}  // namespace rveditdragdrop_detail

using namespace rveditdragdrop_detail;

// ---- effects ------------------------------------------------------------------------------------

TRVOleDropEffects RVDropEffectsOf(DWORD Effects) {
  // Turns the mask into a set. Bits other than these three, such as DROPEFFECT_SCROLL, are
  // dropped.
  TRVOleDropEffects r;
  if (Effects & DROPEFFECT_COPY) r.Include(rvdeCopy);
  if (Effects & DROPEFFECT_MOVE) r.Include(rvdeMove);
  if (Effects & DROPEFFECT_LINK) r.Include(rvdeLink);
  return r;
}

// Compares the whole value and does not test bits: a combination such as COPY with MOVE (1 | 2 =
// 3) is no single effect and gives rvdeNone.
TRVOleDropEffect RVDropEffectOf(DWORD Effect) {
  switch (Effect) {
    case DROPEFFECT_COPY: return rvdeCopy;
    case DROPEFFECT_MOVE: return rvdeMove;
    case DROPEFFECT_LINK: return rvdeLink;
    default: return rvdeNone;
  }
}

// The way back from what an event handler chose to the system's value; rvdeNone becomes
// DROPEFFECT_NONE, which refuses the drop.
DWORD RVDropEffectMaskOf(TRVOleDropEffect Effect) {
  switch (Effect) {
    case rvdeCopy: return DROPEFFECT_COPY;
    case rvdeMove: return DROPEFFECT_MOVE;
    case rvdeLink: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
  }
}

// ---- the drop target ----------------------------------------------------------------------------

TRVDropTarget::~TRVDropTarget() {
  if (FTellOwnerOnRelease) OwnerReleaseDropTarget();
}

bool TRVDropTarget::RegisterDragDropWindow() {
  // Registration is tied to a window handle, so this may be called only once the window exists;
  // before that it reports failure.
  if (!FOwner->HandleAllocated()) return false;
  // shared_from_this needs an object already held by a shared pointer, which is why the editor
  // creates the target with make_shared. The editor itself keeps just a raw pointer, so the
  // pointer handed over here is what keeps the target alive.
  return RegisterDragDrop(FOwner->GetHandle(), shared_from_this()) == S_OK;
}

void TRVDropTarget::UnRegisterDragDropWindow() {
  if (FOwner->HandleAllocated()) RevokeDragDrop(FOwner->GetHandle());
}

TPoint TRVDropTarget::ScreenToClientPoint(TPoint Pt) {
  // Drag points arrive in screen coordinates. Without a window there is nothing to convert against
  // and the point is returned unchanged.
  if (FOwner->HandleAllocated()) ::ScreenToClient(FOwner->GetHandle(), &Pt);
  return Pt;
}

// The one rule for the effect, used on enter, on each move and on the drop, so that the drop does
// what the cursor showed. With copy and move allowed, a drag that began in this editor moves, or
// copies while Ctrl is down; a drag from elsewhere copies. Link is the last choice, when copying
// is not allowed.
DWORD TRVDropTarget::ChooseEffect(DWORD KeyState, DWORD OkEffects) const {
  auto* viewer = dynamic_cast<TCustomViroZere*>(FOwner);
  TViroZereRVData* data = viewer ? viewer->GetRVData() : nullptr;
  const bool ownDrag = data && data->IsDragging();
  if (!(KeyState & MK_CONTROL) && (OkEffects & DROPEFFECT_MOVE) && ownDrag) return DROPEFFECT_MOVE;
  if (OkEffects & DROPEFFECT_COPY) return DROPEFFECT_COPY;
  return DROPEFFECT_LINK;
}

HRESULT TRVDropTarget::DragEnter(const TDragDataObject* DataObj, DWORD KeyState, TPoint Pt, DWORD& Effect) {
  const TPoint p = ScreenToClientPoint(Pt);
  FAccepted = false;
  // Effect comes in as the mask of allowed effects and goes out as the chosen one. The mask is
  // kept because the moves that follow choose from it again and the events report it.
  FOkEffects = Effect;
  bool acceptable = false;
  if (DataObj)
    for (WORD f : DataObj->Formats())
      if (OleCanAcceptFormat(f)) {
        acceptable = true;
        break;
      }
  // The event is raised even when no offered format is acceptable, with DROPEFFECT_NONE, so a
  // handler can still admit the drag by setting another effect.
  Effect = acceptable ? ChooseEffect(KeyState, FOkEffects) : DROPEFFECT_NONE;
  CallOleDragEnterEvent(DataObj, static_cast<int>(KeyState), p, Effect);
  if (Effect != DROPEFFECT_NONE) {
    // The owner has the last word after the handler. Its answer is kept in FAccepted, and while
    // that is false each DragOver reports no effect without asking further.
    FAccepted = OleDragEnter(p.X, p.Y);
    if (!FAccepted) Effect = DROPEFFECT_NONE;
  }
  AfterDragEvent();
  return S_OK;
}

HRESULT TRVDropTarget::DragOver(DWORD KeyState, TPoint Pt, DWORD& Effect) {
  const TPoint p = ScreenToClientPoint(Pt);
  // The order matters: OleDragOver moves the drop caret, so it runs only for an accepted drag at a
  // point that passes CanDragOverAt.
  if (FAccepted && CanDragOverAt(p) && OleDragOver(p.X, p.Y)) {
    // Chosen afresh at each move, so pressing or releasing Ctrl during the drag switches between
    // copy and move at once.
    Effect = ChooseEffect(KeyState, FOkEffects);
    CallOleDragOverEvent(static_cast<int>(KeyState), p, Effect);
  } else {
    Effect = DROPEFFECT_NONE;
  }
  AfterDragEvent();
  return S_OK;
}

HRESULT TRVDropTarget::DragLeave() {
  OleDragLeave();
  AfterDragEvent();
  return S_OK;
}

HRESULT TRVDropTarget::Drop(const TDragDataObject* DataObj, DWORD KeyState, TPoint Pt, DWORD& Effect) {
  const TPoint p = ScreenToClientPoint(Pt);
  // The allowed effects are saved before Effect is overwritten with the result; they are needed
  // once more below.
  const DWORD ok = Effect;
  DWORD done = ok;
  const DWORD result = OleDrop(DataObj, static_cast<int>(KeyState), p, done);
  // A source that did not allow copying is not told that a copy was made: with only
  // DROPEFFECT_LINK allowed, an insertion reported as copy is returned as link.
  Effect = result == DROPEFFECT_COPY && !(ok & DROPEFFECT_COPY) ? DROPEFFECT_LINK : result;
  AfterDragEvent();
  return S_OK;
}

// ---- the drop source ------------------------------------------------------------------------------

WORD TRVEnumFormatEtc::FormatAt(int Index) {
  // The fixed order in which the formats are listed. Zero is no format and marks the end for Next
  // and Skip.
  switch (Index) {
    case 0: return static_cast<WORD>(RVFClipboardFormat);
    case 1: return static_cast<WORD>(RTFClipboardFormat);
    case 2: return CF_TEXT;
    case 3: return CF_UNICODETEXT;
    default: return 0;
  }
}

// Continues at FIndex and returns S_OK only when the full count was delivered: after three formats
// have been taken from the list of four, asking for two more gives one and S_FALSE.
HRESULT TRVEnumFormatEtc::Next(int Count, std::vector<WORD>& Formats) {
  Formats.clear();
  while (static_cast<int>(Formats.size()) < Count && FormatAt(FIndex)) Formats.push_back(FormatAt(FIndex++));
  return static_cast<int>(Formats.size()) == Count ? S_OK : S_FALSE;
}

// Moves on without delivering. When the list ends early, the position stays at the end and the
// result is S_FALSE.
HRESULT TRVEnumFormatEtc::Skip(int Count) {
  for (int i = 0; i < Count; ++i) {
    if (!FormatAt(FIndex)) return S_FALSE;
    ++FIndex;
  }
  return S_OK;
}

TRVDropSource::TRVDropSource(TCustomViroZere* AOwner) : TRVScrollerInternalIfcObject(AOwner), FViewer(AOwner) {}

HRESULT TRVDropSource::QueryContinueDrag(bool EscapePressed, DWORD KeyState) {
  // Escape is tested before the button, so it cancels even when the button is released at the same
  // moment.
  if (EscapePressed) return DRAGDROP_S_CANCEL;
  // The drag lasts as long as the left button is held; its release is the drop. Other buttons and
  // keys do not end it.
  if (KeyState & MK_LBUTTON) return S_OK;
  return DRAGDROP_S_DROP;
}

HRESULT TRVDropSource::GiveFeedback(DWORD /*Effect*/) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// Zero is refused first, so that a registered format whose number is 0 cannot match an empty
// request.
bool TRVDropSource::HasFormatData(WORD Format) const {
  // RTF only where the RTF library installed its writer.
  return Format && (Format == CF_TEXT || Format == CF_UNICODETEXT || Format == RVFClipboardFormat ||
                    (Format == RTFClipboardFormat && RVHasRTFWriter()));
}

std::vector<WORD> TRVDropSource::Formats() const {
  std::vector<WORD> r;
  TRVEnumFormatEtc e;
  // Asks for the whole list of four and then removes what cannot be rendered; without an RTF
  // writer three formats remain.
  e.Next(4, r);
  std::erase_if(r, [this](WORD f) { return !HasFormatData(f); });
  return r;
}

// Renders the viewer's present selection, so the result depends on when it is called: once the
// selection is deleted or collapsed there is nothing left to render.
bool TRVDropSource::GetDataStream(WORD Format, std::string& Block) const {
  Block.clear();
  if (!HasFormatData(Format)) return false;
  if (Format == RVFClipboardFormat) {
    TMemoryStream stream;
    // Four bytes are reserved in front of the RVF data for its length, which is known only after
    // writing.
    const std::uint32_t zero = 0;
    stream.WriteBuffer(&zero, 4);
    if (!FViewer->SaveRVFToStream(&stream, true)) return false;
    const auto size = static_cast<std::size_t>(stream.GetSize());
    const std::uint32_t count = static_cast<std::uint32_t>(size - 4);
    Block.assign(static_cast<const char*>(stream.Memory()), size);
    // The length goes over the reserved bytes and does not count them: 100 bytes of RVF make a
    // block of 104 bytes whose first four hold 100.
    std::memcpy(Block.data(), &count, 4);
    return true;
  }
  if (Format == RTFClipboardFormat) {
    TMemoryStream stream;
    if (!FViewer->SaveRTFToStream(&stream, true)) return false;
    Block.assign(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
    // The block ends with a zero byte, as text formats on the clipboard do.
    Block += '\0';
    return true;
  }
  if (Format == CF_UNICODETEXT) {
    // The terminating zero is added before the size is taken, so it is part of the block: "ab"
    // makes three 16-bit units, 6 bytes.
    const TRVUnicodeString text = RVDesktopLineEnds(FViewer->GetSelTextW()) + u'\0';
    Block.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return true;
  }
  // 8-bit text in the code page copying uses.
  Block = UnicodeToAnsiCP(KeyboardCodePage(), RVDesktopLineEnds(FViewer->GetSelTextW()));
  Block += '\0';
  return true;
}

// When a move takes place inside one editor, the selection is already deleted at this point and
// the block stored by StoreData is the only rendering of it.
bool TRVDropSource::GetData(WORD Format, std::string& Bytes) const {
  // Data stored ahead is handed over once; a later read renders afresh.
  if (auto it = FStored.find(Format); it != FStored.end()) {
    Bytes = std::move(it->second);
    FStored.erase(it);
    return true;
  }
  return GetDataStream(Format, Bytes);
}

// Renders at once and keeps the block for the next GetData of this format. On failure nothing is
// stored, and the caller can try another format.
bool TRVDropSource::StoreData(WORD Format) {
  std::string block;
  if (!GetDataStream(Format, block)) return false;
  FStored[Format] = std::move(block);
  return true;
}

DWORD TRVDropSource::ExecuteDrag(HWND Window, DWORD OkEffects) {
  DWORD effect = DROPEFFECT_NONE;
  // The object serves as both the data and the source of the drag. The call returns only when the
  // drag has ended; a cancelled drag leaves DROPEFFECT_NONE.
  DoDragDrop(Window, this, this, OkEffects, &effect);
  return effect;
}

// ---- the editor data: the source of a drag -------------------------------------------------------

bool TRVEditRVData::GetDropSource(TObject*& DropSource, DWORD& OkEffects) {
  DropSource = nullptr;
  OkEffects = DROPEFFECT_NONE;
  // Only the root document runs the editor's drag; any other document leaves it to the inherited
  // method.
  if (!IsRoot()) return TViroZereRVData::GetDropSource(DropSource, OkEffects);
  TCustomViroZereEdit* editor = GetEditor();
  // One drag at a time: while a source exists or a drag is running, another one is refused.
  if (!editor || FDragSource || IsDragging()) return false;
  FDragSource = std::make_unique<TRVDropSource>(editor);
  // FDragSource owns the object; the inherited data and the caller get plain pointers, which are
  // valid until ReleaseDropSource.
  SetDropSource(FDragSource.get());
  OkEffects = DROPEFFECT_COPY;
  // Moving ends in deleting the selection, so it is offered only where that deletion is allowed
  // now. Otherwise the drag can just copy.
  if (AllowChanging() && !editor->GetReadOnly() && CanDelete()) OkEffects |= DROPEFFECT_MOVE;
  DropSource = FDragSource.get();
  return true;
}

void TRVEditRVData::ReleaseDropSource(bool Moved) {
  if (!IsRoot()) {
    TViroZereRVData::ReleaseDropSource(Moved);
    return;
  }
  // Taken out of the field first, so that the document no longer counts as having a source while
  // the rest runs. The object itself lives until this method returns.
  std::unique_ptr<TObject> source = std::move(FDragSource);
  TViroZereRVData::ReleaseDropSource();
  // Moved to another place: the selection that was dragged goes.
  if (Moved && source)
    if (TCustomViroZereEdit* editor = GetEditor()) editor->DeleteSelection();
}

// ---- the editor control: its window ----------------------------------------------------------------

void TCustomViroZereEdit::CreateWnd() {
  // The inherited method comes first, because registration needs the window handle it creates.
  TCustomViroZere::CreateWnd();
  if (!FDropTarget) {
    auto target = std::make_shared<TRVDropTarget>(this);
    DropTargetCreated(target.get());
    // The pointer is kept only after a successful registration. Otherwise the target goes with the
    // local shared pointer at the end of this block, and FDropTarget stays null, a state the drop
    // and the events allow for.
    if (target->RegisterDragDropWindow()) FDropTarget = target.get();
  }
}

void TCustomViroZereEdit::DestroyWnd() {
  // Revoked while the window handle still exists. The pointer is cleared right after, since the
  // registration may have held the last reference to the target.
  if (FDropTarget) FDropTarget->UnRegisterDragDropWindow();
  FDropTarget = nullptr;
  TCustomViroZere::DestroyWnd();
}

// ---- the editor control: dragging over it --------------------------------------------------------------

bool TCustomViroZereEdit::OleCanAcceptFormat(WORD Format) {
  const TRVDragDropFormats& f = FAcceptDragDropFormats;
  // Zero is refused first, since a registered format that has no number would otherwise compare
  // equal to it.
  if (!Format) return false;
  switch (Format) {
    case CF_TEXT: return f.Contains(rvddText);
    case CF_BITMAP:
    case CF_DIB: return f.Contains(rvddBitmap);
    case CF_UNICODETEXT: return f.Contains(rvddUnicodeText);
    case CF_ENHMETAFILE: return f.Contains(rvddMetafile);
    case CF_HDROP: return f.Contains(rvddFiles);
    default: break;
  }
  // The numbers of the registered formats are known only at run time, so they cannot be case
  // labels above.
  if (Format == RTFClipboardFormat) return f.Contains(rvddRTF);
  if (Format == RVFClipboardFormat) return f.Contains(rvddRVF);
  if (Format == URLClipboardFormat || Format == URLWClipboardFormat) return f.Contains(rvddURL);
  // HTML needs more than the option: without an installed hook nothing could insert it, so it is
  // not accepted.
  if (Format == HTMLClipboardFormat) return f.Contains(rvddHTML) && RVInsertHTMLBlockHook;
  return false;
}

bool TCustomViroZereEdit::OleDragEnter(int X, int Y) {
  TRVEditRVData* data = GetEditRVData();
  // Nothing has been created yet here, so a refusal leaves no caret record and no timer behind.
  if (!GetStyle() || !data || !data->AllowChanging()) return false;
  TCustomViroZereEdit* root = GetRootEditor();
  if (!root) return false;
  // The caret record comes before the first OleDragOver, which gives up without it.
  root->GetEditRVData()->CreateDragDropCaretInfo();
  ActivateScrollTimer(true);
  // The result is not used: entering over a place that cannot take an insertion does not refuse
  // the whole drag, because each later move is judged by itself.
  OleDragOver(X, Y);
  GetTopLevelEditor()->GetEditRVData()->ChangeCaret({rvccDontChangeStyle});
  return true;
}

bool TCustomViroZereEdit::OleDragOver(int X, int Y) {
  // Bands 20 pixels high at the top and bottom set the scrolling direction. In a window 300 high,
  // Y = 10 gives -1, Y = 150 gives 0 and Y = 290 gives 1.
  VScrollDelta = Y < 20 ? -1 : (Y > GetClientHeight() - 20 ? 1 : 0);
  TRVEditRVData* data = GetEditRVData();
  TRVDragDropCaretInfo* info = data ? data->GetDragDropCaretInfo() : nullptr;
  if (!info) return false;
  // Adding the scroll offsets turns the client point into a document point: Y = 50 in a document
  // scrolled down by 200 is 250.
  data->SetDragDropCaretTo(X + data->GetHOffs(), Y + data->GetVOffs());
  // The caret has followed the pointer in any case; the result only tells whether a drop there
  // would be possible.
  return info->RVData && info->RVData->CanInsertHere(info->ItemNo, info->ItemOffs);
}

void TCustomViroZereEdit::OleDragLeave() {
  DeactivateScrollTimer();
  VScrollDelta = 0;
  if (TRVEditRVData* data = GetEditRVData()) {
    // The drop caret is removed while its record still exists; the record, which the root editor
    // created, is released after it.
    data->RemoveDragDropCaret();
    if (TCustomViroZereEdit* root = GetRootEditor()) root->GetEditRVData()->ReleaseDragDropCaretInfo();
  }
  GetTopLevelEditor()->GetEditRVData()->ChangeCaret({rvccDontChangeStyle});
  TCustomViroZereEdit* root = GetRootEditor() ? GetRootEditor() : this;
  // Raised last, so the handler finds the editor with its normal caret and without a running
  // scroll timer.
  if (OnOleDragLeave) OnOleDragLeave(root);
}

namespace rveditdragdrop_detail {
// The point in the client coordinates of the root editor, for events raised there.
TPoint RootClientPoint(TCustomViroZereEdit* Editor, TCustomViroZereEdit* Root, TPoint Pt) {
  // The conversion goes through screen coordinates and needs both windows. For the root itself, or
  // when one window does not exist, the point stays as it is.
  if (Root == Editor || !Editor->HandleAllocated() || !Root->HandleAllocated()) return Pt;
  ::ClientToScreen(Editor->GetHandle(), &Pt);
  ::ScreenToClient(Root->GetHandle(), &Pt);
  return Pt;
}
}  // namespace rveditdragdrop_detail

void TCustomViroZereEdit::CallOleDragEnterEvent(const TDragDataObject* DataObj, int KeyState, TPoint Pt,
                                                DWORD& Effect) {
  // Events are raised at the root editor, so a handler set there also hears of drags over an
  // editor inside it. Without a root the editor raises them itself.
  TCustomViroZereEdit* root = GetRootEditor() ? GetRootEditor() : this;
  if (!root->OnOleDragEnter) return;
  const TPoint p = RootClientPoint(this, root, Pt);
  TRVOleDropEffect e = RVDropEffectOf(Effect);
  // The handler is shown the effects the source allows, taken from the drop target, because Effect
  // already holds the single chosen one. It may change that choice through the last argument.
  root->OnOleDragEnter(root, DataObj, ShiftOfKeyState(static_cast<DWORD>(KeyState)), p.X, p.Y,
                       RVDropEffectsOf(FDropTarget ? FDropTarget->OkEffects() : Effect), e);
  Effect = RVDropEffectMaskOf(e);
}

void TCustomViroZereEdit::CallOleDragOverEvent(int KeyState, TPoint Pt, DWORD& Effect) {
  TCustomViroZereEdit* root = GetRootEditor() ? GetRootEditor() : this;
  if (!root->OnOleDragOver) return;
  const TPoint p = RootClientPoint(this, root, Pt);
  // Starts with the effect just chosen, so a handler that assigns nothing leaves it in force.
  TRVOleDropEffect e = RVDropEffectOf(Effect);
  root->OnOleDragOver(root, ShiftOfKeyState(static_cast<DWORD>(KeyState)), p.X, p.Y,
                      RVDropEffectsOf(FDropTarget ? FDropTarget->OkEffects() : Effect), e);
  Effect = RVDropEffectMaskOf(e);
}

// ---- the editor control: the drop -------------------------------------------------------------------------

DWORD TCustomViroZereEdit::OleDrop(const TDragDataObject* DataObj, int KeyState, TPoint Pt, DWORD& Effect) {
  const DWORD okEffects = Effect;
  TRVEditRVData* data = GetEditRVData();
  TCustomViroZereEdit* root = GetRootEditor() ? GetRootEditor() : this;
  TRVEditRVData* rootData = root->GetEditRVData();
  auto* source = dynamic_cast<const TRVDropSource*>(DataObj);
  // The identity of the source decides, not its class: a drag from another editor of the same
  // program is also a TRVDropSource but counts as foreign here.
  const bool fromSelf = source && rootData->IsDragging() && source == rootData->FDragSource.get();
  // With a drop target its own rule is asked again; without one the same conditions are spelled
  // out.
  bool move = FDropTarget ? FDropTarget->ChooseEffect(static_cast<DWORD>(KeyState), okEffects) == DROPEFFECT_MOVE
                          : (fromSelf && (okEffects & DROPEFFECT_MOVE) && !(KeyState & MK_CONTROL));
  // Only the editor's own drag may delete its selection as part of the drop; for a foreign one,
  // removing the original is left to its source.
  move = move && fromSelf;

  // 1. The drop position is where the drop caret stands.
  DeactivateScrollTimer();
  VScrollDelta = 0;
  // An editor always has its document data.
  TRVDragDropCaretInfo* info = data->GetDragDropCaretInfo();
  if (!info) {
    // A drop without a drag over the window first (a drop that entered and dropped at once).
    if (!OleDragEnter(Pt.X, Pt.Y)) return DROPEFFECT_NONE;
    info = data->GetDragDropCaretInfo();
  }
  // Brings the drop caret to the point of release, which may differ from that of the last move.
  OleDragOver(Pt.X, Pt.Y);
  TCustomRVFormattedData* dropData = info ? info->RVData : nullptr;
  const int dropItemNo = info ? info->ItemNo : -1, dropOffs = info ? info->ItemOffs : 0;
  data->RemoveDragDropCaret();
  // The drop position stays recorded while the selection is deleted, so that it follows the
  // content it points at.
  if (info) {
    info->RVData = dropData;
    info->ItemNo = dropItemNo;
    info->ItemOffs = dropOffs;
  }
  DWORD result = DROPEFFECT_NONE;
  FDropGroupOpen = false;
  FDropInsertionBegun = false;
  bool deleted = false;
  TRVUndoInfos* deletionStep = nullptr;

  // The common end of the drop. It may run after EndDropInsertion, which has then closed the undo
  // group and cleared FDropGroupOpen, so the group is not closed twice. The caret record is gone
  // afterwards and must not be read.
  auto finish = [&] {
    rootData->ReleaseDragDropCaretInfo();
    if (FDropGroupOpen) {
      FDropGroupOpen = false;
      TRVEditRVData* top = GetTopLevelEditor()->GetEditRVData();
      top->SetUndoGroupMode(false);
      top->EndUndoSequence();
      root->Perform(WM_SETREDRAW, 1, 0);
      RefreshAll();
    }
    GetTopLevelEditor()->GetEditRVData()->ChangeCaret({rvccDontChangeStyle, rvccRefreshBefore});
  };

  if (!dropData || dropItemNo < 0) {
    finish();
    return DROPEFFECT_NONE;
  }
  // 2. Onto the selection itself: the selection collapses there and nothing is dropped.
  if (dropData->Item_InsideSelection(dropItemNo, dropOffs, move)) {
    // Equal start and end leave a plain caret at the drop point and no selected text.
    dropData->SetSelectionBounds(dropItemNo, dropOffs, dropItemNo, dropOffs);
    dropData->RefreshControl(false);
    finish();
    return DROPEFFECT_NONE;
  }
  // 3. A place that cannot take an insertion.
  if (!dropData->CanInsertHere(dropItemNo, dropOffs)) {
    finish();
    return DROPEFFECT_NONE;
  }
  // 4. A drag from this editor: the transfer format is rendered now, before the selection may go.
  WORD transfer = 0;
  if (fromSelf) {
    // The first accepted format the source can render: read later, the selection would be gone
    // (or collapsed to the drop point) and give nothing.
    const TRVDragDropFormats& f = FAcceptDragDropFormats;
    // Ordered from the richest format to the plainest. If the editor accepts only the two text
    // formats, CF_UNICODETEXT is rendered.
    const std::pair<TRVDragDropFormat, WORD> candidates[] = {{rvddRVF, static_cast<WORD>(RVFClipboardFormat)},
                                                             {rvddRTF, static_cast<WORD>(RTFClipboardFormat)},
                                                             {rvddUnicodeText, CF_UNICODETEXT},
                                                             {rvddText, CF_TEXT}};
    for (const auto& [flag, format] : candidates)
      if (f.Contains(flag) && const_cast<TRVDropSource*>(source)->StoreData(format)) {
        // From here on this is the only format the insertion will try, since only this one was
        // rendered ahead.
        transfer = format;
        break;
      }
    // Undo must be able to bring the deleted selection back: without an undo list the drop copies.
    if (move && (rootData->UndoList->Limit == 0 || !transfer)) move = false;
    if (move) {
      // Painting is held back so that the state between deletion and insertion is not shown. It is
      // switched on again where the undo group is closed.
      root->Perform(WM_SETREDRAW, 0, 0);
      data->BeginUndoSequence(rvutInsert, true);
      data->SetUndoGroupMode(true);
      // Tells BeginDropInsertion that a group is already open, so the insertion joins the
      // deletion's undo step.
      FDropGroupOpen = true;
      TCustomRVData* absRoot = data->GetAbsoluteRootData();
      try {
        deleted = data->DeleteSelection_();
      } catch (...) {
        // Closes the group and restores painting before the exception goes on; otherwise later
        // edits would fall into this group and the window would stay frozen.
        finish();
        throw;
      }
      // The drag source must not delete the selection a second time.
      absRoot->State.Exclude(rvstCanDragDropDeleteSelection);
      // Remembered so that rollBack can recognise the step and does not undo some other one.
      deletionStep = data->UndoList->LastStep();
      if (!deleted) {
        // Nothing was deleted (a refusal): the drop copies instead.
        move = false;
      }
    }
  }
  // 6 (for a move). Nothing was inserted: the deletion is undone at once, inside the step it
  // opened, so the moved text is back where it was and no step is left.
  auto rollBack = [&] {
    if (!deleted) return;
    TRVUndoList* undo = data->UndoList.get();
    // Undoes only while the deletion's step is still the last one in the list.
    if (!deletionStep || undo->LastStep() != deletionStep) return;
    undo->Undo(data);
    // Undoing puts an entry into the redo list. It is taken out, so that the user cannot redo a
    // deletion that seemed never to happen.
    if (data->RedoList->Count()) data->RedoList->Delete(data->RedoList->Count() - 1);
    DoChange(false);
  };
  // 5. The drop position's document becomes the edited one, with the caret there.
  TCustomRVData* target = dropData->Edit();
  auto* targetData = dynamic_cast<TRVEditRVData*>(target);
  bool inserted = false;
  if (!targetData) {
    dropData->Beep();
  } else {
    auto* targetFormatted = static_cast<TCustomRVFormattedData*>(targetData);
    const int n = targetData->ItemCount();
    // The recorded position is preferred because it follows the deletion: if two whole items
    // before item 5 are removed, it says 3. The upper bound is kept at 0 or more, as clamp
    // requires even for an empty document.
    const int itemNo = std::clamp(info->RVData == dropData ? info->ItemNo : dropItemNo, 0, std::max(0, n - 1));
    const int offs = info->RVData == dropData ? info->ItemOffs : dropOffs;
    targetFormatted->SetSelectionBounds(itemNo, offs, itemNo, offs);
    TRVOleDropEffect dropEffect = move ? rvdeMove : rvdeCopy;
    try {
      inserted = InsertOleDropData(DataObj, transfer, move, okEffects, static_cast<DWORD>(KeyState), Pt, dropEffect);
    } catch (...) {
      // The order is fixed: finish closes the undo group, and only then can its step be undone.
      finish();
      rollBack();
      throw;
    }
    // The handler's effect is reported if it left one; with rvdeNone the result follows what was
    // really done, a move or a copy.
    if (inserted)
      result = dropEffect != rvdeNone ? RVDropEffectMaskOf(dropEffect) : (move ? DROPEFFECT_MOVE : DROPEFFECT_COPY);
  }
  finish();
  if (!inserted) {
    rollBack();
    return DROPEFFECT_NONE;
  }
  return result;
}

bool TCustomViroZereEdit::InsertOleDropData(const TDragDataObject* DataObj, WORD TransferFormat, bool Move,
                                            DWORD OkEffects, DWORD KeyState, TPoint Pt,
                                            TRVOleDropEffect& DropEffect) {
  TCustomViroZereEdit* root = GetRootEditor() ? GetRootEditor() : this;
  // Raised before anything is inserted. Its counterpart OnAfterOleDrop follows on each way out of
  // the block below, an exception included.
  if (root->OnBeforeOleDrop) root->OnBeforeOleDrop(root);
  bool inserted = false;
  try {
    if (root->OnOleDrop) {
      // Opened before the event, so that whatever the handler inserts itself belongs to the drop's
      // undo step and is selected at the end.
      BeginDropInsertion();
      DropEffect = Move ? rvdeMove : rvdeCopy;
      bool doDefault = true;
      const TPoint p = RootClientPoint(this, root, Pt);
      root->OnOleDrop(root, DataObj, ShiftOfKeyState(KeyState), p.X, p.Y, RVDropEffectsOf(OkEffects), DropEffect,
                      doDefault);
      // A handler that clears doDefault has taken over the drop. It counts as inserted even if the
      // document did not change, so the deletion of a move is kept.
      if (!doDefault) {
        EndDropInsertion();
        if (root->OnAfterOleDrop) root->OnAfterOleDrop(root);
        return true;
      }
    }
    const bool fromSelf = dynamic_cast<const TRVDropSource*>(DataObj) != nullptr;
    if (TransferFormat) {
      inserted = InsertDropFormat(DataObj, TransferFormat, TransferFormat, fromSelf);
    } else {
      // Tried from the richest format to the plainest until one inserts. One URL format is enough
      // here, since InsertDroppedURL looks at both.
      const WORD order[] = {static_cast<WORD>(RVFClipboardFormat),  static_cast<WORD>(RTFClipboardFormat),
                            static_cast<WORD>(HTMLClipboardFormat), CF_HDROP,
                            static_cast<WORD>(URLWClipboardFormat), CF_UNICODETEXT,
                            CF_TEXT};
      for (WORD f : order)
        if (f && (inserted = InsertDropFormat(DataObj, f, 0, fromSelf))) break;
    }
    // A block that could not be read has opened no insertion, and then there is nothing to close
    // or select.
    if (FDropInsertionBegun) EndDropInsertion();
  } catch (...) {
    if (FDropInsertionBegun) EndDropInsertion();
    if (root->OnAfterOleDrop) root->OnAfterOleDrop(root);
    throw;
  }
  if (root->OnAfterOleDrop) root->OnAfterOleDrop(root);
  return inserted;
}

void TCustomViroZereEdit::BeginDropInsertion() {
  // Several readers and files may call this in one drop. Only the first call counts, so the
  // recorded start is where the whole dropped content begins.
  if (FDropInsertionBegun) return;
  FDropInsertionBegun = true;
  TCustomViroZereEdit* top = GetTopLevelEditor();
  TRVEditRVData* topData = top->GetEditRVData();
  // For a move, OleDrop has already opened the group and stopped painting; for a copy both happen
  // here.
  if (!FDropGroupOpen) {
    topData->BeginUndoSequence(rvutInsert, true);
    topData->SetUndoGroupMode(true);
    FDropGroupOpen = true;
    if (TCustomViroZereEdit* root = GetRootEditor()) root->Perform(WM_SETREDRAW, 0, 0);
  }
  FDropStartItemNo = topData->GetCurItemNo();
  FDropStartOffs = topData->GetOffsetInCurItem();
  FDropStartIsText =
      FDropStartItemNo >= 0 && FDropStartItemNo < topData->ItemCount() && topData->GetItem(FDropStartItemNo)->StyleNo >= 0;
}

void TCustomViroZereEdit::EndDropInsertion() {
  FDropInsertionBegun = false;
  TCustomViroZereEdit* top = GetTopLevelEditor();
  TRVEditRVData* topData = top->GetEditRVData();
  if (FDropGroupOpen) {
    // Cleared so that the end of OleDrop does not close the group again.
    FDropGroupOpen = false;
    topData->SetUndoGroupMode(false);
    topData->EndUndoSequence();
  }
  // Reported after the group is closed, when the undo step is complete.
  Change();
  // The dropped content is selected.
  int startNo = FDropStartItemNo, startOffs = FDropStartOffs;
  const int endNo = topData->GetCurItemNo(), endOffs = topData->GetOffsetInCurItem();
  if (startNo >= 0 && startNo < topData->ItemCount() && endNo >= 0) {
    const bool isText = topData->GetItem(startNo)->StyleNo >= 0;
    // Before its first character a text item has offset 1, while any other item has 0 before it.
    // If a picture took the place of the text item at the start, offset 1 would lie behind it and
    // leave it unselected, so it becomes 0; the reverse case becomes 1.
    if (startOffs == (FDropStartIsText ? 1 : 0) && isText != FDropStartIsText) startOffs = isText ? 1 : 0;
    topData->SetSelectionBounds(startNo, startOffs, endNo, endOffs);
  }
  // Painting is switched on before the refresh, which would otherwise not show.
  if (TCustomViroZereEdit* root = GetRootEditor()) root->Perform(WM_SETREDRAW, 1, 0);
  RefreshAll();
}

// Tries a single format and returns true only if it was inserted. The content goes to the
// top-level editor, while the accepted formats and the state of the insertion are those of this
// one.
bool TCustomViroZereEdit::InsertDropFormat(const TDragDataObject* DataObj, WORD Format, WORD TransferFormat,
                                           bool FromSelf) {
  if (!DataObj || !Format) return false;
  TCustomViroZereEdit* top = GetTopLevelEditor();
  // Each format only when it is accepted and offered.
  auto offered = [&](WORD f) { return f && OleCanAcceptFormat(f) && DataObj->HasFormat(f); };
  std::string block;
  // The block readers open the drop's insertion only once their block has been read.
  const auto begin = [this] { BeginDropInsertion(); };
  if (Format == RVFClipboardFormat)
    return offered(Format) && DataObj->GetData(Format, block) && top->InsertRVFBlock(block.data(), block.size(), begin);
  if (Format == RTFClipboardFormat) {
    if (!offered(Format) || !DataObj->GetData(Format, block)) return false;
    // Linked pictures of a drop from elsewhere are found beside the page it came from.
    TRVUnicodeString basePath;
    std::string html;
    // The HTML block is read here even if HTML is not accepted, because only the address of its
    // page is wanted. A drag from an editor of this library does not need it.
    if (!FromSelf && HTMLClipboardFormat && DataObj->GetData(static_cast<WORD>(HTMLClipboardFormat), html))
      basePath = BasePathFromHTMLBlock(html.data(), html.size());
    return top->InsertRTFBlock(block.data(), block.size(), basePath, begin);
  }
  if (Format == HTMLClipboardFormat) {
    if (!offered(Format) || !DataObj->GetData(Format, block)) return false;
    // The hook takes a plain function and a pointer, so the lambda captures nothing and gets this
    // editor back through its argument.
    return RVInsertHTMLBlockHook(
        *top, block.data(), block.size(),
        [](void* self) { static_cast<TCustomViroZereEdit*>(self)->BeginDropInsertion(); }, this);
  }
  if (Format == CF_HDROP) return offered(Format) && InsertDroppedFiles(DataObj);
  if (Format == URLWClipboardFormat || Format == URLClipboardFormat) {
    // Only the option is checked here; whether either URL format is present is found out when the
    // data is read.
    if (!FAcceptDragDropFormats.Contains(rvddURL)) return false;
    return InsertDroppedURL(DataObj);
  }
  if (Format == CF_UNICODETEXT || Format == CF_TEXT) {
    if (!offered(Format) || !DataObj->GetData(Format, block)) return false;
    // The text may still be refused (a protected place): only a change of the caret or of the
    // document tells that it went in.
    TInsertStamp before;
    // Runs after the block is read and before its text goes in, so the stamp shows the state just
    // before the insertion. If "abc" is then typed in at offset 1, the caret stands at 4 and the
    // stamps differ.
    const auto stamp = [&] {
      BeginDropInsertion();
      before = TInsertStamp::Of(top);
    };
    const bool read = Format == CF_UNICODETEXT ? top->InsertTextBlockW(block.data(), block.size(), stamp)
                                               : top->InsertTextBlockA(block.data(), block.size(), CP_ACP, stamp);
    return read && !(TInsertStamp::Of(top) == before);
  }
  (void)TransferFormat;
  return false;
}

// Takes over the graphic. An empty one is refused before the insertion is opened, so it leaves no
// trace in the undo list.
bool TCustomViroZereEdit::InsertDroppedPicture(std::unique_ptr<TGraphic> Graphic, const TRVUnicodeString& FileName) {
  if (!Graphic || Graphic->GetEmpty()) return false;
  TCustomViroZereEdit* top = GetTopLevelEditor();
  BeginDropInsertion();
  // Ownership passes to InsertPicture with the call, whatever its result.
  if (!top->InsertPicture(u"", Graphic.release(), GetDefaultPictureVAlign())) return false;
  if (!FileName.empty() && GetOptions().Contains(rvoAssignImageFileNames)) {
    // The root's events may turn the name into another one for storing; without them the name is
    // kept as given.
    TRVUnicodeString stored = FileName;
    if (TRVDataRootEvents* events = top->GetEditRVData()->GetRootEvents()) stored = events->GetImageFileName(FileName);
    // The inserted picture is the current item now, which is how the property finds it.
    const int itemNo = top->GetCurItemNo();
    if (itemNo >= 0) top->SetItemExtraStrPropertyExEd(itemNo, rvespImageFileName, stored, false);
  }
  return true;
}

bool TCustomViroZereEdit::InsertDroppedFile(const TRVUnicodeString& FileName) {
  TCustomViroZereEdit* root = GetRootEditor() ? GetRootEditor() : this;
  if (root->OnDropFile) {
    bool doDefault = true;
    root->OnDropFile(root, FileName, doDefault);
    // A handler that dealt with the file itself makes it count as dropped, although nothing was
    // inserted here.
    if (!doDefault) return true;
  }
  // Only a regular file is read: a FIFO or a device in the list would block the program on opening.
  std::error_code ec;
  // With an error code this overload does not throw: a path that does not exist simply gives
  // false.
  if (!std::filesystem::is_regular_file(std::filesystem::path(FileNameToNative(FileName)), ec)) return false;
  TCustomViroZereEdit* top = GetTopLevelEditor();
  try {
    // Pictures are tried first, by loading the file; the extension decides only if that gives
    // none.
    if (GraphicHandler)
      if (std::unique_ptr<TGraphic> picture = GraphicHandler->LoadFromFile(FileName))
        return InsertDroppedPicture(std::move(picture), FileName);
    const TRVUnicodeString ext = ExtensionOf(FileName);
    if (ext == u"rtf") {
      BeginDropInsertion();
      return top->InsertRTFFromFileEd(FileName);
    }
    if (ext == u"rvf") {
      BeginDropInsertion();
      return top->InsertRVFFromFileEd(FileName);
    }
    if (ext == u"txt") {
      BeginDropInsertion();
      // The wide test comes first, then the UTF-8 mark; a file with neither is read as 8-bit text.
      if (TestUnicodeFile(FileName) == rvutrUnicode) return top->InsertTextFromFileW(FileName);
      if (FileHasUTF8BOM(FileName)) return top->InsertTextFromFileUTF8(FileName);
      return top->InsertTextFromFile(FileName, 0);
    }
  } catch (const std::exception&) {
    // A file that cannot be read is not dropped; the other files still are.
    RVRethrowUnlessDataError();
  }
  // Reached for an unknown extension and after a data error that was not passed on; the caller
  // goes on with the next file.
  return false;
}

bool TCustomViroZereEdit::InsertDroppedFiles(const TDragDataObject* DataObj) {
  std::string block;
  if (!DataObj->GetData(CF_HDROP, block)) return false;
  TStringList files;
  for (const UnicodeString& name : DropFileNames(block.data(), block.size())) files.Add(name);
  if (files.Count() == 0) return false;
  TCustomViroZereEdit* root = GetRootEditor() ? GetRootEditor() : this;
  if (root->OnDropFiles) {
    TRVDropFileAction action = rvdfNone;
    bool doDefault = true;
    // The handler gets the same list that is walked below, so entries it removes or adds take
    // effect.
    root->OnDropFiles(root, &files, action, doDefault);
    // When the handler takes over, its action tells whether the drop counts: rvdfNone means that
    // nothing was dropped.
    if (!doDefault) return action != rvdfNone;
  }
  // One inserted file is enough for success, even if others were refused.
  bool any = false;
  for (int i = 0; i < files.Count(); ++i)
    if (InsertDroppedFile(files[i])) any = true;
  return any;
}

bool TCustomViroZereEdit::InsertDroppedURL(const TDragDataObject* DataObj) {
  std::string block;
  TRVUnicodeString url;
  if (URLWClipboardFormat && DataObj->GetData(static_cast<WORD>(URLWClipboardFormat), block))
    url = TextOfBlockW(block.data(), block.size());
  // The 8-bit form is read only when the wide one gave no text.
  if (url.empty() && URLClipboardFormat && DataObj->GetData(static_cast<WORD>(URLClipboardFormat), block))
    url = AnsiToUnicodeCP(CP_ACP, TextOfBlockA(block.data(), block.size()));
  if (url.empty()) return false;
  TCustomViroZereEdit* top = GetTopLevelEditor();
  TRVEditRVData* topData = top->GetEditRVData();
  // A link to a picture becomes the picture.
  if (FEditorOptions.Contains(rvoDragDropPicturesFromLinks)) {
    TRVGraphicType type;
    const TRVUnicodeString ext = ExtensionOf(url);
    if (!ext.empty() && TRVGraphicHandler::GetGraphicTypeByExt(ext, type) && GraphicHandler &&
        GraphicHandler->GetGraphicClassByType(type)) {
      std::unique_ptr<TGraphic> picture;
      if (TRVDataRootEvents* events = topData->GetRootEvents()) {
        bool invalid = false;
        // The application may supply the picture itself. One it marks as invalid is discarded, and
        // the address is then tried as a file name.
        picture = events->ImportPicture(url, 0, 0, invalid);
        if (invalid) picture.reset();
      }
      if (!picture) {
        TRVUnicodeString file = url;
        if (Lower(file.substr(0, 7)) == u"file://") file.erase(0, 7);
        picture = GraphicHandler->LoadFromFile(file);
      }
      // If no picture could be had, the address goes on to be inserted as an ordinary link.
      if (picture) return InsertDroppedPicture(std::move(picture), url);
    }
  }
  // Any other link: inserted with the internet shortcut's name.
  TRVUnicodeString name = url;
  // The wide descriptor is preferred to the 8-bit one; without either the address itself serves as
  // the name.
  if (const UINT f = RegisterClipboardFormatW(u"FileGroupDescriptorW"); DataObj->GetData(static_cast<WORD>(f), block))
    name = ShortcutNameFromDescriptor(block.data(), block.size(), true, url);
  else if (const UINT g = RegisterClipboardFormatW(u"FileGroupDescriptor"); DataObj->GetData(static_cast<WORD>(g), block))
    name = ShortcutNameFromDescriptor(block.data(), block.size(), false, url);
  BeginDropInsertion();
  // Taken after the insertion is opened and just before the link goes in, so that only the link
  // itself can make the difference tested below.
  const TInsertStamp before = TInsertStamp::Of(top);
  top->InsertURLWithName(url, name);
  return !(TInsertStamp::Of(top) == before);
}
