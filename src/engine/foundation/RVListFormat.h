// The expansion of a list level's format string ("%0:s.%1:s", "(%s)"): only the string
// placeholders "%s" and "%N:s" are replaced, every other "%" is text. A format string comes from
// a document, so it is never handed to a general-purpose formatter.
#pragma once

#include <cstddef>

#include "engine/foundation/RVTypes.h"

// "%N:s" takes argument N and makes N + 1 the next one; "%s" takes the next argument (0 at the
// start). A placeholder whose argument does not exist stays as it is written; "s" may be upper
// case. Nothing raises.
TRVUnicodeString RVExpandListFormat(const TRVUnicodeString& Fmt, const TRVUnicodeString* Args, std::size_t Count);
// The same written into Out (its room kept): for callers that make many texts one after the other.
void RVExpandListFormatTo(TRVUnicodeString& Out, const TRVUnicodeString& Fmt, const TRVUnicodeString* Args,
                          std::size_t Count);
TRVAnsiString RVExpandListFormat(const TRVAnsiString& Fmt, const TRVAnsiString* Args, std::size_t Count);
