#pragma once
// Runs a shell command and collects what it writes on standard output.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace varelto::testing_support {

// status, when given, receives the exit status (-1 when the command did not exit normally).
inline std::string commandOutput(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

} // namespace varelto::testing_support
