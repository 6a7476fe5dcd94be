#include "DeviceModel/Methods/HARTBuiltInLibrary.h"

#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/Methods/BuiltInMasks.h"
#include "DeviceModel/Methods/HARTBuiltInComBase.h"
#include "DeviceModel/Methods/HARTDisplayBuiltIns.h"
#include "platform/win32/Thread.h"

#include <stdexcept>

namespace {

IHARTCommunication* Communication(CHARTMethodEnvironment* environment) {
    return environment ? environment->m_pCommunication : nullptr;
}

IIdentificationService* Identification(CHARTMethodEnvironment* environment) {
    return environment ? environment->m_pIdentification : nullptr;
}

template <class BuiltIn, class... Args> LONG RunCommandBuiltIn(CHARTBuiltInLibrary& library, Args&&... args) {
    auto* masks = dynamic_cast<CHARTBuiltInMasks*>(library.GetMasks());
    if (!masks)
        throw std::logic_error("The HART built-ins have no masks");
    BuiltIn builtIn(Communication(library.GetEnvironment()), Identification(library.GetEnvironment()), *masks,
                    library.GetRetryPause(), std::forward<Args>(args)...);
    builtIn.Execute();
    return builtIn.GetResult();
}

} // namespace

CHARTBuiltInLibrary::CHARTBuiltInLibrary(const std::wstring& title, CHARTMethodEnvironment* environment)
    : CBuiltInLibraryBase(title, environment), m_retryPause([](DWORD ms) { Sleep(ms); }) {}

CHARTBuiltInLibrary::~CHARTBuiltInLibrary() = default;

LONG CHARTBuiltInLibrary::Send(CCommandIdentifier command, BYTE* status) {
    return RunCommandBuiltIn<CBuiltInSend>(*this, command, status);
}

LONG CHARTBuiltInLibrary::SendCommand(CCommandIdentifier command) {
    return RunCommandBuiltIn<CBuiltInSendCommand>(*this, command);
}

LONG CHARTBuiltInLibrary::GetMoreStatus(BYTE* status, BYTE* moreStatus) {
    return RunCommandBuiltIn<CBuiltInGetMoreStatus>(*this, status, moreStatus);
}

void CHARTBuiltInLibrary::DisplayResponseStatus(LONG commandNumber, LONG responseCode) {
    CHARTMethodEnvironment* environment = GetEnvironment();
    CBuiltInDisplayResponseStatus builtIn(GetTitle(), environment ? environment->m_pCommunication : nullptr,
                                          commandNumber, responseCode);
    builtIn.Execute(*this);
}

void CHARTBuiltInLibrary::DisplayXmtrStatus(LONG parameterId, LONG statusValue) {
    CBuiltInDisplayXmtrStatus builtIn(GetTitle(), GetParameterStore(), parameterId, statusValue);
    builtIn.Execute(*this);
}
