// A heading typed in a new document of the program keeps its look in the program's RTF, also when
// text was typed into the page header (whose editor has a style sheet of its own) before the save;
// read back into a new tab, the paragraph is a heading again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "engine/document/RVItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "pagelayout/SclRView.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"

namespace {

class HeadingRTF : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TMainForm>(nullptr);
    Form->HandleNeeded();
  }
  void TearDown() override { Form.reset(); }
  // Chooses the template Name in the style box for the caret's paragraph.
  void ChooseStyle(const char16_t* Name) {
    TRVStyleTemplate* t = Form->ActiveInnerEditor()->GetStyle()->StyleTemplates()->FindItemByName(Name);
    ASSERT_NE(t, nullptr);
    TRVStyleTemplateComboBox* box = Probe(Form).cmbStyles();
    box->Fill();
    for (int i = 0; i < box->ItemCount(); ++i)
      if (box->ItemObject(i) == t) return box->ChooseItem(i);
    FAIL() << "not in the style box";
  }
  std::unique_ptr<TMainForm> Form;
};

}  // namespace

TEST_F(HeadingRTF, AHeadingTypedInANewDocumentIsSavedAndReadAsAHeading) {
  const std::filesystem::path dir = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "heading_rtf";
  std::filesystem::create_directories(dir);
  const struct {
    const char* Name;
    bool StyleFirst;  // the style chosen before the text is typed (else after, on the typed line)
    bool Body;        // a paragraph of body text ("Normal") after the heading
    bool Header;      // text typed into the page header before the save
  } cases[] = {
      {"a new document", true, false, false},
      {"the style chosen for a typed line", false, true, false},
      {"a heading and body text", true, true, false},
      {"text typed into the header first", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool header = c.Header;
    Form->NewDocument(Form.get());
    TCustomViroZereEdit* e = Form->ActiveInnerEditor();
    if (c.StyleFirst) ChooseStyle(u"heading 1");
    e->InsertText(u"Titel", /*CaretBefore=*/false);
    if (!c.StyleFirst) ChooseStyle(u"heading 1");
    if (c.Body) {
      e->InsertText(u"\r", /*CaretBefore=*/false);
      ChooseStyle(u"Normal");
      e->InsertText(u"Body", /*CaretBefore=*/false);
    }
    if (header) {
      TSViroZereEdit* pages = Probe(Form).Editors().back();
      ASSERT_TRUE(pages->StartEditing(srvrveHeader));
      ASSERT_NE(pages->GetRVHeader(), nullptr);
      pages->GetRVHeader()->InsertText(u"Kopfzeile", /*CaretBefore=*/false);
      pages->StartEditing(srvrveMain);
    }
    const std::filesystem::path file = dir / (std::string(c.Name) + ".rtf");
    ASSERT_TRUE(e->SaveRTF(file.u16string(), /*SelectionOnly=*/false));
    std::ifstream in(file, std::ios::binary);
    const std::string rtf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t title = rtf.find("Titel");
    ASSERT_NE(title, std::string::npos) << rtf;
    const std::size_t plain = rtf.rfind("\\plain", title);
    ASSERT_NE(plain, std::string::npos);
    const std::string props = rtf.substr(plain, title - plain);
    EXPECT_NE(props.find("\\b"), std::string::npos) << props;
    EXPECT_NE(props.find("\\fs32"), std::string::npos) << props;
    if (header) {
      EXPECT_NE(rtf.find("Kopfzeile"), std::string::npos);
    }

    Form->NewDocument(Form.get());
    TCustomViroZereEdit* back = Form->ActiveInnerEditor();
    ASSERT_NE(back, e);
    ASSERT_TRUE(back->LoadRTF(file.u16string()));
    back->Format();
    TRVStyle* st = back->GetStyle();
    int item = -1;
    for (int i = 0; i < back->GetItemCount(); ++i)
      if (back->GetItemTextW(i) == u"Titel") item = i;
    ASSERT_GE(item, 0);
    TRVStyleTemplate* heading = st->StyleTemplates()->FindItemByName(u"heading 1");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(st->ParaStyles()->Items(back->GetRVData()->GetItem(item)->ParaNo)->StyleTemplateId, heading->GetId());
    TFontInfo* f = st->TextStyles()->Items(back->GetItemStyle(item));
    EXPECT_TRUE(f->Style.Contains(fsBold));
    EXPECT_EQ(f->SizeDouble, 32);
    for (int i = 0; i < back->GetItemCount(); ++i)
      if (back->GetItemTextW(i) == u"Body") {
        EXPECT_FALSE(st->TextStyles()->Items(back->GetItemStyle(i))->Style.Contains(fsBold));
      }
    back->SetModified(/*Value=*/false);
    e->SetModified(/*Value=*/false);
  }
}
