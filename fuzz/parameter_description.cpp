// Parameter descriptions: the first byte is the parameter type the DTM reports (0 to 7), the rest
// the ControlData (UTF-8), answered for both data sets. The factory describes the parameter and
// refreshes it; every typed operation is read. Failures are standard exceptions only, a failed
// first request leaves nothing behind, and a descriptor's lists agree with its maps.
#include "fuzz/FuzzSupport.h"
#include "parameterdescriptions/bitenumparameterdescriptor.h"
#include "parameterdescriptions/dateortimeparameterdescriptor.h"
#include "parameterdescriptions/enumparameterdescriptor.h"
#include "parameterdescriptions/ffvaluearrayparameterdescriptor.h"
#include "parameterdescriptions/numericparameterdescriptor.h"
#include "parameterdescriptions/parameterdescriptionfactory.h"
#include "parameterdescriptions/stringparameterdescriptor.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "userinterface/testsupport/scripteddtm.h"

#include <algorithm>
#include <exception>

namespace {

void ReadTyped(IParameterDescription* description) {
    if (auto* number = dynamic_cast<CNumericParameterDescriptor*>(description)) {
        fuzz::Require(number->GetByteSize() >= -1);
    } else if (auto* text = dynamic_cast<CStringParameterDescriptor*>(description)) {
        fuzz::Require(text->GetStringLength() >= -1);
    } else if (auto* choices = dynamic_cast<CEnumParameterDescriptor*>(description)) {
        fuzz::Require(choices->GetCaptions().size() <= choices->GetChoiceCount());
        try {
            fuzz::Require(choices->GetSelectedIndex() < std::max<size_t>(choices->GetChoiceCount(), 1));
        } catch (const std::exception&) {
            fuzz::Require(choices->GetChoiceCount() > 0);
        }
    } else if (auto* bits = dynamic_cast<CBitEnumParameterDescriptor*>(description)) {
        fuzz::Require(bits->GetBitLabels().size() <= bits->GetBitEnumeratorCount());
    } else if (auto* array = dynamic_cast<CFFValueArrayParameterDescriptor*>(description)) {
        array->SetElementFromHex(0, L"00");
        array->SetAllElementsFromHex(L"0001");
    } else if (auto* date = dynamic_cast<CDateOrTimeParameterDescriptor*>(description)) {
        date->GetParts();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const LONG type = data[0] % 8;
    const std::wstring controlData = text::FromUtf8(fuzz::Bytes(data + 1, size - 1));
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
        for (const LONG store : {1L, 2L})
            dtm->SetParameterDescription(store, 1, type, controlData);
        CParameterDescriptionFactory factory(dtm);
        bool failed = false;
        for (const LONG mode : {1L, 2L}) {
            const size_t asked = dtm->CountOf(L"GetParameterDescription");
            IParameterDescription* description = nullptr;
            try {
                description = factory.GetParameterDescription(mode, 1);
                if (description) {
                    description->GetLabel();
                    description->GetValueType();
                    ReadTyped(description);
                }
            } catch (const std::exception&) {
                description = nullptr;
                failed = failed || mode == 1;
            }
            // A descriptor is refreshed and a failed first request cached nothing: both ask again.
            if (description || failed)
                fuzz::Require(dtm->CountOf(L"GetParameterDescription") > asked);
        }
    }
    CoUninitialize();
    return 0;
}
