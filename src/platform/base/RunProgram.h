// Running another program (a desktop tool such as the MIME database's updater) without a shell:
// the arguments go to it as they are, its standard input is empty, and the caller waits for it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

// Runs Arguments[0] (looked up on PATH when it has no "/") with the rest as its arguments and
// waits for it. Answers its exit status, or -1 when it could not be started or was ended by a
// signal. Output (when given) receives what it wrote to its standard output; its standard error
// is dropped.
int RunProgram(const std::vector<UnicodeString>& Arguments, std::string* Output = nullptr);
// Whether a program of that name can be found on PATH.
bool ProgramOnPath(const UnicodeString& Name);
