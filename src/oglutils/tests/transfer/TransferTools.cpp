/*
 * Runs a shell command and captures what it prints, and searches captured GL log lines by severity
 * and text.
 */
#include "TransferTools.h"

#include <cstdio>
#include <sys/wait.h>

namespace Qvx::TransferTest {

// Gives the exit code, or -1 if the pipe fails to open or the command did not exit normally, as
// after a signal.
int runTool(const std::string& command, std::string* output)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool hasLine(const GlLogCapture& capture, int severity, const std::string& part)
{
    for (const auto& line : capture.lines)
        if (line.first == severity && line.second.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace Qvx::TransferTest
