// The tests' view of the main window's parts and state: the components, the knobs of the text
// readers, and the handlers the window's own events call, for tests that poke them directly.
// Probe(Form).stat1() is the status bar; Probe(Form).cmbZoomChange(nullptr) runs the zoom box's
// handler. The program itself reaches the window only through its public operations.
#pragma once

#include <memory>
#include <utility>

#include "app/MainForm.h"

// Hands tests direct access to members of a main window through a thin wrapper that holds nothing
// but a reference to it. Two macros generate the accessors: one kind returns a reference to a
// member, the other forwards a call to a method of the same name. The Probe overloads at the end
// build the wrapper from whichever handle a test has, so it is usually a temporary within one
// expression. All state lives in the window, so what one probe changes the next one sees.
class TMainFormProbe {
 public:
  explicit TMainFormProbe(TMainForm& Form) : F(Form) {}

// The const applies to the probe, not to the window behind its reference, so a test can assign
// through the result: LargeTextBytes() = 0 changes the window's own threshold. The reference stays
// valid after a temporary probe is gone, as long as the window lives.
#define TAVRELO_PROBE_PART(Name) \
  auto& Name() const { return F.Name; }
// Perfect forwarding keeps lvalues as references, so a handler's by-reference parameter writes
// into the test's own variable, as misspelled does in SViroZereEdit1SpellingCheck. Omitted
// arguments stay omitted, which lets the method's defaults apply, and decltype(auto) passes on a
// void or reference result unchanged. The body is compiled only for steps that a test calls.
#define TAVRELO_PROBE_STEP(Name)                 \
  template <typename... TArgs>                   \
  decltype(auto) Name(TArgs&&... Args) const {   \
    return F.Name(std::forward<TArgs>(Args)...); \
  }

  // components
  TAVRELO_PROBE_PART(ActionList1)
  TAVRELO_PROBE_PART(CoolBar1)
  TAVRELO_PROBE_PART(ToolBar1)
  TAVRELO_PROBE_PART(ToolBar2)
  TAVRELO_PROBE_PART(ToolBar3)
  TAVRELO_PROBE_PART(ToolBar4)
  TAVRELO_PROBE_PART(ToolBar5)
  TAVRELO_PROBE_PART(ToolBar6)
  TAVRELO_PROBE_PART(ToolBar7)
  TAVRELO_PROBE_PART(MainMenu1)
  TAVRELO_PROBE_PART(RVAPopupMenu1)
  TAVRELO_PROBE_PART(HintTableMenu)
  TAVRELO_PROBE_PART(pmPageFormat)
  TAVRELO_PROBE_PART(stat1)
  TAVRELO_PROBE_PART(ProgressBar1)
  TAVRELO_PROBE_PART(cmbStyles)
  TAVRELO_PROBE_PART(cmbFont)
  TAVRELO_PROBE_PART(cmbFontSize)
  TAVRELO_PROBE_PART(cmbZoom)
  TAVRELO_PROBE_PART(cmbUnits)
  TAVRELO_PROBE_PART(srvtwSearch)
  TAVRELO_PROBE_PART(SRVSkinManager1)
  TAVRELO_PROBE_PART(SRVTabSet1)
  TAVRELO_PROBE_PART(SRVPageScroll1)
  TAVRELO_PROBE_PART(pnlEditors)
  TAVRELO_PROBE_PART(SclRVRuler1)
  TAVRELO_PROBE_PART(SclRVRuler2)
  TAVRELO_PROBE_PART(SViroZereEdit1)
  TAVRELO_PROBE_PART(RVHunSpell1)
  TAVRELO_PROBE_PART(rvc)
  TAVRELO_PROBE_PART(rvActionNew1)
  TAVRELO_PROBE_PART(rvActionOpen1)
  TAVRELO_PROBE_PART(rvActionSave1)
  TAVRELO_PROBE_PART(rvActionSaveAs1)
  TAVRELO_PROBE_PART(rvActionExport1)
  TAVRELO_PROBE_PART(srvActionPrint1)
  // state and the text readers' knobs
  TAVRELO_PROBE_PART(Editors)
  TAVRELO_PROBE_PART(UpdatingCombos)
  TAVRELO_PROBE_PART(VToolButtonIndex)
  TAVRELO_PROBE_PART(AvailableMemory)
  TAVRELO_PROBE_PART(LargeTextBytes)
  TAVRELO_PROBE_PART(TextPieceChars)
  TAVRELO_PROBE_PART(InsertPieceChars)
  TAVRELO_PROBE_PART(TextSliceBytes)
  auto& Services() const { return F.FServices; }
  // handlers and steps
  TAVRELO_PROBE_STEP(AboutClick)
  TAVRELO_PROBE_STEP(BrowseStep)
  TAVRELO_PROBE_STEP(CheckUpdatesClick)
  TAVRELO_PROBE_STEP(Config1Click)
  TAVRELO_PROBE_STEP(ConverterFailure)
  TAVRELO_PROBE_STEP(CoolBar1MouseUp)
  TAVRELO_PROBE_STEP(FindImportConverterIndex)
  TAVRELO_PROBE_STEP(HelpContentsClick)
  TAVRELO_PROBE_STEP(RVAControlPanel1CustomFileOperation)
  TAVRELO_PROBE_STEP(ReportKeptAsideSettings)
  TAVRELO_PROBE_STEP(ReportSetAsideFiles)
  TAVRELO_PROBE_STEP(RestoreBandLayout)
  TAVRELO_PROBE_STEP(SRVTabSet1CloseTab)
  TAVRELO_PROBE_STEP(SRVTabSet1TabMove)
  TAVRELO_PROBE_STEP(SViroZereEdit1CaretMove)
  TAVRELO_PROBE_STEP(SViroZereEdit1CurrentPageChange)
  TAVRELO_PROBE_STEP(SViroZereEdit1SpellingCheck)
  TAVRELO_PROBE_STEP(SViroZereEdit1ZoomChanged)
  TAVRELO_PROBE_STEP(SetApplicationHint)
  TAVRELO_PROBE_STEP(SpellCheck1Click)
  TAVRELO_PROBE_STEP(UpdateFontBoxes)
  TAVRELO_PROBE_STEP(UseLanguage)
  TAVRELO_PROBE_STEP(ViroZereEdit1_KeyDown)
  TAVRELO_PROBE_STEP(cmbFontClick)
  TAVRELO_PROBE_STEP(cmbFontSizeClick)
  TAVRELO_PROBE_STEP(cmbZoomChange)
  TAVRELO_PROBE_STEP(srvtwSearchClickButton)
#undef TAVRELO_PROBE_PART
#undef TAVRELO_PROBE_STEP

  // The converter's codes the window tells in words.
  static constexpr int ConverterCancelled = TMainForm::ConverterCancelled;
  static constexpr int ConverterTimedOut = TMainForm::ConverterTimedOut;
  static constexpr int ConverterUnsafeProfile = TMainForm::ConverterUnsafeProfile;
  // With this code ConverterFailure reports the reason left by the last failed safe save: after
  // ENOSPC, the full-disk text.
  static constexpr int ConverterNotSaved = TMainForm::ConverterNotSaved;

 private:
  // Not owned: a probe kept across Form.reset() would dangle, so make a new one after the window
  // is remade.
  TMainForm& F;
};

inline TMainFormProbe Probe(TMainForm& Form) { return TMainFormProbe(Form); }
// The pointer is dereferenced at once and must not be null.
inline TMainFormProbe Probe(TMainForm* Form) { return TMainFormProbe(*Form); }
// Taken by const reference, so the caller keeps ownership; the pointer must hold a window.
inline TMainFormProbe Probe(const std::unique_ptr<TMainForm>& Form) { return TMainFormProbe(*Form); }
