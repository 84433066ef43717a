// Clipboard HTML: the "HTML Format" block (a header of byte offsets before an HTML document in
// UTF-8) read with its fragment marked, the fragment's items found while importing, selected in
// the viewer afterwards, and inserted into an editor as one undo step.
//
// The window system here carries clipboard HTML as "text/html", the document alone without the
// header: such a block is taken whole, its fragment the part between the "<!--StartFragment-->"
// and "<!--EndFragment-->" comments that copying programs put around it, else the whole of it.
#include <algorithm>
#include <cstring>

#include "engine/document/CustomRVData.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditHTMLHook.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTableCellData.h"
#include "platform/base/SysUtils.h"
#include "engine/viewer/RVViewerLinear.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlImportState.h"
#include "platform/ui/Clipbrd.h"

namespace rvhtmlclipboard_detail {

// The optionally signed decimal number right after the first occurrence of Key. A missing key is
// a silent abort, a key without a number a conversion error.
long long HeaderValue(std::string_view Block, std::string_view Key) {
  const std::size_t at = Block.find(Key);
  if (at == std::string_view::npos) throw EAbort(u"");
  std::size_t i = at + Key.size();
  bool negative = false;
  if (i < Block.size() && (Block[i] == '-' || Block[i] == '+')) negative = Block[i++] == '-';
  if (i >= Block.size() || Block[i] < '0' || Block[i] > '9')
    throw EConvertError(u"'" + Utf8ToUnicode(Block.substr(at + Key.size(), 10)) + u"' is not a valid integer value");
  long long v = 0;
  // Offsets past any block's size are all the same: past its end.
  for (; i < Block.size() && Block[i] >= '0' && Block[i] <= '9'; ++i)
    v = std::min<long long>(v * 10 + (Block[i] - '0'), 1LL << 40);
  return negative ? -v : v;
}

// The item range of a whole data in the data that holds it: the table of a cell, else all items.
void RangeOf(TCustomRVData* Below, TCustomRVData* Holder, int& StartNo, int& EndNo) {
  if (auto* cell = dynamic_cast<TRVTableCellData*>(Below)) {
    if (TRVTableItemInfo* table = cell->GetTable()) {
      for (int i = 0; i < Holder->ItemCount(); ++i)
        if (Holder->GetItem(i) == table) {
          StartNo = EndNo = i;
          return;
        }
      // The table is not in its data yet: it will be the next item.
      StartNo = EndNo = Holder->ItemCount();
      return;
    }
  }
  StartNo = 0;
  EndNo = Holder->ItemCount() - 1;
}

// The data one step up from Data (a cell's document: the document that holds its table).
TCustomRVData* UpOf(TCustomRVData* Data) {
  if (!Data) return nullptr;
  if (auto* cell = dynamic_cast<TRVTableCellData*>(Data))
    if (TRVTableItemInfo* table = cell->GetTable()) return table->GetRows()->FMainRVData;
  return Data->GetParentData();
}

}  // namespace rvhtmlclipboard_detail

using namespace rvhtmlclipboard_detail;

void TRvHtmlImporter::TImportState::TrackFragment() {
  TRvHtmlImporter& o = Owner;
  if (o.FStartSelNo < 0 && Parser->BytesParsed() >= o.FStartSelection) {
    o.FNextTimeCloseSelection = false;
    o.FSelRVData = CurData;
    if (CurData) {
      o.FStartSelNo = CurData->ItemCount();
    } else {
      // Inside a table outside any cell: the table will be the next item of its data.
      o.FSelRVData = Top().RVData;
      for (auto it = Containers.rbegin(); it != Containers.rend(); ++it)
        if ((*it)->RVT) {
          o.FSelRVData = (*it)->RVData;
          break;
        }
      o.FStartSelNo = o.FEndSelNo = o.FSelRVData->ItemCount();
      // Found: the table item closes the range; nothing more to track.
      return;
    }
  }
  if (o.FEndSelNo >= 0 || o.FStartSelNo < 0) return;
  if (!o.FNextTimeCloseSelection || !CurData) {
    if (o.FEndSelection < Parser->BytesParsed()) o.FNextTimeCloseSelection = true;
    return;
  }
  if (CurData == o.FSelRVData) {
    o.FEndSelNo = CurData->ItemCount() - 1;
  } else {
    bool found = false;
    TCustomRVData* below = o.FSelRVData;
    for (TCustomRVData* d = UpOf(o.FSelRVData); d; below = d, d = UpOf(d))
      if (d == CurData) {
        o.FSelRVData = CurData;
        RangeOf(below, CurData, o.FStartSelNo, o.FEndSelNo);
        found = true;
        break;
      }
    if (!found) {
      below = CurData;
      for (TCustomRVData* d = UpOf(CurData); d; below = d, d = UpOf(d))
        if (d == o.FSelRVData) {
          RangeOf(below, o.FSelRVData, o.FStartSelNo, o.FEndSelNo);
          break;
        }
    }
  }
  o.FNextTimeCloseSelection = false;
}

void TRvHtmlImporter::LoadFromClipboardBlock(std::string_view Block) {
  Block = Block.substr(0, Block.find('\0'));
  std::string_view context = Block;
  long long startSel = -1, endSel = -1;
  if (Block.compare(0, 8, "Version:") == 0) {
    const long long startFragment = HeaderValue(Block, "StartFragment:");
    const long long endFragment = HeaderValue(Block, "EndFragment:");
    long long startHTML = HeaderValue(Block, "StartHTML:");
    long long endHTML = HeaderValue(Block, "EndHTML:");
    if (startHTML < 0) startHTML = startFragment;
    if (endHTML < 0) endHTML = endFragment;
    // Offsets that point outside the block are cut to it; a context that ends before it starts
    // holds nothing to import.
    const long long size = static_cast<long long>(Block.size());
    startHTML = std::clamp<long long>(startHTML, 0, size);
    endHTML = std::clamp<long long>(endHTML, 0, size);
    if (endHTML <= startHTML) throw EAbort(u"");
    context = Block.substr(static_cast<std::size_t>(startHTML), static_cast<std::size_t>(endHTML - startHTML));
    startSel = std::max<long long>(-1, startFragment - startHTML - 1);
    endSel = endFragment - startHTML - 1;
    // The header's SourceURL: the folder of the page the HTML was copied from, against which its
    // links are completed (never its pictures: pasted HTML reads no local file).
    if (const std::size_t at = Block.find("SourceURL:"); at != std::string_view::npos) {
      std::size_t end = Block.find_first_of("\r\n", at);
      TRVUnicodeString url =
          Utf8ToUnicode(Block.substr(at + 10, end == std::string_view::npos ? std::string_view::npos : end - at - 10));
      if (url.compare(0, 7, u"file://") == 0) url.erase(0, 7);
      if (url.find(u':') != TRVUnicodeString::npos && !url.empty() && url[0] == u'/') url.erase(0, 1);
      BasePath = FolderOf(url);
    } else {
      BasePath = FolderOf(u"");
    }
  } else {
    static constexpr std::string_view Start = "<!--StartFragment-->", End = "<!--EndFragment-->";
    const std::size_t s = context.find(Start);
    const std::size_t e = s == std::string_view::npos ? s : context.find(End, s + Start.size());
    if (e != std::string_view::npos) {
      startSel = static_cast<long long>(s + Start.size()) - 1;
      endSel = static_cast<long long>(e) - 1;
    }
  }
  const TRVHTMLEncoding oldEncoding = Encoding;
  Encoding = rvhtmleUTF8;
  FFromClipboard = true;
  // Marks of the block's fragment; without marks the whole import is the fragment.
  const bool marked = startSel >= 0 && endSel >= startSel;
  const TFinally restore([&] {
    Encoding = oldEncoding;
    FFromClipboard = false;
    FStartSelection = FEndSelection = -1;
  });
  FStartSelection = marked ? static_cast<int>(std::min<long long>(startSel, INT_MAX)) : -1;
  FEndSelection = marked ? static_cast<int>(std::min<long long>(endSel, INT_MAX)) : -1;
  LoadHtml(context);
}

void TRvHtmlImporter::LoadFromClipboard() {
  // Without data nothing is imported, and the marks of an earlier import are not reported.
  FSelRVData = nullptr;
  FStartSelNo = FEndSelNo = -1;
  TClipboard* clipboard = Clipboard();
  if (!HTMLClipboardFormat || !clipboard->HasFormat(HTMLClipboardFormat)) return;
  std::string block;
  clipboard->Open();
  {
    const TFinally close([clipboard] { clipboard->Close(); });
    if (HGLOBAL h = clipboard->GetAsHandle(HTMLClipboardFormat)) {
      const void* p = GlobalLock(h);
      block.assign(static_cast<const char*>(p), GlobalSize(h));
      GlobalUnlock(h);
    }
  }
  LoadFromClipboardBlock(block);
}

bool TRvHtmlImporter::GetSelectionBounds(TCustomRVData*& RVData, int& StartNo, int& EndNo) {
  RVData = FSelRVData;
  if (!RVData) return false;
  StartNo = FStartSelNo;
  if (FEndSelNo < 0 || FEndSelNo >= RVData->ItemCount()) FEndSelNo = RVData->ItemCount() - 1;
  EndNo = FEndSelNo;
  return true;
}

namespace rvhtmlclipboard_detail {

// Selects the fragment's items in RV. A fragment found inside a table's cell selects the whole
// table: the viewer selects items of its own document.
bool SelectFragment(TCustomViroZere& RV, TRvHtmlImporter& Importer) {
  TCustomRVData* data = nullptr;
  int startNo = 0, endNo = 0;
  TCustomRVData* root = RV.GetRVData();
  if (root->ItemCount() == 0) return true;
  if (!Importer.GetSelectionBounds(data, startNo, endNo)) {
    RV.SelectAll();
    return true;
  }
  while (data && data != root) {
    TCustomRVData* up = UpOf(data);
    if (!up) break;
    RangeOf(data, up, startNo, endNo);
    data = up;
  }
  if (data != root || startNo < 0 || endNo < startNo || startNo >= root->ItemCount() || endNo >= root->ItemCount())
    return false;
  auto endOffset = [&](int itemNo) {
    const TCustomRVItemInfo* item = root->GetItem(itemNo);
    if (item->StyleNo >= 0) return static_cast<int>(root->GetItemTextW(itemNo).size()) + 1;
    return 1;
  };
  const int startOffs = root->GetItem(startNo)->StyleNo >= 0 ? 1 : 0;
  RV.SetSelectionBounds(startNo, startOffs, endNo, endOffset(endNo));
  // The document is normalized (neighbouring texts of one style joined) with the selection kept
  // as linear positions, which survive the renumbering.
  TRVLinearSelection selection;
  StoreLinearSelection(&RV, selection, -1);
  root->NormalizeDocument(0, true);
  RV.Format();
  RestoreLinearSelection(&RV, selection, -1);
  return true;
}

}  // namespace rvhtmlclipboard_detail

bool TRvHtmlImporter::LoadFromClipboard(TCustomViroZere* RV, bool& UseSelection) {
  UseSelection = true;
  TCustomViroZere* const oldViewer = ViroZere;
  bool ok = false;
  try {
    ViroZere = RV;
    LoadFromClipboard();
    RV->Format();
    ok = SelectFragment(*RV, *this);
  } catch (...) {
    ViroZere = oldViewer;
    RVRethrowUnlessDataError();
    return false;
  }
  ViroZere = oldViewer;
  return ok;
}

// ---- the editor's paste and drop -------------------------------------------------------------------

namespace rvhtmlclipboard_detail {

bool InsertHTMLBlock(TCustomViroZereEdit& Editor, const void* Block, std::size_t Size,
                     void (*BeforeInsert)(void* Context), void* Context) {
  if (!Block || Size == 0 || !Editor.GetStyle()) return false;
  // The fragment is imported into a hidden viewer with a style sheet of its own, saved with its
  // styles in the native format and inserted at the caret (the editor merges the styles).
  TRVStyle sheet(nullptr);
  sheet.Units = Editor.GetStyle()->Units;
  sheet.DefCodePage = Editor.GetStyle()->DefCodePage;
  TViroZere scratch(nullptr);
  scratch.SetStyle(&sheet);
  scratch.SetOptions(Editor.GetOptions());
  TRVFOptions rvf = Editor.GetRVFOptions();
  rvf.Include(rvfoSaveTextStyles);
  rvf.Include(rvfoSaveParaStyles);
  scratch.SetRVFOptions(rvf);
  TRvHtmlImporter importer(nullptr);
  importer.ViroZere = &scratch;
  try {
    importer.LoadFromClipboardBlock(std::string_view(static_cast<const char*>(Block), Size));
  } catch (const EAbort&) {
    // A header without its offsets: not clipboard HTML; the paste goes on with other formats.
    return false;
  } catch (const EConvertError&) {
    return false;
  }
  if (scratch.GetRVData()->ItemCount() == 0) return false;
  scratch.Format();
  if (!SelectFragment(scratch, importer)) return false;
  TRVMemoryStream stream;
  if (!scratch.SaveRVFToStream(&stream, true)) return false;
  stream.SetPosition(0);
  if (BeforeInsert) BeforeInsert(Context);
  return Editor.InsertRVFFromStreamEd(&stream);
}

}  // namespace rvhtmlclipboard_detail

void RegisterHTMLPasteHook() { RVInsertHTMLBlockHook = &rvhtmlclipboard_detail::InsertHTMLBlock; }
