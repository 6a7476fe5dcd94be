// Types a text character by character into a numeric field and commits it. The input is three
// lines: the value type, the edit format and the keys. Each printable key must either be refused,
// leaving the text as it was, or go in at the caret as the filter judged; the commit reports the
// filter's text for what the field holds.
#include "customcontrols/fdtnumericcontrol.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/FdtTestControls.h"
#include "userinterface/uievents.h"

#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/win32/Input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class CCommitController : public uitest::CRecordingController {
public:
    bool FireEvent(CUIEventBase* event) override {
        if (auto* text = dynamic_cast<CTextDataSetEvent*>(event))
            committed.push_back(text->GetValue());
        return true;
    }
    std::vector<std::wstring> committed;
};

// The next line of the text from the position on, which moves past it.
std::wstring Line(const std::wstring& text, size_t& position) {
    const size_t end = std::min(text.find(L'\n', position), text.size());
    std::wstring line = text.substr(position, end - position);
    position = std::min(end + 1, text.size());
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uitest::CFdtTestView view;
    const std::wstring input = text::FromUtf8(std::string(fuzz::Bytes(data, size)));
    size_t position = 0;
    const std::wstring valueType = Line(input, position);
    const std::wstring editFormat = Line(input, position);
    const std::wstring keys = input.substr(position);

    CCommitController controller;
    CFdtNumericControl control(1, &view, &controller, false);
    control.CreateControl();
    control.SetValueType(valueType);
    control.ParseEditFormat(editFormat);
    const CNumericInputFilter& filter = control.GetInputFilter();
    for (wchar_t key : keys) {
        if (key < 32)
            continue;
        const std::wstring before = CFdtControlBase::ReadWindowText(control);
        DWORD start = 0, end = 0;
        control.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const bool accepted = filter.Accepts(before, start, end, key);
        control.SendMessage(WM_CHAR, key, 1);
        const std::wstring after = CFdtControlBase::ReadWindowText(control);
        fuzz::Require(after == (accepted ? before.substr(0, start) + key + before.substr(end) : before));
    }
    control.SendMessage(WM_KEYUP, VK_RETURN, 0);
    const std::wstring shown = CFdtControlBase::ReadWindowText(control);
    if (shown.empty()) {
        fuzz::Require(controller.committed.empty() || controller.committed.front().empty());
    } else {
        fuzz::Require(controller.committed.size() == 1 &&
                      controller.committed.front() == filter.CommittedText(shown));
    }
    return 0;
}
