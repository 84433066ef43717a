#include "pagelayout/SRVInterface.h"

#include "pagelayout/SclRView.h"

TCanvas* TRVSRVInterface::GetFormatCanvas() { return FOwner ? FOwner->GetFormatCanvas() : nullptr; }

TObject* TRVSRVInterface::GetSViroZereEdit() { return FOwner; }

bool TRVSRVInterface::IsOnReadHyperlinkAssigned() { return FOwner && bool(FOwner->OnReadHyperlink); }

bool TRVSRVInterface::IsOnWriteHyperlinkAssigned() { return FOwner && bool(FOwner->OnWriteHyperlink); }

bool TRVSRVInterface::IsOnReadMergeFieldAssigned() { return FOwner && bool(FOwner->OnReadMergeField); }

bool TRVSRVInterface::IsOnCopyAssigned() { return FOwner && bool(FOwner->OnCopy); }
