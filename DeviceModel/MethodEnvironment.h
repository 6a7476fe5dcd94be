// The record through which device methods reach the device model's services.
#pragma once

#include <stdexcept>

class CBaseLibraryInterfaces;
class CHARTCommunicationService;
class CMethodStore;
class COperations;
class CParameters;
class ICommonServices;
class IInitializerFactory;
class IIdentificationService;
class IUIService;

// Owns nothing. Filled on the frame's apartment thread during start-up; the method store, UI
// service and operations stay null until their start-up steps ran.
class CMethodEnvironment {
public:
    virtual ~CMethodEnvironment() = default;

    // Throws std::runtime_error "No Method Store available" while the store is not set.
    CMethodStore* GetMethodStore() const {
        if (!m_pMethodStore)
            throw std::runtime_error("No Method Store available");
        return m_pMethodStore;
    }
    void SetMethodStore(CMethodStore* store) { m_pMethodStore = store; }

protected:
    CMethodStore* m_pMethodStore = nullptr;
};

class CHARTMethodEnvironment : public CMethodEnvironment {
public:
    CHARTMethodEnvironment(CBaseLibraryInterfaces* baseLibrary, CParameters* parameters,
                           CHARTCommunicationService* communication, ICommonServices* commonServices,
                           IIdentificationService* identification)
        : m_pBaseLibrary(baseLibrary), m_pParameters(parameters), m_pCommunication(communication),
          m_pCommonServices(commonServices), m_pIdentification(identification) {}

    CBaseLibraryInterfaces* m_pBaseLibrary;
    CParameters* m_pParameters;
    CHARTCommunicationService* m_pCommunication;
    ICommonServices* m_pCommonServices;
    IIdentificationService* m_pIdentification;
    IUIService* m_pUIService = nullptr;
    COperations* m_pOperations = nullptr;
    // Declares the parameters of a method's working copy (through CParameterInitializerCustom);
    // null when the device model was given no generated layer.
    IInitializerFactory* m_pInitializers = nullptr;
};
