// The outgoing functions and information documents: as an FDT 1.2.1 frame takes them (one
// validation) and as an FDT 1.2 frame needs them (validation, the FDT 1.2 filter, validation again).
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/BaseException.h"
#include "common/XMLLoader.h"
#include "dtmbase/documents/DTMInformationDocumentImpl.h"
#include "dtmbase/documents/DeviceType.h"
#include "dtmbase/documents/FdtVersionExtender.h"
#include "dtmbase/documents/FunctionManagerImpl.h"
#include "frame/schemas/SchemaFolder.h"

#include <benchmark/benchmark.h>

namespace {

const wchar_t kPhase[] = L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='runtime'/>";

const wchar_t kInformation[] =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DtmInfo><fdt:VersionInformation name='Tessaro' vendor='Orbelle' version='1.0.0.0' date='2026-12-26'/>"
    L"<FDTVersion major='1' minor='2' release='1' build='0'/><DtmDeviceTypes>"
    L"<fdt:DtmDeviceType manufacturerId='54' deviceTypeId='13' dtmDevTypeID='f5419b3c' "
    L"dtmDevTypeIDVersion='1'>"
    L"<fdt:VersionInformation name='KorvanePyrel1' vendor='Orbelle' version='1' date='2026-12-26'/>"
    L"<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9'>"
    L"<fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory></fdt:BusCategories>"
    L"<fdt:DeviceIcon path='a.ico'/></fdt:DtmDeviceType></DtmDeviceTypes></DtmInfo></FDT>";

struct Setup {
    Setup() {
        GetXMLLoader().SetSchemaCache(frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt12));
        functions.Initialize(&status, nullptr, nullptr, nullptr);
        functions.AddStandardFunction(3, 12, L"Sorrelin.KorvanePyrel1Ctrl", 0, true);
        functions.AddStandardFunction(4, 14, L"Sorrelin.KorvanePyrel1Ctrl", 2, true);
        functions.AddActiveXFunction(10, L"ABOUT", L"Lumivex.DTMInformationView", 2, false);
        information.SetContext(&status);
        information.LoadTemplate(kInformation);
        information.AddSchemaPath(L"036D1498-387B-11D4-86E1-00E0987270B9", L"HART\\Schema.xml");
    }
    CNullDTMStatus status;
    CFunctionManagerImpl functions;
    CDTMInformationDocumentImpl information;
    CFdtVersionExtender_1_2 extender{&status};
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// The entry points' sequence: the filter only after a failed validation.
template <class Filter> std::wstring Outgoing(std::wstring text, Filter filter) {
    try {
        GetXMLLoader().Validate(L"", text, true);
    } catch (const CBaseException&) {
        (Shared().extender.GetTagFilter()->*filter)(text);
        GetXMLLoader().Validate(L"outgoing", text, true);
    }
    return text;
}

void BM_FunctionsDocumentForFdt12(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Outgoing(setup.functions.GetXML(kPhase), &CXMLTagFilterBase::FilterFunctionsDocument));
}
BENCHMARK(BM_FunctionsDocumentForFdt12);

void BM_FunctionsDocumentBuiltOnly(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.functions.GetXML(kPhase));
}
BENCHMARK(BM_FunctionsDocumentBuiltOnly);

void BM_InformationDocumentForFdt12(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Outgoing(setup.information.GetXML(), &CXMLTagFilterBase::FilterInformationDocument));
}
BENCHMARK(BM_InformationDocumentForFdt12);

} // namespace
