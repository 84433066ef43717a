// The export road of the paper tests: an editor's document saved as PDF through the export
// dialog, as a person does it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/frmPDF.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Dialogs.h"

// Exports the document of SRV to File through the dialog's Save; the dialog hook is gone again
// afterwards, so no later dialog is taken for this one.
inline void ExportThroughThePdfDialog(TSViroZereEdit* SRV, const std::string& File) {
  TMemoryStream rvf;
  EXPECT_TRUE(SRV->GetViroZereEdit()->SaveRVFToStream(&rvf, false));
  TfPDF form(nullptr);
  TDlgForm::ShowModalHook = [](TDlgForm& f) { dynamic_cast<TfPDF&>(f).btnSave->Click(); };
  EXPECT_EQ(form.ShowModalEx(&rvf, Utf8ToUnicode(File)), mrOk) << UnicodeToUtf8(form.LastError());
  TDlgForm::ShowModalHook = nullptr;
}
