#pragma once
#include <string>
#include <vector>

// The batch tool: runs one command line (without the program name) and
// gives the exit status: 0 done, 1 failed (the message on stderr, no output
// half-written), 2 wrong usage.
int RunCli(const std::vector<std::string>& words);
