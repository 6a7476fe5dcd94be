// The transmitter's commands, written from their byte layouts: which stored values each request
// and answer carries, in byte order, and which response codes the command may give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transmitter {

struct Field {
    std::string name; // the stored value's name; "" for a constant byte
    std::uint8_t size = 1;
    std::uint8_t constant = 0;
};

enum class Kind {
    Read,      // no request data; answers stored values
    Write,     // stores the request data and answers it back
    Action,    // no data either way; does something in the device
    Identity,  // commands 0 and 11
    WriteOnly, // stores the request data, answers none
};

struct CommandDef {
    std::uint8_t number = 0;
    Kind kind = Kind::Read;
    std::vector<Field> request;
    std::vector<Field> response;
    std::vector<std::uint8_t> codes;
    bool changesConfiguration = false;

    bool Lists(std::uint8_t code) const;
    std::size_t RequestSize() const;
};

// All commands this transmitter knows, in ascending number; null for an unknown command.
const std::vector<CommandDef>& Commands();
const CommandDef* FindCommand(std::uint8_t number);

} // namespace transmitter
