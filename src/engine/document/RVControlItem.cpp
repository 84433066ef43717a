/*
 * Places a live user interface control in the document as an inline item and, unless it is marked
 * as shared, owns it. The control is kept hidden whenever it gets or loses a parent window, and
 * AdjustInserted shows it once layout has given it a position. A width in percent is applied in
 * OnDocWidthChange, which then also sets the size of the drawn item; otherwise the control's own
 * size counts. For paper the control is rendered to a bitmap. Saving writes either the control's
 * body or just its name, and ReadRVFLine rebuilds it line by line or asks the application for it.
 */
#include "engine/document/RVControlItem.h"

#include "engine/document/CustomRVData.h"
#include "engine/document/RVPlainText.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVControlImages.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Ownership.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"

TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* ARVData) : TRVRectItemInfo(ARVData) {
  StyleNo = ItemKindControl;
}

// The item takes over AControl: the destructor deletes it unless FShared is set in the meantime.
TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* ARVData, TControl* AControl, TRVVAlign AVAlign)
    : TRVControlItemInfo(ARVData) {
  Control = AControl;
  VAlign = AVAlign;
}

TRVControlItemInfo::~TRVControlItemInfo() {
  if (!FShared) delete Control;
}

// A null argument is refused first, otherwise an item without a control would claim to own it.
bool TRVControlItemInfo::OwnsControl(TObject* AControl) {
  return AControl && AControl == static_cast<TObject*>(Control);
}

// The control itself is not copied. Two items holding the same pointer would both delete it, so
// the target keeps its own or has none.
void TRVControlItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVControlItemInfo*>(Source)) {
    PercentWidth = src->PercentWidth;
    FResizable = src->FResizable;
    FVisible = src->FVisible;
    FDPIScalable = src->FDPIScalable;
  }
  TRVRectItemInfo::Assign(Source);
}

TWinControl* TRVControlItemInfo::ParentWindow(TCustomRVData* ARVData) {
  // Null when there is no document or its parent is not a windowed control; the control is then
  // left without a parent.
  return ARVData ? dynamic_cast<TWinControl*>(ARVData->GetParentControl()) : nullptr;
}

void TRVControlItemInfo::SetControl(std::unique_ptr<TControl> AControl, TCustomRVData* ARVData) {
  // FShared describes the control being replaced here, so a shared one is left to its other owner.
  // A null AControl simply leaves the item empty.
  if (!FShared) delete Control;
  Control = AControl.release();
  if (!Control) return;
  // Hidden before it gets its parent, so it cannot appear at its old coordinates; AdjustInserted
  // shows it at the right place.
  Control->SetVisible(false);
  Control->SetParent(ParentWindow(ARVData));
}

// ---- sizes and questions ------------------------------------------------------------------------------

int TRVControlItemInfo::GetImageWidth(TRVStyle*) { return Control ? Control->GetWidth() : 0; }
int TRVControlItemInfo::GetImageHeight(TRVStyle*) { return Control ? Control->GetHeight() : 0; }

// Uses the control's current size, so resizing the control changes the item. A control 100 pixels
// wide with a 3 pixel border takes 100 + 2 * 3 = 106.
int TRVControlItemInfo::GetWidth(TRVStyle* ARVStyle) {
  return GetImageWidth(ARVStyle) + 2 * (ARVStyle ? ARVStyle->GetAsPixels(GetBorderWidth()) : GetBorderWidth());
}
int TRVControlItemInfo::GetHeight(TRVStyle* ARVStyle) {
  return GetImageHeight(ARVStyle) + 2 * (ARVStyle ? ARVStyle->GetAsPixels(GetBorderHeight()) : GetBorderHeight());
}
// Only the control's size is scaled from screen to device; the border is converted directly from
// style units, so it must not be added before the scaling.
int TRVControlItemInfo::GetWidthEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  const int w = sad ? ScreenToDeviceX(GetImageWidth(ARVStyle), *sad) : GetImageWidth(ARVStyle);
  return w + 2 * (ARVStyle ? ARVStyle->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth());
}
int TRVControlItemInfo::GetHeightEx(TRVStyle* ARVStyle, const TRVScreenAndDevice* sad) {
  const int h = sad ? ScreenToDeviceY(GetImageHeight(ARVStyle), *sad) : GetImageHeight(ARVStyle);
  return h + 2 * (ARVStyle ? ARVStyle->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight());
}

int TRVControlItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData* ARVData) {
  // A control sized in percent follows the document width, so its present width must not hold the
  // document open; a small fixed minimum is reported instead.
  if (PercentWidth != 0) return 20;
  return GetWidthEx(ARVData ? ARVData->GetRVStyle() : nullptr, sad);
}

bool TRVControlItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid: return Control != nullptr;
    case rvbpImmediateControlOwner: return true;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVControlItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  switch (Prop) {
    case rvbpSpecialPrintImageWidth: return PercentWidth != 0;
    // While a percent width is set, the next layout would overwrite a width dragged by the user,
    // so resizing is refused.
    case rvbpResizable: return FResizable && PercentWidth == 0;
    case rvbpResizeHandlesOutside:
    case rvbpDisplayActiveState: return true;
    // Only a windowed control can take the keyboard focus; the cast also gives false for an item
    // without a control.
    case rvbpAllowsFocus: return dynamic_cast<TWinControl*>(Control) != nullptr;
    case rvbpXORFocus: return false;
    case rvbpActualPrintSize: return ValidPercent();
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, ARVStyle);
  }
}

// ---- life cycle ---------------------------------------------------------------------------------------

void TRVControlItemInfo::AdjustInserted(int X, int Y, bool adjusty, TCustomRVData* ARVData) {
  if (!Control) return;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const int bx = st ? st->GetAsPixels(GetBorderWidth()) : GetBorderWidth();
  const int by = st ? st->GetAsPixels(GetBorderHeight()) : GetBorderHeight();
  Control->SetLeft(X + bx);
  // The intended top is stored in the control's Tag every time, even if it is not applied now, so
  // the Tag is not free for the application's use. At Y = 40 with a 2 pixel border it holds 42.
  Control->SetTag(Y + by);
  if (adjusty) Control->SetTop(Control->GetTag());
  // Comes after positioning so that the control does not show up in the wrong place. With rotation
  // in use it stays hidden whatever FVisible says.
  Control->SetVisible(FVisible && !(ARVData && ARVData->IsRotationUsed()));
}

void TRVControlItemInfo::Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) {
  if (Control) {
    Control->SetVisible(false);
    // The parent is set at once only for a safe insertion; otherwise the control stays detached,
    // and either way hidden.
    Control->SetParent(Safe ? ParentWindow(ARVData) : nullptr);
  }
  TRVRectItemInfo::Inserting(ARVData, AText, Safe);
}

void TRVControlItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  // The control is detached before the notification, so a handler sees it without a parent. It is
  // not deleted: the item keeps it for a later undo.
  if (Control) {
    Control->SetVisible(false);
    Control->SetParent(nullptr);
  }
  if (ARVData) ARVData->ControlAction(ARVData, rvcaMoveToUndoList, ItemNo, this);
  TRVRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
}

// Mirrors the move to the undo list: notification first, parent second. The control is still
// invisible afterwards, until AdjustInserted places it.
void TRVControlItemInfo::MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) {
  if (ARVData) ARVData->ControlAction(ARVData, rvcaMoveFromUndoList, ItemNo, this);
  if (Control) Control->SetParent(ParentWindow(ARVData));
}

// FVisible is left alone, so the wish to be seen survives and is honoured when the item is laid
// out again.
void TRVControlItemInfo::Hiding() {
  if (!Control) return;
  Control->SetVisible(false);
  Control->SetParent(nullptr);
}

void TRVControlItemInfo::Unhiding(TCustomRVData* ARVData) {
  if (!Control) return;
  // Unhiding only restores the parent; showing the control is left to AdjustInserted, which knows
  // the position.
  Control->SetVisible(false);
  Control->SetParent(ParentWindow(ARVData));
}

void TRVControlItemInfo::OnDocWidthChange(int DocWidth, TRVDrawLineInfo* dli, TCanvas*, TCustomRVData* ARVData,
                                          const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                                          const TRVDocWidthChangeStates& State) {
  HShift = 0;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  // Without a usable percentage the size in dli is left as it is, and only the border part is
  // reported in Desc.
  if (!ValidPercent() || !dli) {
    Desc = st ? st->GetAsPixels(GetBorderHeight()) : GetBorderHeight();
    return;
  }
  // Multiplied before dividing, as PercentWidth / 100 would be 0 in integers for anything below
  // 100. The result includes the borders: 50 percent of 600 is 300, and with a 5 pixel border the
  // control gets 290.
  dli->Width = DocWidth * PercentWidth / 100;
  // Printing must not resize the live control on the screen, so only the drawn item takes the
  // page's width.
  if (!State.Contains(rvdwcsPrinting) && Control)
    Control->SetWidth(dli->Width - 2 * (st ? st->GetAsPixels(GetBorderWidth()) : GetBorderWidth()));
  const int by = st ? st->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight();
  // Read after the width is set, so a control whose height depends on its width is measured in its
  // new shape.
  const int h = Control ? (sad ? ScreenToDeviceY(Control->GetHeight(), *sad) : Control->GetHeight()) : 0;
  dli->Height = 2 * by + h;
  Desc = by;
}

void TRVControlItemInfo::Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
                               TCustomRVData* ARVData, bool) {
  if (!FVisible) return;
  // The scaling interface, if there is one, is asked first; when it reports that it drew the
  // control, the default painting is skipped.
  if (std::shared_ptr<IRVScaleViroZereInterface> sv = ARVData ? ARVData->GetScaleViroZereInterface() : nullptr)
    if (sv->DrawControl(X, Y, DrawItemNo, ARVData, Canvas)) return;
  PaintDef(X, Y, Canvas, State, dli, ARVData, true);
}

bool TRVControlItemInfo::PrintToBitmap(TObject* Bkgnd, bool, TCustomRVData*, int, TRVMultiDrawItemPart* Part,
                                       TRVColorMode) {
  auto* bmp = dynamic_cast<TBitmap*>(Bkgnd);
  if (!bmp || !Control || !FVisible) return false;
  const int oldWidth = Control->GetWidth();
  // The live control is widened to the bitmap for the snapshot and set back straight after it,
  // before the check for a missing image, so that return does not leave it resized.
  if (PercentWidth > 0) Control->SetWidth(bmp->GetWidth());
  std::unique_ptr<TBitmap> img = DrawControlImage(Control, BackgroundColor);
  if (PercentWidth > 0) Control->SetWidth(oldWidth);
  if (!img) return false;
  // An item that may be split over pages shows only its slice: the image is shifted up by the
  // break offset, so with an offset of 200 its row 200 lands on row 0 of the bitmap. Without a
  // part the offset is 0.
  if (FMinHeightOnPage > 0) {
    const int top = Part ? Part->GetSoftPageBreakInfo() : 0;
    bmp->GetCanvas()->Draw(0, -std::max(top, 0), img.get());
  } else {
    // The bitmap grows to hold the image but never shrinks, so the offsets below cannot be
    // negative. An 80 pixel wide image in a 100 pixel wide bitmap starts at 10.
    if (bmp->GetWidth() < img->GetWidth() || bmp->GetHeight() < img->GetHeight())
      bmp->SetSize(std::max(bmp->GetWidth(), img->GetWidth()), std::max(bmp->GetHeight(), img->GetHeight()));
    bmp->GetCanvas()->Draw((bmp->GetWidth() - img->GetWidth()) / 2, (bmp->GetHeight() - img->GetHeight()) / 2,
                           img.get());
  }
  return true;
}

TRVUnicodeString TRVControlItemInfo::AsText(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString&,
                                            TObject* SavingData) {
  TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
  // Only the application can put a control into words, so without its handler the text is empty.
  if (!ev || !ev->OnSaveComponentToFile || !Control) return {};
  TRVUnicodeString path;
  if (auto* sd = dynamic_cast<TRVTextSavingData*>(SavingData)) path = sd->Path;
  return ev->OnSaveComponentToFile(path, Control, ARVData, ItemNo, rvsfText);
}

// ---- properties ---------------------------------------------------------------------------------------

bool TRVControlItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  switch (Prop) {
    case rvepMinHeightOnPage: FMinHeightOnPage = Value; return true;
    case rvepResizable: FResizable = Value != 0; return true;
    case rvepVisible:
      FVisible = Value != 0;
      // Applied at once only to a control with a parent; for a detached one FVisible is remembered
      // and takes effect in AdjustInserted.
      if (Control && Control->GetParent()) Control->SetVisible(FVisible);
      return true;
    // Decides who deletes the control: it is read both in the destructor and when SetControl
    // replaces the old one.
    case rvepShared: FShared = Value != 0; return true;
    default: return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
  }
}

bool TRVControlItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) {
  switch (Prop) {
    case rvepMinHeightOnPage: Value = FMinHeightOnPage; return true;
    case rvepResizable: Value = FResizable; return true;
    case rvepVisible: Value = FVisible; return true;
    case rvepShared: Value = FShared; return true;
    default: return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
  }
}

bool TRVControlItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  if (Prop == 200) {
    PercentWidth = Value;
    return true;
  }
  if (Prop == 201) {
    FDPIScalable = Value != 0;
    return true;
  }
  return TRVRectItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

bool TRVControlItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) {
  if (Prop == 200) {
    Value = PercentWidth;
    return true;
  }
  if (Prop == 201) {
    Value = FDPIScalable;
    return true;
  }
  return TRVRectItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

bool TRVControlItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
  // Other names are refused here without asking the base class. The two known ones share the code
  // of numbers 200 and 201, and a text that is no number counts as 0, which for "dpiscalable"
  // means false.
  if (PropName != "percentwidth" && PropName != "dpiscalable") return false;
  const int v = StrToIntDef(Value, 0);
  return SetExtraIntPropertyEx(PropName == "percentwidth" ? 200 : 201, v);
}

// Has to use the same conditions as SaveRVFExtraProperties, or the line count in the header is
// wrong and the reader mistakes where the body is. A visible, scalable control with only a percent
// width of 50 adds 1.
int TRVControlItemInfo::GetRVFExtraPropertyCount() {
  return TRVRectItemInfo::GetRVFExtraPropertyCount() + (FMinHeightOnPage > 0) + FResizable + !FVisible + FShared +
         (PercentWidth != 0) + !FDPIScalable;
}

void TRVControlItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  TRVRectItemInfo::SaveRVFExtraProperties(Stream);
  if (FMinHeightOnPage > 0) WriteRVFExtraIntProperty(Stream, rvepMinHeightOnPage, FMinHeightOnPage);
  if (FResizable) WriteRVFExtraIntProperty(Stream, rvepResizable, 1);
  // Visibility and DPI scaling are written only when off, so a missing line leaves them on.
  if (!FVisible) WriteRVFExtraIntProperty(Stream, rvepVisible, 0);
  if (FShared) WriteRVFExtraIntProperty(Stream, rvepShared, 1);
  if (PercentWidth != 0) WriteRVFExtraCustomStrProperty(Stream, "percentwidth", IntToStr(PercentWidth));
  if (!FDPIScalable) WriteRVFExtraCustomStrProperty(Stream, "dpiscalable", u"0");
}

// ---- RVF record ---------------------------------------------------------------------------------------

void TRVControlItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo,
                                 const TRVUnicodeString& Name, TRVMultiDrawItemPart*, bool ForceSameAsPrev,
                                 const TRVScreenAndDevice*) {
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  const TRVFOptions opts = rp ? rp->RVFOptions : TRVFOptions{rvfoSaveControlsBody, rvfoSaveBinary};
  // Without a control there is no body to write, whatever the options say.
  const bool body = opts.Contains(rvfoSaveControlsBody) && Control;
  const bool binary = opts.Contains(rvfoSaveBinary);
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  // The line count is 3 for name, class name and body, or 1 for the name alone, plus the extra
  // properties. The fifth field is 2 for a binary body, 0 for a hex one and 1 for none; it comes
  // back as ReadType. A body with one extra property gives 4 lines.
  WriteRVFLine(Stream, std::to_string(StyleNo) + " " + std::to_string((body ? 3 : 1) + GetRVFExtraPropertyCount()) +
                           " " + RVFItemParaRef(ARVData, AParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, ForceSameAsPrev)) + " " +
                           std::to_string(body ? (binary ? 2 : 0) : 1) + " " + EncodeRVFStringField(pchars, Tag) +
                           " " + GetRVFHeaderTailText(ARVData));
  WriteRVFLine(Stream, EncodeRVFString(Name));
  if (!body) {
    SaveRVFExtraProperties(Stream);
    return;
  }
  TRVRawByteString cls;
  // Keeps the low byte of each UTF-16 unit, which is exact for class names up to U+00FF.
  for (char16_t c : Control->ClassName()) cls += static_cast<char>(c & 0xFF);
  WriteRVFLine(Stream, cls);
  // The extra properties go before the body, because the reader recognises the body as the last
  // line.
  SaveRVFExtraProperties(Stream);
  // The two notifications enclose the streaming, so a handler can change the control for saving
  // and restore it afterwards.
  if (ARVData) ARVData->ControlAction(ARVData, rvcaBeforeRVFSave, ItemNo, this);
  if (binary)
    WriteControlWithSize(Stream, Control);
  else
    WriteRVFLine(Stream, ControlToHex(Control));
  if (ARVData) ARVData->ControlAction(ARVData, rvcaAfterRVFSave, ItemNo, this);
}

bool TRVControlItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo,
                                     int LineCount, TRVUnicodeString& Name, TRVFReadMode& ReadMode,
                                     TRVFReadState& ReadState, bool UTF8Strings, bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  const TRVFOptions opts = rp ? rp->RVFOptions : TRVFOptions{};
  if (LineNo == 0) {
    Name = DecodeRVFString(s, UTF8Strings, st ? st->DefCodePage : 0);
    // No body was saved, so the application is asked for a control by name and tag. An object that
    // is not a TControl is ignored, and one that is becomes the item's property.
    if (ReadType == 1) {
      TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
      if (ev && ev->OnRVFControlNeeded)
        if (auto* c = dynamic_cast<TControl*>(ev->OnRVFControlNeeded(Name, Tag)))
          SetControl(std::unique_ptr<TControl>(c), ARVData);
    }
  } else if (ReadType == 1) {  // NOLINT(bugprone-branch-clone): all its lines go to the base, as the last do
    TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
                                 AssStyleNameUsed);
  } else if (LineNo == 1) {
    // Kept until the last line, where the body can only be loaded with its class known.
    FClassName = s;
  } else if (LineNo == LineCount - 1) {
    TCustomRVData* root = ARVData ? ARVData->GetAbsoluteRootData() : nullptr;
    // Remembers whether formatting was already being skipped, so a nested load does not clear a
    // flag set by an outer one.
    const bool hadSkip = root && root->State.Contains(rvstSkipFormatting);
    if (root) root->State.Include(rvstSkipFormatting);
    std::unique_ptr<TComponent> comp;
    const TRVUnicodeString cls(FClassName.begin(), FClassName.end());
    TReaderError onError;
    // Marking the error as handled lets the reader go on past a property it does not know instead
    // of giving up the control.
    if (opts.Contains(rvfoIgnoreUnknownCtrlProperties))
      onError = [](TReader&, const UnicodeString&, bool& handled) { handled = true; };
    bool ok = false;
    // Only a registered class can be created. For an unknown one the body is not read and Control
    // stays null.
    const bool known = GetClass(cls) != nullptr;
    if (known) {
      try {
        ok = ReadType == 2 ? LoadControlFromBinaryString(s, comp, cls, onError, nullptr)
                           : LoadControlFromHex(s, comp, cls, onError, nullptr);
      } catch (...) {
        // Errors in the data only make the load fail; any other exception is passed on.
        RVRethrowUnlessDataError();
        ok = false;
      }
    }
    if (root && !hadSkip) root->State.Exclude(rvstSkipFormatting);
    if (std::unique_ptr<TControl> c = OwnedAs<TControl>(comp)) SetControl(std::move(c), ARVData);
    ReadState = rstSkip;
    // Tests the control, not ok: if none came out, a warning is recorded and the read fails unless
    // unknown controls are to be ignored. With a control present but flawed data, the same option
    // decides and no warning is added.
    if (!Control) {
      if (rp) rp->RVFWarnings.Include(rvfwUnknownCtrls);
      if (!opts.Contains(rvfoIgnoreUnknownCtrls)) return false;
      return true;
    }
    return ok || opts.Contains(rvfoIgnoreUnknownCtrls);
  } else {
    TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
                                 AssStyleNameUsed);
  }
  if (ReadType == 2 && LineNo == LineCount - 2) ReadMode = rmBeforeBinary;
  return true;
}
