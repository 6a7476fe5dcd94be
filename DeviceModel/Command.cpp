#include "DeviceModel/Command.h"

#include "platform/base/Format.h"

#include <stdexcept>

namespace {

void AddCode(ResponseCodes& codes, std::unique_ptr<CHARTResponseCode> code) {
    if (!code)
        return;
    const LONG value = code->GetCode();
    codes[value] = std::move(code);
}

const CHARTResponseCode* FindCode(const ResponseCodes& codes, LONG code) {
    auto it = codes.find(code);
    return it == codes.end() ? nullptr : it->second.get();
}

std::unique_ptr<CTransactionItem> ParameterItem(LONG parameterId, ULONG mask, LONG reserve, LONG width) {
    auto item = std::make_unique<CTransactionItem>();
    item->m_parameterId = parameterId;
    item->m_kind = ITEM_PARAMETER;
    item->m_mask = mask;
    item->m_reserve = reserve;
    item->m_width = width;
    return item;
}

std::unique_ptr<CTransactionItem> ConstantItem(BYTE value) {
    auto item = std::make_unique<CTransactionItem>();
    item->m_kind = ITEM_CONSTANT;
    item->m_constant = value;
    return item;
}

} // namespace

void CHARTTransaction::AddResponseCode(std::unique_ptr<CHARTResponseCode> code) {
    AddCode(m_responseCodes, std::move(code));
}

const CHARTResponseCode* CHARTTransaction::GetResponseCode(LONG code) const {
    return FindCode(m_responseCodes, code);
}

CTransaction* CCommand::GetTransaction(LONG number) const {
    auto it = m_transactions.find(number);
    return it == m_transactions.end() ? nullptr : it->second.get();
}

CTransaction& CCommand::Existing(LONG number) const {
    CTransaction* transaction = GetTransaction(number);
    if (!transaction)
        throw std::out_of_range(
            text::ToUtf8(text::Format(L"Command %s has no transaction %d", m_name.c_str(), number)));
    return *transaction;
}

void CCommand::AddRequestParameter(LONG parameterId, LONG transaction, ULONG mask, LONG reserve, LONG width) {
    Existing(transaction).GetRequestItems().push_back(ParameterItem(parameterId, mask, reserve, width));
}

void CCommand::AddResponseParameter(LONG parameterId, LONG transaction, ULONG mask, LONG reserve,
                                    LONG width) {
    Existing(transaction).GetResponseItems().push_back(ParameterItem(parameterId, mask, reserve, width));
}

void CCommand::AddRequestConstant(BYTE value, LONG transaction) {
    Existing(transaction).GetRequestItems().push_back(ConstantItem(value));
}

void CCommand::AddResponseConstant(BYTE value, LONG transaction) {
    Existing(transaction).GetResponseItems().push_back(ConstantItem(value));
}

void CCommand::StoreTransaction(LONG number, std::unique_ptr<CTransaction> transaction) {
    m_transactions[number] = std::move(transaction);
}

CHARTCommand::CHARTCommand(LONG number)
    : CCommand(text::Format(L"%u", static_cast<ULONG>(number))), m_number(number) {
    StoreTransaction(0, std::make_unique<CHARTTransaction>(0));
    m_nextTransaction = 1;
}

LONG CHARTCommand::AddTransaction(LONG number) {
    if (number == 0)
        number = m_nextTransaction++;
    StoreTransaction(number, std::make_unique<CHARTTransaction>(number));
    return number;
}

void CHARTCommand::AddResponseCode(std::unique_ptr<CHARTResponseCode> code) {
    AddCode(m_responseCodes, std::move(code));
}

const CHARTResponseCode* CHARTCommand::GetResponseCode(LONG code) const {
    return FindCode(m_responseCodes, code);
}
