// An editor over the fixed-metrics sheet holding a table of short texts ("r,c" in every cell),
// with the helpers the table command tests share: running an action as the framework does,
// reading the grid as text, counting undo steps.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVATextFuncs.h"
#include "ui/actions/RVActions.h"

struct TableEditorFixture : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 620, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
  }
  void TearDown() override { TDlgForm::ShowModalHook = nullptr; }

  // A table of Rows x Cols cells "r,c" after a paragraph "before".
  TRVTableItemInfo* AddTable(int Rows, int Cols) {
    Editor.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(Rows, Cols, Editor.GetRVData());
    TRVTableItemInfo* Table = T.get();
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) {
        Table->GetCells(r, c)->Clear();
        Table->GetCells(r, c)->AddNL(IntToStr(r) + u"," + IntToStr(c), 0, 0);
      }
    Editor.GetRVData()->AddItem(u"", std::move(T));
    Editor.AddNL(u"after", 0, 0);
    Editor.Format();
    return Table;
  }

  // The first table of the document (null when there is none).
  TRVTableItemInfo* FirstTable(int From = 0) {
    TCustomRVData* D = Editor.GetRVData();
    for (int i = From; i < D->ItemCount(); ++i)
      if (auto* T = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) return T;
    return nullptr;
  }
  int TableCount() {
    int n = 0;
    TCustomRVData* D = Editor.GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i) n += dynamic_cast<TRVTableItemInfo*>(D->GetItem(i)) != nullptr;
    return n;
  }

  // Rows joined by "/", cells by "|"; a position covered by a merged cell is "-".
  static std::u16string Grid(TRVTableItemInfo* Table) {
    std::u16string s;
    for (int r = 0; r < Table->RowCount(); ++r) {
      if (r) s += u"/";
      for (int c = 0; c < Table->ColCount(); ++c) {
        if (c) s += u"|";
        TRVTableCellData* Cell = Table->GetCells(r, c);
        s += Cell ? std::u16string(GetRVDataPlainText(Cell->GetRVData(), /*ForANSI=*/false)) : u"-";
      }
    }
    return s;
  }

  int UndoSteps() { return Editor.GetEditRVData()->UndoList->Count(); }

  // As the action framework runs a command: update, then execute when enabled.
  static bool Run(TrvAction& Action, TObject* Target) {
    Action.UpdateTarget(Target);
    if (!Action.GetEnabled()) return false;
    Action.ExecuteTarget(Target);
    return true;
  }
  bool Run(TrvAction& Action) { return Run(Action, &Editor); }
  bool Enabled(TrvAction& Action) {
    Action.UpdateTarget(&Editor);
    return Action.GetEnabled();
  }
};
