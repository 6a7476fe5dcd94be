// The HART command set as data: commands, their numbered transactions, the frame items of each
// transaction and the response codes.
#pragma once

#include "platform/base/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

enum TransactionItemKind : LONG {
    ITEM_PARAMETER = 0,
    ITEM_CONSTANT = 1,
};

// One item of request or response data. Declared once at start-up; the response decoding writes
// the received byte of a constant item on the command worker thread.
class CTransactionItem {
public:
    virtual ~CTransactionItem() = default;

    LONG m_parameterId = 0;
    // For a response constant: the byte last received in its place.
    BYTE m_constant = 0;
    LONG m_kind = ITEM_PARAMETER;
    // Kept with the item; nothing reads it.
    LONG m_reserve = -1;
    // A parameter sharing its bytes with others; 0 means the whole value.
    ULONG m_mask = 0;
    // Bytes of the masked group; 0 means derived from the mask.
    LONG m_width = 0;
};

using TransactionItems = std::vector<std::unique_ptr<CTransactionItem>>;

// The request and response items of one transaction, in frame order.
class CTransaction {
public:
    explicit CTransaction(LONG number) : m_number(number) {}
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    virtual ~CTransaction() = default;

    LONG GetNumber() const { return m_number; }
    TransactionItems& GetRequestItems() { return m_request; }
    TransactionItems& GetResponseItems() { return m_response; }
    const TransactionItems& GetRequestItems() const { return m_request; }
    const TransactionItems& GetResponseItems() const { return m_response; }

private:
    LONG m_number;
    TransactionItems m_request;
    TransactionItems m_response;
};

// One response code with the class that decides how it is reported.
class CHARTResponseCode {
public:
    CHARTResponseCode(LONG code, LONG type, const std::wstring& descriptionKey, const std::wstring& helpKey)
        : m_type(type), m_code(code), m_descriptionKey(descriptionKey), m_helpKey(helpKey) {}
    virtual ~CHARTResponseCode() = default;

    LONG GetType() const { return m_type; }
    LONG GetCode() const { return m_code; }
    const std::wstring& GetDescriptionKey() const { return m_descriptionKey; }
    const std::wstring& GetHelpKey() const { return m_helpKey; }

private:
    LONG m_type;
    LONG m_code;
    std::wstring m_descriptionKey;
    std::wstring m_helpKey;
};

using ResponseCodes = std::map<LONG, std::unique_ptr<CHARTResponseCode>>;

// A HART transaction adds response codes of its own, looked up before the command-wide ones.
class CHARTTransaction : public CTransaction {
public:
    using CTransaction::CTransaction;

    void AddResponseCode(std::unique_ptr<CHARTResponseCode> code);
    const CHARTResponseCode* GetResponseCode(LONG code) const;

private:
    ResponseCodes m_responseCodes;
};

// A command with its transactions. Declared on the frame's apartment thread at start-up and only
// read afterwards (apart from the received constants).
class CCommand {
public:
    explicit CCommand(const std::wstring& name) : m_name(name) {}
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;
    virtual ~CCommand() = default;

    const std::wstring& GetName() const { return m_name; }
    CTransaction* GetTransaction(LONG number) const;

    // The adders refuse a transaction the command does not have with std::out_of_range.
    void AddRequestParameter(LONG parameterId, LONG transaction, ULONG mask = 0, LONG reserve = -1,
                             LONG width = 0);
    void AddResponseParameter(LONG parameterId, LONG transaction, ULONG mask = 0, LONG reserve = -1,
                              LONG width = 0);
    void AddRequestConstant(BYTE value, LONG transaction);
    void AddResponseConstant(BYTE value, LONG transaction);

protected:
    // Replaces an entry of the same number.
    void StoreTransaction(LONG number, std::unique_ptr<CTransaction> transaction);

    std::map<LONG, std::unique_ptr<CTransaction>> m_transactions;
    LONG m_nextTransaction = 0;

private:
    CTransaction& Existing(LONG number) const;

    std::wstring m_name;
};

class CHARTCommand : public CCommand {
public:
    // Named after the number in decimal; transaction 0 exists at once, the next automatic one is 1.
    explicit CHARTCommand(LONG number);

    LONG GetNumber() const { return m_number; }
    // 0 takes the next automatic number; another number replaces a transaction of that number and
    // leaves the automatic numbering alone. Returns the number used.
    LONG AddTransaction(LONG number);
    // A later code of the same value replaces the earlier.
    void AddResponseCode(std::unique_ptr<CHARTResponseCode> code);
    const CHARTResponseCode* GetResponseCode(LONG code) const;
    // The command-wide codes by ascending code.
    const ResponseCodes& GetResponseCodes() const { return m_responseCodes; }

private:
    LONG m_number;
    ResponseCodes m_responseCodes;
};
