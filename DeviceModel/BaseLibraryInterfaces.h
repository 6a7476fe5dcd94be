// The DTM base's objects that the device model keeps for its whole life.
#pragma once

#include <string>

class CDTMBase;
class IDeviceIdentityGate;
class IHartAccess;
class CPersistenceManager;
class IContainerServices;
class IDTMBase;
class IDTMStatus;
class IDeviceTypeVersion;
class IDocumentationBuilderFactory;
class IFunctionCatalog;
class IUIManager;

// None of the pointers is owned; deleting the bundle releases only the folder text. Built once on
// the frame's apartment thread and read from any thread afterwards.
class CBaseLibraryInterfaces {
public:
    CBaseLibraryInterfaces() = default;
    CBaseLibraryInterfaces(const CBaseLibraryInterfaces&) = default;
    CBaseLibraryInterfaces& operator=(const CBaseLibraryInterfaces&) = default;
    virtual ~CBaseLibraryInterfaces() = default;

    CDTMBase* m_pDTMBase = nullptr;
    // The same DTM base through the interface the device model calls.
    IDTMBase* m_pDTMBaseAccess = nullptr;
    IUIManager* m_pUIManager = nullptr;
    // The folder of the DTM's own library.
    std::wstring m_dtmFolder;
    IDeviceTypeVersion* m_pDeviceType = nullptr;
    IContainerServices* m_pContainerServices = nullptr;
    IFunctionCatalog* m_pFunctions = nullptr;
    IDocumentationBuilderFactory* m_pDocumentationBuilders = nullptr;
    IDTMStatus* m_pStatus = nullptr;
    CPersistenceManager* m_pPersistenceManager = nullptr;
};

// The HART variant adds the DTM object's HART access object; services recognise it by its run-time
// type.
class CHartBaseLibraryInterfaces : public CBaseLibraryInterfaces {
public:
    IHartAccess* m_pHartAccess = nullptr;
    // The DTM's identity check, which device work passes; null outside a DTM.
    IDeviceIdentityGate* m_pIdentityGate = nullptr;
};
