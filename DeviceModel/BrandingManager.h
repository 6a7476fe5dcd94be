// The DTM's branding file (DTM information, supported device types with their identification data,
// pictures, icon, company logo and about page) and the path helpers of the device-model library.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Reads the branding file once and answers questions about it. Initialize runs on the frame's
// apartment thread before any reader; afterwards the getters only read the document, on their
// callers' threads, so the manager needs no lock. No operation lets a failure out: each logs it
// as one error entry and answers its empty result.
//
// Device type names and protocol ids go into queries as quoted literals; a text that holds both
// quote characters cannot be quoted and is refused (logged as 551) rather than allowed to change
// what the query selects.
class CBrandingManager {
public:
    CBrandingManager() = default;
    virtual ~CBrandingManager() = default;
    CBrandingManager(const CBrandingManager&) = delete;
    CBrandingManager& operator=(const CBrandingManager&) = delete;

    // Relative paths count from the DTM's folder. A file whose document element is not
    // "DTMBrandingData" leaves the document held before. True when a document is held afterwards.
    bool Initialize(const std::wstring& filePath);

    // A detached deep copy of the DTM information with every supported device type appended to its
    // "DtmDeviceTypes"; the held document is not changed. After a failure on the way: what was built
    // so far (null when the information itself is missing).
    CComPtr<IXMLDOMNode> GetDTMInformation() const;
    // The identification data of that device type for that protocol, inside the held document (not
    // a copy); null without an entry.
    CComPtr<IXMLDOMNode> GetDeviceIdentInformation(const std::wstring& deviceTypeName,
                                                   const std::wstring& protocolId) const;

    // Absolute paths ("" when the document, element or attribute is missing).
    std::wstring GetCompanyLogoPath() const;
    std::wstring GetDevicePicturePath(const std::wstring& deviceTypeName) const;
    // An empty name gives the first large picture of the file, whatever its device type.
    std::wstring GetLargeDevicePicturePath(const std::wstring& deviceTypeName) const;
    std::wstring GetDeviceIconPath(const std::wstring& deviceTypeName) const;
    std::wstring GetAboutFilePath() const;

private:
    // The "path" attribute (mandatory) of the element the query selects, made absolute.
    std::wstring ReadPath(const std::wstring& query) const;

    CComPtr<IXMLDOMDocument2> m_document;
};

// The folder of the module this library is linked into (the DTM's folder), with its trailing "\";
// "" when it cannot be found.
std::wstring GetModuleDirectory();
// Unchanged when the path holds ":\" anywhere or is rooted ("/..." or "\...", absolute on this
// system); else the DTM's folder joined with the path as it stands (".\XML\x.xml" keeps its ".\").
// Never throws.
std::wstring MakeAbsolutePath(const std::wstring& path);
// Creates the folder with every missing parent; true only when it was created now (an existing
// folder gives false). Never throws.
bool CreateDirectoryPath(const std::wstring& folder);
// The user's application-data folder, "" when the system cannot tell it. Never throws.
std::wstring GetAppDataFolder();
