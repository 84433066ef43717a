// The page-layout formatting records of note items: the height a note takes on its page, the page
// it is laid out for, whether it must be measured again, its cached body formatting and, for
// sidenotes and text boxes, the box, anchor and marker rectangles. A record lives with its item
// (TCustomRVNoteItemInfo::SRVFormattingData) and is written into formatting streams as
//   kind (4) | SRVHeight (4) | PageNo (4) | Changed (1) | filler (3) | stream slot (4)
//   [kind 3: Coords, RefCoords, ItemCoords (16 each) | VOffs (4) | IsHeader (1) | IsFooter (1) | filler (2)]
//   N (4) | N bytes of cached formatting
// with every integer 32-bit little-endian.
#pragma once

#include <memory>
#include <vector>

#include "engine/foundation/RVClasses.h"
#include "platform/base/Types.h"

class TCustomRVItemInfo;
class TRVSidenoteItemInfo;

// The item as a sidenote or a text box; nil for any other item.
TRVSidenoteItemInfo* SRVAsSidenote(TCustomRVItemInfo* Item);
// Moves a rectangle by (DX, DY).
void SRVShiftRect(TRect& R, int DX, int DY);

class TSRVNoteInfo : public TObject {
 public:
  // 1 footnote, 2 endnote, 3 sidenote or text box.
  virtual int GetNoteKind() const = 0;
  void SaveToStream(TStream* Stream) const;
  // Reads what follows the kind (which whoever chose the class has read). A cached formatting
  // longer than the rest of the stream raises EReadError.
  void LoadFromStream(TStream* Stream);
  // Copies height, page, staleness, line breaks and the cached formatting from another record.
  virtual void Assign(const TSRVNoteInfo* Source);

  int SRVHeight = 0;
  int PageNo = 0;
  bool Changed = false;
  std::unique_ptr<TRVMemoryStream> FormattingStream;
  // Where the body may pass to a new page (the tops of its lines below the first, every line
  // above them ending there), ascending; known once the body was measured (not kept in streams).
  std::vector<int> LineBreaks;
  bool LineBreaksMeasured = false;

 protected:
  virtual void SaveExtra(TStream*) const {}
  virtual void LoadExtra(TStream*) {}
};

class TSRVFootNoteInfo : public TSRVNoteInfo {
 public:
  int GetNoteKind() const override { return 1; }
};

class TSRVEndNoteInfo : public TSRVNoteInfo {
 public:
  int GetNoteKind() const override { return 2; }
};

class TSRVSideNoteInfo : public TSRVNoteInfo {
 public:
  int GetNoteKind() const override { return 3; }
  // Also copies the box, anchor and marker rectangles and VOffs (not IsHeader, IsFooter).
  void Assign(const TSRVNoteInfo* Source) override;

  TRect Coords{0, 0, 0, 0};
  TRect RefCoords{0, 0, 0, 0};
  TRect ItemCoords{0, 0, 0, 0};
  int VOffs = 0;
  bool IsHeader = false, IsFooter = false;

 protected:
  void SaveExtra(TStream* Stream) const override;
  void LoadExtra(TStream* Stream) override;
};

// A record of a kind (nil for an unknown kind).
std::unique_ptr<TSRVNoteInfo> CreateSRVNoteInfo(int Kind);
// The record kind that suits a note item (0: the item is no note).
int SRVNoteKindOfItem(const TCustomRVItemInfo* Item);
// Reads a whole record, kind first; nil (and the stream past the kind) for an unknown kind.
std::unique_ptr<TSRVNoteInfo> ReadSRVNoteInfo(TStream* Stream);
