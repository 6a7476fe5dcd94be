#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/tests/StoreFixture.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

class CollectionParameter : public StoreFixture {
protected:
    CollectionParameter() {
        texts.AddText(L"DATATYPE_UNSUPPORTED_OPERATION", L"unsupported");
        texts.AddText(L"DATATYPE_NOT_SUPPORTED", L"not supported");
        texts.AddText(L"COLLECTION_DUPLICATE_PARAMETER", L"duplicate");
        texts.AddText(L"COLLECTION_PARAMETER_NOT_FOUND", L"not found");
    }
    // Declares a record with members 0..count-1 that are floats 100+i.
    CStandardCollectionParameter* Record(LONG id, LONG count) {
        auto* record = Declare<CStandardCollectionParameter>(id);
        for (LONG i = 0; i < count; ++i) {
            Declare<CFloatParameter>(100 + i);
            record->AddMember(i, 100 + i, L"m" + std::to_wstring(i), L"");
        }
        return record;
    }
};

std::string TextOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST_F(CollectionParameter, ValueOperationsAreUnsupported) {
    auto* record = Declare<CStandardCollectionParameter>(1);
    auto* array = Declare<CHARTIndexArray>(2);
    auto* image = Declare<CImageParameter>(3);
    std::wstring message;
    for (CParameterBase* p : std::initializer_list<CParameterBase*>{record, array, image}) {
        EXPECT_EQ(TextOf([&] { p->GetEngineeringValue(); }), "unsupported");
        EXPECT_EQ(TextOf([&] { p->SetFromEngineeringValue(L"1", message); }), "unsupported");
        EXPECT_EQ(TextOf([&] { p->GetValueWrapper(); }), "unsupported");
        EXPECT_EQ(TextOf([&] { p->GetData(); }), "unsupported");
        EXPECT_EQ(TextOf([&] { p->GetUnitText(); }), "unsupported");
        EXPECT_EQ(TextOf([&] { p->SetValueBytes(nullptr, 0); }), "unsupported");
    }
    EXPECT_EQ(TextOf([&] { image->GetLabel(); }), "unsupported");
    EXPECT_EQ(TextOf([&] { image->GetHelp(); }), "unsupported");
    EXPECT_EQ(TextOf([&] { image->GetSize(); }), "unsupported");
    EXPECT_EQ(record->GetSize(), 0);
    EXPECT_EQ(record->GetKind(), KIND_RECORD);
    EXPECT_EQ(array->GetKind(), KIND_HART_INDEX_ARRAY);
    EXPECT_EQ(image->GetKind(), KIND_IMAGE);
}

TEST_F(CollectionParameter, FirstSizedElementFixesTheElementSize) {
    auto* array = Declare<CHARTIndexArray>(1);
    Record(2, 1);
    Declare<CFloatParameter>(10);
    Declare<CDoubleParameter>(11);
    array->AddElement(0, 2, L"record", L"");
    EXPECT_EQ(array->GetSize(), 0) << "a record has no size";
    array->AddElement(1, 10, L"f", L"");
    array->AddElement(2, 11, L"d", L"");
    EXPECT_EQ(array->GetSize(), 4);
    EXPECT_EQ(array->GetElementCount(), 3);
    EXPECT_EQ(array->GetParameterAtIndex(2)->GetId(), 11);
    EXPECT_EQ(array->FindElement(1).name, L"f");
    EXPECT_EQ(array->FindElement(7).parameterId, 0);
    EXPECT_EQ(array->GetElements().size(), 3u);
}

TEST_F(CollectionParameter, DuplicatesAreRefusedAndChangeNothing) {
    auto* array = Declare<CHARTIndexArray>(1);
    auto* record = Declare<CStandardCollectionParameter>(2);
    Declare<CFloatParameter>(10);
    array->AddElement(0, 10, L"a", L"");
    EXPECT_EQ(TextOf([&] { array->AddElement(0, 10, L"b", L""); }), "duplicate");
    EXPECT_EQ(array->GetElementCount(), 1);
    record->AddMember(5, 10, L"a", L"");
    EXPECT_EQ(TextOf([&] { record->AddIndexedMember(5, 10, 1, false, L"b", L""); }), "duplicate");
    EXPECT_EQ(record->GetMemberCount(), 1);
    EXPECT_EQ(record->GetMembers().at(5).name, L"a");
}

TEST_F(CollectionParameter, MissingIndexThrowsBaseException) {
    auto* array = Declare<CHARTIndexArray>(1);
    try {
        array->GetParameterAtIndex(3);
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetDescription(), L"not found");
        EXPECT_NE(e.GetLocation().find(L"CHARTIndexArray::GetParameterAtIndex"), std::wstring::npos);
    }
}

TEST_F(CollectionParameter, IndexVariableSelectsTheMemberByItsCurrentValue) {
    Record(2, 4);
    auto* variable = Declare<CIndex8Parameter>(3, LONG{1});
    auto* array = Declare<CHARTIndexArray>(1);
    array->AddIndexedElement(0, 2, 3, true, L"by variable", L"");
    array->AddIndexedElement(1, 2, 1, false, L"constant", L"");
    array->AddIndexedElement(2, 2, -1, false, L"whole record", L"");

    variable->GetValueWrapper()->SetUChar(2);
    EXPECT_EQ(array->GetParameterAtIndex(0)->GetId(), 102);
    variable->GetValueWrapper()->SetUChar(3);
    EXPECT_EQ(array->GetParameterAtIndex(0)->GetId(), 103);
    EXPECT_EQ(array->GetParameterAtIndex(1)->GetId(), 101);
    EXPECT_EQ(array->GetParameterAtIndex(2)->GetId(), 2);

    variable->GetValueWrapper()->SetUChar(9);
    EXPECT_EQ(TextOf([&] { array->GetParameterAtIndex(0); }), "not found") << "no member 9";
}

TEST_F(CollectionParameter, RecordMembersAndTheirData) {
    auto* inner = Record(2, 3);
    auto* outer = Declare<CStandardCollectionParameter>(1);
    auto* variable = Declare<CUInt8Parameter>(3);
    outer->AddMember(0, 100, L"direct", L"");
    outer->AddIndexedMember(1, 2, 3, true, L"indexed", L"");
    outer->AddMember(2, 2, L"record", L"");
    outer->AddMember(3, 999, L"missing", L"");

    auto* first = static_cast<CFloatParameter*>(inner->GetMember(0));
    first->SetValue(1.5f);
    EXPECT_EQ(outer->GetMember(0), first);
    variable->GetValueWrapper()->SetUChar(2);
    EXPECT_EQ(outer->GetMember(1)->GetId(), 102);
    EXPECT_EQ(outer->GetMember(3), nullptr) << "unknown parameter id is logged by the store";
    EXPECT_EQ(TextOf([&] { outer->GetMember(4); }), "not found");

    const BYTE* data = outer->GetMemberData(0);
    ASSERT_NE(data, nullptr);
    float stored = 0;
    std::memcpy(&stored, data, sizeof stored);
    EXPECT_EQ(stored, 1.5f);
    EXPECT_EQ(TextOf([&] { outer->GetMemberData(2); }), "not supported");
}

TEST_F(CollectionParameter, ImagePathChangesNotifyOnlyWhileNotifying) {
    auto* image = Declare<CImageParameter>(1);
    image->SetImagePath(L"status_ok.bmp");
    EXPECT_EQ(image->GetImagePath(), L"status_ok.bmp");
    EXPECT_EQ(CountEvents(110), 0u);
    image->SetNotifyChanges(true);
    image->SetImagePath(L"status_failed.bmp");
    EXPECT_EQ(image->GetImagePath(), L"status_failed.bmp");
    EXPECT_EQ(CountEvents(110), 1u);
}

} // namespace
