#include "dtmbase/communication/ChannelDictionary.h"

#include "dtmbase/documents/tests/ParameterDocumentDoubles.h"
#include "platform/com/Activation.h"

#include <gtest/gtest.h>

namespace {

class CNotAChannel : public CComObjectBase<CNotAChannel, IDispatch> {};

std::wstring PathOf(IFdtChannel* channel) {
    if (!channel)
        return L"-";
    CComBSTR path;
    channel->GetChannelPath(&path);
    return path.str();
}

} // namespace

TEST(ChannelDictionary, ChannelsByPositionOverTheDictionaryObject) {
    CComPtr<IChannelCollection> object;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ChannelCollection, nullptr, CLSCTX_ALL, IID_IChannelCollection,
                                     reinterpret_cast<void**>(&object)));
    object->Add(CComBSTR(L"a"), static_cast<IFdtChannel*>(MakeComObject<doctest::CPlainChannel>(L"dtm/a")));
    object->Add(CComBSTR(L"x"), static_cast<IDispatch*>(MakeComObject<CNotAChannel>()));
    object->Add(CComBSTR(L"b"), static_cast<IFdtChannel*>(MakeComObject<doctest::CPlainChannel>(L"dtm/b")));
    CChannelDictionary dictionary(object);
    IChannelDictionary& asked = dictionary;
    ASSERT_EQ(3, asked.GetCount());
    std::wstring paths;
    for (LONG position = 0; position <= 4; ++position)
        paths += PathOf(asked.GetItem(position)) + L" ";
    EXPECT_EQ(L"- dtm/a - dtm/b - ", paths);
    asked.RemoveAll();
    EXPECT_EQ(0, asked.GetCount());

    CChannelDictionary none(nullptr);
    EXPECT_EQ(0, none.GetCount());
    EXPECT_FALSE(none.GetItem(1));
    none.RemoveAll();
}
