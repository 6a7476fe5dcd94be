// CCommandAssembler: request data of a transaction from the parameters' values, and reply data
// back into the parameters.
#pragma once

#include "DeviceModel/CommandIdentifier.h"
#include "DeviceModel/CommandStore.h"

#include <memory>
#include <string>
#include <vector>

class CBinaryBuffer;
class CParameters;
class ICommonServices;
class ICommunication;

// Gives the workers the registry and its current store.
class CCommandDataBase {
public:
    explicit CCommandDataBase(CParameters& registry) : m_registry(registry) {}
    virtual ~CCommandDataBase() = default;

    // A copy of the parameter's value bytes in the current store, taken under the registry lock so
    // that no pointer into a buffer outlives the lock.
    std::vector<BYTE> GetValueBytes(LONG parameterId) const;

protected:
    CParameters& m_registry;
};

// The open bit-field group of one assembly or decoding run.
struct CBitFieldGroup {
    std::vector<BYTE> pending;
    LONG width = 0;
    ULONG mask = 0;
};

// HART sends multi-byte values most significant byte first; the stores hold them little-endian.
class CCommandDataAssembler : public CCommandDataBase {
public:
    using CCommandDataBase::CCommandDataBase;

    void Assemble(CBinaryBuffer& buffer, const TransactionItems& items);

    virtual void AssembleItem(const CTransactionItem& item, CBitFieldGroup& group, CBinaryBuffer& buffer);
};

class CCommandDataDisassembler : public CCommandDataBase {
public:
    CCommandDataDisassembler(CParameters& registry, ICommunication* service)
        : CCommandDataBase(registry), m_pService(service) {}

    // A reply shorter than its items is refused before anything is written: the response
    // parameters are marked invalid and CBaseException 555 is thrown. A parameter is marked valid
    // only once its value was written.
    void Disassemble(TransactionItems& items, const std::wstring& reply);

    virtual void DisassembleItem(const CTransactionItem& item, const CBinaryBuffer& reply, ULONG& offset,
                                 CBitFieldGroup& group);

private:
    ICommunication* m_pService;
};

// Owned by the HART communication service; used on the command worker thread, filled with commands
// on the frame's apartment thread at start-up.
class CCommandAssembler {
public:
    CCommandAssembler(ICommunication* service, ICommonServices* commonServices, CParameters& registry);
    CCommandAssembler(const CCommandAssembler&) = delete;
    CCommandAssembler& operator=(const CCommandAssembler&) = delete;
    virtual ~CCommandAssembler();

    void AddCommand(std::unique_ptr<CCommand> command, LONG number) {
        m_store->AddCommand(std::move(command), number);
    }
    CCommand* GetCommand(LONG number) const { return m_store->GetCommand(number); }
    CCommandStore& GetCommandStore() { return *m_store; }
    ICommonServices* GetCommonServices() const { return m_pCommonServices; }
    ICommunication* GetService() const { return m_pService; }

    // Upper-case hexadecimal request data; empty for an unknown command or transaction and for a
    // transaction without request items.
    std::wstring AssembleRequest(const CCommandIdentifier& identifier);
    // Does nothing for an unknown command or transaction or without response items.
    void DisassembleResponse(const CCommandIdentifier& identifier, const std::wstring& reply);
    // Marks every response parameter invalid and raises NOTIFY_PARAMETER_VALUE_CHANGED for it; writes
    // nothing.
    void InvalidateResponseParameters(const CCommandIdentifier& identifier);

private:
    CTransaction* FindTransaction(const CCommandIdentifier& identifier) const;

    CParameters& m_registry;
    std::unique_ptr<CCommandStore> m_store;
    ICommonServices* m_pCommonServices;
    ICommunication* m_pService;
    std::unique_ptr<CCommandDataAssembler> m_assembler;
    std::unique_ptr<CCommandDataDisassembler> m_disassembler;
};

// Width in bytes of a masked group: that of the mask's highest nonzero byte.
LONG MaskWidth(ULONG mask);
// The response items of a transaction marked invalid, NOTIFY_PARAMETER_VALUE_CHANGED for each.
void InvalidateItems(CParameters& registry, const TransactionItems& items);
