#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PersistenceService.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CRecordingNotification : public CNullDTMNotification {
public:
    void SignalError(const std::wstring& text) override { errors.push_back(text); }
    std::vector<std::wstring> errors;
};

class CTextItem : public IPersistence {
public:
    explicit CTextItem(std::wstring text) : value(std::move(text)) {}
    void ReadFromXML(const std::wstring& text) override { value = text, ++reads; }
    std::wstring WriteToXML() override { return value; }
    bool IsDirty() override { return false; }
    void ClearDirty() override {}
    std::wstring value;
    int reads = 0;
};

class PersistenceService : public ::testing::Test {
protected:
    PersistenceService() {
        texts.AddText(L"PERSISTENCE_SERVICE_ERROR_SAVING_DATA", L"saving failed");
        texts.AddText(L"PERSISTENCE_SERVICE_ERROR_LOADING_DATA", L"loading failed");
        texts.AddText(L"PERSISTENCE_SERVICE_ERROR_DATA_VERSION_MISMATCH", L"version mismatch");
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
    }
    std::vector<BYTE> Bytes(CVirtualMemory& store, bool workingCopy = false) {
        const CBinaryBuffer* buffer = store.GetBuffer(workingCopy);
        return std::vector<BYTE>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
    }
    // The same layout in both stores: an int16, a float and a packed-ASCII tag of 4 characters.
    void Declare() {
        for (CVirtualMemory* store : {&offline, &online}) {
            store->Add(new CInt16Parameter(store, 1, L"a"), 1);
            store->Add(new CFloatParameter(store, 2, L"b"), 2);
            store->Add(new CStringPackedAsciiParameter(store, 3, L"tag", 4), 3);
        }
    }
    void Fill(CVirtualMemory& store, SHORT a, FLOAT b, const wchar_t* tag) {
        static_cast<CInt16Parameter*>(store.GetParameter(1))->SetValue(a);
        static_cast<CFloatParameter*>(store.GetParameter(2))->SetValue(b);
        std::wstring message;
        store.GetPrimitiveParameter(3)->SetFromEngineeringValue(tag, message);
    }
    // The text of the node the query selects in a "DeviceModel" text; "(none)" when missing.
    static std::wstring NodeText(const std::wstring& xml, const std::wstring& query) {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(xml, false, GetNullNamespaceManager());
        CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document, query);
        if (!node)
            return L"(none)";
        CComBSTR text;
        node->get_text(&text);
        return text.str();
    }
    static std::wstring Document(const std::wstring& version, const std::wstring& online,
                                 const std::wstring& offline) {
        return L"<DeviceModel" + version + L"><OnlineData>" + online + L"</OnlineData><OfflineData>" +
               offline + L"</OfflineData><AdditionalData/></DeviceModel>";
    }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CRecordingNotification notification;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    CPersistenceService service{&services, &registry, &notification};
};

TEST_F(PersistenceService, DocumentShape) {
    online.Add(new CUInt8Parameter(&online, 1, L"x"), 1);
    online.Add(new CUInt8Parameter(&online, 2, L"y"), 2);
    online.GetPrimitiveParameter(1)->GetValueWrapper()->SetUChar(1);
    online.GetPrimitiveParameter(2)->GetValueWrapper()->SetUChar(2);
    const std::wstring xml = service.WriteToXML();
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(NodeText(xml, L"/DeviceModel/@version"), L"1");
    EXPECT_EQ(NodeText(xml, L"/DeviceModel/OnlineData"), L"0102");
    EXPECT_EQ(NodeText(xml, L"/DeviceModel/OfflineData"), L"");
    EXPECT_EQ(NodeText(xml, L"/DeviceModel/AdditionalData"), L"");
    EXPECT_TRUE(notification.errors.empty());
}

TEST_F(PersistenceService, RoundTripRestoresBothDataSetsAndItems) {
    Declare();
    Fill(offline, -2, 1.5f, L"ABCD");
    Fill(online, 300, -0.25f, L"PT_1");
    CTextItem address(L"3 <&> \"quoted\"");
    service.RegisterAdditionalData(&address, L"SlaveAddress");
    const std::vector<BYTE> savedOffline = Bytes(offline);
    const std::vector<BYTE> savedOnline = Bytes(online);
    const std::wstring xml = service.WriteToXML();
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(NodeText(xml, L"//OfflineData"), offline.GetBuffer(false)->ToHexString());

    Fill(offline, 7, 8.0f, L"XYZ");
    Fill(online, 9, 10.0f, L"Q");
    address.value = L"changed";
    service.ReadFromXML(xml);
    EXPECT_TRUE(notification.errors.empty());
    EXPECT_EQ(Bytes(offline), savedOffline);
    EXPECT_EQ(Bytes(online), savedOnline);
    EXPECT_EQ(address.value, L"3 <&> \"quoted\"");
    EXPECT_EQ(offline.GetPrimitiveParameter(3)->GetEngineeringValue(), L"ABCD");
    EXPECT_FALSE(service.IsDirty());
    EXPECT_EQ(service.WriteToXML(), xml);
}

TEST_F(PersistenceService, WorkingCopyIsNotSavedButIsReplacedByALoad) {
    Declare();
    Fill(offline, 1, 1.0f, L"AAAA");
    const std::wstring committed = service.WriteToXML();
    offline.CreateWorkingCopy();
    Fill(offline, 2, 2.0f, L"BBBB");
    EXPECT_EQ(service.WriteToXML(), committed) << "edits not committed are not saved";

    offline.CreateWorkingCopy();
    Fill(offline, 3, 3.0f, L"CCCC");
    service.ReadFromXML(committed);
    EXPECT_EQ(Bytes(offline, true), Bytes(offline, false));
    EXPECT_EQ(static_cast<CInt16Parameter*>(offline.GetParameter(1))->GetValue(), 1);
    EXPECT_FALSE(service.IsDirty());
}

TEST_F(PersistenceService, RefusedDocumentsLeaveTheModelAsItWas) {
    Declare();
    Fill(offline, 1, 1.0f, L"AAAA");
    Fill(online, 2, 2.0f, L"BBBB");
    const std::wstring good = online.GetBuffer(false)->ToHexString();
    const std::vector<BYTE> offlineBefore = Bytes(offline);
    const std::vector<BYTE> onlineBefore = Bytes(online);
    const std::wstring zeros(good.size(), L'0');
    const struct {
        std::wstring text;
        const wchar_t* signal;
        const wchar_t* logged;
    } cases[] = {
        {Document(L" version='0'", zeros, zeros), L"version mismatch",
         L"Error during loading Device Model data: data version mismatch or invalid data!"},
        {Document(L" version='2'", zeros, zeros), L"version mismatch",
         L"Error during loading Device Model data: data version mismatch or invalid data!"},
        {Document(L"", zeros, zeros), L"loading failed", L"Error during loading Device Model data."},
        {Document(L" version='one'", zeros, zeros), L"loading failed",
         L"Error during loading Device Model data."},
        {Document(L" version='1'", zeros, zeros + L"0"), L"loading failed",
         L"Error during loading Device Model data."},
        {Document(L" version='1'", zeros, L"ZZ" + zeros.substr(2)), L"loading failed",
         L"Error during loading Device Model data."},
        // A data set of another layout must not be laid over the declared stores.
        {Document(L" version='1'", zeros.substr(2), zeros), L"loading failed",
         L"Error during loading Device Model data."},
        {Document(L" version='1'", zeros, zeros + L"00"), L"loading failed",
         L"Error during loading Device Model data."},
        {L"<DeviceModel version='1'><OnlineData>" + zeros + L"</OnlineData></DeviceModel>", L"loading failed",
         L"Error during loading Device Model data."},
        {L"<DeviceModel version='1'><OnlineData>", L"loading failed",
         L"Error during loading Device Model data."},
    };
    for (const auto& c : cases) {
        notification.errors.clear();
        const size_t logged = log.Entries().size();
        service.ReadFromXML(c.text);
        ASSERT_EQ(notification.errors, std::vector<std::wstring>{c.signal}) << c.text;
        const auto entries = log.Entries();
        ASSERT_GT(entries.size(), logged) << c.text;
        EXPECT_EQ(entries.back().message, c.logged) << c.text;
        EXPECT_EQ(Bytes(offline), offlineBefore) << c.text;
        EXPECT_EQ(Bytes(online), onlineBefore) << c.text;
    }
}

TEST_F(PersistenceService, FirstRegistrationOfANameStays) {
    CTextItem first(L"first");
    CTextItem second(L"second");
    service.RegisterAdditionalData(&first, L"Item");
    service.RegisterAdditionalData(&second, L"Item");
    EXPECT_EQ(service.GetAdditionalData(L"Item"), &first);
    EXPECT_EQ(service.GetAdditionalData(L"Other"), nullptr);
    const std::wstring xml = service.WriteToXML();
    EXPECT_EQ(NodeText(xml, L"//AdditionalData/Item/@Item"), L"first");
    service.ReadFromXML(xml);
    EXPECT_EQ(first.reads, 1);
    EXPECT_EQ(second.reads, 0);
}

TEST_F(PersistenceService, InvalidItemNameFailsTheSave) {
    CTextItem item(L"x");
    service.RegisterAdditionalData(&item, L"not a name");
    EXPECT_EQ(service.WriteToXML(), L"");
    EXPECT_EQ(notification.errors, std::vector<std::wstring>{L"saving failed"});
    EXPECT_EQ(log.Entries().back().message, L"Error during saving Device Model data.");
}

TEST_F(PersistenceService, DirtyFollowsTheOfflineStoreOnly) {
    Declare();
    EXPECT_FALSE(service.IsDirty());
    offline.CreateWorkingCopy();
    Fill(offline, 5, 5.0f, L"EDIT");
    offline.Commit();
    EXPECT_TRUE(service.IsDirty());
    service.ClearDirty();
    EXPECT_FALSE(service.IsDirty());
    Fill(online, 5, 5.0f, L"EDIT");
    EXPECT_FALSE(service.IsDirty());
}

} // namespace
