#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/DateParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/tests/StoreFixture.h"

namespace {

class ParameterFactory : public StoreFixture {
protected:
    CParameterFactory factory{&store, &services};
};

TEST_F(ParameterFactory, NumericCodesAndTheirEditFormats) {
    const struct {
        LONG code;
        LONG size;
        const wchar_t* format;
    } cases[] = {{EUInt8, 1, L"%u"}, {EUInt16, 2, L"%u"}, {EUInt24, 3, L"%u"}, {EUInt32, 4, L"%u"},
                 {EInt8, 1, L"%d"},  {EInt16, 2, L"%d"},  {EInt24, 3, L"%d"},  {EInt32, 4, L"%d"},
                 {EFloat, 4, L""},   {EDouble, 8, L""}};
    LONG id = 1;
    for (const auto& c : cases) {
        CNumericParameter* p = factory.CreateNumericParameter(id, L"n" + std::to_wstring(id), c.code);
        ASSERT_NE(p, nullptr) << c.code;
        EXPECT_EQ(p->GetDataType(), c.code);
        EXPECT_EQ(p->GetSize(), c.size) << c.code;
        EXPECT_EQ(p->GetEditFormat(), c.format) << c.code;
        EXPECT_EQ(store.GetParameter(id), p);
        EXPECT_EQ(services.GetLookup()->GetIDForName(L"n" + std::to_wstring(id)), id);
        ++id;
    }
    EXPECT_EQ(dynamic_cast<CInt16Parameter*>(store.GetParameter(6)) != nullptr, true);
}

TEST_F(ParameterFactory, CodesWithoutAClassAnswerNullAndAddNothing) {
    EXPECT_EQ(factory.CreateNumericParameter(1, L"wide", 14), nullptr);
    EXPECT_EQ(factory.CreateNumericParameter(1, L"wide", EEnum8), nullptr);
    EXPECT_EQ(factory.CreateEnumParameter(1, L"e", EBitEnum8), nullptr);
    EXPECT_EQ(factory.CreateBitEnumParameter(1, L"b", EEnum8), nullptr);
    EXPECT_EQ(factory.CreateIndexParameter(1, L"i", 5, 9), nullptr);
    EXPECT_EQ(factory.CreateStringParameter(1, L"s", 91, 4), nullptr);
    EXPECT_FALSE(store.Contains(1));
    EXPECT_FALSE(services.GetLookup()->HasName(L"wide"));
    EXPECT_EQ(store.GetBuffer(false)->GetLength(), 0u);
}

TEST_F(ParameterFactory, EmptyNamesAreRegisteredOnlyForNonNumericKinds) {
    factory.CreateNumericParameter(1, L"", EFloat);
    EXPECT_TRUE(store.Contains(1));
    EXPECT_FALSE(services.GetLookup()->HasID(1));
    factory.CreateEnumParameter(2, L"", EEnum8);
    EXPECT_TRUE(services.GetLookup()->HasID(2));
    EXPECT_EQ(services.GetLookup()->GetName(2), L"");
}

TEST_F(ParameterFactory, OtherKindsWithTheirDefaults) {
    CEnumParameter* e = factory.CreateEnumParameter(1, L"unit", EEnum16);
    CBitEnumParameter* b = factory.CreateBitEnumParameter(2, L"status", EBitEnum8);
    CNumericParameter* index = factory.CreateIndexParameter(3, L"slot", 2, 40);
    CStringParameter* tag = factory.CreateStringParameter(4, L"tag", EPackedAscii, 8);
    CStringParameter* octets = factory.CreateStringParameter(5, L"bytes", EOctetString, 2);
    CStringParameter* bits = factory.CreateStringParameter(6, L"bits", EBitString, 8);
    CDateParameter* date = factory.CreateDateParameter(7, L"date");
    CHARTIndexArray* array = factory.CreateIndexArray(40, L"array");
    CStandardCollectionParameter* record = factory.CreateCollectionParameter(41, L"record");

    EXPECT_EQ(e->GetDataType(), EEnum16);
    EXPECT_EQ(b->GetDataType(), EBitEnum8);
    EXPECT_EQ(index->GetDataType(), EIndex16);
    EXPECT_EQ(dynamic_cast<CIndexParameter*>(index)->GetIndexArrayId(), 40);
    EXPECT_EQ(tag->GetDataType(), EPackedAscii);
    EXPECT_EQ(tag->GetEngineeringValue(), L"        ") << "an empty default writes nothing";
    EXPECT_EQ(tag->GetValueWrapper()->CopyBytes(), std::vector<BYTE>(6, 0));
    EXPECT_EQ(octets->GetEngineeringValue(), L"0000");
    EXPECT_EQ(bits->GetEngineeringValue(), L"00000000");
    EXPECT_EQ(date->GetEngineeringValue(), L"2000-01-01");
    EXPECT_EQ(array->GetKind(), KIND_HART_INDEX_ARRAY);
    EXPECT_EQ(record->GetKind(), KIND_RECORD);
    for (const wchar_t* name :
         {L"unit", L"status", L"slot", L"tag", L"bytes", L"bits", L"date", L"array", L"record"})
        EXPECT_TRUE(services.GetLookup()->HasName(name)) << name;
}

TEST_F(ParameterFactory, ImagePathIsSetBeforeTheImageIsAdded) {
    CImageParameter* image = factory.CreateImageParameter(1, L"picture", L"ok.bmp");
    EXPECT_EQ(image->GetImagePath(), L"ok.bmp");
    EXPECT_EQ(CountEvents(110), 0u);
    EXPECT_EQ(store.GetParameter(1), image);
}

TEST_F(ParameterFactory, WithoutCommonServicesNothingIsRegistered) {
    CParameterFactory bare(&store, nullptr);
    EXPECT_NE(bare.CreateDateParameter(1, L"date"), nullptr);
    EXPECT_FALSE(services.GetLookup()->HasName(L"date"));
}

} // namespace
