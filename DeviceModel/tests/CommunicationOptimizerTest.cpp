#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/tests/HartTestDoubles.h"

class Optimizer : public HartFixture {
protected:
    Optimizer() {
        CHARTCommand* command = AddCommand(3);
        command->AddResponseConstant(0, 0);
        for (LONG id : {10, 11, 12}) {
            command->AddResponseParameter(id, 0);
            Selector().AddCommandIdentifier(id, 3, 0, 0);
        }
        AddCommand(4)->AddResponseConstant(0, 0);
        Selector().AddCommandIdentifier(20, 4, 0, 0);
    }
    CCommunicationOptimizer& Subject() {
        return *static_cast<CCommunicationOptimizer*>(service.GetCommunicationOptimizer());
    }
};

TEST_F(Optimizer, AskingMarksTheWholeReplyPending) {
    EXPECT_TRUE(Subject().IsReadNeeded(11));
    EXPECT_EQ(Subject().GetPending(), (std::set<LONG>{10, 11, 12}));
    EXPECT_FALSE(Subject().IsReadNeeded(12));
    Subject().Remove(10);
    Subject().Remove(77);
    EXPECT_TRUE(Subject().IsReadNeeded(12));
    EXPECT_EQ(Subject().GetPending(), (std::set<LONG>{10, 11, 12}));
    Subject().RemoveReadCommandParameters(10);
    EXPECT_TRUE(Subject().GetPending().empty());
}

TEST_F(Optimizer, NothingToReadAnswersFalse) {
    Subject().Insert(5);
    EXPECT_FALSE(Subject().IsReadNeeded(99));
    EXPECT_FALSE(Subject().IsReadNeeded(20));
    EXPECT_EQ(Subject().GetPending(), (std::set<LONG>{5}));
    Subject().Clear();
    EXPECT_TRUE(Subject().GetPending().empty());
}
