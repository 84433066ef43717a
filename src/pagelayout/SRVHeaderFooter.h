// The captions that name the header and footer bands and the main text on screen.
#pragma once

#include <functional>

#include "platform/base/Persistent.h"
#include "platform/base/SysUtils.h"

class TSViroZereEdit;

enum TSRVTextItem : std::uint8_t {
  srvtiNormalPageHeader,
  srvtiNormalPageFooter,
  srvtiFirstPageHeader,
  srvtiFirstPageFooter,
  srvtiEvenPageHeader,
  srvtiEvenPageFooter,
  srvtiOddPageHeader,
  srvtiOddPageFooter,
  srvtiMainDocument
};
using TSRVTextChangedEvent = std::function<void(TObject* Sender, TSRVTextItem Item)>;

class TSRVTexts : public TPersistent {
 public:
  explicit TSRVTexts(TSViroZereEdit* AOwner);
  // Copies the nine strings from another TSRVTexts.
  void Assign(TPersistent* Source) override;

  const UnicodeString& GetText(TSRVTextItem Item) const { return FStrings[Item]; }
  // A different value is stored, announced and shown.
  void SetText(TSRVTextItem Item, const UnicodeString& Value);
  static UnicodeString DefaultText(TSRVTextItem Item);
  // Stored with the form only when it differs from its default.
  bool IsTextStored(TSRVTextItem Item) const;

  // The caption of page PageNo's band.
  UnicodeString GetHeaderTitle(int PageNo) const;
  UnicodeString GetFooterTitle(int PageNo) const;

  TSRVTextChangedEvent OnSRVTextChanged;

 protected:
  virtual void DoSRVTextChanged(TSRVTextItem Item);

 private:
  TSViroZereEdit* FOwner;  // not owned
  UnicodeString FStrings[9];
};
