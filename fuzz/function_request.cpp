// The frame's operation-phase documents and function calls as the function manager reads them.
#include "common/BaseException.h"
#include "dtmbase/documents/FunctionManagerImpl.h"
#include "common/XMLLoader.h"
#include "frame/schemas/SchemaFolder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/ComUtil.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool isolated = fuzz::IsolateRegistry();
    fuzz::Require(isolated);
    // Function calls are validated against the frame's schemas, as in the DTM.
    static const bool schemas = [] {
        GetXMLLoader().SetSchemaCache(frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121));
        return GetXMLLoader().GetSchemaCache() != nullptr;
    }();
    fuzz::Require(schemas);
    const std::wstring input = text::FromUtf8(fuzz::Bytes(data, size));
    CFunctionManagerImpl manager;
    manager.Initialize(nullptr, nullptr, nullptr, nullptr);
    manager.AddStandardFunction(3, 12, L"Fuzz.Control", 2, true);
    manager.AddFunction(5, L"", 2, false);
    const auto quietly = [](auto action) {
        try {
            action();
        } catch (const CBaseException&) {
        } catch (const _com_error&) {
        } catch (const std::exception&) {
        }
    };
    quietly([&] { manager.GetXML(input); });
    quietly([&] { manager.ExecuteFunction(L"invoke", input); });
    quietly([&] { manager.FindActiveXClassId(input); });
    return 0;
}
