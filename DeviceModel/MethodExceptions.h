// The exceptions that end a method body: the runtime tells an abort, a cancel and a failed message
// expansion apart by type.
#pragma once

#include <stdexcept>

// Thrown by the method_abort() built-in.
class method_abort_exception : public std::runtime_error {
public:
    method_abort_exception() : std::runtime_error("Method aborted") {}
};

// Thrown by a dialog built-in whose dialog was cancelled by the user or by the method's cancel.
class cancel_exception : public std::runtime_error {
public:
    cancel_exception() : std::runtime_error("BuiltIn canceled!") {}
};

// Thrown when a message with embedded variables cannot be expanded.
class invalid_message_exception : public std::runtime_error {
public:
    invalid_message_exception() : std::runtime_error("Input message is invalid!") {}
};
