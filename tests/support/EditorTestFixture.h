// An editor on a panel with a fixed-metrics style sheet and an action list whose target is a
// chosen object (the focused control of a person), for the tests of the commands.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdDialogs.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStartUp.h"

struct EditorCommandFixture : EditorOnPanel {
  TComponent Form{nullptr};
  TActionList List{&Form};
  TObject* Focused = nullptr;

  void SetUp() override {
    ActionTargetHook = [this] { return Focused; };
    EditorOnPanel::SetUp();
    Focused = &Editor;
  }
  void TearDown() override {
    ActionTargetHook = nullptr;
    TDlgForm::ShowModalHook = nullptr;
    TRVAControlPanel* P = MainRVAControlPanel();
    P->ActionsEnabled = true;
    P->UserInterface = rvauiFull;
    P->SearchScope = rvssAskUser;
    P->SetDefaultControl(nullptr);
  }
  template <class T>
  T* Add() {
    auto* A = new T(&Form);
    A->SetActionList(&List);
    return A;
  }
  // Paragraphs of the document, joined by "|".
  std::u16string Text() {
    std::u16string s;
    TCustomRVData* D = Editor.GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i) {
      if (i > 0 && D->IsParaStart(i)) s += u"|";
      if (D->GetItemStyle(i) >= 0) s += D->GetItemTextW(i);
    }
    return s;
  }
  void SetText(const std::u16string& s) {
    Editor.Clear();
    std::size_t start = 0;
    for (;;) {
      const std::size_t bar = s.find(u'|', start);
      Editor.AddNL(s.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start), 0, 0);
      if (bar == std::u16string::npos) break;
      start = bar + 1;
    }
    Editor.Format();
  }
  static void ClearClipboard() {
    Clipboard()->Open();
    Clipboard()->Clear();
    Clipboard()->Close();
  }
  // Puts blocks on the clipboard, replacing what it held.
  static void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& Blocks) {
    Clipboard()->Open();
    for (const auto& [Format, Bytes] : Blocks) {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, Bytes.size());
      std::memcpy(GlobalLock(h), Bytes.data(), Bytes.size());
      GlobalUnlock(h);
      Clipboard()->SetAsHandle(Format, h);
    }
    Clipboard()->Close();
  }
  // Runs an action as a menu entry or a shortcut does.
  static void Run(TCustomAction* A) { A->Trigger(); }
  bool Enabled(TCustomAction* A) {
    UpdateAllActionLists();
    return A->GetEnabled();
  }
};
