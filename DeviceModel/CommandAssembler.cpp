#include "DeviceModel/CommandAssembler.h"

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/NotificationIds.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <bit>

namespace {

constexpr ULONG RequestReserve = 100;
constexpr ULONG ReplyReserve = 128;

LONG GroupWidth(const CTransactionItem& item) {
    return item.m_width > 0 ? item.m_width : MaskWidth(item.m_mask);
}

int Shift(ULONG mask) {
    return mask == 0 ? 32 : std::countr_zero(mask);
}

void Flush(CBitFieldGroup& group, CBinaryBuffer& buffer) {
    if (!group.pending.empty())
        buffer.Append(group.pending.data(), static_cast<ULONG>(group.pending.size()));
    group.pending.clear();
}

// The bytes the items take in a reply, walked exactly as the decoding walks them.
ULONG MeasureReply(CParameters& registry, const TransactionItems& items) {
    ULONG offset = 0;
    ULONG needed = 0;
    LONG width = 0;
    ULONG mask = 0;
    for (const auto& item : items) {
        if (item->m_kind == ITEM_CONSTANT) {
            needed = std::max(needed, offset + 1);
            offset += 1;
        } else if (item->m_mask != 0) {
            const LONG w = GroupWidth(*item);
            if ((item->m_mask & mask) || width < w) {
                offset += width > 0 ? width : 0;
                width = w;
                mask = item->m_mask;
            }
            needed = std::max(needed, offset + static_cast<ULONG>(width));
            mask |= item->m_mask;
        } else {
            if (width > 0)
                offset += width;
            width = 0;
            mask = 0;
            const ULONG size =
                static_cast<ULONG>(registry.GetPrimitiveParameter(item->m_parameterId)->GetSize());
            needed = std::max(needed, offset + size);
            offset += size;
        }
    }
    return needed;
}

} // namespace

LONG MaskWidth(ULONG mask) {
    if (mask & 0xFF000000u)
        return 4;
    if (mask & 0x00FF0000u)
        return 3;
    if (mask & 0x0000FF00u)
        return 2;
    return 1;
}

void InvalidateItems(CParameters& registry, const TransactionItems& items) {
    for (const auto& item : items) {
        if (item->m_kind != ITEM_PARAMETER)
            continue;
        registry.GetPrimitiveParameter(item->m_parameterId)->SetValueValid(false);
        registry.NotifyChange(NOTIFY_PARAMETER_VALUE_CHANGED, item->m_parameterId);
    }
}

std::vector<BYTE> CCommandDataBase::GetValueBytes(LONG parameterId) const {
    return m_registry.CopyValueBytes(parameterId);
}

void CCommandDataAssembler::Assemble(CBinaryBuffer& buffer, const TransactionItems& items) {
    CBitFieldGroup group;
    for (const auto& item : items) {
        if (item->m_kind == ITEM_CONSTANT)
            buffer.Append(&item->m_constant, 1);
        else
            AssembleItem(*item, group, buffer);
    }
    Flush(group, buffer);
}

void CCommandDataAssembler::AssembleItem(const CTransactionItem& item, CBitFieldGroup& group,
                                         CBinaryBuffer& buffer) {
    const std::vector<BYTE> value = GetValueBytes(item.m_parameterId);
    const ULONG mask = item.m_mask;
    if (mask != 0) {
        const LONG width = GroupWidth(item);
        if ((mask & group.mask) || width > group.width) {
            Flush(group, buffer);
            group.mask = mask;
            group.width = width;
            group.pending.assign(static_cast<size_t>(width), 0);
        }
        ULONGLONG v = 0;
        for (size_t i = 0; i < value.size() && i < 4; ++i)
            v |= static_cast<ULONGLONG>(value[i]) << (8 * i);
        const int s = Shift(mask);
        const ULONGLONG placed = ((static_cast<ULONGLONG>(mask) >> s) & v) << s;
        const size_t count = group.pending.size();
        for (size_t i = 0; i < count && i < 8; ++i)
            group.pending[count - 1 - i] |= static_cast<BYTE>(placed >> (8 * i));
        group.mask |= mask;
        return;
    }
    Flush(group, buffer);
    group.mask = 0;
    group.width = 0;
    if (value.empty())
        return;
    const ULONG offset = buffer.Append(value.data(), static_cast<ULONG>(value.size()));
    if (m_registry.GetPrimitiveParameter(item.m_parameterId)->GetTransmitAsIs() == 0 && value.size() > 1)
        std::reverse(buffer.GetData() + offset, buffer.GetData() + offset + value.size());
}

void CCommandDataDisassembler::Disassemble(TransactionItems& items, const std::wstring& reply) {
    CBinaryBuffer buffer;
    buffer.EnsureSize(ReplyReserve);
    const std::vector<BYTE> bytes = CConversions::to_byte_array(reply);
    buffer.SetData(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()));

    const ULONG needed = MeasureReply(m_registry, items);
    if (needed > buffer.GetLength()) {
        InvalidateItems(m_registry, items);
        throw CBaseException(
            DTM_LOCATION(L"CCommandDataDisassembler::Disassemble"), ERR_INVALID_COMMUNICATION_DATA,
            text::Format(L"The reply has %u data bytes, its items need %u", buffer.GetLength(), needed));
    }

    // The apartment thread reads the same store for the user interfaces.
    CAutoLock lock(m_registry.GetLock());
    ULONG offset = 0;
    CBitFieldGroup group;
    for (auto& item : items) {
        if (item->m_kind == ITEM_CONSTANT) {
            buffer.Read(offset, &item->m_constant, 1);
            offset += 1;
        } else {
            DisassembleItem(*item, buffer, offset, group);
        }
    }
}

void CCommandDataDisassembler::DisassembleItem(const CTransactionItem& item, const CBinaryBuffer& reply,
                                               ULONG& offset, CBitFieldGroup& group) {
    const LONG id = item.m_parameterId;
    CPrimitiveParameter* parameter = m_registry.GetPrimitiveParameter(id);
    const size_t size = static_cast<size_t>(std::max<LONG>(parameter->GetSize(), 0));
    std::vector<BYTE> block(size, 0);
    const BYTE* data = reply.GetData();
    const ULONG mask = item.m_mask;
    if (mask != 0) {
        const LONG width = GroupWidth(item);
        if ((mask & group.mask) || group.width < width) {
            if (group.width > 0)
                offset += group.width;
            group.width = width;
            group.mask = mask;
        }
        ULONGLONG g = 0;
        for (LONG i = 0; i < group.width; ++i)
            g = (g << 8) | data[offset + i];
        const ULONGLONG v = (g & mask) >> Shift(mask);
        for (size_t i = 0; i < size && i < 8; ++i)
            block[i] = static_cast<BYTE>(v >> (8 * i));
        m_registry.SetValue(id, block.data(), static_cast<ULONG>(size));
        group.mask |= mask;
    } else {
        if (group.width > 0)
            offset += group.width;
        group.width = 0;
        group.mask = 0;
        std::copy(data + offset, data + offset + size, block.begin());
        if (parameter->GetTransmitAsIs() == 0 && size > 1)
            std::reverse(block.begin(), block.end());
        m_registry.SetValue(id, block.data(), static_cast<ULONG>(size));
        offset += static_cast<ULONG>(size);
    }
    parameter->SetValueValid(true);
    if (ICommunicationOptimizer* optimizer = m_pService ? m_pService->GetCommunicationOptimizer() : nullptr)
        optimizer->Remove(id);
}

CCommandAssembler::CCommandAssembler(ICommunication* service, ICommonServices* commonServices,
                                     CParameters& registry)
    : m_registry(registry), m_store(std::make_unique<CCommandStore>(commonServices)),
      m_pCommonServices(commonServices), m_pService(service),
      m_assembler(std::make_unique<CCommandDataAssembler>(registry)),
      m_disassembler(std::make_unique<CCommandDataDisassembler>(registry, service)) {}

CCommandAssembler::~CCommandAssembler() = default;

CTransaction* CCommandAssembler::FindTransaction(const CCommandIdentifier& identifier) const {
    CCommand* command = m_store->GetCommand(identifier.GetCommandNumber());
    return command ? command->GetTransaction(identifier.GetTransactionNumber()) : nullptr;
}

std::wstring CCommandAssembler::AssembleRequest(const CCommandIdentifier& identifier) {
    CTransaction* transaction = FindTransaction(identifier);
    if (!transaction || transaction->GetRequestItems().empty())
        return std::wstring();
    CBinaryBuffer buffer;
    buffer.EnsureSize(RequestReserve);
    m_assembler->Assemble(buffer, transaction->GetRequestItems());
    return buffer.ToHexString();
}

void CCommandAssembler::DisassembleResponse(const CCommandIdentifier& identifier, const std::wstring& reply) {
    CTransaction* transaction = FindTransaction(identifier);
    if (!transaction || transaction->GetResponseItems().empty())
        return;
    m_disassembler->Disassemble(transaction->GetResponseItems(), reply);
}

void CCommandAssembler::InvalidateResponseParameters(const CCommandIdentifier& identifier) {
    CTransaction* transaction = FindTransaction(identifier);
    if (!transaction)
        return;
    InvalidateItems(m_registry, transaction->GetResponseItems());
}
