// An editor on a panel with a fixed-metrics, silent style sheet: the common ground of the tests of
// the commands and dialogs. A fixture derives from it and calls EditorOnPanel::SetUp first.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAStartUp.h"

struct EditorOnPanel : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit Editor{nullptr};

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
  }
};
