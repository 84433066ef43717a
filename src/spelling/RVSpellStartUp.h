// The spelling library's start-up: makes the spelling component known by its class name; may be
// called more than once.
#pragma once

void RegisterSpelling();
