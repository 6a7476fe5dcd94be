#include "DeviceModel/Command.h"
#include "DeviceModel/CommandStore.h"
#include "DeviceModel/CommonServices.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

TEST(CommandTable, TransactionNumbering) {
    CHARTCommand command(0);
    EXPECT_EQ(command.GetName(), L"0");
    ASSERT_NE(command.GetTransaction(0), nullptr);
    EXPECT_NE(dynamic_cast<CHARTTransaction*>(command.GetTransaction(0)), nullptr);
    EXPECT_EQ(command.GetTransaction(1), nullptr);
    EXPECT_EQ(command.AddTransaction(0), 1);
    EXPECT_EQ(command.AddTransaction(5), 5);
    EXPECT_EQ(command.AddTransaction(0), 2);
    EXPECT_NE(command.GetTransaction(5), nullptr);
    EXPECT_EQ(CHARTCommand(130).GetName(), L"130");
    EXPECT_EQ(CHARTCommand(-1).GetName(), L"4294967295");
}

TEST(CommandTable, ItemsKeepFrameOrder) {
    CHARTCommand command(3);
    command.AddRequestConstant(0x05, 0);
    command.AddRequestParameter(7, 0);
    command.AddResponseParameter(10, 0, 0xF8);
    command.AddResponseParameter(11, 0, 0x07, 4, 2);
    command.AddResponseConstant(0x3F, 0);

    const CTransaction& transaction = *command.GetTransaction(0);
    ASSERT_EQ(transaction.GetRequestItems().size(), 2u);
    EXPECT_EQ(transaction.GetRequestItems()[0]->m_kind, ITEM_CONSTANT);
    EXPECT_EQ(transaction.GetRequestItems()[0]->m_constant, 0x05);
    EXPECT_EQ(transaction.GetRequestItems()[1]->m_parameterId, 7);
    EXPECT_EQ(transaction.GetRequestItems()[1]->m_reserve, -1);
    const auto& response = transaction.GetResponseItems();
    ASSERT_EQ(response.size(), 3u);
    EXPECT_EQ(response[0]->m_mask, 0xF8u);
    EXPECT_EQ(response[1]->m_mask, 0x07u);
    EXPECT_EQ(response[1]->m_reserve, 4);
    EXPECT_EQ(response[1]->m_width, 2);
    EXPECT_EQ(response[2]->m_kind, ITEM_CONSTANT);

    // The generated table only declares transaction 0; anything else is a declaration fault.
    EXPECT_THROW(command.AddResponseParameter(1, 9), std::out_of_range);
}

TEST(CommandTable, ResponseCodesOfTransactionAndCommand) {
    CHARTCommand command(6);
    auto* transaction = static_cast<CHARTTransaction*>(command.GetTransaction(0));
    transaction->AddResponseCode(std::make_unique<CHARTResponseCode>(5, 3, L"too_few_data_bytes", L""));
    command.AddResponseCode(std::make_unique<CHARTResponseCode>(7, 1, L"in_write_protect_mode", L""));
    command.AddResponseCode(std::make_unique<CHARTResponseCode>(7, 4, L"replaced", L"help"));

    ASSERT_NE(transaction->GetResponseCode(5), nullptr);
    EXPECT_EQ(transaction->GetResponseCode(5)->GetType(), 3);
    EXPECT_EQ(command.GetResponseCode(5), nullptr);
    EXPECT_EQ(transaction->GetResponseCode(7), nullptr);
    ASSERT_NE(command.GetResponseCode(7), nullptr);
    EXPECT_EQ(command.GetResponseCode(7)->GetDescriptionKey(), L"replaced");
    EXPECT_EQ(command.GetResponseCode(7)->GetHelpKey(), L"help");
}

TEST(CommandTable, StoreKeepsFirstCommandAndRegistersNames) {
    CRecordingLogger log;
    CCommonServices services;
    CCommandStore store(&services);

    auto first = std::make_unique<CHARTCommand>(130);
    CCommand* kept = first.get();
    store.AddCommand(std::move(first), 130);
    auto second = std::make_unique<CHARTCommand>(130);
    CHARTCommand* refused = second.get();
    store.AddCommand(std::move(second), 130);
    EXPECT_EQ(store.GetCommand(130), kept);
    // The generator goes on declaring on a refused command; it must stay usable.
    refused->AddResponseCode(std::make_unique<CHARTResponseCode>(0, 0, L"success", L""));

    INameLookup& lookup = *services.GetLookup();
    EXPECT_EQ(lookup.GetIDForName(L"130"), 30130);

    struct Case {
        LONG number;
        LONG id;
    };
    for (const Case& c :
         {Case{0, 30000}, Case{29998, 59998}, Case{29999, 29999}, Case{40000, 40000}, Case{-5, -5}}) {
        store.AddCommand(std::make_unique<CHARTCommand>(c.number), c.number);
        EXPECT_EQ(lookup.GetName(c.id), CHARTCommand(c.number).GetName()) << c.number;
    }

    store.RemoveCommand(130);
    store.RemoveCommand(999);
    EXPECT_EQ(store.GetCommand(130), nullptr);
    EXPECT_EQ(store.GetCommand(999), nullptr);
}
