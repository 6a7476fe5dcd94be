// A factory over the scripted DTM, and ControlData texts as the DTM writes them.
#pragma once

#include "parameterdescriptions/parameterdescriptionfactory.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComUtil.h"
#include "userinterface/testsupport/scripteddtm.h"

#include <gtest/gtest.h>

#include <string>

namespace descriptiontest {

inline std::wstring ControlData(const std::wstring& attributes, const std::wstring& content = L"") {
    return L"<ControlData " + attributes + L">" + content + L"</ControlData>";
}

class DescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override {
        factory.reset();
        dtm = nullptr;
        CoUninitialize();
    }

    // The same description in both data sets.
    void Describe(LONG id, LONG type, const std::wstring& controlData) {
        dtm->SetParameterDescription(1, id, type, controlData);
        dtm->SetParameterDescription(2, id, type, controlData);
    }
    template <class Descriptor> Descriptor* Request(LONG id, LONG mode = 1) {
        IParameterDescription* description = factory->GetParameterDescription(mode, id);
        Descriptor* typed = dynamic_cast<Descriptor*>(description);
        EXPECT_TRUE(typed) << "parameter " << id;
        return typed;
    }
    size_t Asked() const { return dtm->CountOf(L"GetParameterDescription"); }

    CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
    std::unique_ptr<CParameterDescriptionFactory> factory =
        std::make_unique<CParameterDescriptionFactory>(dtm);
};

} // namespace descriptiontest
