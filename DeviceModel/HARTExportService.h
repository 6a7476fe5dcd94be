// CHARTExportService: the export service of a HART device, which also describes every registered
// parameter to the frame as a process channel with its read and write commands.
#pragma once

#include "DeviceModel/ExportServiceBase.h"

#include <set>
#include <vector>

class CCommandAssembler;
class CCommandSelector;
class CDTMBase;
class CPrimitiveParameter;
class ICommandBasedCommunication;
class IChannelAdministration;

// Used on the frame's apartment thread; nothing is owned.
class CHARTExportService : public CExportServiceBase {
public:
    // The command selector and assembler come from the communication service.
    CHARTExportService(ICommonServices* commonServices, IAuditService* auditService, CParameters* registry,
                       IDTMNotification* notification, CDTMBase* dtmObject,
                       IChannelAdministration* channelAdministration,
                       ICommandBasedCommunication* communication);

    // Rebuilds every channel. False when no parameter is registered (nothing changes then) or when
    // a channel could not be created. A DTM without a channel dictionary fails with the COM error
    // E_POINTER, which is left to the caller.
    bool ResolveChannelCommands();

private:
    static constexpr LONG NoCommand = -1;

    // Registered parameters grouped by the read command that serves most of them.
    std::vector<std::pair<LONG, std::vector<LONG>>> GroupByReadCommand() const;
    bool HandleParameter(LONG id, LONG preferredCommand);
    LONG ChooseCommand(LONG id, LONG write, LONG preferredCommand) const;
    bool CreateChannel(LONG id, LONG readCommand, LONG writeCommand);
    std::wstring BuildChannelDocument(CPrimitiveParameter* parameter, LONG readCommand, LONG writeCommand);
    void FillCommand(IXMLDOMDocument* document, const std::wstring& element, LONG command);

    CDTMBase* m_pDTMObject;
    IChannelAdministration* m_pChannelAdministration;
    CCommandSelector* m_pCommandSelector;
    CCommandAssembler* m_pCommandAssembler;
    std::vector<LONG> m_pending;
    std::set<LONG> m_handled;
    std::set<LONG> m_usedCommands;
};
