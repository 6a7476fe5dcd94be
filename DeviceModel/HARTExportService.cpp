#include "DeviceModel/HARTExportService.h"

#include "DeviceModel/ChannelAdministrationInterfaces.h"
#include "DeviceModel/Command.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "common/LanguageSupport.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

constexpr const wchar_t* FdtNamespace = L"x-schema:FDTDataTypesSchema.xml";
constexpr const wchar_t* HartBusCategory = L"036D1498-387B-11D4-86E1-00E0987270B9";
constexpr LONG ChannelKind = 4;
// HART response codes are one byte.
constexpr LONG LastResponseCode = 255;

constexpr const wchar_t* ChannelTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTHARTChannelParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTChannelType><fdt:VersionInformation name='' "
    L"date='2008-04-03'/></FDTChannelType><FDTChannel fdt:tag='' fdt:id='' protectedByChannelAssignment='0' "
    L"fdt:dataType='' byteLength='' fdt:signalType='input'><ReadCommand commandNumber=''><Request/><Reply/>"
    L"<ResponseCodes/></ReadCommand><WriteCommand commandNumber=''><Request/><Reply/><ResponseCodes/>"
    L"</WriteCommand></FDTChannel></FDT>";

std::pair<const wchar_t*, const wchar_t*> ChannelDataType(LONG code) {
    static const wchar_t* Widths[] = {L"1", L"2", L"3", L"4"};
    if (code >= EUInt8 && code <= EUInt32)
        return {L"unsigned", Widths[code - EUInt8]};
    if (code >= EInt8 && code <= EInt32)
        return {L"int", Widths[code - EInt8]};
    if (code >= EIndex8 && code <= EIndex32)
        return {L"index", Widths[code - EIndex8]};
    if (code >= EEnum8 && code <= EEnum32)
        return {L"enumerator", Widths[code - EEnum8]};
    if (code >= EBitEnum8 && code <= EBitEnum32)
        return {L"bitEnumerator", Widths[code - EBitEnum8]};
    switch (code) {
    case EFloat:
        return {L"float", L"4"};
    case EDouble:
        return {L"double", L"8"};
    case EPackedAscii:
        return {L"packedAscii", L"0"};
    case EAscii:
        return {L"ascii", L"0"};
    case EDate:
        return {L"date", L"10"};
    case 91: // time
        return {L"time", L"8"};
    default:
        return {L"dtmSpecific", L"0"};
    }
}

void RemoveIfPresent(IXMLDOMNode* context, const std::wstring& query) {
    if (CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query))
        CXMLUtilities::RemoveXMLElement(node);
}

CComPtr<IXMLDOMElement> CreateFdtElement(IXMLDOMDocument* document, const std::wstring& name) {
    CComPtr<IXMLDOMNode> node;
    CComBSTR nameText(L"fdt:" + name);
    CComBSTR uriText(FdtNamespace);
    xmlcom::Check(document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), nameText, uriText, &node),
                  document);
    CComPtr<IXMLDOMElement> element;
    if (!node || FAILED(node.QueryInterface(&element)) || !element)
        xmlcom::ThrowPointer();
    return element;
}

void SetAttribute(IXMLDOMElement* element, const std::wstring& name, const std::wstring& value) {
    CComBSTR nameText(name);
    xmlcom::Check(element->setAttribute(nameText, CComVariant(value)), element);
}

} // namespace

CHARTExportService::CHARTExportService(ICommonServices* commonServices, IAuditService* auditService,
                                       CParameters* registry, IDTMNotification* notification,
                                       CDTMBase* dtmObject, IChannelAdministration* channelAdministration,
                                       ICommandBasedCommunication* communication)
    : CExportServiceBase(registry, auditService, commonServices, notification), m_pDTMObject(dtmObject),
      m_pChannelAdministration(channelAdministration),
      m_pCommandSelector(communication ? communication->GetCommandSelector() : nullptr),
      m_pCommandAssembler(communication ? communication->GetCommandAssembler() : nullptr) {}

bool CHARTExportService::ResolveChannelCommands() {
    if (GetExportOrder().empty())
        return false;

    m_pending.clear();
    m_handled.clear();
    m_usedCommands.clear();
    IChannelDictionary* dictionary =
        m_pChannelAdministration ? m_pChannelAdministration->GetChannelDictionary() : nullptr;
    if (!dictionary)
        xmlcom::ThrowPointer();
    dictionary->RemoveAll();

    bool result = true;
    for (const auto& [command, group] : GroupByReadCommand()) {
        m_usedCommands.insert(command);
        for (LONG id : group) {
            m_pending.clear();
            result = HandleParameter(id, command) && result;
            // Channels of referenced parameters append to the pending ids while this runs.
            for (size_t i = 0; i < m_pending.size(); ++i)
                result = HandleParameter(m_pending[i], command) && result;
        }
    }
    return result;
}

std::vector<std::pair<LONG, std::vector<LONG>>> CHARTExportService::GroupByReadCommand() const {
    std::map<LONG, std::vector<LONG>> groups;
    std::vector<LONG> pass = GetExportOrder();
    while (!pass.empty()) {
        std::map<LONG, std::vector<LONG>> parametersByCommand;
        std::vector<LONG> withReadCommand;
        for (LONG id : pass) {
            std::vector<CCommandIdentifier> identifiers;
            try {
                identifiers = m_pCommandSelector->GetCommandIdentifiersForParameter(id, 0);
            } catch (...) {
                continue; // no read command: no channel
            }
            withReadCommand.push_back(id);
            for (const auto& identifier : identifiers) {
                auto& parameters = parametersByCommand[identifier.GetCommandNumber()];
                if (std::find(parameters.begin(), parameters.end(), id) == parameters.end())
                    parameters.push_back(id);
            }
        }

        LONG chosen = 1000;
        size_t most = 0;
        for (const auto& [command, parameters] : parametersByCommand)
            if (parameters.size() > most) {
                most = parameters.size();
                chosen = command;
            }
        const std::vector<LONG> group = parametersByCommand[chosen];
        auto& kept = groups[chosen];
        kept.insert(kept.end(), group.begin(), group.end());

        pass.clear();
        for (LONG id : withReadCommand)
            if (std::find(group.begin(), group.end(), id) == group.end())
                pass.push_back(id);
        std::sort(pass.begin(), pass.end());
    }
    return {groups.begin(), groups.end()};
}

bool CHARTExportService::HandleParameter(LONG id, LONG preferredCommand) {
    if (!m_handled.insert(id).second)
        return true;
    const LONG readCommand = ChooseCommand(id, 0, preferredCommand);
    const LONG writeCommand = ChooseCommand(id, 1, preferredCommand);
    for (LONG command : {readCommand, writeCommand})
        if (command != NoCommand)
            m_usedCommands.insert(command);
    return CreateChannel(id, readCommand, writeCommand);
}

LONG CHARTExportService::ChooseCommand(LONG id, LONG write, LONG preferredCommand) const {
    std::vector<CCommandIdentifier> identifiers;
    try {
        identifiers = m_pCommandSelector->GetCommandIdentifiersForParameter(id, write);
    } catch (...) {
        return NoCommand;
    }
    if (identifiers.empty())
        return NoCommand;
    for (const auto& identifier : identifiers)
        if (identifier.GetCommandNumber() == preferredCommand)
            return preferredCommand;
    for (const auto& identifier : identifiers)
        if (m_usedCommands.count(identifier.GetCommandNumber()))
            return identifier.GetCommandNumber();
    return identifiers.front().GetCommandNumber();
}

bool CHARTExportService::CreateChannel(LONG id, LONG readCommand, LONG writeCommand) {
    try {
        CPrimitiveParameter* parameter = m_pRegistry->GetCurrentStore()->GetPrimitiveParameter(id);
        if (!parameter)
            return false;
        const std::wstring channelId = parameter->GetName() + L"_Id";
        std::shared_ptr<IChannel> channel =
            m_pChannelAdministration->CreateChannelObject(ChannelKind, m_pDTMObject, 0, 0, 0);
        if (!channel)
            return false;
        channel->SetChannelId(channelId);
        channel->AddSupportedProtocol(HartBusCategory, L"HART");
        if (FAILED(channel->SetParameterXML(BuildChannelDocument(parameter, readCommand, writeCommand))))
            return false;
        m_pChannelAdministration->AddChannel(channelId, channel);
        return true;
    } catch (...) {
        // The half-built channel goes with the last reference.
        return false;
    }
}

std::wstring CHARTExportService::BuildChannelDocument(CPrimitiveParameter* parameter, LONG readCommand,
                                                      LONG writeCommand) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(ChannelTemplate, false, GetNullNamespaceManager());
    if (!document)
        xmlcom::ThrowPointer();
    const std::wstring name = parameter->GetName();
    const auto [dataType, byteLength] = ChannelDataType(parameter->GetDataType());
    CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannelType/fdt:VersionInformation", L"name",
                                     name + L"_ProcessChannel");
    CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannel", L"fdt:tag", name + L"_Tag");
    CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannel", L"fdt:id", name + L"_Id");
    CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannel", L"fdt:dataType", dataType);
    CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannel", L"byteLength", byteLength);

    const std::pair<const wchar_t*, LONG> commands[] = {{L"ReadCommand", readCommand},
                                                        {L"WriteCommand", writeCommand}};
    for (const auto& [element, command] : commands) {
        if (command == NoCommand) {
            RemoveIfPresent(document, std::wstring(L"//FDTChannel/") + element);
            continue;
        }
        CXMLUtilities::SetAttributeValue(document, std::wstring(L"/FDT/FDTChannel/") + element,
                                         L"commandNumber", std::to_wstring(static_cast<ULONG>(command)));
        FillCommand(document, element, command);
    }

    switch (parameter->GetOptionFlag()) {
    case 1:
        CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannel", L"fdt:signalType", L"input");
        break;
    case 2:
        CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannel", L"fdt:signalType", L"output");
        break;
    default:
        CXMLUtilities::SetAttributeValue(document, L"/FDT/FDTChannel", L"fdt:signalType", L"output");
        LogWarning(L"No signal type defined for the process channel parameter.",
                   L"We set it to output by default.");
        break;
    }

    CComBSTR xml;
    xmlcom::Check(document->get_xml(&xml), document.p);
    return xml.str();
}

void CHARTExportService::FillCommand(IXMLDOMDocument* document, const std::wstring& element, LONG command) {
    auto* hartCommand = dynamic_cast<CHARTCommand*>(m_pCommandAssembler->GetCommand(command));
    if (!hartCommand)
        throw std::runtime_error("the command table has no command " + std::to_string(command));
    CTransaction* transaction = hartCommand->GetTransaction(0);
    if (!transaction)
        throw std::runtime_error("command " + std::to_string(command) + " has no transaction 0");

    CVirtualMemory* store = m_pRegistry->GetCurrentStore();
    const std::pair<const wchar_t*, const TransactionItems*> lists[] = {
        {L"Request", &transaction->GetRequestItems()}, {L"Reply", &transaction->GetResponseItems()}};
    for (const auto& [listName, items] : lists) {
        const std::wstring query = L"//" + element + L"/" + listName;
        if (items->empty()) {
            RemoveIfPresent(document, query);
            continue;
        }
        CComPtr<IXMLDOMNode> target = xmlcom::SelectSingleNode(document, query);
        if (!target)
            xmlcom::ThrowPointer();
        for (const auto& item : *items) {
            // Constants carry no parameter, whatever their id field holds.
            if (item->m_kind != ITEM_PARAMETER || !store->Contains(item->m_parameterId))
                continue;
            CPrimitiveParameter* referenced = store->GetPrimitiveParameter(item->m_parameterId);
            if (!referenced)
                continue;
            if (!m_handled.count(item->m_parameterId))
                m_pending.push_back(item->m_parameterId);
            CComPtr<IXMLDOMElement> reference = CreateFdtElement(document, L"ChannelReference");
            SetAttribute(reference, L"idref", referenced->GetName() + L"_Id");
            CXMLUtilities::InsertNode(target, reference, false, false);
        }
    }

    const std::wstring codesQuery = L"//" + element + L"/ResponseCodes";
    CComPtr<IXMLDOMNode> codes = xmlcom::SelectSingleNode(document, codesQuery);
    bool any = false;
    for (LONG code = 0; code <= LastResponseCode; ++code) {
        const CHARTResponseCode* responseCode = hartCommand->GetResponseCode(code);
        if (!responseCode || !codes)
            continue;
        any = true;
        CComPtr<IXMLDOMElement> entry = CreateFdtElement(document, L"EnumeratorEntry");
        SetAttribute(entry, L"index", std::to_wstring(code));
        SetAttribute(entry, L"name", GetText(responseCode->GetDescriptionKey()));
        CXMLUtilities::InsertNode(codes, entry, false, false);
    }
    if (!any)
        RemoveIfPresent(document, codesQuery);
}
