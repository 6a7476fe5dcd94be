// Device methods over a method store that holds only part of the method table.
#include "DTMSpecific/DeclarationTables.h"
#include "DeviceModel/Methods/tests/MethodTestSupport.h"

namespace {

class PartialMethodTable : public MethodFixture {
protected:
    void Register(LONG id) {
        for (const declarations::MethodEntry& row : declarations::GetDeviceDeclarations().methods)
            if (row.id == id) {
                std::unique_ptr<CHARTMethodBase> method = row.make(&environment, row.id, row.name);
                method->SetShowStartScreen(false);
                operations.GetMethodStore()->AddMethod(row.id, std::move(method));
            }
    }
};

// The burnout clear puts return_to_normal on its abort list and ends through it.
TEST_F(PartialMethodTable, AnAbortMethodMissingFromTheStoreIsLeftOut) {
    constexpr LONG kBurnoutClear = 20017;
    Register(kBurnoutClear);
    ASSERT_NE(operations.GetMethodStore()->GetMethod(kBurnoutClear), nullptr);
    Start(kBurnoutClear);
    AnswerPage(1, Clicked(L"ok"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Logged(L"An abort method that does not exist is left out of the abort list.").size(), 1u);
    EXPECT_EQ(ui.Of(CMethodBase::NOTIFY_METHOD_ENDED).size(), 1u);
}

} // namespace
