// The name lookup: parameter, method and command names to ids and back.
#pragma once

#include "platform/base/Types.h"

#include <map>
#include <string>

// Parameters and methods are registered under their ids, HART commands under their number plus
// 30000, so one id space serves all three.
class INameLookup {
public:
    virtual ~INameLookup() = default;
    virtual std::wstring GetName(LONG id) const = 0;
    virtual LONG GetIDForName(const std::wstring& name) const = 0;
    virtual void Register(LONG id, const std::wstring& name) = 0;
    virtual bool HasName(const std::wstring& name) const = 0;
    virtual bool HasID(LONG id) const = 0;
};

// First registration wins in each direction and nothing is ever removed. No lock: written during
// start-up on the frame's apartment thread, read from any thread afterwards.
class CLookupService : public INameLookup {
public:
    // "No name for <id>" when the id has no name.
    std::wstring GetName(LONG id) const override;
    // Throws CBaseException (code 512, "no id for name <name> found") for an unknown name.
    LONG GetIDForName(const std::wstring& name) const override;
    void Register(LONG id, const std::wstring& name) override;
    bool HasName(const std::wstring& name) const override;
    bool HasID(LONG id) const override;

private:
    std::map<LONG, std::wstring> m_namesById;
    // Plain code-unit order: case matters, nothing is trimmed.
    std::map<std::wstring, LONG> m_idsByName;
};
