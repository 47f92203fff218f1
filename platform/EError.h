#pragma once
#include <stdexcept>
#include <string>

// The one error type of the program: a failing step throws it with the text
// the user will read in the stop box.
class ETessarel : public std::runtime_error {
public:
    explicit ETessarel(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void RaiseError(const std::string& message) { throw ETessarel(message); }
