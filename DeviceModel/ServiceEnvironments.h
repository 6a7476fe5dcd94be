// The records handed to the observe, upload and download services when they are created.
#pragma once

class CDTMBase;
class CParameters;
class CPersistenceManager;
class IAuditService;
class ICommonServices;
class ICommunication;
class IContainerServices;
class IDTMStatus;
class IIdentificationService;
class IUIManager;

// Built on the stack by the device model and passed by address; nothing is owned.
class CObserveEnvironment {
public:
    virtual ~CObserveEnvironment() = default;

    CParameters* m_pParameters = nullptr;
    IUIManager* m_pUIManager = nullptr;
};

// Passed by value; the services copy what they keep. Nothing is owned.
class CUpDownLoadEnvironment {
public:
    virtual ~CUpDownLoadEnvironment() = default;

    ICommunication* m_pCommunication = nullptr;
    CParameters* m_pParameters = nullptr;
    ICommonServices* m_pCommonServices = nullptr;
    CDTMBase* m_pDTMBase = nullptr;
    IIdentificationService* m_pIdentification = nullptr;
    IDTMStatus* m_pStatus = nullptr;
    CPersistenceManager* m_pPersistenceManager = nullptr;
    IAuditService* m_pAuditService = nullptr;
    IContainerServices* m_pContainerServices = nullptr;
};
