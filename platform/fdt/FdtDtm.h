// The FDT interfaces through which a DTM reaches another DTM of the frame's project and the
// channels of a DTM: the other DTM's parameter document, a channel's FDT interface, the channel's
// private configuration interface, and the dictionary that holds a DTM's channel objects.
// The cross-apartment proxy of IDtmParameter is registered by this library as it is loaded.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// A DTM's parameter document; the parameter path names the document ("FDT" for the whole one).
// SetParameters answers VARIANT_TRUE when the DTM took the document.
struct IDtmParameter : IDispatch {
    virtual HRESULT GetParameters(BSTR parameterPath, BSTR* xmlDocument) = 0;
    virtual HRESULT SetParameters(BSTR parameterPath, BSTR xmlDocument, VARIANT_BOOL* result) = 0;

protected:
    ~IDtmParameter() = default;
};
DTM_INTERFACE_IID(IDtmParameter, "{036D147D-387B-11D4-86E1-00E0987270B9}");

// A channel of a DTM as the frame and child DTMs see it. The first argument of the parameter
// operations is a parameter path that channels may ignore.
struct IFdtChannel : IDispatch {
    virtual HRESULT GetChannelPath(BSTR* channelPath) = 0;
    virtual HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* xmlDocument) = 0;
    virtual HRESULT SetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR xmlDocument,
                                         VARIANT_BOOL* result) = 0;

protected:
    ~IFdtChannel() = default;
};
DTM_INTERFACE_IID(IFdtChannel, "{036D1488-387B-11D4-86E1-00E0987270B9}");

// How the DTM's own code configures one of its channel objects. The two last operations have no
// use and answer E_NOTIMPL.
struct IChannelConfiguration : IDispatch {
    virtual HRESULT SetParameterXML(BSTR xmlDocument) = 0;
    virtual HRESULT GetParameterXML(BSTR* xmlDocument) = 0;
    virtual HRESULT IsChannelProtected(VARIANT_BOOL* isProtected) = 0;
    virtual HRESULT GetChannelFlags(ULONG* flags) = 0;
    virtual HRESULT GetChannelId(BSTR* channelId) = 0;
    virtual HRESULT SetChannelId(BSTR channelId) = 0;
    virtual HRESULT GetChannelTag(BSTR* tag) = 0;
    virtual HRESULT SetChannelTag(BSTR tag) = 0;
    virtual HRESULT GetSupportedProtocolsXML(BSTR* protocols) = 0;
    virtual HRESULT AddSupportedProtocol(BSTR protocolId, BSTR protocolName) = 0;
    virtual HRESULT ReservedWithFiveArguments(BSTR first, BSTR second, BSTR third, BSTR fourth,
                                              VARIANT_BOOL* result) = 0;
    virtual HRESULT ReservedWithTwoArguments(BSTR first, BSTR* second) = 0;

protected:
    ~IChannelConfiguration() = default;
};
DTM_INTERFACE_IID(IChannelConfiguration, "{1FDCA682-BC31-4637-8A27-A7A143D008E4}");

// The channel objects of one DTM under their ids, in the order they were added. get_Item takes a
// 1-based position as a 32-bit integer (VT_I4, also VT_I2) or an id as text (VT_BSTR, compared
// exactly); a position or id that holds nothing answers E_INVALIDARG with a null item. Add refuses
// a null object (E_POINTER) and an id already held (E_INVALIDARG). Objects of one apartment.
struct IChannelCollection : IDispatch {
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(VARIANT key, IUnknown** item) = 0;
    virtual HRESULT Add(BSTR id, IUnknown* item) = 0;
    virtual HRESULT RemoveAll() = 0;

protected:
    ~IChannelCollection() = default;
};
DTM_INTERFACE_IID(IChannelCollection, "{E4F31A10-45BF-11D4-BBB3-0060080993FF}");

// The built-in class of the channel dictionary; created by CoCreateInstance without registry entries.
inline constexpr CLSID CLSID_ChannelCollection = DTM_GUID("{1F876E6A-6836-4A46-A725-71C7CC9E8772}");
