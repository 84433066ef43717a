// The start-up registrations of the libraries a test program links (tests/TestRegistrations.cpp,
// built for each set of them), called by the shared test main once the application object exists.
#pragma once

void RegisterTestedLibraries();
