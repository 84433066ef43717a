// Running another program (a desktop tool such as the MIME database's updater, the office suite
// for a conversion) without a shell: the arguments go to it as they are, its standard input is
// empty. Every program started here runs in a process group of its own, recorded while it runs
// and watched by its leader, so that it and whatever it started end with this program.
#pragma once

#include <sys/types.h>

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
// The program Name names: itself when it holds a "/", else the first executable plain file of
// that name in a folder of PATH; empty when there is none.
std::string FindOnPath(const std::string& Name);

// Starts Path (looked up on PATH with SearchPath) with Argv (ending with a null) in a process group
// of its own and records the group; OutputFd, when not negative, becomes its standard output, else
// that goes nowhere, as its standard error does. The group's leader, whose process id is answered
// (-1 when the program could not be started), is a small keeper that runs the program, ends with
// its exit status or signal, and ends the whole group when this program ends first, however it
// ends (a SIGKILL too).
pid_t StartChildGroup(const char* Path, char* const Argv[], bool SearchPath = false, int OutputFd = -1);
// Takes the group of a child that StartChildGroup started off the record; with Kill, every process
// of the group is ended first. The caller reaps the child afterwards (the group's number stays its
// own until then).
void ReleaseChildGroup(pid_t Pid, bool Kill);
// From now on SIGTERM, SIGHUP and SIGINT, and a normal exit, end the recorded groups before the
// program ends as the signal asks. Called once, by the program at its start.
void EndChildGroupsWithProgram();
