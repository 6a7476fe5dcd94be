// The text of whatever a handler caught, for log entries of the method layer.
#pragma once

#include <string>

// Must be called inside a catch block.
std::wstring CaughtErrorText();
