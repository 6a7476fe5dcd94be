#include "DTMSpecific/ParameterInitializer.h"

#include "DTMSpecific/DeclarationTables.h"
#include "DTMSpecific/InitializerGuard.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/VirtualMemory.h"

#include <stdexcept>
#include <string>

namespace {

namespace d_ = ::declarations;
using d_::Collection;
using d_::DeviceDeclarations;
using d_::Kind;
using d_::Parameter;
using d_::PossibleValue;

// The factory answers null for a code it has no class for; the declaration cannot go on then.
template <class P> P* Fetch(CVirtualMemory* store, LONG id) {
    auto* parameter = dynamic_cast<P*>(store->GetParameter(id));
    if (!parameter)
        throw std::runtime_error("parameter " + std::to_string(id) + " was not created");
    return parameter;
}

void AddValues(CVirtualMemory* store, const Parameter& p, const DeviceDeclarations& d) {
    const PossibleValue* first = d.values.items + p.firstValue;
    if (p.kind == Kind::BitEnum8) {
        auto* bits = Fetch<CBitEnumParameter>(store, p.id);
        for (const PossibleValue* v = first; v != first + p.valueCount; ++v)
            bits->AddPossibleValue(v->value, v->description, v->help);
        if (p.hasDefault)
            bits->SetDefaultValue(p.defaultValue);
        return;
    }
    auto* enumeration = Fetch<CEnumParameter>(store, p.id);
    for (const PossibleValue* v = first; v != first + p.valueCount; ++v)
        enumeration->AddPossibleValue(v->value, v->description, v->help);
    if (p.hasDefault)
        enumeration->SetDefaultValue(p.defaultValue);
}

void Declare(CParameterFactory& factory, CVirtualMemory* store, IOperations* context, const Parameter& p,
             const DeviceDeclarations& d) {
    switch (p.kind) {
    case Kind::Numeric:
        factory.CreateNumericParameter(p.id, p.name, p.dataType);
        break;
    case Kind::Enum8:
    case Kind::Enum16:
        factory.CreateEnumParameter(p.id, p.name, p.dataType);
        break;
    case Kind::BitEnum8:
        factory.CreateBitEnumParameter(p.id, p.name, p.dataType);
        break;
    case Kind::String:
        factory.CreateStringParameter(p.id, p.name, p.dataType, p.length);
        break;
    case Kind::Index:
        factory.CreateIndexParameter(p.id, p.name, p.dataType, static_cast<LONG>(p.length));
        break;
    case Kind::Date:
        factory.CreateDateParameter(p.id, p.name);
        break;
    }
    auto* parameter = Fetch<CPrimitiveParameter>(store, p.id);
    if (p.kind == Kind::Enum8 || p.kind == Kind::Enum16 || p.kind == Kind::BitEnum8)
        AddValues(store, p, d);
    if (p.editFormat)
        Fetch<CNumericParameter>(store, p.id)->GetOptions()->SetEditFormat(p.editFormat);
    if (p.kind != Kind::Index)
        parameter->ApplyDefaultValue();
    if (p.label)
        parameter->SetLabel(p.label);
    parameter->SetHelp(p.help);
    if (p.hasRange) {
        auto* numeric = Fetch<CNumericParameter>(store, p.id);
        if (p.unit)
            store->GetPrimitiveParameter(p.id)->SetUnit(p.unit);
        // The upper bound after the lower one: setting the lower bound creates the range.
        numeric->SetMinValue(p.minimum, 0);
        numeric->SetMaxValue(p.maximum, 0);
        numeric->SetFactor(p.factor);
    }
    if (p.dynamic)
        parameter->SetDynamic(true);
    if (p.signalType)
        parameter->SetOptionFlag(p.signalType);
    parameter->SetVisible(p.visible);
    parameter->SetHandling(p.handling);
    if (p.updater)
        parameter->AddUpdater(p.updater(store, context));
}

void AddLink(CVirtualMemory* store, const d_::Link& link) {
    CPrimitiveParameter* value = store->GetPrimitiveParameter(link.value);
    CPrimitiveParameter* unit = store->GetPrimitiveParameter(link.unit);
    if (link.setsUnit)
        value->SetUnitParameter(unit);
    unit->AddDependentParameter(value);
}

void DeclareCollection(CParameterFactory& factory, CVirtualMemory* store, const Collection& c,
                       const DeviceDeclarations& d) {
    const d_::Member* first = d.members.items + c.firstMember;
    if (c.isArray) {
        factory.CreateIndexArray(c.id, c.name);
        auto* array = Fetch<CHARTIndexArray>(store, c.id);
        for (const d_::Member* m = first; m != first + c.memberCount; ++m) {
            if (m->indexed)
                array->AddIndexedElement(m->id, m->parameterId, -1, true, m->name, m->help);
            else
                array->AddElement(m->id, m->parameterId, m->name, m->help);
        }
        return;
    }
    factory.CreateCollectionParameter(c.id, c.name);
    auto* record = Fetch<CStandardCollectionParameter>(store, c.id);
    for (const d_::Member* m = first; m != first + c.memberCount; ++m) {
        if (m->indexed)
            record->AddIndexedMember(m->id, m->parameterId, -1, true, m->name, m->help);
        else
            record->AddMember(m->id, m->parameterId, m->name, m->help);
    }
}

} // namespace

void CParameterInitializer::Initialize() {
    const DeviceDeclarations& d = d_::GetDeviceDeclarations();
    RunGuardedInitializer(L"CParameterInitializer::Initialize", L".\\DTMSpecific\\ParameterInitializer", 7123,
                          [&] {
                              CParameterFactory factory(m_pStore, m_pCommonServices);
                              for (const Parameter& p : d.parameters)
                                  Declare(factory, m_pStore, m_pContext, p, d);
                              for (const d_::Link& link : d.links)
                                  AddLink(m_pStore, link);
                              for (const Collection& c : d.collections)
                                  DeclareCollection(factory, m_pStore, c, d);
                              for (const d_::Image& image : d.images)
                                  factory.CreateImageParameter(image.id, image.name, image.path);
                          });
    // A working copy lacks the standard parameters and a failed declaration the later ones: an id
    // the store does not hold is skipped.
    for (LONG id : d.notifyOrder)
        if (m_pStore->Contains(id))
            if (CParameterBase* parameter = m_pStore->GetParameter(id))
                parameter->SetNotifyChanges(true);
}
