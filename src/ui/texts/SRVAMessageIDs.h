// The identifiers of the page-layout editor's own interface texts: the header and footer
// captions, status texts, the search palette, the page-layout actions and the page-setup form's
// header and footer page. A second, smaller catalogue beside TRVAMessageID: each interface language
// may carry one table of these texts (RVALocalize.h, AttachRVAExtraTable), and a language without
// one shows the English table (SRVALocalize.h).
#pragma once

#include <cstdint>

// clang-format off
enum TSRVAMessageID : std::uint16_t {
  // 0: the empty text
  srvam_Empty,
  // 1-8: captions of the header and footer areas
  srvam_Header, srvam_Footer, srvam_Header1, srvam_Footer1, srvam_HeaderOdd, srvam_FooterOdd, srvam_HeaderEven,
  srvam_FooterEven,
  // 9-12: status texts: page M of N, line, column, viewed page
  srvam_PageMofN, srvam_LineX, srvam_ColX, srvam_ViewPageX,
  // 13: the scroll hint's page prefix (ends with a blank)
  srvam_ScrollHintPrefix,
  // 14-21: the search palette's buttons
  srvam_find_Pages, srvam_find_Tables, srvam_find_Pictures, srvam_find_Headlines, srvam_find_Hyperlinks,
  srvam_find_Text, srvam_find_Footnotes, srvam_find_Endnotes,
  // 22-25: menu and group captions
  srvam_menu_Orientation, srvam_menu_PageSize, srvam_ribg_Preview, srvam_ribg_HeaderFooter,
  // 26-53: page-layout actions: caption, then "short|long" hint
  srvam_act_PrintLayout, srvam_act_PrintLayoutH, srvam_act_WebLayout, srvam_act_WebLayoutH, srvam_act_Draft,
  srvam_act_DraftH, srvam_act_Zoom, srvam_act_ZoomH, srvam_act_ZoomPageWidth, srvam_act_ZoomPageWidthH,
  srvam_act_ZoomFullPage, srvam_act_ZoomFullPageH, srvam_act_EditHeader, srvam_act_EditHeaderH, srvam_act_EditFooter,
  srvam_act_EditFooterH, srvam_act_EditMain, srvam_act_EditMainH, srvam_act_Portrait, srvam_act_PortraitH,
  srvam_act_Landscape, srvam_act_LandscapeH, srvam_act_PageFormat, srvam_act_PageFormatH, srvam_act_Thumbnails,
  srvam_act_ThumbnailsH, srvam_act_ReturnToNote, srvam_act_ReturnToNoteH,
  // 54-60: the page-setup form's header and footer page
  srvam_ps_HeaderFooter, srvam_ps_FromEdge, srvam_ps_Header, srvam_ps_Footer, srvam_ps_SpecialHF,
  srvam_ps_SpecialHFFirst, srvam_ps_SpecialHFOddEven
};
// clang-format on

// The number of identifiers: every page-layout table holds exactly this many texts.
inline constexpr int SRVAMessageCount = 61;
static_assert(srvam_ps_SpecialHFOddEven + 1 == SRVAMessageCount, "every page-layout table is laid out in this order");
