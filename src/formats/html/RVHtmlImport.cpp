// The HTML importer: the main loop over the tokenizer's blocks, text and paragraphs, text styles
// from font tags, hyperlinks, checkpoints, pictures, lines and the page background.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVBreakItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlFile.h"
#include "formats/html/RVHtmlImportState.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"

namespace rvhtmlimport_detail {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool OnlyBlanks(const TRVUnicodeString& s) { return std::all_of(s.begin(), s.end(), IsBlank); }

TRVUnicodeString WithoutLineBreaks(TRVUnicodeString s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }), s.end());
  return s;
}

// Elements that hold blocks and end the paragraph before and after them (with an alignment of
// their own, as "div").
bool IsSectionElement(const TRVUnicodeString& name) {
  static const char16_t* const Names[] = {
      u"section", u"article", u"header",   u"footer", u"nav",  u"main", u"aside", u"figure", u"figcaption", u"details",
      u"address", u"hgroup",  u"fieldset", u"dl",     u"form", u"menu", u"dir",   u"legend", u"search"};
  for (const char16_t* n : Names)
    if (name == n) return true;
  return false;
}

// The properties of style rules and attributes that the import reads.
bool IsReadCSSProperty(const TRVUnicodeString& name) {
  static const char16_t* const Names[] = {
      u"font-weight", u"font-style",       u"text-decoration", u"text-decoration-line", u"color",
      u"font-size",   u"background-color", u"text-align",      u"list-style-type",      u"list-style"};
  for (const char16_t* n : Names)
    if (name == n) return true;
  return false;
}

// Elements that end the paragraph before and after them and nothing else.
bool IsBoundaryElement(const TRVUnicodeString& name) { return name == u"dt" || name == u"dd" || name == u"summary"; }

bool IsHeading(const TRVUnicodeString& name, int& level) {
  if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6') {
    level = name[1] - u'0';
    return true;
  }
  return false;
}

// A picture shown larger than this many pixels either way is shown at this size: values on a page
// can be anything, and the layout works in 32-bit pixels.
constexpr int MaxPictureSide = 32767;

// Picture files larger than this are not read.
constexpr std::uintmax_t MaxPictureFileSize = 256u << 20;

}  // namespace rvhtmlimport_detail

using namespace rvhtmlimport_detail;

// ---- the component ---------------------------------------------------------------------------------

TRvHtmlImporter::TRvHtmlImporter(TComponent* AOwner) : TComponent(AOwner) {}

TRvHtmlImporter::~TRvHtmlImporter() = default;

void TRvHtmlImporter::SetOperations(TRVFileFormatOperations Value) {
  TRVFileFormatOperations r;
  const TRVFileFormatOperations supported = GetSupportedOperations();
  for (TRVFileFormatOperation o : {rvffoLoad, rvffoInsert, rvffoSave, rvffoExport})
    if (Value.Contains(o) && supported.Contains(o)) r.Include(o);
  FOperations = r;
}

bool TRvHtmlImporter::SaveToFile(const TRVUnicodeString&, TCustomViroZere*) { return false; }
bool TRvHtmlImporter::InsertFromFile(const TRVUnicodeString&, TCustomViroZere*) { return false; }

bool TRvHtmlImporter::LoadFromFile(const TRVUnicodeString& FileName, TCustomViroZere* RV) {
  TCustomViroZere* const oldViewer = ViroZere;
  const TRVUnicodeString oldBasePath = BasePath;
  bool ok = false;
  try {
    std::error_code ec;
    const std::filesystem::path path(UnicodeToUtf8(FileName));
    // Only a regular file: a device or a pipe named as a page could block or never end.
    if (RV && std::filesystem::is_regular_file(path, ec)) {
      std::ifstream in(path, std::ios::binary);
      if (in) {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad()) {
          ViroZere = RV;
          // The folder as an absolute path: pictures beside the page are found whatever the
          // current folder is.
          const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
          BasePath = FilePathOf(ec ? FileName : Utf8ToUnicode(absolute.string()));
          if (!BasePath.empty() && BasePath.back() != u'/' && BasePath.back() != u'\\') BasePath += u'/';
          LoadHtml(bytes);
          ok = true;
        }
      }
    }
  } catch (...) {
    ViroZere = oldViewer;
    BasePath = oldBasePath;
    RVRethrowUnlessDataError();
    return false;
  }
  ViroZere = oldViewer;
  BasePath = oldBasePath;
  return ok;
}

bool RVLoadHTMLFile(const UnicodeString& FileName, TCustomViroZere* RV) {
  TRvHtmlImporter importer(nullptr);
  return importer.LoadFromFile(FileName, RV);
}

TRVUnicodeString TRvHtmlImporter::LocalFileOf(const TRVUnicodeString& Location) const {
  TRVUnicodeString loc = Trim(Location);
  if (FFromClipboard || loc.empty() || BasePath.empty()) return {};
  // The page's folder must itself be local: a web address as the base makes every location one.
  const TRVUnicodeString base = FileUrlToPath(BasePath);
  if (base.find(u"://") != TRVUnicodeString::npos || base.empty() || base[0] != u'/') return {};
  TRVUnicodeString path;
  if (loc.compare(0, 5, u"file:") == 0) {
    path = FileUrlToPath(loc);
  } else if (loc[0] == u'/' || loc[0] == u'\\') {
    path = loc;
  } else {
    // Any scheme ("http:", "ftp:", "javascript:"...) or drive: not a relative location.
    for (char16_t c : loc) {
      if (c == u':') return {};
      if (c == u'/' || c == u'?' || c == u'#') break;
    }
    path = base + (base.back() == u'/' ? u"" : u"/") + loc;
  }
  // Queries and anchors are not part of a file's name.
  if (std::size_t q = path.find_first_of(u"?#"); q != TRVUnicodeString::npos) path.erase(q);
  std::replace(path.begin(), path.end(), u'\\', u'/');
  if (path.empty() || path.back() == u'/' || path.find(u'\0') != TRVUnicodeString::npos) return {};
  // The check is made on the names with their dots, escapes and symbolic links resolved: a string
  // prefix of the name as written says nothing of where it leads.
  TRVUnicodeString folder;
  if (!ResolveFileName(base, folder)) return {};
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  // 1: the file is inside the folder, -1: it is outside, 0: there is no such file.
  auto where = [&folder](const TRVUnicodeString& Candidate, TRVUnicodeString& Resolved) {
    if (!ResolveFileName(Candidate, Resolved)) return 0;
    return Resolved.size() > folder.size() && Resolved.compare(0, folder.size(), folder) == 0 ? 1 : -1;
  };
  TRVUnicodeString resolved;
  // Locations are often written with escapes ("%20"); the name as written is tried first.
  int found = where(path, resolved);
  if (found == 0) {
    const TRVUnicodeString decoded = DecodeUrlText(path, false);
    if (decoded != path && decoded.find(u'\0') == TRVUnicodeString::npos) found = where(decoded, resolved);
  }
  if (found != 1) return {};
  std::error_code ec;
  const std::filesystem::path fsPath(FileNameToNative(resolved));
  if (!std::filesystem::is_regular_file(fsPath, ec)) return {};
  if (std::filesystem::file_size(fsPath, ec) > MaxPictureFileSize || ec) return {};
  return resolved;
}

std::unique_ptr<TGraphic> TRvHtmlImporter::LoadImage(const TRVUnicodeString& Location, int Width, int Height,
                                                     bool UseInvalid) {
  std::unique_ptr<TGraphic> img;
  if (Location.empty()) return img;
  if (OnImageRequired2) OnImageRequired2(this, Location, Width, Height, img);
  if (!img) img = DataUriToGraphic(Location);
  if (!img && ViroZere && ViroZere->OnImportPicture) {
    const TRVUnicodeString loc = MakeAbsoluteLocation(Trim(Location), BasePath);
    ViroZere->OnImportPicture(ViroZere, loc, Width, Height, img);
  }
  if (!img) {
    // Read without waiting on anything but a regular file, then decoded by its signature.
    const TRVUnicodeString file = LocalFileOf(Location);
    TMemoryStream data;
    if (!file.empty() && ReadRegularFile(file, static_cast<std::int64_t>(MaxPictureFileSize), data))
      img = GraphicHandler->LoadFromStream(data);
  }
  if (!img && UseInvalid && ViroZere && ViroZere->GetStyle()) {
    if (TPicture* invalid = ViroZere->GetStyle()->GetInvalidPicture(); invalid && invalid->GetGraphic()) {
      img = GraphicHandler->CreateGraphic(invalid->GetGraphic()->ClassType());
      if (img) img->Assign(invalid->GetGraphic());
    }
  }
  return img;
}

void TRvHtmlImporter::LoadHtml(std::string_view Data) {
  if (!ViroZere || !ViroZere->GetStyle()) throw EViroZereError(u"The HTML importer has no viewer");
  ClearImportedStyleTables();
  FSelRVData = nullptr;
  FStartSelNo = FEndSelNo = -1;
  FNextTimeCloseSelection = false;
  bool tooDeep = false;
  {
    TImportState state(*this, *ViroZere, Data.size());
    state.Run(Data);
    tooDeep = state.NestedTooDeep;
  }
  // A page nested beyond what layout takes is refused as data that cannot be read: every reader of
  // pages (a file, the clipboard's HTML) takes it as a page it cannot use.
  if (tooDeep) {
    RVNoteReadRefusal(TRVReadRefusal::TooDeep);
    throw EConvertError(u"Tables nested too deeply");
  }
}

// ---- the import ------------------------------------------------------------------------------------

TRvHtmlImporter::TImportState::TImportState(TRvHtmlImporter& AOwner, TCustomViroZere& AViewer, std::size_t AInputSize)
    : Owner(AOwner), Viewer(AViewer), Sheet(*AViewer.GetStyle()), CellBudget(4 * AInputSize + 1024) {}

TRvHtmlImporter::TImportState::~TImportState() {
  while (!Containers.empty()) Containers.pop_back();
}

void TRvHtmlImporter::TImportState::Run(std::string_view Text) {
  TRVHTMLEncoding encoding = Owner.Encoding;
  if (Owner.ClearDocument) Viewer.Clear();
  // Background.
  Sheet.Color = Viewer.GetColor() == clNone ? Owner.DefaultBGColor : Viewer.GetColor();
  if (!Owner.Options.Contains(rvhtmloIgnorePictures)) Viewer.SetBackgroundBitmap(nullptr);
  BackgroundRead = false;
  LinkColor = Owner.DefaultLinkCol;
  // Styles.
  TextUnicode = Sheet.TextStyles()->Count() > 0 ? Sheet.TextStyles()->Items(0)->Unicode : true;
  if (Owner.ClearDocument) {
    Sheet.TextStyles()->Clear();
    Sheet.ListStyles()->Clear();
    Sheet.ParaStyles()->Clear();
    Sheet.ParaStyles()->Add();
  }
  TFontInfo* base = Sheet.TextStyles()->Add();
  base->FontName = Owner.DefaultFontName;
  base->SetSize(Owner.DefaultFontSize);
  base->Color = Owner.DefaultColor;
  base->Unicode = TextUnicode;
  if (Sheet.TextStyles()->Count() > 1) base->Standard = false;
  // A document of style templates cleared for the page: its paragraphs and their text are of the
  // "Normal" template, with the page's formatting over it (the styles made from style 0 inherit it).
  NormalTemplateId = -1;
  if (Owner.ClearDocument && Viewer.GetUseStyleTemplates())
    if (TRVStyleTemplate* normal = Sheet.StyleTemplates()->FindItemByName(u"Normal")) {
      NormalTemplateId = normal->GetId();
      Sheet.ParaStyles()->Items(0)->StyleTemplateId = NormalTemplateId;
      base->ParaStyleTemplateId = NormalTemplateId;
    }
  BaseTextStyle = 0;
  CurTextStyle = 0;
  TakeStyle(Sheet.TextStyles()->Count() == 1 ? 0 : Sheet.TextStyles()->Count() - 1);
  CurTextStyle = 0;
  CurFont.Name = Owner.DefaultFontName;
  CurFont.Size = Owner.DefaultFontSize;
  CurFont.Color = Owner.DefaultColor;
  CurFont.Style = {};
  CurSubSuper = rvsssNormal;
  PushContainer(BaseTextStyle, clMain, rvaLeft);
  Top().RVData = Viewer.GetRVData();
  CurData = Top().RVData;
  // The encoding: a byte-order mark, else the charset the page declares, else the importer's.
  TRVCodePage codePage = Sheet.DefCodePage;
  std::string utf16AsUtf8;
  if (Text.size() >= 3 && Text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    Text.remove_prefix(3);
    encoding = rvhtmleUTF8;
  } else if (Text.size() >= 2 && (Text.compare(0, 2, "\xFF\xFE") == 0 || Text.compare(0, 2, "\xFE\xFF") == 0)) {
    // A UTF-16 page is read as the same text in UTF-8.
    const bool bigEndian = Text[0] == '\xFE';
    TRVUnicodeString wide;
    wide.reserve(Text.size() / 2);
    for (std::size_t i = 2; i + 1 < Text.size(); i += 2) {
      const auto a = static_cast<unsigned char>(Text[i]), b = static_cast<unsigned char>(Text[i + 1]);
      wide += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    utf16AsUtf8 = UnicodeToUtf8(wide);
    Text = utf16AsUtf8;
    encoding = rvhtmleUTF8;
  } else if (!Owner.FFromClipboard) {
    const TRVCodePage declared = HtmlCharsetCodePage(DeclaredHtmlCharset(Text));
    if (declared == CP_UTF8) {
      encoding = rvhtmleUTF8;
    } else if (declared != 0) {
      encoding = rvhtmleANSI;
      codePage = declared;
    }
  }
  Parser = std::make_unique<THtmlParser>(Text);
  Parser->FCodePage = codePage;
  Parser->FEncoding = encoding;
  Parser->SetLastWasSpace(true);
  while (!Parser->Done()) {
    Parser->Next();
    if (Owner.FStartSelection >= 0) {
      if (Owner.FStartSelNo < 0 || Owner.FNextTimeCloseSelection) FlushText();
      TrackFragment();
    }
    if (Parser->CurrLine() != Owner.FLineCount) {
      Owner.FLineCount = Parser->CurrLine();
      if (Owner.OnNewLine) Owner.OnNewLine(&Owner);
    }
    switch (Parser->CurrBlock()) {
      case cbComment:
        if (Owner.OnComment) Owner.OnComment(&Owner, Parser->TagName());
        break;
      case cbText:
        PendingText += Parser->TagName();
        if (Owner.SeparateLines) AddText();
        break;
      case cbTag: HandleTag(LowerCaseUnicode(Parser->TagName())); break;
    }
  }
  FlushLine();
  Parser.reset();
  FinishTables();
  if (NormalTemplateId >= 0) Sheet.UpdateModifiedProperties();
}

// Reads blocks up to the end tag EndTag (or the end of the text). Collect gathers their texts (and
// the names of tags between); with LowerCaseForSheet each text and comment goes to the imported
// style sheet instead.
void TRvHtmlImporter::TImportState::SkipTo(const TRVUnicodeString& EndTag, TRVUnicodeString* Collect,
                                           bool LowerCaseForSheet) {
  TRVHtmlStyleSheetImporter sheetImporter;
  sheetImporter.IgnorePictures = Owner.Options.Contains(rvhtmloIgnorePictures);
  sheetImporter.BackgroundRead = BackgroundRead;
  sheetImporter.LoadPicture = [this](const TRVUnicodeString& Location) {
    return Owner.LoadImage(Location, 0, 0, false);
  };
  TRVUnicodeString sheet;
  while (!Parser->Done()) {
    Parser->Next();
    if (Parser->CurrBlock() == cbTag && LowerCaseUnicode(Parser->TagName()) == EndTag) break;
    if (LowerCaseForSheet) {
      if (Parser->CurrBlock() != cbTag) {
        const TRVUnicodeString& piece = Parser->TagName();
        ParseImportedStyleSheet(sheetImporter, piece, &Viewer);
        sheet += piece;
        sheet += u'\n';
      }
    } else if (Collect) {
      *Collect += Parser->TagName();
    }
  }
  if (sheetImporter.BackgroundRead) BackgroundRead = true;
  // The rules of any page, for the properties the import knows; our own classes (read above) and
  // the body's rule are left to the exported sheet's reader.
  if (LowerCaseForSheet) {
    std::map<TRVUnicodeString, TCSSDeclarations> rules;
    ParseCSSRules(sheet, rules, IsReadCSSProperty);
    for (auto& [selector, declarations] : rules) {
      if (selector == u"body" || selector.find(u".rvts") != TRVUnicodeString::npos ||
          selector.find(u".rvps") != TRVUnicodeString::npos)
        continue;
      TCSSDeclarations& kept = CSSRules[selector];
      for (auto& d : declarations) {
        kept.erase(std::remove_if(kept.begin(), kept.end(), [&d](const auto& k) { return k.first == d.first; }),
                   kept.end());
        kept.push_back(std::move(d));
      }
    }
  }
}

void TRvHtmlImporter::TImportState::HandleTag(const TRVUnicodeString& Name) {
  int level = 0;
  THtmlParser& p = *Parser;
  const bool endTag = !Name.empty() && Name[0] == u'/';
  ReadElementStyle(Name);
  // The end of an element whose style changed the font gives the font back first; a paragraph
  // ends the one before it, whose end tag may be missing.
  if (endTag)
    EndCSSFont(Name.substr(1));
  else if (Name == u"p" || Name == u"li" || Name == u"dt" || Name == u"dd")
    if (!Top().CSSFonts.empty() && Top().CSSFonts.back().first == Name) EndCSSFont(Name);
  // Relative sizes of the style are of the font around the element, before its own (a heading's).
  const int parentSize = CurFont.Size;
  const bool linkOpen = LinkOpen();
  if (Name == u"title") {
    Owner.FTitle.clear();
    SkipTo(u"/title", &Owner.FTitle, false);
    p.SetLastWasSpace(true);
  } else if (Name == u"body") {
    ReadBody();
  } else if (Name == u"p" || IsHeading(Name, level)) {
    p.SetLastWasSpace(true);
    FlushLine();
    const TRVUnicodeString cls = p.GetTagParam(u"class");
    int n = -1;
    if (cls.size() >= 5 && cls.compare(0, 4, u"rvps") == 0) n = StrToIntDef(cls.substr(4), -1);
    if (n >= 0 && n < static_cast<int>(TRVParas().size())) {
      const TRVParaRec& rec = TRVParas()[static_cast<std::size_t>(n)];
      TRVAlignment a = CurAlignment();
      if (rec.TAlign == u"left" || rec.TAlign == u"right" || rec.TAlign == u"center" || rec.TAlign == u"justify")
        a = HtmlAlignmentOf(rec.TAlign, a);
      EnterAlignment(a, level, rec.ParaStyleNo);
    } else {
      EnterAlignment(ElementAlignment(CurAlignment()), level, -1);
    }
    BlockBoundary();
    if (level > 0) {
      static const int Sizes[] = {36, 24, 18, 14, 12, 10};
      CurFont.Size = Sizes[level - 1];
      CurFont.Style = {fsBold};
      ApplyFont(true, linkOpen);
    }
  } else if (Name == u"/p") {
    FlushLine();
    LeaveAlignment();
    BlockBoundary();
  } else if (Name.size() == 3 && Name[0] == u'/' && IsHeading(Name.substr(1), level)) {
    FlushLine();
    LeaveAlignment();
    BlockBoundary();
    RestoreSavedStyle();
  } else if (Name == u"div" || IsSectionElement(Name)) {
    p.SetLastWasSpace(true);
    FlushLine();
    EnterAlignment(ElementAlignment(CurAlignment()), 0, -1);
    BlockBoundary();
  } else if (IsBoundaryElement(Name) || (Name.size() > 1 && Name[0] == u'/' && IsBoundaryElement(Name.substr(1)))) {
    // Terms, definitions and summaries: their end tags are often left out, so they take no
    // alignment of their own.
    p.SetLastWasSpace(true);
    FlushLine();
    BlockBoundary();
  } else if (Name == u"center") {
    FlushLine();
    EnterAlignment(rvaCenter, 0, -1);
    BlockBoundary();
  } else if (Name == u"/div" || Name == u"/center" ||
             (Name.size() > 1 && Name[0] == u'/' && IsSectionElement(Name.substr(1)))) {
    p.SetLastWasSpace(true);
    FlushLine();
    LeaveAlignment();
    BlockBoundary();
  } else if (Name == u"br") {
    p.SetLastWasSpace(true);
    FlushLine();
    if (OpenParaNo == -1) NewLine();
    BlockBoundary();
    AfterLineBreak = true;
  } else if (Name == u"b" || Name == u"strong" || Name == u"/b" || Name == u"/strong") {
    SetFontStyle(fsBold, Name[0] != u'/');
  } else if (Name == u"i" || Name == u"em" || Name == u"/i" || Name == u"/em") {
    SetFontStyle(fsItalic, Name[0] != u'/');
  } else if (Name == u"u" || Name == u"/u") {
    SetFontStyle(fsUnderline, Name[0] != u'/');
  } else if (Name == u"strike" || Name == u"s" || Name == u"del" || Name == u"/strike" || Name == u"/s" ||
             Name == u"/del") {
    SetFontStyle(fsStrikeOut, Name[0] != u'/');
  } else if (Name == u"sup" || Name == u"sub") {
    FlushText();
    CurSubSuper = Name == u"sup" ? rvsssSuperScript : rvsssSubscript;
    ApplyFont(true, linkOpen);
  } else if (Name == u"/sup" || Name == u"/sub") {
    FlushText();
    CurSubSuper = rvsssNormal;
    ApplyFont(false, linkOpen);
  } else if (Name == u"font") {
    FlushText();
    TRVUnicodeString face = p.GetTagParam(u"face");
    if (std::size_t comma = face.find(u','); comma != TRVUnicodeString::npos) face.erase(comma);
    if (!face.empty()) CurFont.Name = face;
    const TRVUnicodeString size = p.GetTagParam(u"size");
    if (!size.empty()) {
      if (size[0] == u'+' || size[0] == u'-') {
        int n = StrToIntDef(size.substr(1), 0);
        n = std::clamp(n, -100, 100);
        CurFont.Size = HtmlFontSizePoints(HtmlFontSizeIndex(CurFont.Size) + (size[0] == u'+' ? n : -n));
      } else {
        CurFont.Size = HtmlFontSizePoints(StrToIntDef(size, 3));
      }
    }
    const TRVUnicodeString color = p.GetTagParam(u"color");
    if (!color.empty()) CurFont.Color = HtmlColorToColor(color);
    ApplyFont(true, linkOpen);
  } else if (Name == u"/font" || Name == u"/span") {
    FlushText();
    RestoreSavedStyle();
  } else if (Name == u"span") {
    FlushText();
    if (CurData) Top().PrevFont.push_back(CurTextStyle);
    const TRVUnicodeString cls = p.GetTagParam(u"class");
    if (cls.size() >= 5 && LowerCaseUnicode(cls.substr(0, 4)) == u"rvts") {
      const int n = StrToIntDef(cls.substr(4), -1);
      if (n >= 0 && n < static_cast<int>(TRVFonts().size()))
        TakeStyle(TRVFonts()[static_cast<std::size_t>(n)].TextStyleNo);
    }
  } else if (Name == u"a") {
    FlushText();
    bool hasHref = false;
    for (int i = 0; i < p.TagParamCount(); ++i)
      if (p.TagParamNames(i) == u"href") hasHref = true;
    if (hasHref) {
      if (!linkOpen) {
        KeepBlankBeforeLink();
        LinkTarget = p.GetTagParam(u"href");
        // An empty target opens no link: there is nothing to jump to.
        if (!LinkTarget.empty()) {
          LinkStackDepth = static_cast<int>(Top().PrevFont.size());
          CurFont.Color = LinkColor;
          CurFont.Style = Owner.DefaultLinkStyle;
          ApplyFont(true, true);
        }
      }
    } else if (CurData) {
      CurData->AddCheckpoint(WithoutLineBreaks(p.GetTagParam(u"name")), false);
    }
  } else if (Name == u"/a") {
    if (linkOpen) {
      FlushText();
      LinkTarget.clear();
      std::vector<int>& prev = Top().PrevFont;
      const std::size_t depth = static_cast<std::size_t>(std::max(0, LinkStackDepth));
      const int style = depth < prev.size() ? prev[depth] : BaseTextStyle;
      if (depth < prev.size()) prev.resize(depth);
      TakeStyle(style);
    }
  } else if (Name == u"img") {
    FlushText();
    AddImage();
  } else if (Name == u"hr") {
    FlushLine();
    if (CurData) CurData->AddBreak(Sheet.PixelsToUnits(1), rvbsLine, clNone);
  } else if (Name == u"pre") {
    FlushLine();
    BlockBoundary();
    p.SetRemoveSpaces(false);
    CurFont.Name = Owner.DefaultCFontName;
    CurFont.Size = Owner.DefaultCFontSize;
    ApplyFont(true, linkOpen);
  } else if (Name == u"/pre") {
    FlushText();
    p.SetRemoveSpaces(true);
    RestoreSavedStyle();
    BlockBoundary();
    p.SetLastWasSpace(true);
  } else if (Name == u"ol" || Name == u"/ol" || Name == u"ul" || Name == u"/ul" || Name == u"li" ||
             Name == u"blockquote" || Name == u"/blockquote") {
    HandleListTag(Name);
  } else if (Name == u"table" || Name == u"/table" || Name == u"tr" || Name == u"/tr" || Name == u"td" ||
             Name == u"th" || Name == u"/td" || Name == u"/th") {
    HandleTableTag(Name);
  } else if (Name == u"style") {
    SkipTo(u"/style", nullptr, true);
  } else if (Name == u"script" || Name == u"noembed") {
    SkipTo(u"/" + Name, nullptr, false);
  }
  // The font the element's style asks for, given back at its end tag. Elements that hold no text
  // of their own take none.
  if (!endTag && !ElementStyle.empty() && Name != u"br" && Name != u"img" && Name != u"hr" && Name != u"table" &&
      Name != u"tr" && Name != u"meta" && Name != u"link" && Name != u"body" && Name != u"html" && Name != u"col" &&
      Name != u"colgroup" && Name != u"input" && Name != u"wbr" && Name != u"area")
    BeginCSSFont(Name, parentSize,
                 !IsSectionElement(Name) && !IsBoundaryElement(Name) && Name != u"p" && Name != u"div" &&
                     Name != u"center" && Name != u"li" && Name != u"ul" && Name != u"ol" && Name != u"blockquote" &&
                     Name != u"td" && Name != u"th" && Name != u"pre" && !IsHeading(Name, level));
}

// ---- style attributes and the page's rules ---------------------------------------------------------

void TRvHtmlImporter::TImportState::ReadElementStyle(const TRVUnicodeString& Name) {
  ElementStyle.clear();
  if (Name.empty() || Name[0] == u'/' || Name[0] == u'!') return;
  THtmlParser& p = *Parser;
  if (!CSSRules.empty()) {
    // Rules by rising weight: the element's, its classes', then both together.
    auto add = [this](const TRVUnicodeString& Selector) {
      if (auto it = CSSRules.find(Selector); it != CSSRules.end())
        ElementStyle.insert(ElementStyle.end(), it->second.begin(), it->second.end());
    };
    add(Name);
    std::vector<TRVUnicodeString> classes;
    const TRVUnicodeString cls = LowerCaseUnicode(p.GetTagParam(u"class"));
    for (std::size_t i = 0; i < cls.size();) {
      while (i < cls.size() && IsBlank(cls[i])) ++i;
      std::size_t e = i;
      while (e < cls.size() && !IsBlank(cls[e])) ++e;
      if (e > i) classes.push_back(cls.substr(i, e - i));
      i = e;
    }
    for (const TRVUnicodeString& c : classes) add(u"." + c);
    for (const TRVUnicodeString& c : classes) add(Name + u"." + c);
  }
  ParseCSSDeclarations(p.GetTagParam(u"style"), ElementStyle);
}

TRVAlignment TRvHtmlImporter::TImportState::ElementAlignment(TRVAlignment Default) {
  const TRVUnicodeString css = LowerCaseUnicode(CSSDeclaration(ElementStyle, u"text-align"));
  if (css == u"left" || css == u"right" || css == u"center" || css == u"justify") return HtmlAlignmentOf(css, Default);
  if (css == u"start") return rvaLeft;
  if (css == u"end") return rvaRight;
  return HtmlAlignmentOf(Parser->GetTagParam(u"align", /*LowerCase=*/true), Default);
}

// The font of CurFont with the element's style applied; true when anything changed.
bool TRvHtmlImporter::TImportState::ApplyElementFont(int ParentSize, bool Inline) {
  const TCurFont before = CurFont;
  TRVUnicodeString v = LowerCaseUnicode(CSSDeclaration(ElementStyle, u"font-weight"));
  if (v == u"bold" || v == u"bolder" || v == u"600" || v == u"700" || v == u"800" || v == u"900")
    CurFont.Style.Include(fsBold);
  else if (v == u"normal" || v == u"lighter" || v == u"100" || v == u"200" || v == u"300" || v == u"400")
    CurFont.Style.Exclude(fsBold);
  v = LowerCaseUnicode(CSSDeclaration(ElementStyle, u"font-style"));
  if (v == u"italic" || v.compare(0, 7, u"oblique") == 0)
    CurFont.Style.Include(fsItalic);
  else if (v == u"normal")
    CurFont.Style.Exclude(fsItalic);
  for (const char16_t* property : {u"text-decoration", u"text-decoration-line"}) {
    v = LowerCaseUnicode(CSSDeclaration(ElementStyle, property));
    if (v.empty()) continue;
    if (v.find(u"none") != TRVUnicodeString::npos) {
      CurFont.Style.Exclude(fsUnderline);
      CurFont.Style.Exclude(fsStrikeOut);
    }
    if (v.find(u"underline") != TRVUnicodeString::npos) CurFont.Style.Include(fsUnderline);
    if (v.find(u"line-through") != TRVUnicodeString::npos) CurFont.Style.Include(fsStrikeOut);
  }
  v = CSSDeclaration(ElementStyle, u"color");
  if (!v.empty() && LowerCaseUnicode(v) != u"inherit" && LowerCaseUnicode(v) != u"currentcolor")
    CurFont.Color = HtmlColorToColor(LowerCaseUnicode(v));
  v = CSSDeclaration(ElementStyle, u"font-size");
  if (!v.empty()) CurFont.Size = CSSFontSizePoints(v, ParentSize);
  // A background of text; a block's background is its own, not its text's.
  if (Inline) {
    v = LowerCaseUnicode(CSSDeclaration(ElementStyle, u"background-color"));
    if (!v.empty() && v != u"inherit") CurFont.BackColor = v == u"transparent" ? clNone : HtmlColorToColor(v);
  }
  return CurFont.Size != before.Size || CurFont.Color != before.Color || CurFont.Style != before.Style ||
         CurFont.BackColor != before.BackColor;
}

void TRvHtmlImporter::TImportState::BeginCSSFont(const TRVUnicodeString& Name, int ParentSize, bool Inline) {
  if (!CurData) return;
  const TCurFont before = CurFont;
  if (!ApplyElementFont(ParentSize, Inline)) return;
  const TCurFont wanted = CurFont;
  CurFont = before;
  FlushText();
  CurFont = wanted;
  TContainerDataType& c = Top();
  c.CSSFonts.emplace_back(Name, c.PrevFont.size());
  ApplyFont(/*Save=*/true, LinkOpen());
}

bool TRvHtmlImporter::TImportState::EndCSSFont(const TRVUnicodeString& Name) {
  TContainerDataType& c = Top();
  for (std::size_t i = c.CSSFonts.size(); i-- > 0;) {
    if (c.CSSFonts[i].first != Name) continue;
    FlushText();
    const std::size_t depth = c.CSSFonts[i].second;
    c.CSSFonts.resize(i);
    if (depth < c.PrevFont.size()) {
      const int style = c.PrevFont[depth];
      c.PrevFont.resize(depth);
      TakeStyle(style);
    }
    return true;
  }
  return false;
}

void TRvHtmlImporter::TImportState::ReadBody() {
  THtmlParser& p = *Parser;
  TRVUnicodeString v;
  if (!(v = p.GetTagParam(u"bgcolor")).empty()) Viewer.SetColor(HtmlColorToColor(v));
  if (!(v = p.GetTagParam(u"text")).empty()) {
    Sheet.TextStyles()->Items(BaseTextStyle)->Color = HtmlColorToColor(v);
    if (CurTextStyle == BaseTextStyle) CurFont.Color = HtmlColorToColor(v);
  }
  if (!(v = p.GetTagParam(u"link")).empty()) LinkColor = HtmlColorToColor(v);
  if (!BackgroundRead && !Owner.Options.Contains(rvhtmloIgnorePictures)) {
    std::unique_ptr<TGraphic> picture = Owner.LoadImage(p.GetTagParam(u"background"), 0, 0, false);
    if (picture) {
      std::unique_ptr<TBitmap> bitmap = GraphicHandler->ToBitmap(picture.get());
      Viewer.SetBackgroundBitmap(bitmap.get());
      Viewer.SetBackgroundStyle(bsTiled);
    } else {
      Viewer.SetBackgroundBitmap(nullptr);
    }
  }
}

// ---- text ------------------------------------------------------------------------------------------

void TRvHtmlImporter::TImportState::FlushText() {
  if (PendingText.empty()) return;
  TRVUnicodeString text;
  text.swap(PendingText);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    PendingText = text.substr(start, i - start);
    AddText();
    PendingText.clear();
    NewLine();
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  PendingText = text.substr(start);
  AddText();
}

// The text before a line ends (a block starts or ends, a line break, a cell or a list item ends):
// as at a line's start, the blanks that end it are dropped, whether still pending or already
// ending the last text of the line. Preformatted text keeps them; a text of blanks alone stays.
void TRvHtmlImporter::TImportState::FlushLine() {
  if (Parser && !Parser->GetRemoveSpaces()) {
    FlushText();
    return;
  }
  while (!PendingText.empty() && IsBlank(PendingText.back())) PendingText.pop_back();
  FlushText();
  TCustomRVData* data = LineEndData;
  const int last = LineEndItem;
  LineEndData = nullptr;
  if (!data || data != CurData || last != data->ItemCount() - 1) return;
  const TRVUnicodeString& text = data->GetItemTextW(last);
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  if (end > 0 && end < text.size()) data->SetItemTextW(last, text.substr(0, end));
}

// A blank left pending before a link (between a closed element and the link, as "</b> <a") is
// the text's, not the link's: inside a paragraph it stays a space of the text before; at a
// paragraph's start, where it would be dropped, it goes.
void TRvHtmlImporter::TImportState::KeepBlankBeforeLink() {
  if (PendingText.empty() || !OnlyBlanks(PendingText)) return;
  PendingText.clear();
  TContainerDataType& c = Top();
  if (!CurData || c.RVData->ItemCount() == 0 || AfterLineBreak || c.CurHadLI || c.ParaStyle != OpenParaNo) return;
  c.RVData->AddNLW(u" ", CurTextStyle, -1, {}, /*ProcessTabs=*/true);
  ++Owner.FCharCount;
}

void TRvHtmlImporter::TImportState::NewLine() {
  if (CurData) CurData->AddNLW(u"", CurTextStyle, Top().ParaStyle, {}, false);
}

void TRvHtmlImporter::TImportState::AddText() {
  TContainerDataType& c = Top();
  // The first text of a list item starts the marker's paragraph: blanks left pending before it
  // (the line break between a block's end and the list) are dropped as at any paragraph's start.
  bool itemStart = false;
  if (c.CurHadLI && !AfterLineBreak && !OnlyBlanks(PendingText)) {
    itemStart = true;
    AddListMarker();
    c.CurLIType = ltNone;
    OpenParaNo = c.ParaStyle;
    c.CurHadLI = false;
    if (!c.IndentStack.empty()) c.IndentStack.back().ItemStarted = true;
  }
  if (OnlyBlanks(PendingText)) return;
  const int paraNo = ParaDecision();
  TRVUnicodeString text;
  text.swap(PendingText);
  if (paraNo != -1 || itemStart) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    text.erase(0, first);
  }
  TRVUnicodeString tag;
  int styleNo = CurTextStyle;
  if (LinkOpen()) {
    LinkTarget = CompletedLinkTarget(LinkTarget);
    if (Owner.Options.Contains(rvhtmloAutoHyperlinks)) {
      tag = LinkTarget;
    } else {
      if (TRVDataRootEvents* ev = c.RVData->GetRootEvents())
        ev->ReadHyperlink(c.RVData, LinkTarget, {}, rvlfHTML, text, styleNo, tag);
      else
        tag = LinkTarget;
      CurTextStyle = styleNo;
    }
  }
  const std::size_t length = text.size();
  const bool noNewPara = paraNo != -1 && AfterLineBreak && c.RVData->ItemCount() > 0;
  if (noNewPara) c.RVData->SetAddParagraphMode(false);
  c.RVData->AddNLW(std::move(text), styleNo, paraNo, tag, true);
  if (noNewPara) c.RVData->SetAddParagraphMode(true);
  LineEndData = !Parser || Parser->GetRemoveSpaces() ? c.RVData : nullptr;
  LineEndItem = c.RVData->ItemCount() - 1;
  AfterLineBreak = false;
  Owner.FCharCount += static_cast<int>(length);
}

TRVUnicodeString TRvHtmlImporter::TImportState::CompletedLinkTarget(TRVUnicodeString Target) {
  // The tokenizer has replaced its references already: a second pass would read "&amp;lt;" as "<".
  Target = WithoutLineBreaks(std::move(Target));
  if (Owner.Options.Contains(rvhtmloBasePathLinks)) Target = MakeAbsoluteLocation(Target, Owner.BasePath);
  return Target;
}

int TRvHtmlImporter::TImportState::ParaDecision() {
  TContainerDataType& c = Top();
  if (c.ParaStyle == OpenParaNo) return -1;
  OpenParaNo = c.ParaStyle;
  if (c.IndentStack.empty() || AfterLineBreak) return c.ParaStyle;
  // A further paragraph of a list item whose marker is placed: indented as the item's text, with
  // no number of its own.
  if (const TContainerIndentType& e = c.IndentStack.back(); e.ItemStarted && !c.CurHadLI)
    return ContinuationParaStyle(e.ItemIndent);
  AddListMarker();
  return -1;
}

int TRvHtmlImporter::TImportState::ContinuationParaStyle(TRVStyleLength LeftIndent) {
  TParaInfos* styles = Sheet.ParaStyles();
  TParaInfo wanted(nullptr);
  wanted.Assign(styles->Items(Top().ParaStyle));
  wanted.LeftIndent = LeftIndent;
  wanted.FirstIndent = 0;
  int n = styles->FindSuchStyle(0, &wanted, AllParaStyleProperties);
  if (n < 0) {
    TParaInfo* added = styles->Add();
    added->Assign(&wanted);
    added->Standard = false;
    n = styles->Count() - 1;
  }
  return n;
}

// ---- text styles -----------------------------------------------------------------------------------

void TRvHtmlImporter::TImportState::ApplyFont(bool Save, bool Jump) {
  if (!CurData) return;
  std::vector<int>& prev = Top().PrevFont;
  if (Save)
    prev.push_back(CurTextStyle);
  else if (!prev.empty())
    prev.pop_back();
  const bool templates = Viewer.GetUseStyleTemplates();
  int templateId = -1;
  if (templates && Jump) {
    if (TRVStyleTemplate* t = Sheet.StyleTemplates()->FindItemByName(u"Hyperlink")) templateId = t->GetId();
  }
  TFontInfos* styles = Sheet.TextStyles();
  for (int i = 0; i < styles->Count(); ++i) {
    TFontInfo* f = styles->Items(i);
    if (f->SizeDouble == CurFont.Size * 2 && f->Color == CurFont.Color && f->BackColor == CurFont.BackColor &&
        f->Style == CurFont.Style && f->FontName == CurFont.Name && f->Jump == Jump &&
        f->SubSuperScriptType == CurSubSuper && (!templates || f->StyleTemplateId == templateId)) {
      CurTextStyle = i;
      return;
    }
  }
  TFontInfo* f = styles->Add();
  f->FontName = CurFont.Name;
  f->SetSize(CurFont.Size);
  f->Color = CurFont.Color;
  f->BackColor = CurFont.BackColor;
  f->Style = CurFont.Style;
  f->Jump = Jump;
  if (templates) f->StyleTemplateId = templateId;
  if (NormalTemplateId >= 0) f->ParaStyleTemplateId = NormalTemplateId;
  f->SubSuperScriptType = CurSubSuper;
  f->Unicode = styles->Items(0)->Unicode;
  f->Standard = false;
  CurTextStyle = styles->Count() - 1;
}

void TRvHtmlImporter::TImportState::TakeStyle(int StyleNo) {
  CurTextStyle = StyleNo;
  TFontInfo* f = Sheet.TextStyles()->Items(StyleNo);
  CurFont.Name = f->FontName;
  CurFont.Size = f->GetSize();
  CurFont.Color = f->Color;
  CurFont.BackColor = f->BackColor;
  CurFont.Style = f->Style;
  CurSubSuper = f->SubSuperScriptType;
}

void TRvHtmlImporter::TImportState::RestoreSavedStyle() {
  std::vector<int>& prev = Top().PrevFont;
  if (prev.empty()) return;
  const int style = prev.back();
  prev.pop_back();
  TakeStyle(style);
}

void TRvHtmlImporter::TImportState::SetFontStyle(TFontStyle Style, bool On) {
  FlushText();
  if (On)
    CurFont.Style.Include(Style);
  else
    CurFont.Style.Exclude(Style);
  ApplyFont(On, LinkOpen());
}

// ---- paragraph styles ------------------------------------------------------------------------------

void TRvHtmlImporter::TImportState::EnterAlignment(TRVAlignment Alignment, int OutlineLevel, int ParaStyleNo) {
  TContainerDataType& c = Top();
  c.ParaStack.push_back({ParaStyleNo, Alignment, OutlineLevel});
  c.ParaStyle = ParaStyleNo >= 0 ? ParaStyleNo : FindParaStyle(Alignment, OutlineLevel);
}

void TRvHtmlImporter::TImportState::LeaveAlignment() {
  TContainerDataType& c = Top();
  if (c.ParaStack.size() > 1) c.ParaStack.pop_back();
  const TRvHtmlParaStackItem& t = c.ParaStack.back();
  c.ParaStyle = t.ParaNo >= 0 ? t.ParaNo : FindParaStyle(t.Alignment, t.OutlineLevel);
}

TRVAlignment TRvHtmlImporter::TImportState::CurAlignment() {
  TContainerDataType& c = Top();
  return c.ParaStack.empty() ? rvaLeft : c.ParaStack.back().Alignment;
}

int TRvHtmlImporter::TImportState::FindParaStyle(TRVAlignment Alignment, int OutlineLevel) {
  TParaInfos* styles = Sheet.ParaStyles();
  // Each lookup copies and compares whole styles; a page asks the same few again and again.
  if (ParaCacheStyles != styles->Count()) {
    ParaCache.assign(static_cast<std::size_t>(rvaDistribute + 1) * 7, {-1, 0});
    ParaCacheStyles = styles->Count();
  }
  const bool cacheable = OutlineLevel >= 0 && OutlineLevel <= 6;
  const std::size_t key =
      static_cast<std::size_t>(Alignment) * 7 + static_cast<std::size_t>(cacheable ? OutlineLevel : 0);
  if (cacheable && ParaCache[key].first >= 0) return ParaCache[key].first;
  TParaInfo wanted(nullptr);
  wanted.Assign(styles->Items(0));
  wanted.Alignment = Alignment;
  wanted.OutlineLevel = OutlineLevel;
  int n = styles->FindSuchStyle(0, &wanted, AllParaStyleProperties);
  if (n < 0) {
    TParaInfo* added = styles->Add();
    added->Assign(&wanted);
    added->Standard = false;
    n = styles->Count() - 1;
    ParaCache.assign(static_cast<std::size_t>(rvaDistribute + 1) * 7, {-1, 0});
    ParaCacheStyles = styles->Count();
  }
  if (cacheable) ParaCache[key].first = n;
  return n;
}

// ---- pictures --------------------------------------------------------------------------------------

void TRvHtmlImporter::TImportState::AddImage() {
  if (Owner.Options.Contains(rvhtmloIgnorePictures)) return;
  THtmlParser& p = *Parser;
  const TRVUnicodeString src = p.GetTagParam(u"src");
  std::unique_ptr<TGraphic> picture =
      Owner.LoadImage(src, p.GetTagParamInt(u"width", 0), p.GetTagParamInt(u"height", 0), true);
  if (!CurData) return;
  bool hasWidth = false, hasHeight = false;
  for (int i = 0; i < p.TagParamCount(); ++i) {
    if (p.TagParamNames(i) == u"width") hasWidth = true;
    if (p.TagParamNames(i) == u"height") hasHeight = true;
  }
  const int pw = picture ? picture->GetWidth() : 0;
  const int ph = picture ? picture->GetHeight() : 0;
  int width = hasWidth ? p.GetTagParamInt(u"width", pw) : 0;
  int height = hasHeight ? p.GetTagParamInt(u"height", ph) : 0;
  width = std::clamp(width, 0, MaxPictureSide);
  height = std::clamp(height, 0, MaxPictureSide);
  if (!hasWidth && hasHeight && ph > 0)
    width = static_cast<int>(std::lround(static_cast<double>(pw) * height / ph));
  else if (hasWidth && !hasHeight && pw > 0)
    height = static_cast<int>(std::lround(static_cast<double>(ph) * width / pw));
  width = std::clamp(width, 0, MaxPictureSide);
  height = std::clamp(height, 0, MaxPictureSide);
  // A page whose picture could not even be made invalid adds nothing.
  if (!picture) return;
  TRVUnicodeString location = src;
  if (Owner.Options.Contains(rvhtmloBasePathLinks)) location = MakeAbsoluteLocation(location, Owner.BasePath);
  TRVUnicodeString name = Owner.Options.Contains(rvhtmloImgSrcToImageName) ? location : TRVUnicodeString();
  int kind = ItemKindPicture;
  TRVUnicodeString tag;
  if (LinkOpen()) {
    const TRVUnicodeString target = CompletedLinkTarget(LinkTarget);
    // The page's own link, unless the document's events read it.
    TRVDataRootEvents* ev = Owner.Options.Contains(rvhtmloAutoHyperlinks) ? nullptr : CurData->GetRootEvents();
    if (ev) {
      ev->ReadHyperlink(CurData, target, {}, rvlfHTML, name, kind, tag);
    } else {
      tag = target;
      kind = ItemKindHotPicture;
    }
  }
  if (kind != ItemKindPicture && kind != ItemKindHotPicture) kind = ItemKindPicture;
  std::unique_ptr<TCustomRVItemInfo> item = CreateItemByStyleNo(kind, CurData);
  auto* gi = dynamic_cast<TRVGraphicItemInfo*>(item.get());
  if (!gi) return;
  gi->Tag = tag;
  gi->GraphicHolder->SetGraphic(picture.release());
  const TRVUnicodeString align = p.GetTagParam(u"align", true);
  TRVVAlign va = rvvaBaseline;
  if (align == u"middle")
    va = rvvaMiddle;
  else if (align == u"abstop")
    va = rvvaAbsTop;
  else if (align == u"absbottom")
    va = rvvaAbsBottom;
  else if (align == u"absmiddle")
    va = rvvaAbsMiddle;
  else if (align == u"left")
    va = rvvaLeft;
  else if (align == u"right")
    va = rvvaRight;
  gi->VAlign = va;
  // The marker of a waiting list item comes before the picture.
  TContainerDataType& c = Top();
  if (c.CurHadLI && !AfterLineBreak) {
    AddListMarker();
    c.CurLIType = ltNone;
    OpenParaNo = c.ParaStyle;
    c.CurHadLI = false;
    if (!c.IndentStack.empty()) c.IndentStack.back().ItemStarted = true;
  }
  gi->ParaNo = ParaDecision();
  CurData->AddItem(name, std::move(item));
  const int itemNo = CurData->ItemCount() - 1;
  if (width > 0) CurData->SetItemExtraIntProperty(itemNo, rvepImageWidth, Sheet.PixelsToUnits(width));
  if (height > 0) CurData->SetItemExtraIntProperty(itemNo, rvepImageHeight, Sheet.PixelsToUnits(height));
  CurData->SetItemExtraIntProperty(itemNo, rvepSpacing, 0);
  const TRVUnicodeString alt = p.GetTagParam(u"alt");
  if (!alt.empty()) CurData->SetItemExtraStrProperty(itemNo, rvespAlt, alt);
  if (Viewer.GetOptions().Contains(rvoAssignImageFileNames))
    if (TRVDataRootEvents* ev = CurData->GetRootEvents())
      CurData->SetItemExtraStrProperty(itemNo, rvespImageFileName, ev->GetImageFileName(location));
  AfterLineBreak = false;
}
