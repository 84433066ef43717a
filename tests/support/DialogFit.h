// For tests of dialogs in every language: what is wrong with the page of a dialog shown now (a
// label, check box, radio button or spin box smaller than its text or number asks for, a picture
// tile's caption cut or drawn over the tile's picture, a title cut, two controls that can be
// reached at once sharing an accelerator).
#pragma once

#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/DlgInspect.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/OfficeRadio.h"
#include "platform/ui/SpinEdit.h"

namespace dialog_fit {

// The accelerator of a caption, lower-cased; 0 for none ("&&" shows an ampersand).
inline char32_t Accelerator(const UnicodeString& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != u'&') continue;
    if (Caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(Caption[i + 1])));
  }
  return 0;
}

inline bool HasCaption(const TDlgControl* C) {
  return dynamic_cast<const TDlgLabel*>(C) || dynamic_cast<const TDlgCheckBox*>(C) ||
         dynamic_cast<const TDlgRadioButton*>(C) || dynamic_cast<const TDlgButton*>(C) ||
         dynamic_cast<const TDlgGroupBox*>(C);
}

// What is wrong with the page of Form shown now: each clipped control and each accelerator shared.
inline std::vector<std::string> Faults(TDlgForm& Form, TDlgPageControl* Pages) {
  std::vector<std::string> faults;
  std::map<char32_t, std::string> taken;
  const auto take = [&](const UnicodeString& Caption) {
    const char32_t a = Accelerator(Caption);
    if (!a) return;
    const std::string caption = UnicodeToUtf8(Caption);
    const auto [at, added] = taken.emplace(a, caption);
    if (!added) faults.push_back("\"" + caption + "\" and \"" + at->second + "\" share an accelerator");
  };
  if (Pages)
    for (int i = 0; i < Pages->PageCount(); ++i)
      if (Pages->Pages(i)->GetTabVisible()) take(Pages->Pages(i)->GetCaption());
  for (TDlgControl* c : Form.Controls()) {
    if (!DlgControlShowing(c) || dynamic_cast<TDlgTabSheet*>(c) || dynamic_cast<TDlgPageControl*>(c)) continue;
    // A disabled control cannot be reached by its accelerator.
    if (HasCaption(c) && c->GetEnabled()) take(c->GetCaption());
    // A group of picture tiles: each enabled tile by its own accelerator.
    if (auto* tiles = dynamic_cast<TRVOfficeRadioGroup*>(c)) {
      if (c->GetEnabled())
        for (int i = 0; i < tiles->Items().Count(); ++i)
          if (tiles->Items().Items(i).Enabled) take(tiles->Items().Items(i).Caption);
      // Each tile's caption whole, below a picture area of its own (not drawn over its frame).
      if (!tiles->CaptionsFit()) {
        std::string captions;
        for (int i = 0; i < tiles->Items().Count(); ++i)
          captions += (i ? ", \"" : "\"") + UnicodeToUtf8(tiles->Items().Items(i).Caption) + "\"";
        const TRect r = DlgControlBounds(c);
        faults.push_back("the tiles " + captions + " cut their captions at " + std::to_string(r.Width()) + "x" +
                         std::to_string(r.Height()));
      }
    }
    // Texts and numbers whole: labels, check boxes, radio buttons, spin boxes.
    const bool text =
        dynamic_cast<TDlgLabel*>(c) || dynamic_cast<TDlgCheckBox*>(c) || dynamic_cast<TDlgRadioButton*>(c);
    if (!text && !dynamic_cast<TRVSpinEdit*>(c)) continue;
    if (text && c->GetCaption().empty()) continue;
    const TSize need = DlgControlSizeHint(c);
    const TRect r = DlgControlBounds(c);
    if (r.Width() < need.cx || r.Height() < need.cy)
      faults.push_back("\"" + UnicodeToUtf8(c->GetCaption()) + "\" (" + UnicodeToUtf8(c->ClassName()) + ") is " +
                       std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + ", needs " +
                       std::to_string(need.cx) + "x" + std::to_string(need.cy));
  }
  if (Form.GetClientSize().cx < DlgFormTitleWidth(&Form)) faults.push_back("the title is cut");
  // With a shared accelerator, those the page has (a translator picks a free letter from them).
  bool shared = false;
  for (const std::string& f : faults) shared = shared || f.find("share an accelerator") != std::string::npos;
  if (shared) {
    std::u16string letters;
    for (const auto& [a, caption] : taken) letters += static_cast<char16_t>(a);
    faults.push_back("accelerators of the page: " + UnicodeToUtf8(letters));
  }
  return faults;
}

inline TDlgPageControl* PagesOf(TDlgForm& Form) {
  for (TDlgControl* c : Form.Controls())
    if (auto* pages = dynamic_cast<TDlgPageControl*>(c)) return pages;
  return nullptr;
}

// Shows Form, and each of its pages in turn, and answers what is wrong on each ("page N: ...");
// hides it again.
inline std::vector<std::string> FaultsOfEveryPage(TDlgForm& Form) {
  std::vector<std::string> faults;
  Form.Show();
  TDlgPageControl* pages = PagesOf(Form);
  const int count = pages ? pages->PageCount() : 1;
  for (int i = 0; i < count; ++i) {
    if (pages) {
      if (!pages->Pages(i)->GetTabVisible()) continue;
      pages->SetActivePageIndex(i);
    }
    ProcessMessages();
    for (const std::string& f : Faults(Form, pages)) faults.push_back("page " + std::to_string(i) + ": " + f);
  }
  Form.Hide();
  return faults;
}

}  // namespace dialog_fit
