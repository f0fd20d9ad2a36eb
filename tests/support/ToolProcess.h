// The build's tool programs (serverhost, worldgen ...) as child processes of a test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The tool's path in this build (tools/ beside the tests' folder).
std::string toolPath(const std::string& name);
// Starts the program with its standard output in outFile; the child's pid.
pid_t spawnTool(const std::vector<std::string>& args, const std::string& outFile);
// The exit status, or -1 when the program did not end within timeoutMs (it is killed then).
int waitExit(pid_t pid, int timeoutMs);
