// Fetching a small text over HTTPS, for the program's own questions to its maker's server (the
// newest version). The fetch is synchronous and may run on any thread, the GUI thread included
// (it runs an event loop of its own meanwhile). Certificates are always checked against the
// system's authorities and any extra ones given; plain HTTP, redirects and proxies are not used.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/Types.h"

enum THttpsGetResult {
  hgrOk,        // status 200 and the whole body within the limit
  hgrNotHttps,  // the address is not an https address: nothing was sent
  hgrNetwork,   // no connection, a refused certificate, a timeout...
  hgrStatus,    // the server answered with a status other than 200
  hgrTooLarge   // the body (or its announced length) exceeds MaxBytes; the transfer is cut
};

struct THttpsGetOptions {
  UnicodeString UserAgent;
  std::size_t MaxBytes = 64 * 1024;
  int TimeoutMs = 20000;
  // A PEM file of further authorities to trust (tests trust their own server's certificate);
  // empty: the system's alone.
  UnicodeString ExtraCaFile;
};

// GETs Url; Body holds the body on hgrOk and is empty otherwise. HttpStatus (when given)
// receives the status code, 0 when none came.
THttpsGetResult HttpsGet(const UnicodeString& Url, const THttpsGetOptions& Options, std::string& Body,
                         int* HttpStatus = nullptr);
