// Every failure the command line reports as "error: ..." with exit code 1.
#pragma once

#include <stdexcept>
#include <string>

struct HostError : std::runtime_error {
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};
