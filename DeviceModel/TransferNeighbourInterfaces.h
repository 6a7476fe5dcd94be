// What the upload, download and consistency services need of the DTM object above the device model:
// outgoing events, data-set state and persistence, user dialogs and audit-trail function events.
#pragma once

#include <string>

class IDTMNotification;
class IUserDialog;

// The DTM's data-set persistence as the transfer services use it. Command worker thread.
class IDataSetPersistence {
public:
    virtual ~IDataSetPersistence() = default;
    // Marks the data set modified until it is saved or loaded.
    virtual void SetDirty() = 0;
    // Asks the frame to save a modified data set; nothing otherwise.
    virtual void RequestSaveIfModified() = 0;
};

// Builds the XML text of an FDT audit-trail function event with the text as its display. Used once
// per event, on the calling thread. Failures pass to the caller.
class IAuditFunctionEventBuilder {
public:
    virtual ~IAuditFunctionEventBuilder() = default;
    virtual std::wstring BuildFunctionEvent(const std::wstring& display) = 0;
};

// Handed to the services at creation beside the up/download environment; nothing is owned. Any
// pointer may be null: that neighbour is then simply not told.
class CTransferNeighbours {
public:
    virtual ~CTransferNeighbours() = default;

    IDTMNotification* m_pNotification = nullptr;
    IDataSetPersistence* m_pPersistence = nullptr;
    // Built on the DTM's container services.
    IUserDialog* m_pUserDialog = nullptr;
    IAuditFunctionEventBuilder* m_pEventBuilder = nullptr;
};
