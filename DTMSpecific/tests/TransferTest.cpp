// Full upload and download of the started model against a device that answers every command with
// the values the online data set holds, laid out as the command table declares them.
#include "DTMSpecific/tests/FullLayer.h"
#include "DeviceModel/Command.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/UploadService.h"

#include <algorithm>
#include <bit>

namespace {

class FullTransfer : public FullLayer {
protected:
    void SetUp() override {
        StartModel();
        // Command 0 answers the expected identity.
        access.onExchange = [this](BYTE command) {
            access.AnswerCode(0, command == 0 ? std::wstring(L"FE360D0505012B0000000100") : Reply(command));
        };
    }

    // Unmasked values as their stored bytes; bit fields ORed into their group; constants as declared.
    std::wstring Reply(BYTE number) {
        CCommand* command = model.GetCommunicationService()->GetCommandAssembler()->GetCommand(number);
        if (!command)
            return std::wstring();
        CVirtualMemory* store = Store(CParameters::ONLINE_STORE);
        std::vector<BYTE> bytes;
        std::vector<BYTE> group;
        ULONG groupMask = 0;
        auto flush = [&] {
            bytes.insert(bytes.end(), group.begin(), group.end());
            group.clear();
            groupMask = 0;
        };
        for (const auto& item : command->GetTransaction(0)->GetResponseItems()) {
            if (item->m_kind == ITEM_CONSTANT) {
                flush();
                bytes.push_back(item->m_constant);
                continue;
            }
            CPrimitiveParameter* parameter = store->GetPrimitiveParameter(item->m_parameterId);
            const CValueWrapper* value = parameter->GetValueWrapper();
            if (item->m_mask == 0) {
                flush();
                const BYTE* data = value->GetDataPointer();
                bytes.insert(bytes.end(), data, data + value->GetSize());
                continue;
            }
            const LONG width = item->m_width > 0 ? item->m_width : (std::bit_width(item->m_mask) + 7) / 8;
            if ((item->m_mask & groupMask) || static_cast<LONG>(group.size()) < width) {
                flush();
                group.assign(static_cast<size_t>(width), 0);
            }
            const ULONGLONG placed =
                (static_cast<ULONGLONG>(value->GetULong()) << std::countr_zero(item->m_mask)) & item->m_mask;
            for (LONG i = 0; i < width; ++i)
                group[static_cast<size_t>(width - 1 - i)] |= static_cast<BYTE>(placed >> (8 * i));
            groupMask |= item->m_mask;
        }
        flush();
        std::wstring hex;
        for (BYTE b : bytes) {
            wchar_t text[3];
            swprintf(text, 3, L"%02X", b);
            hex += text;
        }
        return hex;
    }
};

// The communication optimizer leaves out a read whose parameter an earlier reply brought already;
// every command sent is still the read command of a listed parameter, in the order of the list.
TEST_F(FullTransfer, UploadReadsTheListedParametersInOrder) {
    bool aborted = false;
    EXPECT_TRUE(model.GetUploadService()->PerformUploadFromDevice(aborted));
    EXPECT_FALSE(aborted);
    CCommandSelector* selector = model.GetCommunicationService()->GetCommandSelector();
    std::vector<BYTE> order;
    for (LONG id : model.GetUploadService()->GetParameterIds()) {
        EXPECT_EQ(selector->HasReadCommand(id), id != 97) << id;
        if (selector->HasReadCommand(id) &&
            selector->GetCommandIdentifierForParameter(id, 0).GetCommandNumber() != 0)
            order.push_back(
                static_cast<BYTE>(selector->GetCommandIdentifierForParameter(id, 0).GetCommandNumber()));
    }
    size_t at = 0;
    for (BYTE command : access.Commands()) {
        // Command 0 also serves the identification check before the reads.
        if (command == 0)
            continue;
        const auto found = std::find(order.begin() + static_cast<long>(at), order.end(), command);
        ASSERT_NE(found, order.end()) << "command " << int(command) << " out of order";
        at = static_cast<size_t>(found - order.begin());
    }
    EXPECT_GE(access.exchanges.size(), 15u);
    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, 1) << text::ToUtf8(e.location) << " " << text::ToUtf8(e.message) << " "
                              << text::ToUtf8(e.details);
}

// With both write protections off every listed parameter the user may write goes out, one command
// each, in the order of the list; a write re-reads what depends on it.
TEST_F(FullTransfer, DownloadWritesTheListedParametersInOrder) {
    CVirtualMemory* offline = Store(CParameters::OFFLINE_STORE);
    for (LONG protection : {50, 51})
        offline->GetPrimitiveParameter(protection)->GetValueWrapper()->SetULong(0);
    offline->RunAllUpdaters();
    model.GetParameters()->SelectStore(CParameters::OFFLINE_STORE);
    bool aborted = false;
    EXPECT_TRUE(model.GetDownloadService()->PerformDownloadToDevice(aborted));
    EXPECT_FALSE(aborted);
    std::vector<BYTE> expected;
    CCommandSelector* selector = model.GetCommunicationService()->GetCommandSelector();
    const std::vector<LONG>& ids = model.GetDownloadService()->GetParameterIds();
    EXPECT_EQ(ids.size(), 24u);
    for (LONG id : ids) {
        CPrimitiveParameter* parameter = offline->GetPrimitiveParameter(id);
        if (parameter->IsVisible() && HandlingAllowsWrite(parameter->GetHandling()))
            expected.push_back(
                static_cast<BYTE>(selector->GetCommandIdentifierForParameter(id, 1).GetCommandNumber()));
    }
    std::vector<BYTE> writes;
    for (BYTE command : access.Commands())
        if (std::find(expected.begin(), expected.end(), command) != expected.end())
            writes.push_back(command);
    EXPECT_EQ(writes, expected);
    EXPECT_GE(expected.size(), 15u);
    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, 1) << text::ToUtf8(e.location) << " " << text::ToUtf8(e.message) << " "
                              << text::ToUtf8(e.details);
}

} // namespace
